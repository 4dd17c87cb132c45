/*
 * Integration tests for creating SQL Server tables, run once for each database backend through the
 * writer fixture, and two plain unit tests of column naming and type mapping. The first
 * parameterized test builds a table definition with an identity key, a default and a unique index,
 * runs it, and then checks that rerunning it against an existing table fails before any index is
 * created. The second creates a table for a typed CSV source through the destination creator, with
 * a dialog double that accepts the proposed columns. The plain tests check the names proposed for
 * empty and duplicate source columns, and the server types mapped from field types.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "accepting_create_dialog.h"
#include "mssql/db_dictionary.h"
#include "mssql/db_object_factory.h"
#include "mssql/sql_executor.h"
#include "mssql/table_creator.h"
#include "mssql/table_creator_exec.h"
#include "mssql/table_info.h"
#include "session_doubles.h"
#include "writer_rig.h"

namespace trivanta {
namespace {

using testing::TBackend;
using testing::TRows;

// The table of the example: an identity key, a text with a default and a
// unique index.
TTableInfo SalesTable(const std::string& name) {
    TTableInfo info;
    info.FSchema = "dbo";
    info.FTableName = name;
    info.FColumnNames = {"ID", "Name", "Code"};
    info.FColumnTypes.Set("ID", "int");
    info.FColumnTypes.Set("Name", "nvarchar(255)");
    info.FColumnTypes.Set("Code", "nvarchar(20)");
    info.FPrimaryKey.Set("ID", "-1");
    info.FIdentity.Set("ID", "-1");
    info.FDefaults.Set("Name", "n/a");
    info.AddIndexColumn("ix_code", "Code", true);
    return info;
}

class TableCreatorExec : public testing::WriterFixture,
                         public ::testing::WithParamInterface<TBackend> {
  protected:
    // Each instantiation runs the suite against one backend taken from the test parameter.
    TBackend Backend() const override { return GetParam(); }
};

TEST_P(TableCreatorExec, RunsTheCreateStatementThenItsIndexes) {
    DropTableIfExists("[Sales Data]");
    TMsSqlTableCreator creator;
    TTableInfo info = SalesTable("Sales Data");
    creator.SetTableInfo(&info);
    creator.Generate();
    TUniSqlExecutor executor(&FConnection);
    EXPECT_TRUE(ExecuteTableCreator(creator, executor));

    // Only Code is given, so ID comes from the identity and Name from its default.
    FConnection.ExecSql("insert into [Sales Data] (Code) values ('a')");
    EXPECT_EQ(Rows("select ID, Name, Code from [Sales Data]"), (TRows{{"1", "n/a", "a"}}));
    // A second 'a' violates the unique index on Code.
    EXPECT_THROW(FConnection.ExecSql("insert into [Sales Data] (Code) values ('a')"),
                 std::exception);

    // The table exists now: the create statement fails and no index runs.
    info.FIndexColumns.Clear();
    info.AddIndexColumn("ix_other", "Name", false);
    creator.Generate();
    // The table already exists, so the create statement fails, and the dictionary shows that the
    // new index was never run.
    EXPECT_THROW(ExecuteTableCreator(creator, executor), std::exception);
    const std::unique_ptr<TTableInfo> read = FDictionary->GetTableInfo("dbo", "Sales Data");
    EXPECT_FALSE(read->FIndexColumns.Contains("ix_other"));
    DropTableIfExists("[Sales Data]");
}

// A CSV source whose columns come typed, as a sampled source's do.
class TTypedCsvSource : public testing::TCsvSourceOptions {
  public:
    void RefreshTableStruct() override {
        testing::TCsvSourceOptions::RefreshTableStruct();
        GetTableStruct().SetFieldType("id", TFieldType::ftInteger);
        GetTableStruct().SetFieldType("born", TFieldType::ftDateTime);
        GetTableStruct().SetFieldType("name", TFieldType::ftString);
    }
};

TEST_P(TableCreatorExec, DestinationCreatorMakesATableForTheSourceColumns) {
    DropTableIfExists("[people_2021_csv]");
    TDBObjectFactory destination;
    // The destination connects to the same server as the fixture's own connection.
    destination.GetConnection().Settings() = FServer->Settings();
    destination.GetConnection().Connect();
    TTypedCsvSource source;
    source.SetSourceFile(FDir.Write("people (2021).csv", "id,born,name\n1,2021-03-05,Ann\n"));
    source.Refresh();
    source.SelectAllColumns();
    TDestTableCreator creator(destination);
    creator.SetSourceOptions(&source);
    auto dialog = std::make_unique<testing::TAcceptingCreateDialog>();
    // The reference is kept before ownership moves into the command, so the proposed types can be
    // read after execution.
    testing::TAcceptingCreateDialog& shown = *dialog;
    creator.Command().SetDialog(std::move(dialog));
    EXPECT_TRUE(creator.Execute());
    // The table name comes from the file name "people (2021).csv".
    EXPECT_EQ(creator.GetCreatedTableName(), "people_2021_csv");
    EXPECT_EQ(shown.Proposed.Value("born"), "datetime");
    const std::unique_ptr<TTableInfo> read = FDictionary->GetTableInfo("dbo", "people_2021_csv");
    EXPECT_EQ(read->FColumnNames, (std::vector<std::string>{"id", "born", "name"}));
    EXPECT_EQ(read->FColumnTypes.Value("id"), "int");
    DropTableIfExists("[people_2021_csv]");
}

INSTANTIATE_TEST_SUITE_P(Servers, TableCreatorExec, TRIVANTA_DATABASE_BACKENDS);

TEST(CreateTableCommand, ProposesNamesForUnmappedSourceColumns) {
    TMsSqlTableCreator creator;
    TTableCreateHelper helper;
    TCreateTableCommand command(helper, creator, nullptr, nullptr);
    // Empty names become Field_ plus their position. Repeated names get the next free suffix: the
    // second "a" takes a_2, so the listed "a_2" becomes a_2_2, and the last "a" becomes a_3.
    helper.SourceColumnNames = {"", "", "a", "a", "a_2", "a"};
    const TNameValueList columns = command.BuildColumnList();
    std::vector<std::string> names;
    for (const auto& [name, type] : columns) {
        names.push_back(name);
        EXPECT_EQ(type, creator.GetDefaultType());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Field_0", "Field_1", "a", "a_2", "a_2_2", "a_3"}));
}

TEST(TableCreateHelper, MapsFieldTypesToServerTypes) {
    TTableCreateHelper helper;
    TNameValueList columns;
    columns.Set("id", "ftInteger");
    columns.Set("amount", "ftFloat");
    columns.Set("flag", "ftBoolean");
    columns.Set("born", "ftDateTime");
    helper.MapSourceColumns(columns, "MsSql");
    EXPECT_EQ(helper.SourceColumnNames, (std::vector<std::string>{"id", "amount", "flag", "born"}));
    EXPECT_EQ(helper.MappedColumns.Value("id"), "int");
    EXPECT_EQ(helper.MappedColumns.Value("flag"), "bit");
    EXPECT_EQ(helper.MappedColumns.Value("born"), "datetime");
    // For the float column the test requires only that some type is mapped.
    EXPECT_FALSE(helper.MappedColumns.Value("amount").empty());
}

}  // namespace
}  // namespace trivanta
