/*
 * Checks the Relational view of RDF files, where each subject of a chosen class becomes one row
 * and each predicate becomes a column. Generated statements are written once in order and once
 * shuffled. The shuffled copy is read under a small load limit so it takes the chunked large-file
 * path, and its rows must equal those of the whole-file load when compared by column name with
 * multi-valued cells sorted. The other tests drive TRdfFileStruct or TRdfReader through LoadFile,
 * SetDataMode and SetClassType. They then inspect names, counts, progress events, open descriptors
 * or rows returned by QueryRows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>

#include "rdf/data_modes.h"
#include "rdf/file_reader.h"
#include "rdf/pivot_progress.h"
#include "rdf/rdf_file_struct.h"
#include "rdf_test_util.h"
#include "support/test_support.h"

namespace trivanta {
namespace {

using Names = std::vector<std::string>;
using Rows = std::vector<std::string>;

// The rdf:type predicate; a subject's statements with it give its classes.
const std::string kRdfType = "http://www.w3.org/1999/02/22-rdf-syntax-ns#type";

// A subject's row as column name -> value, the values of a multi-valued
// cell sorted: their order follows the file, which the tests shuffle.
using TNamedRow = std::map<std::string, std::string>;

// Splits a cell at every comma and rejoins the pieces sorted, e.g. "v9,w3,v1" becomes "v1,v9,w3".
// A cell without a comma comes back unchanged. The generated values never contain a comma
// themselves.
std::string SortedValues(const std::string& cell) {
    std::vector<std::string> values;
    std::size_t start = 0;
    for (std::size_t comma; (comma = cell.find(',', start)) != std::string::npos;
         start = comma + 1) {
        values.push_back(cell.substr(start, comma - start));
    }
    values.push_back(cell.substr(start));
    std::sort(values.begin(), values.end());
    std::string joined;
    for (const std::string& value : values) {
        joined += (joined.empty() ? "" : ",") + value;
    }
    return joined;
}

// Reads every record from the first, keyed by its first value (the subject), with the other values
// keyed by display name so column order does not matter. A subject seen twice fails the test, and
// the file is closed when done.
std::map<std::string, TNamedRow> NamedRows(TRdfFileStruct& file) {
    std::map<std::string, TNamedRow> rows;
    std::vector<std::string> values;
    for (file.First(0); file.HasRecord(); file.Next()) {
        file.ReadValues(values);
        TNamedRow& row = rows[values.at(0)];
        EXPECT_TRUE(row.empty()) << "two rows for " << values[0];
        for (std::size_t column = 1; column < values.size(); ++column) {
            row[file.DisplayNames().at(column)] = SortedValues(values[column]);
        }
    }
    file.Close();
    return rows;
}

// Statements of many subjects of four classes: some predicates missing,
// some repeated, literals with datatypes and language tags.
std::vector<std::string> GenerateStatements(int subjects, const std::string& graph) {
    // The fixed seed 7 makes every call produce the same lines, which the progress test relies on
    // when it regenerates them to count the statements.
    std::mt19937 random(7);
    std::vector<std::string> lines;
    // With a graph, each line gets a fourth term and so becomes N-Quads. Without one it is an
    // N-Triples line, which Turtle also reads.
    const std::string end = graph.empty() ? " .\n" : " <" + graph + "> .\n";
    for (int subject = 0; subject < subjects; ++subject) {
        const std::string s = "<http://ex/s" + std::to_string(subject) + "> ";
        // subject % 4 spreads the subjects over classes C0 to C3, so each class gets subjects/4
        // members: 20000 gives 5000.
        lines.push_back(s + "<" + kRdfType + "> <http://ex/C" + std::to_string(subject % 4) + ">" +
                        end);
        for (int predicate = 0; predicate < 6; ++predicate) {
            // About one predicate in five is left out, so rows differ in which columns they fill.
            if (random() % 5 == 0) {
                continue;
            }
            const std::string p = "<http://ex/p" + std::to_string(predicate) + "> ";
            lines.push_back(s + p + "\"v" + std::to_string(random() % 1000) + "\"" + end);
            if (predicate == 1) {
                // p1 gets a second value, so its Relational cell holds two comma-joined values.
                lines.push_back(s + p + "\"w" + std::to_string(subject) + "\"" + end);
            }
        }
        lines.push_back(s + "<http://ex/label> \"L" + std::to_string(subject) + "\"@en" + end);
        lines.push_back(s + "<http://ex/n> \"" + std::to_string(subject) +
                        "\"^^<http://www.w3.org/2001/XMLSchema#integer>" + end);
    }
    return lines;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
    }
    return text;
}

// One syntax for the shuffled-file test: its test name, the extension the files are written with,
// and a graph IRI that is empty for triples.
struct TOrderCase {
    std::string Name;
    std::string Extension;
    std::string Graph;
};

class ShuffledFile : public ::testing::TestWithParam<TOrderCase> {};

// The ordered file is small enough to load whole; the shuffled one is read
// as a large file, chunk by chunk, and gathered on disk.
TEST_P(ShuffledFile, GivesTheRowsOfTheOrderedFile) {
    // 20000 subjects in four classes give the 5000 rows per class checked below.
    constexpr int kSubjects = 20000;
    testing::TTempDir dir;
    std::vector<std::string> lines = GenerateStatements(kSubjects, GetParam().Graph);
    const std::string ordered = dir.Write("ordered" + GetParam().Extension, Join(lines));
    // A second fixed seed shuffles the lines reproducibly and scatters each subject's statements
    // across the file.
    std::shuffle(lines.begin(), lines.end(), std::mt19937(11));
    const std::string shuffled = dir.Write("shuffled" + GetParam().Extension, Join(lines));

    TRdfFileStruct expected;
    expected.LoadFile(ordered);
    ASSERT_TRUE(expected.LoadAll());
    expected.SetDataMode(kDataModeRelational);
    expected.SetClassType("http://ex/C1");

    // The limit is lowered only after the ordered file has loaded whole. The shuffled copy, the
    // same size, must therefore fail LoadAll and be gathered chunk by chunk.
    testing::TLoadAllLimit small(4096);
    TRdfFileStruct actual;
    actual.LoadFile(shuffled);
    ASSERT_FALSE(actual.LoadAll());
    actual.SetDataMode(kDataModeRelational);
    actual.SetClassType("http://ex/C1");

    // The two paths may order columns differently, so the names are compared sorted.
    Names expected_names = expected.DisplayNames();
    Names actual_names = actual.DisplayNames();
    std::sort(expected_names.begin(), expected_names.end());
    std::sort(actual_names.begin(), actual_names.end());
    EXPECT_EQ(actual_names, expected_names);
    EXPECT_EQ(actual.GetRecordCount(), kSubjects / 4);
    EXPECT_EQ(expected.GetRecordCount(), kSubjects / 4);
    const auto expected_rows = NamedRows(expected);
    EXPECT_EQ(expected_rows.size(), static_cast<std::size_t>(kSubjects / 4));
    // Rows are compared by subject and column name with sorted cells, so neither row order nor
    // value order matters.
    EXPECT_TRUE(NamedRows(actual) == expected_rows);
}

INSTANTIATE_TEST_SUITE_P(Syntaxes, ShuffledFile,
                         ::testing::Values(TOrderCase{"NTriples", ".nt", ""},
                                           TOrderCase{"NQuads", ".nq", "http://ex/g"},
                                           TOrderCase{"Turtle", ".ttl", ""}),
                         [](const auto& info) { return info.param.Name; });

TEST(LargeFile, GatheringReportsItsProgress) {
    std::vector<TPivotProgressEvent> events;
    std::vector<std::string> steps;
    std::vector<std::string> texts;
    // Records each progress event, its step name and its formatted text for the checks below.
    TPivotProgress::SetCallback([&](const TPivotProgressEvent& event) {
        events.push_back(event);
        steps.emplace_back(event.Step);
        texts.push_back(event.ToString());
    });
    testing::TTempDir dir;
    // A 100-byte limit forces the large-file path, whose gathering steps report progress while the
    // file is loaded and the class is chosen.
    testing::TLoadAllLimit small(100);
    TRdfFileStruct file;
    file.LoadFile(dir.Write("big.nt", Join(GenerateStatements(300, ""))));
    file.SetDataMode(kDataModeRelational);
    file.SetClassType("");
    // Cleared before any assert can return early, since the callback captures these locals by
    // reference.
    TPivotProgress::SetCallback({});
    // ASSERT_EQ makes sure exactly three events exist before events[0] and events[1] are indexed.
    ASSERT_EQ(steps,
              (Names{"statements gathered", "subjects listed", "statements sorted by subject"}));
    EXPECT_TRUE(events[0].Finished);
    // The first event counts every statement, i.e. the length of the regenerated 300-subject list.
    EXPECT_EQ(events[0].Count, static_cast<std::int64_t>(GenerateStatements(300, "").size()));
    EXPECT_EQ(events[1].Count, 300);
    // The text starts with the count and two spaces, and ends with a rate followed by an elapsed
    // time of zero.
    EXPECT_TRUE(texts[1].starts_with("300 subjects listed  ")) << texts[1];
    EXPECT_TRUE(texts[1].ends_with("/s  00:00:00")) << texts[1];
}

// Open files of this process that have no name any more.
int UnlinkedOpenFiles() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        count += target.ends_with(" (deleted)") ? 1 : 0;
    }
    return count;
}

// The on-disk table of a large file has no name from the moment it is
// opened, so nothing stays behind, whatever way the program ends.
TEST(LargeFile, OnDiskTableLeavesNoFileBehind) {
    testing::TTempDir dir;
    const std::string path = dir.Write("big.nt", Join(GenerateStatements(20000, "")));
    testing::TLoadAllLimit small(100);
    // A 1 MiB cache together with a 100-byte load limit sends the 20000-subject file to the
    // on-disk table.
    TRdfFileStruct::Limits().CacheBytes = 1024 * 1024;
    const int before = UnlinkedOpenFiles();
    {
        TRdfFileStruct file;
        file.LoadFile(path);
        file.SetDataMode(kDataModeRelational);
        file.SetClassType("http://ex/C2");
        EXPECT_EQ(file.GetRecordCount(), 5000);
        // While the struct lives, its table is open but already unlinked, so the count rises.
        EXPECT_GT(UnlinkedOpenFiles(), before);
    }
    // Once the struct is destroyed its descriptor is closed, and the count returns to where it
    // started.
    EXPECT_EQ(UnlinkedOpenFiles(), before);
}

// The statements skipped anywhere in a large file reach the Relational
// reader once, the first chunk's included.
TEST(LargeFile, HandsOnEverySkippedStatementOnce) {
    testing::TTempDir dir;
    std::vector<std::string> lines = GenerateStatements(2000, "");
    lines.insert(lines.begin() + 1, "broken first\n");
    lines.insert(lines.end() - 1, "broken last\n");
    const std::string path = dir.Write("broken.nt", Join(lines));
    testing::TLoadAllLimit small(100);
    // Clearing the cache before and after keeps this reader from reusing or leaving behind a
    // parsed struct.
    TRdfFileStructCache::Clear();
    TRdfReader reader;
    reader.SetFileName(path);
    reader.DataMode = "Relational";
    reader.ClassType = "http://ex/C0";
    reader.Open();
    std::vector<std::string> texts;
    std::int64_t skipped = 0;
    for (; reader.HasNext(); reader.Next()) {
        // TakeSkippedStatements appends texts and returns how many it took. Taking them at every
        // step and once after the loop must total each bad statement exactly once.
        skipped += reader.TakeSkippedStatements(texts);
    }
    skipped += reader.TakeSkippedStatements(texts);
    EXPECT_EQ(skipped, 2);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(texts[0].starts_with(path + ":2:1: ")) << texts[0];
    reader.Close();
    TRdfFileStructCache::Clear();
}

// One subject with `Predicates` distinct predicates; a SQL Server table holds
// 1,024 columns, the subject included.
class ManyPredicates : public ::testing::TestWithParam<int> {};

// The rdf:type statement plus predicates-1 others give the subject `predicates` distinct
// predicates, so there are predicates+1 columns; e.g. 1023 gives 1024 columns, the table maximum.
TEST_P(ManyPredicates, EachGetsItsColumn) {
    const int predicates = GetParam();
    std::string text = "<http://ex/a> <" + kRdfType + "> <http://ex/C> .\n";
    for (int predicate = 1; predicate < predicates; ++predicate) {
        text += "<http://ex/a> <http://ex/p" + std::to_string(predicate) + "> \"" +
                std::to_string(predicate) + "\" .\n";
    }
    testing::TTempDir dir;
    TRdfFileStruct file;
    file.LoadFile(dir.Write("wide.nt", text));
    file.SetDataMode(kDataModeRelational);
    file.SetClassType("http://ex/C");
    ASSERT_EQ(file.ColumnNames().size(), static_cast<std::size_t>(predicates) + 1);
    const Rows rows = testing::QueryRows(file);
    ASSERT_EQ(rows.size(), 1u);
    // The row ends with the last predicate's value, predicates-1, so the last column was not
    // dropped.
    EXPECT_TRUE(rows[0].ends_with("|" + std::to_string(predicates - 1))) << rows[0];
}

// 1023 predicates make 1024 columns, the largest count a table holds.
INSTANTIATE_TEST_SUITE_P(Counts, ManyPredicates, ::testing::Values(63, 64, 500, 1023),
                         [](const auto& info) { return std::to_string(info.param); });

// rdf:type plus p1 to p1023 make 1024 predicates, and the subject makes 1025 columns, one over the
// limit. SetClassType itself must throw.
TEST(ManyPredicates, BeyondATablesColumnsFailsNamingTheClassAndTheCount) {
    std::string text = "<http://ex/a> <" + kRdfType + "> <http://ex/Wide> .\n";
    for (int predicate = 1; predicate < 1024; ++predicate) {
        text += "<http://ex/a> <http://ex/p" + std::to_string(predicate) + "> \"v\" .\n";
    }
    testing::TTempDir dir;
    TRdfFileStruct file;
    file.LoadFile(dir.Write("wider.nt", text));
    file.SetDataMode(kDataModeRelational);
    try {
        file.SetClassType("http://ex/Wide");
        FAIL() << "1025 columns accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "Class http://ex/Wide has 1025 columns (subject and 1024 predicates); a SQL "
                     "Server table holds at most 1024 columns");
    }
}

// ClassA and ClassB are given as SetClassType takes them for that syntax: full IRIs, prefixed
// names for Turtle, bare names for JSON-LD.
struct TTwoClassesCase {
    std::string Name;
    std::string FileName;
    std::string Text;
    std::string ClassA;
    std::string ClassB;
};

class TwoClasses : public ::testing::TestWithParam<TTwoClassesCase> {};

TEST_P(TwoClasses, SubjectBelongsToEach) {
    testing::TTempDir dir;
    TRdfFileStruct file;
    file.LoadFile(dir.Write(GetParam().FileName, GetParam().Text));
    file.SetDataMode(kDataModeRelational);
    // Switching class on the same loaded file must give the one subject as the single row of each
    // class.
    for (const std::string& class_type : {GetParam().ClassA, GetParam().ClassB}) {
        file.SetClassType(class_type);
        EXPECT_EQ(file.GetRecordCount(), 1) << class_type;
        const Rows rows = testing::QueryRows(file);
        ASSERT_EQ(rows.size(), 1u) << class_type;
        EXPECT_TRUE(rows[0].starts_with("http://ex/s|")) << rows[0];
    }
}

// Opening rdf:RDF element binding the rdf and ex prefixes; each RDF/XML case closes it itself.
const std::string kRdfXmlHead =
    "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" xmlns:ex=\"http://ex/\">";

INSTANTIATE_TEST_SUITE_P(
    Syntaxes, TwoClasses,
    ::testing::Values(
        TTwoClassesCase{"NTriples", "a.nt",
                        "<http://ex/s> <" + kRdfType + "> <http://ex/A> .\n<http://ex/s> <" +
                            kRdfType + "> <http://ex/B> .\n<http://ex/s> <http://ex/p> \"v\" .\n",
                        "http://ex/A", "http://ex/B"},
        TTwoClassesCase{"NQuads", "a.nq",
                        "<http://ex/s> <" + kRdfType + "> <http://ex/A> <http://ex/g> .\n" +
                            "<http://ex/s> <" + kRdfType + "> <http://ex/B> <http://ex/g> .\n",
                        "http://ex/A", "http://ex/B"},
        TTwoClassesCase{"Turtle", "a.ttl",
                        "@prefix ex: <http://ex/> .\nex:s a ex:A , ex:B ; ex:p \"v\" .\n", "ex:A",
                        "ex:B"},
        TTwoClassesCase{
            "RdfXmlTypedNode", "a.rdf",
            kRdfXmlHead + "<ex:A rdf:about=\"http://ex/s\"><rdf:type rdf:resource=\"http://ex/B\"/>"
                          "<ex:p>v</ex:p></ex:A></rdf:RDF>",
            "http://ex/A", "http://ex/B"},
        TTwoClassesCase{"JsonLd", "a.jsonld",
                        R"({"@id": "http://ex/s", "@type": ["http://ex/A", "http://ex/B"],
                            "http://ex/p": "v"})",
                        "A", "B"}),
    [](const auto& info) { return info.param.Name; });

class ColumnNames : public ::testing::Test {
  protected:
    // Reloads the same struct with a new file and switches to Relational with an empty class type,
    // so one test can check several files in turn.
    TRdfFileStruct& Relational(std::string_view name, std::string_view text) {
        FFile.LoadFile(FDir.Write(name, text));
        FFile.SetDataMode(kDataModeRelational);
        FFile.SetClassType("");
        return FFile;
    }

    testing::TTempDir FDir;
    TRdfFileStruct FFile;
};

TEST_F(ColumnNames, DistinctPredicatesWithOneLocalNameStayApart) {
    Relational("type.nt", "<http://ex/s> <http://e/type> \"t\" .\n<http://ex/s> <" + kRdfType +
                              "> <http://ex/C> .\n");
    EXPECT_EQ(FFile.DisplayNames(), (Names{"subject", "type", "type_1"}));
    EXPECT_EQ(testing::QueryRows(FFile), (Rows{"http://ex/s|t|http://ex/C"}));
    Relational("name.ttl",
               "<http://ex/s> <http://a/name> \"1\" .\n<http://ex/s> <http://b/name> \"2\" .\n");
    EXPECT_EQ(FFile.DisplayNames(), (Names{"subject", "name", "name_1"}));
    EXPECT_EQ(testing::QueryRows(FFile), (Rows{"http://ex/s|1|2"}));
}

TEST_F(ColumnNames, EmptyLocalNameTakesThePreviousSegment) {
    Relational("slash.nq",
               "<http://ex/s> <http://ex/address/> \"a\" .\n<http://ex/s> <http://ex/zip#> \"z\" "
               ".\n<http://ex/s> <http://ex/> \"e\" .\n");
    EXPECT_EQ(FFile.DisplayNames(), (Names{"subject", "address", "zip", "ex"}));
}

TEST_F(ColumnNames, LongNamesAreCutToValidUniqueNames) {
    // Each local name is 191 characters. The first is cut to 128, and the second to 126 plus "_1",
    // so the pair stays distinct within 128 characters.
    const std::string stem = "http://ex/" + std::string(190, 'n');
    Relational("long.nq",
               "<http://ex/s> <" + stem + "1> \"1\" .\n<http://ex/s> <" + stem + "2> \"2\" .\n");
    const Names& names = FFile.DisplayNames();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[1], std::string(128, 'n'));
    EXPECT_EQ(names[2], std::string(126, 'n') + "_1");
    EXPECT_EQ(testing::QueryRows(FFile), (Rows{"http://ex/s|1|2"}));
}

// SpoRows are the expected S-P-O rows for the syntax. They differ in whether the predicate appears
// as a full IRI or a local name, and whether a trailing graph column follows.
struct TRepeatedCase {
    std::string Name;
    std::string FileName;
    std::string Text;
    Rows SpoRows;
};

class RepeatedValues : public ::testing::TestWithParam<TRepeatedCase> {};

// In S-P-O mode every statement is a row, in every syntax, so a value
// holding "," stays one value; the Relational row joins the values.
TEST_P(RepeatedValues, AreRowsOfTheirOwnInSpoAndJoinedInRelational) {
    testing::TTempDir dir;
    TRdfFileStruct file;
    file.LoadFile(dir.Write(GetParam().FileName, GetParam().Text));
    file.SetDataMode(kDataModeSpo);
    EXPECT_EQ(testing::QueryRows(file), GetParam().SpoRows);
    file.SetDataMode(kDataModeRelational);
    file.SetClassType("");
    // The Relational row joins "a" and "b,c" with a comma into a,b,c.
    EXPECT_EQ(testing::QueryRows(file), (Rows{"http://ex/s|a,b,c"}));
}

INSTANTIATE_TEST_SUITE_P(
    Syntaxes, RepeatedValues,
    ::testing::Values(
        TRepeatedCase{"RdfXml",
                      "c.rdf",
                      kRdfXmlHead +
                          "<rdf:Description rdf:about=\"http://ex/s\"><ex:comment>a</ex:comment>"
                          "<ex:comment>b,c</ex:comment></rdf:Description></rdf:RDF>",
                      {"http://ex/s|http://ex/comment|a", "http://ex/s|http://ex/comment|b,c"}},
        TRepeatedCase{"NTriples",
                      "c.nt",
                      "<http://ex/s> <http://ex/comment> \"a\" .\n"
                      "<http://ex/s> <http://ex/comment> \"b,c\" .\n",
                      {"http://ex/s|comment|a", "http://ex/s|comment|b,c"}},
        TRepeatedCase{"NQuads",
                      "c.nq",
                      "<http://ex/s> <http://ex/comment> \"a\" .\n"
                      "<http://ex/s> <http://ex/comment> \"b,c\" .\n",
                      {"http://ex/s|http://ex/comment|a|", "http://ex/s|http://ex/comment|b,c|"}},
        TRepeatedCase{"Turtle",
                      "c.ttl",
                      "<http://ex/s> <http://ex/comment> \"a\", \"b,c\" .\n",
                      {"http://ex/s|comment|a", "http://ex/s|comment|b,c"}},
        TRepeatedCase{"JsonLd",
                      "c.jsonld",
                      R"({"@id": "http://ex/s", "http://ex/comment": ["a", "b,c"]})",
                      {"http://ex/s|http://ex/comment|a", "http://ex/s|http://ex/comment|b,c"}}),
    [](const auto& info) { return info.param.Name; });

}  // namespace
}  // namespace trivanta
