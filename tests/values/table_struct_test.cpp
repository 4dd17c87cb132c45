/*
 * Tests for TTableStruct and TDBTableStruct, which hold a destination table's fields and per-field
 * settings such as date formats and null values. Reading a source sample types each field or
 * settles its date format, taking values from the source column the field is mapped to. A
 * dictionary fills a database table's fields from a select that returns no rows. Date format
 * matchers propose formats only where a field can hold dates.
 */
#include "values/table_struct.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "values/date_matcher.h"

namespace trivanta {
namespace {

using enum TFieldType;

struct TTypeCase {
    const char* name;
    std::vector<std::string> values;
    TFieldType type;
};

class SampleFieldTypes : public ::testing::TestWithParam<TTypeCase> {};

// The key column holds only text, so it stays ftString while the value column is typed from the
// sample.
TEST_P(SampleFieldTypes, TypeTheColumnFromItsValues) {
    TTableStruct table;
    table.SetFieldNames({"key", "value"});
    TSourceSample sample;
    for (const std::string& value : GetParam().values) {
        sample.push_back({"k", value});
    }
    table.ReadSourceSampleForFieldTypes(sample);
    EXPECT_EQ(FieldTypeName(table.GetFieldType("value")), FieldTypeName(GetParam().type));
    EXPECT_EQ(table.GetFieldType("key"), ftString);
}

// A value beyond the 32-bit range, such as 3000000000, makes the column ftFloat. Eight-digit
// values that form dates give ftDateTime, while five- or six-digit ones stay integers. Three
// fraction digits give ftTimeStamp but one gives ftDateTime, and a 300-character value makes
// ftMemo. Empty and N/A values are skipped, so a column with nothing else stays ftString.
INSTANTIATE_TEST_SUITE_P(
    Cases, SampleFieldTypes,
    ::testing::Values(TTypeCase{"IntegersWithNulls", {"1", "2", "N/A", ""}, ftInteger},
                      TTypeCase{"IntegerAndFraction", {"1", "2.5"}, ftFloat},
                      TTypeCase{"BeyondInt32", {"1", "3000000000"}, ftFloat},
                      TTypeCase{"NumberAndText", {"1", "x"}, ftString},
                      TTypeCase{"AllEmpty", {"", "N/A"}, ftString},
                      TTypeCase{"EightDigitDates", {"20210305", "20211231"}, ftDateTime},
                      TTypeCase{"ExcelSerialsAreNumbers", {"44260", "44261"}, ftInteger},
                      TTypeCase{"YearMonthIsNumber", {"202103"}, ftInteger},
                      TTypeCase{"Milliseconds", {"2021-03-05 10:20:30.123"}, ftTimeStamp},
                      TTypeCase{"Tenths", {"2021-03-05 10:20:30.1"}, ftDateTime},
                      TTypeCase{"LongTextWins", {"1", std::string(300, '7'), "2"}, ftMemo},
                      TTypeCase{"LongUnicodeCountsCharacters", {"\xC3\xA4\xC3\xA4"}, ftString}),
    [](const auto& info) { return info.param.name; });

TEST(SampleFieldTypes, AnEmptySampleLeavesStrings) {
    TTableStruct table;
    table.SetFieldNames({"a"});
    table.ReadSourceSampleForFieldTypes({});
    EXPECT_EQ(table.GetFieldTypeNames().Value("a"), "ftString");
}

// The row has one column, so field b at index 1 has no source column and the whole read fails with
// this message.
TEST(SampleFieldTypes, AColumnBeyondTheSampleFailsWithItsPosition) {
    TTableStruct table;
    table.SetFieldNames({"a", "b"});
    try {
        table.ReadSourceSampleForFieldTypes({{"1"}});
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "TTableStruct.ReadSourceSampleForFieldTypes, FieldName: b FieldIndex: 1 >  "
                     "Source Column Count: 1 - 1");
    }
}

// A destination whose mapping skips a source column reads each column's
// sample values from the source column it is mapped to.
class DestinationSample : public ::testing::Test {
  protected:
    // Destination birth is mapped to source born at index 2, so note at index 1 is skipped. Its
    // date-like first value must not be read.
    void SetUp() override {
        table.SetDBType("MsSql");
        table.SetSourceFieldNames({"id", "note", "born"});
        table.SetFieldNames({"id", "birth"});
        table.SetSourceColumn("birth", "born");
    }
    TTableStruct table;
    const TSourceSample sample = {{"1", "2021-01-01", "25/12/2021"}, {"2", "x", "03/05/2021"}};
};

TEST_F(DestinationSample, AutoDetectReadsTheMappedColumn) {
    // The only first field above 12 in born is 25, so the format resolves to day-first and no Auto
    // Detect remains.
    table.FDateFormats.Set("birth", "Auto Detect");
    EXPECT_TRUE(table.HasAutoDetectFormats());
    table.ReadSourceSample(sample);
    EXPECT_EQ(table.FDateFormats.Value("birth"), "dd/mm/yyyy");
    EXPECT_FALSE(table.HasAutoDetectFormats());
}

TEST_F(DestinationSample, AnEmptySampleLeavesAutoDetect) {
    table.FDateFormats.Set("birth", "auto detect");
    // With no rows there is nothing to resolve, so the setting stays as written, lower case
    // included.
    table.ReadSourceSample({});
    EXPECT_EQ(table.FDateFormats.Value("birth"), "auto detect");
}

TEST_F(DestinationSample, ScriptOutputKeepsAMappedFormatTheValuesFit) {
    table.FDateFormats.Set("birth", "dd/mm/yyyy");
    // Both values fit dd/mm/yyyy, so the mapped format is kept. Only id holds numbers alone, so it
    // is the one sample number field.
    table.ReadSourceSampleForToFile({{"1", "", "03/05/2021"}, {"2", "", "04/06/2021"}});
    // Detection alone would say month-first here.
    EXPECT_EQ(table.FDateFormats.Value("birth"), "dd/mm/yyyy");
    EXPECT_EQ(table.FSampleNumberFields, std::vector<std::string>{"id"});
}

TEST_F(DestinationSample, ScriptOutputReplacesAMappedFormatTheValuesDoNotFit) {
    table.FDateFormats.Set("birth", "dd/mm/yyyy");
    table.FNullIfValues.Set("birth", "none");
    // A value that does not fit the mapped format replaces it with the detected layout; the
    // null-if value is left untouched.
    table.ReadSourceSampleForToFile({{"1", "", "2021-03-05"}});
    EXPECT_EQ(table.FDateFormats.Value("birth"), "yyyy-mm-dd");
    EXPECT_EQ(table.FNullIfValues.Value("birth"), "none");
}

TEST_F(DestinationSample, ScriptOutputTakesSerialsAsNumbers) {
    // A serial such as 44260 with N/A is not taken as a date, and 2.5e3 counts as a number. So no
    // date format is set and both fields become number fields.
    table.ReadSourceSampleForToFile({{"1", "", "44260"}, {"2.5e3", "", "N/A"}});
    EXPECT_TRUE(table.FDateFormats.Empty());
    EXPECT_EQ(table.FSampleNumberFields, (std::vector<std::string>{"id", "birth"}));
}

TEST_F(DestinationSample, AMappingToAMissingSourceColumnFails) {
    // The mapping now names a source column that does not exist, so the read throws runtime_error.
    table.SetSourceColumn("birth", "gone");
    table.SetFieldNames({"id", "note", "birth"});
    EXPECT_THROW(table.ReadSourceSampleForToFile({{"1", "x"}}), std::runtime_error);
}

TEST(TableStruct, ResetClearsEverythingAndReplaces) {
    TTableStruct table;
    table.SetFieldNames({"a"});
    table.FSchema = "dbo";
    table.FLoadType = "Append";
    table.FDateFormats.Set("a", "yyyy-mm-dd");
    // Reset empties names and settings and restores Replace as the load type.
    table.Reset();
    EXPECT_TRUE(table.FFieldNames.empty());
    EXPECT_TRUE(table.FDateFormats.Empty());
    EXPECT_EQ(table.FSchema, "");
    EXPECT_EQ(table.FLoadType, "Replace");
}

// Stands in for the SQL Server dictionary, which reads the catalogue.
class TDictionaryDouble : public TTableDictionary {
  public:
    std::string GetDBKind() const override { return "MsSql"; }
    // Only Sales is known; any other table throws, which lets the test check FillStruct's failure
    // path.
    TNameValueList GetFieldDBTypes(const std::string& schema, const std::string& table) override {
        if (table != "Sales") {
            throw std::runtime_error("Invalid object name '" + schema + "." + table + "'.");
        }
        TNameValueList types;
        types.Set("ID", "int");
        types.Set("Sold", "datetime");
        return types;
    }
    std::string GetSelectSql(const std::string& schema, const std::string& table) override {
        return "select * from [" + schema + "].[" + table + "]";
    }
    // Records every statement so the test can check the query FillStruct issues.
    std::vector<TColumnDescription> FetchFieldNamesAndTypes(const std::string& sql) override {
        statements.push_back(sql);
        return {{"ID", ftInteger}, {"Sold", ftDateTime}};
    }
    std::vector<std::string> statements;
};

TEST(DBTableStruct, FillsItselfFromTheDictionary) {
    TDictionaryDouble dictionary;
    TDBTableStruct table;
    table.SetDictionary(&dictionary);
    table.FSchema = "dbo";
    table.FTableName = "Sales";
    // FillStruct takes the database kind from the dictionary and runs the table's select with
    // where 1=0 to get names and field types. It reads the database types by name; lookups ignore
    // case, as sold and SOLD show.
    table.FillStruct();
    EXPECT_EQ(table.FDBType, "MsSql");
    EXPECT_EQ(table.DateFormatParser().GetDefaultFormat(), "yyyy-mm-dd hh:mi:ss");
    EXPECT_EQ(dictionary.statements,
              std::vector<std::string>{"select * from [dbo].[Sales] where 1=0"});
    EXPECT_EQ(table.FFieldNames, (std::vector<std::string>{"ID", "Sold"}));
    EXPECT_EQ(table.FAllFieldNames, table.FFieldNames);
    EXPECT_EQ(table.FFieldDBTypes.Value("sold"), "datetime");
    EXPECT_TRUE(table.IsDateFieldByName("SOLD"));

    // The matcher proposes the parser's default layout for the datetime field and nothing for the
    // integer one.
    TTableDateFormatMatcher matcher(&table);
    const TSourceSample sample = {{"1", "2021-03-05 10:20:30"}};
    EXPECT_EQ(matcher.MatchFormat("Sold", 1, sample), "yyyy-mm-dd hh:mi:ss");
    EXPECT_EQ(matcher.MatchFormat("ID", 0, sample), "");

    // The dictionary's error for an unknown table passes out of FillStruct.
    table.FTableName = "Missing";
    EXPECT_THROW(table.FillStruct(), std::runtime_error);
}

TEST(DateFormatMatchers, ProposeFormatsOnlyWhereDatesBelong) {
    TMsSqlDateFormatParser parser;
    // The base matcher proposes no format at all. The file matcher proposes one for the dashed
    // date but none for the serial or the six-digit number.
    TDateFormatMatcher base(&parser);
    const TSourceSample sample = {{"2021-03-05", "44260", "202103"}};
    EXPECT_EQ(base.MatchFormat("a", 0, sample), "");

    TTableStruct file_table;
    file_table.SetDBType("MsSql");
    TFileDateFormatMatcher file(&file_table);
    EXPECT_EQ(file.MatchFormat("a", 0, sample), "yyyy-mm-dd");
    EXPECT_EQ(file.MatchFormat("b", 1, sample), "");
    EXPECT_EQ(file.MatchFormat("c", 2, sample), "");
}

}  // namespace
}  // namespace trivanta
