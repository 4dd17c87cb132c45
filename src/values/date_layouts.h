#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "values/regex.h"

// The 88 date and time layouts, tried in order: the first whose expression
// matches names the layout of a text. Each layout also knows which part of
// a date each of its capture groups holds, so a value is read through the
// same expression that recognised it.
namespace trivanta {

enum class TDatePart {
    Year4,
    Year2,
    YearCentury,    // "19" or "20" of an eight-digit date
    YearInCentury,  // the two digits after it
    Month,
    MonthName,
    Day,
    Hour,
    Minute,
    Second,
    Fraction,
    AmPm,
    ZoneHour,
    ZoneMinute,
    ZoneName
};

struct TDateLayout {
    std::string_view Name;
    TRegex Regex;
    std::vector<TDatePart> Parts;  // one per capture group
    // Character classes a matching text must contain and may contain; a
    // cheap test that rules most layouts out before any expression runs.
    std::uint32_t Required = 0;
    std::uint32_t Allowed = 0;
};

class TDateLayoutTable {
  public:
    static const TDateLayoutTable& Instance();

    std::size_t Size() const { return FLayouts.size(); }
    const TDateLayout& At(std::size_t index) const { return FLayouts[index]; }
    // The layout of a canonical format name, or nullptr.
    const TDateLayout* Find(std::string_view name) const;

    // The first layout whose expression matches the prepared text (see
    // PrepareDateText), or -1.
    int FirstMatch(std::string_view text) const;
    // The same without the character-class test; tests compare the two.
    int FirstMatchByTryingAll(std::string_view text) const;

  private:
    TDateLayoutTable();
    static std::uint32_t CharClassesOf(std::string_view text);

    std::vector<TDateLayout> FLayouts;
    // Candidate layouts, in table order, for each set of character classes.
    std::vector<std::vector<std::uint8_t>> FCandidates;
    std::unordered_map<std::string_view, std::size_t> FIndexByName;
};

// The text as detection sees it: trimmed, upper-cased (ASCII), then without
// surrounding double quotes and then single quotes.
std::string PrepareDateText(std::string_view value);

}  // namespace trivanta
