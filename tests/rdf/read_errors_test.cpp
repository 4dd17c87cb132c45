/*
 * Runs ten of the RDF layer's readers against a path that is a directory: the line reader, the
 * encoding and preview helpers, each syntax parser, the JSON-LD processor and the whole-file read.
 * Each case wraps one reader in a lambda that takes the path and a collecting sink. The single
 * parameterised test creates the directory, calls the lambda and requires a TFileReadError whose
 * message carries the quoted path and the system text for EISDIR. Returning normally counts as a
 * failure, and the sink must hold no statements or errors afterwards.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "platform/files.h"
#include "rdf/jsonld_loader.h"
#include "rdf/jsonld_processor.h"
#include "rdf/ntriples_parser.h"
#include "rdf/rdfxml_parser.h"
#include "rdf/text_reader.h"
#include "rdf/turtle_parser.h"
#include "support/test_support.h"
#include "syntax_test_support.h"

// A source that opens but fails to read (a folder does: read() answers
// EISDIR) must fail its reader, never pass for an empty or shorter file.
namespace trivanta {
namespace {

using testing::TCollectingSink;

// One parameter: a name for test output and the call that reads the path; readers with no sink of
// their own ignore the sink argument.
struct TReaderCase {
    const char* name;
    std::function<void(const std::string& path, TCollectingSink& sink)> read;
};

// Lets gtest print a case by its name rather than as a dump of the struct's bytes.
void PrintTo(const TReaderCase& param, std::ostream* out) {
    *out << param.name;
}

class UnreadableSource : public ::testing::TestWithParam<TReaderCase> {};

TEST_P(UnreadableSource, FailsNamingTheFileAndTheReason) {
    testing::TTempDir dir;
    const std::string path = dir.File("folder.nt");
    // The .nt name keeps any choice made by file extension on the triples path, so only the read
    // itself can fail.
    ASSERT_TRUE(ForceDirectories(path));
    TCollectingSink sink;
    try {
        GetParam().read(path, sink);
        // Reached only if the reader returned normally, which would mean the directory was taken
        // for a file.
        FAIL() << "read as if it were a file";
    } catch (const TFileReadError& error) {
        // The message must match exactly: the path in double quotes, a colon, then the strerror
        // text for EISDIR.
        EXPECT_EQ(error.what(),
                  "Cannot read file \"" + path + "\": " + std::string(std::strerror(EISDIR)));
    }
    // The failure is the file's, not a statement's to skip.
    EXPECT_TRUE(sink.Errors.empty());
    EXPECT_TRUE(sink.Triples.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Readers, UnreadableSource,
    ::testing::Values(
        TReaderCase{"BlockTextReader",
                    [](const std::string& path, TCollectingSink&) {
                        TBlockTextReader reader;
                        // Either Open or a ReadLine must throw; draining the lines also covers a
                        // reader that defers reading until ReadLine.
                        reader.Open(path);
                        while (reader.HasMoreLines()) {
                            reader.ReadLine();
                        }
                    }},
        TReaderCase{"EncodingSniff",
                    [](const std::string& path, TCollectingSink&) { DetectEncodingName(path); }},
        TReaderCase{"LineCounter", [](const std::string& path,
                                      TCollectingSink&) { TTxtFileLineCounter(path).Count(); }},
        TReaderCase{"Preview",
                    [](const std::string& path, TCollectingSink&) { GetFilePreview(path); }},
        TReaderCase{"NTriples", [](const std::string& path,
                                   TCollectingSink& sink) { ParseNTriplesFile(path, sink); }},
        TReaderCase{"Turtle",
                    [](const std::string& path, TCollectingSink& sink) {
                        TTurtleParser parser(sink);
                        // OpenFile and ReadAll are both called, so the error may come from either
                        // step.
                        parser.OpenFile(path);
                        parser.ReadAll();
                    }},
        TReaderCase{"RdfXml",
                    [](const std::string& path, TCollectingSink& sink) {
                        TRdfXmlParser parser(sink);
                        parser.OpenFile(path);
                        parser.ReadAll();
                    }},
        TReaderCase{"JsonLd", [](const std::string& path,
                                 TCollectingSink& sink) { ParseJsonLdFile(path, "", sink); }},
        TReaderCase{"JsonLdProcessor",
                    [](const std::string& path, TCollectingSink& sink) {
                        ParseJsonLdProcessorFile(path, "", sink);
                    }},
        TReaderCase{"WholeFile",
                    [](const std::string& path, TCollectingSink&) { ReadFileBytes(path); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trivanta
