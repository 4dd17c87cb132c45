/*
 * Drives TRdfFileStruct, TXmlLoader and TRdfXmlParser over RDF/XML files written to a temporary
 * directory, then checks the rows put into the triple table. Each row reads
 * subject|predicate|object|extra, where extra holds the datatype or language and is empty for a
 * plain literal. The RdfXmlRows cases map RDF/XML shapes to rows and class lists. Further tests
 * cover prefixes, malformed input, the document cache, chunked streaming in two encodings,
 * external entities and a failed restart. A loader is used in the order Attach, LoadFirst, then
 * LoadNext while HasMore, with Restart returning to the first chunk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "platform/files.h"
#include "rdf/rdf_file_struct.h"
#include "rdf/rdfxml_loader.h"
#include "rdf/rdfxml_parser.h"
#include "rdf/xml_doc_cache.h"
#include "support/test_support.h"
#include "syntax_test_support.h"

namespace trivanta {
namespace {

using Texts = std::vector<std::string>;

// Wraps body in an rdf:RDF element declaring the rdf and ex prefixes. The XML declaration and its
// newline take the first 22 characters, which other tests replace or cut off.
std::string Document(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
           "xmlns:ex=\"http://ex/\">\n" +
           body + "\n</rdf:RDF>\n";
}

// The RDF namespace, used to build expected predicate, type and datatype IRIs.
const std::string kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

// Rows lists the table rows in statement order; Classes lists the expected ClassTypes in the order
// first met.
struct TXmlCase {
    std::string Name;
    std::string Body;
    Texts Rows;
    Texts Classes;
};

class RdfXmlRows : public ::testing::TestWithParam<TXmlCase> {};

// Loads the whole document through TRdfFileStruct, then compares rows and classes in order.
TEST_P(RdfXmlRows, FollowTheRdfXmlConventions) {
    testing::TTempDir dir;
    TRdfFileStruct file;
    file.LoadFile(dir.Write("data.rdf", Document(GetParam().Body)));
    EXPECT_EQ(testing::TableRows(file.Triples()), GetParam().Rows);
    EXPECT_EQ(file.ClassTypes().Items(), GetParam().Classes);
}

// Blank nodes are numbered _:g0, _:g1 in the order met. xml:lang on a description passes to
// literals without their own, so A and C carry "en". A description with rdf:ID "1bad" is dropped
// with its properties, while the next one is kept.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RdfXmlRows,
    ::testing::Values(
        // The shapes the conventions were made for.
        // Each statement is a row; the Relational pivot joins repeated values.
        TXmlCase{"RepeatedPropertyIsOneRowPerValue",
                 "<rdf:Description rdf:about=\"http://ex/a\"><ex:p>x</ex:p><ex:q>z</ex:q>"
                 "<ex:p>y,w</ex:p></rdf:Description>",
                 {"http://ex/a|http://ex/p|x|", "http://ex/a|http://ex/q|z|",
                  "http://ex/a|http://ex/p|y,w|"},
                 {}},
        TXmlCase{"ResourceAndTypeAsWritten",
                 "<rdf:Description rdf:about=\"a\"><ex:knows rdf:resource=\"b\"/>"
                 "<rdf:type rdf:resource=\"http://ex/C\"/></rdf:Description>",
                 {"a|http://ex/knows|b|", "a|" + kRdf + "type|http://ex/C|"},
                 {"http://ex/C"}},
        TXmlCase{"BareIdIsTheSubject",
                 "<rdf:Description rdf:ID=\"x\"><ex:p>1</ex:p></rdf:Description>",
                 {"x|http://ex/p|1|"},
                 {}},
        // What the grammar holds beyond them.
        TXmlCase{
            "TypedNodeAndPropertyAttributes",
            "<ex:Person rdf:about=\"http://ex/a\" ex:name=\"Ann\"/>",
            {"http://ex/a|" + kRdf + "type|http://ex/Person|", "http://ex/a|http://ex/name|Ann|"},
            {"http://ex/Person"}},
        TXmlCase{"NestedDescriptionIsItsOwnSubject",
                 "<rdf:Description rdf:about=\"a\"><ex:address><ex:Place rdf:about=\"p\">"
                 "<ex:city>Paris</ex:city></ex:Place></ex:address></rdf:Description>",
                 {"a|http://ex/address|p|", "p|" + kRdf + "type|http://ex/Place|",
                  "p|http://ex/city|Paris|"},
                 {"http://ex/Place"}},
        TXmlCase{"ParseTypeResourceAndBlankDescription",
                 "<rdf:Description><ex:p rdf:parseType=\"Resource\"><ex:q>1</ex:q></ex:p>"
                 "</rdf:Description>",
                 {"_:g0|http://ex/p|_:g1|", "_:g1|http://ex/q|1|"},
                 {}},
        TXmlCase{"DatatypesAndLanguagesFillTheirColumn",
                 "<rdf:Description rdf:about=\"a\" xml:lang=\"en\">"
                 "<ex:age rdf:datatype=\"http://ex/int\">4</ex:age><ex:l>A</ex:l>"
                 "<ex:l xml:lang=\"de\">B</ex:l><ex:l>C</ex:l></rdf:Description>",
                 {"a|http://ex/age|4|http://ex/int", "a|http://ex/l|A|en", "a|http://ex/l|B|de",
                  "a|http://ex/l|C|en"},
                 {}},
        TXmlCase{"CollectionMembersAreValuesOfTheProperty",
                 "<rdf:Description rdf:about=\"s\"><ex:p rdf:parseType=\"Collection\">"
                 "<rdf:Description rdf:about=\"a\"/><rdf:Description rdf:about=\"b\"/>"
                 "</ex:p></rdf:Description>",
                 {"s|http://ex/p|a|", "s|http://ex/p|b|"},
                 {}},
        TXmlCase{
            "ListItemsAreNumbered",
            "<rdf:Seq rdf:about=\"s\"><rdf:li>x</rdf:li><rdf:li>y</rdf:li></rdf:Seq>",
            {"s|" + kRdf + "type|" + kRdf + "Seq|", "s|" + kRdf + "_1|x|", "s|" + kRdf + "_2|y|"},
            {kRdf + "Seq"}},
        TXmlCase{"XmlLiteral",
                 "<rdf:Description rdf:about=\"a\"><ex:p rdf:parseType=\"Literal\">"
                 "<b>bold</b> text</ex:p></rdf:Description>",
                 {"a|http://ex/p|<b>bold</b> text|" + kRdf + "XMLLiteral"},
                 {}},
        TXmlCase{"MalformedDescriptionIsSkipped",
                 "<rdf:Description rdf:ID=\"1bad\"><ex:p>1</ex:p></rdf:Description>"
                 "<rdf:Description rdf:about=\"ok\"><ex:p>2</ex:p></rdf:Description>",
                 {"ok|http://ex/p|2|"},
                 {}}),
    [](const auto& info) { return info.param.Name; });

// The default namespace is stored under the name "xmlns", beside the prefixed ones.
TEST(RdfXmlLoader, PrefixesComeFromTheDocumentElement) {
    testing::TTempDir dir;
    TRdfFileStruct file;
    file.LoadFile(dir.Write("data.owl",
                            "<rdf:RDF xmlns=\"http://default/\" "
                            "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
                            "xmlns:foaf=\"http://xmlns.com/foaf/0.1/\"/>"));
    EXPECT_EQ(*file.Prefixes().Find("foaf"), "http://xmlns.com/foaf/0.1/");
    EXPECT_EQ(*file.Prefixes().Find("xmlns"), "http://default/");
}

// The descriptions before the fault are kept, and the fault is reported
// with libxml2's message and place, as any malformed statement is.
TEST(RdfXmlLoader, NotWellFormedIsReportedKeepsWhatCameBeforeAndCachesNothing) {
    // The second description is never closed, so parsing fails at the end tag.
    testing::TTempDir dir;
    const std::string path =
        dir.Write("bad.rdf", Document("<rdf:Description rdf:about=\"http://ex/a\"><ex:p>1</ex:p>"
                                      "</rdf:Description>\n<rdf:Description>"));
    TRdfFileStruct file;
    file.LoadFile(path);
    EXPECT_EQ(testing::TableRows(file.Triples()), Texts{"http://ex/a|http://ex/p|1|"});
    const TParseErrorLog& errors = file.Loader()->ParseErrors();
    ASSERT_EQ(errors.Texts().size(), 1u);
    EXPECT_TRUE(errors.Texts()[0].starts_with(path + ":5:")) << errors.Texts()[0];
    // Asking the cache for the same path must parse again and throw, naming the file, which shows
    // the failed parse was not stored.
    try {
        TXmlDocCache::Get(path);
        FAIL() << "a broken document was cached";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("bad.rdf:"), std::string::npos) << error.what();
    }
}

// Get hands back the same document while the file's write time is unchanged; moving that time two
// seconds on makes the next Get return a new one.
TEST(RdfXmlLoader, DocumentCacheParsesAnUnchangedFileOnce) {
    testing::TTempDir dir;
    const std::string path = dir.Write("doc.rdf", Document(""));
    const auto first = TXmlDocCache::Get(path);
    EXPECT_EQ(TXmlDocCache::Get(path), first);
    std::filesystem::last_write_time(
        path, std::filesystem::last_write_time(path) + std::chrono::seconds(2));
    EXPECT_NE(TXmlDocCache::Get(path), first);
}

// Declaration replaces the document's first line. Umlaut goes into a comment in every description,
// so a transcoded file's size differs from its UTF-8 text.
struct TStreamCase {
    std::string Name;
    std::string Declaration;
    std::string Umlaut;  // in the file's encoding
};

class RdfXmlStreaming : public ::testing::TestWithParam<TStreamCase> {};

// Streamed chunks of 200 descriptions: nothing skipped or repeated, the
// bytes read grow with each chunk for progress, and a restart reads the
// first chunk again. A file libxml2 transcodes counts its bytes as well.
TEST_P(RdfXmlStreaming, ReadsLargeFilesInChunksOfTwoHundredDescriptions) {
    // 450 descriptions, each giving a type statement and a p statement, so 900 statements;
    // LineCount is only required to lie within 60 of 900.
    std::string body;
    for (int index = 0; index < 450; ++index) {
        body += "<ex:T rdf:about=\"s" + std::to_string(index) + "\"><!-- Z" + GetParam().Umlaut +
                "rich --><ex:p>" + std::to_string(index) + "</ex:p></ex:T>\n";
    }
    std::string text = Document(body);
    // Replaces the default declaration, everything before the first newline, with the case's own,
    // such as the ISO-8859-1 one.
    text.replace(0, text.find('\n'), GetParam().Declaration);
    testing::TTempDir dir;
    TNameValueList prefixes;
    TDistinctList classes;
    TTripleTable triples;
    TXmlLoader loader;
    const std::string file = dir.Write("big.rdf", text);
    // The last argument false makes the loader stream the file in chunks instead of loading it
    // whole.
    loader.Attach(file, prefixes, classes, triples, false);
    loader.LoadFirst();
    // Records the triple count after each load. 200 descriptions × 2 statements = 400, and the
    // last 50 give 100. The counts equal the chunk sizes rather than growing, so the table holds
    // only the current chunk.
    std::vector<std::int64_t> chunks{triples.Count()};
    std::vector<std::int64_t> positions{loader.BytesRead()};
    // BytesTotal must equal the file's size on disk, for the Latin1 file as well.
    EXPECT_EQ(loader.BytesTotal(), GetFileSize(file));
    EXPECT_NEAR(static_cast<double>(loader.LineCount()), 900.0, 60.0);
    while (loader.HasMore()) {
        loader.LoadNext();
        chunks.push_back(triples.Count());
        positions.push_back(loader.BytesRead());
    }
    EXPECT_EQ(chunks, (std::vector<std::int64_t>{400, 400, 100}));
    EXPECT_GT(positions[0], 0);
    EXPECT_LT(positions[0], positions[1]);
    EXPECT_LT(positions[1], positions[2]);
    EXPECT_LE(positions[2], loader.BytesTotal());
    // The last position must be less than 32 bytes short of the total; after the last description
    // only the closing rdf:RDF tag and newlines remain.
    EXPECT_GT(positions[2], loader.BytesTotal() - 32);
    // The last row is s449's p statement, so the final chunk reaches the file's end.
    EXPECT_EQ(testing::TableRows(triples).back(), "s449|http://ex/p|449|");
    // After Restart the table holds the first chunk again: row 0 is s0's type and row 1 its p
    // value.
    loader.Restart();
    EXPECT_EQ(testing::TableRows(triples).at(1), "s0|http://ex/p|0|");
    // Every description has the same type, so the class list stays one entry across chunks and the
    // restart.
    EXPECT_EQ(classes.Items(), Texts{"http://ex/T"});
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, RdfXmlStreaming,
    ::testing::Values(TStreamCase{"Utf8", "<?xml version=\"1.0\"?>", "\xC3\xBC"},
                      TStreamCase{"Latin1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>",
                                  "\xFC"}),
    [](const auto& info) { return info.param.Name; });

}  // namespace
}  // namespace trivanta

namespace trivanta {
namespace {

// An external entity could read any file of the machine into the table.
TEST(RdfXmlLoader, NeverLoadsExternalEntities) {
    // The entity names a file in the temp directory. The text drops Document's 22-character
    // declaration line and puts in its place a declaration followed by a DOCTYPE defining the
    // entity.
    testing::TTempDir dir;
    const std::string secret = dir.Write("secret.txt", "top secret");
    const std::string text =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE rdf:RDF [<!ENTITY x SYSTEM \"file://" + secret +
        "\">]>\n" +
        Document("<rdf:Description rdf:about=\"a\"><ex:p>[&x;]</ex:p></rdf:Description>")
            .substr(22);
    // Tries both the whole-document load (true) and the streamed one (false). A loader that throws
    // passes, since only the file's content showing up in a row fails.
    for (const bool whole : {true, false}) {
        TNameValueList prefixes;
        TDistinctList classes;
        TTripleTable triples;
        TXmlLoader loader;
        loader.Attach(dir.Write(whole ? "whole.rdf" : "streamed.rdf", text), prefixes, classes,
                      triples, whole);
        try {
            loader.LoadFirst();
        } catch (const std::runtime_error&) {
            continue;
        }
        for (const std::string& row : testing::TableRows(triples)) {
            EXPECT_EQ(row.find("secret"), std::string::npos) << row;
        }
    }
}

// A restart that cannot reopen the file fails, and the description the
// parser was positioned on is not read again from freed memory.
TEST(RdfXmlLoader, ARestartThatCannotReopenTheFileReadsNothingOld) {
    // Drives TRdfXmlParser directly with a counting sink; OpenFile places it on the first
    // description, and by the end the sink must still count zero.
    testing::TTempDir dir;
    const std::string path =
        dir.Write("gone.rdf", Document("<rdf:Description rdf:about=\"a\"><ex:p>1</ex:p>"
                                       "</rdf:Description>"));
    TCountingSink sink;
    TRdfXmlParser parser(sink);
    parser.OpenFile(path);
    ASSERT_FALSE(parser.AtEnd());
    // Removing the file after OpenFile makes the reopen inside Restart fail and throw.
    std::filesystem::remove(path);
    EXPECT_THROW(parser.Restart(), std::runtime_error);
    // ReadAll may throw or return; either way no statement may reach the sink, so the description
    // held before the failed Restart is not emitted.
    try {
        parser.ReadAll();
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(sink.Statements(), 0);
}

}  // namespace
}  // namespace trivanta
