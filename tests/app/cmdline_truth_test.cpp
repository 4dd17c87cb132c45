/*
 * Runs the built program on broken sources, files with no statements, misspelt command lines,
 * unreadable session values, workspaces, folder sessions and stop signals, using the shared test
 * support. Each test checks the program's exit code, its standard error and, where it asks for
 * one, its log. The cases expect 0 for success and 1 for a failed item or run. They expect 2 for a
 * command line or session value that cannot be used, and 128 plus the signal number for a stopped
 * run. Each test works in its own temporary folder, and case texts that hold @DIR@ have it
 * replaced by that folder's path.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/strings.h"
#include "program_run.h"
#include "support/test_support.h"

// The built program on broken input, misspelt command lines and signals:
// every lost statement or row is reported, and the exit code says so.
namespace trivanta {
namespace {

using testing::CountOccurrences;
using testing::RunTrivanta;
using testing::ScriptSession;
using testing::TProgramResult;

// One well-formed statement, used as the good line in every source. It ends with its own newline,
// so copies can be joined into a file of many lines.
constexpr const char* kGood = "<http://ex.org/s> <http://ex.org/p> \"good\" .\n";

// Checks that standard error contains the message anywhere, not that it equals it. Both checks
// print the whole standard error when they fail.
void ExpectFailure(const TProgramResult& result, int exit_code, const std::string& message) {
    EXPECT_EQ(result.ExitCode, exit_code) << result.Err;
    EXPECT_NE(result.Err.find(message), std::string::npos) << result.Err;
}

// One source-file case shared by two suites: BrokenStatements uses every field,
// FilesWithoutStatements only name, file_name and content.
struct TFileCase {
    const char* name;
    const char* file_name;
    std::string content;
    std::string more_keys;            // session lines
    std::vector<int> reported_lines;  // lines named on standard error as file:line:
    int written;                      // -1: not checked
};

// Gives gtest the case name to print for a parameter, instead of a dump of the struct's bytes.
void PrintTo(const TFileCase& param, std::ostream* out) {
    *out << param.name;
}

class BrokenStatements : public ::testing::TestWithParam<TFileCase> {};

// Skipped statements reach the log and standard error as file:line:column
// lines, count in the summary and fail the run.
TEST_P(BrokenStatements, AreReportedCountedAndFailTheRun) {
    const TFileCase& param = GetParam();
    testing::TTempDir dir;
    const std::string source = dir.Write(param.file_name, param.content);
    const std::string session =
        dir.Write("s.rif", ScriptSession(source, dir.File("out.sql"), param.more_keys));
    const TProgramResult result =
        RunTrivanta(dir.Path(), {"session=" + session, "logfile=" + dir.File("run.log")});
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    const std::string log = ReadFileBytes(dir.File("run.log"));
    for (const int line : param.reported_lines) {
        const std::string where = source + ":" + std::to_string(line) + ":";
        EXPECT_EQ(
            CountOccurrences(result.Err, "\n" + where) + (result.Err.starts_with(where) ? 1 : 0),
            1u)
            << where << "\n"
            << result.Err;
        // In the log the location follows the bracketed prefix of the line, hence the "] " before
        // it.
        EXPECT_NE(log.find("] " + where), std::string::npos) << log;
    }
    // The summary must count exactly the reported lines, so three bad lines give "statements
    // skipped: 3", both on standard error and in the log.
    const std::string skipped =
        "statements skipped: " + std::to_string(param.reported_lines.size());
    EXPECT_NE(result.Err.find(skipped), std::string::npos) << result.Err;
    EXPECT_NE(log.find(skipped), std::string::npos) << log;
    // A written value of -1 skips the script checks for cases whose good rows are not counted
    // here.
    if (param.written >= 0) {
        EXPECT_EQ(CountOccurrences(ReadFileBytes(dir.File("out.sql")), "insert into"),
                  static_cast<std::size_t>(param.written));
        // The summary's record count must equal the insert statements in the script, and it must
        // end its log line.
        EXPECT_NE(log.find("] Total Convert Records: " + std::to_string(param.written) + "\r\n"),
                  std::string::npos)
            << log;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenStatements,
    ::testing::Values(
        TFileCase{"ThreeBadLinesOfSix",
                  "bad.nt",
                  std::string(kGood) + "<http://ex.org/s> <http://ex.org/p> \"open .\n" + kGood +
                      "not a statement\n" + kGood + "<http://ex.org/s> <http://ex.org/p> .\n",
                  "ErrorsToAllow=0\n",
                  {2, 4, 6},
                  3},
        TFileCase{"OneBadLineWithNoErrorsAllowed",
                  "one.nt",
                  std::string(kGood) + "<http://ex.org/s> <http://ex.org/p> \"x\"\n" + kGood,
                  "ErrorsToAllow=0\n",
                  {2},
                  2},
        TFileCase{"TruncatedLastQuad",
                  "cut.nq",
                  std::string(kGood) + kGood + "<http://ex.org/s> <http://ex.org/p> \"cu",
                  "",
                  {3},
                  2},
        TFileCase{"TurtleUnknownPrefix",
                  "p.ttl",
                  "@prefix ex: <http://ex.org/> .\nex:a ex:p \"1\" .\nex:b nope:p \"2\" .\n",
                  "",
                  {3},
                  -1}),
    [](const auto& info) { return info.param.name; });

TEST(BrokenStatementsLimit, MoreSkippedThanAllowedStopsTheItem) {
    testing::TTempDir dir;
    std::string content;
    // Even lines are good and odd lines broken, so ten of the twenty lines fail, more than the two
    // allowed.
    for (int line = 0; line < 20; ++line) {
        content += line % 2 == 0 ? std::string(kGood) : "broken\n";
    }
    const std::string source = dir.Write("many.nt", content);
    const std::string session =
        dir.Write("s.rif", ScriptSession(source, dir.File("out.sql"), "ErrorsToAllow=2\n"));
    const TProgramResult result =
        RunTrivanta(dir.Path(), {"session=" + session, "logfile=" + dir.File("run.log")});
    EXPECT_EQ(result.ExitCode, 1);
    // The expected log line has a space after the message and before the CRLF.
    EXPECT_NE(ReadFileBytes(dir.File("run.log")).find("] Maxinum error count (2) exceeded. \r\n"),
              std::string::npos);
}

// Beyond the texts kept per file, the count stays exact and one line says
// how many more were skipped.
TEST(BrokenStatementsLimit, BeyondTheKeptTextsOneLineCountsTheRest) {
    testing::TTempDir dir;
    std::string content = kGood;
    for (int line = 0; line < 10005; ++line) {
        content += "broken\n";
    }
    const std::string source = dir.Write("garbage.nt", content);
    const std::string session =
        dir.Write("s.rif", ScriptSession(source, dir.File("out.sql"), "ErrorsToAllow=0\n"));
    // No log file is given, so every message is read from standard error.
    const TProgramResult result = RunTrivanta(dir.Path(), {"session=" + session});
    EXPECT_EQ(result.ExitCode, 1);
    // One good line is followed by 10005 broken ones. Each of the first 10000 gets its own
    // message, counted here by the text ": expected ", and the other 5 are folded into one line
    // naming the source.
    EXPECT_EQ(CountOccurrences(result.Err, ": expected "), 10000u);
    EXPECT_NE(result.Err.find("\n5 more statements skipped in " + source + ".\n"),
              std::string::npos);
    // Rows read counts every line, 1 good plus 10005 broken, and only the good one is written.
    EXPECT_NE(
        result.Err.find("Rows read: 10006, written: 1, refused: 0, statements skipped: 10005"),
        std::string::npos);
}

class FilesWithoutStatements : public ::testing::TestWithParam<TFileCase> {};

// Whatever the reason a file yields nothing, the item fails and the message
// names the file.
TEST_P(FilesWithoutStatements, FailTheItemNamingTheFile) {
    const TFileCase& param = GetParam();
    testing::TTempDir dir;
    const std::string source = dir.Write(param.file_name, param.content);
    const std::string session = dir.Write("s.rif", ScriptSession(source, dir.File("out.sql")));
    const TProgramResult result = RunTrivanta(dir.Path(), {"session=" + session});
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    // An empty file is named with its own message. Every other case here has bytes but no
    // statements and expects the second message.
    const std::string expected = param.content.empty() ? "The file is empty: " + source
                                                       : "No RDF statements in file: " + source;
    EXPECT_NE(result.Err.find(expected), std::string::npos) << result.Err;
}

// Puts a zero byte after each byte of the text, which for ASCII text is its UTF-16 little-endian
// form with no byte order mark. For example, "ab" becomes a, 0, b, 0.
std::string Utf16WithoutBom(const std::string& text) {
    std::string wide;
    for (const char c : text) {
        wide += c;
        wide += '\0';
    }
    return wide;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilesWithoutStatements,
    ::testing::Values(
        TFileCase{"Binary",
                  "bin.nt",
                  std::string("\x7f"
                              "ELF\x02\x01\x01\0\0\0\x89\xff\n\x01",
                              15),
                  "",
                  {},
                  0},
        TFileCase{"Utf16WithoutBom", "wide.nt", Utf16WithoutBom(kGood), "", {}, 0},
        TFileCase{"Html",
                  "page.nt",
                  "<!DOCTYPE html>\n<html><body><p>Not found</p></body></html>\n",
                  "",
                  {},
                  0},
        TFileCase{"CommentsOnly", "comments.nt", "# nothing here\n\n# still nothing\n", "", {}, 0},
        TFileCase{"Empty", "empty.nt", "", "", {}, 0}),
    [](const auto& info) { return info.param.name; });

struct TUsageCase {
    const char* name;
    std::vector<std::string> arguments;  // "@DIR@" is the test's folder
    int exit_code;
    std::string message;
};

void PrintTo(const TUsageCase& param, std::ostream* out) {
    *out << param.name;
}

class CommandLineMistakes : public ::testing::TestWithParam<TUsageCase> {};

// Without a log file the cause still reaches standard error, named as it is.
TEST_P(CommandLineMistakes, NameTheRealCauseOnStandardError) {
    testing::TTempDir dir;
    dir.Write("data.nt", kGood);
    dir.Write("good.rif", ScriptSession(dir.File("data.nt"), dir.File("out.sql")));
    dir.Write("notsession.rif", kGood);
    // Both the arguments and the expected message get the folder path substituted, so messages
    // that quote a path can be matched.
    std::vector<std::string> arguments;
    for (const std::string& argument : GetParam().arguments) {
        arguments.push_back(ReplaceAll(argument, "@DIR@", dir.Path()));
    }
    ExpectFailure(RunTrivanta(dir.Path(), arguments), GetParam().exit_code,
                  ReplaceAll(GetParam().message, "@DIR@", dir.Path()));
    // No case may get as far as writing the script that good.rif names.
    EXPECT_FALSE(FileExists(dir.File("out.sql")));
}

// Every case here expects exit code 2. A misspelt name is expected to bring a suggestion of the
// known one, and a missing file is named by its full path.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineMistakes,
    ::testing::Values(
        TUsageCase{"MisspeltSession",
                   {"sesion=@DIR@/good.rif"},
                   2,
                   "Unknown argument: \"sesion\"; did you mean \"session\"?"},
        TUsageCase{"MisspeltLogFile",
                   {"session=@DIR@/good.rif", "logfle=@DIR@/x.log"},
                   2,
                   "did you mean \"logfile\"?"},
        TUsageCase{"UnknownArgument",
                   {"session=@DIR@/good.rif", "frobnicate=1"},
                   2,
                   "Unknown argument: \"frobnicate\""},
        TUsageCase{"ArgumentWithoutValue", {"session"}, 2, "Argument without a value: \"session\""},
        TUsageCase{"MissingSession",
                   {"session=@DIR@/missing.rif"},
                   2,
                   "session file: @DIR@/missing.rif not exists."},
        TUsageCase{"NotASessionFile",
                   {"session=@DIR@/notsession.rif"},
                   2,
                   "invalid session file: @DIR@/notsession.rif"},
        TUsageCase{"MissingWorkspace",
                   {"workspace=@DIR@/none.txt"},
                   2,
                   "workspace file: @DIR@/none.txt not exists."}),
    [](const auto& info) { return info.param.name; });

struct TOptionCase {
    const char* name;
    std::string lines;
    std::string message;
};

void PrintTo(const TOptionCase& param, std::ostream* out) {
    *out << param.name;
}

class SessionValues : public ::testing::TestWithParam<TOptionCase> {};

TEST_P(SessionValues, ThatCannotBeReadFailTheRunNamingKeyAndValue) {
    testing::TTempDir dir;
    const std::string source = dir.Write("data.nt", kGood);
    std::string session = ScriptSession(source, dir.File("out.sql"), GetParam().lines);
    // The default data mode line is removed, so in the DataMode case the bogus value is the only
    // RdfDataMode in the session.
    session = ReplaceAll(session, "RdfDataMode=S-P-O\n", "");
    const TProgramResult result =
        RunTrivanta(dir.Path(), {"session=" + dir.Write("s.rif", session)});
    // An unreadable value is expected to exit with 2, as a command-line mistake does, before any
    // script exists.
    EXPECT_EQ(result.ExitCode, 2) << result.Err;
    EXPECT_NE(result.Err.find(GetParam().message), std::string::npos) << result.Err;
    EXPECT_FALSE(FileExists(dir.File("out.sql")));
}

// SkipRows=-3 is a number but a negative one, and it must be refused as well. ErrorsToAllow=ten is
// not a number at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, SessionValues,
    ::testing::Values(
        TOptionCase{
            "DataMode", "RdfDataMode=Bogus\n",
            "Invalid value of RdfDataMode: \"Bogus\", expected \"S-P-O\" or \"Relational\"."},
        TOptionCase{"LoadRows", "LoadRowsType=part\nLoadRows=abc\n",
                    "Invalid value of LoadRows: \"abc\""},
        TOptionCase{"SkipRows", "SkipRows=-3\n", "Invalid value of SkipRows: \"-3\""},
        TOptionCase{"ErrorsToAllow", "ErrorsToAllow=ten\n",
                    "Invalid value of ErrorsToAllow: \"ten\""}),
    [](const auto& info) { return info.param.name; });

TEST(Workspace, RunsScriptSessionsWithoutDatabaseSettings) {
    testing::TTempDir dir;
    const std::string source = dir.Write("data.nt", kGood);
    const std::string first = dir.Write("a.rif", ScriptSession(source, dir.File("a.sql")));
    const std::string second = dir.Write("b.rif", ScriptSession(source, dir.File("b.sql")));
    // The workspace file lists session paths one per line.
    const std::string workspace = dir.Write("w.txt", first + "\n" + second + "\n");
    const TProgramResult result = RunTrivanta(dir.Path(), {"workspace=" + workspace});
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    // Two script sessions must run with nothing at all written to standard error.
    EXPECT_EQ(result.Err, "");
    EXPECT_TRUE(FileExists(dir.File("a.sql")));
    EXPECT_TRUE(FileExists(dir.File("b.sql")));
}

TEST(Workspace, ADatabaseSessionWithoutSettingsNamesTheMissingLogon) {
    testing::TTempDir dir;
    const std::string source = dir.Write("data.nt", kGood);
    // Switching the output to a database table makes the session need a logon. With no logon
    // arguments, the item must fail with a message saying so.
    std::string text = ReplaceAll(ScriptSession(source, dir.File("a.sql")), "SaveTo=SQL File\n",
                                  "SaveTo=Database Table\n");
    const std::string workspace = dir.Write("w.txt", dir.Write("a.rif", text) + "\n");
    const TProgramResult result = RunTrivanta(dir.Path(), {"workspace=" + workspace});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Err.find("Can not logon Target DB, no cmd params, no ini values."),
              std::string::npos)
        << result.Err;
}

// A folder session: the source files in data/, converted into one script.
class FolderRuns : public ::testing::Test {
  protected:
    // Writes a folder session that converts the .nt files of a folder into one out.sql. The folder
    // and move settings come from the caller's lines, so a test can leave any of them out.
    std::string Session(const std::string& folder_lines) {
        return Dir.Write("f.rin",
                         "[Load]\nConvertType=RdfSetToTable\nSourceType=RdfSet\n"
                         "DestType=Table\nFilter=*.nt\nRdfDataMode=S-P-O\nDestTable=T\n"
                         "SaveTo=SQL File\nSaveToSqlFile=" +
                             Dir.File("out.sql") + "\n" + folder_lines);
    }
    // Runs that session with a log file, which the tests read for the per-file summary.
    TProgramResult Run(const std::string& folder_lines) {
        return RunTrivanta(Dir.Path(),
                           {"session=" + Session(folder_lines), "logfile=" + Dir.File("run.log")});
    }

    testing::TTempDir Dir;
};

TEST_F(FolderRuns, OnlyFilesWithoutLossAreMoved) {
    Dir.Write("data/good.nt", kGood);
    // partly.nt loses its broken line and comments.nt yields no statements. Both are expected to
    // stay in data/ and count as failed, while only good.nt is moved.
    Dir.Write("data/partly.nt", std::string(kGood) + "broken\n");
    Dir.Write("data/comments.nt", "# none\n");
    ForceDirectories(Dir.File("done"));
    const TProgramResult result = Run("DataFolder=" + Dir.File("data") +
                                      "\nMoveFiles=1\nMoveToFolder=" + Dir.File("done") + "\n");
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    EXPECT_TRUE(FileExists(Dir.File("done/good.nt")));
    EXPECT_TRUE(FileExists(Dir.File("data/partly.nt")));
    EXPECT_TRUE(FileExists(Dir.File("data/comments.nt")));
    const std::string log = ReadFileBytes(Dir.File("run.log"));
    EXPECT_NE(log.find("] Succeeded 1 files\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("] Failed (partly) 2 files\r\n"), std::string::npos) << log;
}

// A regular file that opens but fails every read (the loopback device has
// no link speed: EINVAL), or empty when this system has none.
std::string UnreadableSystemFile() {
    const std::string path = "/sys/class/net/lo/speed";
    // The test needs a file whose size is positive, so that its read failure cannot be taken for
    // an empty file.
    if (GetFileSize(path) <= 0) {
        return {};
    }
    // Only a failure reported as TFileReadError makes the path usable. A successful read or any
    // other exception leaves the result empty, and the test skips.
    try {
        ReadFileBytes(path);
    } catch (const TFileReadError&) {
        return path;
    } catch (const std::exception&) {
    }
    return {};
}

// A file that fails half-way is not a shorter file: its item fails naming
// it, it is not moved, and the other files are converted.
TEST_F(FolderRuns, AFileThatCannotBeReadFailsItsItemAndStays) {
    const std::string unreadable = UnreadableSystemFile();
    if (unreadable.empty()) {
        GTEST_SKIP() << "no file here fails to read";
    }
    Dir.Write("data/good.nt", kGood);
    // The symlink gives the unreadable file a .nt name inside the data folder, so the folder's
    // filter picks it up.
    ASSERT_EQ(symlink(unreadable.c_str(), Dir.File("data/lost.nt").c_str()), 0);
    ForceDirectories(Dir.File("done"));
    const TProgramResult result = Run("DataFolder=" + Dir.File("data") +
                                      "\nMoveFiles=1\nMoveToFolder=" + Dir.File("done") + "\n");
    // Only the start of the message is fixed; the reason after the colon comes from the system.
    ExpectFailure(result, 1, "Cannot read file \"" + Dir.File("data/lost.nt") + "\": ");
    EXPECT_TRUE(FileExists(Dir.File("done/good.nt")));
    EXPECT_TRUE(FileExists(Dir.File("data/lost.nt")));
    // The good file's one statement is still written, because a failed file does not stop the
    // others.
    EXPECT_EQ(CountOccurrences(ReadFileBytes(Dir.File("out.sql")), "insert into"), 1u);
    const std::string log = ReadFileBytes(Dir.File("run.log"));
    EXPECT_NE(log.find("] Succeeded 1 files\r\n"), std::string::npos) << log;
}

struct TFolderCase {
    const char* name;
    std::string lines;  // "@DIR@" is the test's folder
    std::string message;
    // Only a value that cannot be read at all, as in UnreadableFlag, expects 2 instead of 1.
    int exit_code = 1;
};

void PrintTo(const TFolderCase& param, std::ostream* out) {
    *out << param.name;
}

class FolderMistakes : public FolderRuns, public ::testing::WithParamInterface<TFolderCase> {};

TEST_P(FolderMistakes, FailTheRunBeforeAnythingIsConverted) {
    Dir.Write("data/good.nt", kGood);
    // Each case's lines supply the folder settings of the session, and @DIR@ in them and in the
    // message becomes the test folder.
    ExpectFailure(Run(ReplaceAll(GetParam().lines, "@DIR@", Dir.Path())), GetParam().exit_code,
                  ReplaceAll(GetParam().message, "@DIR@", Dir.Path()));
    // The good source must still be in the data folder, since nothing was moved.
    EXPECT_TRUE(FileExists(Dir.File("data/good.nt")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderMistakes,
    ::testing::Values(TFolderCase{"NoDataFolder", "", "Please select data folder."},
                      TFolderCase{"EmptyDataFolder", "DataFolder=\n", "Please select data folder."},
                      TFolderCase{"MissingDataFolder", "DataFolder=@DIR@/absent\n",
                                  "The Data Folder \"@DIR@/absent\" not exists."},
                      TFolderCase{"NoMoveToFolder", "DataFolder=@DIR@/data\nMoveFiles=1\n",
                                  "Please select Move To Folder."},
                      TFolderCase{
                          "MissingMoveToFolder",
                          "DataFolder=@DIR@/data\nMoveFiles=1\nMoveToFolder=@DIR@/nowhere\n",
                          "The Move To Folder \"@DIR@/nowhere\" not exists."},
                      TFolderCase{"UnreadableFlag", "DataFolder=@DIR@/data\nMoveFiles=sometimes\n",
                                  "Invalid value of MoveFiles: \"sometimes\"", 2}),
    [](const auto& info) { return info.param.name; });

struct TSignalCase {
    const char* name;
    int signal_number;
    // Expected to be 128 plus the signal number, as shells report it: SIGINT, signal 2, gives 130.
    int exit_code;
};

void PrintTo(const TSignalCase& param, std::ostream* out) {
    *out << param.name;
}

class StopSignals : public ::testing::TestWithParam<TSignalCase> {};

// The signal arrives once the run has started; the run stops at the next
// row, logs "Stopped" and exits as a shell reports the signal.
TEST_P(StopSignals, StopTheRunAtTheNextRow) {
    testing::TTempDir dir;
    std::string content;
    // With 200000 rows the run has enough work that the signal lands while rows are still being
    // converted.
    for (int line = 0; line < 200000; ++line) {
        content += "<http://ex.org/s" + std::to_string(line) + "> <http://ex.org/p> \"v\" .\n";
    }
    const std::string source = dir.Write("big.nt", content);
    const std::string session = dir.Write("s.rif", ScriptSession(source, dir.File("out.sql")));
    const std::string log_file = dir.File("run.log");
    // Starts the program without waiting for it, so the test can signal it by its pid and collect
    // the result later with Wait.
    testing::TProgramRun run(dir.Path(), {"session=" + session, "logfile=" + log_file});
    const auto started = [&] {
        return FileExists(log_file) &&
               ReadFileBytes(log_file).find("Start Convert") != std::string::npos;
    };
    // Polls the log every 10 ms, for at most 3000 tries or about 30 seconds, until the run has
    // logged Start Convert. The signal is sent even if the wait runs out.
    for (int wait = 0; wait < 3000 && !started(); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(run.Pid(), GetParam().signal_number);
    const TProgramResult result = run.Wait();
    EXPECT_EQ(result.ExitCode, GetParam().exit_code) << result.Err;
    const std::string log = ReadFileBytes(log_file);
    // Said once, by the run, though the program's end knows of the stop too.
    EXPECT_EQ(CountOccurrences(log, "Stopped\r\n"), 1u) << log;
    EXPECT_NE(result.Err.find("Stopped"), std::string::npos) << result.Err;
    // The script of a stopped run is dropped, so none of its rows count.
    EXPECT_NE(log.find("] Total Convert Records: 0\r\n"), std::string::npos) << log;
    // No log line may report all 200000 records.
    EXPECT_EQ(log.find("200000 records"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Cases, StopSignals,
                         ::testing::Values(TSignalCase{"Interrupt", SIGINT, 130},
                                           TSignalCase{"Terminate", SIGTERM, 143},
                                           TSignalCase{"HangUp", SIGHUP, 129}),
                         [](const auto& info) { return info.param.name; });

// Help must go to standard output with exit code 0. It must list each exit code, including the
// three signal codes, and each way of giving the database password.
TEST(Help, NamesTheExitCodesAndThePasswordSources) {
    testing::TTempDir dir;
    const TProgramResult result = RunTrivanta(dir.Path(), {"--help"});
    EXPECT_EQ(result.ExitCode, 0);
    for (const char* text : {"0  ", "1  ", "2  ", "130", "143", "129", "mssql_password_file=",
                             "mssql_password=-", "TRIVANTA_MSSQL_PASSWORD"}) {
        EXPECT_NE(result.Out.find(text), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace trivanta
