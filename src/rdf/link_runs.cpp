/*
 * Keeps batches of sorted label-to-link pairs out of memory as runs appended to one temporary
 * file, and finds them again. Write lays each run down sequentially, adds every label hash to the
 * run's Bloom filter and records a fence (label and file offset) for every kFenceStep-th link. The
 * fences of all runs share FFences and FFenceLabels, each run owning a contiguous slice of them.
 * Find checks the runs oldest first, skipping any whose filter rules the hash out, and FindInRun
 * binary-searches the run's fences so it reads back and scans just one block. Clear empties both
 * the file and the in-memory index so that writing can start over.
 */
#include "rdf/link_runs.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/files.h"
#include "platform/pending_file.h"

namespace trivanta {
namespace {

// Names the file in error messages only; the file itself gets a generated path.
const std::string kFileName = "temporary file of blank-node links";
// Written in pieces: the run being written never doubles the memory held.
constexpr std::size_t kWritePiece = 256 << 10;
// Each run's filter gets ten bits per link, and every hash sets or tests three of them through
// ForEachProbe.
constexpr std::size_t kFilterBitsPerLink = 10;
constexpr int kFilterProbes = 3;

// Each stored record starts with the label's length and then the link's length, each as four raw
// bytes in the machine's byte order.
void AppendLength(std::string& into, std::size_t length) {
    const auto value = static_cast<std::uint32_t>(length);
    into.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// memcpy rather than a cast, since a record's fields can sit at any byte offset of the block read
// back.
std::uint32_t ReadLength(const char* from) {
    std::uint32_t value = 0;
    std::memcpy(&value, from, sizeof value);
    return value;
}

struct TStoredLink {
    std::string_view Label;
    std::string_view Link;
};

// The link stored at `pos` of a block read back, as Write lays it out;
// `pos` moves past it.
TStoredLink NextLink(std::string_view block, std::size_t& pos) {
    // Record layout: label length, link length, label bytes, link bytes. Example: label "_:a" with
    // link "x1" takes 4+4+3+2 = 13 bytes, and pos advances by 13.
    const std::uint32_t label_size = ReadLength(block.data() + pos);
    const std::uint32_t link_size = ReadLength(block.data() + pos + sizeof label_size);
    const std::size_t label_start = pos + sizeof label_size + sizeof link_size;
    pos = label_start + label_size + link_size;
    return {block.substr(label_start, label_size),
            block.substr(label_start + label_size, link_size)};
}

// Writes the whole buffer at the descriptor's current position and then empties it, so that
// Write's running offset keeps matching the file's length.
void Flush(int handle, std::string& buffer) {
    if (const int error_number = WriteAllToDescriptor(handle, buffer); error_number != 0) {
        throw TFileWriteError("Cannot write " + kFileName + ": " + std::strerror(error_number));
    }
    buffer.clear();
}

}  // namespace

// Double hashing: every probe of one label from its one hash.
template <typename TVisit>
void TBitFilter::ForEachProbe(std::size_t hash, TVisit visit) const {
    // The step is the hash's upper half with its low bit set, so it is odd and never zero.
    // Example: a 64-link run has 640 bits; a hash of 7 has an upper half of 0, so the step is 1
    // and the probes are bits 7, 8 and 9.
    const std::size_t bits = FWords.size() * 64;
    const std::size_t step = (hash >> 32) | 1;
    for (int probe = 0; probe < kFilterProbes; ++probe) {
        visit((hash + static_cast<std::size_t>(probe) * step) % bits);
    }
}

void TBitFilter::Add(std::size_t hash) {
    ForEachProbe(hash,
                 [this](std::size_t bit) { FWords[bit / 64] |= std::uint64_t{1} << (bit % 64); });
}

bool TBitFilter::MayHold(std::size_t hash) const {
    // This also keeps ForEachProbe from taking a remainder by zero bits.
    if (FWords.empty()) {
        return false;
    }
    bool all_set = true;
    ForEachProbe(hash, [&](std::size_t bit) {
        all_set = all_set && (FWords[bit / 64] >> (bit % 64) & 1) != 0;
    });
    return all_set;
}

TLinkRuns::~TLinkRuns() {
    if (FHandle >= 0) {
        ::close(FHandle);
    }
}

// Unlinked at once: the file goes with the process however it ends.
void TLinkRuns::OpenFile() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "trivanta-links-XXXXXX").string();
    // mkostemp fills in the XXXXXX of pattern in place, so the unlink and any error message use
    // the real path; O_CLOEXEC keeps child processes from inheriting the descriptor.
    FHandle = mkostemp(pattern.data(), O_CLOEXEC);
    if (FHandle < 0) {
        throw TFileWriteError("Cannot create " + kFileName + " \"" + pattern +
                              "\": " + std::strerror(errno));
    }
    ::unlink(pattern.c_str());
}

void TLinkRuns::Write(const std::vector<TLink>& links) {
    // An empty batch adds no run and opens no file.
    if (links.empty()) {
        return;
    }
    if (FHandle < 0) {
        OpenFile();
    }
    TRun run;
    // The run's fences go at the end of the shared FFences, starting at this index.
    run.FirstFence = FFences.size();
    run.Filter = TBitFilter(links.size() * kFilterBitsPerLink);
    FBuffer.clear();
    // offset tracks where the next record lands: writes go at the descriptor's position, which
    // Write and Clear keep equal to FFileEnd.
    std::int64_t offset = FFileEnd;
    for (std::size_t index = 0; index < links.size(); ++index) {
        const TLink& link = links[index];
        // There is one fence on links 0, 64, 128 and so on, holding that record's start; e.g. 130
        // links give 3 fences, the last covering two links. The first link always gets a fence, so
        // a run's first fence label is its smallest label.
        if (index % kFenceStep == 0) {
            FFences.push_back({static_cast<std::uint32_t>(FFenceLabels.size()),
                               static_cast<std::uint32_t>(link.Label.size()), offset});
            FFenceLabels.append(link.Label);
        }
        run.Filter.Add(link.Hash);
        const std::size_t before = FBuffer.size();
        AppendLength(FBuffer, link.Label.size());
        AppendLength(FBuffer, link.Link.size());
        FBuffer.append(link.Label).append(link.Link);
        offset += static_cast<std::int64_t>(FBuffer.size() - before);
        // Flushing in 256 KiB pieces bounds FBuffer, however large the run.
        if (FBuffer.size() >= kWritePiece) {
            Flush(FHandle, FBuffer);
        }
    }
    Flush(FHandle, FBuffer);
    FFileEnd = offset;
    run.End = offset;
    run.FenceCount = FFences.size() - run.FirstFence;
    FRuns.push_back(std::move(run));
}

// Runs are tried oldest first, and the first one that holds the label gives the answer; a filter
// false positive costs at most one block read.
bool TLinkRuns::Find(std::string_view label, std::size_t hash, std::string& link) {
    for (const TRun& run : FRuns) {
        if (run.Filter.MayHold(hash) && FindInRun(run, label, link)) {
            return true;
        }
    }
    return false;
}

std::string_view TLinkRuns::FenceLabel(const TFence& fence) const {
    return std::string_view(FFenceLabels).substr(fence.LabelOffset, fence.LabelLength);
}

// The links from the run's fence `fence` (in FFences) up to its next fence
// or the run's end.
void TLinkRuns::ReadBlock(const TRun& run, std::size_t fence) {
    const std::int64_t begin = FFences[fence].FileOffset;
    // Fence indices are global in FFences, so the block ends at the next fence only if that fence
    // still belongs to this run; the run's last block ends at run.End.
    const std::int64_t end =
        fence + 1 < run.FirstFence + run.FenceCount ? FFences[fence + 1].FileOffset : run.End;
    FBlock.resize(static_cast<std::size_t>(end - begin));
    const std::size_t got =
        ReadFromDescriptorAt(FHandle, kFileName, FBlock.data(), FBlock.size(), begin);
    if (got != FBlock.size()) {
        throw TFileReadError("Cannot read " + kFileName + ": it ended early");
    }
}

// The block between the last fence at or before the label and the next.
bool TLinkRuns::FindInRun(const TRun& run, std::string_view label, std::string& link) {
    const auto first = FFences.begin() + static_cast<std::ptrdiff_t>(run.FirstFence);
    const auto last = first + static_cast<std::ptrdiff_t>(run.FenceCount);
    // upper_bound over the run's sorted fence labels gives the first fence after the label, and
    // the one before it is the last fence at or before it. Example: with fences "_:a" and "_:m"
    // and label "_:k", after points at "_:m", so the "_:a" block is read.
    const auto after = std::upper_bound(
        first, last, label,
        [&](std::string_view text, const TFence& fence) { return text < FenceLabel(fence); });
    // The label sorts before the run's first label, so this run cannot hold it.
    if (after == first) {
        return false;
    }
    ReadBlock(run, static_cast<std::size_t>(after - 1 - FFences.begin()));
    for (std::size_t pos = 0; pos < FBlock.size();) {
        const TStoredLink stored = NextLink(FBlock, pos);
        if (stored.Label == label) {
            link.assign(stored.Link);
            return true;
        }
        // Links in a block are in label order, so once the scan passes the label's place the
        // search can end.
        if (label < stored.Label) {
            return false;
        }
    }
    return false;
}

void TLinkRuns::ForEach(
    const std::function<void(std::string_view label, std::string_view link)>& visit) {
    for (const TRun& run : FRuns) {
        for (std::size_t fence = run.FirstFence; fence < run.FirstFence + run.FenceCount; ++fence) {
            // Only one block is in memory at a time; the views handed to visit point into FBlock
            // and last only until the next block is read.
            ReadBlock(run, fence);
            for (std::size_t pos = 0; pos < FBlock.size();) {
                const TStoredLink stored = NextLink(FBlock, pos);
                visit(stored.Label, stored.Link);
            }
        }
    }
}

// The memory goes too, so that runs can gather again up to their limit.
void TLinkRuns::Clear() {
    FRuns.clear();
    // Swapping with empty containers frees their capacity, which clear() would keep and
    // MemoryBytes would still count.
    std::vector<TFence>().swap(FFences);
    std::string().swap(FFenceLabels);
    // The descriptor stays open for the next Write; only its contents and position start over.
    FFileEnd = 0;
    // Runs are written at the descriptor's position: it starts over too.
    if (FHandle >= 0 && (::ftruncate(FHandle, 0) != 0 || ::lseek(FHandle, 0, SEEK_SET) != 0)) {
        throw TFileWriteError("Cannot empty " + kFileName + ": " + std::strerror(errno));
    }
}

std::size_t TLinkRuns::MemoryBytes() const {
    // Counts only what grows with the runs (fences, fence labels, filters and run records); the
    // reused FBlock and FBuffer are left out.
    std::size_t bytes = FFences.capacity() * sizeof(TFence) + FFenceLabels.capacity();
    for (const TRun& run : FRuns) {
        bytes += run.Filter.Bytes() + sizeof(TRun);
    }
    return bytes;
}

}  // namespace trivanta
