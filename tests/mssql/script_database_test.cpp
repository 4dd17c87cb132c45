/*
 * Runs the SQL scripts the program writes against a live server for each backend and reads the
 * results back with single-value queries. ConvertAndRun turns session keys and tab-separated rows
 * into a script file and executes it. When the table already exists, ConfigureDestination is
 * called first and publishes a connected factory so the conversion describes that table. Without
 * it, the script creates the table itself. TearDown clears the published factory in either case.
 */
#include <gtest/gtest.h>

#include <string>

#include "mssql/db_object_factory.h"
#include "mssql/db_query.h"
#include "mssql/process_factories.h"
#include "mssql/sql_executor.h"
#include "mssql/table_dest_options.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/strings.h"
#include "script_test_support.h"
#include "support/test_support.h"
#include "test_database.h"

// The scripts the program writes run on the server and leave the rows the
// source held; with a database configured the table is described by it.
namespace trivanta {
namespace {

using testing::DatabaseTest;

class ScriptOnServer : public DatabaseTest {
  protected:
    void TearDown() override { SetDestDBObjectFactory(nullptr); }

    std::string Query(const std::string& sql) {
        TDBQuery query(&FConnection);
        // Parameter checking is off so that query text holding a colon, such as N'ex:c', is sent
        // as written.
        query.SetParamCheck(false);
        query.SetSql(sql);
        query.Open();
        const TDBField& field = query.Fields().at(0);
        // Only the first column of the first row is read; NULL becomes <null> so tests can tell it
        // from an empty string.
        return field.IsNull() ? "<null>" : field.AsString();
    }

    // Converts rows through session keys into a script and runs it.
    void ConvertAndRun(const std::string& keys, const std::string& rows) {
        TIniFile ini("");
        // The keys get a section header and SaveTo=SQL File, so every call writes a script instead
        // of loading directly.
        ini.SetText("[Load]\n" + keys + "\nSaveTo=SQL File\n");
        TTableDestOptions options;
        options.LoadFromFile(ini, "Load");
        options.TableOptions().SqlFile = FTemp.File("out.sql");
        // The conversion must report 0 before the script is run.
        EXPECT_EQ(testing::RunScriptDestination(options, testing::ReadSourceRows(rows)), 0);
        SetDestDBObjectFactory(nullptr);
        TUniSqlExecutor(&FConnection).Execute(ReadFileBytes(FTemp.File("out.sql")));
    }

    // The destination database as the application publishes it.
    void ConfigureDestination() {
        FFactory = std::make_unique<TDBObjectFactory>();
        FFactory->GetConnection().Settings() = FServer->Settings();
        FFactory->GetConnection().Connect();
        SetDestDBObjectFactory(FFactory.get());
    }

    testing::TTempDir FTemp;
    std::unique_ptr<TDBObjectFactory> FFactory;
};

TEST_P(ScriptOnServer, OfflineScriptCreatesTheTableAndKeepsEveryCharacter) {
    DropTableIfExists("[dbo].[script people]");
    // The table name holds a blank, and the rows hold a quote, non-Latin text, two date layouts,
    // text shaped like a parameter, an empty date and N/A in a number column.
    ConvertAndRun("DestSchema=dbo\nDestTable=script people\nLoadType=0",
                  "subject\tlabel\tborn\tcount\n"
                  "ex:a\tO'Brien\t2021-03-05\t12\n"
                  "ex:b\tΕλλάδα 日本 ☃\t05/03/2021 10:20:30\t-7\n"
                  "ex:c\t:p_born_0\t\tN/A\n");
    EXPECT_EQ(Query("select count(*) from [dbo].[script people]"), "3");
    EXPECT_EQ(Query("select label from [dbo].[script people] where subject=N'ex:b'"),
              "Ελλάδα 日本 ☃");
    EXPECT_EQ(Query("select label from [dbo].[script people] where subject=N'ex:c'"), ":p_born_0");
    EXPECT_EQ(Query("select count from [dbo].[script people] where subject=N'ex:b'"), "-7");
    // 05/03/2021 is read day first, giving 2021-03-05, the same day as row ex:a.
    EXPECT_EQ(Query("select convert(varchar(10),born,120) from [dbo].[script people] where "
                    "subject=N'ex:b'"),
              "2021-03-05");
    // An empty date becomes NULL.
    EXPECT_EQ(Query("select born from [dbo].[script people] where subject=N'ex:c'"), "<null>");
}

TEST_P(ScriptOnServer, DescribedTableTakesUpdatesAndUpserts) {
    DropTableIfExists("[dbo].[script_t]");
    FConnection.ExecSql(
        "create table [dbo].[script_t] (ID int not null primary key, Name nvarchar(20) null, "
        "Active bit null, Amount decimal(10,2) null)");
    FConnection.ExecSql("insert into [dbo].[script_t] values (1, N'old', 0, 1)");
    ConfigureDestination();
    // Row 1 already exists and is updated by ID, while row 2 is new, so the count becomes 2.
    ConvertAndRun("DestSchema=dbo\nDestTable=script_t\nLoadType=3\nUpdateKey=ID",
                  "ID\tName\tActive\tAmount\n"
                  "1\tAnn's\tyes\t1,234.50\n"
                  "2\tBob\tN/A\t\n");
    EXPECT_EQ(Query("select count(*) from [dbo].[script_t]"), "2");
    EXPECT_EQ(Query("select Name from [dbo].[script_t] where ID=1"), "Ann's");
    // yes becomes bit 1, and 1,234.50 with its thousands separator becomes 1234.5; an empty Amount
    // becomes NULL.
    EXPECT_EQ(Query("select convert(int,Active) from [dbo].[script_t] where ID=1"), "1");
    EXPECT_EQ(Query("select count(*) from [dbo].[script_t] where ID=1 and Amount=1234.5"), "1");
    EXPECT_EQ(Query("select Amount from [dbo].[script_t] where ID=2"), "<null>");
}

// Control characters, NUL included, reach the table as they were: the script
// writes them as nchar(n), never raw.
TEST_P(ScriptOnServer, ControlCharactersArriveAsTheyWere) {
    DropTableIfExists("[dbo].[script_control]");
    const std::string value("a\0b\x01\x1F\x7F\tc\x1B", 10);
    ConvertAndRun("DestSchema=dbo\nDestTable=script_control\nLoadType=0",
                  "subject\tlabel\nex:a\t" + ReplaceAll(value, "\t", "") + "\n");
    const std::string stored = ReplaceAll(value, "\t", "");
    // The script file itself holds no NUL byte.
    EXPECT_EQ(ReadFileBytes(FTemp.File("out.sql")).find('\0'), std::string::npos);
    EXPECT_EQ(Query("select len(label) from [dbo].[script_control]"),
              std::to_string(stored.size()));
    EXPECT_EQ(Query("select label from [dbo].[script_control]"), stored);
}

// A value longer than its column is refused by the server, never cut.
TEST_P(ScriptOnServer, LongTextIsRefusedNotCut) {
    DropTableIfExists("[dbo].[script_short]");
    FConnection.ExecSql("create table [dbo].[script_short] (Code nvarchar(3) null)");
    ConfigureDestination();
    EXPECT_ANY_THROW(
        ConvertAndRun("DestSchema=dbo\nDestTable=script_short\nLoadType=0", "Code\nabcdef\n"));
    // The failed insert leaves the table empty, so no shortened row was stored.
    EXPECT_EQ(Query("select count(*) from [dbo].[script_short]"), "0");
}

INSTANTIATE_TEST_SUITE_P(Backends, ScriptOnServer, TRIVANTA_DATABASE_BACKENDS);

}  // namespace
}  // namespace trivanta
