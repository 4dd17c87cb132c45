/*
 * Holds the help text and the version line, and answers the arguments that ask for them.
 */
#include "app/usage.h"

#include <algorithm>

namespace trivanta {

std::string UsageText() {
    // The stop exit codes here follow RunCommandLine's 128 plus the signal number, and the session
    // extensions follow TRdfToDBSessionObjectFactory, so this text changes when those do.
    return "Usage: trivanta [name=value ...]\n"
           "\n"
           "Without arguments Trivanta opens its window (a display is needed; Qt's own\n"
           "options such as -platform or -style may be given). With arguments it runs\n"
           "without one:\n"
           "  session=FILE        run a session file (.rif: one file, .rin: a folder)\n"
           "  workspace=FILE      run the session files listed in FILE, one per line\n"
           "  logfile=FILE        append what the run does to FILE\n"
           "  sql=FILE            execute a SQL script on the database\n"
           "  dest_sql=FILE       execute a SQL script on the destination database\n"
           "  mssql_server=HOST   SQL Server logon: also mssql_port, mssql_database,\n"
           "                      mssql_username, mssql_password, mssql_auth; a user name\n"
           "                      without mssql_auth means SQL Server authentication\n"
           "  mssql_ssh_host=HOST through an SSH tunnel: also mssql_ssh_port,\n"
           "                      mssql_ssh_user, mssql_ssh_password, mssql_ssh_key (a\n"
           "                      private key file, unlocked by the password if locked)\n"
           "\n"
           "The password, instead of mssql_password=SECRET:\n"
           "  mssql_password_file=FILE   the first line of FILE\n"
           "  mssql_password=-           one line read from standard input\n"
           "  TRIVANTA_MSSQL_PASSWORD    this environment variable, when neither is given\n"
           "A password given on the command line is hidden from the process list as soon\n"
           "as the program has started; until then other users may see it.\n"
           "\n"
           "Errors go to standard error, one line each (file:line:column where there is\n"
           "one), and to the log file. Unknown argument names are refused.\n"
           "\n"
           "Exit codes:\n"
           "  0    everything asked for succeeded\n"
           "  1    rows or statements were lost, or an item or the logon failed\n"
           "  2    usage: an unknown argument, a missing or invalid session or workspace\n"
           "       file, or a session value that cannot be read (RdfDataMode=Bogus,\n"
           "       LoadRows=abc); a workspace still runs its other sessions\n"
           "  130  stopped by SIGINT (Ctrl-C); 143 by SIGTERM; 129 by SIGHUP\n"
           "\n"
           "  --help              show this text\n"
           "  --version           show the version\n";
}

std::string VersionText() {
    // TRIVANTA_VERSION is joined by adjacent-literal concatenation, so the build must define it as
    // a quoted string literal.
    return "Trivanta " TRIVANTA_VERSION "\n";
}

bool AnswerInfoArguments(const std::vector<std::string>& arguments, std::ostream& out) {
    // Arguments must match whole and exactly: "--HELP" or "--help=x" does not count.
    const auto has = [&](const char* name) {
        return std::find(arguments.begin(), arguments.end(), name) != arguments.end();
    };
    // Help is checked first, so "--version --help" prints the usage text.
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
