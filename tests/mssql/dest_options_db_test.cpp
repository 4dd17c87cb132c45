/*
 * Tests the table destination options against a live server for each configured backend. The
 * fixture connects its own object factory and publishes it as the destination factory, and Refresh
 * describes the table through it. The first test walks the call order the options need: Refresh,
 * then ResetFieldFormats, then PrepareConvert, then a full one-record run of the chosen writer.
 */
#include <gtest/gtest.h>

#include <string>

#include "mssql/db_object_factory.h"
#include "mssql/db_writer.h"
#include "mssql/process_factories.h"
#include "mssql/table_dest_options.h"
#include "writer_rig.h"

namespace trivanta {
namespace {

using testing::TBackend;
using testing::TRows;

// The destination options of an item against the connected database: the
// table described through the dictionary, the formats reset from it, and
// the database writer chosen for the run.
class DestOptionsDB : public testing::WriterFixture,
                      public ::testing::WithParamInterface<TBackend> {
  protected:
    TBackend Backend() const override { return GetParam(); }

    // A skipped backend returns before connecting, so the factory is published only once its
    // connection is open.
    void SetUp() override {
        testing::WriterFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        FFactory.GetConnection().Settings() = FServer->Settings();
        FFactory.GetConnection().Connect();
        SetDestDBObjectFactory(&FFactory);
    }
    // Clearing the published factory keeps later tests from reaching this fixture's factory after
    // it is destroyed.
    void TearDown() override { SetDestDBObjectFactory(nullptr); }

    TDBObjectFactory FFactory;
};

TEST_P(DestOptionsDB, DescribeTheTableAndChooseTheDatabaseWriter) {
    Recreate("t_dest", "id int, born datetime, name nvarchar(30)");
    TTableDestOptions options;
    options.TableOptions().Schema = "dbo";
    options.TableOptions().Table = "t_dest";
    options.TableOptions().LoadType = "Append";
    // Refresh fills TableStruct from the database, so the names and types checked below come from
    // the table created above, in column order.
    options.Refresh();
    EXPECT_EQ(options.TableStruct().FFieldNames, (std::vector<std::string>{"id", "born", "name"}));
    EXPECT_EQ(options.TableStruct().FFieldDBTypes.Value("born"), "datetime");

    options.ResetFieldFormats();
    EXPECT_EQ(options.GetFieldNames(), (std::vector<std::string>{"id", "born", "name"}));
    // Only the datetime column gets a date format; the int column's format stays empty.
    EXPECT_EQ(options.GetDateFormat("born"), "auto detect");
    EXPECT_EQ(options.GetDateFormat("id"), "");

    options.PrepareConvert();
    // With a connected database, PrepareConvert picks the database writer; if it picks another
    // writer the cast yields null and the assertion stops the test.
    auto* writer = dynamic_cast<TMsSqlWriter*>(&options.GetDataWriter());
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->GetDestDesc(), "To Table: [dbo].[t_dest]");
    EXPECT_TRUE(writer->NeedReadSourceSample());
    writer->ReadSourceSample({{"1", "05/03/2021 10:20:30", "a"}});
    writer->BeforeWork();
    writer->BeginRecord();
    const std::vector<std::string> values = {"1", "05/03/2021 10:20:30", "Ann"};
    for (std::size_t column = 0; column < values.size(); ++column) {
        writer->SetValue(static_cast<int>(column), values[column]);
    }
    writer->Write();
    writer->FlushBatch();
    writer->AfterWork();
    EXPECT_EQ(Rows("select id, name from t_dest"), (TRows{{"1", "Ann"}}));
    // Only the year is checked, so the test holds whichever of day or month the 05/03 text is read
    // as.
    EXPECT_EQ(Rows("select year(born) from t_dest"), TRows{{"2021"}});
}

// A session naming a table (or schema) the database lacks still loads; a
// database run refuses it, a script run writes the script that creates it.
TEST_P(DestOptionsDB, MissingTableFailsOnlyADatabaseRun) {
    DropTableIfExists("t_absent");
    for (const char* schema : {"dbo", "gone"}) {
        TTableDestOptions options;
        options.SchemaOptions().Schema = schema;
        options.TableOptions().Schema = schema;
        options.TableOptions().Table = "t_absent";
        EXPECT_NO_THROW(options.Refresh()) << schema;
        EXPECT_FALSE(options.TableProblem().empty()) << schema;
        // Refresh only records the problem; it is PrepareConvert for a database run that throws.
        EXPECT_THROW(options.PrepareConvert(), std::exception) << schema;
        // Switching the same options to a SQL file lets PrepareConvert succeed and hand back the
        // script writer.
        options.TableOptions().SaveTo = TDestTableOptions::kSaveToSqlFile;
        options.TableOptions().SqlFile = FDir.File("absent.sql");
        options.PrepareConvert();
        EXPECT_TRUE(options.IsOffline()) << schema;
        EXPECT_EQ(&options.GetDataWriter(), &options.SqlWriter()) << schema;
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, DestOptionsDB, TRIVANTA_DATABASE_BACKENDS);

}  // namespace
}  // namespace trivanta
