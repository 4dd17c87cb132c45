/*
 * Converts between the current LC_TIME locale's short month names and AM/PM markers (read through
 * nl_langinfo) and their English forms or month numbers. The three-argument constructor takes
 * these strings directly. Substring detection and replacement match case exactly, while
 * MonthNumber and AmPmOf compare without case.
 */
#include "values/date_locale.h"

#include <langinfo.h>

#include "values/value_text.h"

namespace trivanta {
namespace {

constexpr std::array<std::string_view, 12> kMonthAbbreviations = {
    "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};

std::array<std::string, 12> LocaleMonths() {
    std::array<std::string, 12> months;
    for (int month = 0; month < 12; ++month) {
        months[month] = nl_langinfo(static_cast<nl_item>(ABMON_1 + month));
    }
    return months;
}

// Only the first occurrence is replaced. An empty `from` is skipped, because find would report it
// at position 0 and the replacement would insert `to` there.
void ReplaceFirst(std::string& text, std::string_view from, std::string_view to) {
    const auto pos = from.empty() ? std::string::npos : text.find(from);
    if (pos != std::string::npos) {
        text.replace(pos, from.size(), to);
    }
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return !prefix.empty() && text.size() >= prefix.size() &&
           SameTextIgnoringCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

TDateLocaleTranslator::TDateLocaleTranslator()
    : TDateLocaleTranslator(LocaleMonths(), nl_langinfo(AM_STR), nl_langinfo(PM_STR)) {}

TDateLocaleTranslator::TDateLocaleTranslator(std::array<std::string, 12> local_months,
                                             std::string local_am, std::string local_pm)
    : FLocalMonths(std::move(local_months)),
      FLocalAm(std::move(local_am)),
      FLocalPm(std::move(local_pm)) {}

bool TDateLocaleTranslator::HasLocalAmPm(std::string_view value) const {
    // Empty markers are skipped because an empty string is found in every text. The search is
    // case-sensitive.
    return (!FLocalAm.empty() && value.find(FLocalAm) != std::string_view::npos) ||
           (!FLocalPm.empty() && value.find(FLocalPm) != std::string_view::npos);
}

std::string TDateLocaleTranslator::TranslateAmPm(std::string_view value) const {
    std::string result(value);
    ReplaceFirst(result, FLocalAm, "AM");
    ReplaceFirst(result, FLocalPm, "PM");
    return result;
}

bool TDateLocaleTranslator::HasLocalMonthName(std::string_view value) const {
    for (const std::string& month : FLocalMonths) {
        if (!month.empty() && value.find(month) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

std::string TDateLocaleTranslator::TranslateMonthNames(std::string_view value) const {
    std::string result(value);
    for (std::size_t month = 0; month < 12; ++month) {
        ReplaceFirst(result, FLocalMonths[month], kMonthAbbreviations[month]);
    }
    return result;
}

// Local names are translated before lower-casing, since that replacement is case-sensitive.
// Lower-casing then lets "MAR" match too. For example, "15 MAR 2024" becomes "15 3 2024".
std::string TDateLocaleTranslator::MonthNameToNumber(std::string_view value) const {
    std::string result = LowerCase(TranslateMonthNames(value));
    for (std::size_t month = 0; month < 12; ++month) {
        ReplaceFirst(result, kMonthAbbreviations[month], std::to_string(month + 1));
    }
    return result;
}

// Local names are tried before English ones, and each test is a prefix match, so "march" matches
// "mar" and gives 3. Empty local names never match.
int TDateLocaleTranslator::MonthNumber(std::string_view name) const {
    name = TrimView(name);
    for (std::size_t month = 0; month < 12; ++month) {
        if (StartsWithNoCase(name, FLocalMonths[month])) {
            return static_cast<int>(month + 1);
        }
    }
    for (std::size_t month = 0; month < 12; ++month) {
        if (StartsWithNoCase(name, kMonthAbbreviations[month])) {
            return static_cast<int>(month + 1);
        }
    }
    return 0;
}

// Besides full markers, a single "A" or "P" is accepted. The results view string literals, so they
// outlive the call.
std::string_view TDateLocaleTranslator::AmPmOf(std::string_view marker) const {
    marker = TrimView(marker);
    if (SameTextIgnoringCase(marker, "AM") || SameTextIgnoringCase(marker, "A") ||
        (!FLocalAm.empty() && SameTextIgnoringCase(marker, FLocalAm))) {
        return "AM";
    }
    if (SameTextIgnoringCase(marker, "PM") || SameTextIgnoringCase(marker, "P") ||
        (!FLocalPm.empty() && SameTextIgnoringCase(marker, FLocalPm))) {
        return "PM";
    }
    return {};
}

}  // namespace trivanta
