#include "app/usage.h"

#include <algorithm>

namespace trivanta {

std::string UsageText() {
    return "Usage: trivanta [name=value ...]\n"
           "\n"
           "Without arguments Trivanta opens its window. With arguments it runs without one:\n"
           "  session=FILE        run a session file (.rif: one file, .rin: a folder)\n"
           "  workspace=FILE      run the session files listed in FILE, one per line\n"
           "  logfile=FILE        append what the run does to FILE\n"
           "  sql=FILE            execute a SQL script on the database\n"
           "  dest_sql=FILE       execute a SQL script on the destination database\n"
           "  mssql_server=HOST   SQL Server logon: also mssql_port, mssql_database,\n"
           "                      mssql_username, mssql_password, mssql_auth\n"
           "\n"
           "  --help              show this text\n"
           "  --version           show the version\n"
           "\n"
           "The exit code is 0 when everything asked for succeeded.\n";
}

std::string VersionText() {
    return "Trivanta " TRIVANTA_VERSION "\n";
}

bool AnswerInfoArguments(const std::vector<std::string>& arguments, std::ostream& out) {
    const auto has = [&](const char* name) {
        return std::find(arguments.begin(), arguments.end(), name) != arguments.end();
    };
    if (has("--help") || has("-h")) {
        out << UsageText();
        return true;
    }
    if (has("--version")) {
        out << VersionText();
        return true;
    }
    return false;
}

}  // namespace trivanta
