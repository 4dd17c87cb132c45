#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace trivanta {

// A Bloom filter over hashes its owner computes, three probes by double
// hashing: false means certainly never added. An empty filter holds nothing.
class TBitFilter {
  public:
    TBitFilter() = default;
    explicit TBitFilter(std::size_t bits) : FWords((bits + 63) / 64, 0) {}

    void Add(std::size_t hash);
    bool MayHold(std::size_t hash) const;
    bool Empty() const { return FWords.empty(); }
    std::size_t Bytes() const { return FWords.capacity() * sizeof(std::uint64_t); }

  private:
    template <typename TVisit>
    void ForEachProbe(std::size_t hash, TVisit visit) const;

    std::vector<std::uint64_t> FWords;
};

// Blank-node links moved out of memory, as sorted runs appended to one
// private temporary file. Writing a run is one sequential write; a lookup
// asks each run's filter and reads one block of the runs that may hold the
// label, found through every kFenceStep-th label kept in memory. What the
// runs keep in memory grows with them (about two bytes a link), so the
// owner moves them into an indexed table once MemoryBytes passes its limit.
class TLinkRuns {
  public:
    struct TLink {
        std::string_view Label;
        std::string_view Link;
        std::size_t Hash;  // of the label, as the owner hashes it
    };
    static constexpr std::size_t kFenceStep = 64;

    TLinkRuns() = default;
    ~TLinkRuns();
    TLinkRuns(const TLinkRuns&) = delete;
    TLinkRuns& operator=(const TLinkRuns&) = delete;

    // `links` sorted by label, no label twice nor already in a run.
    void Write(const std::vector<TLink>& links);
    // The link of `label`, into `link`; false when no run holds it.
    bool Find(std::string_view label, std::size_t hash, std::string& link);
    // Every link of every run, oldest run first, each in label order.
    void ForEach(const std::function<void(std::string_view label, std::string_view link)>& visit);
    void Clear();
    std::size_t MemoryBytes() const;
    bool Empty() const { return FRuns.empty(); }

  private:
    struct TFence {
        std::uint32_t LabelOffset;  // in FFenceLabels
        std::uint32_t LabelLength;
        std::int64_t FileOffset;
    };
    struct TRun {
        std::int64_t End = 0;
        TBitFilter Filter;
        std::size_t FirstFence = 0;  // in FFences
        std::size_t FenceCount = 0;
    };

    void OpenFile();
    std::string_view FenceLabel(const TFence& fence) const;
    void ReadBlock(const TRun& run, std::size_t fence);
    bool FindInRun(const TRun& run, std::string_view label, std::string& link);

    int FHandle = -1;
    std::int64_t FFileEnd = 0;
    std::vector<TRun> FRuns;
    std::vector<TFence> FFences;
    std::string FFenceLabels;
    std::string FBlock;   // a block read back
    std::string FBuffer;  // a run being written
};

}  // namespace trivanta
