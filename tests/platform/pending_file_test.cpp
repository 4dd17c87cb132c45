/*
 * Tests TPendingFile, which writes into a temporary file beside the target and gives it the
 * target's name only at Commit. The tests cover the backup on commit, discarding, file modes,
 * write failures and cleanup on a fatal signal. The last two run in a forked child, so the
 * file-size limit and the SIGTERM affect only that child.
 */
#include "platform/pending_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/temporary_files.h"
#include "support/test_support.h"

namespace trivanta {
namespace {

using testing::TTempDir;

std::size_t FileCount(const TTempDir& dir) {
    // "*" counts every file in the folder, so a leftover temporary file would show up.
    return ListFiles(dir.Path(), "*").size();
}

TEST(PendingFile, TargetAppearsOnlyAtCommitWithTheOldFileAsBak) {
    TTempDir dir;
    const std::string target = dir.Write("out.sql", "old");
    // An older backup is present, to show that a commit replaces it.
    dir.Write("out.sql.bak", "older");
    {
        TPendingFile file(target);
        file.Write("new ");
        // 200000 bytes plus the 4 above give the 200004 checked after commit.
        file.Write(std::string(200000, 'x'));
        EXPECT_EQ(ReadFileBytes(target), "old");
        EXPECT_TRUE(FileExists(file.TemporaryPath()));
        // The temporary file lives in the target's folder.
        EXPECT_EQ(ExtractFilePath(file.TemporaryPath()), ExtractFilePath(target));
        // Commit(true) keeps the previous target as target.bak, replacing the older backup.
        file.Commit(true);
    }
    EXPECT_EQ(GetFileSize(target), 200004);
    EXPECT_EQ(ReadFileBytes(target + ".bak"), "old");
    // Only out.sql and out.sql.bak remain, so the temporary file is gone.
    EXPECT_EQ(FileCount(dir), 2u);
}

TEST(PendingFile, DiscardedOrDestroyedUncommittedLeavesTheTargetAlone) {
    TTempDir dir;
    const std::string target = dir.Write("out.sql", "old");
    {
        TPendingFile file(target);
        file.Write("partial");
        file.Discard();
        // Discard also closes the file.
        EXPECT_FALSE(file.IsOpen());
    }
    {
        TPendingFile file(target);
        // Destruction without Commit leaves the target as Discard does.
        file.Write("partial");
    }
    EXPECT_EQ(ReadFileBytes(target), "old");
    EXPECT_EQ(FileCount(dir), 1u);
}

TEST(PendingFile, ReplacingKeepsThePermissionsANewPrivateFileIsOwnerOnly) {
    namespace fs = std::filesystem;
    TTempDir dir;
    const std::string shared = dir.Write("shared.sql", "old");
    fs::permissions(shared, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    TPendingFile replacing(shared);
    // Committing with nothing written still replaces the existing file, and its group-read bit
    // survives.
    replacing.Commit(false);
    EXPECT_EQ(fs::status(shared).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // A Private file that did not exist before gets owner read and write only.
    TPendingFile created(dir.File("session.rif"), TPendingFile::TAccess::Private);
    created.Commit(false);
    EXPECT_EQ(fs::status(dir.File("session.rif")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}

// Runs `body` in a child process and answers its exit status.
template <typename TBody>
int InChild(TBody body) {
    const pid_t child = fork();
    if (child == 0) {
        // _exit skips the atexit handlers and static destructors copied from the test process, so
        // the child ends with body's value alone.
        _exit(body());
    }
    int status = 0;
    // The raw wait status is returned, and callers decode it with WIFEXITED and its relatives.
    waitpid(child, &status, 0);
    return status;
}

// A file-size limit fails the write as a full disk does: the first failure
// names the target and the reason, repeats on every later call, and nothing
// reaches the target's name.
TEST(PendingFile, WriteFailureNamesTheTargetAndTheReason) {
    TTempDir dir;
    const std::string target = dir.File("out.sql");
    const int status = InChild([&] {
        // A 1000-byte file-size limit makes the 100000-byte write fail partway, as a full disk
        // would.
        rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        TPendingFile file(target);
        std::string first, second;
        try {
            file.Write(std::string(100000, 'x'));
        } catch (const TFileWriteError& error) {
            first = error.what();
        }
        try {
            file.Commit(true);
        } catch (const TFileWriteError& error) {
            second = error.what();
        }
        const bool named = first == "Cannot write file \"" + target + "\": File too large";
        // The child reports through its exit code, since expectations checked inside it would not
        // reach the parent's results.
        return named && second == first ? 0 : 1;
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Neither the temporary file nor the target remains.
    EXPECT_EQ(FileCount(dir), 0u);
}

TEST(PendingFile, SignalRemovesPendingFilesBeforeTheProcessEnds) {
    TTempDir dir;
    const std::string target = dir.File("out.sql");
    const int status = InChild([&] {
        TPendingFile file(target);
        file.Write("partial");
        // The child sends SIGTERM to itself while the temporary file is still open and
        // uncommitted.
        kill(getpid(), SIGTERM);
        return 0;
    });
    // The child must still die by SIGTERM rather than exit normally.
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(FileCount(dir), 0u);
}

}  // namespace
}  // namespace trivanta
