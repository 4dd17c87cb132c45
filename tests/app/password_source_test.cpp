/*
 * Checks where ResolvePassword takes mssql_password from and how HidePasswordArguments masks
 * passwords in argv. Each parameterised case sets the parameters and the environment variable, and
 * gives a file as standard input; it then compares the resolved value. Separate tests cover an
 * unreadable password file, an unreadable standard input and argument masking.
 */
#include "app/password_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>

#include "convert/run_errors.h"
#include "platform/files.h"
#include "support/test_support.h"

namespace trivanta {
namespace {

struct TPasswordCase {
    const char* name;
    std::map<std::string, std::string> params;  // "@FILE@" is a file holding "from file\n2nd"
    const char* environment;                    // nullptr: unset
    std::string expected;
};

// Lets gtest name a failing case by its name field instead of printing its bytes.
void PrintTo(const TPasswordCase& param, std::ostream* out) {
    *out << param.name;
}

// A file opened for reading, standing in for standard input.
struct TDescriptor {
    // open returns -1 on failure; only the folder test asserts that Handle is valid.
    explicit TDescriptor(const std::string& path) : Handle(open(path.c_str(), O_RDONLY)) {}
    ~TDescriptor() { close(Handle); }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Handle;
};

class PasswordSources : public ::testing::TestWithParam<TPasswordCase> {};

TEST_P(PasswordSources, GiveThePasswordInTheirOrder) {
    testing::TTempDir dir;
    const std::string file = dir.Write("pw.txt", "from file\r\n2nd line\n");
    auto params = GetParam().params;
    for (auto& [name, value] : params) {
        // Swaps the placeholder for the real path, which exists only once the temporary folder is
        // made.
        if (value == "@FILE@") {
            value = file;
        }
    }
    if (GetParam().environment != nullptr) {
        setenv(kPasswordEnvironmentVariable, GetParam().environment, 1);
    } else {
        unsetenv(kPasswordEnvironmentVariable);
    }
    const TDescriptor input(dir.Write("stdin.txt", "from stdin\r\nmore\n"));
    ResolvePassword(params, input.Handle);
    // Unset again so the variable does not carry over into later tests in the same process.
    unsetenv(kPasswordEnvironmentVariable);
    EXPECT_EQ(params["mssql_password"], GetParam().expected);
    // Each case has one parameter, so its first entry is the one that names the source.
    if (GetParam().params.begin()->second == "-") {
        // Only the password's line is taken from the input.
        char next = 0;
        // The next byte is the 'm' of "more": the read stopped right after the first line's
        // "\r\n", which is also left out of the password.
        EXPECT_EQ(read(input.Handle, &next, 1), 1);
        EXPECT_EQ(next, 'm');
    }
}

// Together these fix the order: an explicit value beats the environment; "-" reads the
// descriptor's first line; a file gives its first line without "\r\n"; the environment is used
// when no password parameter is given; with nothing at all the password is empty.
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
    testing::TTempDir dir;
    ASSERT_TRUE(ForceDirectories(dir.File("folder")));
    for (const std::string& file : {std::string("/nonexistent/pw"), dir.File("folder")}) {
        std::map<std::string, std::string> params = {{"mssql_password_file", file}};
        try {
            // No usable standard input is given, so the error must come from the file option
            // alone.
            ResolvePassword(params, -1);
            FAIL() << "no error for " << file;
        } catch (const TRunFailure& failure) {
            EXPECT_EQ(failure.Kind(), TRunErrorKind::Usage);
            EXPECT_EQ(failure.what(), "Can not read the password file: " + file);
        }
    }
}

// Standard input that fails to read (a folder does: EISDIR) gives no empty
// password to log on with.
TEST(PasswordSources, StandardInputThatFailsToReadRaises) {
    testing::TTempDir dir;
    ASSERT_TRUE(ForceDirectories(dir.File("folder")));
    const TDescriptor input(dir.File("folder"));
    ASSERT_GE(input.Handle, 0);
    std::map<std::string, std::string> params = {{"mssql_password", "-"}};
    try {
        ResolvePassword(params, input.Handle);
        FAIL() << "read \"" << params["mssql_password"] << "\" as the password";
    } catch (const TFileReadError& error) {
        EXPECT_EQ(error.what(),
                  "Cannot read file \"standard input\": " + std::string(std::strerror(EISDIR)));
    }
}

// Each value becomes as many asterisks as it has characters: "secret" becomes six and "abc"
// becomes three. The key matches regardless of case. "-" is kept, since it names standard input
// rather than a password. Other keys are left unchanged.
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
