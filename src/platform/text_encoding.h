#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Conversions between the program's internal UTF-8 text and the encodings
// files arrive in. Decoders never fail: what cannot be decoded becomes
// U+FFFD, so no input aborts a read.
namespace trivanta {

bool IsValidUtf8(std::string_view bytes);

// Valid UTF-8 sequences are kept; every byte that is not part of one is read
// as Windows-1252. Files written on Windows in their 8-bit code page thus
// come out right without spoiling UTF-8 files.
std::string DecodeUtf8OrWindows1252(std::string_view bytes);

std::string Windows1252ToUtf8(std::string_view bytes);
// Characters outside Windows-1252 become '?'; `lossy` tells whether any did.
std::string Utf8ToWindows1252(std::string_view text, bool* lossy = nullptr);

std::string Utf16LEToUtf8(std::string_view bytes);
std::string Utf16BEToUtf8(std::string_view bytes);
std::string Utf8ToUtf16LE(std::string_view text);
std::string Utf8ToUtf16BE(std::string_view text);

// Counts and cuts in Unicode code points, never in bytes.
std::size_t CodePointCount(std::string_view text);
std::string Utf8Left(std::string_view text, std::size_t code_points);

void AppendUtf8(std::string& out, char32_t code_point);

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace trivanta
