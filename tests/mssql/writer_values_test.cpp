/*
 * Checks that single values are stored as expected, across both backends and both the Append and
 * Upsert load types. Each case gets its own row with id equal to its index plus one. That row
 * carries the case's value in one column and "null" in every other. ExpectStored reads each row
 * back and counts the cases marked FAILS, which must equal the run's error rows. ScriptAndDatabase
 * writes the same rows, plus typed-literal cases, through the database writer and the script
 * writer into twin tables. It then requires the two tables to match row for row.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "writer_rig.h"

namespace trivanta {
namespace {

using testing::TBackend;
using testing::TRows;
using testing::TWriterRun;

// One value written into one column and what the table holds afterwards;
// "FAILS" when the row must be refused. The stand-in keeps decimals as
// doubles, so digits beyond a double are checked on a real server only.
struct TValueCase {
    // Label used for SCOPED_TRACE and in failure output.
    const char* name;
    // Column name, matched against kColumns or the described field names.
    const char* column;
    // Source text as the reader hands it to the writer.
    const char* value;
    // The value as Rows() returns it: "NULL" for a null, or "FAILS" when no row with that id may
    // exist.
    const char* stored;
    bool beyond_double = false;
};

// Must follow the column order of the table created in AreStoredAlikeByBothExecutors after id,
// because row values are positional.
constexpr const char* kColumns[] = {"big", "dec", "cash", "flag", "born", "qty", "txt"};

// A case's position sets its row id (index + 1). Two cases are FAILS, so 21 rows give 2 error rows
// and 19 processed.
const TValueCase kValueCases[] = {
    {"BigintBeyondDoubles", "big", "9007199254740993", "9007199254740993"},
    {"BigintNegative", "big", "-9223372036854775807", "-9223372036854775807"},
    {"DecimalExact", "dec", "12345678901234567890.0123456789", "12345678901234567890.0123456789",
     true},
    {"DecimalFraction", "dec", "0.1", "0.1000000000"},
    {"DecimalThousands", "dec", "1,234,567.5", "1234567.5000000000"},
    {"MoneyExact", "cash", "1234567.8901", "1234567.8901"},
    {"BooleanYes", "flag", "yes", "1"},
    {"BooleanZero", "flag", "0", "0"},
    {"BooleanEmptyIsNull", "flag", "", "NULL"},
    {"BooleanNotAvailableIsNull", "flag", "N/A", "NULL"},
    {"BooleanUnreadableFails", "flag", "maybe", "FAILS"},
    {"DateIso", "born", "2021-03-05", "2021-03-05"},
    {"SentinelDateIsNull", "born", "1900-01-01", "NULL"},
    {"DashDateIsNull", "born", "-", "NULL"},
    {"IntegerInBrackets", "qty", "(123)", "123"},
    {"IntegerTenDigits", "qty", "1234567890", "1234567890"},
    {"IntegerNotAvailableIsNull", "qty", "n/a", "NULL"},
    {"IntegerUnreadableFails", "qty", "twelve", "FAILS"},
    {"TextKeepsQuoteAmpersand", "txt", "'&co", "'&co"},
    {"TextUnicode", "txt", "h\xC3\xA9llo \xF0\x9F\x98\x80", "h\xC3\xA9llo \xF0\x9F\x98\x80"},
    {"TextNullWord", "txt", "null", "NULL"},
};

// Array binding (Append) and one statement per row (Upsert) store every
// value the same way.
class WriterValues : public testing::WriterFixture,
                     public ::testing::WithParamInterface<std::tuple<TBackend, const char*>> {
  protected:
    // The backend is the first element of the tuple parameter, the load type the second.
    TBackend Backend() const override { return std::get<0>(GetParam()); }

    // Checks what `table` holds for each case, the row of case i having the
    // id i + 1; answers how many rows had to fail.
    int ExpectStored(const std::string& table, const std::vector<const TValueCase*>& cases) {
        int failing = 0;
        for (std::size_t index = 0; index < cases.size(); ++index) {
            const TValueCase& c = *cases[index];
            SCOPED_TRACE(c.name);
            // A skipped case is not counted as failing; its row is still written, just not
            // checked.
            if (c.beyond_double && Backend() == TBackend::Standin) {
                continue;
            }
            const TRows stored = Rows(std::string("select ") + c.column + " from " + table +
                                      " where id = " + std::to_string(index + 1));
            // A refused row leaves no row with that id, so the select must come back empty.
            if (std::string(c.stored) == "FAILS") {
                ++failing;
                EXPECT_TRUE(stored.empty());
            } else {
                EXPECT_EQ(stored, TRows{{c.stored}});
            }
        }
        return failing;
    }
};

// Two backends by two load types give four instantiations of each suite.
auto ExecutorCases() {
    return ::testing::Combine(::testing::Values(TBackend::Standin, TBackend::RealServer),
                              ::testing::Values("Append", "Upsert"));
}

// Produces names such as "StandinAppend" or "RealServerUpsert".
std::string ExecutorCaseName(
    const ::testing::TestParamInfo<std::tuple<TBackend, const char*>>& info) {
    return std::string(std::get<0>(info.param) == TBackend::Standin ? "Standin" : "RealServer") +
           std::get<1>(info.param);
}

TEST_P(WriterValues, AreStoredAlikeByBothExecutors) {
    Recreate("t_vals",
             "id int primary key, big bigint, dec decimal(38,10), cash money, flag bit, "
             "born date, qty int, txt nvarchar(100)");
    Describe("t_vals", std::get<1>(GetParam()), "id");
    TRows rows;
    for (std::size_t index = 0; index < std::size(kValueCases); ++index) {
        TRows::value_type row = {std::to_string(index + 1)};
        for (const char* column : kColumns) {
            // The text "null" is read as a null (see TextNullWord), so only the case's own column
            // carries a value.
            row.push_back(std::string(column) == kValueCases[index].column
                              ? kValueCases[index].value
                              : "null");
        }
        rows.push_back(row);
    }
    const TWriterRun run = Run(rows);
    EXPECT_FALSE(run.ItemFailed) << run.Failure;
    std::vector<const TValueCase*> cases;
    for (const TValueCase& c : kValueCases) {
        cases.push_back(&c);
    }
    const int failing = ExpectStored("t_vals", cases);
    // Every refused row must be one of the FAILS cases, and every other row must be processed.
    EXPECT_EQ(run.ErrorRows, failing);
    EXPECT_EQ(run.ProcessedRows, static_cast<std::int64_t>(rows.size()) - failing);
}

INSTANTIATE_TEST_SUITE_P(Executors, WriterValues, ExecutorCases(), ExecutorCaseName);

// Literals whose datatype the source knew: the column plan reads them
// strictly, whichever writer stores them.
struct TTypedColumn {
    // Name of the extra column.
    const char* name;
    // SQL type it is created with.
    const char* declared;
    // Local name appended to the XML Schema namespace to form the column's Datatype fact.
    const char* datatype;
};

// The last three columns declare a different SQL type from their datatype, to test conversion
// across types: a double into int, a double into decimal, a decimal into bigint.
const TTypedColumn kTypedColumns[] = {
    {"n", "int", "integer"},
    {"d", "date", "date"},
    {"ts", "datetime2", "dateTime"},
    {"tf", "bit", "boolean"},
    {"amount", "decimal(10,3)", "decimal"},
    {"ratio", "float", "double"},
    {"t", "time", "time"},
    {"wd", "int", "double"},
    {"xd", "decimal(12,4)", "double"},
    {"wx", "bigint", "decimal"},
};

const TValueCase kTypedCases[] = {
    {"TypedInteger", "n", "+42", "42"},
    {"TypedIntegerInvalidFails", "n", "4x", "FAILS"},
    {"TypedIntegerEmptyIsNull", "n", "", "NULL"},
    {"TypedDate", "d", "2021-03-05Z", "2021-03-05"},
    {"TypedDateInvalidFails", "d", "2021-02-30", "FAILS"},
    {"TypedDateSentinelIsADate", "d", "1900-01-01", "1900-01-01"},
    {"TypedDateTimeNormalisedToUtc", "ts", "2021-03-05T01:20:30+02:00",
     "2021-03-04 23:20:30.0000000"},
    {"TypedBoolean", "tf", "true", "1"},
    {"TypedBooleanWordFails", "tf", "yes", "FAILS"},
    {"TypedDecimal", "amount", "-12.5", "-12.500"},
    {"TypedDouble", "ratio", "1.5E3", "1500"},
    {"TypedDoubleInfinityFails", "ratio", "INF", "FAILS"},
    {"TypedTime", "t", "10:20:30.5", "10:20:30.5000000"},
    // A declared int or decimal column reads a double's exponent nowhere,
    // so the plan writes the number out; a fraction cannot become an int.
    {"DoubleIntoIntegerIsWhole", "wd", "1e5", "100000"},
    {"DoubleIntoIntegerNegative", "wd", "-2.0E0", "-2"},
    {"DoubleFractionIntoIntegerFails", "wd", "1.5e0", "FAILS"},
    {"DoubleIntoDecimalIsPlain", "xd", "2.5E-3", "0.0025"},
    {"DecimalWholeIntoInteger", "wx", "30.00", "30"},
    {"DecimalFractionIntoIntegerFails", "wx", "3.25", "FAILS"},
};

// The script writer and the database writer store every value alike: the
// same rows go through both into twin tables, which must hold the same.
class ScriptAndDatabase : public WriterValues {
  protected:
    // Same base columns as the WriterValues table, then the typed columns in kTypedColumns order.
    std::string Columns() const {
        std::string columns =
            "id int primary key, big bigint, dec decimal(38,10), cash money, flag bit, "
            "born date, qty int, txt nvarchar(100)";
        for (const TTypedColumn& column : kTypedColumns) {
            columns += std::string(", ") + column.name + " " + column.declared;
        }
        return columns;
    }

    // One row per case, the case's column set and every other one null.
    std::vector<const TValueCase*> Cases() const {
        std::vector<const TValueCase*> cases;
        for (const TValueCase& c : kValueCases) {
            if (!c.beyond_double || Backend() != TBackend::Standin) {
                cases.push_back(&c);
            }
        }
        for (const TValueCase& c : kTypedCases) {
            cases.push_back(&c);
        }
        return cases;
    }

    TRows SourceRows() const {
        TRows rows;
        for (const TValueCase* c : Cases()) {
            // rows.size() + 1 equals the case's index + 1 in Cases(), matching ExpectStored.
            TRows::value_type row = {std::to_string(rows.size() + 1)};
            // Columns come from the described field names, skipping index 0 (id), so Describe must
            // run before SourceRows.
            for (std::size_t column = 1; column < FTable->FFieldNames.size(); ++column) {
                row.push_back(FTable->FFieldNames[column] == c->column ? c->value : "null");
            }
            rows.push_back(row);
        }
        return rows;
    }

    TWriterRun Write(const std::string& table, bool script) {
        Recreate(table, Columns());
        Describe(table, std::get<1>(GetParam()), "id");
        // Datatype facts are set after Describe, because Describe replaces FTable and would
        // discard them.
        for (const TTypedColumn& column : kTypedColumns) {
            FTable->FColumnFacts[column.name].Datatype =
                std::string("http://www.w3.org/2001/XMLSchema#") + column.datatype;
        }
        return script ? RunScript(SourceRows()) : Run(SourceRows());
    }
};

TEST_P(ScriptAndDatabase, StoreEveryValueAlike) {
    // Both runs use the same load type and the same cases, only into different tables.
    const TWriterRun database = Write("t_by_db", false);
    const TWriterRun script = Write("t_by_script", true);
    EXPECT_FALSE(database.ItemFailed) << database.Failure;
    EXPECT_FALSE(script.ItemFailed) << script.Failure;
    EXPECT_EQ(script.ErrorRows, database.ErrorRows);
    const TRows stored = Rows("select * from t_by_db order by id");
    EXPECT_EQ(Rows("select * from t_by_script order by id"), stored);
    // The database run's error count must also equal the number of FAILS cases it checks.
    EXPECT_EQ(database.ErrorRows, ExpectStored("t_by_db", Cases()));
}

INSTANTIATE_TEST_SUITE_P(Executors, ScriptAndDatabase, ExecutorCases(), ExecutorCaseName);

}  // namespace
}  // namespace trivanta
