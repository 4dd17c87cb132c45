#pragma once

#include <string>
#include <vector>

#include "app/cmdline_processor.h"

namespace trivanta {

class TConvertSessionObjectFactory;
class TDBObjectFactory;

// The command line of a database program: run a workspace, a session or a
// SQL file, the first of them given, logging on to the database when the
// work needs one.
class TDBConvertCmdLineProcessor : public TCmdLineProcessor {
  public:
    TDBConvertCmdLineProcessor(std::vector<std::string> arguments,
                               TConvertSessionObjectFactory& session_factory,
                               TDBObjectFactory* dest_factory);

  protected:
    bool DoExecute() override;
    std::vector<std::string> KnownNames() const override;

  private:
    bool Logon();
    bool LogonByCmd();
    bool HasLogonParams() const;
    bool SessionHasSection(const std::string& section) const;
    bool SessionRunsOffline() const;
    bool RunWorkspace(const std::string& workspace_file);
    bool RunSession();
    // False, after the error, when the session file is missing or is not one.
    bool CheckSessionFile();
    bool ExecuteSqlFile(const std::string& sql_file, const std::string& target);

    TConvertSessionObjectFactory& FSessionFactory;
    TDBObjectFactory* FDestFactory;
    std::string FSessionFile;
    bool FLoggedOnByCmd = false;
};

}  // namespace trivanta
