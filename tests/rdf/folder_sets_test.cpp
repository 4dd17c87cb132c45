/*
 * Tests the folder side of RDF set conversion: TFolderScanner listing files by filter,
 * TFolderChoiceOptions loading, saving and naming its items, moving converted files into another
 * folder, and a whole folder session run through TConvertSessionExecutor. Scans list names sorted,
 * with the top folder's files before those in subfolders, and the tests strip the folder prefix
 * before comparing. Moves never overwrite: a taken name gets a numbered suffix, and a move that
 * can't happen raises so that the file isn't converted again.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "convert/convert_session.h"
#include "convert/outputers.h"
#include "convert/session_executor.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/log.h"
#include "rdf/folder_choice.h"
#include "rdf/rdf_source_options.h"
#include "reader_test_support.h"
#include "support/test_support.h"

namespace trivanta {
namespace {

using Names = std::vector<std::string>;

const std::string kStatement = "<http://ex/s> <http://ex/p> \"v\" .\n";

// a.nt, b.NT, c.ttl, notes, x.ntriples, an empty 0.nt, a .DS_Store.nt and
// sub/d.nt.
class FolderScan : public ::testing::Test {
  protected:
    // Hidden, upper-case, longer and missing extensions and an empty file give each filter
    // something to exclude.
    void SetUp() override {
        for (const char* name : {"a.nt", "b.NT", "c.ttl", "notes", "x.ntriples", ".DS_Store.nt"}) {
            Dir.Write(name, kStatement);
        }
        Dir.Write("0.nt", "");
        ForceDirectories(Dir.File("sub"));
        Dir.Write("sub/d.nt", kStatement);
    }

    Names Scan(const std::string& filter, bool recursive) {
        TFolderScanner scanner;
        scanner.SetFolder(Dir.Path());
        scanner.SetFilter(filter);
        scanner.SetRecursive(recursive);
        scanner.Scan();
        Names names;
        for (const auto& path : scanner.Files()) {
            // Makes the path relative to the folder; the + 1 drops the separator.
            names.push_back(path.substr(Dir.Path().size() + 1));
        }
        EXPECT_EQ(scanner.FileCount(), static_cast<int>(names.size()));
        FirstFile = scanner.FirstFile();
        return names;
    }

    testing::TTempDir Dir;
    std::string FirstFile;
};

TEST_F(FolderScan, FilterTakesItsExactExtension) {
    // The extension must match exactly, case included: b.NT, x.ntriples and the hidden
    // .DS_Store.nt are left out, while the empty 0.nt is listed.
    EXPECT_EQ(Scan("*.nt", false), (Names{"0.nt", "a.nt"}));
    // The first file shown is the first one with content.
    EXPECT_EQ(FirstFile, Dir.File("a.nt"));
    // *.* takes every file except the hidden one, including notes, which has no extension.
    EXPECT_EQ(Scan("*.*", false), (Names{"0.nt", "a.nt", "b.NT", "c.ttl", "notes", "x.ntriples"}));
    EXPECT_EQ(Scan("*.ttl", false), (Names{"c.ttl"}));
}

TEST_F(FolderScan, RecursionListsSubfoldersAfterTheFolderAndSkipsLinkLoops) {
    // sub/up points back at the folder; following it would list the same files again without end.
    ASSERT_EQ(symlink("..", Dir.File("sub/up").c_str()), 0);
    // Subfolder files come after the top-level ones, and each file appears once.
    EXPECT_EQ(Scan("*.nt", true), (Names{"0.nt", "a.nt", "sub/d.nt"}));
}

struct ChoiceKeysCase {
    std::string Name;
    std::string Keys;
    std::string Filter;
    int Files;
};

class FolderChoiceKeys : public ::testing::TestWithParam<ChoiceKeysCase> {};

// Loads DataFolder with the case's keys, checks the filter and how many of a.nt and b.ttl it
// finds, then saves and reloads to an equal choice.
TEST_P(FolderChoiceKeys, LoadScansWithTheFilterOfTheKeys) {
    testing::TTempDir dir;
    dir.Write("a.nt", kStatement);
    dir.Write("b.ttl", kStatement);
    TIniFile session("");
    session.SetText("[Load]\nDataFolder=" + dir.Path() + "\n" + GetParam().Keys);
    TFolderChoiceOptions choice;
    choice.LoadFromFile(session, "Load");
    EXPECT_EQ(choice.Filter, GetParam().Filter);
    EXPECT_EQ(choice.GetItemCount(), GetParam().Files);
    TIniFile saved("");
    choice.SaveToFile(saved, "Load");
    // Only these five keys are saved, so an old Ext key is not written back.
    EXPECT_EQ(saved.ReadSection("Load"),
              (Names{"DataFolder", "Recursive", "Filter", "MoveFiles", "MoveToFolder"}));
    TFolderChoiceOptions reloaded;
    reloaded.LoadFromFile(saved, "Load");
    EXPECT_TRUE(reloaded.IsEqual(choice));
}

// Filter wins over Ext; Ext=nt becomes *.nt, and Ext=all or no key at all becomes *.*.
INSTANTIATE_TEST_SUITE_P(
    Sessions, FolderChoiceKeys,
    ::testing::Values(ChoiceKeysCase{"Filter", "Filter=*.ttl\nExt=nt\n", "*.ttl", 1},
                      ChoiceKeysCase{"OldExtKey", "Ext=nt\n", "*.nt", 1},
                      ChoiceKeysCase{"OldExtAll", "Ext=all\n", "*.*", 2},
                      ChoiceKeysCase{"Neither", "", "*.*", 2}),
    [](const ::testing::TestParamInfo<ChoiceKeysCase>& info) { return info.param.Name; });

TEST(FolderChoice, NoFolderMeansNoFiles) {
    TFolderChoiceOptions choice;
    choice.Recursive = true;
    // Refresh with no DataFolder set finds nothing, even when recursive.
    choice.Refresh();
    EXPECT_EQ(choice.GetItemCount(), 0);
}

TEST(FolderChoice, ItemNamesAndPaths) {
    testing::TTempDir dir;
    dir.Write("a.nt", kStatement);
    // A folder whose name matches the filter, sub.nt, is searched but not listed itself.
    ForceDirectories(dir.File("sub.nt"));
    dir.Write("sub.nt/b.nt", kStatement);
    TFolderChoiceOptions choice;
    choice.DataFolder = dir.Path();
    choice.Filter = "*.nt";
    choice.Recursive = true;
    choice.Refresh();
    EXPECT_EQ(choice.GetItemNames(), (Names{"a.nt", "sub.nt/b.nt"}));
    EXPECT_EQ(choice.ToPath("sub.nt/b.nt"), dir.File("sub.nt/b.nt"));
    // An absolute path comes back unchanged.
    EXPECT_EQ(choice.ToPath(dir.File("a.nt")), dir.File("a.nt"));
    EXPECT_EQ(choice.ToItemName("/elsewhere/a.nt"), "/elsewhere/a.nt");
    // The base name keeps the relative folder and drops the extension.
    EXPECT_EQ(choice.ToItemBaseName(dir.File("sub.nt/b.nt")), "sub.nt/b");
    EXPECT_EQ(choice.IndexOfItem("sub.nt/b.nt"), 1);
    EXPECT_EQ(choice.IndexOfItem("c.nt"), -1);
    TRdfSourceOptions item;
    choice.FileNameAsColumn = true;
    // Index 1 is sub.nt/b.nt, and FileNameAsColumn is carried over to the item.
    choice.ApplyToItem(item, 1);
    EXPECT_EQ(item.GetSourceFile(), dir.File("sub.nt/b.nt"));
    EXPECT_TRUE(item.FileNameAsColumn);
}

class MovingFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        ForceDirectories(Dir.File("in"));
        ForceDirectories(Dir.File("done"));
        Choice.DataFolder = Dir.File("in");
        Choice.MoveFiles = true;
        Choice.MoveToFolder = Dir.File("done");
    }

    // Runs AfterRun with a memory appender on the global log and returns what was written to it.
    std::string Log(const std::vector<std::string>& files) {
        TMemoryLogAppender log;
        GlobalLog().AddAppender(&log);
        Choice.AfterRun(files);
        GlobalLog().RemoveAppender(&log);
        return log.GetText();
    }

    testing::TTempDir Dir;
    TFolderChoiceOptions Choice;
};

TEST_F(MovingFiles, TakenNamesGetASuffixAndNothingIsReplaced) {
    const std::string a = Dir.Write("in/a.nt", "new");
    const std::string b = Dir.Write("in/b.nt", "b");
    Dir.Write("done/a.nt", "kept");
    // a.nt and a_1.nt are both taken, so the incoming a.nt lands as a_2.nt.
    Dir.Write("done/a_1.nt", "kept too");
    const std::string log = Log({a, b});
    EXPECT_EQ(ReadFileBytes(Dir.File("done/a.nt")), "kept");
    EXPECT_EQ(ReadFileBytes(Dir.File("done/a_2.nt")), "new");
    EXPECT_EQ(ReadFileBytes(Dir.File("done/b.nt")), "b");
    EXPECT_FALSE(FileExists(a));
    EXPECT_NE(log.find("Move file " + a + " to " + Dir.File("done/a_2.nt")), std::string::npos)
        << log;
}

// A file left in place would be converted again by the next run, so a move
// that cannot happen fails the run with its reason.
TEST_F(MovingFiles, RefusedMovesLeaveTheFileAndRaise) {
    const std::string a = Dir.Write("in/a.nt", "a");
    const auto failure = [&](const std::vector<std::string>& files) -> std::string {
        try {
            Choice.AfterRun(files);
        } catch (const std::exception& error) {
            return error.what();
        }
        return "no failure";
    };
    Choice.MoveToFolder = Dir.File("missing");
    EXPECT_EQ(failure({a}), "The Move To Folder \"" + Dir.File("missing") + "\" not exists.");
    // A trailing slash still counts as the data folder.
    Choice.MoveToFolder = Dir.File("in/");
    EXPECT_EQ(failure({a}), "The Move To Folder can not same to Data Folder.");
    Choice.MoveToFolder = "";
    EXPECT_EQ(failure({a}), "Please select Move To Folder.");
    // None of the three refusals moved the file.
    EXPECT_EQ(ReadFileBytes(a), "a");

    Choice.MoveToFolder = Dir.File("done");
    const std::string gone = Dir.File("in/gone.nt");
    // gone.nt doesn't exist, so its failure is raised, but a.nt after it has moved all the same.
    EXPECT_TRUE(failure({gone, a}).starts_with("Can not move file " + gone + " to "));
    EXPECT_TRUE(FileExists(Dir.File("done/a.nt")));  // the others still move

    const std::string b = Dir.Write("in/b.nt", "b");
    Choice.MoveFiles = false;
    // With MoveFiles off, AfterRun logs nothing and moves nothing.
    EXPECT_EQ(Log({b}), "");
    EXPECT_TRUE(FileExists(b));
}

TEST(MoveFileIntoFolder, CrossesFileSystems) {
    struct stat tmp {};
    struct stat shm {};
    testing::TTempDir dir;
    // Skips unless /dev/shm is writable and on a different device from the temp folder, since only
    // then does a move between them cross file systems.
    if (stat(dir.Path().c_str(), &tmp) != 0 || stat("/dev/shm", &shm) != 0 ||
        tmp.st_dev == shm.st_dev || access("/dev/shm", W_OK) != 0) {
        GTEST_SKIP() << "no second writable file system";
    }
    // The process id keeps parallel test processes from sharing the folder.
    const std::string target_folder = "/dev/shm/trivanta-move-" + std::to_string(getpid());
    ForceDirectories(target_folder);
    // Returns the new path of the moved file.
    const std::string moved = MoveFileIntoFolder(dir.Write("a.nt", "a"), target_folder);
    EXPECT_EQ(ReadFileBytes(moved), "a");
    EXPECT_FALSE(FileExists(dir.File("a.nt")));
    std::filesystem::remove_all(target_folder);
}

// A ".rin" session over a folder: every matching file goes into one
// destination; the converted files move away, a failed one stays.
TEST(FolderSession, NToOneSessionConvertsAndMovesTheFiles) {
    testing::TTempDir dir;
    ForceDirectories(dir.File("in"));
    ForceDirectories(dir.File("done"));
    dir.Write("in/a.nt", "<http://ex/a> <http://ex/p> \"1\" .\n");
    dir.Write("in/b.nt", "");
    dir.Write("in/c.nt",
              "<http://ex/c> <http://ex/p> \"3\" .\n<http://ex/c> <http://ex/q> \"4\" .\n");
    dir.Write("in/d.ttl", "<http://ex/d> <http://ex/p> \"5\" .\n");
    // The filter *.nt picks a.nt, b.nt and c.nt but not d.ttl, and MoveFiles sends converted files
    // into done.
    const std::string session_file = dir.Write(
        "s.rin",
        "[Load]\nConvertType=RdfSetToFile\nSourceType=RdfSet\nDestType=File\n"
        "DataFolder=" +
            dir.File("in") + "\nFilter=*.nt\nMoveFiles=1\nMoveToFolder=" + dir.File("done") +
            "\nMapColumns=0\nRdfDataMode=S-P-O\nDestFile=" + dir.File("out.csv") +
            "\nDestColumns=s|p|o\n");
    testing::TRdfTestSessionFactory factory;
    auto session = factory.CreateSessionFromFile(session_file);
    ASSERT_EQ(session->GetItemCount(), 3);
    TConvertSessionExecutor executor;
    auto outputer = factory.CreateLogOutputer(session_file, dir.File("run.log"));
    executor.SetSession(session.get());
    executor.SetOutputer(outputer.get());
    ASSERT_TRUE(executor.Execute());
    // 1 record from a.nt, 0 from the empty b.nt and 2 from c.nt.
    EXPECT_EQ(executor.TotalRecords(), 3);
    EXPECT_EQ(ReadFileBytes(dir.File("out.csv")),
              "\"http://ex/a\",\"p\",\"1\"\r\n\"http://ex/c\",\"p\",\"3\"\r\n"
              "\"http://ex/c\",\"q\",\"4\"\r\n");
    EXPECT_TRUE(FileExists(dir.File("done/a.nt")));
    EXPECT_TRUE(FileExists(dir.File("done/c.nt")));
    // The empty file failed, so it stays where it was and the log names it.
    EXPECT_TRUE(FileExists(dir.File("in/b.nt")));
    EXPECT_TRUE(FileExists(dir.File("in/d.ttl")));
    EXPECT_NE(ReadFileBytes(dir.File("run.log")).find("The file is empty: " + dir.File("in/b.nt")),
              std::string::npos);
}

}  // namespace
}  // namespace trivanta
