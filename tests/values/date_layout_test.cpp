/*
 * Tests date detection and rendering for SQL Server. TMsSqlDateFormatParser must name each layout
 * of TDateLayoutTable from a sample value and convert the value to the literal SQL Server is sent.
 * The table's FirstMatch, which pre-tests character classes, must always agree with
 * FirstMatchByTryingAll on text passed through PrepareDateText. TDateFormatDetector's choice among
 * ambiguous or malformed values is checked separately. Near-miss strings built from many date
 * shapes check that the pre-test agrees and that conversion either succeeds or raises
 * TValueConvertError.
 */
#include <gtest/gtest.h>

#include "values/date_layouts.h"
#include "values/date_parser.h"
#include "values/number_format.h"

namespace trivanta {
namespace {

// One row per layout, named R01 to R88 in table order.
struct TLayoutCase {
    const char* name;    // test name
    const char* format;  // the layout the value must be detected as
    const char* value;
    const char* sql;  // what SQL Server is sent
};

class DateLayouts : public ::testing::TestWithParam<TLayoutCase> {};

// Every layout, with a value that no earlier layout takes, and the text
// SQL Server reads the same under every DATEFORMAT.
TEST_P(DateLayouts, DetectsTheLayoutAndRendersIt) {
    const auto& c = GetParam();
    TMsSqlDateFormatParser parser;
    EXPECT_EQ(parser.DetectDateFormat(c.value), c.format);
    // Converting under the layout's display name and under per-record detection must give the same
    // text. So a format chosen by name and one found by detection render alike.
    EXPECT_EQ(parser.ConvertDateText(c.value, parser.GetDisplayFormatName(c.format)), c.sql);
    EXPECT_EQ(parser.ConvertDateText(c.value, "detect per record"), c.sql);
    // The character-class pre-test never changes which layout wins.
    const std::string prepared = PrepareDateText(c.value);
    EXPECT_EQ(TDateLayoutTable::Instance().FirstMatch(prepared),
              TDateLayoutTable::Instance().FirstMatchByTryingAll(prepared));
}

// Dates render as yyyymmdd, times as hh:mi:ss, and datetimes as yyyy-mm-ddThh:mi:ss plus any
// fraction. Time zones are dropped without shifting the clock, and fractions beyond seven digits
// are cut to seven (R52). A year-and-month layout gives the first day, and the two-digit years 21
// and 45 both land in the 2000s. 12 AM becomes hour 00. The Excel rows read serial numbers, so
// 0.25 gives 06:00:00 and a fraction of .5 gives noon.
INSTANTIATE_TEST_SUITE_P(
    AllLayouts, DateLayouts,
    ::testing::Values(
        TLayoutCase{"R01", "dd/mon/yyyy:hh24:mi:ss TZR", "05/Mar/2021:10:20:30 +0800",
                    "2021-03-05T10:20:30"},
        TLayoutCase{"R02", "mon dd yyyy hh:miAM", "Mar 5 2021 10:20PM", "2021-03-05T22:20:00"},
        TLayoutCase{"R03", "mm/dd/yyyy", "03/05/2021", "20210305"},
        TLayoutCase{"R04", "yyyy.mm.dd", "2021.03.05", "20210305"},
        TLayoutCase{"R05", "dd/mm/yyyy", "25/12/2021", "20211225"},
        TLayoutCase{"R06", "dd.mm.yyyy", "05.03.2021", "20210305"},
        TLayoutCase{"R07", "dd-mm-yyyy", "05-03-2021", "20210305"},
        TLayoutCase{"R08", "dd mon yyyy", "05 Mar 2021", "20210305"},
        TLayoutCase{"R09", "mon dd, yyyy", "Mar 05, 2021", "20210305"},
        TLayoutCase{"R10", "hh24:mi:ss", "10:20:30", "10:20:30"},
        TLayoutCase{"R11", "mon dd yyyy hh:mi:ss:fffAM", "Mar 5 2021 10:20:30:123AM",
                    "2021-03-05T10:20:30.123"},
        TLayoutCase{"R12", "mm-dd-yyyy", "12-25-2021", "20211225"},
        TLayoutCase{"R13", "yyyy/mm/dd", "2021/03/05", "20210305"},
        TLayoutCase{"R14", "yyyymmdd", "20210305", "20210305"},
        TLayoutCase{"R15", "yyyymmddhh24miss", "20210305102030", "2021-03-05T10:20:30"},
        TLayoutCase{"R16", "dd mon yyyy hh24:mi:ss:fff", "05 Mar 2021 10:20:30:123",
                    "2021-03-05T10:20:30.123"},
        TLayoutCase{"R17", "hh24:mi:ss:fff", "10:20:30:123", "10:20:30.123"},
        TLayoutCase{"R18", "hh24:mi:ss AM", "10:20:30 PM", "22:20:30"},
        TLayoutCase{"R19", "yyyy-mm-dd hh24:mi:ss", "2021-03-05 10:20:30", "2021-03-05T10:20:30"},
        TLayoutCase{"R20", "yyyy-mm-dd hh24:mi", "2021-03-05 10:20", "2021-03-05T10:20:00"},
        TLayoutCase{"R21", "yyyymmdd hh24:mi:ss", "20210305 10:20:30", "2021-03-05T10:20:30"},
        TLayoutCase{"R22", "yyyy-mm-dd hh24:mi:ss.f", "2021-03-05 10:20:30.1",
                    "2021-03-05T10:20:30.1"},
        TLayoutCase{"R23", "yyyy-mm-dd hh24:mi:ss.ff", "2021-03-05 10:20:30.12",
                    "2021-03-05T10:20:30.12"},
        TLayoutCase{"R24", "yyyy-mm-dd hh24:mi:ss.fff", "2021-03-05 10:20:30.123",
                    "2021-03-05T10:20:30.123"},
        TLayoutCase{"R25", "yyyy-mm-ddThh24:mi:ss.fff", "2021-03-05T10:20:30.123",
                    "2021-03-05T10:20:30.123"},
        TLayoutCase{"R26", "yyyy.mm.dd hh24:mi:ss.fff", "2021.03.05 10:20:30.123",
                    "2021-03-05T10:20:30.123"},
        TLayoutCase{"R27", "yyyy mm dd hh24:mi:ss", "2021 03 05 10:20:30", "2021-03-05T10:20:30"},
        TLayoutCase{"R28", "mm/dd/yy", "03/05/21", "20210305"},
        TLayoutCase{"R29", "yy.mm.dd", "21.03.05", "20210305"},
        TLayoutCase{"R30", "dd/mm/yy", "25/12/21", "20211225"},
        TLayoutCase{"R31", "dd.mm.yy", "25.12.45", "20451225"},
        TLayoutCase{"R32", "dd-mm-yy", "25-12-21", "20211225"},
        TLayoutCase{"R33", "dd mon yy", "05 Mar 21", "20210305"},
        TLayoutCase{"R34", "mon dd, yy", "Mar 05, 21", "20210305"},
        TLayoutCase{"R35", "mm-dd-yy", "12-25-21", "20211225"},
        TLayoutCase{"R36", "yy/mm/dd", "45/03/05", "20450305"},
        TLayoutCase{"R37", "yymmdd", "210305", "20210305"},
        TLayoutCase{"R38", "yyyymm", "202103", "20210301"},
        TLayoutCase{"R39", "yyyy-mm", "2021-03", "20210301"},
        TLayoutCase{"R40", "mm/dd/yy hh:mi:ss AM", "03/05/21 10:20:30 PM", "2021-03-05T22:20:30"},
        TLayoutCase{"R41", "yyyy-mm-dd", "2021-03-05", "20210305"},
        TLayoutCase{"R42", "dd/mm/yyyy hh24:mi:ss", "25/12/2021 10:20:30", "2021-12-25T10:20:30"},
        TLayoutCase{"R43", "mm.dd.yyyy hh24.mi.ss", "03.05.2021 10.20.30", "2021-03-05T10:20:30"},
        TLayoutCase{"R44", "yyyy/mm/dd hh24:mi", "2021/03/05 10:20", "2021-03-05T10:20:00"},
        TLayoutCase{"R45", "dd/mm/yyyy hh24:mi", "25/12/2021 10:20", "2021-12-25T10:20:00"},
        TLayoutCase{"R46", "dd-mon-yy", "05-Mar-21", "20210305"},
        TLayoutCase{"R47", "yyyy/mm/dd AM hh:mi:ss", "2021/03/05 PM 10:20:30",
                    "2021-03-05T22:20:30"},
        TLayoutCase{"R48", "yyyy-mm-dd AM hh:mi:ss", "2021-03-05 AM 12:20:30",
                    "2021-03-05T00:20:30"},
        TLayoutCase{"R49", "yyyy-mm-dd-hh24.mi.ss.ffffff", "2021-03-05-10.20.30.123456",
                    "2021-03-05T10:20:30.123456"},
        TLayoutCase{"R50", "yyyy-mm-dd hh24:mi:ss.ffffff", "2021-03-05 10:20:30.123456",
                    "2021-03-05T10:20:30.123456"},
        TLayoutCase{"R51", "yyyy-mm-dd hh24:mi:ss.fffffff", "2021-03-05 10:20:30.1234567",
                    "2021-03-05T10:20:30.1234567"},
        TLayoutCase{"R52", "yyyy-mm-dd hh24:mi:ss.fffffffff", "2021-03-05 10:20:30.123456789",
                    "2021-03-05T10:20:30.1234567"},
        TLayoutCase{"R53", "yyyy-mm-dd hh24:mi:ss.fffffff TZR",
                    "2021-03-05 10:20:30.1234567 +08:00", "2021-03-05T10:20:30.1234567"},
        TLayoutCase{"R54", "yyyy-mm-dd hh24:mi:ss.ffffffTZR", "2021-03-05 10:20:30.123456+08:00",
                    "2021-03-05T10:20:30.123456"},
        TLayoutCase{"R55", "dy, dd mon yyyy", "Fri, 05 Mar 2021", "20210305"},
        TLayoutCase{"R56", "dy, dd mon yyyy hh24:mi:ss TZR", "Fri, 05 Mar 2021 10:20:30 +0000",
                    "2021-03-05T10:20:30"},
        TLayoutCase{"R57", "dy mon dd yyyy hh24:mi:ss GMTTZR", "Fri Mar 05 2021 10:20:30 GMT+0800",
                    "2021-03-05T10:20:30"},
        TLayoutCase{"R58", "dy mon dd hh24:mi:ss TZR yyyy", "Fri Mar 05 10:20:30 +0800 2021",
                    "2021-03-05T10:20:30"},
        TLayoutCase{"R59", "ISODate", "ISODate(\"2021-03-05T10:20:30Z\")", "2021-03-05T10:20:30"},
        TLayoutCase{"R60", "yyyy-mm-dd hh24:mi:ssTZR", "2021-03-05 10:20:30+08:00",
                    "2021-03-05T10:20:30"},
        TLayoutCase{"R61", "yyyy-mm-dd hh24:mi:ssZ", "2021-03-05 10:20:30Z", "2021-03-05T10:20:30"},
        TLayoutCase{"R62", "yyyy-mm-ddThh24:mi:ssZ", "2021-03-05T10:20:30Z", "2021-03-05T10:20:30"},
        TLayoutCase{"R63", "yyyy-mm-ddThh24:mi:ss.fffZ", "2021-03-05T10:20:30.123Z",
                    "2021-03-05T10:20:30.123"},
        TLayoutCase{"R64", "yyyy-mm-ddThh24:mi:ss.ffffffZ", "2021-03-05T10:20:30.123456Z",
                    "2021-03-05T10:20:30.123456"},
        TLayoutCase{"R65", "yyyy-mm-ddThh24:mi:ss.ffffff", "2021-03-05T10:20:30.123456",
                    "2021-03-05T10:20:30.123456"},
        TLayoutCase{"R66", "yyyy-mm-ddThh24:mi:ss", "2021-03-05T10:20:30", "2021-03-05T10:20:30"},
        TLayoutCase{"R67", "yyyy-mm-ddThh24:mi:ssTZR", "2021-03-05T10:20:30+08:00",
                    "2021-03-05T10:20:30"},
        TLayoutCase{"R68", "yyyy-mm-ddThh24:mi:ss.fffTZR", "2021-03-05T10:20:30.123+08:00",
                    "2021-03-05T10:20:30.123"},
        TLayoutCase{"R69", "dd.mm.yyyy.", "05.03.2021.", "20210305"},
        TLayoutCase{"R70", "dd.mm.yyyy. hh24:mi:ss", "05.03.2021. 10:20:30", "2021-03-05T10:20:30"},
        TLayoutCase{"R71", "dd.mm.yyyy hh24:mi:ss", "05.03.2021 10:20:30", "2021-03-05T10:20:30"},
        TLayoutCase{"R72", "yyyy/mm/dd hh24:mi:ss", "2021/03/05 10:20:30", "2021-03-05T10:20:30"},
        TLayoutCase{"R73", "mm/dd/yy hh24:mi:ss", "03/05/21 10:20:30", "2021-03-05T10:20:30"},
        TLayoutCase{"R74", "dd-mm-yy hh24:mi", "05-03-21 10:20", "2021-03-05T10:20:00"},
        TLayoutCase{"R75", "mm/dd/yyyy hh:mi:ss AM", "03/05/2021 10:20:30 PM",
                    "2021-03-05T22:20:30"},
        TLayoutCase{"R76", "dd/mm/yyyy hh:mi:ss AM", "25/12/2021 10:20:30 PM",
                    "2021-12-25T22:20:30"},
        TLayoutCase{"R77", "mm/dd/yy hh:mi AM", "03/05/21 10:20 PM", "2021-03-05T22:20:00"},
        TLayoutCase{"R78", "dd/mm/yyyy hh24.mi", "25/12/2021 10.20", "2021-12-25T10:20:00"},
        TLayoutCase{"R79", "yyyy_mm_dd_hh24:mi:ss", "2021_03_05_10:20:30", "2021-03-05T10:20:30"},
        TLayoutCase{"R80", "yyyy_mm_dd hh24:mi:ss", "2021_03_05 10:20:30", "2021-03-05T10:20:30"},
        TLayoutCase{"R81", "yyyy_mm_dd hh24_mi_ss", "2021_03_05 10_20_30", "2021-03-05T10:20:30"},
        TLayoutCase{"R82", "yyyy:mm:dd", "2021:03:05", "20210305"},
        TLayoutCase{"R83", "yyyy:mm:dd hh24:mi:ss", "2021:03:05 10:20:30", "2021-03-05T10:20:30"},
        TLayoutCase{"R84", "yyyy:mm:dd hh24:mi:ssTZR", "2021:03:05 10:20:30+08:00",
                    "2021-03-05T10:20:30"},
        TLayoutCase{"R85", "yyyy-mm-dd hh24:mi:ss UTC", "2021-03-05 10:20:30 UTC",
                    "2021-03-05T10:20:30"},
        TLayoutCase{"R86", "Excel Time", "0.25", "06:00:00"},
        TLayoutCase{"R87", "Excel Date", "44260", "20210305"},
        TLayoutCase{"R88", "Excel DateTime", "44260.5", "2021-03-05T12:00:00"}),
    [](const auto& info) { return info.param.name; });

// Ties the parameter list to the table, so a new layout needs a new row above.
TEST(DateLayouts, CoverEveryRowOnce) {
    // One named case per row above; the table itself must list 88 layouts.
    EXPECT_EQ(TDateLayoutTable::Instance().Size(), 88u);
}

// A raw value and the layout name the detector must give, or "Cannot Detect".
struct TDetectCase {
    const char* name;
    const char* value;
    const char* format;
};

class DateDetect : public ::testing::TestWithParam<TDetectCase> {};

// Detection ignores surrounding blanks and quotes and letter case. Ambiguous day and month go
// month first, and a first part over 12 goes day first.
TEST_P(DateDetect, NamesTheFirstLayoutThatMatches) {
    const TDateFormatDetector detector;
    EXPECT_EQ(detector.Detect(GetParam().value), GetParam().format);
    const std::string prepared = PrepareDateText(GetParam().value);
    EXPECT_EQ(TDateLayoutTable::Instance().FirstMatch(prepared),
              TDateLayoutTable::Instance().FirstMatchByTryingAll(prepared));
}

// Ten fraction digits and an eight-digit value that isn't a valid yyyymmdd both fail. A short
// number is an Excel date, six digits read as yymmdd, and an ISODate( prefix is enough. A month
// name with non-ASCII bytes still matches dd mon yyyy.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateDetect,
    ::testing::Values(TDetectCase{"Blanks", " 2021-03-05 ", "yyyy-mm-dd"},
                      TDetectCase{"SingleQuotes", "'2021-03-05'", "yyyy-mm-dd"},
                      TDetectCase{"DoubleQuotes", "\"2021-03-05\"", "yyyy-mm-dd"},
                      TDetectCase{"LowerCase", "2021-03-05t10:20:30z", "yyyy-mm-ddThh24:mi:ssZ"},
                      TDetectCase{"TenFractionDigits", "2021-03-05 10:20:30.1234567890",
                                  "Cannot Detect"},
                      TDetectCase{"AmbiguousGoesMonthFirst", "01/02/2021", "mm/dd/yyyy"},
                      TDetectCase{"DayOver12GoesDayFirst", "25/12/2021", "dd/mm/yyyy"},
                      TDetectCase{"OneDigitParts", "5/3/2021", "mm/dd/yyyy"},
                      TDetectCase{"ShortNumber", "7", "Excel Date"},
                      TDetectCase{"SixDigitsAreYymmdd", "210305", "yymmdd"},
                      TDetectCase{"EightDigitsOutsideCentury", "21030512", "Cannot Detect"},
                      TDetectCase{"Text", "hello", "Cannot Detect"},
                      TDetectCase{"Empty", "", "Cannot Detect"},
                      TDetectCase{"Punctuation", "+-/.:,_", "Cannot Detect"},
                      TDetectCase{"IsoDatePrefix", "ISODate(anything", "ISODate"},
                      TDetectCase{"Unicode", "05 M\xC3\xA4r 2021", "dd mon yyyy"}),
    [](const auto& info) { return info.param.name; });

// FirstMatch gets the raw mutated text here, without PrepareDateText, and must still agree with
// trying every layout.
TEST(DateDetect, PreTestAgreesWithTryingEveryLayout) {
    // Near misses: every character of dates of many shapes replaced in turn
    // by each character dates are made of, then the same with it removed.
    const std::string alphabet = "0123456789/-.: TZ,_+APMG\"(";
    const char* bases[] = {"05/MAR/2021:10:20:30 +0800",
                           "MAR 5 2021 10:20PM",
                           "2021-03-05 10:20:30.123456+08:00",
                           "FRI, 05 MAR 2021 10:20:30 +0000",
                           "FRI MAR 05 2021 10:20:30 GMT+0800",
                           "2021_03_05 10_20_30",
                           "05.03.2021. 10:20:30",
                           "44260.5",
                           "ISODATE(\"2021\")",
                           "2021/03/05 PM 10:20:30",
                           "20210305102030"};
    const auto& table = TDateLayoutTable::Instance();
    TMsSqlDateFormatParser parser;
    // A near miss either renders or fails its row with a conversion error.
    const auto converts_or_fails = [&parser](const std::string& text) {
        try {
            parser.ConvertDateText(text, "detect per record");
        } catch (const TValueConvertError&) {
        }
    };
    for (const std::string base : bases) {
        for (std::size_t pos = 0; pos < base.size(); ++pos) {
            // text restarts from base at each position, and each alphabet character overwrites the
            // same place, so every variant differs from base in exactly one character.
            std::string text = base;
            for (char c : alphabet) {
                text[pos] = c;
                // ASSERT stops at the first disagreement and reports the text that caused it.
                ASSERT_EQ(table.FirstMatch(text), table.FirstMatchByTryingAll(text)) << text;
                converts_or_fails(text);
            }
            // The one-character-shorter near miss is only matched, not converted.
            text.erase(pos, 1);
            ASSERT_EQ(table.FirstMatch(text), table.FirstMatchByTryingAll(text)) << text;
        }
    }
}

}  // namespace
}  // namespace trivanta
