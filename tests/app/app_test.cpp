/*
 * Checks the application layer in two ways: by calling its helpers and singleton accessors
 * directly, and by running the built executable through popen and inspecting its exit code,
 * printed output and written files. The end-to-end tests copy an example session, rewrite its
 * relative paths into a temporary folder with ReplaceAll, run it, then read back the script and
 * log. The singleton tests depend on order: the accessor test expects no instance yet, and the
 * instance test frees what it builds so later tests start with none.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <sys/wait.h>

#include <cstdio>

#include "app/app.h"
#include "app/trivanta_app.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/strings.h"
#include "support/test_support.h"

namespace trivanta {
namespace {

// One row of the name table: name labels the generated test, given is the path passed to
// MakeAppName, and expected is its answer.
struct TNameCase {
    const char* name;
    const char* given;
    const char* expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TNameCase& param, std::ostream* out) {
    *out << param.name;
}

class AppNames : public ::testing::TestWithParam<TNameCase> {};

// Going by the cases, the directory part is dropped and one lowercase ".exe" is removed:
// "Trivanta.EXE" comes back whole, and "a.exe.exe" loses only one suffix.
TEST_P(AppNames, DropTheFirstLowerCaseExe) {
    EXPECT_EQ(MakeAppName(GetParam().given), GetParam().expected);
}

// The last argument turns each case's name into the test's suffix, so a failure reads as
// Cases/AppNames.DropTheFirstLowerCaseExe/Plain rather than an index.
INSTANTIATE_TEST_SUITE_P(Cases, AppNames,
                         ::testing::Values(TNameCase{"Plain", "/usr/bin/trivanta", "trivanta"},
                                           TNameCase{"Exe", "C/Trivanta.exe", "Trivanta"},
                                           TNameCase{"UpperExeKept", "Trivanta.EXE",
                                                     "Trivanta.EXE"},
                                           TNameCase{"FirstOnly", "a.exe.exe", "a.exe"}),
                         [](const auto& info) { return info.param.name; });

// Only the exact short names map to kind keys; lowercase "sql" comes back unchanged, so any other
// spelling passes through as given.
TEST(App, DatabaseShortNamesBecomeKindKeys) {
    EXPECT_EQ(NormalizeDBTypeKey("Sql"), "MsSql");
    EXPECT_EQ(NormalizeDBTypeKey("PG"), "Postgres");
    EXPECT_EQ(NormalizeDBTypeKey("My"), "Mysql");
    EXPECT_EQ(NormalizeDBTypeKey("Ora"), "Oracle");
    EXPECT_EQ(NormalizeDBTypeKey("Mdb"), "Access");
    EXPECT_EQ(NormalizeDBTypeKey("sql"), "sql");
}

// message runs an accessor and returns the runtime_error text, or "no exception" when nothing is
// thrown, so a missing throw shows as a failed comparison; an exception of another type escapes
// and fails the test.
TEST(App, AccessorsRaiseBeforeTheSingletonExists) {
    const auto message = [](auto accessor) {
        try {
            accessor();
        } catch (const std::runtime_error& error) {
            return std::string(error.what());
        }
        return std::string("no exception");
    };
    EXPECT_EQ(message([] { TApp::GetInstance(); }), "TApp not create.");
    EXPECT_EQ(message([] { TConvertApp::GetInstance(); }), "TConvertApp not create.");
    EXPECT_EQ(message([] { TDBConvertApp::GetInstance(); }), "TDBConvertApp not create.");
}

// The second GetInstance call, with other arguments, must return the first object, so arguments
// only matter on first construction; the "session=" argument is what makes command-line mode.
// FreeInstance has to run here so that HasInstance is false afterwards.
TEST(App, TheSingletonIsBuiltOnceAndReachableThroughEveryLayer) {
    TTrivanta& app = TTrivanta::GetInstance("/opt/Trivanta.exe", {"session=x.rif"});
    EXPECT_EQ(&TTrivanta::GetInstance("other", {}), &app);
    EXPECT_EQ(&TDBConvertApp::GetInstance(), &app);
    EXPECT_EQ(app.AppName(), "Trivanta");
    EXPECT_TRUE(app.IsCommandLineMode());
    const std::string info = app.GetSystemInfo();
    // The system information lines are expected to be separated by CRLF.
    EXPECT_NE(info.find("\r\nSystem Language: "), std::string::npos);
    EXPECT_NE(info.find("\r\nSystem Decimal Separator: "), std::string::npos);
    TTrivanta::FreeInstance();
    EXPECT_FALSE(TApp::HasInstance());
}

// A window mode that only logs, to see where window-mode errors go.
class TLoggingWindowApp : public TApp {
  public:
    TLoggingWindowApp() : TApp("trivanta", {}) {}
    // Logs one error and one info entry, then asks for a report; Run must hand back this method's
    // 7 unchanged.
    int RunWindow() override {
        GlobalLog().Error("window failure");
        GlobalLog().Info("window chatter");
        ReportErrorsIfAny("errors happened");
        return 7;
    }
};

// ShowReport is replaced so the report text is captured instead of shown; the log must hold the
// error entry with its "[error]" tag and tab, and must leave out the info entry.
TEST(App, WindowModeErrorsGoToTheExceptionLogOfTheTrivantaFolder) {
    TLoggingWindowApp app;
    std::string reported;
    app.ShowReport = [&](const std::string& text) { reported = text; };
    EXPECT_EQ(app.Run(), 7);
    EXPECT_EQ(reported, "errors happened");
    const std::string log = ReadFileBytes(GetDataFolder("Trivanta") + "exception.log");
    EXPECT_NE(log.find("] [error]\twindow failure\r\n"), std::string::npos);
    EXPECT_EQ(log.find("window chatter"), std::string::npos);
}

// Runs the built program through the shell with stderr merged into stdout, reads the pipe to its
// end before pclose so the child never blocks on a full pipe, and returns the status decoded by
// WEXITSTATUS; output, when given, receives everything printed.
int RunProgram(const std::string& arguments, std::string* output = nullptr) {
    FILE* pipe = popen((std::string(TRIVANTA_EXE) + " " + arguments + " 2>&1").c_str(), "r");
    std::string text;
    char buffer[4096];
    while (std::size_t read = fread(buffer, 1, sizeof buffer, pipe)) {
        text.append(buffer, read);
    }
    const int status = pclose(pipe);
    if (output != nullptr) {
        *output = text;
    }
    return WEXITSTATUS(status);
}

// --help and --version succeed with 0, and a session file that cannot be read gives a nonzero
// code.
TEST(App, ExitCodeSaysWhetherWhatWasAskedSucceeded) {
    std::string output;
    EXPECT_EQ(RunProgram("--help", &output), 0);
    EXPECT_NE(output.find("Usage: trivanta"), std::string::npos);
    EXPECT_EQ(RunProgram("--version", &output), 0);
    EXPECT_EQ(output, "Trivanta " TRIVANTA_VERSION_FOR_TESTS "\n");
    EXPECT_NE(RunProgram("session=/nonexistent/x.rif"), 0);
}

// The example session names its files relative to the source tree; both paths are made absolute,
// with the script redirected into the temporary folder, so the run writes a script, needs no
// database and leaves the examples alone.
TEST(App, ExampleSessionBecomesAScriptWithoutADatabase) {
    testing::TTempDir dir;
    std::string session = ReadFileBytes(testing::SourceDir() + "/examples/people.rif");
    session = ReplaceAll(session, "SourceFile=examples/people.nt",
                         "SourceFile=" + testing::SourceDir() + "/examples/people.nt");
    session = ReplaceAll(session, "SaveToSqlFile=examples/out/people.sql",
                         "SaveToSqlFile=" + dir.File("people.sql"));
    const auto file = dir.Write("people.rif", session);
    EXPECT_EQ(RunProgram("session=" + file + " logfile=" + dir.File("run.log")), 0);
    const std::string script = ReadFileBytes(dir.File("people.sql"));
    EXPECT_TRUE(script.starts_with("create table [dbo].[People] (")) << script;
    EXPECT_NE(script.find("N'Z\xC3\xBCrich,Bahnhofstrasse 1'"), std::string::npos) << script;
    EXPECT_NE(script.find("N'Bob \"the builder\" Jones'"), std::string::npos) << script;
    // The log's total confirms that both people rows were converted.
    EXPECT_NE(ReadFileBytes(dir.File("run.log")).find("] Total Convert Records: 2\r\n"),
              std::string::npos);
}

// The same people data in four RDF syntaxes; MoveFiles is switched on and the target folder
// created by ForceDirectories before the run, and the moved file must then be gone from the data
// folder.
TEST(App, FolderSessionConvertsEveryFileIntoOneScriptAndMovesThem) {
    testing::TTempDir dir;
    for (const char* name : {"people.nt", "people.ttl", "people.rdf", "people.jsonld"}) {
        dir.Write(std::string("data/") + name,
                  ReadFileBytes(testing::SourceDir() + "/examples/folder/" + name));
    }
    std::string session = ReadFileBytes(testing::SourceDir() + "/examples/folder.rin");
    session = ReplaceAll(session, "DataFolder=examples/folder", "DataFolder=" + dir.File("data"));
    session = ReplaceAll(session, "MoveFiles=0", "MoveFiles=1");
    session = ReplaceAll(session, "MoveToFolder=", "MoveToFolder=" + dir.File("done"));
    session = ReplaceAll(session, "SaveToSqlFile=examples/out/folder.sql",
                         "SaveToSqlFile=" + dir.File("all.sql"));
    const auto file = dir.Write("folder.rin", session);
    ForceDirectories(dir.File("done"));
    EXPECT_EQ(RunProgram("session=" + file + " logfile=" + dir.File("run.log")), 0);
    const std::string script = ReadFileBytes(dir.File("all.sql"));
    EXPECT_TRUE(script.starts_with("create table [dbo].[Statements] (")) << script;
    // All four files together must yield 35 insert statements in one script.
    EXPECT_EQ(testing::CountOccurrences(script, "insert into"), 35u);
    EXPECT_NE(ReadFileBytes(dir.File("run.log")).find("] Succeeded 4 files\r\n"),
              std::string::npos);
    EXPECT_TRUE(FileExists(dir.File("done/people.ttl")));
    EXPECT_FALSE(FileExists(dir.File("data/people.ttl")));
}

// The literal claims xsd:date for the 30th of February, which is no date, so the row fails
// conversion instead of being stored; the run must end nonzero, log one unconvertible row, and
// write that row to bad_bad.txt, named after the session's source file.
TEST(App, ASessionThatLosesRowsEndsWithAFailureCode) {
    testing::TTempDir dir;
    dir.Write("bad.nt",
              "<http://a> <http://b> \"2021-02-30\"^^<http://www.w3.org/2001/XMLSchema#date> .\n");
    const auto file = dir.Write(
        "bad.rif", "[Load]\nConvertType=RdfToTable\nSourceType=Rdf\nDestType=Table\nSourceFile=" +
                       dir.File("bad.nt") + "\nRdfDataMode=S-P-O\nDestTable=T\nSaveTo=SQL File\n" +
                       "SaveToSqlFile=" + dir.File("t.sql") +
                       "\nDestFields=subject;nvarchar(255);;|predicate;nvarchar(255);;|object;date;"
                       "yyyy-mm-dd;\n");
    EXPECT_NE(RunProgram("session=" + file + " logfile=" + dir.File("run.log")), 0);
    EXPECT_NE(ReadFileBytes(dir.File("run.log")).find("1 rows can not convert."), std::string::npos)
        << ReadFileBytes(dir.File("run.log"));
    EXPECT_TRUE(FileExists(dir.File("bad_bad.txt")));
}

// An RDF file through a session into a script, compared byte for byte with
// the script beside the session in tests/data.
class GoldenScript : public ::testing::TestWithParam<const char*> {};

// The @EXAMPLES@ and @OUT@ placeholders in the stored session become the example folder and a
// temporary script path, so the expected .sql file can be compared byte for byte.
TEST_P(GoldenScript, MatchesTheExpectedScript) {
    testing::TTempDir dir;
    const std::string data = testing::SourceDir() + "/tests/data/" + GetParam();
    std::string session = ReadFileBytes(data + ".rif");
    session = ReplaceAll(session, "@EXAMPLES@", testing::SourceDir() + "/examples");
    session = ReplaceAll(session, "@OUT@", dir.File("out.sql"));
    const auto file = dir.Write("s.rif", session);
    EXPECT_EQ(RunProgram("session=" + file + " logfile=" + dir.File("run.log")), 0);
    EXPECT_EQ(ReadFileBytes(dir.File("out.sql")), ReadFileBytes(data + ".sql"));
}

// substr(7) drops the "people_" prefix, naming the tests rel and spo.
INSTANTIATE_TEST_SUITE_P(People, GoldenScript, ::testing::Values("people_rel", "people_spo"),
                         [](const auto& info) { return std::string(info.param).substr(7); });

}  // namespace
}  // namespace trivanta
