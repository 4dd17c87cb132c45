// Walks the W3C Turtle suite by its manifest: positive syntax and
// evaluation tests parse without error, evaluation results equal the
// expected N-Triples as graphs, negative tests are reported.

#include <gtest/gtest.h>

#include "rdf/turtle_parser.h"
#include "syntax_test_support.h"

namespace trivanta {
namespace {

using testing::TManifestCase;
using testing::TManifestKind;

class TurtleSuite : public ::testing::TestWithParam<TManifestCase> {};

TEST_P(TurtleSuite, ParsesAsTheManifestSays) {
    const TManifestCase& suite_case = GetParam();
    if (suite_case.Action.empty()) {
        GTEST_SKIP() << "The W3C Turtle suite is not beside the checkout";
    }
    testing::TCollectingSink sink;
    ParseTurtleFile(suite_case.Action, suite_case.Base, sink);
    if (suite_case.Kind == TManifestKind::NegativeSyntax ||
        suite_case.Kind == TManifestKind::NegativeEvaluation) {
        EXPECT_FALSE(sink.Errors.empty()) << "accepted " << sink.Triples.size() << " statements";
        return;
    }
    ASSERT_TRUE(sink.Errors.empty()) << sink.Errors.front();
    if (suite_case.Kind == TManifestKind::Evaluation) {
        std::string why;
        EXPECT_TRUE(testing::SameGraph(sink.Triples, testing::ReadNTriples(suite_case.Result), why))
            << why;
    }
}

INSTANTIATE_TEST_SUITE_P(Manifest, TurtleSuite,
                         ::testing::ValuesIn(testing::ReadManifest("rdf-turtle")),
                         [](const auto& info) { return info.param.Name; });

}  // namespace
}  // namespace trivanta
