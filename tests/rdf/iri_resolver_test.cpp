#include "rdf/iri_resolver.h"

#include <gtest/gtest.h>

#include <string>

#include "rdf/rdfxml_parser.h"
#include "rdf/turtle_parser.h"
#include "syntax_test_support.h"

namespace trivanta {
namespace {

// One resolution case; name becomes the suffix of the generated test name, so it must be a valid
// identifier.
struct TResolveCase {
    const char* name;
    std::string reference;
    std::string resolved;  // against http://b/c/d
};

class IriResolution : public ::testing::TestWithParam<TResolveCase> {};

// The parsers skip the resolver for IRIs that resolve to themselves, so the
// shortcut must never pass an IRI the resolver would change.
TEST_P(IriResolution, ShortcutAgreesWithTheResolver) {
    const std::string& reference = GetParam().reference;
    EXPECT_EQ(ResolveIri("http://b/c/d", reference), GetParam().resolved);
    // The shortcut may answer false for an unchanged IRI, but a true answer is only allowed when
    // the expected result equals the reference; for example "foo:./bar" must give false because it
    // resolves to "foo:bar".
    if (ResolvesToItself(reference)) {
        EXPECT_EQ(GetParam().resolved, reference);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IriResolution,
    ::testing::Values(TResolveCase{"plain", "http://x/a.b/c#f", "http://x/a.b/c#f"},
                      TResolveCase{"urn", "urn:isbn:0-1", "urn:isbn:0-1"},
                      TResolveCase{"dot_segment", "http://x/a/./b", "http://x/a/b"},
                      TResolveCase{"double_dot_segment", "http://x/a/../b", "http://x/b"},
                      TResolveCase{"dot_after_scheme", "foo:./bar", "foo:bar"},
                      TResolveCase{"double_dot_after_scheme", "foo:../bar", "foo:bar"},
                      TResolveCase{"dotted_name_after_scheme", "foo:.hidden", "foo:.hidden"},
                      TResolveCase{"relative", "e/./f", "http://b/c/e/f"}),
    [](const auto& info) { return std::string(info.param.name); });

// Both parsers resolve a dot segment right after an IRI's scheme.
TEST(IriParsers, RemoveDotSegmentsAfterTheScheme) {
    // The collecting sink stores IRIs in angle brackets, so the expected term carries them.
    const std::string expected = "<foo:bar>";
    testing::TCollectingSink turtle;
    TTurtleParser turtle_parser(turtle);
    turtle_parser.OpenText("<foo:./bar> <http://p/q> <foo:../bar> .");
    turtle_parser.ReadAll();
    // Subject "foo:./bar" and object "foo:../bar" differ in the input but must both become the
    // expected term at index 0 and index 2.
    ASSERT_EQ(turtle.Triples.size(), 1u);
    EXPECT_EQ(turtle.Triples[0][0], expected);
    EXPECT_EQ(turtle.Triples[0][2], expected);

    testing::TCollectingSink rdfxml;
    TRdfXmlParser rdfxml_parser(rdfxml);
    rdfxml_parser.OpenText(
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
        "xmlns:p='http://p/'><rdf:Description rdf:about='foo:./bar'>"
        "<p:q rdf:resource='foo:../bar'/></rdf:Description></rdf:RDF>");
    rdfxml_parser.ReadAll();
    ASSERT_EQ(rdfxml.Triples.size(), 1u);
    EXPECT_EQ(rdfxml.Triples[0][0], expected);
    EXPECT_EQ(rdfxml.Triples[0][2], expected);
}

}  // namespace
}  // namespace trivanta
