/*
 * Table-driven checks of the RDF text helpers (angle stripping, local names, IRI names, unquoting,
 * comment removal, syntax by file name), then of the case-insensitive prefix list and the distinct
 * class list. Each TTextCase pairs one function pointer with an input and its expected text. The
 * four small wrappers adapt helpers whose shape differs, such as one returning a view or taking a
 * quote character, to that single pointer type.
 */
#include "rdf/rdf_text.h"

#include <gtest/gtest.h>

#include "rdf/rdf_syntax.h"

namespace trivanta {
namespace {

// One table row; Name becomes the test's suffix, so it must be unique and a valid gtest name.
struct TTextCase {
    std::string Name;
    // A plain function pointer, so LocalName and NameOfIri, used directly in the table, must take
    // a string_view and return std::string.
    std::string (*Function)(std::string_view);
    std::string Input;
    std::string Expected;
};

class TextHelpers : public ::testing::TestWithParam<TTextCase> {};

TEST_P(TextHelpers, GiveTheExpectedText) {
    EXPECT_EQ(GetParam().Function(GetParam().Input), GetParam().Expected);
}

// Copies StripAngle's result into a std::string so it fits the table's function type.
std::string StripAngleText(std::string_view text) {
    return std::string(StripAngle(text));
}
// Fixes the quote to a double quote; the cases show a doubled quote reads as one and text after
// the closing quote is dropped.
std::string UnquoteText(std::string_view text) {
    return Unquote(text, '"');
}
std::string RemoveComment(std::string_view text) {
    return RemoveTrailingComment(text);
}
std::string Syntax(std::string_view text) {
    return SyntaxOfFile(text);
}

// "b>x</b" has no leading '<' and stays whole; "rdf:type" becomes "rdf_type"; dots in a directory
// name are not taken as an extension, so "dir.d/data" falls back to "xml".
INSTANTIATE_TEST_SUITE_P(
    Texts, TextHelpers,
    ::testing::Values(
        TTextCase{"StripAngle", StripAngleText, "<http://a>", "http://a"},
        TTextCase{"StripAngleLeavesLiteral", StripAngleText, "b>x</b", "b>x</b"},
        TTextCase{"LocalNameAfterSlash", LocalName, "<http://xmlns.com/foaf/0.1/name>", "name"},
        TTextCase{"LocalNameAfterHash", LocalName, "http://www.w3.org/1999/02/22-rdf#type", "type"},
        TTextCase{"LocalNameOfPrefixedName", LocalName, "rdf:type", "rdf_type"},
        TTextCase{"LocalNameOfKeyword", LocalName, "@id", "id"},
        TTextCase{"LocalNameOfPlainText", LocalName, "plain", "plain"},
        TTextCase{"NameOfIri", NameOfIri, "http://ex/schema.owl#Person", "Person"},
        TTextCase{"NameOfIriDropsExtension", NameOfIri, "http://ex/files/data.rdf", "data"},
        TTextCase{"UnquoteDoubledQuote", UnquoteText, "\"a\"\"b\"tail", "a\"b"},
        TTextCase{"UnquoteUnclosed", UnquoteText, "\"abc", "abc"},
        TTextCase{"UnquoteEmpty", UnquoteText, "\"\"", ""},
        TTextCase{"TrailingCommentRemoved", RemoveComment, "<a> <b> <c> . # note", "<a> <b> <c> ."},
        TTextCase{"HashInsideIriKept", RemoveComment, "<a> <b#c> .", "<a> <b#c> ."},
        TTextCase{"SyntaxIgnoresCase", Syntax, "data.TTL", "turtle"},
        TTextCase{"SyntaxOfQuads", Syntax, "dir.v1/data.nq", "nquads"},
        TTextCase{"UnknownExtensionIsXml", Syntax, "data.txt", "xml"},
        TTextCase{"NoExtensionIsXml", Syntax, "dir.d/data", "xml"}),
    [](const auto& info) { return info.param.Name; });

// Set matches names ignoring case, so "FOAF" replaces the "foaf" value instead of adding one; a
// name with an unknown prefix comes back unchanged.
TEST(NameValueList, NamesIgnoreCaseAndReplace) {
    TNameValueList prefixes;
    prefixes.Set("foaf", "http://xmlns.com/foaf/0.1/");
    prefixes.Set("FOAF", "http://f/");
    ASSERT_EQ(prefixes.Size(), 1u);
    EXPECT_EQ(ExpandPrefix("foaf:name", prefixes), "http://f/name");
    EXPECT_EQ(ExpandPrefix("dc:title", prefixes), "dc:title");
}

// Classes are kept in the order first met, one per name whatever its case,
// and stay so across many names and a Clear.
TEST(DistinctList, KeepsTheFirstSpellingOfEachName) {
    TDistinctList classes;
    EXPECT_TRUE(classes.Add("http://ex/Person"));
    EXPECT_FALSE(classes.Add("HTTP://EX/PERSON"));
    // Adds C0 to C2499 twice; every second-pass add must be a duplicate, leaving 1 + 2500 = 2501
    // items, with C2499 at index 2500.
    for (int index = 0; index < 5000; ++index) {
        classes.Add("http://ex/C" + std::to_string(index % 2500));
    }
    // Finding the lowercase "c2499" shows Contains ignores case as well.
    EXPECT_TRUE(classes.Contains("http://ex/c2499"));
    EXPECT_FALSE(classes.Contains("http://ex/C2500"));
    ASSERT_EQ(classes.Items().size(), 2501u);
    EXPECT_EQ(classes.Items()[0], "http://ex/Person");
    EXPECT_EQ(classes.Items()[2500], "http://ex/C2499");
    // After Clear, a lowercase spelling of the first name is accepted as new, so no folded key
    // survives.
    classes.Clear();
    EXPECT_TRUE(classes.Add("http://ex/person"));
    EXPECT_EQ(classes.Items().size(), 1u);
}

}  // namespace
}  // namespace trivanta
