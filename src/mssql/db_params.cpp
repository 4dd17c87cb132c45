/*
 * Holds statement parameter values in a variant and converts them on demand. TDBParam keeps a data
 * type, a direction, and a value vector that never drops below one entry. The typed setters write
 * row 0 only and record the matching type. The text, memo and blob types all store a string.
 */
#include "mssql/db_params.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "platform/ini_file.h"
#include "platform/strings.h"

namespace trivanta {
namespace {

template <typename T>
T ParseNumberText(std::string_view text) {
    // The whole trimmed text must parse, so "12abc" raises. "+5" also raises, since from_chars
    // accepts no leading plus.
    const std::string trimmed = Trim(text);
    T value{};
    const auto result = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (result.ec != std::errc() || result.ptr != trimmed.data() + trimmed.size()) {
        throw std::invalid_argument("'" + std::string(text) + "' is not a valid number");
    }
    return value;
}

}  // namespace

std::int64_t TParamValue::AsInteger() const {
    if (const auto* number = std::get_if<std::int64_t>(&FValue)) {
        return *number;
    }
    if (const auto* real = std::get_if<double>(&FValue)) {
        // Rounding is half away from zero: 2.5 gives 3 and -2.5 gives -3.
        return static_cast<std::int64_t>(std::llround(*real));
    }
    if (const auto* flag = std::get_if<bool>(&FValue)) {
        return *flag ? 1 : 0;
    }
    if (const auto* text = std::get_if<std::string>(&FValue)) {
        // A text such as "3.7" raises, because integer parsing stops at the dot.
        return ParseNumberText<std::int64_t>(*text);
    }
    return 0;
}

double TParamValue::AsFloat() const {
    if (const auto* real = std::get_if<double>(&FValue)) {
        return *real;
    }
    if (const auto* text = std::get_if<std::string>(&FValue)) {
        return ParseNumberText<double>(*text);
    }
    // Null, integer and boolean values go through AsInteger, so true gives 1.0 and null gives 0.0.
    return static_cast<double>(AsInteger());
}

bool TParamValue::AsBoolean() const {
    if (const auto* text = std::get_if<std::string>(&FValue)) {
        return ParseBoolText(Trim(*text), false);
    }
    // Non-text values are tested after integer conversion, so a float of 0.4 rounds to 0 and reads
    // false.
    return AsInteger() != 0;
}

std::string TParamValue::AsString() const {
    if (const auto* text = std::get_if<std::string>(&FValue)) {
        return *text;
    }
    if (const auto* number = std::get_if<std::int64_t>(&FValue)) {
        return std::to_string(*number);
    }
    if (const auto* real = std::get_if<double>(&FValue)) {
        char buffer[32];
        // Seventeen significant digits round-trip a double, so 0.1 prints as
        // "0.10000000000000001".
        std::snprintf(buffer, sizeof(buffer), "%.17g", *real);
        return buffer;
    }
    if (const auto* flag = std::get_if<bool>(&FValue)) {
        return *flag ? "True" : "False";
    }
    // Null reads as an empty string, which cannot be told apart here from empty text.
    return {};
}

void TDBParam::Clear() {
    FDataType = TParamType::Unknown;
    FDirection = TParamDirection::Input;
    FValues.assign(1, TParamValue{});
}

void TDBParam::SetValueCount(std::size_t count) {
    // A count of zero is raised to one, and every row is reset to null, so earlier values are
    // lost.
    FValues.assign(count == 0 ? 1 : count, TParamValue{});
}

void TDBParam::SetTyped(TParamType type, TParamValue value) {
    FDataType = type;
    // Only row 0 is replaced; other rows of an array keep their values.
    FValues[0] = std::move(value);
}

void TDBParam::SetAsInteger(std::int64_t value) {
    SetTyped(TParamType::Integer, TParamValue::Of(value));
}

void TDBParam::SetAsLargeInt(std::int64_t value) {
    SetTyped(TParamType::LargeInt, TParamValue::Of(value));
}

void TDBParam::SetAsFloat(double value) {
    SetTyped(TParamType::Float, TParamValue::Of(value));
}

void TDBParam::SetAsBoolean(bool value) {
    SetTyped(TParamType::Boolean, TParamValue::Of(value));
}

void TDBParam::SetAsString(std::string value) {
    SetTyped(TParamType::String, TParamValue::Of(std::move(value)));
}

void TDBParam::SetAsWideString(std::string value) {
    SetAsString(std::move(value));
    // The value stays text; only the recorded type differs from what SetAsString leaves.
    FDataType = TParamType::WideString;
}

void TDBParam::SetAsMemo(std::string value) {
    SetAsString(std::move(value));
    FDataType = TParamType::Memo;
}

void TDBParam::SetAsWideMemo(std::string value) {
    SetAsString(std::move(value));
    FDataType = TParamType::WideMemo;
}

void TDBParam::SetAsBlob(std::string bytes) {
    SetAsString(std::move(bytes));
    FDataType = TParamType::Blob;
}

}  // namespace trivanta
