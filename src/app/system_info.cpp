/*
 * Describes the host for the run log: the system name, release and version from uname, then the
 * user's language and decimal separator from the environment and the locale.
 */
#include "app/system_info.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/utsname.h>

#include <cstdlib>

namespace trivanta {
namespace {

std::string OperatingSystem() {
    utsname name{};
    if (uname(&name) != 0) {
        // If uname fails, the plain name "Linux" is reported instead.
        return "Linux";
    }
    return std::string(name.sysname) + " " + name.release + " " + name.version;
}

}  // namespace

std::string GetUserLanguage() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            std::string language(value);
            // The first non-empty variable wins, cut at '.' or '@': "de_DE.UTF-8@euro" gives
            // "de_DE". When none is set, the result is "C".
            return language.substr(0, language.find_first_of(".@"));
        }
    }
    return "C";
}

std::string GetUserDecimalSeparator() {
    // The locale object covers only the numeric category. It is freed once the separator has been
    // copied.
    const locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr)) {
        return ".";
    }
    std::string separator = nl_langinfo_l(RADIXCHAR, user);
    freelocale(user);
    return separator.empty() ? "." : separator;
}

std::string DescribeSystem() {
    return OperatingSystem() + "\r\n" + "System Language: " + GetUserLanguage() + "\r\n" +
           "System Decimal Separator: " + GetUserDecimalSeparator();
}

}  // namespace trivanta
