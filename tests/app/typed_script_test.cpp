#include <gtest/gtest.h>

#include <string>

#include "accepting_create_dialog.h"
#include "app/program_classes.h"
#include "app/rdf_to_db_factory.h"
#include "convert/convert_session.h"
#include "convert/outputers.h"
#include "convert/session_executor.h"
#include "mssql/db_object_factory.h"
#include "mssql/db_query.h"
#include "mssql/process_factories.h"
#include "mssql/sql_executor.h"
#include "mssql/table_creator_exec.h"
#include "mssql/table_info.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "support/test_support.h"
#include "test_database.h"

// Scripts from typed RDF, written without a database: the script creates
// its table from the whole file's datatypes and widths, and runs on the
// server without a failure.
namespace trivanta {
namespace {

struct TScriptRun {
    std::string Script;
    std::int64_t Rows = 0;
    std::int64_t ErrorRows = 0;
};

class TypedScript : public testing::DatabaseTest {
  protected:
    void TearDown() override {
        SetDestDBObjectFactory(nullptr);
        testing::DatabaseTest::TearDown();
    }

    // Converts an RDF file through a session into a script (offline).
    TScriptRun Convert(const std::string& source, const std::string& mode,
                       const std::string& table) {
        return ConvertSession("ConvertType=RdfToTable\nSourceType=Rdf\nSourceFile=" + source, mode,
                              table);
    }

    // The same for a folder: every file into one table.
    TScriptRun ConvertFolder(const std::string& folder, const std::string& mode,
                             const std::string& table) {
        return ConvertSession(
            "ConvertType=RdfSetToTable\nSourceType=RdfSet\nFilter=*.nt\n"
            "DataFolder=" +
                folder,
            mode, table);
    }

    TScriptRun ConvertSession(const std::string& source_lines, const std::string& mode,
                              const std::string& table) {
        const std::string script = FDir.File(table + ".sql");
        const std::string session = FDir.Write(
            table + ".rif", "[Load]\nDestType=Table\n" + source_lines + "\nRdfDataMode=" + mode +
                                "\nRdfClassType=http://example.org/xsd/Sample\nDestTable=" + table +
                                "\nLoadType=0\nSaveTo=SQL File\nSaveToSqlFile=" + script +
                                "\nSqlToSqlEncoding=UTF-8\nErrorsToAllow=100\n");
        RegisterProgramClasses();
        TRdfToDBSessionObjectFactory factory;
        auto loaded = factory.CreateSessionFromFile(session);
        TLogConvertOutputer outputer;
        TConvertSessionExecutor executor;
        executor.SetSession(loaded.get());
        executor.SetOutputer(&outputer);
        EXPECT_TRUE(executor.Execute());
        return {ReadFileBytes(script), executor.TotalRecords(),
                executor.Converter().Status().ErrorRows};
    }

    // Runs a script on the server; any failing statement raises.
    void Load(const std::string& table, const std::string& script) {
        DropTableIfExists(table);
        TUniSqlExecutor(&FConnection).Execute(script);
    }

    std::string Count(const std::string& table) {
        TDBQuery query(&FConnection);
        query.SetSql("select count(*) from " + table);
        query.Open();
        return query.Fields().at(0).AsString();
    }

    testing::TTempDir FDir;
};

std::string Statements(int short_rows, const std::string& long_value) {
    std::string text;
    for (int row = 1; row <= short_rows + 1; ++row) {
        const std::string subject = "<http://example.org/xsd/s" + std::to_string(row) + "> ";
        text += subject +
                "<http://www.w3.org/1999/02/22-rdf-syntax-ns#type> "
                "<http://example.org/xsd/Sample> .\n";
        text += subject + "<http://example.org/xsd/note> \"" +
                (row <= short_rows ? std::string("short") : long_value) + "\" .\n";
    }
    return text;
}

// Seen after 30 and after 5,000 short rows: a long value later in the file
// no longer outgrows the column the first rows suggested.
TEST_P(TypedScript, ALongValueAfterManyShortOnesFitsTheCreatedTable) {
    const std::string long_value = std::string(299, 'x') + "\\u00E9";
    for (const int short_rows : {30, 5000}) {
        for (const char* mode : {"S-P-O", "Relational"}) {
            SCOPED_TRACE(std::to_string(short_rows) + " " + mode);
            const std::string table = std::string("long_") + (mode[0] == 'S' ? "spo" : "rel");
            const TScriptRun run =
                Convert(FDir.Write("long.nt", Statements(short_rows, long_value)), mode, table);
            EXPECT_EQ(run.ErrorRows, 0);
            EXPECT_NO_THROW(Load(table, run.Script));
            EXPECT_EQ(Count(table), std::to_string(run.Rows));
        }
    }
}

// Every XSD datatype of RDF 1.1 and a few literals that do not fit theirs,
// in both data modes: the scripts match the ones beside the file, and load
// whole. A literal that does not fit its datatype refuses its Relational
// row; S-P-O objects of many datatypes are text and keep every literal.
TEST_P(TypedScript, EveryXsdDatatypeLoadsWhole) {
    const std::string data = testing::SourceDir() + "/tests/data/xsd_all";
    for (const auto& [mode, suffix, refused, rows] :
         {std::tuple{"S-P-O", "spo", 0, 79}, std::tuple{"Relational", "rel", 7, 9}}) {
        SCOPED_TRACE(mode);
        const std::string table = std::string("xsd_") + suffix;
        // A copy, so the bad file of the refused rows lands beside it.
        const TScriptRun run =
            Convert(FDir.Write("xsd_all.nt", ReadFileBytes(data + ".nt")), mode, table);
        EXPECT_EQ(run.ErrorRows, refused);
        EXPECT_EQ(run.Rows, rows - refused);
        EXPECT_EQ(run.Script, ReadFileBytes(data + "_" + suffix + ".sql"));
        EXPECT_NO_THROW(Load(table, run.Script));
        EXPECT_EQ(Count(table), std::to_string(run.Rows));
    }
}

// Later files of a folder run may hold longer texts, larger numbers or
// another datatype than the first: the script widens the columns it created
// before their rows, and loads whole.
TEST_P(TypedScript, AFolderRunsTableFitsEveryFile) {
    const auto file = [](int first, const std::string& note, const std::string& count) {
        std::string text;
        for (int row = first; row < first + 3; ++row) {
            const std::string subject = "<http://example.org/xsd/s" + std::to_string(row) + "> ";
            text += subject +
                    "<http://www.w3.org/1999/02/22-rdf-syntax-ns#type> "
                    "<http://example.org/xsd/Sample> .\n" +
                    subject + "<http://example.org/xsd/note> \"" + note + "\" .\n" + subject +
                    "<http://example.org/xsd/count> " + count + " .\n";
        }
        return text;
    };
    const std::string integer = "^^<http://www.w3.org/2001/XMLSchema#integer>";
    FDir.Write("data/a.nt", file(1, "short", "\"12\"" + integer));
    FDir.Write("data/b.nt", file(4, std::string(300, 'x'), "\"12345678901\"" + integer));
    FDir.Write("data/c.nt", file(7, "mid", "\"twelve\""));
    for (const char* mode : {"S-P-O", "Relational"}) {
        SCOPED_TRACE(mode);
        const std::string table = std::string("folder_") + (mode[0] == 'S' ? "spo" : "rel");
        const TScriptRun run = ConvertFolder(FDir.File("data"), mode, table);
        EXPECT_EQ(run.ErrorRows, 0);
        EXPECT_NE(run.Script.find("alter table"), std::string::npos);
        EXPECT_NO_THROW(Load(table, run.Script)) << run.Script;
        EXPECT_EQ(Count(table), std::to_string(run.Rows));
    }
}

// "Create New Table" types the table from the whole file as the script does,
// so the database run that follows stores every row: a long value after
// many short ones, and typed literals in their own types.
TEST_P(TypedScript, ANewTableFitsEveryValueOfTheFile) {
    const std::string table = "live_rel";
    DropTableIfExists(table);
    std::string statements = Statements(30, std::string(299, 'x') + "\\u00E9");
    statements +=
        "<http://example.org/xsd/s1> <http://example.org/xsd/flag> "
        "\"true\"^^<http://www.w3.org/2001/XMLSchema#boolean> .\n"
        "<http://example.org/xsd/s2> <http://example.org/xsd/count> "
        "\"12345678901\"^^<http://www.w3.org/2001/XMLSchema#long> .\n";
    const std::string session_file =
        FDir.Write(table + ".rif",
                   "[Load]\nConvertType=RdfToTable\nSourceType=Rdf\nDestType=Table\n"
                   "SourceFile=" +
                       FDir.Write("long.nt", statements) +
                       "\nRdfDataMode=Relational\n"
                       "RdfClassType=http://example.org/xsd/Sample\nDestSchema=dbo\n"
                       "DestTable=" +
                       table + "\nLoadType=0\nErrorsToAllow=100\n");
    TDBObjectFactory destination;
    destination.GetConnection().Settings() = FServer->Settings();
    destination.GetConnection().Connect();
    RegisterProgramClasses();
    TRdfToDBSessionObjectFactory factory;
    auto session = factory.CreateSessionFromFile(session_file);
    SetDestDBObjectFactory(&destination);

    TDestTableCreator creator(destination);
    creator.SetSourceOptions(&session->GetSourceOptions());
    auto dialog = std::make_unique<testing::TAcceptingCreateDialog>(table);
    const testing::TAcceptingCreateDialog& shown = *dialog;
    creator.Command().SetDialog(std::move(dialog));
    ASSERT_TRUE(creator.Execute());
    EXPECT_EQ(shown.Proposed.Value("note"), "nvarchar(300)");
    EXPECT_EQ(shown.Proposed.Value("flag"), "bit");
    EXPECT_EQ(shown.Proposed.Value("count"), "bigint");

    TLogConvertOutputer outputer;
    TConvertSessionExecutor executor;
    executor.SetSession(session.get());
    executor.SetOutputer(&outputer);
    EXPECT_TRUE(executor.Execute());
    EXPECT_EQ(executor.Converter().Status().ErrorRows, 0);
    EXPECT_EQ(Count(table), "31");
}

INSTANTIATE_TEST_SUITE_P(Servers, TypedScript, TRIVANTA_DATABASE_BACKENDS);

}  // namespace
}  // namespace trivanta
