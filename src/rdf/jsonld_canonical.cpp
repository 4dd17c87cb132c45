// The JSON canonicalization scheme, which rdf:JSON literals are written in.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "rdf/jsonld_json.h"

namespace trivanta {
namespace {

// Writes text as a quoted JSON string. Only the quote, the backslash and bytes below 0x20 are
// escaped; every other byte is copied unchanged, including 0x7F and each byte of a multi-byte
// UTF-8 sequence.
void AppendCanonicalString(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

// UTF-8 decoded to UTF-16 code units, the order the canonical form sorts by.
std::u16string ToUtf16(std::string_view text) {
    std::u16string out;
    for (std::size_t index = 0; index < text.size();) {
        const auto lead = static_cast<unsigned char>(text[index]);
        // The sequence length comes from the lead byte alone, and the mask keeps only its payload
        // bits: for 0xE2 (length 3), 0x3F >> 2 = 0x0F leaves 0x2. Continuation bytes past the end
        // of the text are not read.
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::uint32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (int extra = 1; extra < length && index + extra < text.size(); ++extra) {
            code = (code << 6) | (static_cast<unsigned char>(text[index + extra]) & 0x3F);
        }
        index += length;
        // Code points above U+FFFF become a surrogate pair. U+10000 therefore sorts as 0xD800
        // 0xDC00 and comes before U+E000, the reverse of their UTF-8 byte order.
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
    return out;
}

// Appends the value with no whitespace. Array items keep their order, object members are sorted by
// key and numbers use ECMAScript notation; nested values recurse through this same function.
void AppendCanonical(std::string& out, const TJson& value) {
    switch (value.Kind) {
        case TJsonKind::Null:
            out += "null";
            return;
        case TJsonKind::Bool:
            out += value.Bool ? "true" : "false";
            return;
        case TJsonKind::Number:
            out += EcmaScriptNumber(value.Number);
            return;
        case TJsonKind::String:
            AppendCanonicalString(out, value.Text);
            return;
        case TJsonKind::Array:
            out += '[';
            for (std::size_t index = 0; index < value.Items.size(); ++index) {
                out += index == 0 ? "" : ",";
                AppendCanonical(out, value.Items[index]);
            }
            out += ']';
            return;
        case TJsonKind::Object:
            break;
    }
    // The sort works on pointers, so the value's own member order is left untouched. Each
    // comparison converts both keys to UTF-16 again.
    std::vector<const TJsonMember*> members;
    for (const TJsonMember& member : value.Members) {
        members.push_back(&member);
    }
    std::sort(members.begin(), members.end(),
              [](const TJsonMember* left, const TJsonMember* right) {
                  return ToUtf16(left->first) < ToUtf16(right->first);
              });
    out += '{';
    for (std::size_t index = 0; index < members.size(); ++index) {
        out += index == 0 ? "" : ",";
        AppendCanonicalString(out, members[index]->first);
        out += ':';
        AppendCanonical(out, members[index]->second);
    }
    out += '}';
}

}  // namespace

// Formats a double the way ECMAScript's number-to-string does: shortest round-trip digits, plain
// notation when the decimal point position n is from -5 to 21, and exponent notation otherwise.
std::string EcmaScriptNumber(double value) {
    // Negative zero compares equal to zero, so it also prints as 0 without a sign.
    if (value == 0) {
        return "0";
    }
    char buffer[64];
    // The shortest scientific form yields the significant digits and the exponent. For 123.45 it
    // is 1.2345e+02, so digits is 12345, k is 5 and n, the position of the decimal point, is 3.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    std::string digits(text.substr(0, e));
    std::erase(digits, '.');
    const int n = std::atoi(std::string(text.substr(e + 1)).c_str()) + 1;
    const int k = static_cast<int>(digits.size());
    std::string out = value < 0 ? "-" : "";
    // Integers with at most 21 digits are padded with zeros, so 1e20 gives 1 followed by 20 zeros.
    // Otherwise the point goes inside the digits (123.45), or after n leading zeros for n from -5
    // to 0, so 1e-6 gives 0.000001.
    if (k <= n && n <= 21) {
        out += digits + std::string(static_cast<std::size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        out += digits.substr(0, static_cast<std::size_t>(n)) + "." +
               digits.substr(static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        out += "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
    } else {
        // All remaining values use one leading digit and an unpadded signed exponent: 1e21 prints
        // as 1e+21 and 1e-7 as 1e-7.
        out += digits.substr(0, 1);
        if (k > 1) {
            out += "." + digits.substr(1);
        }
        out += (n - 1 < 0 ? "e-" : "e+") + std::to_string(std::abs(n - 1));
    }
    return out;
}

std::string CanonicalJson(const TJson& value) {
    std::string out;
    AppendCanonical(out, value);
    return out;
}

}  // namespace trivanta
