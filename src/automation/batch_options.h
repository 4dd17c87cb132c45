#pragma once

#include <string>
#include <string_view>

// Shell scripts that replay a session: the script holds one line that runs
// this program with the session file and a log file, so a conversion set up
// in the window can run unattended or from cron.
namespace trivanta {

class TLogonOption;

inline constexpr std::string_view kBatchFileExtension = "sh";
inline constexpr std::string_view kBatchFileFilter = "Shell scripts (*.sh)|*.sh";

// "File " + path + " Created.", shown once a script is written.
std::string BatchFileCreatedMessage(std::string_view batch_file);

// The running program's own path, which the script starts.
std::string OwnExecutablePath();

// The edit a failed check is about, so a dialog can put the focus there.
enum class TBatchField { None, SessionFile, LogFile, BatchFile, SourceLogon, TargetLogon };

// The content of one script and its checks; a dialog fills it from its
// edits, calls Validate and shows ErrorMessage when that fails.
class TBatchOptions {
  public:
    TBatchOptions();
    virtual ~TBatchOptions() = default;

    const std::string& Key() const { return FKey; }
    const std::string& SessionFile() const { return FSessionFile; }
    void SetSessionFile(std::string path) { FSessionFile = std::move(path); }
    const std::string& LogFile() const { return FLogFile; }
    void SetLogFile(std::string path) { FLogFile = std::move(path); }
    const std::string& BatchFile() const { return FBatchFile; }
    void SetBatchFile(std::string path) { FBatchFile = std::move(path); }
    const std::string& ProgramFile() const { return FProgramFile; }
    void SetProgramFile(std::string path) { FProgramFile = std::move(path); }
    const std::string& ErrorMessage() const { return FErrorMessage; }
    TBatchField ErrorField() const { return FErrorField; }

    // The session file, with the log and the script named after it: only
    // the file name's extension changes.
    void ProposeForSession(const std::string& session_file);

    virtual bool Validate();
    // Writes the script (mode 0755) in one step, replacing an older one;
    // raises the file system's error.
    virtual void CreateBatchFile();

    // "#!/bin/sh" and the exec line, every argument single-quoted and every
    // path absolute, since cron starts jobs in the home folder.
    std::string ScriptText() const;
    // The command the script runs, as the shell reads it.
    std::string CommandLine() const;

  protected:
    bool Fail(std::string message, TBatchField field);

  private:
    std::string FKey = "session";
    std::string FSessionFile;
    std::string FLogFile;
    std::string FBatchFile;
    std::string FProgramFile;
    std::string FErrorMessage;
    TBatchField FErrorField = TBatchField::None;
};

// A script whose session also carries the logons it needs: they are saved
// into the session's "SourceDB" and "TargetDB" sections before the script
// is written. The logon options are borrowed; either may be absent.
class TLogonBatchOptions : public TBatchOptions {
  public:
    TLogonBatchOptions(TLogonOption* source_logon, TLogonOption* target_logon)
        : FSourceLogon(source_logon), FTargetLogon(target_logon) {}

    bool Validate() override;
    // A session holding a password is left readable by its owner only.
    void CreateBatchFile() override;

    // The DB type caption with " (Source DB)" / " (Target DB)"; empty when
    // that logon is absent.
    std::string GetSourceDBType() const;
    std::string GetTargetDBType() const;
    // The command-line parameters with "******" in the password's place.
    std::string GetSourceOptionString() const;
    std::string GetTargetOptionString() const;

  private:
    TLogonOption* FSourceLogon;
    TLogonOption* FTargetLogon;
};

}  // namespace trivanta
