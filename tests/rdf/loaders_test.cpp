/*
 * Checks how TRdfFileStruct turns N-Triples and N-Quads files, chosen by their extension, into
 * stored rows, and how it loads files of any size. A file up to TRdfFileStruct::kLoadAllLimit is
 * loaded whole; a larger one is read in chunks with an estimated record count, and its parse
 * errors are kept on the loader. Rows are compared through testing::TripleRows as pipe-joined
 * fields: subject, property, object, graph and a last field holding a language or datatype. The
 * memory triple table is also queried through SQL, and TBlankNodeLinks is driven past its memory
 * budgets to check that moved links are still found.
 */
#include <gtest/gtest.h>

#include "platform/log.h"
#include "rdf/rdf_file_struct.h"
#include "rdf/row_sinks.h"
#include "rdf_test_util.h"
#include "support/test_support.h"

namespace trivanta {
namespace {

using Rows = std::vector<std::string>;

struct TRowsCase {
    std::string Name;
    std::string File;  // name decides the syntax
    std::string Text;
    Rows Expected;
};

class LoaderRows : public ::testing::TestWithParam<TRowsCase> {};

TEST_P(LoaderRows, StoresRowsWithTheConventionsOfTheSyntax) {
    testing::TTempDir dir;
    TRdfFileStruct file;
    file.LoadFile(dir.Write(GetParam().File, GetParam().Text));
    EXPECT_EQ(testing::TripleRows(file.Triples()), GetParam().Expected);
}

// Lacks the closing angle, so a local name plus ">" completes each IRI.
const std::string kFoaf = "<http://xmlns.com/foaf/0.1/";
// Subject and the space that separates it from the property.
const std::string kS = "<http://ex/s> ";

// In .nt files a language is appended to the short property name (name_en) and also kept in the
// last field, and a datatype keeps its IRI without angles. A blank-node object described after its
// link is replaced by that node's values under the linking property, along a chain of links; a
// node described before its link keeps its own label. In .nq files the property stays a full IRI,
// the graph fills the fourth field, and blank nodes are kept as written.
INSTANTIATE_TEST_SUITE_P(
    Files, LoaderRows,
    ::testing::Values(
        TRowsCase{"LanguageJoinsThePredicate",
                  "a.nt",
                  kS + kFoaf + "name> \"Alice\"@en .\n",
                  {"http://ex/s|name_en|Alice||en"}},
        TRowsCase{"DatatypeWithoutAngles",
                  "a.nt",
                  kS + "<http://ex/age> \"42\"^^<http://www.w3.org/2001/XMLSchema#int> .\n",
                  {"http://ex/s|age|42||http://www.w3.org/2001/XMLSchema#int"}},
        TRowsCase{"EmailIsNotALanguage",
                  "a.nt",
                  kS + kFoaf + "mbox> \"bob@example.com\" .\n",
                  {"http://ex/s|mbox|bob@example.com||"}},
        TRowsCase{"MarkupLiteralKeepsItsAngles",
                  "a.nt",
                  kS + "<http://ex/html> \"<b>x</b>\" .\n",
                  {"http://ex/s|html|<b>x</b>||"}},
        TRowsCase{"EscapesAndCutCharactersInLiterals",
                  "a.nt",
                  kS + "<http://ex/t> \"a\\\"b\\u00E9 > # <http://x> .\" .\n",
                  {"http://ex/s|t|a\"b\xC3\xA9 > # <http://x> .||"}},
        TRowsCase{"TabSeparated",
                  "a.nt",
                  "<http://ex/s>\t<http://ex/p>\t<http://ex/o> .\n",
                  {"http://ex/s|p|http://ex/o||"}},
        TRowsCase{"BlankNodeObjectIsFlattened",
                  "a.nt",
                  kS + "<http://ex/address> _:a .\n_:a <http://ex/city> \"Paris\" .\n"
                       "_:a <http://ex/zip> \"75001\" .\n",
                  {"http://ex/s|address|Paris||", "http://ex/s|address|75001||"}},
        TRowsCase{"BlankNodeDescribedFirstKeepsItsLabel",
                  "a.nt",
                  "_:a <http://ex/city> \"Paris\" .\n" + kS + "<http://ex/address> _:a .\n",
                  {"_:a|city|Paris||"}},
        TRowsCase{"BlankNodeChainReachesTheTopSubject",
                  "a.nt",
                  kS + "<http://ex/p> _:a .\n_:a <http://ex/q> _:b .\n_:b <http://ex/r> \"x\" .\n",
                  {"http://ex/s|p|x||"}},
        TRowsCase{"CommentsBlankAndMalformedLinesStoreNothing",
                  "a.nt",
                  "# comment\n\n" + kS + "<http://ex/p> oops .\n" + kS + "<http://ex/p> \"ok\" .\n",
                  {"http://ex/s|p|ok||"}},
        TRowsCase{"QuadLiteralWithGraph",
                  "a.nq",
                  kS + "<http://ex/p> \"v\" <http://ex/g> .\n",
                  {"http://ex/s|http://ex/p|v|http://ex/g|"}},
        TRowsCase{"QuadIriObjectWithGraph",
                  "a.nq",
                  kS + "<http://ex/p> <http://ex/o> <http://ex/g> .\n",
                  {"http://ex/s|http://ex/p|http://ex/o|http://ex/g|"}},
        TRowsCase{"QuadBlankSubjectWithoutGraph",
                  "a.nq",
                  "_:b <http://ex/p> \"x\"@de .\n",
                  {"_:b|http://ex/p|x||de"}},
        TRowsCase{"QuadBlankObjectIsStoredAsWritten",
                  "a.nq",
                  kS + "<http://ex/p> _:o _:g .\n",
                  {"http://ex/s|http://ex/p|_:o|_:g|"}}),
    [](const auto& info) { return info.param.Name; });

TEST(NtLoader, TypeStatementsCollectEachClassOnce) {
    testing::TTempDir dir;
    const std::string type = "<http://www.w3.org/1999/02/22-rdf-syntax-ns#type> ";
    TRdfFileStruct file;
    file.LoadFile(dir.Write("t.nt", "<http://ex/a> " + type + "<http://ex/Person> .\n" +
                                        "<http://ex/b> " + type + "<http://ex/Person> .\n" +
                                        "<http://ex/b> " + type + "<http://ex/Agent> .\n"));
    // Classes come in first-seen order, each once: Person, named by two statements, appears once
    // and before Agent.
    EXPECT_EQ(file.ClassTypes().Items(),
              (std::vector<std::string>{"http://ex/Person", "http://ex/Agent"}));
}

// The loaded file keeps what its parser skipped, for the run that reads it;
// outside a load the error is a warning of the "Global" log.
TEST(NtLoader, MalformedStatementIsKeptWithFileLineAndColumn) {
    testing::TTempDir dir;
    const std::string path = dir.Write("bad.nt", "<http://ex/s> <http://ex/p> \"open .\n");
    TRdfFileStruct file;
    file.LoadFile(path);
    const TParseErrorLog& errors = file.Loader()->ParseErrors();
    EXPECT_EQ(errors.Count(), 1);
    ASSERT_EQ(errors.Texts().size(), 1u);
    // The literal opens at column 29 and the line ends at 35, so the missing quote is reported at
    // 36, one past the end.
    EXPECT_EQ(errors.Texts()[0], path + ":1:36: expected '\"' to end the literal");

    // The appender is passed by address, so it is removed again while still alive; its Warn level
    // lets the warning through.
    TMemoryLogAppender log(TLogLevel::Warn);
    GlobalLog().AddAppender(&log);
    // The qualified call runs TStatementSink's own AddError, whatever TCountingSink does with
    // errors.
    TCountingSink().TStatementSink::AddError(TParseError{"x.nt", 2, 3, "expected"});
    GlobalLog().RemoveAppender(&log);
    EXPECT_NE(log.GetText().find("x.nt:2:3: expected"), std::string::npos) << log.GetText();
}

TEST(RdfFileStruct, SyntaxFollowsTheExtension) {
    testing::TTempDir dir;
    TRdfFileStruct file;
    // Upper-case ".NT" still selects N-Triples, so the extension is matched regardless of case.
    file.LoadFile(dir.Write("DATA.NT", "<http://ex/s> <http://ex/p> <http://ex/o> .\n"));
    EXPECT_EQ(file.Syntax(), "ntriples");
    try {
        // The same object is reused; an unsupported extension throws from LoadFile instead of
        // loading nothing.
        file.LoadFile(dir.Write("data.trig", "{}"));
        FAIL() << "trig loaded";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Not supported RDF format");
    }
}

// Pads with a comment so the file has exactly `size` bytes.
std::string FileOfSize(std::size_t size) {
    std::string text = "<http://ex/s> <http://ex/p> \"v\" .\n#";
    // The fixed part is 35 bytes, and the padding adds size - 36 letters plus a newline, so size
    // must be at least 36. For example, size 40 gives 35 + 4 + 1 bytes.
    text += std::string(size - text.size() - 1, 'c') + "\n";
    return text;
}

TEST(RdfFileStruct, FilesUpToTwentyMebibytesAreLoadedWhole) {
    testing::TTempDir dir;
    TRdfFileStruct file;
    // Exactly kLoadAllLimit bytes is still loaded whole, and one byte more switches to chunks, so
    // the limit is inclusive.
    file.LoadFile(dir.Write("whole.nt", FileOfSize(TRdfFileStruct::kLoadAllLimit)));
    EXPECT_TRUE(file.LoadAll());
    EXPECT_FALSE(file.IsTotalUnknown());
    file.LoadFile(dir.Write("chunked.nt", FileOfSize(TRdfFileStruct::kLoadAllLimit + 1)));
    // The same object, reloaded with the larger file, now reports chunking, no relational access
    // and no known total.
    EXPECT_FALSE(file.LoadAll());
    EXPECT_FALSE(file.RelationalAllowed());
    EXPECT_TRUE(file.IsChunked());
    EXPECT_TRUE(file.IsTotalUnknown());
}

TEST(RdfFileStruct, ChunkedReadingDeliversEveryStatementOnceInOrder) {
    testing::TTempDir dir;
    std::string text;
    std::int64_t statements = 0;
    // Grows past 24 MiB so the file lies above the load-all limit, which the IsChunked assertion
    // confirms.
    while (text.size() <= 24 * 1024 * 1024) {
        // A comment and a blank line every 777 statements, starting before the first, so skipped
        // lines fall at varied offsets from chunk edges.
        if (statements % 777 == 0) {
            text += "# a comment line between chunks\n\n";
        }
        text += "<http://example.org/subject/" + std::to_string(statements) +
                "> <http://example.org/value> \"" + std::to_string(statements) + "\" .\n";
        ++statements;
    }
    TRdfFileStruct file;
    file.LoadFile(dir.Write("big.nt", text));
    ASSERT_TRUE(file.IsChunked());
    // In SPO mode each record reads as three values, the third being the literal, which was
    // written as the statement's index.
    file.SetDataMode(kDataModeSpo);
    std::vector<std::string> values;
    std::int64_t expected = 0;
    bool in_order = true;
    for (file.First(0); file.HasRecord(); file.Next()) {
        file.ReadValues(values);
        // Folded into one flag so that a broken sequence gives one failure instead of millions.
        in_order = in_order && values.size() == 3 && values[2] == std::to_string(expected);
        ++expected;
    }
    EXPECT_TRUE(in_order);
    EXPECT_EQ(expected, statements);
    // A second pass starts again at the first statement.
    file.First(5);
    file.ReadValues(values);
    EXPECT_EQ(values[2], "5");
}

// Without a count of the whole file ahead, a chunked file's row estimate
// comes from its first chunk, and a malformed line far into the file is
// still reported at its own line.
TEST(RdfFileStruct, ChunkedFileEstimatesItsLinesAndReportsLaterLinesExactly) {
    testing::TTempDir dir;
    // While limit lives, this file of about 5000 short lines is chunked, as the assertion below
    // requires.
    const testing::TLoadAllLimit limit(1000);
    std::string text;
    constexpr int kLines = 5000;
    constexpr int kBadLine = 4321;
    for (int line = 1; line <= kLines; ++line) {
        text += line == kBadLine ? "<http://ex/s> broken .\n"
                                 : "<http://ex/s" + std::to_string(line) + "> <http://ex/p> \"" +
                                       std::to_string(line) + "\" .\n";
    }
    TRdfFileStruct file;
    file.LoadFile(dir.Write("bad.nt", text));
    ASSERT_TRUE(file.IsChunked());
    // The count is an estimate, accepted within 5% of the 5000 lines, that is 4750 to 5250.
    EXPECT_NEAR(static_cast<double>(file.GetRecordCount()), kLines, kLines * 0.05);
    std::int64_t rows = 0;
    for (file.First(0); file.HasRecord(); file.Next()) {
        ++rows;
    }
    // The broken line stores nothing, so 4999 records remain.
    EXPECT_EQ(rows, kLines - 1);
    const auto& errors = file.Loader()->ParseErrors().Texts();
    ASSERT_EQ(errors.size(), 1U);
    // Column 15 is where "broken" starts, after the 13-character subject and one space.
    EXPECT_NE(errors[0].find("bad.nt:" + std::to_string(kBadLine) + ":15: "), std::string::npos)
        << errors[0];
}

// In memory the rows are the program's own: SQL still sees a table with
// row ids from 1 in insertion order, empty texts as '' and not NULL.
TEST(TripleTable, MemoryRowsAnswerSqlLikeATable) {
    TTripleTable triples;
    // The second row has an empty object, graph "g" and "en" in the last row field.
    triples.AddTriple("s1", "p", "o1", "", "", "");
    triples.AddTriple("s2", "p", "", "g", "en", "http://ex/p");
    triples.AddTriple("s1", "q", "o3", "", "", "");
    TSqliteDatabase& database = triples.Database();
    // The empty object is stored as '' and is counted by this query.
    EXPECT_EQ(database.QueryInteger("select count(1) from t_spo where object=''"), 1);
    // Rows 1 and 3 were given no graph, yet no graph_name is NULL.
    EXPECT_EQ(database.QueryInteger("select count(1) from t_spo where graph_name is null"), 0);
    EXPECT_EQ(database.QueryInteger("select max(rowid) from t_spo"), 3);
    // "en" sits in the object_datatype column of the second inserted row.
    EXPECT_EQ(database.QueryInteger("select rowid from t_spo where object_datatype='en'"), 2);
    EXPECT_EQ(testing::TripleRows(triples), (Rows{"s1|p|o1||", "s2|p||g|en", "s1|q|o3||"}));
    EXPECT_EQ(triples.Count(), 3);
    // Clear empties the SQL table too, and the database reference stays usable afterwards.
    triples.Clear();
    EXPECT_EQ(database.QueryInteger("select count(1) from t_spo"), 0);
}

// Links beyond the held bytes move to runs in a temporary file, and runs
// beyond their memory, or asked too often, to the table: each link is still
// found, wherever it is kept, and the first link of a label wins across all
// three.
struct TLinkStoreCase {
    const char* Name;
    std::size_t RunMemory;
    bool ReachesTheTable;
};

class BlankNodeLinks : public ::testing::TestWithParam<TLinkStoreCase> {};

TEST_P(BlankNodeLinks, MovedLinksAreFoundAndTheFirstLinkWins) {
    TTripleTable triples;
    // The 4096 stays fixed; only RunMemory differs between the cases, and only the smaller value,
    // 2048, must reach the table before any lookup.
    TBlankNodeLinks links(triples.Database(), 4096, GetParam().RunMemory);
    constexpr int kLinks = 2000;
    // Indexes 0, 97, 194 and so on get 9000 extra characters.
    const auto subject_of = [](int index) {
        // Some links longer than a run's block, so blocks are read whole.
        return "http://ex/s" + std::to_string(index) + std::string(index % 97 == 0 ? 9000 : 0, 'x');
    };
    for (int index = 0; index < kLinks; ++index) {
        links.Add(subject_of(index), "address", "http://ex/address", "_:b" + std::to_string(index));
    }
    // Labels _:b7 and _:b1999 are linked a second time; the lookups below must still return the
    // first subject and "address" for them.
    links.Add("http://ex/other", "home", "http://ex/home", "_:b7");
    links.Add("http://ex/other", "home", "http://ex/home", "_:b" + std::to_string(kLinks - 1));
    // More than 1000 of the 2000 links must have left the held bytes.
    EXPECT_GT(links.Spilled(), kLinks / 2);
    // Only the RunsAndTable case has links in the table before any lookup.
    EXPECT_EQ(links.InTable() > 0, GetParam().ReachesTheTable);
    std::string subject, property, property_iri;
    // In reverse, as a file sorted by subject asks for them.
    for (int index = kLinks - 1; index >= 0; --index) {
        ASSERT_TRUE(links.Find("_:b" + std::to_string(index), subject, property, property_iri));
        EXPECT_EQ(subject, subject_of(index));
        EXPECT_EQ(property, "address");
        EXPECT_EQ(property_iri, "http://ex/address");
    }
    EXPECT_FALSE(links.Find("_:unknown", subject, property, property_iri));
    // "_:b" is a prefix of every stored label and "_:b99999" shares that prefix, so labels must
    // match whole.
    EXPECT_FALSE(links.Find("_:b", subject, property, property_iri));
    EXPECT_FALSE(links.Find("_:b99999", subject, property, property_iri));
    // So many lookups of moved links are served by the table's index.
    EXPECT_EQ(links.InTable(), links.Spilled());
}

// Name is a const char*, converted because the name generator must return std::string.
INSTANTIATE_TEST_SUITE_P(Stores, BlankNodeLinks,
                         ::testing::Values(TLinkStoreCase{"Runs", 1 << 20, false},
                                           TLinkStoreCase{"RunsAndTable", 2048, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace trivanta
