// Every malformed statement is reported once, with its place, and every good
// one around it still arrives: N-Triples, N-Quads, Turtle and N3 files
// through their parsers into a recording sink.

#include <gtest/gtest.h>

#include <functional>

#include "platform/text_encoding.h"
#include "rdf/ntriples_parser.h"
#include "rdf/rdf_syntax.h"
#include "rdf/rdfxml_parser.h"
#include "rdf/text_reader.h"
#include "rdf/turtle_parser.h"
#include "support/test_support.h"
#include "syntax_test_support.h"

namespace trivanta {
namespace {

using Texts = std::vector<std::string>;

// Subject, property and a space make 28 characters, so the object of a line built from this starts
// at column 29.
const std::string kS = "<http://ex/s> <http://ex/p> ";
const std::string kEx = "@prefix ex: <http://ex/> .\n";

// Parses a file by its extension into the sink.
void ParseFile(const std::string& path, TStatementSink& sink) {
    FindRdfSyntax(SyntaxOfFile(path))->Parse(path, "", sink);
}

// "line:column" of each error, the file name checked and dropped.
Texts Places(const Texts& errors, const std::string& path) {
    Texts places;
    for (const std::string& error : errors) {
        EXPECT_TRUE(error.starts_with(path + ":")) << error;
        // Everything after "path:" up to the first ": " is kept, so path + ":2:29: expected ..."
        // gives "2:29".
        const std::string rest = error.substr(path.size() + 1);
        places.push_back(rest.substr(0, rest.find(": ")));
    }
    return places;
}

// Takes the third term of each arriving triple, in arrival order and in term syntax with its
// quotes and datatype, such as "\"1\"".
Texts Objects(const testing::TCollectingSink& sink) {
    Texts objects;
    for (const testing::TTermTriple& triple : sink.Triples) {
        objects.push_back(triple[2]);
    }
    return objects;
}

struct TErrorCase {
    std::string Name;
    std::string FileName;  // its extension chooses the syntax
    std::string Text;
    Texts Objects;  // the objects of the statements that arrive, in order
    Texts Places;   // "line:column" of each error
};

// Prints only the name, so gtest shows a failing case by name rather than dumping its text.
void PrintTo(const TErrorCase& error_case, std::ostream* out) {
    *out << error_case.Name;
}

class MalformedStatements : public ::testing::TestWithParam<TErrorCase> {};

// Both lists are compared whole, so a lost good statement or an error reported twice fails the
// case; the raw errors are printed on failure.
TEST_P(MalformedStatements, AreReportedOnceAndTheGoodOnesArrive) {
    testing::TTempDir dir;
    const std::string path = dir.Write(GetParam().FileName, GetParam().Text);
    testing::TCollectingSink sink;
    ParseFile(path, sink);
    EXPECT_EQ(Objects(sink), GetParam().Objects);
    EXPECT_EQ(Places(sink.Errors, path), GetParam().Places)
        << ::testing::PrintToString(sink.Errors);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MalformedStatements,
    ::testing::Values(
        TErrorCase{"ThreeBadLinesOfSix",
                   "six.nt",
                   kS + "\"1\" .\n" + kS + "2 .\n" + kS + "\"3\" .\n<s> <http://ex/p> \"4\" .\n" +
                       kS + "\"5\" .\n" + kS + "\"6\"",
                   {"\"1\"", "\"3\"", "\"5\""},
                   {"2:29", "4:1", "6:32"}},
        TErrorCase{"TruncatedInsideALiteral",
                   "cut.nt",
                   kS + "\"1\" .\n" + kS + "\"abc",
                   {"\"1\""},
                   {"2:33"}},
        TErrorCase{"TruncatedQuadWithoutDot",
                   "cut.nq",
                   kS + "\"1\" <http://g> .\n" + kS + "\"2\" <http://g>",
                   {"\"1\""},
                   {"2:43"}},
        TErrorCase{"CarriageReturnsOnly",
                   "cr.nt",
                   kS + "\"1\" .\r" + kS + "x .\r" + kS + "\"3\" .",
                   {"\"1\"", "\"3\""},
                   {"2:29"}},
        TErrorCase{"LoneHighSurrogate",
                   "escape.nt",
                   kS + "\"a\" .\n" + kS + "\"\\uD800\" .\n" + kS + "\"b\" .\n",
                   {"\"a\"", "\"b\""},
                   {"2:30"}},
        TErrorCase{"LoneLowSurrogateInAnIri",
                   "escape.nt",
                   kS + "\"a\" .\n<http://ex/\\uDC00> <http://ex/p> \"x\" .\n" + kS + "\"b\" .\n",
                   {"\"a\"", "\"b\""},
                   {"2:12"}},
        TErrorCase{"BeyondUnicode",
                   "escape.nq",
                   kS + "\"a\" .\n" + kS + "\"\\U00110000\" .\n" + kS + "\"b\" .\n",
                   {"\"a\"", "\"b\""},
                   {"2:30"}}),
    [](const auto& info) { return info.param.Name; });

INSTANTIATE_TEST_SUITE_P(
    Turtle, MalformedStatements,
    ::testing::Values(
        TErrorCase{"UnbalancedQuote",
                   "quote.ttl",
                   kEx + "ex:a ex:p \"open .\nex:b ex:p \"good\" .\n",
                   {"\"good\""},
                   {"2:18"}},
        TErrorCase{"UnbalancedQuoteInAStatementOverLines",
                   "quote.ttl",
                   kEx + "ex:a ex:p \"open ;\n  ex:q \"x. y\" .\nex:b ex:p \"good\" .\n",
                   {"\"good\""},
                   {"2:18"}},
        TErrorCase{"UnbalancedQuoteBeforeASubjectInTheFirstColumn",
                   "quote.ttl",
                   kEx + "ex:a ex:p \"open ;\nex:b ex:p \"good\" .\n",
                   {"\"good\""},
                   {"2:18"}},
        TErrorCase{"UnknownPrefix",
                   "prefix.ttl",
                   kEx + "ex:a foo:p 1 .\nex:b ex:p 2 .\n",
                   {"\"2\"^^<http://www.w3.org/2001/XMLSchema#integer>"},
                   {"2:9"}},
        TErrorCase{"UnknownPrefixOnALaterLine",
                   "prefix.ttl",
                   kEx + "ex:a ex:p 1 ;\n  foo:q \"a. b\" .\nex:b ex:p 2 .\n",
                   {"\"2\"^^<http://www.w3.org/2001/XMLSchema#integer>"},
                   {"3:6"}},
        TErrorCase{"TwoStatementsOnALine",
                   "line.ttl",
                   kEx + "ex:a ex:p foo:x . ex:b ex:p <http://ex/o> .\n",
                   {"<http://ex/o>"},
                   {"2:14"}},
        TErrorCase{"BadEscapeInsideAString",
                   "escape.ttl",
                   kEx + "ex:a ex:p \"\\q\" .\nex:b ex:p \"good\" .\n",
                   {"\"good\""},
                   {"2:12"}},
        TErrorCase{"CutAtTheEnd", "cut.ttl", kEx + "ex:a ex:p 1 ; ex:q 2 ; ex:r", {}, {"2:28"}},
        TErrorCase{"CutInsideABlankNode",
                   "cut.ttl",
                   kEx + "ex:b ex:p <http://ex/o> .\nex:a ex:p [ ex:q 1 ; ex:r ( 2 3",
                   {"<http://ex/o>"},
                   {"3:32"}},
        TErrorCase{"PrefixWithoutDotTakesNoEffect",
                   "prefix.ttl",
                   "@prefix ex: <http://ex/> ex:a <http://ex/p> 1 .\nex:b <http://ex/p> 2 .\n"
                   "<http://ex/c> <http://ex/p> 3 .\n",
                   {"\"3\"^^<http://www.w3.org/2001/XMLSchema#integer>"},
                   {"1:26", "2:3"}},
        TErrorCase{"UnterminatedLongString",
                   "long.n3",
                   kEx + "ex:b ex:p <http://ex/o> .\nex:a ex:p \"\"\"open .\nex:c ex:p 1 .\n",
                   {"<http://ex/o>"},
                   {"5:1"}}),
    [](const auto& info) { return info.param.Name; });

// Reserves the final size once, since the texts reach 100000 copies.
std::string Repeat(std::string_view text, int count) {
    std::string result;
    result.reserve(text.size() * static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) {
        result += text;
    }
    return result;
}

// A hundred thousand levels of nesting neither overflow the stack nor emit
// part of the statement; the statement after it still arrives.
struct TNestingCase {
    std::string Name;
    std::string Open;
    std::string Close;
};

void PrintTo(const TNestingCase& nesting_case, std::ostream* out) {
    *out << nesting_case.Name;
}

class DeepNesting : public ::testing::TestWithParam<TNestingCase> {};

TEST_P(DeepNesting, IsOneErrorAndTheNextStatementArrives) {
    // Each level wraps the literal 1 in one more opening and closing.
    constexpr int kLevels = 100000;
    const std::string text = kEx + "ex:a ex:p " + Repeat(GetParam().Open, kLevels) + "1" +
                             Repeat(GetParam().Close, kLevels) + " .\nex:b ex:p <http://ex/o> .\n";
    testing::TCollectingSink sink;
    // Parsed from memory through OpenText, with "deep.ttl" given as the name; no file is written.
    TTurtleParser parser(sink);
    parser.OpenText(text, "deep.ttl");
    parser.ReadAll();
    // Nothing of the nested statement arrives, not even part of it; only the ex:b statement does.
    EXPECT_EQ(
        sink.Triples,
        (std::vector<testing::TTermTriple>{{"<http://ex/b>", "<http://ex/p>", "<http://ex/o>"}}));
    ASSERT_EQ(sink.Errors.size(), 1u);
    EXPECT_NE(sink.Errors[0].find("nesting is too deep"), std::string::npos) << sink.Errors[0];
}

// Blank-node property lists, collections, and both alternating within each level.
INSTANTIATE_TEST_SUITE_P(Shapes, DeepNesting,
                         ::testing::Values(TNestingCase{"BlankNodes", "[ ex:p ", " ]"},
                                           TNestingCase{"Collections", "( ", " )"},
                                           TNestingCase{"Mixed", "[ ex:p ( ", " ) ]"}),
                         [](const auto& info) { return info.param.Name; });

// A line far longer than the reader keeps is one error; memory stays bounded
// and the lines after it are read with their own numbers.
TEST(LongLines, AreOneErrorWithBoundedMemory) {
    testing::TTempDir dir;
    const std::size_t length = 50 * 1024 * 1024;
    const std::string path =
        dir.Write("long.nt", kS + "\"1\" .\n" + kS + "\"" + std::string(length, 'x') + "\" .\r\n" +
                                 kS + "\"3\" .\n" + kS + "\"" + std::string(length / 2, 'x'));
    testing::TCollectingSink sink;
    ParseNTriplesFile(path, sink);
    EXPECT_EQ(sink.Triples.size(), 2u);
    // Each too-long line is one error at column 1, whatever it contains.
    EXPECT_EQ(Places(sink.Errors, path), (Texts{"2:1", "4:1"}));

    TBlockTextReader reader;
    // The same file is read again through the line reader directly, to measure the bytes it holds
    // at its peak.
    OpenRdfLines(reader, path);
    std::size_t held = 0;
    Texts lines;
    while (reader.HasMoreLines()) {
        reader.ReadLine();
        held = std::max(held, reader.HeldBytes());
        // CurrentLine carries no line ending, as the expected first line shows.
        lines.push_back(reader.LineTooLong() ? "too long" : std::string(reader.CurrentLine()));
    }
    EXPECT_EQ(lines, (Texts{kS + "\"1\" .", "too long", kS + "\"3\" .", "too long"}));
    // Despite the 50 MiB line, held bytes stay under three times the maximum line length.
    EXPECT_LT(held, 3 * TBlockTextReader::kMaxLineLength);
}

// Input of another kind is reported, never read as an empty result, and
// the reports stop after a bounded number.
struct TForeignCase {
    std::string Name;
    std::string FileName;
    // A generator, so the bytes are built only when the case runs.
    std::function<std::string()> Bytes;
    // Statements must arrive exactly; MaxErrors caps the reports and is 0 where none are expected.
    std::size_t Statements;
    std::size_t MaxErrors;
};

std::string BinaryBytes() {
    std::string bytes;
    std::uint32_t state = 12345;
    for (int index = 0; index < 200000; ++index) {
        // Fixed multiply-and-add steps from a fixed start give the same 200000 bytes in every run;
        // each byte comes from bits 16 upward of the state.
        state = state * 1103515245 + 12345;
        bytes.push_back(static_cast<char>(state >> 16));
    }
    return bytes;
}

std::string HtmlPage() {
    // The sentences end in dots, giving the statement splitters candidate ends inside plain HTML
    // text.
    std::string page = "<!DOCTYPE html>\n<html><head><title>Data. Export</title></head>\n<body>\n";
    for (int index = 0; index < 200; ++index) {
        page += "<p>Row " + std::to_string(index) + ". See <a href=\"x\">this</a>.</p>\n";
    }
    return page + "</body></html>\n";
}

std::string NTriplesLines(int count) {
    std::string text;
    for (int index = 0; index < count; ++index) {
        text += kS + "\"" + std::to_string(index) + "\" .\n";
    }
    return text;
}

void PrintTo(const TForeignCase& foreign_case, std::ostream* out) {
    *out << foreign_case.Name;
}

class ForeignInput : public ::testing::TestWithParam<TForeignCase> {};

TEST_P(ForeignInput, IsReportedAndTheReportsAreBounded) {
    testing::TTempDir dir;
    const std::string path = dir.Write(GetParam().FileName, GetParam().Bytes());
    testing::TCollectingSink sink;
    ParseFile(path, sink);
    EXPECT_EQ(sink.Triples.size(), GetParam().Statements);
    // Refused input gives at least one report and at most MaxErrors; when the cap is reached, the
    // last report must say the input does not look like the syntax.
    if (GetParam().Statements == 0) {
        ASSERT_FALSE(sink.Errors.empty());
        ASSERT_LE(sink.Errors.size(), GetParam().MaxErrors);
        if (sink.Errors.size() == GetParam().MaxErrors) {
            EXPECT_NE(sink.Errors.back().find("does not look like"), std::string::npos)
                << sink.Errors.back();
        }
    } else {
        // Readable input must give no reports at all.
        EXPECT_EQ(sink.Errors, Texts{});
    }
}

// UTF-16 without a byte order mark is refused as foreign. With a mark, all 100 lines arrive in
// either byte order, and the Turtle text with its non-ASCII literal gives its one statement.
INSTANTIATE_TEST_SUITE_P(
    Files, ForeignInput,
    ::testing::Values(
        TForeignCase{"BinaryAsNTriples", "data.nt", BinaryBytes, 0, 21},
        TForeignCase{"BinaryAsTurtle", "data.ttl", BinaryBytes, 0, 21},
        TForeignCase{"HtmlAsNTriples", "page.nt", HtmlPage, 0, 21},
        TForeignCase{"HtmlAsTurtle", "page.ttl", HtmlPage, 0, 21},
        TForeignCase{"Utf16WithoutBomAsNQuads", "wide.nq",
                     [] { return Utf8ToUtf16LE(NTriplesLines(100)); }, 0, 21},
        TForeignCase{"Utf16LittleEndianWithBom", "wide.nt",
                     [] { return "\xFF\xFE" + Utf8ToUtf16LE(NTriplesLines(100)); }, 100, 0},
        TForeignCase{"Utf16BigEndianWithBom", "wide.nt",
                     [] { return "\xFE\xFF" + Utf8ToUtf16BE(NTriplesLines(100)); }, 100, 0},
        TForeignCase{"Utf16WithBomAsTurtle", "wide.ttl",
                     [] { return "\xFF\xFE" + Utf8ToUtf16LE(kEx + "ex:s ex:p \"\xC3\xA9\" .\n"); },
                     1, 0}),
    [](const auto& info) { return info.param.Name; });

const std::string kXmlHead =
    "<?xml version=\"1.0\"?>\n<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
    "xmlns:ex=\"http://ex/\">\n";

std::string XmlDescription(const std::string& name, const std::string& properties) {
    return "<rdf:Description rdf:about=\"http://ex/" + name + "\">" + properties +
           "</rdf:Description>\n";
}

struct TXmlErrorCase {
    std::string Name;
    std::string Text;
    Texts Objects;
    Texts Places;
};

void PrintTo(const TXmlErrorCase& xml_case, std::ostream* out) {
    *out << xml_case.Name;
}

class MalformedRdfXml : public ::testing::TestWithParam<TXmlErrorCase> {};

// Streamed, as large files are (the loader also streams a document that is
// not well-formed), and read a second time from the start.
TEST_P(MalformedRdfXml, KeepsTheWholeDescriptionsAndReportsTheFaultOncePerRead) {
    testing::TTempDir dir;
    const std::string path = dir.Write("data.rdf", GetParam().Text);
    testing::TCollectingSink sink;
    TRdfXmlParser parser(sink);
    parser.OpenFile(path);
    parser.ReadAll();
    // Restart goes back to the start of the file; the second read must emit the same objects and
    // errors again, so both expected lists are doubled.
    parser.Restart();
    parser.ReadAll();
    Texts twice = GetParam().Objects;
    twice.insert(twice.end(), GetParam().Objects.begin(), GetParam().Objects.end());
    EXPECT_EQ(Objects(sink), twice);
    Texts places = GetParam().Places;
    places.insert(places.end(), GetParam().Places.begin(), GetParam().Places.end());
    EXPECT_EQ(Places(sink.Errors, path), places) << ::testing::PrintToString(sink.Errors);
}

// A mismatched end tag is placed just after itself: 5:56 follows "</ex:q>", and 2:28 follows
// "</p>" in the HTML page. A faulty description emits none of its properties, not even "1" and "2"
// before the fault, while the next description still arrives. A truncated tag is reported one past
// its end (4:11), and content after the document element at its start (5:1).
INSTANTIATE_TEST_SUITE_P(
    Documents, MalformedRdfXml,
    ::testing::Values(
        TXmlErrorCase{"UnclosedElementAfterGoodDescriptions",
                      kXmlHead + XmlDescription("a", "<ex:p>1</ex:p>") +
                          XmlDescription("b", "<ex:p>2</ex:p>") +
                          "<rdf:Description rdf:about=\"http://ex/c\"><ex:p>3</ex:q>\n",
                      {"\"1\"", "\"2\""},
                      {"5:56"}},
        TXmlErrorCase{"TruncatedFile",
                      kXmlHead + XmlDescription("a", "<ex:p>1</ex:p>") + "<rdf:Descr",
                      {"\"1\""},
                      {"4:11"}},
        TXmlErrorCase{"FaultInsideADescriptionEmitsNoneOfIt",
                      kXmlHead +
                          XmlDescription("a",
                                         "<ex:p>1</ex:p><ex:q>2</ex:q>\n"
                                         "<ex:r rdf:resource=\"http://ex/o\" rdf:nodeID=\"n\"/>") +
                          XmlDescription("b", "<ex:p>3</ex:p>") + "</rdf:RDF>\n",
                      {"\"3\""},
                      {"4:1"}},
        TXmlErrorCase{"ContentAfterTheDocumentElement",
                      kXmlHead + XmlDescription("a", "<ex:p>1</ex:p>") + "</rdf:RDF>\n<more/>\n",
                      {"\"1\""},
                      {"5:1"}},
        TXmlErrorCase{"HtmlPage",
                      "<!DOCTYPE html>\n<html><body><p>Data<br></p></body></html>\n",
                      {},
                      {"2:28"}}),
    [](const auto& info) { return info.param.Name; });

}  // namespace
}  // namespace trivanta
