/*
 * Wraps a PCRE2 compiled pattern, JIT-compiled when that is possible, and matches it against a
 * match-data block kept per thread, so a shared TRegex allocates nothing per call. The constructor
 * compiles the pattern, tries JIT and caches the capture count and the minimum match length. Match
 * and Find both reuse the calling thread's block. Match returns group views into the caller's
 * text.
 */
#include "values/regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <stdexcept>

namespace trivanta {
namespace {

// Room for every group of the date layouts and more.
constexpr std::uint32_t kMaxPairs = 32;

pcre2_match_data* ThreadMatchData() {
    struct TMatchData {
        // Created once per thread on first use and freed at thread exit; 32 pairs hold the whole
        // match plus 31 groups.
        pcre2_match_data* data = pcre2_match_data_create(kMaxPairs, nullptr);
        ~TMatchData() { pcre2_match_data_free(data); }
    };
    thread_local TMatchData match_data;
    return match_data.data;
}

}  // namespace

struct TRegex::TCode {
    pcre2_code* code = nullptr;
    bool jit = false;
    ~TCode() { pcre2_code_free(code); }
};

TRegex::TRegex(std::string_view pattern) : FPattern(pattern), FCode(std::make_unique<TCode>()) {
    int error_code = 0;
    PCRE2_SIZE error_offset = 0;
    // Compiled with no options from the stored copy of the pattern, which outlives the compile
    // call.
    FCode->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(FPattern.data()), FPattern.size(), 0,
                                &error_code, &error_offset, nullptr);
    if (FCode->code == nullptr) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error_code, message, sizeof message);
        throw std::invalid_argument("Invalid regular expression " + FPattern + ": " +
                                    reinterpret_cast<const char*>(message));
    }
    // A JIT failure is not an error: the flag stays false and Match falls back to the interpreter.
    FCode->jit = pcre2_jit_compile(FCode->code, PCRE2_JIT_COMPLETE) == 0;
    std::uint32_t value = 0;
    pcre2_pattern_info(FCode->code, PCRE2_INFO_CAPTURECOUNT, &value);
    FCaptureCount = static_cast<int>(value);
    pcre2_pattern_info(FCode->code, PCRE2_INFO_MINLENGTH, &value);
    FMinLength = value;
}

TRegex::~TRegex() = default;
TRegex::TRegex(TRegex&& other) noexcept = default;
TRegex& TRegex::operator=(TRegex&& other) noexcept = default;

bool TRegex::Match(std::string_view text, std::vector<std::string_view>* groups) const {
    pcre2_match_data* data = ThreadMatchData();
    const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    // Both calls start at offset 0 with no options; any negative result, including no match, reads
    // as false.
    const int rc = FCode->jit
                       ? pcre2_jit_match(FCode->code, subject, text.size(), 0, 0, data, nullptr)
                       : pcre2_match(FCode->code, subject, text.size(), 0, 0, data, nullptr);
    if (rc < 0) {
        return false;
    }
    if (groups != nullptr) {
        groups->clear();
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        for (int group = 1; group <= FCaptureCount; ++group) {
            const PCRE2_SIZE start = ovector[2 * group];
            // rc is one more than the highest group that was set, so groups at or past it, and
            // unset groups below it, become empty views; groups always ends with FCaptureCount
            // entries.
            if (group >= rc || start == PCRE2_UNSET) {
                groups->emplace_back();
            } else {
                groups->push_back(text.substr(start, ovector[2 * group + 1] - start));
            }
        }
    }
    return true;
}

bool TRegex::Find(std::string_view text, std::size_t* offset, std::size_t* length) const {
    pcre2_match_data* data = ThreadMatchData();
    const int rc = pcre2_match(FCode->code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                               0, 0, data, nullptr);
    if (rc < 0) {
        return false;
    }
    // Entries 0 and 1 of the output vector are the start and end of the whole match.
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    *offset = ovector[0];
    *length = ovector[1] - ovector[0];
    return true;
}

}  // namespace trivanta
