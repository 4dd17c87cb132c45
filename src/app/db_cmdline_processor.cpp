#include "app/db_cmdline_processor.h"

#include <map>

#include "app/session_cmd_handler.h"
#include "convert/session_file.h"
#include "convert/session_object_factory.h"
#include "mssql/db_logon.h"
#include "mssql/db_object_factory.h"
#include "mssql/sql_executor.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/strings.h"

namespace trivanta {

TDBConvertCmdLineProcessor::TDBConvertCmdLineProcessor(
    std::vector<std::string> arguments, TConvertSessionObjectFactory& session_factory,
    TDBObjectFactory* dest_factory)
    : TCmdLineProcessor(std::move(arguments)),
      FSessionFactory(session_factory),
      FDestFactory(dest_factory) {}

bool TDBConvertCmdLineProcessor::DoExecute() {
    FSessionFile = GetValue("session");
    if (!Logon()) {
        return false;
    }
    if (const std::string workspace = GetValue("workspace"); !workspace.empty()) {
        return RunWorkspace(workspace);
    }
    if (!FSessionFile.empty()) {
        return RunSession();
    }
    for (const auto& [name, target] : {std::pair{"source_sql", "source"},
                                       std::pair{"dest_sql", "dest"}, std::pair{"sql", "check"}}) {
        if (const std::string sql_file = GetValue(name); !sql_file.empty()) {
            return ExecuteSqlFile(sql_file, target);
        }
    }
    return true;
}

bool TDBConvertCmdLineProcessor::HasLogonParams() const {
    for (const auto& argument : Arguments()) {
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
    if (FSessionFile.empty() || !FileExists(FSessionFile)) {
        return false;
    }
    const TIniFile file(FSessionFile);
    const std::string section = "Load";
    return file.ReadString(section, "SaveTo") == "SQL File" ||
           file.ReadBool(section, "SaveToSql", false);
}

bool TDBConvertCmdLineProcessor::Logon() {
    if (FDestFactory == nullptr) {
        return true;
    }
    try {
        if (HasLogonParams()) {
            std::map<std::string, std::string> params;
            for (const auto& argument : Arguments()) {
                const auto equals = argument.find('=');
                if (equals != std::string::npos) {
                    params[LowerCase(argument.substr(0, equals))] =
                        Trim(argument.substr(equals + 1));
                }
            }
            return FDestFactory->GetLogon().LogonByCmd(params);
        }
        if (SessionHasSection("TargetDB")) {
            return FDestFactory->GetLogon().LogonByIni(FSessionFile, "TargetDB");
        }
        if (SessionRunsOffline()) {
            Log().Info("No database given: the script is made without one.");
            return true;
        }
        Log().Error("Can not logon Target DB, no cmd params, no ini values.");
        return false;
    } catch (const std::exception& error) {
        Log().Error(error.what());
        return false;
    }
}

bool TDBConvertCmdLineProcessor::RunWorkspace(const std::string& workspace_file) {
    if (!FileExists(workspace_file)) {
        Log().Error("workspace file: " + workspace_file + " not exists.");
        return false;
    }
    Log().Info(workspace_file);
    bool all_succeeded = true;
    std::string text = ReadFileBytes(workspace_file);
    text = ReplaceAll(text, "\r\n", "\n");
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    // A session that fails does not keep the others from running.
    for (const auto& line : SplitText(text, "\n")) {
        FSessionFile = line;
        try {
            all_succeeded = RunSession() && all_succeeded;
        } catch (const std::exception& error) {
            Log().Error(error.what());
            all_succeeded = false;
        }
    }
    return all_succeeded;
}

bool TDBConvertCmdLineProcessor::RunSession() {
    if (!FileExists(FSessionFile)) {
        Log().Error("session file: " + FSessionFile + " not exists.");
        return false;
    }
    Log().Info(FSessionFile);
    if (!FSessionFactory.IsSessionFile(FSessionFile)) {
        Log().Error("invalid session file: " + FSessionFile);
        return false;
    }
    return TConvertSessionCmdHandler(FSessionFactory).Run(FSessionFile, LogFileName());
}

bool TDBConvertCmdLineProcessor::ExecuteSqlFile(const std::string& sql_file,
                                                const std::string& target) {
    // This program has no source database: "source" finds none.
    TDBObjectFactory* database = target == "source" ? nullptr : FDestFactory;
    if (database == nullptr) {
        Log().Error("can not execute sql file, check your parameter sql/source_sql/dest_sql.");
        return false;
    }
    bool succeeded = true;
    Log().Info("start execute sql.");
    try {
        TUniSqlExecutor executor(&database->GetConnection());
        const std::string script = ReadFileBytes(sql_file);
        Log().Info(script);
        succeeded = executor.Execute(script);
    } catch (const std::exception& error) {
        Log().Error(std::string("exception: ") + error.what());
        succeeded = false;
    }
    Log().Info("end execute sql.");
    return succeeded;
}

}  // namespace trivanta
