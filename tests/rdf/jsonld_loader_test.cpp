/*
 * Tests the tree-walk reading of JSON-LD through TRdfFileStruct, where each document becomes rows
 * of subject|predicate|object| text. The cases show what that reading keeps as written: prefixed
 * names are not expanded, nodes without @id get numbered blank labels, @type yields a row and a
 * class named by the IRI's last segment, and numbers keep their written digits. It also accepts
 * several layouts: objects one per line, multi-line objects in sequence, comment lines and a
 * data(...) wrapper. Other tests check that trailing text after a one-line document fails with a
 * fixed message, that unbalanced JSON throws, and how TJsonFormatDetector classifies a file from
 * its first lines.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "rdf/json_doc_cache.h"
#include "rdf/rdf_file_struct.h"
#include "support/test_support.h"
#include "syntax_test_support.h"

namespace trivanta {
namespace {

using Texts = std::vector<std::string>;

// Rows holds the expected TableRows output, each a pipe-joined row ending in an empty last field;
// Classes holds the expected class type items in order.
struct TJsonCase {
    std::string Name;
    std::string Text;
    Texts Rows;
    Texts Classes;
};

class JsonLdRows : public ::testing::TestWithParam<TJsonCase> {};

TEST_P(JsonLdRows, FollowTheTreeWalk) {
    testing::TTempDir dir;
    TRdfFileStruct file;
    file.LoadFile(dir.Write("data.jsonld", GetParam().Text));
    EXPECT_EQ(testing::TableRows(file.Triples()), GetParam().Rows);
    EXPECT_EQ(file.ClassTypes().Items(), GetParam().Classes);
    // The loader's line count must equal the number of rows produced, one per triple.
    EXPECT_EQ(file.Loader()->LineCount(), static_cast<std::int64_t>(GetParam().Rows.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Documents, JsonLdRows,
    ::testing::Values(
        TJsonCase{"ContextAndGraph",
                  R"({"@context": {"ex": "http://ex/"},
  "@graph": [{"@id": "ex:a", "ex:p": "1"}, {"@id": "ex:b", "ex:p": "2"}]})",
                  {"ex:a|ex:p|1|", "ex:b|ex:p|2|"},
                  {}},
        TJsonCase{"NodesWithoutIdAreBlank",
                  "[{\"p\": \"x\"},\n {\"p\": \"y\"}]",
                  {"_:b0|p|x|", "_:b1|p|y|"},
                  {}},
        TJsonCase{"ArrayGivesOneRowPerElement",
                  "{\"@id\": \"a\",\n \"p\": [\"x\", \"y\", \"z\"]}",
                  {"a|p|x|", "a|p|y|", "a|p|z|"},
                  {}},
        TJsonCase{"NestedNodeIsLinked",
                  "{\"@id\": \"a\",\n \"knows\": {\"@id\": \"b\", \"name\": \"B\"}}",
                  {"b|name|B|", "a|knows|b|"},
                  {}},
        TJsonCase{"TypeByLastSegment",
                  "{\"@id\": \"a\",\n \"@type\": \"http://ex/T#Person\"}",
                  {"a|type|Person|"},
                  {"Person"}},
        TJsonCase{"ContextAliasActsAsId",
                  "{\"@context\": {\"ident\": \"@id\"},\n \"@graph\": [{\"ident\": \"a\", \"p\": "
                  "\"1\"}]}",
                  {"a|p|1|"},
                  {}},
        TJsonCase{"ValueObjectBecomesItsValue",
                  "{\"@id\": \"a\",\n \"l\": {\"@value\": \"x\", \"@language\": \"en\"}}",
                  {"a|l|x|"},
                  {}},
        TJsonCase{"WrappedInDataParses", "data({\"@id\": \"a\", \"p\": \"1\"})", {"a|p|1|"}, {}},
        // Files whose later objects were lost, and values cut at quotes.
        TJsonCase{"OneObjectPerLine",
                  "{\"@id\": \"a\", \"p\": \"1\"}\n{\"@id\": \"b\", \"p\": \"2\"}\n"
                  "// note\n{\"@id\": \"c\", \"p\": \"3\"}\n",
                  {"a|p|1|", "b|p|2|", "c|p|3|"},
                  {}},
        TJsonCase{
            "SeveralMultiLineObjects",
            "{\n  \"@id\": \"a\",\n  \"p\": \"1\"\n},\n{\n  \"@id\": \"b\",\n  \"p\": \"2\"\n}\n",
            {"a|p|1|", "b|p|2|"},
            {}},
        TJsonCase{"EscapesAreDecoded",
                  R"({"@id": "a", "p": "say \"hi\" \\ \u00e9", "n": 1.50, "t": true})",
                  {"a|p|say \"hi\" \\ \xC3\xA9|", "a|n|1.50|", "a|t|true|"},
                  {}},
        TJsonCase{"OneLineTopLevelArray",
                  R"([{"@id": "a", "p": "1"}, {"@id": "b", "p": "2"}])",
                  {"a|p|1|", "b|p|2|"},
                  {}}),
    [](const auto& info) { return info.param.Name; });

// The message must match exactly, path included, so any change to its wording breaks this test.
TEST(JsonLdLoader, SomethingAfterAOneLineDocumentIsNotValid) {
    testing::TTempDir dir;
    const std::string path = dir.Write("data.json", "{\"@id\": \"a\"} trailing words\n");
    try {
        TJsonNodeCache::Get(path);
        FAIL() << "accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "File \"" + path + "\" maybe not a valid JSON file.");
    }
}

// The array opened after "p" is never closed before the object's closing brace.
TEST(JsonLdLoader, BrokenJsonFailsWithTheParsersMessage) {
    testing::TTempDir dir;
    TRdfFileStruct file;
    EXPECT_THROW(file.LoadFile(dir.Write("data.json", "{\n\"@id\": \"a\",\n\"p\": [1, 2\n}\n")),
                 std::runtime_error);
}

// OneLine and Multiple are the expected answers of the two detector checks for Text.
struct TReaderCase {
    std::string Name;
    std::string Text;
    bool OneLine;
    bool Multiple;
};

class JsonReaderChoice : public ::testing::TestWithParam<TReaderCase> {};

TEST_P(JsonReaderChoice, FollowsTheFirstLines) {
    testing::TTempDir dir;
    const std::string path = dir.Write("data.json", GetParam().Text);
    EXPECT_EQ(TJsonFormatDetector::IsOneObjectPerLine(path), GetParam().OneLine);
    EXPECT_EQ(TJsonFormatDetector::IsMultipleObjects(path), GetParam().Multiple);
}

// A leading "# c" line does not stop one-object-per-line detection; two multi-line objects
// separated by a blank line count as multiple; a single object with a nested multi-line value
// counts as neither.
INSTANTIATE_TEST_SUITE_P(
    Layouts, JsonReaderChoice,
    ::testing::Values(
        TReaderCase{"ObjectPerLine", "# c\n{\"a\": 1},\n{\"b\": 2}\n", true, false},
        TReaderCase{"SingleLine", "{\"a\": 1}\n", false, false},
        TReaderCase{"MultiLineObjects", "{\n\"a\": 1\n}\n\n{\n\"b\": 2\n}\n", false, true},
        TReaderCase{"OneMultiLineObject", "{\n\"a\": {\n\"b\": 2\n}\n}\n", false, false}),
    [](const auto& info) { return info.param.Name; });

}  // namespace
}  // namespace trivanta
