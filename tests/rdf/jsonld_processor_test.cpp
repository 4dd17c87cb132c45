// The processor beyond the W3C suite: element-by-element reading of large
// documents, the remote context policy, and hostile input.

#include <gtest/gtest.h>

#include "jsonld_graph_compare.h"
#include "rdf/jsonld_processor.h"
#include "support/test_support.h"

namespace trivanta {
namespace {

// Parses text with the processor against a fixed base and returns its canonical quads in arrival
// order; errors reported to the sink are not returned.
std::vector<testing::TQuad> Statements(std::string_view text) {
    testing::TQuadCollector sink;
    TJsonLdProcessorOptions options;
    options.Base = "http://example.org/doc";
    JsonLdTextToRdf(text, options, sink);
    return sink.Quads;
}

// The same graph whether the "@graph" array is streamed (context first) or
// the document is expanded whole (context after the graph); blank node
// labels are shared across elements either way.
TEST(JsonLdProcessor, StreamedGraphGivesTheWholeDocumentsStatements) {
    // Four statements are expected: X's name, X knows Y, Y's name and a's type; the bare string
    // "free" in the graph array yields none.
    const std::string context =
        R"("@context": {"@vocab": "http://example.org/", "knows": {"@type": "@id"}})";
    const std::string graph =
        R"("@graph": [{"@id": "_:x", "name": "X", "knows": "_:y"}, {"@id": "_:y", "name": "Y"}, "free", {"@id": "a", "@type": "T"}])";
    // The first document has the context before the graph and the second after it, yet both must
    // give the same graph up to blank renaming.
    const auto streamed = Statements("{" + context + ", " + graph + "}");
    const auto whole = Statements("{" + graph + ", " + context + "}");
    EXPECT_EQ(streamed.size(), 4U) << testing::QuadsText(streamed);
    EXPECT_TRUE(testing::AreIsomorphic(streamed, whole)) << testing::QuadsText(streamed) << "\n"
                                                         << testing::QuadsText(whole);
    // The object of the first statement and the subject of the second must share a label, showing
    // _:y maps to one blank node across array elements.
    const auto array = Statements(R"([{"@id": "_:x", "http://example.org/knows": {"@id": "_:y"}},
                                      {"@id": "_:y", "http://example.org/name": "Y"}])");
    EXPECT_EQ(array.size(), 2U);
    EXPECT_EQ(array[0][2], array[1][0]) << "one label for _:y in both elements";
}

// One document per line, as the tree walk's readers take them too.
TEST(JsonLdProcessor, DocumentsOneAfterAnotherAreEachRead) {
    // Two documents on separate lines must both be read; the second statement's subject is b.
    const auto quads = Statements(
        "{\"@id\": \"http://example.org/a\", \"http://example.org/p\": 1}\n"
        "{\"@id\": \"http://example.org/b\", \"http://example.org/p\": 2}\n");
    ASSERT_EQ(quads.size(), 2U);
    EXPECT_EQ(quads[1][0], "<http://example.org/b>");
    // A word after a complete document is a syntax error, not ignored.
    EXPECT_THROW(Statements("{\"@id\": \"http://example.org/a\"} x"), TJsonSyntaxError);
}

TEST(JsonLdProcessor, MalformedOrTooDeepJsonFailsBeforeAnyStatement) {
    // One hundred thousand opening brackets nest too deeply and must throw rather than recurse
    // without limit.
    EXPECT_THROW(Statements(std::string(100000, '[')), TJsonSyntaxError);
    // The graph array is cut off after a complete first element, and the whole parse must still
    // throw.
    EXPECT_THROW(
        Statements(R"({"@graph": [{"@id": "http://example.org/a", "http://example.org/p": 1}, )"),
        TJsonSyntaxError);
}

// Without settings the remote context yields exactly one error naming its URL and no statements,
// since "name" cannot be expanded.
TEST(JsonLdProcessor, RemoteContextIsRefusedUnlessAContextFileStandsForIt) {
    testing::TTempDir dir;
    const std::string data =
        dir.Write("data.jsonld", R"({"@context": "https://schema.org/", "name": "Ada"})");
    testing::TQuadCollector refused;
    ParseJsonLdProcessorFile(data, "http://example.org/doc", refused);
    ASSERT_EQ(refused.Errors.size(), 1U);
    EXPECT_NE(refused.Errors[0].find("https://schema.org/"), std::string::npos)
        << refused.Errors[0];
    EXPECT_TRUE(refused.Quads.empty());

    dir.Write("schema.jsonld", R"({"@context": {"@vocab": "http://schema.org/"}})");
    // With the setting on and a local context file standing in, the same data loads with "name"
    // expanded through @vocab.
    SetJsonLdSettings(data, {true, "schema.jsonld"});
    testing::TQuadCollector loaded;
    ParseJsonLdProcessorFile(data, "http://example.org/doc", loaded);
    ASSERT_TRUE(loaded.Errors.empty()) << loaded.Errors[0];
    ASSERT_EQ(loaded.Quads.size(), 1U);
    EXPECT_EQ(loaded.Quads[0][1], "<http://schema.org/name>");
}

// Json is the number as written in the document; Literal is the expected canonical object term
// with datatype.
struct TNumberCase {
    std::string Name;
    std::string Json;
    std::string Literal;
};

class JsonLdNumbers : public ::testing::TestWithParam<TNumberCase> {};

// Integers keep every digit as written; fractions and 1e21 or more are
// xsd:double in canonical form.
TEST_P(JsonLdNumbers, BecomeCanonicalLiterals) {
    const auto quads = Statements(R"({"@id": "http://example.org/a", "http://example.org/n": )" +
                                  GetParam().Json + "}");
    ASSERT_EQ(quads.size(), 1U);
    EXPECT_EQ(quads[0][2], GetParam().Literal);
}

// Datatype suffixes appended after the quoted lexical form in canonical terms.
const std::string kInteger = "^^<http://www.w3.org/2001/XMLSchema#integer>";
const std::string kDouble = "^^<http://www.w3.org/2001/XMLSchema#double>";

INSTANTIATE_TEST_SUITE_P(Forms, JsonLdNumbers,
                         ::testing::Values(TNumberCase{"BeyondDoublePrecision", "9007199254740993",
                                                       "\"9007199254740993\"" + kInteger},
                                           TNumberCase{"WholeFraction", "5.0", "\"5\"" + kInteger},
                                           TNumberCase{"NegativeZero", "-0", "\"0\"" + kInteger},
                                           TNumberCase{"Fraction", "0.1", "\"1.0E-1\"" + kDouble},
                                           TNumberCase{"LargeInteger", "1000000000000000000000",
                                                       "\"1.0E21\"" + kDouble},
                                           TNumberCase{"Exponent", "1.5e3", "\"1500\"" + kInteger}),
                         [](const auto& info) { return info.param.Name; });

}  // namespace
}  // namespace trivanta
