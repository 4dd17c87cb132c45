/*
 * Tests for XsdToSqlText, which reads a lexical form of a datatype named by its full XSD namespace
 * URI. It checks the form and rewrites it as the text SQL Server is sent, throwing
 * TValueConvertError when the form is invalid. The file also tests XsdFamilyOf, which groups
 * datatypes by the value they become.
 */
#include "values/xsd_values.h"

#include <gtest/gtest.h>

#include "values/number_format.h"

namespace trivanta {
namespace {

// A lexical form of a datatype and the text SQL Server is given for it;
// nullptr when the row must fail.
struct TXsdCase {
    const char* name;
    const char* datatype;  // local name in the XSD namespace
    const char* lexical;
    const char* sql;
};

class XsdLexical : public ::testing::TestWithParam<TXsdCase> {};

TEST_P(XsdLexical, BecomesTheTextSqlServerReadsOrFails) {
    const TXsdCase& c = GetParam();
    // Each case gives only the local name, so the namespace is prefixed here.
    const std::string datatype = std::string(kXsdNamespace) + c.datatype;
    if (c.sql == nullptr) {
        EXPECT_THROW(XsdToSqlText(datatype, c.lexical), TValueConvertError);
    } else {
        EXPECT_EQ(XsdToSqlText(datatype, c.lexical), c.sql);
    }
}

// Integers lose sign and leading zeros and are not limited to 64 bits, yet bounded types keep
// their ranges, so byte 128 fails. Decimals drop trailing zeros and take no exponent or grouping.
// A date-time with a zone moves to UTC: 01:20:30+02:00 becomes 23:20:30 the day before. A time
// wraps within its day, and a date keeps its day. 24:00:00 is midnight of the next day, and
// fractions keep seven digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, XsdLexical,
    ::testing::Values(
        TXsdCase{"BooleanTrue", "boolean", "true", "1"},
        TXsdCase{"BooleanZero", "boolean", "0", "0"},
        TXsdCase{"BooleanWordIsNoLexicalForm", "boolean", "yes", nullptr},
        TXsdCase{"BooleanIsCaseSensitive", "boolean", "TRUE", nullptr},
        TXsdCase{"IntegerSignAndZeros", "integer", "+007", "7"},
        TXsdCase{"IntegerNegativeZero", "integer", "-0", "0"},
        TXsdCase{"IntegerCollapsesBlanks", "integer", " 12 ", "12"},
        TXsdCase{"IntegerBeyondLong", "integer", "123456789012345678901234567890",
                 "123456789012345678901234567890"},
        TXsdCase{"IntegerWithPointFails", "integer", "1.0", nullptr},
        TXsdCase{"IntegerWordFails", "integer", "ten", nullptr},
        TXsdCase{"ByteInRange", "byte", "-128", "-128"},
        TXsdCase{"ByteOutOfRange", "byte", "128", nullptr},
        TXsdCase{"UnsignedLongMax", "unsignedLong", "18446744073709551615", "18446744073709551615"},
        TXsdCase{"UnsignedIntNegative", "unsignedInt", "-1", nullptr},
        TXsdCase{"PositiveIntegerZero", "positiveInteger", "0", nullptr},
        TXsdCase{"NegativeIntegerMinusOne", "negativeInteger", "-1", "-1"},
        TXsdCase{"NonPositiveIntegerOne", "nonPositiveInteger", "1", nullptr},
        TXsdCase{"LongMin", "long", "-9223372036854775808", "-9223372036854775808"},
        TXsdCase{"DecimalTrailingZeros", "decimal", "1.500", "1.5"},
        TXsdCase{"DecimalLeadingPoint", "decimal", "-.5", "-0.5"},
        TXsdCase{"DecimalTrailingPoint", "decimal", "3.", "3"},
        TXsdCase{"DecimalExponentFails", "decimal", "1e3", nullptr},
        TXsdCase{"DecimalThousandsFail", "decimal", "1,000", nullptr},
        TXsdCase{"DoubleExponent", "double", "1.5E3", "1500"},
        TXsdCase{"DoubleSmall", "float", "-2.5e-3", "-0.0025"},
        TXsdCase{"DoubleInfinityFails", "double", "INF", nullptr},
        TXsdCase{"DoubleNaNFails", "double", "NaN", nullptr},
        TXsdCase{"DoubleBeyondRangeFails", "double", "1e400", nullptr},
        TXsdCase{"Date", "date", "2021-03-05", "20210305"},
        TXsdCase{"DateKeepsItsDayWhateverTheZone", "date", "2021-03-05-05:00", "20210305"},
        TXsdCase{"DateLeapDay", "date", "2024-02-29", "20240229"},
        TXsdCase{"DateNoLeapDay", "date", "2021-02-29", nullptr},
        TXsdCase{"DateBeforeYearOneFails", "date", "-0044-03-15", nullptr},
        TXsdCase{"DateShortFails", "date", "2021-3-5", nullptr},
        TXsdCase{"DateTime", "dateTime", "2021-03-05T10:20:30", "2021-03-05T10:20:30"},
        TXsdCase{"DateTimeFraction", "dateTime", "2021-03-05T10:20:30.1234567890",
                 "2021-03-05T10:20:30.1234567"},
        TXsdCase{"DateTimeUtc", "dateTime", "2021-03-05T10:20:30Z", "2021-03-05T10:20:30"},
        TXsdCase{"DateTimeOffsetNormalised", "dateTime", "2021-03-05T01:20:30+02:00",
                 "2021-03-04T23:20:30"},
        TXsdCase{"DateTimeWestOverYearEnd", "dateTime", "2021-12-31T23:30:00-01:00",
                 "2022-01-01T00:30:00"},
        TXsdCase{"DateTimeEndOfDay", "dateTime", "2021-02-28T24:00:00", "2021-03-01T00:00:00"},
        TXsdCase{"DateTimeWithBlankFails", "dateTime", "2021-03-05 10:20:30", nullptr},
        TXsdCase{"DateTimeBadZoneFails", "dateTime", "2021-03-05T10:20:30+15:00", nullptr},
        TXsdCase{"DateTimeStamp", "dateTimeStamp", "2021-03-05T10:20:30.5Z",
                 "2021-03-05T10:20:30.5"},
        TXsdCase{"Time", "time", "10:20:30", "10:20:30"},
        TXsdCase{"TimeZoneWrapsTheDay", "time", "01:00:00+02:00", "23:00:00"},
        TXsdCase{"TimeBadMinuteFails", "time", "10:60:00", nullptr},
        TXsdCase{"StringPassesUnchanged", "string", " as is ", " as is "},
        TXsdCase{"GYearPassesUnchanged", "gYear", "2021", "2021"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XsdFamily, GroupsTheDatatypesByTheValueTheyBecome) {
    // An xsd: prefix is accepted in place of the namespace URI, while a bare name or another
    // namespace gives None. The string datatype is in the namespace but belongs to no family.
    EXPECT_EQ(XsdFamilyOf("xsd:unsignedShort"), TXsdFamily::Integer);
    EXPECT_EQ(XsdFamilyOf(std::string(kXsdNamespace) + "float"), TXsdFamily::Double);
    EXPECT_EQ(XsdFamilyOf(std::string(kXsdNamespace) + "dateTimeStamp"), TXsdFamily::DateTime);
    EXPECT_EQ(XsdFamilyOf(std::string(kXsdNamespace) + "string"), TXsdFamily::None);
    EXPECT_EQ(XsdFamilyOf("en"), TXsdFamily::None);
    EXPECT_EQ(XsdFamilyOf("http://example.org/integer"), TXsdFamily::None);
}

}  // namespace
}  // namespace trivanta
