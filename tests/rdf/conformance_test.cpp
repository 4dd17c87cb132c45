// Walks the W3C N-Triples and N-Quads suites by their manifests: positive
// syntax tests must parse without a malformed statement and survive a round
// trip through the canonical writer; negative tests must be reported.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "platform/files.h"
#include "rdf/ntriples_parser.h"
#include "rdf/ntriples_writer.h"
#include "support/test_support.h"

namespace trivanta {
namespace {

// One manifest entry: the test name, made fit for gtest, its suite folder, the input file, an
// optional expected-result file, whether it must parse, and whether it is parsed as N-Quads.
struct TSuiteCase {
    std::string Name;
    std::string Folder;
    std::string Action;
    std::string Result;  // expected statements of an evaluation test, or empty
    bool Positive = true;
    bool Quads = false;
};

// The manifests are Turtle; their entries have one fixed shape, read here
// with patterns so the suite does not depend on the Turtle parser.
std::vector<TSuiteCase> ReadManifest(const std::string& folder, bool quads) {
    std::vector<TSuiteCase> cases;
    const std::string path = testing::ConformanceDir() + "/" + folder + "/manifest.ttl";
    // Without the manifest the folder gives no cases.
    if (!FileExists(path)) {
        return cases;
    }
    const std::string text = ReadFileBytes(path);
    const std::regex entry(
        R"(<#([^>]+)>\s+(?:rdf:type|a)\s+rdft:Test\w+(Positive|Negative|Eval)\w*\s*;([^]*?)\n\s*\.)");
    const std::regex action(R"(mf:action\s+<([^>]+)>)");
    const std::regex result(R"(mf:result\s+<([^>]+)>)");
    for (std::sregex_iterator it(text.begin(), text.end(), entry), end; it != end; ++it) {
        // Only "Negative" makes a case negative, so Eval tests count as positive.
        TSuiteCase suite_case{(*it)[1], folder, "", "", (*it)[2] != "Negative", quads};
        std::smatch found;
        const std::string body = (*it)[3];
        if (std::regex_search(body, found, action)) {
            suite_case.Action = found[1];
        }
        if (std::regex_search(body, found, result)) {
            suite_case.Result = found[1];
        }
        // gtest names allow only letters, digits and underscores, so any other character becomes
        // "_".
        std::replace_if(
            suite_case.Name.begin(), suite_case.Name.end(),
            [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        cases.push_back(suite_case);
    }
    return cases;
}

std::vector<TSuiteCase> AllCases() {
    std::vector<TSuiteCase> cases = ReadManifest("rdf-n-triples", false);
    for (TSuiteCase& suite_case : ReadManifest("rdf-n-quads", true)) {
        // The prefix keeps N-Quads names from clashing with N-Triples names.
        suite_case.Name = "nq_" + suite_case.Name;
        cases.push_back(suite_case);
    }
    if (cases.empty()) {
        // When no suite is found, a single case with no action lets the suite instantiate and then
        // skips.
        cases.push_back(TSuiteCase{"SuitesAbsent", "", "", "", true, false});
    }
    return cases;
}

struct TParsed {
    std::string Text;
    std::int64_t Errors = 0;
};

TParsed Parse(const std::string& path, bool quads) {
    TNTriplesWriter writer;
    (quads ? ParseNQuadsFile : ParseNTriplesFile)(path, writer);
    return TParsed{writer.Text(), writer.Errors()};
}

std::vector<std::string> SortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        // A last line with no "\n" still counts, and npos ends the loop.
        start = end == std::string::npos ? text.size() : end + 1;
    }
    // Sorted, because the expected result may list the statements in another order.
    std::sort(lines.begin(), lines.end());
    return lines;
}

class W3cSuite : public ::testing::TestWithParam<TSuiteCase> {};

TEST_P(W3cSuite, ParsesAsTheManifestSays) {
    const TSuiteCase& suite_case = GetParam();
    if (suite_case.Action.empty()) {
        GTEST_SKIP() << "The W3C suites are not beside the checkout";
    }
    const std::string folder = testing::ConformanceDir() + "/" + suite_case.Folder + "/";
    const TParsed parsed = Parse(folder + suite_case.Action, suite_case.Quads);
    if (!suite_case.Positive) {
        EXPECT_GT(parsed.Errors, 0) << "accepted:\n" << parsed.Text;
        return;
    }
    ASSERT_EQ(parsed.Errors, 0);
    testing::TTempDir dir;
    // The canonical output, written out and parsed again, must give the same text, so the writer's
    // output is stable.
    const TParsed again = Parse(dir.Write("canonical.nq", parsed.Text), suite_case.Quads);
    EXPECT_EQ(again.Errors, 0);
    EXPECT_EQ(again.Text, parsed.Text);
    if (!suite_case.Result.empty()) {
        // The result file goes through the same parser and writer, so both sides are compared in
        // canonical form.
        const TParsed expected = Parse(folder + suite_case.Result, suite_case.Quads);
        EXPECT_EQ(SortedLines(parsed.Text), SortedLines(expected.Text));
    }
}

INSTANTIATE_TEST_SUITE_P(Manifests, W3cSuite, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) { return info.param.Name; });

}  // namespace
}  // namespace trivanta
