#pragma once

#include <array>
#include <string>
#include <string_view>

namespace trivanta {

// Maps the month names and AM/PM markers of the user's locale to English
// ones, and month names to numbers.
class TDateLocaleTranslator {
  public:
    // The short month names and markers of the current LC_TIME locale.
    TDateLocaleTranslator();
    TDateLocaleTranslator(std::array<std::string, 12> local_months, std::string local_am,
                          std::string local_pm);

    bool HasLocalAmPm(std::string_view value) const;
    std::string TranslateAmPm(std::string_view value) const;
    bool HasLocalMonthName(std::string_view value) const;
    std::string TranslateMonthNames(std::string_view value) const;
    std::string MonthNameToNumber(std::string_view value) const;

    // 1 to 12 for a local or English month name or abbreviation in any
    // case ("MAR", "März", "march"); 0 for anything else.
    int MonthNumber(std::string_view name) const;
    // "AM", "PM", or empty for a text that is neither (local markers too).
    std::string_view AmPmOf(std::string_view marker) const;

  private:
    std::array<std::string, 12> FLocalMonths;
    std::string FLocalAm;
    std::string FLocalPm;
};

}  // namespace trivanta
