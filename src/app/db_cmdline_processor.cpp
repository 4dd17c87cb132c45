/*
 * Turns the command line into one piece of work and runs it. DoExecute takes the first of these
 * that is given, in this order: a workspace, a session, or a SQL file. A workspace sets
 * FSessionFile to each of its lines in turn and calls RunSession, which checks the file, logs on
 * and passes the file to TConvertSessionCmdHandler. Logon tries the command-line parameters first,
 * and a logon made that way is kept for the rest of the run. It then tries the session's
 * "TargetDB" section, then the offline script case. Each error goes through Fail, and its result
 * is returned.
 */
#include "app/db_cmdline_processor.h"

#include <unistd.h>

#include <map>

#include "app/password_source.h"
#include "app/session_cmd_handler.h"
#include "convert/session_file.h"
#include "convert/session_object_factory.h"
#include "convert/stop_request.h"
#include "mssql/db_logon.h"
#include "mssql/db_object_factory.h"
#include "mssql/mssql_logon_option.h"
#include "mssql/sql_executor.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/strings.h"

namespace trivanta {
namespace {

// Enough of a file to find its session section, without reading a large
// data file named by mistake.
constexpr std::size_t kSessionHeadSize = 1 << 20;

}  // namespace

TDBConvertCmdLineProcessor::TDBConvertCmdLineProcessor(
    std::vector<std::string> arguments, TConvertSessionObjectFactory& session_factory,
    TDBObjectFactory* dest_factory)
    : TCmdLineProcessor(std::move(arguments)),
      FSessionFactory(session_factory),
      FDestFactory(dest_factory) {}

bool TDBConvertCmdLineProcessor::DoExecute() {
    // Stored before the workspace check; RunWorkspace then replaces it with each line of the
    // workspace in turn.
    FSessionFile = GetValue("session");
    if (const std::string workspace = GetValue("workspace"); !workspace.empty()) {
        return RunWorkspace(workspace);
    }
    if (!FSessionFile.empty()) {
        return RunSession();
    }
    // Tried in this order, and only the first non-empty one runs: "dest_sql=a.sql sql=b.sql" runs
    // a.sql with target "dest" and ignores b.sql. "sql" maps to "check", which ExecuteSqlFile
    // sends to the destination like "dest".
    for (const auto& [name, target] : {std::pair{"source_sql", "source"},
                                       std::pair{"dest_sql", "dest"}, std::pair{"sql", "check"}}) {
        if (const std::string sql_file = GetValue(name); !sql_file.empty()) {
            return Logon() && ExecuteSqlFile(sql_file, target);
        }
    }
    // No work was named, so nothing is done and the run counts as a success.
    return true;
}

// The fixed argument names plus every logon option name that TMsSqlDBLogonOption reports.
std::vector<std::string> TDBConvertCmdLineProcessor::KnownNames() const {
    std::vector<std::string> names = {"logfile",  "session", "workspace",          "source_sql",
                                      "dest_sql", "sql",     "mssql_password_file"};
    for (std::string& name : TMsSqlDBLogonOption::CmdLineNames()) {
        names.push_back(std::move(name));
    }
    return names;
}

bool TDBConvertCmdLineProcessor::HasLogonParams() const {
    for (const auto& argument : Arguments()) {
        // The name is the text before '=', or the whole argument when it has none.
        // "MSSQL_Server=h" counts, but "mssql_username=u" alone does not, so that case falls
        // through to the session's TargetDB section.
        const std::string name = argument.substr(0, argument.find('='));
        if (ContainsTextIgnoringCase(name, "database") ||
            ContainsTextIgnoringCase(name, "server")) {
            return true;
        }
    }
    return false;
}

bool TDBConvertCmdLineProcessor::SessionHasSection(const std::string& section) const {
    return !FSessionFile.empty() && FileExists(FSessionFile) &&
           TIniFile(FSessionFile).SectionExists(section);
}

// A session that writes a SQL script needs no database when none is given:
// the script is made from the source alone.
bool TDBConvertCmdLineProcessor::SessionRunsOffline() const {
    // Looks in the "Load" section: SaveTo must equal "SQL File" exactly, or SaveToSql must read
    // true.
    if (FSessionFile.empty() || !FileExists(FSessionFile)) {
        return false;
    }
    const TIniFile file(FSessionFile);
    const std::string section = "Load";
    return file.ReadString(section, "SaveTo") == "SQL File" ||
           file.ReadBool(section, "SaveToSql", false);
}

// Each session logs on as it needs: with the command line's logon (once
// for the whole run), its own "TargetDB" section, or not at all when it
// writes a script.
bool TDBConvertCmdLineProcessor::Logon() {
    // With no destination factory there is nothing to log on to, so every session goes ahead.
    if (FDestFactory == nullptr) {
        return true;
    }
    try {
        // Command-line logon parameters take priority over the session's own TargetDB section.
        if (HasLogonParams()) {
            return LogonByCmd();
        }
        if (SessionHasSection("TargetDB")) {
            return FDestFactory->GetLogon().LogonByIni(FSessionFile, "TargetDB");
        }
        if (SessionRunsOffline()) {
            Log().Info("No database given: the script is made without one.");
            return true;
        }
        return Fail(RunFailed("Can not logon Target DB, no cmd params, no ini values."));
    } catch (const TRunFailure& failure) {
        // Exceptions from a logon become a failed result, so a workspace can go on to its next
        // session.
        return Fail(failure);
    } catch (const std::exception& error) {
        return Fail(RunFailed(error.what()));
    }
}

bool TDBConvertCmdLineProcessor::LogonByCmd() {
    // Only a successful logon is remembered. A failed one is tried again by the next session of a
    // workspace.
    if (FLoggedOnByCmd) {
        return true;
    }
    // Keys are lower-cased and values trimmed, and arguments without '=' are skipped. A later
    // duplicate replaces an earlier one, so "a=1 A=2" gives a=2.
    std::map<std::string, std::string> params;
    for (const auto& argument : Arguments()) {
        const auto equals = argument.find('=');
        if (equals != std::string::npos) {
            params[LowerCase(argument.substr(0, equals))] = Trim(argument.substr(equals + 1));
        }
    }
    // After a successful logon this line is not reached again, so a "-" password is read from
    // standard input only once for the whole run.
    ResolvePassword(params, STDIN_FILENO);
    FLoggedOnByCmd = FDestFactory->GetLogon().LogonByCmd(params);
    return FLoggedOnByCmd;
}

bool TDBConvertCmdLineProcessor::RunWorkspace(const std::string& workspace_file) {
    // A missing workspace file is a usage error, and no session runs.
    if (!FileExists(workspace_file)) {
        return Fail(UsageError("workspace file: " + workspace_file + " not exists."));
    }
    Log().Info(workspace_file);
    bool all_succeeded = true;
    // CR-LF line ends become LF and one final newline is dropped. For example "a.rif\r\nb.rin\r\n"
    // becomes "a.rif\nb.rin", which gives two sessions rather than a third, empty one.
    std::string text = ReadFileBytes(workspace_file);
    text = ReplaceAll(text, "\r\n", "\n");
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    // A session that fails does not keep the others from running.
    for (const auto& line : SplitText(text, "\n")) {
        // A stop is checked between sessions, so no further session starts once a stop is
        // requested.
        if (StopRequested()) {
            break;
        }
        FSessionFile = line;
        try {
            // RunSession comes first so that it still runs after an earlier failure; with the
            // operands the other way round, short-circuiting would skip every later session.
            all_succeeded = RunSession() && all_succeeded;
        } catch (const TRunFailure& failure) {
            // A raised failure marks the whole workspace with Fail's result, and the loop goes on
            // to the next line.
            all_succeeded = Fail(failure);
        } catch (const std::exception& error) {
            all_succeeded = Fail(RunFailed(error.what()));
        }
    }
    return all_succeeded;
}

bool TDBConvertCmdLineProcessor::RunSession() {
    // Short-circuiting means logon is tried only for a file that passed every check.
    if (!CheckSessionFile() || !Logon()) {
        return false;
    }
    // True only when the handler reports that the run completed and every item succeeded.
    return TConvertSessionCmdHandler(FSessionFactory).Run(FSessionFile, LogFileName());
}

// A session file must exist, carry a session extension and hold a session
// section; anything else is named for what it is.
bool TDBConvertCmdLineProcessor::CheckSessionFile() {
    // A directory given as the session file is reported in the same way as a missing file.
    if (!FileExists(FSessionFile) || DirectoryExists(FSessionFile)) {
        return Fail(UsageError("session file: " + FSessionFile + " not exists."));
    }
    Log().Info(FSessionFile);
    // The factory decides by extension; in this program that means ".rif" or ".rin".
    if (!FSessionFactory.IsSessionFile(FSessionFile)) {
        return Fail(UsageError("invalid session file: " + FSessionFile));
    }
    // DetectSessionSection finds no section in the file's head, so the file is refused even though
    // its extension is right.
    if (DetectSessionSection(ReadFileHead(FSessionFile, kSessionHeadSize)).empty()) {
        return Fail(UsageError("invalid session file: " + FSessionFile +
                               ": it has no session section such as [Load]."));
    }
    return true;
}

bool TDBConvertCmdLineProcessor::ExecuteSqlFile(const std::string& sql_file,
                                                const std::string& target) {
    // This program has no source database: "source" finds none.
    TDBObjectFactory* database = target == "source" ? nullptr : FDestFactory;
    // "source" always lands here. "dest" and "check" land here only when there is no destination
    // factory.
    if (database == nullptr) {
        return Fail(
            UsageError("can not execute sql file, check your parameter sql/source_sql/dest_sql."));
    }
    bool succeeded = true;
    Log().Info("start execute sql.");
    try {
        // The script runs on the destination factory's connection.
        TUniSqlExecutor executor(&database->GetConnection());
        const std::string script = ReadFileBytes(sql_file);
        // The whole script text is written to the log before it runs.
        Log().Info(script);
        succeeded = executor.Execute(script);
    } catch (const std::exception& error) {
        succeeded = Fail(RunFailed(std::string("exception: ") + error.what()));
    }
    // Logged whether or not the script succeeded.
    Log().Info("end execute sql.");
    return succeeded;
}

}  // namespace trivanta
