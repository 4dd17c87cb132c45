/*
 * Runs the built executable against the test server from DatabaseFixture, then reads the table
 * back through the fixture's FConnection with Rows and Count. CmdlineDB recreates a people table
 * for each test, builds session text with Session and TargetDBSection, and runs it with
 * RunSession, which answers the run's log. Logon comes either from the session's [TargetDB]
 * section, with an encrypted password, or from command-line arguments. Every test is instantiated
 * once for each backend it is given.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "mssql/db_connection.h"
#include "mssql/db_query.h"
#include "mssql/password_crypt.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "support/test_support.h"
#include "test_database.h"

// The built program against the test server, as a user runs it: sessions
// into tables, a folder into one table, and a SQL script.
namespace trivanta {
namespace {

using testing::TBackend;
using TRows = std::vector<std::vector<std::string>>;

// Drains the merged output without keeping it, so the child cannot block on a full pipe; only the
// exit status is returned.
int RunProgram(const std::string& arguments) {
    FILE* pipe = popen((std::string(TRIVANTA_EXE) + " " + arguments + " 2>&1").c_str(), "r");
    char buffer[4096];
    while (fread(buffer, 1, sizeof buffer, pipe) > 0) {
    }
    return WEXITSTATUS(pclose(pipe));
}

// People in N-Triples: one subject per row of the Relational mode, with the
// columns subject, type, code, amount, born, active, name.
std::string PeopleTriples(int first, int last, const std::string& name_prefix = "Name ") {
    // Each id yields six statements. Born is day id % 28 + 1, zero-padded below 10, so id 2 gives
    // "2001-02-03" and id 27 gives "2001-02-28". Amount is "<id>.25", and active is true for even
    // ids; code 2 therefore reads "2.25 2001-02-03 1".
    std::string text;
    for (int id = first; id <= last; ++id) {
        const std::string subject = "<http://ex.org/p/" + std::to_string(id) + "> ";
        text += subject +
                "<http://www.w3.org/1999/02/22-rdf-syntax-ns#type> <http://ex.org/Person> .\n";
        text += subject + "<http://ex.org/code> \"" + std::to_string(id) + "\" .\n";
        text += subject + "<http://ex.org/amount> \"" + std::to_string(id) + ".25\" .\n";
        text += subject + "<http://ex.org/born> \"2001-02-" + (id % 28 < 9 ? "0" : "") +
                std::to_string(id % 28 + 1) + "\" .\n";
        text += subject + "<http://ex.org/active> \"" + (id % 2 == 0 ? "true" : "false") + "\" .\n";
        text += subject + "<http://ex.org/name> \"" + name_prefix + std::to_string(id) + "\" .\n";
    }
    return text;
}

class CmdlineDB : public testing::DatabaseFixture {
  protected:
    // A skipped fixture returns before any table is made.
    void SetUp() override {
        DatabaseFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        CreatePeople("identity primary key");
    }

    // The columns of the Relational rows, with code as the table's key.
    void CreatePeople(const std::string& code_key, const std::string& more = {}) {
        DropTableIfExists("people");
        FConnection.ExecSql(
            "create table people (subject nvarchar(255), type nvarchar(255), code int " + code_key +
            ", amount decimal(18,2), born date, active bit, name nvarchar(100) "
            "unique" +
            more + ")");
    }

    std::string LogonArguments() const { return testing::LogonArguments(FServer->Settings()); }

    // The [TargetDB] section of a session made for a batch run.
    std::string TargetDBSection() const {
        const TConnectionSettings& s = FServer->Settings();
        return "[TargetDB]\nServer=" + s.Server + "\nPort=" + std::to_string(s.Port) +
               "\nAuthentication=SQL Server Authentication\nUsername=" + s.Username +
               "\nDatabase=" + s.Database +
               "\nSavePassword=1\nPasswordEncrypted=1\nPassword=" + EncryptPassword(s.Password) +
               "\n" + (s.Driver.empty() ? "" : "Driver=" + s.Driver + "\n");
    }

    // A DataFolder key switches to the folder convert and source types. Relational mode is added
    // only when more sets no RdfDataMode, so more can override it, and UpdateKey=code serves the
    // Update and Upsert load types.
    std::string Session(const std::string& source_key, const std::string& source, int load_type,
                        const std::string& more = {}) {
        const bool folder = source_key == "DataFolder";
        return "[Load]\nConvertType=" + std::string(folder ? "RdfSetToTable" : "RdfToTable") +
               "\nSourceType=" + (folder ? "RdfSet" : "Rdf") + "\nDestType=Table\n" + source_key +
               "=" + source + "\n" +
               (more.find("RdfDataMode=") == std::string::npos ? "RdfDataMode=Relational\n" : "") +
               "RdfClassType=http://ex.org/Person\nDestSchema=dbo\n"
               "DestTable=people\nLoadType=" +
               std::to_string(load_type) + "\nUpdateKey=code\nSaveTo=Database Table\n" + more;
    }

    // Runs a one-file session; answers the log.
    std::string RunSession(const std::string& triples, int load_type, bool logon_in_session) {
        const std::string source = FDir.Write("people.nt", triples);
        const std::string session =
            FDir.Write("people.rif", Session("SourceFile", source, load_type) +
                                         (logon_in_session ? TargetDBSection() : ""));
        const std::string log = FDir.File("run.log");
        DeleteFileIfExists(log);
        RunProgram("session=" + session + " logfile=" + log +
                   (logon_in_session ? "" : " " + LogonArguments()));
        return FileExists(log) ? ReadFileBytes(log) : std::string();
    }

    // Returns every value as text, with "NULL" for null fields.
    TRows Rows(const std::string& sql) {
        TDBQuery query(&FConnection);
        query.SetSql(sql);
        TRows rows;
        for (query.Open(); !query.Eof(); query.Next()) {
            rows.emplace_back();
            for (const TDBField& field : query.Fields()) {
                rows.back().push_back(field.IsNull() ? "NULL" : field.AsString());
            }
        }
        return rows;
    }
    // Answers count(*) as text, so it compares directly with the expected strings.
    std::string Count(const std::string& where = "1=1") {
        return Rows("select count(*) from people where " + where)[0][0];
    }
    // Looks in sys.identity_columns for an identity column on people. If there is one, the insert
    // is wrapped in identity_insert on and off, because otherwise the server refuses an explicit
    // code.
    void Insert(int code, const std::string& name) {
        const bool identity =
            Rows(
                "select count(*) from sys.identity_columns c join sys.objects o "
                "on o.object_id = c.object_id where o.name = 'people'")[0][0] != "0";
        const std::string insert =
            "insert into people (code, name) values (" + std::to_string(code) + ", '" + name + "')";
        FConnection.ExecSql(identity ? "set identity_insert people on; " + insert +
                                           "; set identity_insert people off"
                                     : insert);
    }

    // A temporary folder per test for sources, sessions and logs.
    testing::TTempDir FDir;
};

// Updating a table names every written column but the key, so Update and
// Upsert write a table whose key is no identity column.
struct TLoadCase {
    const char* name;
    int load_type;
    const char* code_key;
    const char* rows_after;   // count(*) of people
    const char* named_after;  // rows whose name starts with "Name "
    const char* code_2;       // amount, born and active of code 2 afterwards
};

class CmdlineLoadTypes : public CmdlineDB,
                         public ::testing::WithParamInterface<std::tuple<TBackend, TLoadCase>> {
  protected:
    TBackend Backend() const override { return std::get<0>(GetParam()); }
};

// Codes 1..2 exist as "old" rows; the source holds codes 2..4.
TEST_P(CmdlineLoadTypes, WriteTheSourceAsTheLoadTypeSays) {
    const TLoadCase& c = std::get<1>(GetParam());
    CreatePeople(c.code_key);
    Insert(1, "old 1");
    Insert(2, "old 2");
    const std::string log = RunSession(PeopleTriples(2, 4), c.load_type, true);
    EXPECT_EQ(Count(), c.rows_after) << log;
    EXPECT_EQ(Count("name like 'Name %'"), c.named_after) << log;
    const TRows code_2 = Rows("select amount, born, active from people where code = 2");
    ASSERT_EQ(code_2.size(), 1u);
    EXPECT_EQ(JoinText(code_2[0], " "), c.code_2);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, CmdlineLoadTypes,
    ::testing::Combine(
        ::testing::Values(TBackend::Standin, TBackend::RealServer),
        ::testing::Values(
            TLoadCase{"Append", 0, "identity primary key", "4", "2", "NULL NULL NULL"},
            TLoadCase{"Replace", 1, "identity primary key", "3", "3", "2.25 2001-02-03 1"},
            TLoadCase{"Update", 2, "primary key", "2", "1", "2.25 2001-02-03 1"},
            TLoadCase{"Upsert", 3, "primary key", "4", "3", "2.25 2001-02-03 1"})),
    [](const auto& info) {
        // Names combine backend and case, e.g. RealServerUpsert.
        return std::string(std::get<0>(info.param) == TBackend::Standin ? "Standin"
                                                                        : "RealServer") +
               std::get<1>(info.param).name;
    });

class CmdlineRuns : public CmdlineDB, public ::testing::WithParamInterface<TBackend> {
  protected:
    TBackend Backend() const override { return GetParam(); }
};

// Rows named "Name 1005" and "Name 1010" already exist, so the unique name refuses those two
// source rows. The table then holds 2 + 2498 = 2500 rows, and the refused rows go to
// people_bad.txt.
TEST_P(CmdlineRuns, ArrayBatchesWithTwoRefusedRowsLeaveTheRestInTheTable) {
    Insert(1005, "Name 1005");
    Insert(1010, "Name 1010");
    const std::string log = RunSession(PeopleTriples(1, 2500), 0, false);
    EXPECT_EQ(Count(), "2500");
    EXPECT_NE(log.find("Write error at index:  1005 1010"), std::string::npos) << log;
    EXPECT_NE(log.find("Total Convert Records: 2498"), std::string::npos) << log;
    const std::string bad = ReadFileBytes(FDir.File("people_bad.txt"));
    EXPECT_NE(bad.find("N'Name 1005'"), std::string::npos) << bad;
    EXPECT_NE(bad.find("N'Name 1010'"), std::string::npos);
}

// An extra timestamp column must make the server error appear in the log, with no rows written.
TEST_P(CmdlineRuns, TimestampTableRefusesTheLoad) {
    CreatePeople("primary key", ", ts timestamp");
    const std::string log = RunSession(PeopleTriples(1, 3), 0, true);
    EXPECT_NE(log.find("Cannot insert an explicit value into a timestamp column."),
              std::string::npos)
        << log;
    EXPECT_EQ(Count(), "0");
}

// A folder session writes one row per statement of every file.
TEST_P(CmdlineRuns, FolderSessionWritesEveryFileIntoOneTable) {
    DropTableIfExists("people");
    FConnection.ExecSql(
        "create table people (subject nvarchar(255), predicate nvarchar(100), object "
        "nvarchar(255))");
    const std::string folder = FDir.File("data");
    ForceDirectories(folder);
    WriteFileBytes(folder + "/a.nt", PeopleTriples(1, 3));
    WriteFileBytes(folder + "/b.nt", PeopleTriples(4, 5));
    const std::string session = FDir.Write(
        "people.rin",
        Session("DataFolder", folder, 0, "Filter=*.nt\nRdfDataMode=S-P-O\n") + TargetDBSection());
    const std::string log = FDir.File("run.log");
    RunProgram("session=" + session + " logfile=" + log);
    EXPECT_EQ(Count(), "30") << (FileExists(log) ? ReadFileBytes(log) : "no log");
    EXPECT_EQ(Rows("select object from people where subject = 'http://ex.org/p/5' and "
                   "predicate = 'name'"),
              TRows{{"Name 5"}});
}

// "sql" and "dest_sql" run on the destination; this program has no source
// database for "source_sql".
TEST_P(CmdlineRuns, SqlScriptRunsOnTheDestination) {
    const std::string script =
        FDir.Write("setup.sql",
                   "create table t_script (id int);\ninsert into t_script values (1);\n"
                   "insert into t_script values (2);\n");
    for (const char* argument : {"sql", "dest_sql", "source_sql"}) {
        SCOPED_TRACE(argument);
        DropTableIfExists("t_script");
        const std::string log = FDir.File(std::string(argument) + ".log");
        RunProgram(std::string(argument) + "=" + script + " logfile=" + log + " " +
                   LogonArguments());
        const std::string text = ReadFileBytes(log);
        // The destination-only program must log the parameter message, and t_script must not
        // exist, so the count query throws.
        if (std::string(argument) == "source_sql") {
            EXPECT_NE(text.find("can not execute sql file, check your parameter "
                                "sql/source_sql/dest_sql."),
                      std::string::npos)
                << text;
            EXPECT_THROW(Rows("select count(*) from t_script"), std::exception);
            continue;
        }
        EXPECT_EQ(Rows("select count(*) from t_script"), TRows{{"2"}});
        EXPECT_NE(text.find("start execute sql."), std::string::npos) << text;
        EXPECT_NE(text.find("end execute sql."), std::string::npos);
    }
    DropTableIfExists("t_script");
}

// The README's own command has a user name and no mssql_auth: that is a SQL
// Server login, with the password from any of its sources.
TEST_P(CmdlineRuns, AUserNameWithoutAuthIsASqlServerLoginWhereverThePasswordComesFrom) {
    const std::string password = FServer->Settings().Password;
    const std::string logon =
        ReplaceAll(LogonArguments(), " mssql_password='" + password + "' mssql_auth=server", "");
    ASSERT_EQ(logon.find("mssql_auth"), std::string::npos);
    const std::string password_file = FDir.Write("pw.txt", password + "\n");
    const std::string script = FDir.Write("setup.sql", "create table t_script (id int);\n");
    const std::vector<std::tuple<std::string, std::string, std::string>> sources = {
        {"argument", "", " mssql_password='" + password + "'"},
        {"environment", "TRIVANTA_MSSQL_PASSWORD='" + password + "' ", ""},
        {"file", "", " mssql_password_file=" + password_file},
        {"input", "echo '" + password + "' | ", " mssql_password=-"}};
    for (const auto& [name, before, after] : sources) {
        SCOPED_TRACE(name);
        DropTableIfExists("t_script");
        const std::string command =
            before + TRIVANTA_EXE + " dest_sql=" + script + " " + logon + after + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[4096];
        std::string output;
        while (std::size_t read = fread(buffer, 1, sizeof buffer, pipe)) {
            output.append(buffer, read);
        }
        EXPECT_EQ(WEXITSTATUS(pclose(pipe)), 0) << output;
        EXPECT_EQ(Rows("select count(*) from t_script"), TRows{{"0"}});
    }
    DropTableIfExists("t_script");
}

// TRIVANTA_DATABASE_BACKENDS supplies the backends each run uses.
INSTANTIATE_TEST_SUITE_P(Servers, CmdlineRuns, TRIVANTA_DATABASE_BACKENDS);

}  // namespace
}  // namespace trivanta
