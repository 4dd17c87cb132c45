// Bad statements mixed at random into good ones, through the parsers and
// through the chunked loaders: every good statement arrives, every bad one
// is reported once, however the file is read.

#include <gtest/gtest.h>

#include <random>

#include "rdf/rdf_loader.h"
#include "rdf/rdf_syntax.h"
#include "rdf/turtle_parser.h"
#include "support/test_support.h"
#include "syntax_test_support.h"

namespace trivanta {
namespace {

using Texts = std::vector<std::string>;

struct TMixedFile {
    std::string Text;
    Texts Values;                                            // of the good statements, in order
    std::vector<std::pair<std::int64_t, std::int64_t>> Bad;  // first and last line of each
};

// One statement per syntax: the good shape, and bad shapes that each break
// exactly one statement, some over several lines.
Texts BadStatements(std::string_view syntax) {
    if (syntax == "ttl") {
        return {"foo:s ex:p 1 .",
                "ex:s ex:p \"open .",
                "ex:s ex:p \"\\q\" .",
                "ex:s ex:p .",
                "<a b> ex:p 1 .",
                "ex:s ex:p \"open ;\n  ex:q \"x. y\" .",
                "ex:s ex:p [ ex:q 1 ;\n  foo:r 2 ] .",
                "ex:s ex:p " + std::string(300, '(') + std::string(300, ')') + " .",
                "\x01\x02 zzz ."};
    }
    const std::string graph = syntax == "nq" ? " <http://ex/g>" : "";
    return {"<http://ex/s> <http://ex/p> \"open",
            "<s> <http://ex/p> \"x\"" + graph + " .",
            "<http://ex/s> <http://ex/p> \"\\uD800\"" + graph + " .",
            "<http://ex/s> <http://ex/p> \"x\"" + graph,
            "<http://ex/s> <http://ex/p> 1" + graph + " .",
            "\x01\x02 zzz",
            "@prefix ex: <http://ex/> ."};
}

std::string GoodStatement(std::string_view syntax, int index, bool two_lines) {
    const std::string value = "v" + std::to_string(index);
    if (syntax == "ttl") {
        return "ex:s" + std::to_string(index) + " ex:p \"" + value + "\" ;" +
               (two_lines ? "\n  " : " ") + "ex:q " + std::to_string(index) + " .";
    }
    return "<http://ex/s" + std::to_string(index) + "> <http://ex/p> \"" + value + "\"" +
           (syntax == "nq" ? " <http://ex/g>" : "") + " .";
}

std::int64_t LineCount(std::string_view text) {
    return static_cast<std::int64_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

// The first statement is good, so the file is never taken for another kind.
TMixedFile MixedFile(std::string_view syntax, unsigned seed, int statements) {
    std::mt19937 random(seed);
    const Texts bad = BadStatements(syntax);
    TMixedFile file;
    std::int64_t line = 1;
    if (syntax == "ttl") {
        file.Text = "@prefix ex: <http://ex/> .\n";
        ++line;
    }
    for (int index = 0; index < statements; ++index) {
        std::string statement;
        if (index > 0 && random() % 5 == 0) {
            statement = bad[random() % bad.size()];
            file.Bad.emplace_back(line, line + LineCount(statement) - 1);
        } else {
            statement = GoodStatement(syntax, index, random() % 2 == 0);
            file.Values.push_back("\"v" + std::to_string(index) + "\"");
        }
        file.Text += statement + "\n";
        line += LineCount(statement);
    }
    return file;
}

// Each error's line lies within its bad statement, in order.
void ExpectErrorsAt(const Texts& errors, const TMixedFile& file, const std::string& path) {
    ASSERT_EQ(errors.size(), file.Bad.size()) << ::testing::PrintToString(errors);
    for (std::size_t index = 0; index < errors.size(); ++index) {
        const std::string place = errors[index].substr(path.size() + 1);
        const std::int64_t line = std::stoll(place.substr(0, place.find(':')));
        EXPECT_GE(line, file.Bad[index].first) << errors[index];
        EXPECT_LE(line, file.Bad[index].second) << errors[index];
    }
}

class MixedStatements : public ::testing::TestWithParam<std::string> {};

TEST_P(MixedStatements, EveryGoodOneArrivesEveryBadOneIsReportedOnce) {
    const std::string syntax = GetParam();
    testing::TTempDir dir;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const TMixedFile file = MixedFile(syntax, seed, 120);
        const std::string path = dir.Write("mixed." + syntax, file.Text);
        testing::TCollectingSink sink;
        FindRdfSyntax(SyntaxOfFile(path))->Parse(path, "", sink);
        Texts values;
        for (const testing::TTermTriple& triple : sink.Triples) {
            if (triple[2].starts_with("\"v")) {
                values.push_back(triple[2]);
            }
        }
        EXPECT_EQ(values, file.Values);
        ExpectErrorsAt(sink.Errors, file, path);
    }
}

INSTANTIATE_TEST_SUITE_P(Syntaxes, MixedStatements, ::testing::Values("nt", "nq", "ttl"),
                         [](const auto& info) { return info.param; });

// A file loaded in chunks is read again from its start by Restart; each
// read reports every error once into the loader's error log, and `t_spo`
// gets every good statement.
class ChunkedLoading : public ::testing::TestWithParam<std::string> {};

TEST_P(ChunkedLoading, ReportsEachErrorOncePerRead) {
    const std::string syntax = GetParam();
    const TMixedFile file = MixedFile(syntax, 7, 2500);
    testing::TTempDir dir;
    const std::string path = dir.Write("chunked." + syntax, file.Text);
    TNameValueList prefixes;
    TDistinctList classes;
    TTripleTable triples;
    std::unique_ptr<TRdfLoader> loader = CreateRdfLoader(SyntaxOfFile(path));
    loader->Attach(path, prefixes, classes, triples, false);
    TParseErrorLog& errors = loader->ParseErrors();
    std::vector<std::int64_t> rows_read;
    std::vector<std::int64_t> errors_read;
    {
        const TParseErrorScope scope(errors);
        loader->LoadFirst();
    }
    for (int pass = 0; pass < 2; ++pass) {
        std::int64_t rows = triples.Count();
        while (loader->HasMore()) {
            const TParseErrorScope scope(errors);
            loader->LoadNext();
            rows += triples.Count();
        }
        rows_read.push_back(rows);
        errors_read.push_back(errors.Count());
        errors.NewPass();
        const TParseErrorScope scope(errors);
        loader->Restart();
    }
    const auto rows_per_statement = static_cast<std::int64_t>(syntax == "ttl" ? 2 : 1);
    const auto good = static_cast<std::int64_t>(file.Values.size()) * rows_per_statement;
    const auto bad = static_cast<std::int64_t>(file.Bad.size());
    EXPECT_EQ(rows_read, (std::vector<std::int64_t>{good, good}));
    EXPECT_EQ(errors_read, (std::vector<std::int64_t>{bad, bad}));
}

INSTANTIATE_TEST_SUITE_P(Syntaxes, ChunkedLoading, ::testing::Values("nt", "nq", "ttl"),
                         [](const auto& info) { return info.param; });

// A statement holding more than the parser keeps back is checked to its end
// and then read again: whole, it arrives once and in order; cut, not at all.
TEST(LargeTurtleStatements, ArriveWholeOnceOrNotAtAll) {
    const std::string literal(1 << 20, 'x');
    std::string statement = "@prefix ex: <http://ex/> .\nex:s ex:p [ ex:q ";
    for (int index = 0; index < 12; ++index) {
        statement += (index > 0 ? ", \"" : "\"") + literal + std::to_string(index) + "\"";
    }
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "whole" : "cut");
        testing::TCollectingSink sink;
        TTurtleParser parser(sink);
        parser.OpenText(statement + (whole ? " ] .\nex:t ex:p 1 .\n" : " .\nex:t ex:p 1 .\n"),
                        "large.ttl");
        parser.ReadAll();
        EXPECT_EQ(sink.Triples.size(), whole ? 14u : 1u);
        EXPECT_EQ(sink.Errors.size(), whole ? 0u : 1u);
        if (whole) {
            EXPECT_EQ(sink.Triples[12][2].substr(sink.Triples[12][2].size() - 4), "x11\"");
            EXPECT_EQ(sink.Triples[1][0], sink.Triples[0][2]);
        }
    }
}

}  // namespace
}  // namespace trivanta
