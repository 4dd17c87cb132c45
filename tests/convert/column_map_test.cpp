/*
 * Tests TColumnMap on its own, using table-driven cases. Source columns are paired with table
 * fields by exact name first, then by a name with separators turned into underscores, then by
 * position, but position is used only when the counts match. Validate reports only the first
 * fault. SaveToOptions and LoadFromOptions carry the included rows through the CSV option doubles
 * and back.
 */
#include <gtest/gtest.h>

#include "convert/column_map.h"
#include "session_doubles.h"

// The column map of the destination page, without the page.
namespace trivanta {
namespace {

using Names = std::vector<std::string>;

// Paired lists, in source column order, the table field each source column ends up with, with ""
// for a column that gets none.
struct TPairCase {
    const char* Name;
    Names Source;
    Names Table;
    Names Paired;
};

class ColumnPairing : public ::testing::TestWithParam<TPairCase> {};

TEST_P(ColumnPairing, PairsByNameThenUnderscoresThenPosition) {
    TColumnMap map;
    map.SetSourceColumns(GetParam().Source);
    map.PairColumns(GetParam().Table);
    Names paired;
    for (const TColumnMapRow& row : map.Rows()) {
        paired.push_back(row.TableField);
        // A paired row takes "NULL" as its NULLIF; an unpaired one nothing.
        if (!GetParam().Table.empty()) {
            // Checked only when the table has fields, because with no fields nothing is paired.
            EXPECT_EQ(row.NullIf, row.TableField.empty() ? "" : "NULL") << row.FileColumn;
        }
    }
    EXPECT_EQ(paired, GetParam().Paired);
}

// Examples of the rules: "a/b\c" becomes "a_b_c" by turning separators into underscores;
// "order.id" takes its own name before "order_id"; with 3 source columns and 3 fields, "s", "p"
// and "o" pair by position; with 2 against 3 only "id" is paired.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnPairing,
    ::testing::Values(
        TPairCase{"same_names_any_case", {"ID", "name"}, {"name", "id", "born"}, {"id", "name"}},
        TPairCase{"trimmed_name", {" id "}, {"x", "id"}, {"id"}},
        TPairCase{"separators_become_underscores",
                  {"order.id", "ex:name", "a/b\\c"},
                  {"a_b_c", "ex_name", "order_id", "more"},
                  {"order_id", "ex_name", "a_b_c"}},
        TPairCase{
            "own_name_wins_over_underscores", {"order.id"}, {"order_id", "order.id"}, {"order.id"}},
        TPairCase{"position_when_counts_agree", {"s", "p", "o"}, {"a", "b", "c"}, {"a", "b", "c"}},
        TPairCase{"name_before_position", {"s", "b", "o"}, {"a", "b", "c"}, {"a", "b", "c"}},
        TPairCase{"no_position_when_counts_differ", {"s", "id"}, {"a", "b", "id"}, {"", "id"}},
        TPairCase{"table_without_columns_pairs_nothing", {"s"}, {}, {""}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ColumnMap, ProposesFormatsForPairedFields) {
    TColumnMap map;
    map.SetSourceColumns({"born", "name", "other"});
    // The callback receives the paired field and its row index and answers a format. "born" in row
    // 0 gives "yyyy-mm-dd#0", and "other" has no field, so it gets no format.
    map.PairColumns({"born", "name"}, [](const std::string& field, std::size_t row) {
        return field == "born" ? "yyyy-mm-dd#" + std::to_string(row) : "";
    });
    EXPECT_EQ(map.Rows()[0].Format, "yyyy-mm-dd#0");
    EXPECT_EQ(map.Rows()[1].Format, "");
    EXPECT_EQ(map.Rows()[2].TableField, "");
}

// Row is the zero-based row index that Validate reports, or -1 when the fault belongs to no single
// row.
struct TCheckCase {
    const char* Name;
    std::vector<TColumnMapRow> Rows;
    std::string UpdateKey;
    std::string Message;  // empty: the map passes
    int Row;
};

// An included row, or an excluded one, that maps file column "c" to the given field with NULLIF
// "NULL".
TColumnMapRow Row(const std::string& field, bool include = true) {
    return TColumnMapRow{include, "c", field, "", "NULL", false};
}

class ColumnMapChecks : public ::testing::TestWithParam<TCheckCase> {};

TEST_P(ColumnMapChecks, ReportTheFirstFault) {
    TColumnMap map;
    map.Rows() = GetParam().Rows;
    const auto problem = map.Validate(GetParam().UpdateKey);
    if (GetParam().Message.empty()) {
        // Validate answers something testable as a boolean that holds a Message and a Row when a
        // fault is found.
        EXPECT_FALSE(problem) << problem->Message;
        return;
    }
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->Message, GetParam().Message);
    EXPECT_EQ(problem->Row, GetParam().Row);
}

// Messages count rows from 1 while Row counts from 0: the fifth row repeating the second gives
// "#5"/"#2" and Row 4. A field that is only blank counts as unpaired. The update key must match an
// included row's field exactly, including case.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnMapChecks,
    ::testing::Values(
        TCheckCase{"valid", {Row("a"), Row("b"), Row("", false)}, "b", "", -1},
        TCheckCase{"nothing_included",
                   {Row("a", false), Row("b", false)},
                   "",
                   "please select table fields.",
                   -1},
        TCheckCase{"unpaired_row", {Row("a"), Row(" "), Row("")}, "", "please config field #2", 1},
        TCheckCase{"same_field_twice",
                   {Row("a"), Row("b"), Row("c"), Row("d"), Row("b")},
                   "",
                   "field #5 should not same as field #2 please change it.",
                   4},
        TCheckCase{"excluded_rows_may_repeat", {Row("a"), Row("a", false)}, "", "", -1},
        TCheckCase{"update_key_not_mapped",
                   {Row("a"), Row("key", false)},
                   "key",
                   "Please check Update Key: key",
                   -1},
        TCheckCase{"update_key_compared_exactly",
                   {Row("Key")},
                   "key",
                   "Please check Update Key: key",
                   -1}),
    [](const auto& info) { return std::string(info.param.Name); });

// The page's rows go into the options and come back the same, excluded
// rows included.
TEST(ColumnMap, RoundTripsThroughTheOptions) {
    // Only included rows are saved: their positions go in as the strings "0" and "2", followed by
    // their names, fields, formats and NULLIFs.
    TColumnMap map;
    map.SetSourceColumns({"s", "p", "o"});
    map.Rows()[0] = {true, "s", "subject", "", "NULL", false};
    map.Rows()[1] = {false, "p", "", "", "NULL", false};
    map.Rows()[2] = {true, "o", "born", "yyyy-mm-dd", "n/a", false};
    testing::TCsvSourceOptions source;
    testing::TCsvDestOptions dest;
    map.SaveToOptions(source, dest);
    EXPECT_TRUE(source.MapColumns);
    EXPECT_EQ(source.SelectedIndexes, (Names{"0", "2"}));
    EXPECT_EQ(source.SelectedNames, (Names{"s", "o"}));
    EXPECT_EQ(dest.GetFieldNames(), (Names{"subject", "born"}));
    EXPECT_EQ(dest.GetDateFormat("born"), "yyyy-mm-dd");
    EXPECT_EQ(dest.GetNullIf("born"), "n/a");

    TColumnMap loaded;
    loaded.SetSourceColumns({"s", "p", "o"});
    // The excluded row's stale field must be cleared when loading, since the options hold nothing
    // for it.
    loaded.Rows()[1].TableField = "stale";
    loaded.LoadFromOptions(source, dest);
    map.Rows()[1].NullIf = "NULL";
    EXPECT_EQ(loaded.Rows(), map.Rows());
}

// Options without a selection or fields leave every row included and its
// pairing as the table gave it.
TEST(ColumnMap, EmptyOptionsKeepThePairing) {
    TColumnMap map;
    map.SetSourceColumns({"id", "name"});
    map.PairColumns({"id", "name"});
    map.Rows()[1].Include = false;
    const std::vector<TColumnMapRow> paired = [&] {
        auto rows = map.Rows();
        rows[1].Include = true;
        return rows;
    }();
    testing::TCsvSourceOptions source;
    testing::TCsvDestOptions dest;
    // With nothing in the options, every row is included again and the pairing is kept;
    // IncludeAll(false) then clears every row.
    map.LoadFromOptions(source, dest);
    EXPECT_EQ(map.Rows(), paired);
    map.IncludeAll(false);
    EXPECT_FALSE(map.Rows()[0].Include || map.Rows()[1].Include);
}

}  // namespace
}  // namespace trivanta
