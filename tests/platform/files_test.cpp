/*
 * Checks the path and file helpers: splitting a path into folder, name and extension, listing
 * files by semicolon-separated patterns, size, time, copy, move and delete, locating the data
 * folder from TRIVANTA_HOME, and deciding whether two paths name one file. Each test builds its
 * files in a fresh TTempDir, so results do not depend on what else is on the disk.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/folders.h"
#include "support/test_support.h"

namespace trivanta {
namespace {

using testing::TTempDir;

TEST(Files, NameParts) {
    EXPECT_EQ(ExtractFileName("/a/b/data.nt"), "data.nt");
    EXPECT_EQ(ExtractFilePath("/a/b/data.nt"), "/a/b/");
    // The extension is taken only from the last path component, so the dot in the folder "b.d"
    // yields no extension.
    EXPECT_EQ(ExtractFileExt("/a/b.d/data"), "");
    EXPECT_EQ(ExtractFileExt("/a/b/data.tar.nt"), ".nt");
    EXPECT_EQ(ChangeFileExt("/a/b.d/data", ".txt"), "/a/b.d/data.txt");
    // The new extension replaces ".nt" together with its dot, so "_bad.txt" is appended to the
    // bare name "data".
    EXPECT_EQ(ChangeFileExt("/a/data.nt", "_bad.txt"), "/a/data_bad.txt");
}

TEST(Files, ListsByPatternSortedAndRecursively) {
    TTempDir dir;
    dir.Write("b.nt", "");
    dir.Write("a.ttl", "");
    dir.Write("c.txt", "");
    dir.Write("sub/d.nt", "");
    const std::string root = dir.Path() + "/";
    // Results are sorted by full path, not by pattern order; c.txt matches neither pattern, and
    // sub/d.nt is left out without the recursive flag.
    EXPECT_EQ(ListFiles(dir.Path(), "*.ttl;*.nt"),
              (std::vector<std::string>{root + "a.ttl", root + "b.nt"}));
    EXPECT_EQ(ListFiles(dir.Path(), "*.nt", true),
              (std::vector<std::string>{root + "b.nt", root + "sub/d.nt"}));
    // Only b.nt, a.ttl and c.txt count, because without recursion nothing inside "sub" is listed.
    EXPECT_EQ(ListFiles(dir.Path(), "*.*").size(), 3u);
}

TEST(Files, SizeTimeMoveCopyDelete) {
    TTempDir dir;
    const auto path = dir.Write("x.txt", "hello");
    EXPECT_EQ(GetFileSize(path), 5);
    // A missing file gives -1 instead of raising.
    EXPECT_EQ(GetFileSize(dir.File("missing")), -1);
    EXPECT_NE(GetFileModificationTime(path), 0);
    CopyFileTo(path, dir.File("y.txt"));
    MoveFileTo(path, dir.File("z.txt"));
    EXPECT_FALSE(FileExists(path));
    EXPECT_EQ(ReadFileBytes(dir.File("z.txt")), "hello");
    EXPECT_TRUE(DeleteFileIfExists(dir.File("y.txt")));
    // The second call finds nothing to delete and answers false.
    EXPECT_FALSE(DeleteFileIfExists(dir.File("y.txt")));
    // Moving a missing source raises instead of answering false.
    EXPECT_THROW(MoveFileTo(dir.File("missing"), dir.File("w")), std::runtime_error);
}

TEST(Folders, DataFolderFollowsTrivantaHomeAndIsCreated) {
    TTempDir dir;
    setenv("TRIVANTA_HOME", dir.Path().c_str(), 1);
    // The folder is the home path plus "Trivanta" with a trailing slash, and asking for it creates
    // it.
    EXPECT_EQ(GetDataFolder(), dir.Path() + "/Trivanta/");
    EXPECT_TRUE(DirectoryExists(dir.Path() + "/Trivanta"));
    // The name passed in is used with its case as given.
    EXPECT_EQ(GetDataFolder("trivanta"), dir.Path() + "/trivanta/");

    // A plain file stands where the home folder should be, so creating a folder beneath it must
    // fail.
    dir.Write("blocker", "a file where the folder should go");
    setenv("TRIVANTA_HOME", dir.File("blocker").c_str(), 1);
    try {
        GetDataFolder();
        FAIL() << "expected an exception";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot create \"" + dir.File("blocker") + "/Trivanta/\"");
    }
    // Leaves TRIVANTA_HOME on a path inside the temp folder rather than on the blocker file, for
    // whatever runs next in this process.
    setenv("TRIVANTA_HOME", (dir.Path() + "/home").c_str(), 1);
}

// Outputs are compared with inputs before anything is written, so a path
// must match through links and "..", also when its file does not exist yet.
TEST(Files, SameFilePathThroughLinksAndMissingFiles) {
    TTempDir dir;
    const std::string data = dir.Write("sub/data.nt", "x");
    std::filesystem::create_symlink(dir.File("sub"), dir.File("link"));
    std::filesystem::create_hard_link(data, dir.File("hard.nt"));
    EXPECT_TRUE(SameFilePath(data, dir.File("link/data.nt")));
    EXPECT_TRUE(SameFilePath(data, dir.File("hard.nt")));
    // "." and ".." are resolved even though new.sql does not exist yet.
    EXPECT_TRUE(SameFilePath(dir.File("sub/new.sql"), dir.File("link/../sub/./new.sql")));
    EXPECT_TRUE(SameFilePath(dir.File("link/new.sql"), dir.File("sub/new.sql")));
    EXPECT_FALSE(SameFilePath(data, dir.File("sub/data.sql")));
    // An empty path matches nothing.
    EXPECT_FALSE(SameFilePath(data, ""));
}

}  // namespace
}  // namespace trivanta
