// Walks the W3C RDF/XML suite by its manifest: evaluation results equal the
// expected N-Triples as graphs, negative tests are reported.

#include <gtest/gtest.h>

#include <stdexcept>

#include "rdf/rdfxml_parser.h"
#include "syntax_test_support.h"

namespace trivanta {
namespace {

using testing::TManifestCase;
using testing::TManifestKind;

// Runs once per case that ReadManifest("rdf-xml") yields.
class RdfXmlSuite : public ::testing::TestWithParam<TManifestCase> {};

TEST_P(RdfXmlSuite, ParsesAsTheManifestSays) {
    const TManifestCase& suite_case = GetParam();
    // An empty Action means the suite files were not found, so the case is skipped rather than
    // failed.
    if (suite_case.Action.empty()) {
        GTEST_SKIP() << "The W3C RDF/XML suite is not beside the checkout";
    }
    testing::TCollectingSink sink;
    // A thrown runtime_error is added to the sink's errors, so a negative test passes whether the
    // parser throws or reports.
    try {
        ParseRdfXmlFile(suite_case.Action, suite_case.Base, sink);
    } catch (const std::runtime_error& error) {
        sink.Errors.push_back(error.what());
    }
    if (suite_case.Kind == TManifestKind::NegativeSyntax) {
        EXPECT_FALSE(sink.Errors.empty()) << "accepted " << sink.Triples.size() << " statements";
        return;
    }
    // A positive case must parse without error; its triples are then compared with the expected
    // N-Triples as graphs, with why holding the first difference.
    ASSERT_TRUE(sink.Errors.empty()) << sink.Errors.front();
    std::string why;
    EXPECT_TRUE(testing::SameGraph(sink.Triples, testing::ReadNTriples(suite_case.Result), why))
        << why;
}

INSTANTIATE_TEST_SUITE_P(Manifest, RdfXmlSuite,
                         ::testing::ValuesIn(testing::ReadManifest("rdf-xml")),
                         [](const auto& info) { return info.param.Name; });

}  // namespace
}  // namespace trivanta
