/*
 * Tests loading, running and saving convert sessions through the CSV session factory and the
 * session executor, checked against the output file, the log text and the executor's counters.
 * Each test writes its CSV input and session file into a temporary folder and loads the session
 * through the factory. Run then hands the session and a fresh log outputer to the executor and
 * executes it. A ".tst" session converts one file, while a ".tsn" session with DataFolder converts
 * every file of the folder into one output and ends the log with a per-file summary.
 */
#include <gtest/gtest.h>

#include "convert/convert_session.h"
#include "convert/outputers.h"
#include "convert/session_executor.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "session_doubles.h"
#include "support/test_support.h"

namespace trivanta {
namespace {

using testing::TCsvDestOptions;
using testing::TCsvSessionFactory;
using testing::TFolderChoiceOptions;

std::string LogMessages(const std::string& log_file) {
    // Drops the "[time] " of every line.
    std::string messages;
    // Empty pieces of the split are dropped, so each kept message ends with exactly one "\n",
    // which the ends_with checks below rely on.
    for (const auto& line : SplitText(ReadFileBytes(log_file), "\r\n")) {
        if (!line.empty()) {
            messages += line.substr(line.find("] ") + 2) + "\n";
        }
    }
    return messages;
}

class SessionTest : public ::testing::Test {
  protected:
    // Writes a three-row CSV with header a,b and a [Load] session converting it as Csv to File
    // into out.csv beside it. `extra` is appended after the Load keys, so it can add further
    // sections. Returns the session file's path.
    std::string WriteOneToOneSession(const std::string& extra = "") {
        Dir.Write("in.csv", "a,b\n1,x\n2,y\n3,z\n");
        return Dir.Write("s.tst",
                         "[Load]\nConvertType=CsvToFile\nSourceType=Csv\nDestType=File\n"
                         "SourceFile=" +
                             Dir.File("in.csv") + "\nDestFile=" + Dir.File("out.csv") + "\n" +
                             extra);
    }

    // The outputer is owned here and lives only until Execute returns, while the executor is
    // handed plain pointers to it and the session. The tests expect true even when items fail;
    // failures show in AllItemsSucceeded and the log instead.
    bool Run(TConvertSession& session, const std::string& log) {
        auto outputer = Factory.CreateLogOutputer(session.FileName(), log);
        Executor.SetSession(&session);
        Executor.SetOutputer(outputer.get());
        return Executor.Execute();
    }

    testing::TTempDir Dir;
    TCsvSessionFactory Factory;
    // One executor per test, so AllItemsSucceeded, Totals and the Converter hook are read from the
    // object Run used.
    TConvertSessionExecutor Executor;
};

// A single-file run writes every field quoted with CRLF line ends, and its log holds the record
// count and totals but no per-file summary.
TEST_F(SessionTest, OneToOneRunWritesRowsAndLogsWithoutSummary) {
    auto session = Factory.CreateSessionFromFile(WriteOneToOneSession());
    EXPECT_EQ(session->Misc().ErrorsToAllow, 50);  // missing key loads as 50
    ASSERT_TRUE(Run(*session, Dir.File("run.log")));
    EXPECT_TRUE(Executor.AllItemsSucceeded());
    EXPECT_EQ(ReadFileBytes(Dir.File("out.csv")), "\"1\",\"x\"\r\n\"2\",\"y\"\r\n\"3\",\"z\"\r\n");
    const std::string log = LogMessages(Dir.File("run.log"));
    EXPECT_TRUE(log.starts_with("Start Convert\n"));
    // Only the whole seconds of the elapsed time are matched, since its fraction varies from run
    // to run.
    EXPECT_NE(log.find("\n3 records    Elapsed: 00:00:00."), std::string::npos) << log;
    EXPECT_TRUE(log.ends_with(
        "Total Convert Records: 3\nRows read: 3, written: 3, refused: 0, statements skipped: 0\n"
        "End Convert\n"))
        << log;
    // The "Total N files" summary belongs to folder runs only.
    EXPECT_EQ(log.find("Total 1"), std::string::npos);
}

TEST_F(SessionTest, FailedRowsMakeThePartlyOutcome) {
    auto session = Factory.CreateSessionFromFile(WriteOneToOneSession());
    // The input is rewritten after the session is loaded, so the run reads this content, whose
    // second data row is expected to fail reading.
    Dir.Write("in.csv", "a,b\n1,x\n2,<unreadable>\n");
    ASSERT_TRUE(Run(*session, Dir.File("run.log")));
    EXPECT_FALSE(Executor.AllItemsSucceeded());
    const std::string log = LogMessages(Dir.File("run.log"));
    EXPECT_NE(log.find("Read Data Error, at:  Row 2"), std::string::npos) << log;
}

TEST_F(SessionTest, LogFileMustNotBeTheSourceFile) {
    auto session = Factory.CreateSessionFromFile(WriteOneToOneSession());
    // The "/./" form must still be recognised as the source file, and the source must be left
    // unchanged by the refused run.
    session->Misc().LogFile = Dir.Path() + "/./in.csv";
    ASSERT_TRUE(Run(*session, Dir.File("run.log")));
    EXPECT_FALSE(Executor.AllItemsSucceeded());
    EXPECT_NE(LogMessages(Dir.File("run.log")).find("Log File can not set to Source Data File."),
              std::string::npos);
    EXPECT_EQ(ReadFileBytes(Dir.File("in.csv")), "a,b\n1,x\n2,y\n3,z\n");
}

// The bad file would overwrite the log file it shares a name with.
TEST_F(SessionTest, LogFileMustNotBeTheBadFile) {
    auto session = Factory.CreateSessionFromFile(WriteOneToOneSession());
    // in_bad.txt is the bad file's name for in.csv, as the expected message shows.
    session->Misc().LogFile = Dir.File("in_bad.txt");
    ASSERT_TRUE(Run(*session, Dir.File("run.log")));
    EXPECT_FALSE(Executor.AllItemsSucceeded());
    EXPECT_NE(LogMessages(Dir.File("run.log")).find("LogFile and the bad file are the same file: "),
              std::string::npos);
    // The run is refused before the destination file is created.
    EXPECT_FALSE(FileExists(Dir.File("out.csv")));
}

// Saving keeps the foreign [TargetDB] section, leaves the old file as .bak and stores the
// zero-based SelectedIndexes one-based in Columns, joined by "|": {"0","2"} becomes "1|3".
// Reloading turns "1|3" back into {"0","2"}, and the session compares equal.
TEST_F(SessionTest, SavingKeepsForeignSectionsAndReadsBackEqual) {
    const auto file = WriteOneToOneSession("[TargetDB]\nServer=db1\n");
    auto session = Factory.CreateSessionFromFile(file);
    session->Misc().ErrorsToAllow = 7;
    session->GetSourceOptions().SelectedIndexes = {"0", "2"};
    session->GetSourceOptions().SelectedNames = {"a", "c"};
    session->SaveToFile(file);
    const TIniFile saved(file);
    EXPECT_EQ(saved.ReadString("TargetDB", "Server"), "db1");
    EXPECT_EQ(saved.ReadString("Load", "Columns"), "1|3");
    EXPECT_EQ(saved.ReadString("Load", "SelectedColumnNames"), "a|c");
    EXPECT_TRUE(FileExists(file + ".bak"));
    auto reloaded = Factory.CreateSessionFromFile(file);
    EXPECT_TRUE(reloaded->IsEqual(*session));
    EXPECT_EQ(reloaded->GetSourceOptions().SelectedIndexes, (std::vector<std::string>{"0", "2"}));
}

TEST_F(SessionTest, ConvertTypeComesFromTheFirstKnownSectionElseTheExtension) {
    // The kind of session follows the [Convert] section, but its options
    // are read from "Load" only, so the convert type falls back to the
    // extension's.
    const auto convert_only = Dir.Write(
        "c.tst", "[Convert]\nConvertType=CsvSetToFile\nSourceType=CsvSet\nDestType=File\n");
    auto session = Factory.CreateSessionFromFile(convert_only);
    EXPECT_NE(dynamic_cast<TNItemSourceSetOptions*>(&session->SourceSet()), nullptr);
    EXPECT_EQ(session->ConvertType().ConvertType, "CsvToFile");
    // With no known section the one-item source set is chosen.
    const auto no_section = Dir.Write("n.tst", "[Other]\nConvertType=CsvSetToFile\n");
    session = Factory.CreateSessionFromFile(no_section);
    EXPECT_NE(dynamic_cast<T1ItemSourceSetOptions*>(&session->SourceSet()), nullptr);
    // The extension check is case-sensitive: ".TST" is not taken as a session file.
    EXPECT_TRUE(Factory.IsSessionFile("x.tst"));
    EXPECT_FALSE(Factory.IsSessionFile("x.TST"));
}

// The empty middle file fails while its item is prepared, and it is listed as failed (partly). The
// other two still convert, so the totals count their three rows.
TEST_F(SessionTest, FolderRunReportsEveryItemAndTheSummary) {
    Dir.Write("data/1.csv", "a,b\n1,x\n");
    Dir.Write("data/2.csv", "");  // fails while its item is prepared
    Dir.Write("data/3.csv", "a,b\n3,z\n4,w\n");
    const auto file = Dir.Write("f.tsn", "[Load]\nDataFolder=" + Dir.File("data") +
                                             "\nDestFile=" + Dir.File("out.csv") + "\n");
    auto session = Factory.CreateSessionFromFile(file);
    ASSERT_EQ(session->GetItemCount(), 3);
    ASSERT_TRUE(Run(*session, Dir.File("run.log")));
    const std::string log = LogMessages(Dir.File("run.log"));
    EXPECT_NE(
        log.find(
            "Convert Failed\nConvertSessionExecutor.Convert GridDataConverter.Execute Exception\n"
            "No header in " +
            Dir.File("data/2.csv")),
        std::string::npos)
        << log;
    EXPECT_TRUE(
        log.ends_with("Total Convert Records: 3\nRows read: 3, written: 3, refused: 0, statements "
                      "skipped: 0\nEnd Convert\nTotal 3 files\nConverted 3 files\n"
                      "Succeeded 2 files\nFailed (partly) 1 files\nFailed (partly) files:\n" +
                      Dir.File("data/2.csv") + "\n"))
        << log;
    // One writer for the whole folder: started by the first item, ended by the last.
    EXPECT_EQ(ReadFileBytes(Dir.File("out.csv")), "\"1\",\"x\"\r\n\"3\",\"z\"\r\n\"4\",\"w\"\r\n");
}

// The empty first file fails, yet out.csv still holds the rows of files 2 and 3.
TEST_F(SessionTest, FolderRunWhoseFirstFileFailsStillWritesTheOthers) {
    Dir.Write("data/1.csv", "");
    Dir.Write("data/2.csv", "a,b\n2,y\n");
    Dir.Write("data/3.csv", "a,b\n3,z\n");
    const auto file = Dir.Write("f.tsn", "[Load]\nDataFolder=" + Dir.File("data") +
                                             "\nDestFile=" + Dir.File("out.csv") + "\n");
    auto session = Factory.CreateSessionFromFile(file);
    ASSERT_TRUE(Run(*session, Dir.File("run.log")));
    EXPECT_FALSE(Executor.AllItemsSucceeded());
    EXPECT_EQ(ReadFileBytes(Dir.File("out.csv")), "\"2\",\"y\"\r\n\"3\",\"z\"\r\n");
}

TEST_F(SessionTest, StopEndsTheItemAsPartlyAndStartsNoOther) {
    Dir.Write("data/1.csv", "a,b\n1,x\n2,y\n");
    Dir.Write("data/2.csv", "a,b\n3,z\n");
    const auto file = Dir.Write("f.tsn", "[Load]\nDataFolder=" + Dir.File("data") +
                                             "\nDestFile=" + Dir.File("out.csv") + "\n");
    auto session = Factory.CreateSessionFromFile(file);
    // The converter calls ProcessPendingEvents during the run. Stopping from it ends the first
    // item as failed (partly), and the second item is never converted, hence "Converted 1 files".
    Executor.Converter().ProcessPendingEvents = [&] { Executor.Stop(); };
    ASSERT_TRUE(Run(*session, Dir.File("run.log")));
    const std::string log = LogMessages(Dir.File("run.log"));
    EXPECT_NE(log.find("Stopped\n"), std::string::npos);
    EXPECT_NE(log.find("Converted 1 files\nSucceeded 0 files\nFailed (partly) 1 files\n"),
              std::string::npos)
        << log;
}

// A stopped run, one file or a folder, leaves the previous output as it
// was and no temporary file beside it.
TEST_F(SessionTest, StoppedRunLeavesThePreviousOutput) {
    Dir.Write("data/1.csv", "a,b\n1,x\n2,y\n");
    // Both a one-to-one and a folder session are run against the same out.csv.
    const std::string sessions[] = {
        WriteOneToOneSession(), Dir.Write("f.tsn", "[Load]\nDataFolder=" + Dir.File("data") +
                                                       "\nDestFile=" + Dir.File("out.csv") + "\n")};
    for (const std::string& file : sessions) {
        // out.csv is rewritten on each pass, so each session starts from the same previous
        // content.
        const std::string previous = Dir.Write("out.csv", "previous");
        auto session = Factory.CreateSessionFromFile(file);
        // The hook is set again on each pass and stops the run at its first event.
        Executor.Converter().ProcessPendingEvents = [&] { Executor.Stop(); };
        ASSERT_TRUE(Run(*session, Dir.File("run.log")));
        EXPECT_FALSE(Executor.AllItemsSucceeded());
        EXPECT_EQ(ReadFileBytes(previous), "previous") << file;
        // The rows of the dropped output are not counted as converted.
        EXPECT_EQ(Executor.TotalRecords(), 0) << file;
        EXPECT_EQ(Executor.Totals().RowsWritten, 0) << file;
        // Every row read counts as discarded, since none of them reached a kept output.
        EXPECT_EQ(Executor.Totals().RowsDiscarded, Executor.Totals().RowsRead) << file;
        EXPECT_NE(LogMessages(Dir.File("run.log")).find(", discarded: "), std::string::npos);
        EXPECT_TRUE(ListFiles(Dir.Path(), "*.tmp").empty());
        EXPECT_FALSE(FileExists(previous + ".bak"));
    }
}

// Checks the exact messages of failed lookups. Csv source options exist, a Json source type has no
// class, File has no DestController role, and the model registry refuses an unknown class name.
TEST(SessionFactory, UnknownClassesAndRolesRaiseTheirMessages) {
    TCsvSessionFactory factory;
    // Returns what() of a std::exception thrown by the call, or an empty string when none is
    // thrown, so "" means the call succeeded.
    const auto message = [](auto call) {
        try {
            call();
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
        return std::string();
    };
    EXPECT_EQ(message([&] { factory.NewSourceOptions("Csv"); }), "");
    EXPECT_EQ(message([&] { factory.NewSourceOptions("Json"); }),
              "TConvertSessionObjectFactory.GetSourceTypeClass Result Empty Error "
              "SourceType/ClassType: Json/SourceOptions");
    EXPECT_EQ(message([&] { factory.GetDestTypeClass("File", "DestController"); }),
              "TConvertSessionObjectFactory.GetDestTypeClass TryGetValue False Error "
              "DestType/ClassType: File/DestController");
    EXPECT_EQ(message([] { TModelRegistry::Create("NoSuchOptions"); }),
              "Can not find class type: NoSuchOptions");
}

// Each pair gives a total row count and the progress step expected for it, from 1 at 50 up to 1000
// at 500000.
TEST(Progress, StepGrowsWithTheTotalUpToTheCap) {
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {50, 1}, {250, 10}, {9999, 100}, {50000, 500}, {500000, 1000}};
    for (const auto& [total, step] : cases) {
        EXPECT_EQ(ProgressStep(total), step) << total;
    }
}

}  // namespace
}  // namespace trivanta
