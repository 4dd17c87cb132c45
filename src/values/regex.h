#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// PCRE2 with JIT, compiled once and matched without allocating: the match
// data lives per thread, so one compiled expression serves every parser.
namespace trivanta {

class TRegex {
  public:
    // Raises std::invalid_argument with PCRE2's message for a bad pattern.
    explicit TRegex(std::string_view pattern);
    ~TRegex();
    TRegex(TRegex&& other) noexcept;
    TRegex& operator=(TRegex&& other) noexcept;
    TRegex(const TRegex&) = delete;
    TRegex& operator=(const TRegex&) = delete;

    const std::string& Pattern() const { return FPattern; }
    int CaptureCount() const { return FCaptureCount; }
    std::size_t MinLength() const { return FMinLength; }

    // Whether the expression matches at the start of `text` (anchored by
    // the pattern itself). `groups`, when given, receives the text of each
    // capture group in order; a group that took no part is empty.
    bool Match(std::string_view text, std::vector<std::string_view>* groups = nullptr) const;
    // Offset and length of the first match anywhere in `text`.
    bool Find(std::string_view text, std::size_t* offset, std::size_t* length) const;

  private:
    struct TCode;
    std::string FPattern;
    std::unique_ptr<TCode> FCode;
    int FCaptureCount = 0;
    std::size_t FMinLength = 0;
};

}  // namespace trivanta
