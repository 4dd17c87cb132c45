#pragma once

#include <sys/types.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace trivanta {

// A file that could not be written: the message names the file and the
// system's reason ("No space left on device").
class TFileWriteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// An output written beside its target under a temporary name and put in
// place by Commit only, so a failed or interrupted run never leaves a
// partial file under the target's name. The temporary file lives in the
// target's folder, which makes the final rename atomic, and it is
// registered for removal should a signal end the process.
class TPendingFile {
  public:
    enum class TAccess {
        Shared,     // a new file gets the usual permissions (0666 less the umask)
        Private,    // a new file is readable by its owner only: it may hold a password
        OwnerOnly,  // readable by its owner only, also when it replaces a file
    };

    // Creates the temporary file; the target's folder must exist. Replacing
    // a file keeps that file's permissions, except with OwnerOnly.
    explicit TPendingFile(std::string target, TAccess access = TAccess::Shared);
    ~TPendingFile();
    TPendingFile(const TPendingFile&) = delete;
    TPendingFile& operator=(const TPendingFile&) = delete;

    // Buffered; a failed write raises TFileWriteError, and so does every
    // later Write or Commit.
    void Write(std::string_view bytes);
    // Writes out, syncs and renames the file over the target. With
    // `keep_backup` an existing target is first renamed to "<target>.bak",
    // replacing an older one.
    void Commit(bool keep_backup);
    // Removes the temporary file; the target stays as it was.
    void Discard();

    bool IsOpen() const { return FHandle >= 0; }
    const std::string& Target() const { return FTarget; }
    const std::string& TemporaryPath() const { return FPath; }

  private:
    void Flush();
    void StartWriteback();
    [[noreturn]] void Fail(const std::string& what, int error_number);
    void CloseHandle();

    std::string FTarget;
    std::string FPath;
    std::string FBuffer;
    std::string FFailure;  // the first write failure, repeated afterwards
    int FHandle = -1;
    off_t FWritten = 0;
    off_t FWrittenBack = 0;  // bytes whose writing to disk has been started
    int FRegistration = -1;
};

}  // namespace trivanta
