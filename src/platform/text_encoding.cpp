/*
 * Converts between the program's UTF-8 text and Windows-1252 and UTF-16 byte strings, and counts
 * and cuts UTF-8 in code points. ValidSequenceLength is the one UTF-8 validator: IsValidUtf8, the
 * mixed decoder and the encoders from UTF-8 all step through their input with it, and AppendUtf8
 * writes every code point that goes out as UTF-8. Nothing fails: an invalid byte is decoded as
 * Windows-1252, or else is taken as U+FFFD and skipped one byte at a time. The only shared state
 * is the constant Windows-1252 table, read in both directions.
 */
#include "platform/text_encoding.h"

#include <array>
#include <cstdint>

namespace trivanta {
namespace {

// Invalid UTF-8 bytes become this before encoding to UTF-16, or to Windows-1252, where it then
// turns into '?'.
constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; 0 marks the five
// unassigned bytes, which are read as the C1 control of the same value.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Outside the table's filled entries a byte is its own code point, as in Latin-1: for example,
// 0xE9 returns 0xE9.
char32_t Cp1252ToCodePoint(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F && kCp1252High[byte - 0x80] != 0) {
        return kCp1252High[byte - 0x80];
    }
    return byte;
}

// Length of the valid UTF-8 sequence starting at `pos`, or 0 when the bytes
// there do not form one (overlong forms and surrogates are invalid).
std::size_t ValidSequenceLength(std::string_view bytes, std::size_t pos, char32_t* code_point) {
    // Reads relative to `pos` without a bounds check, so callers must pass `pos < bytes.size()`,
    // as every loop here does.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[pos + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    // Example: C3 A9 has a two-byte lead, so value starts at 0x03 and becomes (0x03 << 6) | 0x29 =
    // 0xE9. Continuation bytes (0x80..0xBF) and 0xF8 and above as a lead return 0.
    if (lead < 0x80) {
        *code_point = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input is invalid, so its bytes are handled one at a
    // time by the caller.
    if (pos + length > bytes.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (byte(i) & 0x3F);
    }
    // Example: C0 80 decodes to 0, which is below the two-byte minimum of 0x80, so the overlong
    // form is rejected; encoded surrogates and values above 0x10FFFF are rejected as well.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    *code_point = value;
    return length;
}

// Reads two-byte units and joins a high and a low surrogate into one code point. A lone surrogate,
// and an odd last byte, each become U+FFFD.
template <bool kBigEndian>
std::string Utf16ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const auto unit_at = [&](std::size_t i) -> char16_t {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char16_t>(kBigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
    };
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = unit_at(i);
        // `i + 3 < size` makes sure both bytes of the next unit exist. Example: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
            const char16_t low = unit_at(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                // Skips the low unit; the loop step then skips the high one.
                i += 2;
                continue;
            }
        }
        AppendUtf8(out, (unit >= 0xD800 && unit <= 0xDFFF) ? kReplacement : unit);
    }
    if (i < bytes.size()) {
        AppendUtf8(out, kReplacement);
    }
    return out;
}

// Each invalid byte becomes one U+FFFD unit and advances one byte. The output needs two bytes per
// unit, hence the reserve.
template <bool kBigEndian>
std::string Utf8ToUtf16(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    const auto put = [&](char16_t unit) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        out.push_back(kBigEndian ? high : low);
        out.push_back(kBigEndian ? low : high);
    };
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t code_point = 0;
        std::size_t length = ValidSequenceLength(text, pos, &code_point);
        if (length == 0) {
            code_point = kReplacement;
            length = 1;
        }
        // Example: 0x1F600 - 0x10000 = 0xF600, so the high unit is 0xD800 + 0x3D and the low unit
        // is 0xDC00 + 0x200.
        if (code_point >= 0x10000) {
            code_point -= 0x10000;
            put(static_cast<char16_t>(0xD800 + (code_point >> 10)));
            put(static_cast<char16_t>(0xDC00 + (code_point & 0x3FF)));
        } else {
            put(static_cast<char16_t>(code_point));
        }
        pos += length;
    }
    return out;
}

}  // namespace

// Picks 1 to 4 bytes by range. Example: 0xE9 takes the two-byte branch: 0xC0 | 0x03 = 0xC3 and
// 0x80 | 0x29 = 0xA9.
void AppendUtf8(std::string& out, char32_t code_point) {
    if (code_point < 0x80) {
        out.push_back(static_cast<char>(code_point));
    } else if (code_point < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else if (code_point < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    }
}

bool IsValidUtf8(std::string_view bytes) {
    std::size_t pos = 0;
    char32_t code_point = 0;
    while (pos < bytes.size()) {
        // ASCII bytes skip the validator call.
        if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const std::size_t length = ValidSequenceLength(bytes, pos, &code_point);
        if (length == 0) {
            return false;
        }
        pos += length;
    }
    return true;
}

// Valid sequences are copied byte for byte, not re-encoded. Example: E9 61 fails (0x61 is no
// continuation byte), so E9 becomes U+00E9 and the 'a' is read on the next turn.
std::string DecodeUtf8OrWindows1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t pos = 0;
    char32_t code_point = 0;
    while (pos < bytes.size()) {
        const std::size_t length = ValidSequenceLength(bytes, pos, &code_point);
        if (length == 0) {
            AppendUtf8(out, Cp1252ToCodePoint(static_cast<unsigned char>(bytes[pos])));
            ++pos;
        } else {
            out.append(bytes.substr(pos, length));
            pos += length;
        }
    }
    return out;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char byte : bytes) {
        AppendUtf8(out, Cp1252ToCodePoint(static_cast<unsigned char>(byte)));
    }
    return out;
}

// An invalid byte becomes U+FFFD, which no Windows-1252 byte holds, so it is written as '?' and
// counts as a loss.
std::string Utf8ToWindows1252(std::string_view text, bool* lossy) {
    std::string out;
    out.reserve(text.size());
    bool lost = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t code_point = 0;
        std::size_t length = ValidSequenceLength(text, pos, &code_point);
        if (length == 0) {
            code_point = kReplacement;
            length = 1;
        }
        pos += length;
        char mapped = '?';
        // Code points 0x80..0x9F are left to the table search, because those bytes stand for other
        // characters in Windows-1252.
        bool found = code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF);
        if (found) {
            mapped = static_cast<char>(code_point);
        } else {
            for (std::size_t i = 0; i < kCp1252High.size(); ++i) {
                // The zero entries are skipped so they match no code point in the reverse lookup.
                if (kCp1252High[i] != 0 && kCp1252High[i] == code_point) {
                    mapped = static_cast<char>(0x80 + i);
                    found = true;
                    break;
                }
            }
        }
        lost = lost || !found;
        out.push_back(mapped);
    }
    if (lossy != nullptr) {
        *lossy = lost;
    }
    return out;
}

std::string Utf16LEToUtf8(std::string_view bytes) {
    return Utf16ToUtf8<false>(bytes);
}
std::string Utf16BEToUtf8(std::string_view bytes) {
    return Utf16ToUtf8<true>(bytes);
}
std::string Utf8ToUtf16LE(std::string_view text) {
    return Utf8ToUtf16<false>(text);
}
std::string Utf8ToUtf16BE(std::string_view text) {
    return Utf8ToUtf16<true>(text);
}

// Counts the bytes that are not continuation bytes (10xxxxxx), which is exact for valid UTF-8: C3
// A9 counts 1.
std::size_t CodePointCount(std::string_view text) {
    std::size_t count = 0;
    for (const char byte : text) {
        count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

// Cuts just before the lead byte of code point number `code_points`+1, so a multibyte character is
// never split. Example: "aéb" with 2 gives "aé" (3 bytes), and 0 gives the empty string. Shorter
// text is returned whole.
std::string Utf8Left(std::string_view text, std::size_t code_points) {
    std::size_t seen = 0;
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        if ((static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80) {
            if (seen == code_points) {
                return std::string(text.substr(0, pos));
            }
            ++seen;
        }
    }
    return std::string(text);
}

}  // namespace trivanta
