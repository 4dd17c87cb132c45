/*
 * Checks how BuildConnectionString turns TConnectionSettings into an ODBC connection string for
 * the FreeTDS driver and for ODBC Driver 18, and how encrypt-mode texts parse. Every string case
 * starts from ServerLogon and changes one or two fields, so its expected string differs from the
 * FreeTDS baseline only where that change reaches. The cases fix the quoting of values in braces,
 * how each driver treats a closing brace, when Trusted_Connection replaces UID and PWD, and when
 * PORT, DATABASE and encryption attributes appear.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "mssql/connection_settings.h"

namespace trivanta {
namespace {

// The baseline uses server authentication, leaves the driver at FreeTDS and sets a port other than
// 1433, so PORT is written.
TConnectionSettings ServerLogon() {
    TConnectionSettings settings;
    settings.Server = "127.0.0.1";
    settings.Port = 1500;
    settings.Database = "Sales";
    settings.Username = "sa";
    settings.Password = "pw";
    settings.SpecificOptions["Authentication"] = std::string(kAuthServer);
    return settings;
}

struct TStringCase {
    const char* name;
    void (*change)(TConnectionSettings&);
    std::string expected;
};

class ConnectionStringTest : public ::testing::TestWithParam<TStringCase> {};

TEST_P(ConnectionStringTest, Builds) {
    TConnectionSettings settings = ServerLogon();
    // change edits the baseline before the build; an empty change yields the plain FreeTDS string.
    GetParam().change(settings);
    EXPECT_EQ(BuildConnectionString(settings), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionStringTest,
    ::testing::Values(
        TStringCase{"FreeTds", [](TConnectionSettings&) {},
                    "DRIVER={FreeTDS};SERVER={127.0.0.1};PORT=1500;DATABASE={Sales};UID={sa};"
                    "PWD={pw};TDS_Version=7.4;ClientCharset=UTF-8;"},
        // A password must never add attributes of its own.
        TStringCase{"PasswordWithSeparators",
                    [](TConnectionSettings& s) { s.Password = "a;Database=master"; },
                    "DRIVER={FreeTDS};SERVER={127.0.0.1};PORT=1500;DATABASE={Sales};UID={sa};"
                    "PWD={a;Database=master};TDS_Version=7.4;ClientCharset=UTF-8;"},
        // FreeTDS reads a braced value up to the first "}" before ";".
        TStringCase{"FreeTdsClosingBrace", [](TConnectionSettings& s) { s.Password = "x}y}"; },
                    "DRIVER={FreeTDS};SERVER={127.0.0.1};PORT=1500;DATABASE={Sales};UID={sa};"
                    "PWD={x}y}};TDS_Version=7.4;ClientCharset=UTF-8;"},
        TStringCase{"MicrosoftClosingBrace",
                    [](TConnectionSettings& s) {
                        // ODBC Driver 18 doubles each "}" in a braced value, so "x}};PWD={y"
                        // becomes "x}}}};PWD={y" and stays one PWD value; this driver writes the
                        // port after a comma in SERVER.
                        s.Driver = "ODBC Driver 18 for SQL Server";
                        s.Password = "x}};PWD={y";
                    },
                    "DRIVER={ODBC Driver 18 for SQL Server};SERVER={127.0.0.1,1500};"
                    "DATABASE={Sales};UID={sa};PWD={x}}}};PWD={y};Encrypt=no;"},
        TStringCase{"Integrated",
                    [](TConnectionSettings& s) {
                        // Windows authentication drops UID and PWD for Trusted_Connection=Yes, and
                        // TEncryptMode::On writes Encryption=require for FreeTDS.
                        s.SpecificOptions["Authentication"] = std::string(kAuthWindows);
                        s.Encrypt = TEncryptMode::On;
                    },
                    "DRIVER={FreeTDS};SERVER={127.0.0.1};PORT=1500;DATABASE={Sales};"
                    "Trusted_Connection=Yes;TDS_Version=7.4;ClientCharset=UTF-8;"
                    "Encryption=require;"},
        TStringCase{"NamedInstanceDefaultPortAndNoDatabase",
                    [](TConnectionSettings& s) {
                        // With port 1433 and an empty database, neither PORT nor DATABASE is
                        // written.
                        s.Server = "HOST\\SQLEXPRESS";
                        s.Port = 1433;
                        s.Database.clear();
                        s.Encrypt = TEncryptMode::Strict;
                    },
                    "DRIVER={FreeTDS};SERVER={HOST\\SQLEXPRESS};UID={sa};PWD={pw};"
                    "TDS_Version=7.4;ClientCharset=UTF-8;Encryption=strict;"},
        TStringCase{"MicrosoftDriver",
                    [](TConnectionSettings& s) {
                        s.Driver = "ODBC Driver 18 for SQL Server";
                        // Off writes Encrypt=no, as does MicrosoftClosingBrace, which leaves
                        // Encrypt unset.
                        s.Encrypt = TEncryptMode::Off;
                    },
                    "DRIVER={ODBC Driver 18 for SQL Server};SERVER={127.0.0.1,1500};"
                    "DATABASE={Sales};UID={sa};PWD={pw};Encrypt=no;"},
        TStringCase{"MicrosoftDriverStrict",
                    [](TConnectionSettings& s) {
                        s.Driver = "ODBC Driver 18 for SQL Server";
                        s.Encrypt = TEncryptMode::Strict;
                        // With no Authentication option at all, the string uses
                        // Trusted_Connection=Yes, as kAuthWindows does.
                        s.SpecificOptions.clear();
                    },
                    "DRIVER={ODBC Driver 18 for SQL Server};SERVER={127.0.0.1,1500};"
                    "DATABASE={Sales};Trusted_Connection=Yes;Encrypt=strict;"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConnectionString, RefusesWhatFreeTdsWouldSplit) {
    TConnectionSettings settings = ServerLogon();
    // FreeTDS does not double "}", so "};" would close the braced value and let the rest act as a
    // Database attribute; the build throws instead.
    settings.Password = "a};Database=master";
    try {
        BuildConnectionString(settings);
        FAIL() << "built a string the driver would split";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(),
                     "The PWD value holds \"};\", which the FreeTDS driver cannot take.");
    }
}

TEST(EncryptMode, ParsesTheSettingTexts) {
    // Parsing ignores case and takes "no" and "mandatory" as synonyms; unknown or empty text gives
    // nullopt.
    EXPECT_EQ(ParseEncryptMode("off"), TEncryptMode::Off);
    EXPECT_EQ(ParseEncryptMode("No"), TEncryptMode::Off);
    EXPECT_EQ(ParseEncryptMode("ON"), TEncryptMode::On);
    EXPECT_EQ(ParseEncryptMode("mandatory"), TEncryptMode::On);
    EXPECT_EQ(ParseEncryptMode("Strict"), TEncryptMode::Strict);
    EXPECT_EQ(ParseEncryptMode("sometimes"), std::nullopt);
    EXPECT_EQ(ParseEncryptMode(""), std::nullopt);
    // EncryptModeText output parses back to the same mode for each of the three modes.
    for (TEncryptMode mode : {TEncryptMode::Off, TEncryptMode::On, TEncryptMode::Strict}) {
        EXPECT_EQ(ParseEncryptMode(EncryptModeText(mode)), mode);
    }
}

}  // namespace
}  // namespace trivanta
