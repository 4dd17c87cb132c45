/*
 * Converts a SQL value to the storage form of a declared type and raises SQL Server's errors when
 * it cannot. ConvertValue checks the target kind in a fixed order and hands the value to one To*
 * helper per family: integers and bit, exact numbers, floats, dates and times, GUIDs, binary and
 * text. Each helper accepts integer, float, text or blob input and returns an integer, a float,
 * canonical text or bytes. NormalizeDecimal is the shared decimal parser and rounder used by the
 * integer and exact-number paths. Explicit conversions cut overlong text silently, while
 * assignments throw truncation errors naming the target given by the caller.
 */
#include "value_convert.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "date_time.h"
#include "errors.h"
#include "platform/text_encoding.h"

namespace trivanta::standin {

namespace {

using TKind = TSqlValue::TKind;

std::string Trim(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Bit and bigint both fall to the full 64-bit range; bit never uses it, because ToInteger returns
// for bit before checking the range.
void IntegerRange(TTypeKind kind, std::int64_t& low, std::int64_t& high) {
    switch (kind) {
        case TTypeKind::TinyInt:
            low = 0, high = 255;
            break;
        case TTypeKind::SmallInt:
            low = -32768, high = 32767;
            break;
        case TTypeKind::Int:
            low = INT32_MIN, high = INT32_MAX;
            break;
        default:
            low = INT64_MIN, high = INT64_MAX;
            break;
    }
}

// Bigint and every non-integer target report a data-type conversion error (exact numbers named
// "numeric"); int, smallint and tinyint report a failed conversion that quotes the text.
[[noreturn]] void ThrowNotANumber(const TSqlValue& value, const TSqlType& to) {
    if (to.Kind == TTypeKind::BigInt || !to.IsInteger()) {
        std::string name = to.IsExactNumber() ? "numeric" : to.Name();
        throw ConvertingDataType("nvarchar", name);
    }
    throw ConversionFailed("nvarchar", value.Text, to.Name());
}

// Int overflow is 248, bigint reuses the conversion error, and the remaining targets, tinyint and
// smallint, get 244 naming INT1 or INT2.
[[noreturn]] void ThrowTextOverflow(const TSqlValue& value, const TSqlType& to) {
    const std::string head =
        "The conversion of the nvarchar value '" + value.Text + "' overflowed ";
    switch (to.Kind) {
        case TTypeKind::Int:
            throw TSqlError(248, head + "an int column.", 16, 1, TErrorScope::Batch);
        case TTypeKind::BigInt:
            throw ConvertingDataType("nvarchar", "bigint");
        default:
            throw TSqlError(244,
                            head + (to.Kind == TTypeKind::TinyInt ? "an INT1" : "an INT2") +
                                " column. Use a larger integer column.",
                            16, 1, TErrorScope::Batch);
    }
}

TSqlValue ToInteger(const TSqlValue& value, const TSqlType& to) {
    std::int64_t result = 0;
    if (value.Kind == TKind::Integer) {
        result = value.Integer;
    } else if (value.Kind == TKind::Float) {
        // The bound keeps the cast within int64; NaN fails too, because every comparison with NaN
        // is false. The cast truncates toward zero, so 2.9 gives 2.
        if (!(std::fabs(value.Float) < 9.2e18))
            throw ArithmeticOverflow("float", to.Name());
        result = static_cast<std::int64_t>(value.Float);
    } else {
        std::string text = Trim(value.Text);
        if (value.Kind == TKind::Text) {
            std::string decimal;
            int digits = 0;
            // Text that reads as a decimal number converts only when it is a
            // whole number; "1.5" fails as on SQL Server.
            bool whole =
                !text.empty() && text.find_first_not_of("+-0123456789") == std::string::npos;
            if (!whole || !NormalizeDecimal(text, 0, decimal, digits))
                ThrowNotANumber(value, to);
            errno = 0;
            result = std::strtoll(decimal.c_str(), nullptr, 10);
            std::int64_t low = 0, high = 0;
            IntegerRange(to.Kind, low, high);
            const bool fits = errno != ERANGE && result >= low && result <= high;
            // Text that overflows a bit does not throw; "300" or an out-of-range value clamped by
            // strtoll is nonzero and becomes 1.
            if (!fits && to.Kind != TTypeKind::Bit)
                ThrowTextOverflow(value, to);
        } else {
            // Blob bytes are read big-endian: the bytes 01 00 give 256.
            for (unsigned char byte : value.Text)
                result = (result << 8) | byte;
        }
    }
    if (to.Kind == TTypeKind::Bit)
        return TSqlValue::Int(result != 0 ? 1 : 0);
    std::int64_t low = 0, high = 0;
    IntegerRange(to.Kind, low, high);
    // Integer and float inputs reach this range check too, so 300 converted to tinyint throws an
    // arithmetic overflow.
    if (result < low || result > high)
        throw ArithmeticOverflow("expression", to.Name());
    return TSqlValue::Int(result);
}

TSqlValue ToBit(const TSqlValue& value, const TSqlType& to) {
    // "true" and "false" are matched after trimming and case folding; any other value goes through
    // the integer rules, where nonzero means 1.
    if (value.Kind == TKind::Text) {
        std::string text = Trim(value.Text);
        for (char& ch : text)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (text == "true")
            return TSqlValue::Int(1);
        if (text == "false")
            return TSqlValue::Int(0);
    }
    return ToInteger(value, to);
}

TSqlValue ToExact(const TSqlValue& value, const TSqlType& to) {
    std::string text;
    if (value.Kind == TKind::Integer) {
        text = std::to_string(value.Integer);
    } else if (value.Kind == TKind::Float) {
        char buffer[400];
        // A float is printed with the target's scale before it is parsed, so it is rounded once
        // here, by printf.
        std::snprintf(buffer, sizeof buffer, "%.*f", to.Scale, value.Float);
        text = buffer;
    } else {
        text = Trim(value.Text);
    }
    std::string normal;
    int integer_digits = 0;
    if (!NormalizeDecimal(text, to.Scale, normal, integer_digits))
        ThrowNotANumber(value, to);
    // Overflow means too many integer digits after rounding: "1234.5" into decimal(5,2) has 4
    // integer digits, but only 3 fit.
    if (integer_digits > to.Precision - to.Scale) {
        throw ArithmeticOverflow(
            value.Kind == TKind::Text ? "nvarchar" : "numeric",
            to.IsExactNumber() && to.Kind != TTypeKind::Money ? "numeric" : to.Name());
    }
    return TSqlValue::Str(normal);
}

TSqlValue ToFloat(const TSqlValue& value, const TSqlType& to) {
    double result = 0;
    if (value.Kind == TKind::Integer) {
        result = static_cast<double>(value.Integer);
    } else if (value.Kind == TKind::Float) {
        result = value.Float;
    } else {
        std::string text = Trim(value.Text);
        char* end = nullptr;
        result = std::strtod(text.c_str(), &end);
        // strtod must consume the whole trimmed text. Texts with x, n or i letters are rejected
        // outright, which excludes hex, inf and nan, while an exponent such as "1e3" is accepted.
        bool hex_or_word = text.find_first_of("xXnNiI") != std::string::npos;
        if (text.empty() || end != text.c_str() + text.size() || hex_or_word) {
            throw ConvertingDataType("nvarchar", to.Name());
        }
    }
    // Real values are rounded through float but kept as a double.
    if (to.Kind == TTypeKind::Real)
        result = static_cast<float>(result);
    return TSqlValue::Real(result);
}

TSqlValue ToDateTime(const TSqlValue& value, const TSqlType& to) {
    TDateTime parsed;
    // Numbers become dates only for datetime and smalldatetime. They count days from 1900-01-01,
    // with the fraction as part of a day: 1.5 is 1900-01-02 12:00.
    if (value.Kind == TKind::Integer || value.Kind == TKind::Float) {
        if (to.Kind != TTypeKind::DateTime && to.Kind != TTypeKind::SmallDateTime) {
            throw TSqlError(
                529, "Explicit conversion from data type int to " + to.Name() + " is not allowed.",
                16, 2, TErrorScope::Batch);
        }
        double days =
            value.Kind == TKind::Integer ? static_cast<double>(value.Integer) : value.Float;
        double whole = std::floor(days);
        parsed.Days = DaysFromCivil(1900, 1, 1) + static_cast<std::int64_t>(whole);
        parsed.Ticks =
            static_cast<std::int64_t>((days - whole) * static_cast<double>(kTicksPerDay));
    } else {
        auto read = ParseDateTime(value.Text);
        if (!read)
            throw DateConversionFailed();
        parsed = *read;
    }
    // The upper year is inclusive, so the test is against the first day of the following year.
    auto out_of_range = [&](int low_year, int high_year) {
        return parsed.Days < DaysFromCivil(low_year, 1, 1) ||
               parsed.Days >= DaysFromCivil(high_year + 1, 1, 1);
    };
    switch (to.Kind) {
        case TTypeKind::Date:
            return TSqlValue::Str(FormatDate(parsed));
        case TTypeKind::Time:
            return TSqlValue::Str(FormatTime(RoundFraction(parsed, to.Precision), to.Precision));
        case TTypeKind::DateTime:
            if (out_of_range(1753, 9999)) {
                throw TSqlError(242,
                                "The conversion of a nvarchar data type to a datetime data type "
                                "resulted in an out-of-range value.",
                                16, 3, TErrorScope::Batch);
            }
            return TSqlValue::Str(FormatDateTime(RoundToDateTimeTicks(parsed), 3));
        case TTypeKind::SmallDateTime:
            if (out_of_range(1900, 2078)) {
                throw TSqlError(242,
                                "The conversion of a nvarchar data type to a smalldatetime data "
                                "type resulted in an out-of-range value.",
                                16, 3, TErrorScope::Batch);
            }
            // Rounds to the nearest minute, with half a minute rounding up.
            parsed.Ticks = (parsed.Ticks + 300000000) / 600000000 * 600000000;
            return TSqlValue::Str(FormatDateTime(RoundFraction(parsed, 0), 0));
        // The offset comes from the parsed text and is appended as ±hh:mm.
        case TTypeKind::DateTimeOffset: {
            char offset[16];
            int minutes = std::abs(parsed.OffsetMinutes);
            std::snprintf(offset, sizeof offset, " %c%02d:%02d",
                          parsed.OffsetMinutes < 0 ? '-' : '+', minutes / 60, minutes % 60);
            return TSqlValue::Str(
                FormatDateTime(RoundFraction(parsed, to.Precision), to.Precision) + offset);
        }
        // Every other date kind, such as datetime2, is rounded to the declared fractional
        // precision.
        default:
            return TSqlValue::Str(
                FormatDateTime(RoundFraction(parsed, to.Precision), to.Precision));
    }
}

TSqlValue ToGuid(const TSqlValue& value) {
    // The first three fields of a 16-byte GUID are stored byte-reversed, and -1 marks a dash. The
    // bytes 00 01 … 0F print as 03020100-0504-0706-0809-0A0B0C0D0E0F.
    if (value.Kind == TKind::Blob && value.Text.size() == 16) {
        static const int kOrder[] = {3,  2, 1, 0,  -1, 5,  4,  -1, 7,  6,
                                     -1, 8, 9, -1, 10, 11, 12, 13, 14, 15};
        static const char* kHex = "0123456789ABCDEF";
        std::string out;
        for (int index : kOrder) {
            if (index < 0) {
                out += '-';
                continue;
            }
            auto byte = static_cast<unsigned char>(value.Text[static_cast<std::size_t>(index)]);
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
        return TSqlValue::Str(out);
    }
    std::string text = Trim(value.Text);
    // Braces are optional; the remaining text must have dashes at positions 8, 13, 18 and 23, hex
    // digits everywhere else, and is returned in upper case.
    if (text.size() == 38 && text.front() == '{' && text.back() == '}')
        text = text.substr(1, 36);
    if (text.size() != 36)
        throw GuidConversionFailed();
    for (std::size_t index = 0; index < text.size(); ++index) {
        bool dash = index == 8 || index == 13 || index == 18 || index == 23;
        if (dash ? text[index] != '-' : !std::isxdigit(static_cast<unsigned char>(text[index]))) {
            throw GuidConversionFailed();
        }
        text[index] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[index])));
    }
    return TSqlValue::Str(text);
}

std::string CutTo(const std::string& text, std::size_t count) {
    return Utf8Left(text, count);
}

TSqlValue ToText(const TSqlValue& value, const TSqlType& to, TConvertMode mode,
                 const TAssignTarget* target) {
    // Blobs are decoded as UTF-8, or else Windows-1252; other kinds use their text form.
    std::string text = value.Kind == TKind::Blob ? value.Text : value.AsText();
    if (value.Kind == TKind::Blob)
        text = DecodeUtf8OrWindows1252(text);
    // Non-Unicode targets go through Windows-1252 and back, so the text keeps only what that code
    // page can hold.
    if (!to.IsUnicode())
        text = Windows1252ToUtf8(Utf8ToWindows1252(text));
    if (to.Length != kMaxLength) {
        const auto limit = static_cast<std::size_t>(to.Length);
        // Lengths count code points, not bytes. When assigning, a cut throws only if it drops a
        // character other than a space: nvarchar(3) takes "abc  " as "abc" but rejects "abcd".
        if (CodePointCount(text) > limit) {
            std::string kept = CutTo(text, limit);
            bool only_blanks = text.find_first_not_of(' ', kept.size()) == std::string::npos;
            if (mode == TConvertMode::Assign && !only_blanks) {
                bool detailed = target == nullptr || target->DetailedTruncation;
                throw StringTruncated(detailed, target ? target->Table : "",
                                      target ? target->Column : "", kept);
            }
            text = kept;
        }
        // Char and nchar are padded with spaces to their full length.
        bool fixed = to.Kind == TTypeKind::Char || to.Kind == TTypeKind::NChar;
        if (fixed)
            text.append(limit - CodePointCount(text), ' ');
    }
    return TSqlValue::Str(text);
}

TSqlValue ToBinary(const TSqlValue& value, const TSqlType& to, TConvertMode mode,
                   const TAssignTarget* target) {
    std::string bytes;
    if (value.Kind == TKind::Integer) {
        // An integer becomes its low 32 bits, most significant byte first: 258 gives 00 00 01 02.
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes += static_cast<char>((value.Integer >> shift) & 0xFF);
        }
    } else {
        bytes = value.Kind == TKind::Text ? Utf8ToWindows1252(value.Text) : value.Text;
    }
    if (to.Length != kMaxLength) {
        const auto limit = static_cast<std::size_t>(to.Length);
        if (bytes.size() > limit) {
            // Any loss of bytes while assigning throws; nothing counts as blank here.
            if (mode == TConvertMode::Assign) {
                bool detailed = target == nullptr || target->DetailedTruncation;
                throw StringTruncated(detailed, target ? target->Table : "",
                                      target ? target->Column : "", "");
            }
            bytes.resize(limit);
        }
        // Binary is padded with zero bytes to its full length.
        if (to.Kind == TTypeKind::Binary)
            bytes.resize(limit, '\0');
    }
    return TSqlValue::Bytes(bytes);
}

}  // namespace

// Accepts an optional sign, digits, and an optional point followed by digits. At least one digit
// is needed, and no spaces or exponent are allowed, so callers trim first. `integer_digits` counts
// the integer digits after leading zeros are stripped, giving 0 for "0.5".
bool NormalizeDecimal(std::string text, int scale, std::string& out, int& integer_digits) {
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    std::string whole, fraction;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])))
        whole += text[pos++];
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
            fraction += text[pos++];
        }
    }
    if (pos != text.size() || (whole.empty() && fraction.empty()))
        return false;
    // Round half away from zero at `scale` digits.
    bool round_up = fraction.size() > static_cast<std::size_t>(scale) &&
                    fraction[static_cast<std::size_t>(scale)] >= '5';
    fraction.resize(static_cast<std::size_t>(scale), '0');
    std::string digits = whole + fraction;
    // The carry runs through the nines: "9.99" at scale 1 becomes the digits "99", then "100",
    // giving "10.0" with two integer digits.
    if (round_up) {
        int index = static_cast<int>(digits.size()) - 1;
        while (index >= 0 && digits[static_cast<std::size_t>(index)] == '9') {
            digits[static_cast<std::size_t>(index--)] = '0';
        }
        if (index < 0) {
            digits.insert(digits.begin(), '1');
        } else {
            ++digits[static_cast<std::size_t>(index)];
        }
    }
    std::string int_part = digits.substr(0, digits.size() - static_cast<std::size_t>(scale));
    int_part.erase(0, int_part.find_first_not_of('0'));
    integer_digits = static_cast<int>(int_part.size());
    if (int_part.empty())
        int_part = "0";
    std::string frac_part = digits.substr(digits.size() - static_cast<std::size_t>(scale));
    // A value that rounds to zero loses its minus sign: "-0.001" at scale 2 gives "0.00".
    bool zero = int_part == "0" && frac_part.find_first_not_of('0') == std::string::npos;
    out = (negative && !zero ? "-" : "") + int_part + (scale > 0 ? "." + frac_part : "");
    return true;
}

TSqlValue ConvertValue(const TSqlValue& value, const TSqlType& to, TConvertMode mode,
                       const TAssignTarget* target) {
    // Null passes through unchanged, whatever the target.
    if (value.IsNull())
        return value;
    // Bit is tested before the integer families so that it gets the true/false text handling.
    if (to.Kind == TTypeKind::Bit)
        return ToBit(value, to);
    if (to.IsInteger())
        return ToInteger(value, to);
    if (to.IsExactNumber())
        return ToExact(value, to);
    if (to.Kind == TTypeKind::Float || to.Kind == TTypeKind::Real)
        return ToFloat(value, to);
    if (to.IsDateTime())
        return ToDateTime(value, to);
    if (to.Kind == TTypeKind::UniqueIdentifier)
        return ToGuid(value);
    if (to.IsBinary())
        return ToBinary(value, to, mode, target);
    return ToText(value, to, mode, target);
}

}  // namespace trivanta::standin
