#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mssql/db_params.h"
#include "values/field_types.h"

// How the write executors turn a record's text values into bound parameter
// values. Both executors share these rules, so a value is stored the same
// whether it went in with an array, alone, or on a retry.
namespace trivanta {

class TSqlCreator;

enum class TBindKind { Integer, LargeInt, Float, Decimal, Boolean, Date, Blob, LongText, Text };

TBindKind BindKindOf(TFieldType type);
TParamType ParamTypeOf(TBindKind kind);

class TValueBinder {
  public:
    // One-by-one statements keep at most this many characters of a plain
    // string value, as the server's short string parameters do.
    static constexpr std::size_t kMaxShortTextChars = 4000;

    void Setup(TSqlCreator& creator, bool cut_long_text);
    TBindKind Kind(int column) const { return FKinds.at(column); }
    TParamType ParamType(int column) const { return ParamTypeOf(Kind(column)); }
    std::size_t ColumnCount() const { return FKinds.size(); }

    // The value of `text` for column `column`, null when the text stands for
    // no value. An unreadable number, boolean or date raises.
    void Convert(int column, std::string_view text, TParamValue& value);

  private:
    // Exact numerics travel as their decimal text, so no digit is lost on
    // the way through a double.
    void BindNumber(int column, const std::string& number, TParamValue& value) const;

    TSqlCreator* FCreator = nullptr;
    bool FCutLongText = false;
    std::vector<TBindKind> FKinds;
    std::vector<std::string> FFieldNames;
};

}  // namespace trivanta
