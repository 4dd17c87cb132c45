/*
 * Generate builds a 400-line file from a seeded mt19937, so each case reproduces the same file on
 * every run. The test writes a session with ErrorsToAllow=0 around that file, runs the program
 * through RunTrivanta, and then checks three things: the script, the per-line error reports in
 * stderr, and the totals line in both stderr and the log.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"
#include "program_run.h"
#include "support/test_support.h"

// Files of random good statements with random malformed lines mixed in,
// converted by the built program: every good statement reaches the script,
// every bad line is reported once with its line number, and the summary's
// rows add up (read = written + refused + skipped).
namespace trivanta {
namespace {

// name labels the test, extension picks the syntax ("nq" adds a graph term to every good line),
// and seed fixes the random sequence.
struct TFuzzCase {
    const char* name;
    const char* extension;
    unsigned seed;
};

void PrintTo(const TFuzzCase& param, std::ostream* out) {
    *out << param.name;
}

// Each is malformed on its own line whatever comes before or after it.
const std::vector<std::string> kBadLines = {
    "<http://ex.org/s> <http://ex.org/p> \"no dot\"",
    "<http://ex.org/s> <http://ex.org/p> \"open literal .",
    "this is not rdf",
    "\"literal\" <http://ex.org/p> <http://ex.org/o> .",
    "<http://ex.org/s> <http://ex.org/p> .",
    "<http://ex.org/s> <http://ex.org/p> \"a\\qb\" .",
    "<http://ex.org/s> <http://ex.org/p> \"x\" . junk",
    "<http://ex.org/s> <http://ex.org/p> <relative> .",
    "<http://ex.org/s> <http://ex.org/p> \"x\"^^<http://ex.org/open .",
    "<http://ex.org/s> <http://ex.org/p> \"x\"@ .",
};

// Text is the file's contents, GoodValues the N'...' form each good object takes in the script,
// and BadLines the 1-based numbers of the malformed lines.
struct TGenerated {
    std::string Text;
    std::vector<std::string> GoodValues;  // as they appear in the script
    std::set<int> BadLines;
};

std::string GoodLine(int id, int shape, bool quads, std::string& value) {
    const std::string subject = "<http://ex.org/s" + std::to_string(id) + "> ";
    std::string object;
    switch (shape) {
        case 0:
            value = "v" + std::to_string(id);
            object = "\"" + value + "\"";
            break;
        case 1:
            value = "http://ex.org/o" + std::to_string(id);
            object = "<" + value + ">";
            break;
        default:
            value = "w" + std::to_string(id);
            object = "\"" + value + "\"@en";
            break;
    }
    const std::string graph = quads ? " <http://ex.org/g>" : "";
    return subject + "<http://ex.org/p> " + object + graph + " .";
}

TGenerated Generate(unsigned seed, bool quads) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<std::size_t> bad(0, kBadLines.size() - 1);
    TGenerated generated;
    // A roll of 0–5 writes a good line with shape roll % 3, 6–8 a random bad line, and 9 a comment
    // or blank line by parity. Those last lines are neither read rows nor reports.
    for (int line = 1; line <= 400; ++line) {
        const int roll = kind(random);
        if (roll < 6) {
            std::string value;
            generated.Text += GoodLine(line, roll % 3, quads, value) + "\n";
            generated.GoodValues.push_back("N'" + value + "'");
        } else if (roll < 9) {
            generated.Text += kBadLines[bad(random)] + "\n";
            generated.BadLines.insert(line);
        } else {
            generated.Text += (line % 2 == 0 ? "# a comment\n" : "\n");
        }
    }
    return generated;
}

class MixedBadLines : public ::testing::TestWithParam<TFuzzCase> {};

TEST_P(MixedBadLines, GoodOnesConvertBadOnesAreReportedAndRowsAddUp) {
    const TFuzzCase& param = GetParam();
    const TGenerated generated = Generate(param.seed, std::string(param.extension) == "nq");
    testing::TTempDir dir;
    const std::string source = dir.Write(std::string("mixed.") + param.extension, generated.Text);
    const std::string session = dir.Write(
        "s.rif", testing::ScriptSession(source, dir.File("out.sql"), "ErrorsToAllow=0\n"));
    const testing::TProgramResult result =
        testing::RunTrivanta(dir.Path(), {"session=" + session, "logfile=" + dir.File("run.log")});
    // With ErrorsToAllow=0, the skipped bad lines are expected to make the run end with 1.
    EXPECT_EQ(result.ExitCode, 1);

    const std::string script = ReadFileBytes(dir.File("out.sql"));
    EXPECT_EQ(testing::CountOccurrences(script, "insert into"), generated.GoodValues.size());
    for (const std::string& value : generated.GoodValues) {
        EXPECT_EQ(testing::CountOccurrences(script, value), 1u) << value;
    }

    std::set<int> reported;
    const std::string prefix = source + ":";
    // Each report starts with the source path and a colon; stoi reads the line number after it,
    // and a line reported a second time fails the insert check.
    for (auto pos = result.Err.find(prefix); pos != std::string::npos;
         pos = result.Err.find(prefix, pos + 1)) {
        const int line = std::stoi(result.Err.substr(pos + prefix.size()));
        EXPECT_TRUE(reported.insert(line).second) << "line " << line << " reported twice";
    }
    EXPECT_EQ(reported, generated.BadLines);

    // Bad lines count as read and skipped, and none are refused. With 250 good and 120 bad lines,
    // for example, the text is "Rows read: 370, written: 250, refused: 0, statements skipped:
    // 120".
    const std::size_t good = generated.GoodValues.size();
    const std::size_t bad = generated.BadLines.size();
    const std::string totals = "Rows read: " + std::to_string(good + bad) +
                               ", written: " + std::to_string(good) +
                               ", refused: 0, statements skipped: " + std::to_string(bad);
    EXPECT_NE(result.Err.find(totals), std::string::npos) << result.Err.substr(0, 2000);
    EXPECT_NE(ReadFileBytes(dir.File("run.log")).find(totals), std::string::npos);
}

// Three N-Triples seeds and two N-Quads seeds.
INSTANTIATE_TEST_SUITE_P(Seeds, MixedBadLines,
                         ::testing::Values(TFuzzCase{"NTriples1", "nt", 1},
                                           TFuzzCase{"NTriples2", "nt", 2},
                                           TFuzzCase{"NTriples3", "nt", 3},
                                           TFuzzCase{"NQuads1", "nq", 11},
                                           TFuzzCase{"NQuads2", "nq", 12}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace trivanta
