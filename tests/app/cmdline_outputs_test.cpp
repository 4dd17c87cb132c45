#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "support/test_support.h"

// The built program writing SQL scripts as a user runs it: an output takes
// its name only when the run succeeded, a stopped or failed run leaves the
// previous script and its backup as they were and no temporary file, and
// paths that would overwrite an input are refused before anything is written.
namespace trivanta {
namespace {

using testing::CountOccurrences;
using testing::TTempDir;

struct TRunOptions {
    rlim_t FileSizeLimit = 0;   // bytes; 0 leaves the limit alone
    int SignalWhenPending = 0;  // sent once a temporary file appears
    std::string Folder;         // where the temporary file is watched for
};

struct TRun {
    int Status = 0;
    std::string Stderr;

    int ExitCode() const { return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1; }
    // Ended by the signal, or by the exit code of a run that stopped on it.
    bool EndedBy(int signal_number) const {
        return (WIFSIGNALED(Status) && WTERMSIG(Status) == signal_number) ||
               ExitCode() == 128 + signal_number;
    }
};

bool HasPendingFile(const std::string& folder) {
    return !ListFiles(folder, "*.tmp").empty();
}

TRun RunTrivanta(const std::vector<std::string>& arguments, const TRunOptions& options = {}) {
    TTempDir capture;
    const std::string stderr_file = capture.File("stderr");
    const pid_t child = fork();
    if (child == 0) {
        const int err = open(stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err, 2);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        if (options.FileSizeLimit > 0) {
            const rlimit limit{options.FileSizeLimit, options.FileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char*> argv{const_cast<char*>(TRIVANTA_EXE)};
        for (const auto& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(TRIVANTA_EXE, argv.data());
        _exit(127);
    }
    TRun run;
    bool signalled = options.SignalWhenPending == 0;
    while (waitpid(child, &run.Status, signalled ? 0 : WNOHANG) == 0) {
        if (HasPendingFile(options.Folder)) {
            kill(child, options.SignalWhenPending);
            signalled = true;
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    run.Stderr = ReadFileBytes(stderr_file);
    return run;
}

std::string Triples(int count, const std::string& object = "value") {
    std::string text;
    for (int index = 0; index < count; ++index) {
        text += "<http://ex.org/s" + std::to_string(index) + "> <http://ex.org/p> \"" + object +
                " " + std::to_string(index) + "\" .\n";
    }
    return text;
}

// An S-P-O session into a script of a described table: no database needed.
std::string ScriptSession(const std::string& source, const std::string& script,
                          const std::string& more = {}) {
    return "[Load]\nConvertType=RdfToTable\nSourceType=Rdf\nDestType=Table\nSourceFile=" + source +
           "\nRdfDataMode=S-P-O\nDestSchema=dbo\nLoadType=0\nSaveTo=SQL File\nSaveToSqlFile=" +
           script + "\n" +
           (more.find("DestFields=") == std::string::npos
                ? "DestFields=subject;nvarchar(400);;|predicate;nvarchar(100);;|object;nvarchar("
                  "400);;\n"
                : "") +
           (more.find("DestTable=") == std::string::npos ? "DestTable=Statements\n" : "") +
           (more.find("SqlToSqlEncoding=") == std::string::npos ? "SqlToSqlEncoding=UTF-8\n" : "") +
           more;
}

class CmdlineOutputs : public ::testing::Test {
  protected:
    // A source, a session and an earlier script with its backup.
    std::string Prepare(int triples, const std::string& more = {}) {
        FSource = FDir.Write("data.nt", Triples(triples));
        FScript = FDir.Write("out.sql", "previous");
        FDir.Write("out.sql.bak", "older");
        return FDir.Write("s.rif", ScriptSession(FSource, FScript, more));
    }
    std::string Log() const {
        return FileExists(FDir.File("run.log")) ? ReadFileBytes(FDir.File("run.log")) : "";
    }
    void ExpectPreviousScriptAndNoTemporaryFile() const {
        EXPECT_EQ(ReadFileBytes(FScript), "previous");
        EXPECT_EQ(ReadFileBytes(FScript + ".bak"), "older");
        EXPECT_FALSE(HasPendingFile(FDir.Path()));
    }

    TTempDir FDir;
    std::string FSource;
    std::string FScript;
};

TEST_F(CmdlineOutputs, SucceededRunPutsTheScriptInPlaceAndKeepsThePreviousAsBak) {
    const std::string session = Prepare(3);
    const TRun run = RunTrivanta({"session=" + session, "logfile=" + FDir.File("run.log")});
    EXPECT_EQ(run.ExitCode(), 0) << run.Stderr << Log();
    EXPECT_EQ(CountOccurrences(ReadFileBytes(FScript), "insert into [dbo].[Statements]"), 3u);
    EXPECT_EQ(ReadFileBytes(FScript + ".bak"), "previous");
    EXPECT_FALSE(HasPendingFile(FDir.Path()));
}

struct TStopCase {
    const char* name;
    int signal_number;
};

class CmdlineStops : public CmdlineOutputs, public ::testing::WithParamInterface<TStopCase> {};

// The signal arrives while the script is being written.
TEST_P(CmdlineStops, LeaveThePreviousScriptAndNoTemporaryFile) {
    const std::string session = Prepare(50000);
    TRunOptions options;
    options.SignalWhenPending = GetParam().signal_number;
    options.Folder = FDir.Path();
    const TRun run =
        RunTrivanta({"session=" + session, "logfile=" + FDir.File("run.log")}, options);
    EXPECT_TRUE(run.EndedBy(GetParam().signal_number)) << run.Status << run.Stderr;
    ExpectPreviousScriptAndNoTemporaryFile();
}

INSTANTIATE_TEST_SUITE_P(Signals, CmdlineStops,
                         ::testing::Values(TStopCase{"Interrupt", SIGINT},
                                           TStopCase{"Terminate", SIGTERM},
                                           TStopCase{"HangUp", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

// More failed rows than allowed end the loop early, as they end a database
// load: the rows before the limit are kept, in the script as in a table, and
// the bad file says why.
TEST_F(CmdlineOutputs, TooManyFailedRowsEndTheLoopWithTheBadFile) {
    const std::string session =
        Prepare(20,
                "ErrorsToAllow=2\nDestFields=subject;nvarchar(400);;|predicate;nvarchar(100);;"
                "|object;int;;\n");
    const TRun run = RunTrivanta({"session=" + session, "logfile=" + FDir.File("run.log")});
    EXPECT_EQ(run.ExitCode(), 1);
    EXPECT_NE(Log().find("Maxinum error count (2) exceeded."), std::string::npos) << Log();
    EXPECT_EQ(CountOccurrences(ReadFileBytes(FDir.File("data_bad.txt")), "\r\n"), 4u);
    EXPECT_EQ(ReadFileBytes(FScript + ".bak"), "previous");
    EXPECT_FALSE(HasPendingFile(FDir.Path()));
}

// A file-size limit fails writes as a full disk does (EFBIG, ENOSPC).
TEST_F(CmdlineOutputs, WriteFailureEndsTheRunWithOneMessageAndNoScript) {
    const std::string session = Prepare(50000);
    TRunOptions options;
    options.FileSizeLimit = 256 * 1024;
    const TRun run =
        RunTrivanta({"session=" + session, "logfile=" + FDir.File("run.log")}, options);
    const std::string log = Log();
    EXPECT_EQ(run.ExitCode(), 1) << run.Status << run.Stderr << log;
    ExpectPreviousScriptAndNoTemporaryFile();
    const std::string reason = "Cannot write file \"" + FScript + "\": File too large";
    EXPECT_GE(CountOccurrences(log + run.Stderr, reason), 1u) << log;
    EXPECT_LE(CountOccurrences(log, reason), 2u) << log;
    EXPECT_EQ(CountOccurrences(log, "Write Data Error"), 0u) << log;
    EXPECT_NE(log.find("Total Convert Records: 0"), std::string::npos) << log;
}

// A real full disk where the test may mount one (root): the script's folder
// is a 64 KiB tmpfs.
TEST_F(CmdlineOutputs, FullDiskEndsTheRunWithNoCutScript) {
    const std::string disk = FDir.File("disk");
    ForceDirectories(disk);
    if (geteuid() != 0 || mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    }
    const std::string source = FDir.Write("data.nt", Triples(20000));
    const std::string script = disk + "/out.sql";
    const std::string session = FDir.Write("s.rif", ScriptSession(source, script));
    const TRun run = RunTrivanta({"session=" + session, "logfile=" + FDir.File("run.log")});
    const bool left_nothing = ListFiles(disk, "*").empty();
    umount(disk.c_str());
    const std::string log = Log();
    EXPECT_EQ(run.ExitCode(), 1) << run.Stderr << log;
    EXPECT_TRUE(left_nothing);
    EXPECT_NE((log + run.Stderr).find("No space left on device"), std::string::npos) << log;
    EXPECT_EQ(CountOccurrences(log, "Write Data Error"), 0u) << log;
    EXPECT_NE(log.find("Total Convert Records: 0"), std::string::npos) << log;
}

// Where an output path names an input or another output, nothing is written:
// the message names both and the path.
struct TCollisionCase {
    const char* name;
    const char* script;   // SaveToSqlFile: "source", "session", "log" or a name
    const char* logfile;  // "source", "session" or "run.log"
    const char* message;  // the roles, before " are the same file: "
};

class CmdlineCollisions : public CmdlineOutputs,
                          public ::testing::WithParamInterface<TCollisionCase> {};

TEST_P(CmdlineCollisions, AreRefusedBeforeAnythingIsWritten) {
    const TCollisionCase& c = GetParam();
    FSource = FDir.Write("data.nt", Triples(3));
    const std::string session_path = FDir.File("s.rif");
    const auto resolve = [&](const std::string& name) {
        if (name == "source") {
            // Spelled another way, as a user might.
            return FDir.Path() + "/./sub/../data.nt";
        }
        if (name == "session") {
            return session_path;
        }
        return FDir.File(name == "log" ? "run.log" : name);
    };
    const std::string script = resolve(c.script);
    const std::string log = resolve(c.logfile);
    const std::string session = FDir.Write("s.rif", ScriptSession(FSource, script));
    const std::string session_text = ReadFileBytes(session);
    ForceDirectories(FDir.File("sub"));
    const TRun run = RunTrivanta({"session=" + session, "logfile=" + log});
    EXPECT_NE(run.ExitCode(), 0);
    const std::string said = run.Stderr + (c.logfile == std::string("run.log") ? Log() : "");
    EXPECT_NE(said.find(std::string(c.message) + " are the same file: "), std::string::npos)
        << said;
    EXPECT_EQ(ReadFileBytes(FSource), Triples(3));
    EXPECT_EQ(ReadFileBytes(session), session_text);
    EXPECT_TRUE(ListFiles(FDir.Path(), "*.bak").empty());
    EXPECT_FALSE(HasPendingFile(FDir.Path()));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, CmdlineCollisions,
    ::testing::Values(
        TCollisionCase{"ScriptIsTheSource", "source", "run.log",
                       "SaveToSqlFile and the source file"},
        TCollisionCase{"ScriptIsTheSession", "session", "run.log",
                       "SaveToSqlFile and the session file"},
        TCollisionCase{"ScriptIsTheLog", "log", "run.log", "logfile and SaveToSqlFile"},
        TCollisionCase{"LogIsTheSource", "out.sql", "source", "logfile and the source file"},
        TCollisionCase{"LogIsTheSession", "out.sql", "session", "logfile and the session file"},
        TCollisionCase{"ScriptIsTheBadFile", "data_bad.txt", "run.log",
                       "SaveToSqlFile and the bad file"},
        TCollisionCase{"LogIsTheBadFile", "out.sql", "data_bad.txt", "logfile and the bad file"}),
    [](const auto& info) { return std::string(info.param.name); });

// Settings that would fail late or silently are refused by name.
struct TSettingCase {
    const char* name;
    const char* keys;
    const char* message;
};

class CmdlineSettings : public CmdlineOutputs,
                        public ::testing::WithParamInterface<TSettingCase> {};

TEST_P(CmdlineSettings, AreRefusedWithTheKeyNamed) {
    const std::string session = Prepare(3, GetParam().keys);
    const TRun run = RunTrivanta({"session=" + session, "logfile=" + FDir.File("run.log")});
    EXPECT_EQ(run.ExitCode(), 1);
    EXPECT_NE((Log() + run.Stderr).find(GetParam().message), std::string::npos) << Log();
    ExpectPreviousScriptAndNoTemporaryFile();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CmdlineSettings,
    ::testing::Values(TSettingCase{"EmptyDestTable", "DestTable=\n",
                                   "DestTable is empty: the session names no destination table."},
                      TSettingCase{
                          "UnknownEncoding", "SqlToSqlEncoding=utf8\n",
                          "Unknown SqlToSqlEncoding \"utf8\"; the known names are \"ANSI\", "
                          "\"UTF-8\", \"UTF-8 + BOM\", \"Unicode\" and \"Unicode Big Endian\""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trivanta
