#include "platform/pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/temporary_files.h"

namespace trivanta {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
// Written data is handed to the disk every so many bytes, so the sync
// before the rename waits for the tail only rather than for the whole file.
constexpr off_t kWritebackBytes = 16 << 20;

std::string Reason(int error_number) {
    return std::strerror(error_number);
}

// "<target>.<pid>-<n>.tmp": unique within the process, and O_EXCL catches a
// leftover of another process.
std::string TemporaryName(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    return target + "." + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".tmp";
}

}  // namespace

TPendingFile::TPendingFile(std::string target, TAccess access) : FTarget(std::move(target)) {
    const mode_t mode = access == TAccess::Shared ? 0666 : 0600;
    int error_number = 0;
    for (int attempt = 0; attempt < 100 && FHandle < 0; ++attempt) {
        FPath = TemporaryName(FTarget);
        // Registered before it exists: a signal may come at any moment.
        FRegistration = RegisterTemporaryFile(FPath);
        FHandle = open(FPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        error_number = errno;
        if (FHandle < 0) {
            UnregisterTemporaryFile(FRegistration);
            FRegistration = -1;
            if (error_number != EEXIST) {
                break;
            }
        }
    }
    if (FHandle < 0) {
        FPath.clear();
        throw TFileWriteError("Cannot create file \"" + FTarget + "\": " + Reason(error_number));
    }
    struct stat existing {};
    if (access != TAccess::OwnerOnly && stat(FTarget.c_str(), &existing) == 0) {
        fchmod(FHandle, existing.st_mode & 07777);
    }
    FBuffer.reserve(kBufferSize);
}

TPendingFile::~TPendingFile() {
    Discard();
}

void TPendingFile::Fail(const std::string& what, int error_number) {
    FFailure = what + " \"" + FTarget + "\": " + Reason(error_number);
    throw TFileWriteError(FFailure);
}

void TPendingFile::Write(std::string_view bytes) {
    if (!FFailure.empty()) {
        throw TFileWriteError(FFailure);
    }
    if (FHandle < 0) {
        throw TFileWriteError("Cannot write file \"" + FTarget + "\": it is not open");
    }
    FBuffer.append(bytes);
    if (FBuffer.size() >= kBufferSize) {
        Flush();
    }
}

void TPendingFile::Flush() {
    const int error_number = WriteAllToDescriptor(FHandle, FBuffer);
    FWritten += static_cast<off_t>(FBuffer.size());
    FBuffer.clear();
    if (error_number != 0) {
        Fail("Cannot write file", error_number);
    }
    StartWriteback();
}

// Only starts the writing; a file system without it leaves all the work to
// the final sync, which reports any failure.
void TPendingFile::StartWriteback() {
    if (FWritten - FWrittenBack < kWritebackBytes) {
        return;
    }
    sync_file_range(FHandle, FWrittenBack, FWritten - FWrittenBack, SYNC_FILE_RANGE_WRITE);
    FWrittenBack = FWritten;
}

void TPendingFile::Commit(bool keep_backup) {
    if (!FFailure.empty()) {
        throw TFileWriteError(FFailure);
    }
    if (FHandle < 0) {
        throw TFileWriteError("Cannot write file \"" + FTarget + "\": it is not open");
    }
    Flush();
    // The data must be on disk before the name points at it.
    if (fsync(FHandle) != 0 && errno != EINVAL) {
        Fail("Cannot write file", errno);
    }
    const int handle = FHandle;
    FHandle = -1;
    if (close(handle) != 0) {
        Fail("Cannot write file", errno);
    }
    const std::string backup = FTarget + ".bak";
    const bool backed_up = keep_backup && FileExists(FTarget);
    if (backed_up) {
        DeleteFileIfExists(backup);
        if (std::rename(FTarget.c_str(), backup.c_str()) != 0) {
            Fail("Cannot keep a backup of", errno);
        }
    }
    if (std::rename(FPath.c_str(), FTarget.c_str()) != 0) {
        const int error_number = errno;
        if (backed_up) {
            std::rename(backup.c_str(), FTarget.c_str());
        }
        Fail("Cannot replace file", error_number);
    }
    UnregisterTemporaryFile(FRegistration);
    FRegistration = -1;
    FPath.clear();
}

void TPendingFile::CloseHandle() {
    if (FHandle >= 0) {
        close(FHandle);
        FHandle = -1;
    }
}

void TPendingFile::Discard() {
    CloseHandle();
    if (!FPath.empty()) {
        unlink(FPath.c_str());
        FPath.clear();
    }
    UnregisterTemporaryFile(FRegistration);
    FRegistration = -1;
    FBuffer.clear();
}

}  // namespace trivanta
