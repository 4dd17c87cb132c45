/*
 * Tests how facts gathered from typed source values become SQL Server column types, and how the
 * value renderer reads each column. SqlTypeOfFacts is checked against a table of cases, each
 * pairing facts built by Facts with a sampled field type. MergeColumnFacts is checked across
 * several files of one run, and PlainDecimalText is checked for writing out exponents. The
 * renderer tests wire a TDBTableStruct into a TValueRenderer with SetTable, call Prepare, and only
 * then convert values, checking strict reading, mapped formats and declared numeric columns.
 */
#include "values/column_plan.h"

#include <gtest/gtest.h>

#include <limits>

#include "values/table_struct.h"
#include "values/value_renderer.h"
#include "values/xsd_values.h"

namespace trivanta {
namespace {

using enum TFieldType;

// Builds facts for one column with Values set to 1. An empty datatype leaves Datatype empty,
// meaning untyped; any other name is appended to kXsdNamespace, so "integer" becomes kXsdNamespace
// followed by integer.
TColumnFacts Facts(const char* datatype, std::int64_t max_length, int whole = 0, int scale = 0,
                   std::int64_t min = 0, std::int64_t max = 0) {
    TColumnFacts facts;
    facts.Datatype = *datatype == 0 ? "" : std::string(kXsdNamespace) + datatype;
    facts.Values = 1;
    facts.MaxLength = max_length;
    facts.WholeDigits = whole;
    facts.Scale = scale;
    facts.MinInteger = min;
    facts.MaxInteger = max;
    return facts;
}

// One SqlTypeOfFacts case: name becomes the generated test name, facts and sampled are the inputs,
// and sql_type is the expected result.
struct TTypeCase {
    const char* name;
    TColumnFacts facts;
    TFieldType sampled;
    const char* sql_type;  // "" when the sample decides
};

class TypeOfFacts : public ::testing::TestWithParam<TTypeCase> {};

TEST_P(TypeOfFacts, FitsEveryValue) {
    EXPECT_EQ(SqlTypeOfFacts(GetParam().facts, GetParam().sampled), GetParam().sql_type);
}

// Takes its argument by value and returns the marked copy. The JoinedIntegersAreText case shows
// that joined integer facts become nvarchar of MaxLength.
TColumnFacts Joined(TColumnFacts facts) {
    facts.Joined = true;
    return facts;
}

// The facts win over the sample: boolean gives bit even when sampled as ftString. The full int
// range stays int, and a max of 2147483648 moves to bigint. 19 whole digits give bigint, 30 give
// decimal(30,0), and 40 give nvarchar(40). Decimal precision is whole digits plus scale, so 5 and
// 3 give decimal(8,3), with a floor of 1 for decimal(1,0). Untyped text takes nvarchar(MaxLength).
// Length 4001 or the int64 maximum gives nvarchar(max), and zero gives nvarchar(1). Untyped length
// 3 sampled as integer returns empty, so the sample decides.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypeOfFacts,
    ::testing::Values(
        TTypeCase{"Boolean", Facts("boolean", 5), ftString, "bit"},
        TTypeCase{"SmallIntegers", Facts("integer", 11, 10, 0, -2147483648LL, 2147483647LL),
                  ftInteger, "int"},
        TTypeCase{"IntegersBeyondInt", Facts("int", 10, 10, 0, 0, 2147483648LL), ftInteger,
                  "bigint"},
        TTypeCase{"WidestLongs", Facts("long", 20, 19), ftString, "bigint"},
        TTypeCase{"IntegersBeyondBigint", Facts("integer", 30, 30), ftString, "decimal(30,0)"},
        TTypeCase{"IntegersBeyondDecimal", Facts("integer", 40, 40), ftString, "nvarchar(40)"},
        TTypeCase{"Decimal", Facts("decimal", 9, 5, 3), ftFloat, "decimal(8,3)"},
        TTypeCase{"DecimalBelowOne", Facts("decimal", 4, 0, 3), ftFloat, "decimal(3,3)"},
        TTypeCase{"DecimalZero", Facts("decimal", 1, 0, 0), ftInteger, "decimal(1,0)"},
        TTypeCase{"Double", Facts("double", 6), ftFloat, "float"},
        TTypeCase{"Date", Facts("date", 10), ftDateTime, "date"},
        TTypeCase{"DateTime", Facts("dateTime", 20), ftString, "datetime2"},
        TTypeCase{"Time", Facts("time", 8), ftString, "time"},
        TTypeCase{"JoinedIntegersAreText", Joined(Facts("integer", 5, 2)), ftString, "nvarchar(5)"},
        TTypeCase{"LanguageTaggedText", Facts("", 300), ftMemo, "nvarchar(300)"},
        TTypeCase{"OtherDatatypeIsText", Facts("gYear", 4), ftInteger, "nvarchar(4)"},
        TTypeCase{"UntypedTextAsWideAsTheLongest", Facts("", 300), ftString, "nvarchar(300)"},
        TTypeCase{"UntypedNumbersLeftToTheSample", Facts("", 3), ftInteger, ""},
        TTypeCase{"LongTextUnbounded", Facts("", 4001), ftMemo, "nvarchar(max)"},
        TTypeCase{"UnknownLengthUnbounded", Facts("", std::numeric_limits<std::int64_t>::max()),
                  ftString, "nvarchar(max)"},
        TTypeCase{"EmptyColumn", Facts("", 0), ftString, "nvarchar(1)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The plan reads a typed column strictly unless the session mapped a format
// for it or the destination declares a column of another kind.
class ColumnPlan : public ::testing::Test {
  protected:
    // Declares n as int, d as date and s as nvarchar(20). The integer facts put on text column s
    // show that a declared text type outweighs the datatype.
    void SetUp() override {
        FTable.SetDBType("MsSql");
        FTable.FDBType = "MsSql";
        FTable.FTableName = "t";
        FTable.FFieldNames = {"n", "d", "s"};
        FTable.FFieldDBTypes.Set("n", "int");
        FTable.FFieldDBTypes.Set("d", "date");
        FTable.FFieldDBTypes.Set("s", "nvarchar(20)");
        FTable.SetFieldType("n", ftInteger);
        FTable.SetFieldType("d", ftDate);
        FTable.SetFieldType("s", ftWideString);
        FTable.FColumnFacts["n"] = Facts("integer", 3);
        FTable.FColumnFacts["d"] = Facts("date", 10);
        FTable.FColumnFacts["s"] = Facts("integer", 3);
    }

    // FTable is declared before FCreator, so it outlives the renderer that holds a pointer to it
    // after SetTable.
    TDBTableStruct FTable;
    TValueRenderer FCreator;
};

// Column indexes follow FFieldNames: 0 is n, 1 is d, 2 is s.
TEST_F(ColumnPlan, ReadsTypedColumnsStrictly) {
    FCreator.SetTable(&FTable);
    FCreator.Prepare();
    // "+042" is a valid integer lexical form and renders without sign or leading zero. "1,234"
    // carries a group separator, so strict reading throws.
    EXPECT_EQ(FCreator.GetParamLiteral(0, "+042").Text, "42");
    EXPECT_THROW(FCreator.GetParamLiteral(0, "1,234"), TValueConvertError);
    // The trailing Z zone is accepted and the date renders as a quoted yyyymmdd literal. A
    // dd/mm/yyyy value is refused because no format is mapped.
    EXPECT_EQ(FCreator.GetParamLiteral(1, "2021-03-05Z").Text, "'20210305'");
    EXPECT_THROW(FCreator.GetParamLiteral(1, "05/03/2021"), TValueConvertError);
    // A declared text column keeps the lexical form as it stands.
    EXPECT_EQ(FCreator.GetParamLiteral(2, "+042").Text, "N'+042'");
    // Empty and the null words are no value, for typed columns too.
    EXPECT_TRUE(FCreator.ConvertValue(0, "").IsNull());
    // ConvertValue returns a null value instead of throwing, even though d is strictly typed.
    EXPECT_TRUE(FCreator.ConvertValue(1, "null").IsNull());
}

// Mapping a format for d clears that plan entry's Datatype, while n keeps its integer datatype.
// The mapped format then reads the very value that strict reading refused in the previous test.
TEST_F(ColumnPlan, AMappedFormatWinsOverTheDatatype) {
    FTable.FDateFormats.Set("d", "dd/mm/yyyy");
    FCreator.SetTable(&FTable);
    FCreator.Prepare();
    EXPECT_EQ(FCreator.Plan().Entry(1).Datatype, "");
    EXPECT_EQ(FCreator.Plan().Entry(0).Datatype, std::string(kXsdNamespace) + "integer");
    EXPECT_EQ(FCreator.GetParamLiteral(1, "05/03/2021").Text, "'20210305'");
}

// A folder run's later files widen what the first one knew.
TEST(MergeColumnFacts, KeepsWhatEveryFileNeeds) {
    // Merging 5..12 with -3..12345678901 widens the range to hold both. The type becomes bigint
    // and MinInteger takes the lower bound, -3.
    TColumnFacts run;
    MergeColumnFacts(run, Facts("integer", 2, 2, 0, 5, 12));
    MergeColumnFacts(run, Facts("integer", 11, 11, 0, -3, 12345678901LL));
    EXPECT_EQ(SqlTypeOfFacts(run, ftInteger), "bigint");
    EXPECT_EQ(run.MinInteger, -3);
    // Default facts merge in without narrowing anything already known.
    TColumnFacts empty;
    MergeColumnFacts(run, empty);
    EXPECT_EQ(SqlTypeOfFacts(run, ftInteger), "bigint");
    // Untyped facts of length 300 turn the run into text of that width.
    MergeColumnFacts(run, Facts("", 300));
    EXPECT_EQ(SqlTypeOfFacts(run, ftString), "nvarchar(300)");

    // An unknown length, the int64 maximum, merged into typed date facts still gives
    // nvarchar(max).
    TColumnFacts typed;
    MergeColumnFacts(typed, Facts("date", 10));
    TColumnFacts unknown;
    unknown.MaxLength = std::numeric_limits<std::int64_t>::max();
    MergeColumnFacts(typed, unknown);
    EXPECT_EQ(SqlTypeOfFacts(typed, ftString), "nvarchar(max)");
}

struct TPlainCase {
    const char* name;
    const char* number;
    const char* plain;
};

class PlainDecimal : public ::testing::TestWithParam<TPlainCase> {};

// PlainDecimalText moves the point by the exponent and drops leading and trailing zeros and the
// sign of zero. Text it can't read, or whose exponent is huge, comes back unchanged.
TEST_P(PlainDecimal, WritesTheExponentOut) {
    EXPECT_EQ(PlainDecimalText(GetParam().number), GetParam().plain);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlainDecimal,
                         ::testing::Values(TPlainCase{"PositiveExponent", "1e+05", "100000"},
                                           TPlainCase{"UpperCase", "1.25E2", "125"},
                                           TPlainCase{"NegativeExponent", "-2.5e-3", "-0.0025"},
                                           TPlainCase{"PointMovesInside", "12.345e1", "123.45"},
                                           TPlainCase{"NegativeZero", "-0.0e0", "0"},
                                           TPlainCase{"NoExponent", "0012.50", "12.5"},
                                           TPlainCase{"NotANumber", "1e5x", "1e5x"},
                                           TPlainCase{"HugeExponentLeftAlone", "1e9999999",
                                                      "1e9999999"}),
                         [](const auto& info) { return std::string(info.param.name); });

// One case of a value reaching a column whose field type is declared, with facts of the given
// datatype.
struct TFitCase {
    const char* name;
    TFieldType declared;
    const char* datatype;
    const char* value;
    const char* literal;  // "" when the row is refused
};

class DeclaredNumbers : public ::testing::TestWithParam<TFitCase> {};

// A number reaches an int or decimal column without an exponent, and never
// loses its fraction to an int column.
TEST_P(DeclaredNumbers, FitTheDeclaredType) {
    // Facts of length 5 with the given datatype. An empty datatype gives untyped facts, so the
    // sampled case rests on the declared type alone.
    TDBTableStruct table;
    table.SetDBType("MsSql");
    table.FTableName = "t";
    table.FFieldNames = {"n"};
    table.SetFieldType("n", GetParam().declared);
    table.FColumnFacts["n"] = Facts(GetParam().datatype, 5);
    TValueRenderer creator;
    creator.SetTable(&table);
    creator.Prepare();
    // An empty expected literal means the value must be refused. The error text names the value
    // and column n.
    if (*GetParam().literal == 0) {
        try {
            creator.GetParamLiteral(0, GetParam().value);
            // Reached only when GetParamLiteral returned normally; FAIL then ends the test.
            FAIL() << "no error";
        } catch (const TValueConvertError& error) {
            EXPECT_EQ(std::string(error.what()), "'" + std::string(GetParam().value) +
                                                     "' is not a whole number, which the "
                                                     "integer column n needs");
        }
        return;
    }
    EXPECT_EQ(creator.GetParamLiteral(0, GetParam().value).Text, GetParam().literal);
}

// Doubles and decimals bound for int, bigint or decimal columns lose their exponent and trailing
// zeros: 1e5 gives 100000 and 7.00 gives 7. A float column gets exponent form, so 1e5 renders as
// 1e+05. A fraction bound for any integer column is refused, whether the facts are double, decimal
// or untyped.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeclaredNumbers,
    ::testing::Values(TFitCase{"DoubleIntoInt", ftInteger, "double", "1e5", "100000"},
                      TFitCase{"DoubleIntoBigint", ftLargeint, "float", "-3.0E2", "-300"},
                      TFitCase{"DoubleFractionIntoIntRefused", ftInteger, "double", "1.5", ""},
                      TFitCase{"DoubleIntoDecimal", ftBCD, "double", "2.5E-3", "0.0025"},
                      TFitCase{"DoubleIntoFloatKeepsItsForm", ftFloat, "double", "1e5", "1e+05"},
                      TFitCase{"DecimalWholeIntoInt", ftInteger, "decimal", "7.00", "7"},
                      TFitCase{"DecimalFractionIntoIntRefused", ftSmallint, "decimal", "7.5", ""},
                      TFitCase{"SampledFractionIntoIntRefused", ftInteger, "", "7.5", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trivanta
