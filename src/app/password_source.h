#pragma once

#include <istream>
#include <map>
#include <string>

// Where the database password of a command-line run comes from: the
// argument itself, a file, standard input, or the environment. Passwords on
// the command line are visible to other users in the process list, so
// main() overwrites them as soon as it has copied them.
namespace trivanta {

constexpr const char* kPasswordEnvironmentVariable = "TRIVANTA_MSSQL_PASSWORD";

// Fills "mssql_password" in `params` (names lower case): "-" reads one line
// from `input`; otherwise mssql_password_file names a file whose first line
// is the password; without either the environment variable is used.
// Raises a usage error when the file cannot be read.
void ResolvePassword(std::map<std::string, std::string>& params, std::istream& input);

// Overwrites the value of every password argument in argv, the SSH
// password's too, with '*'.
void HidePasswordArguments(int argc, char** argv);

}  // namespace trivanta
