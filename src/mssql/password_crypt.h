#pragma once

#include <string>
#include <string_view>

// Stored passwords: DES in ECB mode under a key derived from a fixed phrase
// by MD5, written as lower-case hexadecimal. The format only hides a password
// from a casual look at a session file; it is not a protection.
namespace trivanta {

// Raises "Error: the last char is NULL char." for a password ending in U+0000
// and refuses characters above U+00FF, which the format cannot hold.
std::string EncryptPassword(std::string_view password);

// Raises "Error: not a Hex String" for anything but pairs of hex digits.
std::string DecryptPassword(std::string_view hex_text);

}  // namespace trivanta
