/*
 * Checks how Turtle text becomes rows of the triple table through TRdfFileStruct and
 * TTurtleLoader, and how TTurtleParser reports broken input. TurtleRows loads small files and
 * compares TableRows and ClassTypes, showing the naming rules: prefixed predicates become
 * "prefix_local", and language tags and nested blank-node predicates join the predicate name.
 * Chunked tests write thousands of statements, with or without a BOM and re-encoded to UTF-16,
 * then check the loader's chunks of kChunkStatements statements, its row estimate from the first
 * chunk and its byte progress. TurtleMalformed drives the parser directly over text with a
 * collecting sink.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/files.h"
#include "platform/text_encoding.h"
#include "rdf/rdf_file_struct.h"
#include "rdf/turtle_loader.h"
#include "rdf_test_util.h"
#include "support/test_support.h"
#include "syntax_test_support.h"

namespace trivanta {
namespace {

using Texts = std::vector<std::string>;

// Declarations prepended to case texts so the ex:, rdf: and rdfs: names in them resolve.
const std::string kEx = "@prefix ex: <http://ex/> .\n";
const std::string kRdf = "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n";
const std::string kRdfs = "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n";

// Rows are as TableRows formats them: subject|predicate|object|fourth column, where the fourth
// column holds the datatype or the language tag as written. Classes are the expected ClassTypes
// items in order.
struct TTurtleCase {
    std::string Name;
    std::string Text;
    Texts Rows;
    Texts Classes;
};

class TurtleRows : public ::testing::TestWithParam<TTurtleCase> {};

TEST_P(TurtleRows, FollowTheTurtleConventions) {
    testing::TTempDir dir;
    TRdfFileStruct file;
    file.LoadFile(dir.Write("data.ttl", GetParam().Text));
    EXPECT_EQ(testing::TableRows(file.Triples()), GetParam().Rows);
    EXPECT_EQ(file.ClassTypes().Items(), GetParam().Classes);
}

// Subjects are expanded to full IRIs, while prefixed objects stay as written (ex:bob). Full-IRI
// predicates shrink to their local name, and "a" stays "a". Only "a" and a full rdf:type IRI list
// a class, and the class is listed once. Collections flatten into an object list; [] gets a
// generated label such as _:g0, and () becomes rdf:nil. A malformed statement is dropped, and
// parsing resumes at the next one.
INSTANTIATE_TEST_SUITE_P(
    Shapes, TurtleRows,
    ::testing::Values(
        // The line shapes the conventions were made for.
        TTurtleCase{"PairsOnFollowingLines",
                    kEx + "ex:alice ex:name \"Alice\" ;\n    ex:age 42 ;\n    ex:knows ex:bob .\n",
                    {"http://ex/alice|ex_name|Alice|", "http://ex/alice|ex_age|42|",
                     "http://ex/alice|ex_knows|ex:bob|"},
                    {}},
        TTurtleCase{"KeywordAListsTheClassOnce",
                    "<http://ex/a> a <http://ex/C> .\n<http://ex/b> a <http://ex/C> .\n",
                    {"http://ex/a|a|http://ex/C|", "http://ex/b|a|http://ex/C|"},
                    {"http://ex/C"}},
        TTurtleCase{"TypeLocalNameListsTheClass",
                    kEx + "ex:a <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> ex:C .\n",
                    {"http://ex/a|type|ex:C|"},
                    {"ex:C"}},
        TTurtleCase{"PrefixedRdfTypeIsAnOrdinaryRow",
                    kEx + kRdf + "ex:a rdf:type ex:C .\n",
                    {"http://ex/a|rdf_type|ex:C|"},
                    {}},
        TTurtleCase{"LanguageTagJoinsThePredicate",
                    kEx + kRdfs + "ex:a rdfs:label \"A\"@en ,\n    \"B\"@en .\n",
                    {"http://ex/a|rdfs_label_en|A|en", "http://ex/a|rdfs_label_en|B|en"},
                    {}},
        TTurtleCase{
            "NestedBlockNamesItsPredicates",
            kEx + "ex:s ex:address [\n    ex:city \"Paris\" ;\n    ex:zip \"75001\"\n] .\n",
            {"http://ex/s|ex_address_ex_city|Paris|", "http://ex/s|ex_address_ex_zip|75001|"},
            {}},
        TTurtleCase{"CommentsOnly", "# one\n# two\n", {}, {}},
        // Shapes the line rules lose or corrupt.
        TTurtleCase{
            "SeveralPredicatesOnOneLine",
            kEx + "ex:s ex:p 1 ; ex:q \"a;b, c. #d @e\" , \"f\" .\n",
            {"http://ex/s|ex_p|1|", "http://ex/s|ex_q|a;b, c. #d @e|", "http://ex/s|ex_q|f|"},
            {}},
        TTurtleCase{"LongLiteralOverLines",
                    kEx + "ex:s ex:p \"\"\"one .\n\"two\" ;\n# three\"\"\" ; ex:q 'x\\'y' .\n",
                    {"http://ex/s|ex_p|one .\n\"two\" ;\n# three|", "http://ex/s|ex_q|x'y|"},
                    {}},
        TTurtleCase{
            "DeepNesting",
            kEx + "ex:s ex:a [ ex:b [ ex:c 1 ] ; ex:d 2 ] ; ex:e 3 .\n",
            {"http://ex/s|ex_a_ex_b_ex_c|1|", "http://ex/s|ex_a_ex_d|2|", "http://ex/s|ex_e|3|"},
            {}},
        TTurtleCase{"CollectionMembersAreAnObjectList",
                    kEx + "ex:s ex:list ( 1 \"two\"@en [ ex:n 3 ] ( 4 ) ) .\n",
                    {"http://ex/s|ex_list|1|", "http://ex/s|ex_list_en|two|en",
                     "http://ex/s|ex_list_ex_n|3|", "http://ex/s|ex_list|4|"},
                    {}},
        TTurtleCase{"EmptyBlankNodeAndCollection",
                    kEx + "ex:s ex:p [] ; ex:q () .\n",
                    {"http://ex/s|ex_p|_:g0|",
                     "http://ex/s|ex_q|http://www.w3.org/1999/02/22-rdf-syntax-ns#nil|"},
                    {}},
        TTurtleCase{"DatatypeAsWritten",
                    kEx + "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n"
                          "ex:s ex:d \"2020-01-01\"^^xsd:date ; ex:e \"1\"^^<http://ex/t> .\n",
                    {"http://ex/s|ex_d|2020-01-01|xsd:date", "http://ex/s|ex_e|1|http://ex/t"},
                    {}},
        TTurtleCase{"EmptyPrefixSubjectIsExpanded",
                    "@prefix : <http://ex/> .\n:alice :knows :bob .\n",
                    {"http://ex/alice|knows|:bob|"},
                    {}},
        TTurtleCase{
            "BaseResolvesRelativeIris",
            "@base <http://ex/dir/> .\n<s> <p> <../o> .\nBASE <http://other/>\n<t> <p> 1 .\n",
            {"http://ex/dir/s|p|http://ex/o|", "http://other/t|p|1|"},
            {}},
        TTurtleCase{"MalformedStatementIsSkipped",
                    kEx + "ex:s ex:p .\nex:s ex:q 1 .\nex:s ex:r \"open .\nex:s ex:t 2 .\n",
                    {"http://ex/s|ex_q|1|", "http://ex/s|ex_t|2|"},
                    {}}),
    [](const auto& info) { return info.param.Name; });

// The empty prefix is dropped, so only "ex" is kept, and the "=" predicate stays as written.
TEST(TurtleLoader, KeepsDeclaredPrefixesButNotTheEmptyOne) {
    testing::TTempDir dir;
    TRdfFileStruct file;
    file.LoadFile(dir.Write("data.n3",
                            "@prefix : <http://e/> .\nPREFIX ex: <http://ex/>\n"
                            "ex:a = ex:b .\n"));
    ASSERT_EQ(file.Prefixes().Size(), 1u);
    EXPECT_EQ(*file.Prefixes().Find("ex"), "http://ex/");
    EXPECT_EQ(testing::TableRows(file.Triples()), Texts{"http://ex/a|=|ex:b|"});
}

// Chunks of 200 statements follow one another with nothing skipped or
// repeated, and a restart reads the first chunk again.
TEST(TurtleLoader, LoadsLargeFilesInChunksOfTwoHundredStatements) {
    // Each statement has one nested block, so each yields exactly one row, and 450 statements give
    // 450 rows.
    std::string text = "@prefix ex: <http://ex/> .\n";
    for (int index = 0; index < 450; ++index) {
        text += "ex:s" + std::to_string(index) + " ex:p [ ex:q " + std::to_string(index) + " ] .\n";
    }
    testing::TTempDir dir;
    TNameValueList prefixes;
    TDistinctList classes;
    TTripleTable triples;
    TTurtleLoader loader;
    loader.Attach(dir.Write("big.ttl", text), prefixes, classes, triples, false);
    loader.LoadFirst();
    std::vector<std::int64_t> chunks{triples.Count()};
    // Later statements have longer names, so rows per byte of the first
    // chunk overestimate a little.
    EXPECT_NEAR(static_cast<double>(loader.LineCount()), 450.0, 450.0 * 0.05);
    // Count after each LoadNext is only that chunk's rows, not a running total: 200, 200, then 450
    // - 400 = 50.
    while (loader.HasMore()) {
        loader.LoadNext();
        chunks.push_back(triples.Count());
    }
    EXPECT_EQ(chunks, (std::vector<std::int64_t>{200, 200, 50}));
    EXPECT_EQ(testing::TableRows(triples).back(), "http://ex/s449|ex_p_ex_q|449|");
    // Restart loads the first chunk again, so the table holds 200 rows again, starting with s0.
    loader.Restart();
    EXPECT_EQ(testing::TableRows(triples).front(), "http://ex/s0|ex_p_ex_q|0|");
    EXPECT_EQ(triples.Count(), 200);
}

// Bom is written before the text, and Encode turns the UTF-8 text into the file's encoding.
struct TEncodingCase {
    std::string Name;
    std::string Bom;
    std::string (*Encode)(std::string_view);
};

// Lets gtest show the case's name instead of its bytes.
void PrintTo(const TEncodingCase& encoding, std::ostream* out) {
    *out << encoding.Name;
}

std::string AsUtf8(std::string_view text) {
    return std::string(text);
}

// A file of many chunks, larger than the parser keeps of its input, whose
// literals hold characters of two, three and four UTF-8 bytes, so decoded
// text and file bytes differ in length.
class TurtleChunkedEncodings : public ::testing::TestWithParam<TEncodingCase> {
  protected:
    // With kChunkStatements of 200, 3000 statements give 15 chunks. Each statement yields four
    // rows: the type, the tagged label, mood and size.
    static constexpr int kStatements = 3000;
    static constexpr int kChunks = kStatements / TTurtleLoader::kChunkStatements;
    static constexpr int kRowsPerStatement = 4;

    // Encodes the text with the case's encoding and writes it after the case's BOM.
    std::string WriteFile() const {
        std::string text = "@prefix ex: <http://ex/> .\n";
        for (int index = 0; index < kStatements; ++index) {
            const std::string id = std::to_string(index);
            text += "ex:item" + id + " a ex:Thing ;\n    ex:label \"Zoë ✓ 名前 " + id +
                    "\"@en ;\n    ex:mood \"😀 " + id + "\" ;\n    ex:size " +
                    std::to_string(index * 7) + " .\n";
        }
        return FDir.Write("chunked.ttl", GetParam().Bom + GetParam().Encode(text));
    }

    testing::TTempDir FDir;
    const testing::TLoadAllLimit FLimit{1000};
};

// The first chunk's rows per byte stand in for the file's row count: no
// count of the file's lines ahead of the first rows.
TEST_P(TurtleChunkedEncodings, EstimateRowsFromTheFirstChunk) {
    // The estimate may be off by up to 10% of the 12000 rows, but a full query must return exactly
    // 12000.
    TRdfFileStruct file;
    file.LoadFile(WriteFile());
    ASSERT_TRUE(file.IsChunked());
    file.SetDataMode(kDataModeSpo);
    const double rows = kStatements * kRowsPerStatement;
    EXPECT_NEAR(static_cast<double>(file.GetRecordCount()), rows, rows * 0.1);
    EXPECT_EQ(testing::QueryRows(file).size(), static_cast<std::size_t>(rows));
}

// Progress of a chunked run follows the file's own bytes, chunk by chunk,
// up to its size.
TEST_P(TurtleChunkedEncodings, ReportBytesReadChunkByChunk) {
    // BytesTotal must equal the file's size on disk, BOM and UTF-16 width included.
    const std::string name = WriteFile();
    TRdfFileStruct file;
    file.LoadFile(name);
    file.SetDataMode(kDataModeSpo);
    const TRdfLoader& loader = *file.Loader();
    ASSERT_EQ(loader.BytesTotal(), GetFileSize(name));
    std::vector<std::int64_t> positions;
    // Records the value of BytesRead each time it changes while walking all records, so each chunk
    // should add one position.
    for (file.First(0); file.HasRecord(); file.Next()) {
        if (positions.empty() || positions.back() != loader.BytesRead()) {
            positions.push_back(loader.BytesRead());
        }
    }
    // Where the parser stands, not how far ahead the file was read.
    ASSERT_EQ(positions.size(), static_cast<std::size_t>(kChunks));
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    const auto total = static_cast<double>(loader.BytesTotal());
    // The statements are nearly equal in length, so the first chunk ends at about a fifteenth of
    // the file, within 1% of its size.
    EXPECT_NEAR(static_cast<double>(positions[0]), total / kChunks, total * 0.01);
    EXPECT_EQ(loader.BytesRead(), loader.BytesTotal());
}

INSTANTIATE_TEST_SUITE_P(Encodings, TurtleChunkedEncodings,
                         ::testing::Values(TEncodingCase{"Utf8", "", AsUtf8},
                                           TEncodingCase{"Utf8Bom", "\xEF\xBB\xBF", AsUtf8},
                                           TEncodingCase{"Utf16LE", "\xFF\xFE", Utf8ToUtf16LE},
                                           TEncodingCase{"Utf16BE", "\xFE\xFF", Utf8ToUtf16BE}),
                         [](const auto& info) { return info.param.Name; });

}  // namespace
}  // namespace trivanta

namespace trivanta {
namespace {

struct TMalformedCase {
    std::string Name;
    std::string Text;
    std::size_t Statements;  // the complete statements before the fault
};

// Joins count copies of text; an empty result when count is zero or less.
std::string Repeat(const std::string& text, int count) {
    std::string result;
    for (int index = 0; index < count; ++index) {
        result += text;
    }
    return result;
}

class TurtleMalformed : public ::testing::TestWithParam<TMalformedCase> {};

// Cut and broken input is reported with its place and never read past its end.
TEST_P(TurtleMalformed, IsReportedAndPassedOver) {
    // The parser reads in-memory text under the name "broken.ttl", and every reported error must
    // begin with that name and a colon.
    testing::TCollectingSink sink;
    TTurtleParser parser(sink);
    parser.OpenText(GetParam().Text, "broken.ttl");
    parser.ReadAll();
    EXPECT_EQ(sink.Triples.size(), GetParam().Statements);
    ASSERT_FALSE(sink.Errors.empty());
    EXPECT_TRUE(sink.Errors.front().starts_with("broken.ttl:")) << sink.Errors.front();
}

// Statements counts the rows that still come out. In the BaseWithoutIri case, the statement before
// the cut completes. In the UndeclaredPrefix and BadEscape cases, the faulty first statement is
// dropped and the second still yields its row.
INSTANTIATE_TEST_SUITE_P(
    Inputs, TurtleMalformed,
    ::testing::Values(TMalformedCase{"PrefixWithoutIri", "@prefix :", 0},
                      TMalformedCase{"BaseWithoutIri", "<a> <b> <c> .\n@base", 1},
                      TMalformedCase{"DatatypeCut", "<a> <b> \"x\"^^", 0},
                      TMalformedCase{"OpenBlankNode", "<a> <b> [ <c> <d>", 0},
                      TMalformedCase{"OpenCollection", "<a> <b> ( 1 2", 0},
                      TMalformedCase{"NestingTooDeep", "<a> <b> " + Repeat("[ <p> ", 500), 0},
                      TMalformedCase{"UndeclaredPrefix", "ex:a <b> <c> .\n<a> <b> <c> .", 1},
                      TMalformedCase{"BadEscape", "<a> <b> \"\\q\" .\n<a> <b> <c> .", 1}),
    [](const auto& info) { return info.param.Name; });

}  // namespace
}  // namespace trivanta
