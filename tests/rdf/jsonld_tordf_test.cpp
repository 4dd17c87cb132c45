// Walks the W3C JSON-LD toRdf suite by its manifest: evaluation tests must
// give the expected graph (blank node labels aside), syntax tests must be
// accepted, and negative tests refused. Contexts the tests name by their
// published URL are read from the suite's folder; nothing is fetched.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "jsonld_graph_compare.h"
#include "platform/files.h"
#include "rdf/jsonld_processor.h"
#include "rdf/ntriples_parser.h"
#include "support/test_support.h"

namespace trivanta {
namespace {

// Published prefix of the suite. LoadFromSuite maps URLs under it onto SuiteDir(), and MakeOptions
// builds the default base from it, so relative IRIs resolve as the expected outputs assume.
constexpr const char* kSuiteUrl = "https://w3c.github.io/json-ld-api/tests/";

// One manifest entry. Input and Expect are paths relative to SuiteDir(), and ErrorCode stays empty
// unless the entry is a negative test.
struct TToRdfCase {
    std::string Name;
    std::string Input;
    std::string Expect;
    std::string ErrorCode;
    bool Syntax = false;
    TJson Options;
};

std::string SuiteDir() {
    return testing::ConformanceDir() + "/json-ld-toRdf/";
}

// Entries whose options give specVersion "json-ld-1.0" are left out, while an entry with no
// specVersion is kept.
std::vector<TToRdfCase> ReadManifest() {
    std::vector<TToRdfCase> cases;
    const std::string path = SuiteDir() + "toRdf-manifest.jsonld";
    if (FileExists(path)) {
        const TJson manifest = ParseJson(ReadFileBytes(path));
        for (const TJson& entry : manifest.Find("sequence")->Items) {
            TToRdfCase suite_case;
            // The "@id" loses its first character, so an id such as "#te075" names the case
            // "te075", the form KnownGap compares against.
            suite_case.Name = entry.Find("@id")->Text.substr(1);
            suite_case.Input = entry.Find("input")->Text;
            const TJson* expect = entry.Find("expect");
            suite_case.Expect = expect != nullptr ? expect->Text : "";
            const TJson* error = entry.Find("expectErrorCode");
            suite_case.ErrorCode = error != nullptr ? error->Text : "";
            // Matches "Syntax" anywhere in the canonical text of "@type", so it works whether that
            // value is a single string or a list.
            suite_case.Syntax =
                CanonicalJson(*entry.Find("@type")).find("Syntax") != std::string::npos;
            const TJson* options = entry.Find("option");
            suite_case.Options = options != nullptr ? *options : TJson::MakeObject();
            const TJson* version = suite_case.Options.Find("specVersion");
            if (version == nullptr || version->Text != "json-ld-1.0") {
                cases.push_back(std::move(suite_case));
            }
        }
    }
    // A missing manifest, or one whose entries were all filtered out, leaves one placeholder with
    // an empty Input. The test skips it, so the run shows a skipped case instead of an empty
    // parameter list.
    if (cases.empty()) {
        cases.push_back(TToRdfCase{"SuiteAbsent", "", "", "", false, TJson()});
    }
    return cases;
}

// A URL outside kSuiteUrl throws instead of being fetched. For example, kSuiteUrl +
// "toRdf/x.jsonld" is read from SuiteDir() + "toRdf/x.jsonld", and the returned document keeps the
// URL as given.
TJsonLdRemoteDocument LoadFromSuite(const std::string& url) {
    if (!url.starts_with(kSuiteUrl)) {
        throw std::runtime_error("not in the suite");
    }
    std::string path = SuiteDir() + url.substr(std::string(kSuiteUrl).size());
    return {url, ParseJson(ReadFileBytes(path))};
}

// Empty text stands for both a missing key and a value that is not a string.
std::string OptionText(const TJson& options, const char* key) {
    const TJson* value = options.Find(key);
    return value != nullptr && value->IsString() ? value->Text : "";
}

TJsonLdProcessorOptions MakeOptions(const TToRdfCase& suite_case) {
    TJsonLdProcessorOptions options;
    options.Base = OptionText(suite_case.Options, "base");
    // With no "base" option, the base is the input's published URL, kSuiteUrl + Input.
    if (options.Base.empty()) {
        options.Base = kSuiteUrl + suite_case.Input;
    }
    options.Loader = LoadFromSuite;
    // Only the exact value "json-ld-1.0" switches to 1.0 processing; any other mode, or none,
    // leaves it off.
    options.JsonLd10 = OptionText(suite_case.Options, "processingMode") == "json-ld-1.0";
    const std::string expand_context = OptionText(suite_case.Options, "expandContext");
    if (!expand_context.empty()) {
        // The expandContext option is a suite-relative path, read from disk rather than through
        // the loader.
        options.ExpandContext = ParseJson(ReadFileBytes(SuiteDir() + expand_context));
    }
    const TJson* generalized = suite_case.Options.Find("produceGeneralizedRdf");
    // An absent flag means plain RDF rather than generalized RDF.
    options.Rdf.ProduceGeneralizedRdf = generalized != nullptr && generalized->Bool;
    options.Rdf.RdfDirection = OptionText(suite_case.Options, "rdfDirection");
    return options;
}

// Cases this harness cannot judge, with the reason.
const char* KnownGap(const std::string& name) {
    if (name == "te075") {
        return "the expected output is generalized RDF, which the N-Quads parser refuses";
    }
    if (name == "ter56") {
        return "the input lies in the expand suite, which is not beside this one";
    }
    return nullptr;
}

class JsonLdToRdfSuite : public ::testing::TestWithParam<TToRdfCase> {};

TEST_P(JsonLdToRdfSuite, GivesTheExpectedGraph) {
    const TToRdfCase& suite_case = GetParam();
    if (suite_case.Input.empty()) {
        GTEST_SKIP() << "The W3C suites are not beside the checkout";
    }
    if (const char* gap = KnownGap(suite_case.Name)) {
        GTEST_SKIP() << gap;
    }
    testing::TQuadCollector actual;
    std::string failure;
    std::string code;
    // Only these two exception types are turned into a result. A JSON syntax error takes the code
    // the manifest uses for a document that cannot be loaded.
    try {
        JsonLdTextToRdf(ReadFileBytes(SuiteDir() + suite_case.Input), MakeOptions(suite_case),
                        actual);
    } catch (const TJsonLdError& error) {
        failure = error.what();
        code = error.Code();
    } catch (const TJsonSyntaxError& error) {
        failure = error.what();
        code = "loading document failed";
    }
    // Negative tests end here. The input must be refused with exactly the listed code, and any
    // quads produced are printed if it was accepted.
    if (!suite_case.ErrorCode.empty()) {
        EXPECT_FALSE(failure.empty()) << "accepted:\n" << testing::QuadsText(actual.Quads);
        EXPECT_EQ(code, suite_case.ErrorCode) << failure;
        return;
    }
    ASSERT_EQ(failure, "");
    // Syntax tests, and entries without an expected file, pass once the input is accepted.
    if (suite_case.Syntax || suite_case.Expect.empty()) {
        return;
    }
    testing::TQuadCollector expected;
    ParseNQuadsFile(SuiteDir() + suite_case.Expect, expected);
    // Stops on a malformed expected file, so a partly parsed expectation cannot match by accident.
    ASSERT_TRUE(expected.Errors.empty());
    // Isomorphism ignores how blank nodes are labelled on either side.
    EXPECT_TRUE(testing::AreIsomorphic(actual.Quads, expected.Quads))
        << "got:\n"
        << testing::QuadsText(actual.Quads) << "expected:\n"
        << testing::QuadsText(expected.Quads);
}

// Each case is named by its manifest id, so single cases can be selected with a gtest filter.
INSTANTIATE_TEST_SUITE_P(Manifest, JsonLdToRdfSuite, ::testing::ValuesIn(ReadManifest()),
                         [](const auto& info) { return info.param.Name; });

}  // namespace
}  // namespace trivanta
