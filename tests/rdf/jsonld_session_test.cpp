// The session key that chooses how JSON-LD is read, and the loader that
// follows it: old sessions keep the tree walk, new ones use the processor.

#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "rdf/rdf_file_struct.h"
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

// A session whose only change is the JSON-LD choice has changed; for other
// syntaxes the choice is not stored, so it does not count.
TEST(JsonLdSessionKey, ChoiceCountsInTheComparisonOfJsonLdSources) {
    for (const char* file : {"/d/people.jsonld", "/d/people.nt"}) {
        TRdfSourceOptions walk;
        TRdfSourceOptions process;
        walk.SetSourceFile(file);
        process.SetSourceFile(file);
        walk.JsonLdProcessing = "TreeWalk";
        const bool json_ld = std::string(file).ends_with(".jsonld");
        EXPECT_EQ(walk.IsEqual(process), !json_ld) << file;
        walk.JsonLdProcessing = "Processor";
        walk.JsonLdContextFile = "c.jsonld";
        EXPECT_EQ(walk.IsEqual(process), !json_ld) << file;
        walk.JsonLdContextFile.clear();
        EXPECT_TRUE(walk.IsEqual(process)) << file;
    }
}

// The file structure read one way is not handed out for the other: the
// cache tells the two apart, and each is reused for its own choice.
TEST(JsonLdSessionKey, CachedStructureFollowsTheChoice) {
    testing::TTempDir dir;
    const std::string file = dir.Write(
        "people.jsonld",
        R"({"@context": {"foaf": "http://xmlns.com/foaf/0.1/"}, "@id": "http://example.org/ada", "foaf:name": "Ada"})");
    const auto predicate = [](TRdfFileStruct& structure) {
        return structure.Triples().Database().QueryInteger(
                   "select count(1) from t_spo where predicate = 'foaf:name'") == 1
                   ? "foaf:name"
                   : "expanded";
    };
    SetJsonLdSettings(file, {false, ""});
    const auto walked = TRdfFileStructCache::Get(file);
    SetJsonLdSettings(file, {true, ""});
    const auto processed = TRdfFileStructCache::Get(file);
    ASSERT_NE(walked, processed);
    EXPECT_EQ(predicate(*walked), std::string("foaf:name"));
    EXPECT_EQ(predicate(*processed), std::string("expanded"));
    EXPECT_EQ(TRdfFileStructCache::Get(file), processed);
    SetJsonLdSettings(file, {false, ""});
    EXPECT_EQ(TRdfFileStructCache::Get(file), walked);
}

}  // namespace
}  // namespace trivanta
