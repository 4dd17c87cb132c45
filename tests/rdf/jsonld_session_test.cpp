// The session key that chooses how JSON-LD is read, and the loader that
// follows it: old sessions keep the tree walk, new ones use the processor.

#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "rdf/rdf_loader.h"
#include "rdf/rdf_source_options.h"
#include "rdf/rdf_syntax.h"
#include "rdf/triple_table.h"
#include "support/test_support.h"

namespace trivanta {
namespace {

std::unique_ptr<TRdfSourceOptions> LoadSession(const std::string& text) {
    TIniFile file("");
    file.SetText(text);
    auto options = std::make_unique<TRdfSourceOptions>();
    options->LoadFromFile(file, "Load");
    return options;
}

TEST(JsonLdSessionKey, OldSessionsWalkNewOnesProcessAndOnlyJsonLdSaysSo) {
    EXPECT_EQ(TRdfSourceOptions().JsonLdProcessing, "Processor");
    auto old_session = LoadSession("[Load]\nSourceFile=/d/people.jsonld\n");
    EXPECT_EQ(old_session->JsonLdProcessing, "TreeWalk");
    TIniFile saved("");
    old_session->SaveToFile(saved, "Load");
    EXPECT_EQ(saved.ReadString("Load", "JsonLdProcessing"), "TreeWalk");
    EXPECT_EQ(LoadSession(saved.GetText())->JsonLdProcessing, "TreeWalk");

    auto chosen = LoadSession(
        "[Load]\nSourceFile=/d/"
        "people.jsonld\nJsonLdProcessing=Processor\nJsonLdContextFile=c.jsonld\n");
    EXPECT_EQ(chosen->JsonLdProcessing, "Processor");
    EXPECT_EQ(chosen->JsonLdContextFile, "c.jsonld");
    EXPECT_ANY_THROW(LoadSession("[Load]\nSourceFile=/d/p.jsonld\nJsonLdProcessing=Guess\n"));

    TIniFile other("");
    LoadSession("[Load]\nSourceFile=/d/people.nt\n")->SaveToFile(other, "Load");
    EXPECT_EQ(other.ReadString("Load", "JsonLdProcessing", "absent"), "absent");
}

// The same file gives the tree walk's bare prefixed names or the processor's
// expanded IRIs, as the session chose.
TEST(JsonLdSessionKey, LoaderFollowsTheSessionsChoice) {
    testing::TTempDir dir;
    const std::string file = dir.Write(
        "people.jsonld",
        R"({"@context": {"foaf": "http://xmlns.com/foaf/0.1/"}, "@id": "http://example.org/ada", "foaf:name": "Ada"})");
    for (const bool processor : {false, true}) {
        TRdfSourceOptions options;
        options.JsonLdProcessing = processor ? "Processor" : "TreeWalk";
        options.SetSourceFile(file);
        options.InitDataReader();
        TNameValueList prefixes;
        TDistinctList classes;
        TTripleTable triples;
        std::unique_ptr<TRdfLoader> loader = CreateRdfLoader("jsonld");
        loader->Attach(file, prefixes, classes, triples, true);
        loader->LoadFirst();
        const std::string expected = processor ? "http://xmlns.com/foaf/0.1/name" : "foaf:name";
        EXPECT_EQ(triples.Database().QueryInteger("select count(1) from t_spo where predicate = '" +
                                                  expected + "'"),
                  1)
            << (processor ? "processor" : "tree walk");
    }
}

}  // namespace
}  // namespace trivanta
