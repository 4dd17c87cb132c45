#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// Strict readers of session-file values. A missing or empty key gives the
// default; a value that is there but cannot be read raises a usage error that
// names the key and the value, instead of quietly becoming the default.
namespace trivanta {

class TIniFile;

// A whole number not below `minimum`.
std::int64_t ReadWholeNumber(const TIniFile& file, std::string_view section, std::string_view key,
                             std::int64_t default_value, std::int64_t minimum = 0);
// 1/0, true/false, yes/no, on/off, -1.
bool ReadFlag(const TIniFile& file, std::string_view section, std::string_view key,
              bool default_value);
// One of `allowed`, compared exactly.
std::string ReadChoice(const TIniFile& file, std::string_view section, std::string_view key,
                       std::string_view default_value,
                       std::initializer_list<std::string_view> allowed);

}  // namespace trivanta
