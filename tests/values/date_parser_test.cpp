/*
 * Tests for the date parsers. TMsSqlDateFormatParser turns text read in a column's mapped format
 * into text for SQL Server, or throws TValueConvertError so the row fails. TDateFormatParser
 * passes layout text through unchanged. Further tests cover null-date markers, local month names
 * and AM/PM words from a TDateLocaleTranslator, and parsing into date-time fields. They also cover
 * the round trip between display names and canonical layouts, and detecting a column's format from
 * a sample.
 */
#include "values/date_parser.h"

#include <gtest/gtest.h>

#include "values/number_format.h"

namespace trivanta {
namespace {

struct TConvertCase {
    const char* name;
    const char* value;
    const char* setting;  // the column's format in the mapping
    const char* sql;      // nullptr: the value fails its row
};

class MsSqlConvert : public ::testing::TestWithParam<TConvertCase> {};

// Each case builds a fresh parser, so no state carries from one case to the next. A null sql means
// ConvertDateText must throw rather than return any text.
TEST_P(MsSqlConvert, SendsAnUnambiguousTextOrFailsTheRow) {
    const auto& c = GetParam();
    TMsSqlDateFormatParser parser;
    if (c.sql == nullptr) {
        EXPECT_THROW(parser.ConvertDateText(c.value, c.setting), TValueConvertError);
    } else {
        EXPECT_EQ(parser.ConvertDateText(c.value, c.setting), c.sql);
    }
}

// Dates come out as yyyymmdd, date-times as yyyy-mm-ddThh:mi:ss with any fraction, and times as
// hh:mi:ss. A two-digit year below 50 goes to the 2000s and 50 or more to the 1900s, so 49 gives
// 2049 and 50 gives 1950. Excel serials count days, with the fraction as part of a day: 44260 is
// 2021-03-05, and 0.25 of a day is 6 hours. An unresolved Auto Detect reads 25/12/2021 day-first,
// since 25 cannot be a month.
INSTANTIATE_TEST_SUITE_P(
    Cases, MsSqlConvert,
    ::testing::Values(
        TConvertCase{"Empty", "", "dd/mm/yyyy", ""},
        TConvertCase{"DayFirst", "05/03/2021", "dd/mm/yyyy", "20210305"},
        TConvertCase{"DayFirstShortIsPadded", "5/3/2021", "dd/mm/yyyy", "20210305"},
        TConvertCase{"DottedShortIsPadded", "5.3.2021", "dd.mm.yyyy", "20210305"},
        TConvertCase{"TwoDigitYear49", "03/05/49", "mm/dd/yy", "20490305"},
        TConvertCase{"TwoDigitYear50", "03/05/50", "mm/dd/yy", "19500305"},
        TConvertCase{"TwoDigitYearDayFirst", "5/3/99", "dd/mm/yy", "19990305"},
        TConvertCase{"DisplayName", "2021-03-05 10:20:30.123", "yyyy-mm-dd hh:mi:ss.nnn",
                     "2021-03-05T10:20:30.123"},
        TConvertCase{"YearFirstInDayFirstColumn", "2021-03-05", "dd/mm/yyyy", "20210305"},
        TConvertCase{"MonthFirstInDayFirstColumnFails", "03/05/21", "dd/mm/yyyy", nullptr},
        TConvertCase{"NoSuchDay", "31/04/2021", "dd/mm/yyyy", nullptr},
        TConvertCase{"NoLeapDay", "29/02/2021", "dd/mm/yyyy", nullptr},
        TConvertCase{"LeapDay", "29/02/2024", "dd/mm/yyyy", "20240229"},
        TConvertCase{"Hour24", "24:00:00", "hh24:mi:ss", nullptr},
        TConvertCase{"NoonPm", "12:00:00 PM", "hh24:mi:ss AM", "12:00:00"},
        TConvertCase{"MidnightAm", "12:30:00 AM", "hh24:mi:ss AM", "00:30:00"},
        TConvertCase{"UnknownMarker", "10:20:30 XM", "hh24:mi:ss AM", nullptr},
        TConvertCase{"UnknownMonth", "05 Foo 2021", "dd mon yyyy", nullptr},
        TConvertCase{"FullMonthName", "March 05, 2021", "mon dd, yyyy", "20210305"},
        TConvertCase{"DetectPerRecordUndetectable", "soon", "detect per record", nullptr},
        TConvertCase{"UnresolvedAutoDetect", "25/12/2021", "Auto Detect", "20211225"},
        TConvertCase{"UnknownFormatReadsOwnLayout", "2021-03-05", "whatever", "20210305"},
        TConvertCase{"IsoDateWithoutQuotes", "ISODate(2021)", "ISODate", nullptr},
        TConvertCase{"ExcelDate", "44260", "Excel Date", "20210305"},
        TConvertCase{"ExcelDateTime", "44260.5", "Excel DateTime", "2021-03-05T12:00:00"},
        TConvertCase{"ExcelTime", "0.25", "Excel Time", "06:00:00"},
        TConvertCase{"ExcelUnreadable", "abc", "Excel Date", nullptr},
        TConvertCase{"ExcelHalfNumber", "44260x", "Excel DateTime", nullptr},
        TConvertCase{"ExcelOutOfRange", "3000000", "Excel Date", nullptr}),
    [](const auto& info) { return info.param.name; });

TEST(NullDates, CoverTheMarkersAndSentinels) {
    // The dash and N/A markers count as no date. So do the sentinel dates at the end of 1899 or
    // start of 1900, and all-zero fields in any layout.
    for (const char* value :
         {"", "-", "--", "null", "N/A", "n/a", "1899-12-31", "1899-12-31 00:00:00", "1900-01-01",
          "1900-01-01 00:00:00", "0000-00-00 00:00:00.0", "00-00-0000", "0/0/0 0:0:0.0"}) {
        EXPECT_TRUE(IsNullDateText(value)) << value;
    }
    // The match is exact and case-sensitive. Upper-case NULL, a date one day after a sentinel, a
    // leading blank and a bare zero are all real values.
    for (const char* value : {"NULL", "1900-01-02", " 1900-01-01", "0"}) {
        EXPECT_FALSE(IsNullDateText(value)) << value;
    }
}

TEST(MsSqlConvert, ExcelOutOfRangeNamesTheSerial) {
    TMsSqlDateFormatParser parser;
    // The message shows the serial in exponent notation, so 3000000 appears as 3e+06. FAIL is
    // reached only if no exception was thrown.
    try {
        parser.ConvertDateText("3000000", "Excel Date");
        FAIL();
    } catch (const TValueConvertError& error) {
        EXPECT_STREQ(error.what(), "'3e+06' is not a valid date and time");
    }
}

TEST(MsSqlConvert, ReadsLocalMonthNamesAndMarkers) {
    std::array<std::string, 12> months = {"Jan", "Feb", "M\xC3\xA4r", "Apr", "Mai", "Jun",
                                          "Jul", "Aug", "Sep",        "Okt", "Nov", "Dez"};
    // The translator gets twelve local month abbreviations in calendar order, then the local AM
    // and PM words. English month names are still read beside them, as the Mar line shows.
    TMsSqlDateFormatParser parser(
        std::make_unique<TDateLocaleTranslator>(months, "vorm.", "nachm."));
    EXPECT_EQ(parser.ConvertDateText("05 M\xC3\xA4r 2021", "dd mon yyyy"), "20210305");
    EXPECT_EQ(parser.ConvertDateText("05 Mar 2021", "dd mon yyyy"), "20210305");
    EXPECT_EQ(parser.ConvertDateText("05 Dez 2021", "dd mon yyyy"), "20211205");
    // The local afternoon word is read as PM, so hour 10 becomes 22.
    EXPECT_EQ(parser.ConvertDateText("10:20:30 nachm.", "hh24:mi:ss AM"), "22:20:30");
    // MonthNameToNumber replaces only the name with its unpadded month number and leaves the rest
    // of the text as it was.
    EXPECT_EQ(parser.Translator().MonthNameToNumber("05 M\xC3\xA4r 2021"), "05 3 2021");
    EXPECT_TRUE(parser.Translator().HasLocalMonthName("1 Okt"));
    EXPECT_EQ(parser.Translator().TranslateAmPm("10 vorm."), "10 AM");
}

TEST(BaseDateParser, PassesLayoutsThroughAndRendersSerials) {
    // The base parser does no layout conversion: a layout value comes back unchanged. Excel
    // serials are rendered with a blank between date and time, not a T. Its display names equal
    // the canonical layouts, and its default keeps hh24.
    TDateFormatParser parser;
    EXPECT_EQ(parser.ConvertDateText("05/03/2021", "dd/mm/yyyy"), "05/03/2021");
    EXPECT_EQ(parser.ConvertDateText("44260.5", "Excel DateTime"), "2021-03-05 12:00:00");
    EXPECT_EQ(parser.ConvertDateText("44260", "Excel Date"), "2021-03-05");
    EXPECT_EQ(parser.GetDisplayFormatName("yyyy-mm-dd hh24:mi:ss.fff"),
              "yyyy-mm-dd hh24:mi:ss.fff");
    EXPECT_EQ(parser.GetDefaultFormat(), "yyyy-mm-dd hh24:mi:ss");
}

TEST(DateParser, ParsesDateTimesAndRejectsWhatDoesNotFit) {
    TMsSqlDateFormatParser parser;
    // ParseDateTime fills the fields of a date-time value instead of producing text. It throws for
    // text that does not fit the layout, for month 13 and for an unknown format name.
    auto value = parser.ParseDateTime("2021-03-05 10:20:30", "yyyy-mm-dd hh24:mi:ss");
    EXPECT_EQ(std::tie(value.Year, value.Month, value.Day, value.Hour, value.Minute, value.Second),
              std::make_tuple(2021, 3, 5, 10, 20, 30));
    // A fraction is a decimal fraction of a second, whatever its digits.
    EXPECT_EQ(parser.ParseDateTime("2021-03-05 10:20:30.5", "yyyy-mm-dd hh24:mi:ss.f").Millisecond,
              500);
    // Only three digits of the fraction become milliseconds, so .1234567 gives 123.
    EXPECT_EQ(parser.ParseDateTime("2021-03-05 10:20:30.1234567", "yyyy-mm-dd hh24:mi:ss.fffffff")
                  .Millisecond,
              123);
    // Two-digit fractions are fractions, not years.
    value = parser.ParseDateTime("2021-03-05 10:20:30.25", "yyyy-mm-dd hh24:mi:ss.ff");
    EXPECT_EQ(std::tie(value.Year, value.Millisecond), std::make_tuple(2021, 250));
    EXPECT_EQ(parser.ParseDateTime("01/02/75", "mm/dd/yy").Year, 1975);
    EXPECT_EQ(parser.ParseDateTime("12:15:00 PM", "hh24:mi:ss AM").Hour, 12);
    // The 0.75 day fraction is 18 hours.
    EXPECT_EQ(parser.ParseDateTime("44260.75", "Excel DateTime").Hour, 18);
    EXPECT_EQ(parser.ParseDateTime("ISODate(\"2021-03-05T10:20:30Z\")", "ISODate").Second, 30);
    EXPECT_THROW(parser.ParseDateTime("abc", "yyyy-mm-dd hh24:mi:ss"), TValueConvertError);
    EXPECT_THROW(parser.ParseDateTime("2021-13-05", "yyyy-mm-dd"), TValueConvertError);
    EXPECT_THROW(parser.ParseDateTime("2021-03-05", "no such format"), TValueConvertError);
}

TEST(DateParser, DisplayNamesLeadBackToTheirLayouts) {
    TMsSqlDateFormatParser parser;
    const auto& list = parser.GetFormatList();
    // The first entry, Auto Detect, names no layout, so the round trip below starts at index 1.
    ASSERT_EQ(list.size(), 89u);
    EXPECT_EQ(list.front(), "Auto Detect");
    // The SQL Server display name writes hh for hh24 and nnn for fff.
    EXPECT_EQ(parser.GetDisplayFormatName("yyyy-mm-dd hh24:mi:ss.fff"), "yyyy-mm-dd hh:mi:ss.nnn");
    EXPECT_EQ(parser.GetDefaultFormat(), "yyyy-mm-dd hh:mi:ss");
    // Each display name must map to a canonical layout and back to itself, so no two entries may
    // share a layout.
    for (std::size_t index = 1; index < list.size(); ++index) {
        EXPECT_EQ(parser.GetDisplayFormatName(parser.GetCanonicalFormat(list[index])), list[index]);
    }
    // Canonical lookup ignores case and returns the lower-case layout.
    EXPECT_EQ(parser.GetCanonicalFormat("YYYY-MM-DD"), "yyyy-mm-dd");
}

struct TColumnCase {
    const char* name;
    std::vector<const char*> values;
    const char* display;    // DetectColumnFormat
    const char* canonical;  // DetectColumnFormatOrNone
};

class ColumnFormat : public ::testing::TestWithParam<TColumnCase> {};

// Every row puts a dummy value in column 0, so the values under test sit in column 1.
TEST_P(ColumnFormat, FollowsTheSampleValues) {
    TMsSqlDateFormatParser parser;
    TSourceSample sample;
    for (const char* value : GetParam().values) {
        sample.push_back({"x", value});
    }
    EXPECT_EQ(parser.DetectColumnFormat(sample, 1), GetParam().display);
    EXPECT_EQ(parser.DetectColumnFormatOrNone(sample, 1), GetParam().canonical);
}

// A value whose first field exceeds 12 makes the column day-first whether it comes first or last;
// only ambiguous values leave it month-first. With no usable value, the display detector falls
// back to the default layout and the canonical one reports Cannot Detect, in capitals when there
// are no rows. One non-date text also makes the canonical result Cannot Detect, while the display
// one still names the dates' layout.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnFormat,
    ::testing::Values(
        TColumnCase{"LastValueDecides", {"03/05/2021", "25/05/2021"}, "dd/mm/yyyy", "dd/mm/yyyy"},
        TColumnCase{"DayFirstValueKeepsColumnDayFirst",
                    {"25/05/2021", "03/05/2021"},
                    "dd/mm/yyyy",
                    "dd/mm/yyyy"},
        TColumnCase{
            "AmbiguousStaysMonthFirst", {"03/05/2021", "04/06/2021"}, "mm/dd/yyyy", "mm/dd/yyyy"},
        TColumnCase{
            "EmptyAndNotAvailable", {"", "N/A", ""}, "yyyy-mm-dd hh:mi:ss", "Cannot Detect"},
        TColumnCase{"Undetectable", {"abc"}, "yyyy-mm-dd hh:mi:ss", "Cannot Detect"},
        // Types for a new table: one text makes the column text, not date.
        TColumnCase{"TextAmongDates",
                    {"2021-03-05", "Ann Smith", "2021-03-06"},
                    "yyyy-mm-dd",
                    "Cannot Detect"},
        TColumnCase{"Fractions",
                    {"2021-03-05 10:20:30.123"},
                    "yyyy-mm-dd hh:mi:ss.nnn",
                    "yyyy-mm-dd hh24:mi:ss.fff"},
        TColumnCase{"NoRows", {}, "yyyy-mm-dd hh:mi:ss", "CANNOT DETECT"}),
    [](const auto& info) { return info.param.name; });

// Asking for column 3 of a one-column sample does not throw. The display detector gives the
// default layout and the canonical one gives CANNOT DETECT.
TEST(ColumnFormat, AColumnBeyondTheSampleGetsTheDefault) {
    TMsSqlDateFormatParser parser;
    const TSourceSample sample = {{"2021-03-05"}};
    EXPECT_EQ(parser.DetectColumnFormat(sample, 3), "yyyy-mm-dd hh:mi:ss");
    EXPECT_EQ(parser.DetectColumnFormatOrNone(sample, 3), "CANNOT DETECT");
}

}  // namespace
}  // namespace trivanta
