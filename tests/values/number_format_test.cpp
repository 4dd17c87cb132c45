/*
 * Tests for TNumberFormatParser, which detects a column's number format from its first value and
 * then rewrites each value in that format for one of two targets. The DB target keeps the locale's
 * decimal separator and passes through text it cannot read. The SQL target writes a dot and throws
 * TValueConvertError for text such as 12abc. The file also tests ParseBooleanText and the null and
 * empty markers.
 */
#include "values/number_format.h"

#include <gtest/gtest.h>

namespace trivanta {
namespace {

using enum TNumberFormat;

struct TNormalizeCase {
    const char* name;
    char separator;
    const char* value;
    TNumberFormat format;  // what the first value of a column is detected as
    const char* db;        // nullptr: the target fails the value
    const char* sql;
};

class NumberNormalize : public ::testing::TestWithParam<TNormalizeCase> {};

TEST_P(NumberNormalize, DetectsAndRewritesForBothTargets) {
    const auto& c = GetParam();
    // The constructor argument is the locale's decimal separator; with a comma, a comma is read as
    // the decimal point and becomes a dot for SQL.
    const TNumberFormatParser parser(c.separator);
    const TNumberFormat format = parser.DetectFormat(c.value);
    EXPECT_EQ(NumberFormatName(format), NumberFormatName(c.format));
    for (auto [target, expected] : {std::pair{TNumberFormatParser::kTargetDB, c.db},
                                    std::pair{TNumberFormatParser::kTargetSql, c.sql}}) {
        SCOPED_TRACE(target);
        if (expected == nullptr) {
            EXPECT_THROW(parser.Normalize(c.value, format, target), TValueConvertError);
        } else {
            EXPECT_EQ(parser.Normalize(c.value, format, target), expected);
        }
    }
}

// In the dot locale, a comma groups thousands only in three-digit groups after a non-zero lead. So
// 1,234 gives 1234, but 10,20, 0,5 and 0,123 fail. Hex must be upper case: 1E5A is 1×4096 + 14×256
// + 5×16 + 10 = 7770, while 1E5 alone is an exponent. Seventeen hex digits fail. A trailing minus
// moves to the front, and quotes, currency signs and NumberInt or NumberLong wrappers are
// stripped.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberNormalize,
    ::testing::Values(
        TNormalizeCase{"Plain", '.', "42.5", nfNormal, "42.5", "42.5"},
        TNormalizeCase{"ThousandsGroups", '.', "1,234,567.25", nfNormal, "1234567.25",
                       "1234567.25"},
        TNormalizeCase{"ThousandsInDotLocale", '.', "1,234", nfNormal, "1234", "1234"},
        TNormalizeCase{"JoinedValuesFail", '.', "10,20", nfNormal, nullptr, nullptr},
        TNormalizeCase{"JoinedThreeValuesFail", '.', "1,2,3", nfNormal, nullptr, nullptr},
        TNormalizeCase{"LoneCommaIsAmbiguous", '.', "0,5", nfNormal, nullptr, nullptr},
        TNormalizeCase{"LeadingZeroGroupFails", '.', "0,123", nfNormal, nullptr, nullptr},
        TNormalizeCase{"DutchWithThousands", '.', "1.234,56", nfNethedland, "1234.56", "1234.56"},
        TNormalizeCase{"DutchTrailingMinus", '.', "1.234,56-", nfNethedland, "-1234.56",
                       "-1234.56"},
        TNormalizeCase{"TrailingMinus", '.', "12-", nfNethedland, "-12", "-12"},
        TNormalizeCase{"CommaLocaleThousands", ',', "1,234", nfNethedland, "1,234", "1.234"},
        TNormalizeCase{"CommaLocaleDecimal", ',', "12,75", nfNethedland, "12,75", "12.75"},
        TNormalizeCase{"CommaLocaleDotDecimal", ',', "1.5", nfNormal, "1,5", "1.5"},
        TNormalizeCase{"BooleanWord", '.', " TRUE ", nfBoolean, "1", "1"},
        TNormalizeCase{"BooleanYes", '.', "Yes", nfBoolean, "1", "1"},
        TNormalizeCase{"BooleanChineseYes", '.', "\xE6\x98\xAF", nfBoolean, "1", "1"},
        TNormalizeCase{"BooleanNo", '.', "n", nfBoolean, "0", "0"},
        TNormalizeCase{"BooleanChineseNo", '.', "\xE5\x90\xA6", nfBoolean, "0", "0"},
        TNormalizeCase{"Hex", '.', "FF", nfHex, "255", "255"},
        TNormalizeCase{"ExponentIsNotHex", '.', "1E5", nfNormal, "1E5", "1E5"},
        TNormalizeCase{"HexWithE", '.', "1E5A", nfHex, "7770", "7770"},
        TNormalizeCase{"HexTooLong", '.', "1234567890ABCDEF1", nfHex, nullptr, nullptr},
        TNormalizeCase{"LowerHexIsNotHex", '.', "ff", nfNormal, "ff", nullptr},
        TNormalizeCase{"Dollar", '.', "$1,234.50", nfDollar, "1234.50", "1234.50"},
        TNormalizeCase{"UsDollar", '.', "US$10", nfDollar, "10", "10"},
        TNormalizeCase{"NumberInt", '.', "NumberInt(7)", nfNumberInt, "7", "7"},
        TNormalizeCase{"NumberLong", '.', "NumberLong(123)", nfNumberLong, "123", "123"},
        TNormalizeCase{"SingleQuoted", '.', "'42'", nfNormal, "42", "42"},
        TNormalizeCase{"DoubleQuoted", '.', "\"1,000\"", nfNormal, "1000", "1000"},
        TNormalizeCase{"Exponent", '.', "1.5e-3", nfNormal, "1.5e-3", "1.5e-3"},
        TNormalizeCase{"TextIsNoSqlNumber", '.', "12abc", nfNormal, "12abc", nullptr},
        TNormalizeCase{"InjectionIsNoSqlNumber", '.', "1);drop table t", nfNormal,
                       "1);drop table t", nullptr}),
    [](const auto& info) { return info.param.name; });

TEST(NumberNormalize, LaterValuesFollowTheFirstValuesFormat) {
    const TNumberFormatParser parser('.');
    // A boolean column whose first value was a word still reads digits.
    EXPECT_EQ(parser.Normalize("1", nfBoolean, "SQL"), "1");
    EXPECT_EQ(parser.Normalize("0", nfBoolean, "DB"), "0");
    EXPECT_EQ(parser.Normalize("N/A", nfBoolean, "DB"), "");
    EXPECT_THROW(parser.Normalize("maybe", nfBoolean, "DB"), TValueConvertError);
    // A column first seen as normal numbers rejects a later joined value.
    EXPECT_THROW(parser.Normalize("10,20", nfNormal, "DB"), TValueConvertError);
    // A Dutch column reads its own decimal comma.
    EXPECT_EQ(parser.Normalize("10,20", nfNethedland, "SQL"), "10.20");
}

struct TBooleanCase {
    const char* name;
    const char* value;
    int expected;  // 1, 0, -1 for no value, -2 for a failure
};

class BooleanText : public ::testing::TestWithParam<TBooleanCase> {};

TEST_P(BooleanText, ReadsEveryWordAndRejectsTheRest) {
    const auto& c = GetParam();
    // A code of -2 marks a case that must throw. Other codes compare the optional result, with no
    // value counted as -1.
    if (c.expected == -2) {
        EXPECT_THROW(ParseBooleanText(c.value), TValueConvertError);
        return;
    }
    const auto flag = ParseBooleanText(c.value);
    EXPECT_EQ(flag.has_value() ? int(*flag) : -1, c.expected);
}

// Words are trimmed and read in any case: true, 1, yes and y give 1; false, 0, no and n give 0.
// Empty, n/a and null give no value, while 2 and perhaps throw.
INSTANTIATE_TEST_SUITE_P(
    Cases, BooleanText,
    ::testing::Values(TBooleanCase{"True", "true", 1}, TBooleanCase{"One", "1", 1},
                      TBooleanCase{"YesUpper", "YES", 1}, TBooleanCase{"Y", " y ", 1},
                      TBooleanCase{"False", "False", 0}, TBooleanCase{"Zero", "0", 0},
                      TBooleanCase{"No", "no", 0}, TBooleanCase{"N", "N", 0},
                      TBooleanCase{"Empty", "", -1}, TBooleanCase{"NotAvailable", "n/a", -1},
                      TBooleanCase{"Null", "null", -1}, TBooleanCase{"Two", "2", -2},
                      TBooleanCase{"Word", "perhaps", -2}),
    [](const auto& info) { return info.param.name; });

TEST(NullTexts, FollowTheMarkers) {
    // IsNullText is case-sensitive: it takes null and (null) but not NULL. The dash and N/A
    // markers count as empty for both numbers and dates, but 0 does not.
    EXPECT_TRUE(IsNullText("null"));
    EXPECT_TRUE(IsNullText("(null)"));
    EXPECT_FALSE(IsNullText("NULL"));
    for (const char* empty : {"", "-", "--", "n/a", "N/A"}) {
        EXPECT_TRUE(IsEmptyNumberText(empty)) << empty;
        EXPECT_TRUE(IsEmptyDateText(empty)) << empty;
    }
    EXPECT_FALSE(IsEmptyNumberText("0"));
}

}  // namespace
}  // namespace trivanta
