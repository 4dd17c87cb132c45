/*
 * Tests TNTriplesParser one line at a time. Each line is parsed into a TNTriplesWriter and
 * compared either with the writer's canonical text or with the column and message of the error it
 * reported. Whole files go through ParseNTriplesFile, where bad lines are logged as warnings and
 * the rest is still read. Random byte edits check that the parser survives any input.
 */
#include "rdf/ntriples_parser.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/log.h"
#include "rdf/ntriples_writer.h"
#include "support/test_support.h"

namespace trivanta {
namespace {

// The canonical text of one line, or "error: <column>: <expected>".
std::string Canonical(std::string_view line, bool quads = false) {
    // The sink overrides only AddError; when several errors come, only the last one is kept.
    struct TSink : TNTriplesWriter {
        std::string Error;
        void AddError(const TParseError& error) override {
            Error = "error: " + std::to_string(error.Column) + ": " + error.Expected;
        }
    } sink;
    TNTriplesParser parser(quads);
    parser.ParseLine(line, 1, sink);
    return sink.Error.empty() ? sink.Text() : sink.Error;
}

struct TLineCase {
    std::string Name;
    std::string Line;
    std::string Expected;
    bool Quads = false;
};

class ParseLine : public ::testing::TestWithParam<TLineCase> {};

TEST_P(ParseLine, GivesTheCanonicalStatementOrTheError) {
    EXPECT_EQ(Canonical(GetParam().Line, GetParam().Quads), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ParseLine,
    ::testing::Values(
        TLineCase{"EscapesAreDecoded", R"(<http://s> <http://p> "a\"b\n\u00E9\U0001F600" .)",
                  "<http://s> <http://p> \"a\\\"b\\n\xC3\xA9\xF0\x9F\x98\x80\" .\n"},
        TLineCase{"MarkupInsideALiteralStaysWhole",
                  R"(<http://s> <http://p> "<b>x</b> # not a comment <http://q>" .)",
                  "<http://s> <http://p> \"<b>x</b> # not a comment <http://q>\" .\n"},
        TLineCase{"LanguageTagWithSubtag", R"(<http://s> <http://p> "chat"@fr-BE .)",
                  "<http://s> <http://p> \"chat\"@fr-BE .\n"},
        TLineCase{"DatatypeIri", R"(<http://s> <http://p> "1"^^<http://x/int> .)",
                  "<http://s> <http://p> \"1\"^^<http://x/int> .\n"},
        TLineCase{"TabsAndTrailingComment", "_:a\t<http://p>\t_:b.\t# done",
                  "_:a <http://p> _:b .\n"},
        TLineCase{"BlankNodeObjectFollowedByDot", "<http://s> <http://p> _:b1.",
                  "<http://s> <http://p> _:b1 .\n"},
        TLineCase{"QuadWithBlankGraph", R"(_:s <http://p> "o" _:g .)",
                  "_:s <http://p> \"o\" _:g .\n", true},
        TLineCase{"QuadWithoutGraph", R"(_:s <http://p> "o" .)", "_:s <http://p> \"o\" .\n", true},
        TLineCase{"RelativeIri", "<s> <http://p> <http://o> .",
                  "error: 1: expected an absolute IRI"},
        TLineCase{"UnterminatedLiteral", R"(<http://s> <http://p> "abc .)",
                  "error: 29: expected '\"' to end the literal"},
        TLineCase{"ColumnsCountCharacters", "<http://s> <http://p> \"\xC3\xA9\" x",
                  "error: 27: expected '.' to end the statement"},
        TLineCase{"GraphInNTriples", "<http://s> <http://p> <http://o> <http://g> .",
                  "error: 34: expected '.' to end the statement"},
        TLineCase{"BadEscape", R"(<http://s> <http://p> "a\qb" .)",
                  "error: 25: expected an escape sequence"},
        TLineCase{"SurrogateEscape", R"(<http://s> <http://p> "\uD800" .)",
                  "error: 24: expected an escape of a Unicode character"},
        TLineCase{"Number", "<http://s> <http://p> 1 .",
                  "error: 23: expected '<', '_:' or '\"' to start the object"}),
    [](const auto& info) { return info.param.Name; });

TEST(NTriplesParser, MalformedLineIsLoggedAndTheRestIsRead) {
    testing::TTempDir dir;
    const std::string path = dir.Write("mixed.nt",
                                       "<http://s> <http://p> \"ok\" .\n"
                                       "<http://s> <http://p> broken .\n"
                                       "# comment\n"
                                       "<http://s> <http://p> \"also ok\" .\n");
    TMemoryLogAppender log(TLogLevel::Warn);
    GlobalLog().AddAppender(&log);
    TNTriplesWriter writer;
    // Returns the number of statements read, 2; the bad line counts as one error and the comment
    // line as neither.
    const std::int64_t statements = ParseNTriplesFile(path, writer);
    GlobalLog().RemoveAppender(&log);
    EXPECT_EQ(statements, 2);
    EXPECT_EQ(writer.Errors(), 1);
    EXPECT_NE(log.GetText().find("[warn]\t" + path +
                                 ":2:23: expected '<', '_:' or '\"' to start the object"),
              std::string::npos)
        << log.GetText();
}

// Random mutations of valid lines must never crash or hang the parser.
TEST(NTriplesParser, SurvivesMangledInput) {
    const std::string seed =
        "<http://s/\\u00E9> <http://p> \"a\\\"b\\U0001F600\"@en-GB _:g .# c\n"
        "_:b.1 <http://p> \"x\"^^<http://d> <http://g> .\n";
    // A fixed seed, so any crash repeats with the same inputs.
    std::mt19937 random(42);
    TCountingSink sink;
    for (int round = 0; round < 20000; ++round) {
        std::string line = seed;
        for (int edit = 0; edit < 4; ++edit) {
            // Edits replace bytes anywhere with any of 256 values and never change the length, so
            // size() stays nonzero for the modulo.
            const std::size_t pos = random() % line.size();
            line[pos] = static_cast<char>(random() % 256);
        }
        // Even rounds parse in quad mode. The text is then cut to a random prefix, possibly empty,
        // and may still hold the seed's inner newline.
        TNTriplesParser parser(round % 2 == 0);
        parser.ParseLine(line.substr(0, random() % line.size()), 1, sink);
    }
    // Errors above zero show the edits reached the error paths; a crash or hang would end the run
    // before this point.
    EXPECT_GT(sink.Errors(), 0);
}

}  // namespace
}  // namespace trivanta
