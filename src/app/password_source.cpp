#include "app/password_source.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include <strings.h>

#include "convert/run_errors.h"
#include "platform/files.h"
#include "platform/strings.h"

namespace trivanta {
namespace {

std::string FirstLine(const std::string& text) {
    const auto end = text.find_first_of("\r\n");
    return end == std::string::npos ? text : text.substr(0, end);
}

// One line, read a byte at a time so that nothing after it is taken from
// whoever reads the input next. A failed read raises: an empty password
// must not stand in for one that could not be read.
std::string ReadInputLine(int input) {
    std::string line;
    char character = 0;
    while (ReadFromDescriptor(input, "standard input", &character, 1) == 1 && character != '\n') {
        line += character;
    }
    return line;
}

bool IsPasswordArgument(const char* argument) {
    for (const char* prefix :
         {"mssql_password=", "password=", "mssql_ssh_password=", "ssh_password="}) {
        if (strncasecmp(argument, prefix, std::strlen(prefix)) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

void ResolvePassword(std::map<std::string, std::string>& params, int input) {
    std::string& password = params["mssql_password"];
    if (password.empty()) {
        password = params["password"];
    }
    if (password == "-") {
        password = FirstLine(ReadInputLine(input));
        return;
    }
    if (!password.empty()) {
        return;
    }
    if (const auto file = params.find("mssql_password_file"); file != params.end()) {
        if (!FileExists(file->second)) {
            throw UsageError("Can not read the password file: " + file->second);
        }
        password = FirstLine(ReadFileBytes(file->second));
        return;
    }
    if (const char* value = std::getenv(kPasswordEnvironmentVariable); value != nullptr) {
        password = value;
    }
}

void HidePasswordArguments(int argc, char** argv) {
    for (int index = 1; index < argc; ++index) {
        char* argument = argv[index];
        if (!IsPasswordArgument(argument)) {
            continue;
        }
        char* value = std::strchr(argument, '=') + 1;
        if (std::strcmp(value, "-") != 0) {
            std::memset(value, '*', std::strlen(value));
        }
    }
}

}  // namespace trivanta
