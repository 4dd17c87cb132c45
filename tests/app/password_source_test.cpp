#include "app/password_source.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ostream>
#include <sstream>

#include "convert/run_errors.h"
#include "support/test_support.h"

namespace trivanta {
namespace {

struct TPasswordCase {
    const char* name;
    std::map<std::string, std::string> params;  // "@FILE@" is a file holding "from file\n2nd"
    const char* environment;                    // nullptr: unset
    std::string expected;
};

void PrintTo(const TPasswordCase& param, std::ostream* out) {
    *out << param.name;
}

class PasswordSources : public ::testing::TestWithParam<TPasswordCase> {};

TEST_P(PasswordSources, GiveThePasswordInTheirOrder) {
    testing::TTempDir dir;
    const std::string file = dir.Write("pw.txt", "from file\r\n2nd line\n");
    auto params = GetParam().params;
    for (auto& [name, value] : params) {
        if (value == "@FILE@") {
            value = file;
        }
    }
    if (GetParam().environment != nullptr) {
        setenv(kPasswordEnvironmentVariable, GetParam().environment, 1);
    } else {
        unsetenv(kPasswordEnvironmentVariable);
    }
    std::istringstream input("from stdin\nmore\n");
    ResolvePassword(params, input);
    unsetenv(kPasswordEnvironmentVariable);
    EXPECT_EQ(params["mssql_password"], GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordSources,
    ::testing::Values(
        TPasswordCase{"Argument", {{"mssql_password", "given"}}, "env", "given"},
        TPasswordCase{"ShortArgument", {{"password", "short"}}, nullptr, "short"},
        TPasswordCase{"StandardInput", {{"mssql_password", "-"}}, "env", "from stdin"},
        TPasswordCase{"FileFirstLine", {{"mssql_password_file", "@FILE@"}}, "env", "from file"},
        TPasswordCase{"Environment", {{"mssql_server", "h"}}, "from env", "from env"},
        TPasswordCase{"Nothing", {{"mssql_server", "h"}}, nullptr, ""}),
    [](const auto& info) { return info.param.name; });

TEST(PasswordSources, AMissingPasswordFileIsAUsageError) {
    std::map<std::string, std::string> params = {{"mssql_password_file", "/nonexistent/pw"}};
    std::istringstream input;
    try {
        ResolvePassword(params, input);
        FAIL() << "no error";
    } catch (const TRunFailure& failure) {
        EXPECT_EQ(failure.Kind(), TRunErrorKind::Usage);
        EXPECT_STREQ(failure.what(), "Can not read the password file: /nonexistent/pw");
    }
}

TEST(PasswordSources, PasswordsInArgvAreOverwritten) {
    std::string program = "trivanta";
    std::string long_form = "mssql_password=secret";
    std::string short_form = "Password=abc";
    std::string from_input = "mssql_password=-";
    std::string other = "mssql_server=secret";
    std::string ssh = "mssql_ssh_password=tunnel";
    std::string ssh_short = "ssh_password=tun";
    char* argv[] = {program.data(), long_form.data(), short_form.data(), from_input.data(),
                    other.data(),   ssh.data(),       ssh_short.data()};
    HidePasswordArguments(7, argv);
    EXPECT_STREQ(argv[1], "mssql_password=******");
    EXPECT_STREQ(argv[2], "Password=***");
    EXPECT_STREQ(argv[3], "mssql_password=-");
    EXPECT_STREQ(argv[4], "mssql_server=secret");
    EXPECT_STREQ(argv[5], "mssql_ssh_password=******");
    EXPECT_STREQ(argv[6], "ssh_password=***");
}

}  // namespace
}  // namespace trivanta
