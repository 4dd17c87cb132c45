#pragma once

#include <string>

namespace trivanta {

// "<system name and version>\r\nSystem Language: …\r\nSystem Decimal Separator: …"
std::string DescribeSystem();

// The user's locale name ("en_US") and decimal separator, read without
// changing the process locale (which would change how numbers print).
std::string GetUserLanguage();
std::string GetUserDecimalSeparator();

}  // namespace trivanta
