/*
 * Builds and writes the shell script that replays a saved session. TBatchOptions holds the
 * session, log and script paths and checks them in Validate. It turns them into a "#!/bin/sh" exec
 * line that names this program and absolute paths. CreateBatchFile writes that text to a temporary
 * file beside the target, marks it executable and renames it into place. TLogonBatchOptions first
 * checks its borrowed source and target logons, then saves them into the session file under a
 * private umask before the base class writes the script. Its captions and option strings are read
 * from the logons while their passwords are swapped for a mask.
 */
#include "automation/batch_options.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "automation/shell_quote.h"
#include "mssql/logon_option.h"
#include "platform/files.h"

namespace trivanta {
namespace {

namespace fs = std::filesystem;

// An empty path stays empty, so the shown command does not name a folder.
std::string AbsolutePath(const std::string& path) {
    if (path.empty()) {
        return path;
    }
    std::error_code error;
    // fs::absolute resolves a relative path against the current working directory, so "orders.tri"
    // run from /data becomes "/data/orders.tri". lexically_normal then folds "a/../b" to "b"
    // without touching the disk. On any error the path is returned as given rather than thrown.
    const fs::path absolute = fs::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

std::string SystemError(const std::string& path) {
    // strerror reads errno, so this must run before any later system call can change it.
    return "Cannot write file \"" + path + "\": " + strerror(errno);
}

// Written beside the target and renamed over it, so an old script is never
// left half replaced.
void WriteExecutable(const std::string& path, std::string_view text) {
    std::string temporary = path + ".XXXXXX";
    // mkostemp replaces the six X's with a unique suffix and creates the file exclusively, and
    // O_CLOEXEC keeps the descriptor out of child processes. The temporary lies in the target's
    // folder, so the rename below stays on one file system and swaps the file in one step.
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        throw std::runtime_error(SystemError(path));
    }
    // A short write counts as a failure. The mode is set on the descriptor before the rename, so
    // the target path never holds the script without its execute bits.
    bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                   fchmod(fd, 0755) == 0;
    // close runs even after a failed write, and its own failure, which can report delayed write
    // errors, also counts.
    written = close(fd) == 0 && written;
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        // The message is taken before unlink, which may overwrite errno.
        const std::string message = SystemError(path);
        unlink(temporary.c_str());
        throw std::runtime_error(message);
    }
}

// Files created while it lives are private to their owner.
class TPrivateFileMask {
  public:
    // umask returns the previous mask, which is kept for the destructor. 077 strips group and
    // other bits from every file this process creates meanwhile, so a create with 0666 ends as
    // 0600.
    TPrivateFileMask() : FOld(umask(077)) {}
    ~TPrivateFileMask() { umask(FOld); }
    TPrivateFileMask(const TPrivateFileMask&) = delete;
    TPrivateFileMask& operator=(const TPrivateFileMask&) = delete;

  private:
    mode_t FOld;
};

std::string DBTypeCaption(const TLogonOption* logon, std::string_view role) {
    return logon == nullptr ? std::string()
                            : logon->GetDBTypeName() + " (" + std::string(role) + ")";
}

// Puts "******" in place of the logon's passwords while it lives. The
// tunnel's password shows only when there is one, as on the command line.
class TPasswordMask {
  public:
    explicit TPasswordMask(TLogonOption& logon)
        : FLogon(logon),
          FDBLogon(dynamic_cast<TDBLogonOption*>(&logon)),
          FPassword(logon.Password()),
          FSSHPassword(FDBLogon == nullptr ? std::string() : FDBLogon->SSH().Password()) {
        FLogon.SetPassword(kMask);
        // An empty tunnel password stays empty, so nothing is shown for it, and the destructor
        // skips it too.
        if (!FSSHPassword.empty()) {
            FDBLogon->SSH().SetPassword(kMask);
        }
    }
    ~TPasswordMask() {
        FLogon.SetPassword(FPassword);
        if (!FSSHPassword.empty()) {
            FDBLogon->SSH().SetPassword(FSSHPassword);
        }
    }
    TPasswordMask(const TPasswordMask&) = delete;
    TPasswordMask& operator=(const TPasswordMask&) = delete;

  private:
    static constexpr const char* kMask = "******";
    TLogonOption& FLogon;
    TDBLogonOption* FDBLogon;
    std::string FPassword;
    std::string FSSHPassword;
};

// The parameters are built with the mask in the passwords' place, so no
// part of a password can show, whatever characters it holds.
std::string MaskedOptionString(TLogonOption* logon) {
    if (logon == nullptr) {
        return {};
    }
    // The mask must outlive GetCmdLineParams. The returned string is built before the destructor
    // runs, so it holds the masked text while the logon ends with its real passwords.
    const TPasswordMask mask(*logon);
    return logon->GetCmdLineParams();
}

bool ValidateLogon(TLogonOption* logon, std::string& message) {
    // A missing logon counts as valid; message is left untouched on success.
    if (logon == nullptr || logon->Validate()) {
        return true;
    }
    message = logon->ValidateMessage();
    return false;
}

}  // namespace

std::string BatchFileCreatedMessage(std::string_view batch_file) {
    return "File " + std::string(batch_file) + " Created.";
}

std::string OwnExecutablePath() {
    std::error_code error;
    // /proc/self/exe links to the running binary on Linux. If it cannot be read, the bare name is
    // used, which the shell then looks up on PATH.
    const fs::path path = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string("trivanta") : path.string();
}

// The path is fixed at construction; SetProgramFile can replace it.
TBatchOptions::TBatchOptions() : FProgramFile(OwnExecutablePath()) {}

void TBatchOptions::ProposeForSession(const std::string& session_file) {
    FSessionFile = session_file;
    // For "/data/orders.tri" this proposes "/data/orders.log" and "/data/orders.sh".
    FLogFile = ChangeFileExt(session_file, ".log");
    FBatchFile = ChangeFileExt(session_file, "." + std::string(kBatchFileExtension));
}

// Returning false lets each check end with "return Fail(...)".
bool TBatchOptions::Fail(std::string message, TBatchField field) {
    FErrorMessage = std::move(message);
    FErrorField = field;
    return false;
}

bool TBatchOptions::Validate() {
    // The error state is reset, so an earlier failure does not linger after a passing check.
    // Checks run in order and the first failure is reported.
    FErrorMessage.clear();
    FErrorField = TBatchField::None;
    if (FSessionFile.empty()) {
        return Fail("Please enter sessoin file name.", TBatchField::SessionFile);
    }
    if (FLogFile.empty()) {
        return Fail("Please enter log file name.", TBatchField::LogFile);
    }
    if (FBatchFile.empty()) {
        return Fail("Please enter batch file name.", TBatchField::BatchFile);
    }
    // Writing the script or the log over the session would lose it.
    if (SameFilePath(FBatchFile, FSessionFile)) {
        return Fail("The batch file cannot be the session file.", TBatchField::BatchFile);
    }
    if (SameFilePath(FLogFile, FSessionFile)) {
        return Fail("The log file cannot be the session file.", TBatchField::LogFile);
    }
    if (SameFilePath(FLogFile, FBatchFile)) {
        return Fail("The log file cannot be the batch file.", TBatchField::LogFile);
    }
    // Only the session must already exist; the log and the script may be new files.
    if (!FileExists(FSessionFile)) {
        return Fail("Session file \"" + FSessionFile + "\" does not exist.",
                    TBatchField::SessionFile);
    }
    return true;
}

std::string TBatchOptions::CommandLine() const {
    // The key and its path are joined before quoting, so "session=/data/my orders.tri" reaches the
    // program as one argument.
    return ShellQuote(FProgramFile) + " " + ShellQuote(FKey + "=" + AbsolutePath(FSessionFile)) +
           " " + ShellQuote("logfile=" + AbsolutePath(FLogFile));
}

std::string TBatchOptions::ScriptText() const {
    // exec replaces the shell with the program, so the program's exit status is the script's.
    return "#!/bin/sh\nexec " + CommandLine() + "\n";
}

void TBatchOptions::CreateBatchFile() {
    // Also for a caller that skipped Validate: the session must survive.
    if (SameFilePath(FBatchFile, FSessionFile)) {
        throw std::runtime_error("The batch file cannot be the session file.");
    }
    // Validate is not run here; only the check that protects the session is repeated.
    WriteExecutable(FBatchFile, ScriptText());
}

// Logon problems are reported before path problems, and the source's before the target's.
bool TLogonBatchOptions::Validate() {
    std::string message;
    if (!ValidateLogon(FSourceLogon, message)) {
        return Fail(message, TBatchField::SourceLogon);
    }
    if (!ValidateLogon(FTargetLogon, message)) {
        return Fail(message, TBatchField::TargetLogon);
    }
    return TBatchOptions::Validate();
}

void TLogonBatchOptions::CreateBatchFile() {
    bool holds_password = false;
    {
        // The private mask covers only the two saves and is restored before the script is written.
        const TPrivateFileMask mask;
        for (const auto& [logon, section] :
             {std::pair{FSourceLogon, "SourceDB"}, std::pair{FTargetLogon, "TargetDB"}}) {
            if (logon != nullptr) {
                logon->SaveToFile(SessionFile(), section);
                holds_password = holds_password || !logon->Password().empty();
            }
        }
    }
    // Also when the save found nothing to change, an older copy may have
    // been readable by others.
    if (holds_password && chmod(SessionFile().c_str(), 0600) != 0) {
        throw std::runtime_error(SystemError(SessionFile()));
    }
    // The script is written only after the session is saved and its mode is fixed; any throw above
    // leaves no new script.
    TBatchOptions::CreateBatchFile();
}

std::string TLogonBatchOptions::GetSourceDBType() const {
    // Gives "<type name> (Source DB)", or an empty string when there is no source logon.
    return DBTypeCaption(FSourceLogon, "Source DB");
}

std::string TLogonBatchOptions::GetTargetDBType() const {
    return DBTypeCaption(FTargetLogon, "Target DB");
}

std::string TLogonBatchOptions::GetSourceOptionString() const {
    return MaskedOptionString(FSourceLogon);
}

std::string TLogonBatchOptions::GetTargetOptionString() const {
    return MaskedOptionString(FTargetLogon);
}

}  // namespace trivanta
