#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Parameters of a statement: a data type, a direction and one value, or
// one value per row for array execution.
namespace trivanta {

enum class TParamType {
    Unknown,
    Integer,
    LargeInt,
    Float,
    Boolean,
    String,
    WideString,
    Memo,
    WideMemo,
    Blob,
    Date,
    DateTime,
};

enum class TParamDirection { Input, Output, InputOutput };

// One value: null, a whole number, a float, a boolean or a text (UTF-8 for
// the text types, raw bytes for Blob).
class TParamValue {
  public:
    bool IsNull() const { return std::holds_alternative<std::monostate>(FValue); }
    void Clear() { FValue = std::monostate{}; }
    void SetInteger(std::int64_t value) { FValue = value; }
    void SetFloat(double value) { FValue = value; }
    void SetBoolean(bool value) { FValue = value; }
    void SetString(std::string value) { FValue = std::move(value); }
    template <typename T>
    static TParamValue Of(T value) {
        TParamValue result;
        result.FValue = std::move(value);
        return result;
    }

    // The value read as the type asks; a text that is no number raises.
    std::int64_t AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    std::string AsString() const;
    // The text held, without a copy; nullptr when the value is no text.
    const std::string* StoredText() const { return std::get_if<std::string>(&FValue); }

  private:
    std::variant<std::monostate, std::int64_t, double, bool, std::string> FValue;
};

class TDBParam {
  public:
    explicit TDBParam(std::string name) : FName(std::move(name)) {}

    const std::string& Name() const { return FName; }
    TParamType DataType() const { return FDataType; }
    void SetDataType(TParamType type) { FDataType = type; }
    TParamDirection Direction() const { return FDirection; }
    void SetDirection(TParamDirection direction) { FDirection = direction; }

    // Null, no type, input, one value.
    void Clear();
    bool IsNull() const { return FValues[0].IsNull(); }
    void SetNull() { FValues[0].Clear(); }
    // Each setter also sets the matching data type.
    void SetAsInteger(std::int64_t value);
    void SetAsLargeInt(std::int64_t value);
    void SetAsFloat(double value);
    void SetAsBoolean(bool value);
    void SetAsString(std::string value);
    void SetAsWideString(std::string value);
    void SetAsMemo(std::string value);
    void SetAsWideMemo(std::string value);
    void SetAsBlob(std::string bytes);

    std::int64_t AsInteger() const { return FValues[0].AsInteger(); }
    double AsFloat() const { return FValues[0].AsFloat(); }
    bool AsBoolean() const { return FValues[0].AsBoolean(); }
    std::string AsString() const { return FValues[0].AsString(); }

    // Array execution: one value per row, all null at first.
    std::size_t ValueCount() const { return FValues.size(); }
    void SetValueCount(std::size_t count);
    TParamValue& Value(std::size_t row = 0) { return FValues.at(row); }
    const TParamValue& Value(std::size_t row = 0) const { return FValues.at(row); }

  private:
    void SetTyped(TParamType type, TParamValue value);

    std::string FName;
    TParamType FDataType = TParamType::Unknown;
    TParamDirection FDirection = TParamDirection::Input;
    std::vector<TParamValue> FValues = std::vector<TParamValue>(1);
};

}  // namespace trivanta
