/*
 * Tests for the small value helpers: elapsed-time text, remaining-time estimates, and date macros
 * in file names. They also cover database kind names, class names and captions, text for date and
 * timestamp field values, and the field type names and classes.
 */
#include "values/value_helpers.h"

#include <gtest/gtest.h>

#include "values/field_types.h"

namespace trivanta {
namespace {

struct TElapsedCase {
    const char* name;
    std::int64_t milliseconds;
    bool with_milliseconds;
    const char* text;
};

class ElapsedTime : public ::testing::TestWithParam<TElapsedCase> {};

// Seconds round as a whole before the fields are split. So 59600 ms is 59.6 s, rounds to 60 and
// shows as 00:01:00, never 00:00:60. Halves go to the even second: 2.5 gives 2 and 3.5 gives 4.
// With milliseconds, 3723004 splits into 1 h, 2 min, 3 s and 4 ms.
TEST_P(ElapsedTime, NeverShowsSixtySecondsOrMinutes) {
    EXPECT_EQ(FormatElapsedTime(GetParam().milliseconds, GetParam().with_milliseconds),
              GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ElapsedTime,
    ::testing::Values(TElapsedCase{"Zero", 0, false, "00:00:00"},
                      TElapsedCase{"AlmostAMinute", 59600, false, "00:01:00"},
                      TElapsedCase{"AlmostAnHour", 3599700, false, "01:00:00"},
                      TElapsedCase{"HalfRoundsToEven", 2500, false, "00:00:02"},
                      TElapsedCase{"HalfRoundsUpToEven", 3500, false, "00:00:04"},
                      TElapsedCase{"Hours", 3 * 3600000 + 4 * 60000 + 5000, false, "03:04:05"},
                      TElapsedCase{"Milliseconds", 59999, true, "00:00:59.999"},
                      TElapsedCase{"MillisecondsPastHour", 3723004, true, "01:02:03.004"}),
    [](const auto& info) { return info.param.name; });

TEST(ValueHelpers, EstimatesWhatRemains) {
    // The time so far is scaled by what is left: 25 of 100 done in 10 s means 0.4 s each, so the
    // 75 left take 30 s. Nothing done or a zero total gives 0.
    EXPECT_DOUBLE_EQ(EstimateRemaining(25, 100, 10.0), 30.0);
    EXPECT_DOUBLE_EQ(EstimateRemaining(0, 100, 10.0), 0.0);
    EXPECT_DOUBLE_EQ(EstimateRemaining(5, 0, 10.0), 0.0);
}

TEST(ValueHelpers, ExpandsDateMacrosInAnyCase) {
    const TLocalTime time{2021, 3, 5, 7, 8, 9};
    // Macros match in any case and expand to zero-padded fields; an unknown macro stays as
    // written.
    EXPECT_EQ(ExpandDateMacros("out_#YYYY##mm##Dd#_#hh##MI##ss#_#yyyy#.sql", time),
              "out_20210305_070809_2021.sql");
    EXPECT_EQ(ExpandDateMacros("#unknown#", time), "#unknown#");
    EXPECT_EQ(ExpandDateMacros("plain.sql"), "plain.sql");
    // Without a time argument, the year macro still expands to four digits.
    EXPECT_EQ(ExpandDateMacros("#yyyy#").size(), 4u);
}

TEST(ValueHelpers, NamesDatabaseKinds) {
    EXPECT_EQ(GetDBKind("SQL Server"), "MsSql");
    EXPECT_EQ(GetDBKind("PostgreSQL"), "Postgres");
    EXPECT_EQ(GetDBKind("MySQL"), "Mysql");
    EXPECT_EQ(GetDBKind("SQLite"), "Sqlite");
    EXPECT_EQ(GetDBKind("Oracle"), "Oracle");
    EXPECT_EQ(GetDBKindCaption("MsSql"), "SQL Server");
    EXPECT_EQ(GetDBKindCaption("Oracle"), "Oracle");
    EXPECT_EQ(GetDBKindByPrefix("Sql"), "MsSql");
    EXPECT_EQ(GetDBKindByPrefix("Mdb"), "Access");
    EXPECT_EQ(GetDBKindByPrefix("X"), "X");
    // The result joins U, the kind and the suffix, then a dot, then T, the kind and the suffix.
    EXPECT_EQ(GetDBClassName("SQL Server", "DBHelper"), "UMsSqlDBHelper.TMsSqlDBHelper");
    // The first three arguments join as first@second:third, and the fourth is added after a colon
    // only when it is not empty.
    EXPECT_EQ(GetConnectionCaption("sa", "db1", "1433", ""), "sa@db1:1433");
    EXPECT_EQ(GetConnectionCaption("sa", "db1", "1433", "sales"), "sa@db1:1433:sales");
}

TEST(ValueHelpers, WritesFieldValuesReadFromTables) {
    TDateTimeValue value;
    value.Year = 2021, value.Month = 3, value.Day = 5, value.Hour = 7, value.Minute = 8;
    value.Second = 9;
    EXPECT_EQ(FormatDateFieldText(value, TFieldType::ftDate), "2021-03-05");
    EXPECT_EQ(FormatDateFieldText(value, TFieldType::ftTime), "07:08:09");
    EXPECT_EQ(FormatDateFieldText(value, TFieldType::ftDateTime), "2021-03-05 07:08:09");
    // The last field is a fraction in nanoseconds written with nine digits, so 5000000 gives
    // .005000000.
    TSqlTimeStamp stamp{2021, 3, 5, 7, 8, 9, 5000000};
    EXPECT_EQ(FormatSqlTimeStamp(stamp), "2021-03-05 07:08:09.005000000");
    // Both parts of a negative offset are negative, yet the sign is written once.
    stamp.HasOffset = true, stamp.OffsetHour = -5, stamp.OffsetMinute = -30;
    EXPECT_EQ(FormatSqlTimeStamp(stamp), "2021-03-05 07:08:09.005000000 -05:30");
    stamp.OffsetHour = 8, stamp.OffsetMinute = 0;
    EXPECT_EQ(FormatSqlTimeStamp(stamp), "2021-03-05 07:08:09.005000000 +08:00");
}

TEST(FieldTypes, ClassesAndNames) {
    using enum TFieldType;
    EXPECT_EQ(FieldTypeName(ftWideString), "ftWideString");
    EXPECT_EQ(FieldTypeByName("ftTimeStampOffset"), ftTimeStampOffset);
    EXPECT_EQ(FieldTypeByName("ftSingle"), ftSingle);
    EXPECT_EQ(FieldTypeByName("nonsense"), ftUnknown);
    EXPECT_TRUE(IsDateFieldType(ftTimeStamp));
    EXPECT_TRUE(IsNumberFieldType(ftShortint));
    // ftFMTBcd and ftBoolean are not counted as number types.
    EXPECT_FALSE(IsNumberFieldType(ftFMTBcd));
    EXPECT_FALSE(IsNumberFieldType(ftBoolean));
    EXPECT_TRUE(IsBinaryLobFieldType(ftGraphic));
    EXPECT_TRUE(IsTextLobFieldType(ftWideMemo));
    EXPECT_TRUE(IsLobFieldType(ftOraBlob));
    EXPECT_FALSE(IsLobFieldType(ftString));
}

}  // namespace
}  // namespace trivanta
