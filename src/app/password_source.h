#pragma once

#include <map>
#include <string>

// Where the database password of a command-line run comes from: the
// argument itself, a file, standard input, or the environment. Passwords on
// the command line are visible to other users in the process list, so
// main() overwrites them as soon as it has copied them.
namespace trivanta {

constexpr const char* kPasswordEnvironmentVariable = "TRIVANTA_MSSQL_PASSWORD";

// Fills "mssql_password" in `params` (names lower case): "-" reads one line
// from the descriptor `input` (standard input); otherwise
// mssql_password_file names a file whose first line is the password; without
// either the environment variable is used. Raises a usage error when the
// file is missing, and TFileReadError when the input or the file fails to
// read.
void ResolvePassword(std::map<std::string, std::string>& params, int input);

// Overwrites the value of every password argument in argv, the SSH
// password's too, with '*'.
void HidePasswordArguments(int argc, char** argv);

}  // namespace trivanta
