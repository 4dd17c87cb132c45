#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "values/field_types.h"
#include "values/number_format.h"

namespace trivanta {

class TTableStruct;

// What a whole source knows of one column's values, counted before the
// first row is written.
struct TColumnFacts {
    std::string Datatype;         // the datatype every value shares; empty for none or several
    bool Joined = false;          // some row joins several values with ","
    std::int64_t Values = 0;      // non-empty values
    std::int64_t MaxLength = 0;   // of the longest value, in code points
    int WholeDigits = 0;          // numbers: most digits before the point
    int Scale = 0;                // numbers: most digits after it
    std::int64_t MinInteger = 0;  // integers of up to 18 digits: the range
    std::int64_t MaxInteger = 0;
};

// The SQL Server type a column gets from its facts: the datatype decides
// ("bit", "int"/"bigint" by range, "decimal(p,s)" wide enough for every
// value, "float", "date", "datetime2", "time"), and every other column is
// "nvarchar" as wide as its longest value. Empty when the facts leave the
// type to the sample: an untyped column whose values are not all text.
std::string SqlTypeOfFacts(const TColumnFacts& facts, TFieldType sampled);
// Adds what another source (the next file of a folder run) knows of the
// same column: a datatype both share stays, different ones leave none.
void MergeColumnFacts(TColumnFacts& into, const TColumnFacts& more);

class TColumnTypeMap;
// The type a new SQL Server table gives a source column, whoever creates the
// table: the facts decide when they can (nullptr: none known), the sampled
// field type through the type map otherwise.
std::string NewColumnType(const TColumnFacts* facts, TFieldType sampled,
                          const TColumnTypeMap& type_map);
// "nvarchar(n)" for the longest value, "nvarchar(max)" beyond 4000.
std::string TextSqlType(std::int64_t max_length);

// How a column's source texts become stored values.
enum class TValueKind { Text, Number, Boolean, Date };

// A value as it is stored, for either writer: a script renders it as a
// literal, the database writer binds it.
struct TStoredValue {
    enum class TKind { Null, Text, Number, Boolean, Date };
    TKind Kind = TKind::Null;
    std::string Text;  // the string, the plain decimal, "1"/"0" or the date text

    bool IsNull() const { return Kind == TKind::Null; }
};

// What a number column's declared type holds: any number the server reads
// ("float"), exact decimals without exponent ("decimal"), or whole numbers
// ("int").
enum class TNumberShape { Any, Exact, Whole };

// The plain decimal text of a number written with or without an exponent
// ("1e+05" -> "100000", "-2.5E-3" -> "-0.0025"); the text itself when it is
// no such number.
std::string PlainDecimalText(std::string_view number);

// One written column's plan.
struct TColumnPlanEntry {
    std::string Name;
    TValueKind Kind = TValueKind::Text;
    TNumberShape Shape = TNumberShape::Any;
    // The XSD datatype whose lexical forms the column reads strictly; empty
    // when the sample's notations and layouts apply.
    std::string Datatype;
    bool HasNullIf = false;
};

// The plan of every written column, settled once per run before the first
// row, and the one conversion both writers store values through.
class TColumnPlan {
  public:
    // `kinds` holds one kind per written column of the table. A column keeps
    // its source datatype when the datatype's values fit the kind and the
    // session mapped no format of its own for it.
    void Build(TTableStruct& table, const std::vector<TValueKind>& kinds);
    std::size_t ColumnCount() const { return FEntries.size(); }
    const TColumnPlanEntry& Entry(int column) const { return FEntries.at(column); }

    // The stored value of a source text; a text the column cannot hold
    // raises TValueConvertError and fails the row.
    TStoredValue Convert(int column, std::string_view text);
    // Whether Convert would store the text as it stands: a text column
    // without datatype or NULLIF, and a text that is no null word.
    bool KeepsText(int column, std::string_view text) const;

    bool IsNullIfValue(std::string_view field_name, std::string_view value) const;
    std::string ConvertDate(std::string_view field_name, std::string_view value) const;
    // The normalised number text; the column's notation is detected from the
    // first value that reaches it.
    std::string ParseNumber(int column, std::string_view value, std::string_view target);

  private:
    TStoredValue ConvertText(int column, std::string_view text);
    TStoredValue ConvertNumber(int column, std::string value);
    // The number as the column's declared type reads it alike in a script
    // and as a parameter; a fraction for a whole-number column raises.
    static std::string FitNumber(const TColumnPlanEntry& entry, std::string number,
                                 std::string_view source);
    TStoredValue ConvertDate(const TColumnPlanEntry& entry, std::string_view value) const;

    TTableStruct* FTable = nullptr;
    std::vector<TColumnPlanEntry> FEntries;
    TNumberFormatParser FNumberParser;
    std::vector<TNumberFormat> FNumberFormats;
};

}  // namespace trivanta
