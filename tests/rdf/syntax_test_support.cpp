/*
 * Supports the syntax tests with a sink that turns parsed statements into canonical term triples
 * and keeps prefixes and error texts. It also offers a reader of a triple table's rows, a graph
 * comparison and a reader of conformance-suite manifests. SameGraph normalises both triple lists
 * into sets. It then asks TGraphMatcher to map the actual blank nodes one-to-one onto the expected
 * ones so that every statement, once mapped, is expected. ReadManifest parses manifest.ttl with
 * the Turtle parser and turns each test entry of a known kind into a case with action, base and
 * result paths.
 */
#include "syntax_test_support.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "platform/files.h"
#include "rdf/ntriples_parser.h"
#include "rdf/ntriples_writer.h"
#include "rdf/turtle_parser.h"
#include "support/test_support.h"

namespace trivanta::testing {
namespace {

constexpr std::string_view kXsdString = "^^<http://www.w3.org/2001/XMLSchema#string>";

// Language tags compare without case and xsd:string is the plain literal.
std::string NormalTerm(std::string term) {
    if (term.ends_with(kXsdString)) {
        term.erase(term.size() - kXsdString.size());
    }
    // A language tag follows only when '@' comes straight after the last quote. Only the text from
    // that quote on is lowered, so the lexical form keeps its case, e.g. "Hi"@EN-US becomes
    // "Hi"@en-us.
    const std::size_t quote = term.rfind('"');
    if (!term.empty() && term[0] == '"' && quote + 1 < term.size() && term[quote + 1] == '@') {
        std::transform(term.begin() + static_cast<std::ptrdiff_t>(quote), term.end(),
                       term.begin() + static_cast<std::ptrdiff_t>(quote),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    }
    return term;
}

bool IsBlank(const std::string& term) {
    return term.starts_with("_:");
}

// Blank nodes get matched by backtracking, candidates narrowed to nodes of
// the same shape (how many statements use them in which position).
class TGraphMatcher {
  public:
    // Keeps references to both sets, so they must outlive the matcher. The constructor counts each
    // blank node's uses per position.
    TGraphMatcher(const std::set<TTermTriple>& actual, const std::set<TTermTriple>& expected)
        : FActual(actual), FExpected(expected) {
        Collect(actual, FActualBlanks);
        Collect(expected, FExpectedBlanks);
    }

    bool Match() {
        // Unequal blank-node counts cannot be matched one-to-one. Otherwise the actual labels are
        // assigned in map order.
        if (FActualBlanks.size() != FExpectedBlanks.size()) {
            return false;
        }
        std::vector<std::string> order;
        for (const auto& [label, shape] : FActualBlanks) {
            order.push_back(label);
        }
        return Assign(order, 0);
    }

  private:
    using TShape = std::array<int, 3>;

    // shape[slot] counts the statements that use the label as subject (0), predicate (1) or object
    // (2); e.g. _:b as object twice and subject once gives {1,0,2}.
    static void Collect(const std::set<TTermTriple>& triples, std::map<std::string, TShape>& into) {
        for (const TTermTriple& triple : triples) {
            for (std::size_t slot = 0; slot < 3; ++slot) {
                if (IsBlank(triple[slot])) {
                    ++into[triple[slot]][slot];
                }
            }
        }
    }

    // Depth-first search. It gives order[index] each unused expected label of the same shape, and
    // keeps that choice if the statements mapped so far still hold and the rest can be assigned.
    // Otherwise it undoes FMap and FUsed and tries the next label; once every label is assigned,
    // the full check decides.
    bool Assign(const std::vector<std::string>& order, std::size_t index) {
        if (index == order.size()) {
            return Consistent(true);
        }
        const TShape& shape = FActualBlanks[order[index]];
        for (const auto& [label, candidate_shape] : FExpectedBlanks) {
            if (candidate_shape != shape || FUsed.contains(label)) {
                continue;
            }
            FMap[order[index]] = label;
            FUsed.insert(label);
            if (Consistent(false) && Assign(order, index + 1)) {
                return true;
            }
            FUsed.erase(label);
            FMap.erase(order[index]);
        }
        return false;
    }

    // Every statement whose blank nodes are all mapped must be expected.
    bool Consistent(bool complete) const {
        // The triple is a copy, so its labels are rewritten to expected ones without touching
        // FActual. A statement with no blank nodes counts as mapped and is checked at every step.
        for (TTermTriple triple : FActual) {
            bool mapped = true;
            for (std::string& term : triple) {
                if (IsBlank(term)) {
                    const auto found = FMap.find(term);
                    if (found == FMap.end()) {
                        mapped = false;
                        break;
                    }
                    term = found->second;
                }
            }
            if ((mapped || complete) && !FExpected.contains(triple)) {
                return false;
            }
        }
        return true;
    }

    const std::set<TTermTriple>& FActual;
    const std::set<TTermTriple>& FExpected;
    std::map<std::string, TShape> FActualBlanks;
    std::map<std::string, TShape> FExpectedBlanks;
    std::map<std::string, std::string> FMap;
    std::set<std::string> FUsed;
};

// Rewrites the caller's vector in place. The set then drops duplicates that normalising creates,
// e.g. "a" and "a"^^xsd:string.
std::set<TTermTriple> Normalised(std::vector<TTermTriple>& triples) {
    std::set<TTermTriple> result;
    for (TTermTriple& triple : triples) {
        for (std::string& term : triple) {
            term = NormalTerm(std::move(term));
        }
        result.insert(triple);
    }
    return result;
}

std::string Describe(const std::set<TTermTriple>& triples) {
    std::string text;
    for (const TTermTriple& triple : triples) {
        text += triple[0] + " " + triple[1] + " " + triple[2] + " .\n";
    }
    return text;
}

}  // namespace

// Each of the triple's three terms starts empty and receives the canonical form of one statement
// term.
void TCollectingSink::AddStatement(const TStatement& statement) {
    TTermTriple triple;
    AppendCanonicalTerm(triple[0], statement.Subject);
    AppendCanonicalTerm(triple[1], statement.Predicate);
    AppendCanonicalTerm(triple[2], statement.Object);
    Triples.push_back(std::move(triple));
}

void TCollectingSink::AddPrefix(std::string_view name, std::string_view iri) {
    Prefixes.push_back(std::string(name) + "=" + std::string(iri));
}

void TCollectingSink::AddError(const TParseError& error) {
    Errors.push_back(error.ToString());
}

// Each row is subject|predicate|object|datatype from t_spo. Rows come in whatever order the query
// returns, since it has no order by.
std::vector<std::string> TableRows(TTripleTable& triples) {
    std::vector<std::string> rows;
    TSqlQuery query(triples.Database());
    query.Open(
        "select subject || '|' || predicate || '|' || object || '|' || object_datatype "
        "from t_spo");
    for (; query.HasRow(); query.Next()) {
        rows.emplace_back(query.ColumnText(0));
    }
    return rows;
}

std::vector<TTermTriple> ReadNTriples(const std::string& file_name) {
    TCollectingSink sink;
    ParseNTriplesFile(file_name, sink);
    return sink.Triples;
}

// Takes both lists by value because Normalised rewrites them. On a mismatch, why lists both
// normalised sets, sorted, one statement per line.
bool SameGraph(std::vector<TTermTriple> actual, std::vector<TTermTriple> expected,
               std::string& why) {
    const std::set<TTermTriple> actual_set = Normalised(actual);
    const std::set<TTermTriple> expected_set = Normalised(expected);
    if (actual_set.size() == expected_set.size() &&
        TGraphMatcher(actual_set, expected_set).Match()) {
        return true;
    }
    why = "got:\n" + Describe(actual_set) + "expected:\n" + Describe(expected_set);
    return false;
}

std::vector<TManifestCase> ReadManifest(const std::string& folder) {
    const std::string dir =
        std::filesystem::weakly_canonical(ConformanceDir() + "/" + folder).string();
    const std::string path = dir + "/manifest.ttl";
    // A missing manifest yields a single case named SuiteAbsent, with only its name set.
    if (!FileExists(path)) {
        TManifestCase absent;
        absent.Name = "SuiteAbsent";
        return {absent};
    }
    const std::string file_base = "file://" + dir + "/";
    TCollectingSink sink;
    TTurtleParser parser(sink);
    parser.SetBase(file_base + "manifest.ttl");
    parser.OpenFile(path);
    parser.ReadAll();
    std::map<std::string, std::map<std::string, std::string>> subjects;
    std::string assumed_base;
    for (const TTermTriple& triple : sink.Triples) {
        // The property is the text after the last '#' with the closing '>' dropped, e.g.
        // <...#action> gives "action". Each subject keeps only the last value seen for a property.
        const std::size_t hash = triple[1].rfind('#');
        const std::string property = triple[1].substr(hash + 1, triple[1].size() - hash - 2);
        subjects[triple[0]][property] = triple[2];
        if (property == "assumedTestBase") {
            // Strips the literal's surrounding double quotes; the one assumed base applies to
            // every case.
            assumed_base = triple[2].substr(1, triple[2].size() - 2);
        }
    }
    const std::map<std::string, TManifestKind> kinds = {
        {"PositiveSyntax", TManifestKind::PositiveSyntax},
        {"NegativeSyntax", TManifestKind::NegativeSyntax},
        {"Eval", TManifestKind::Evaluation},
        {"NegativeEval", TManifestKind::NegativeEvaluation}};
    // Drops the angle brackets and, for IRIs under the suite folder, the file_base prefix, giving
    // a path relative to dir. Other IRIs are kept whole.
    auto local_path = [&](const std::string& iri) {
        const std::string inner = iri.substr(1, iri.size() - 2);
        return inner.starts_with(file_base) ? inner.substr(file_base.size()) : inner;
    };
    std::vector<TManifestCase> cases;
    for (const auto& [subject, properties] : subjects) {
        const auto type = properties.find("type");
        const auto action = properties.find("action");
        if (type == properties.end() || action == properties.end()) {
            continue;
        }
        // rdft:TestTurtleEval, rdft:TestXMLNegativeSyntax and the like.
        std::string kind = type->second;
        // E.g. <...#TestTurtleEval> gives TurtleEval, then Eval once the syntax prefix is removed.
        // Kinds missing from the table are skipped.
        kind = kind.substr(kind.find("#Test") + 5);
        kind = kind.substr(0, kind.size() - 1);
        for (const std::string_view syntax : {"Turtle", "XML"}) {
            if (kind.starts_with(syntax)) {
                kind.erase(0, syntax.size());
            }
        }
        if (!kinds.contains(kind)) {
            continue;
        }
        TManifestCase suite_case;
        // The name is the subject's fragment without its '>', with every non-alphanumeric
        // character turned into '_' so it can serve as a gtest name.
        suite_case.Name = subject.substr(subject.rfind('#') + 1);
        suite_case.Name.pop_back();
        std::replace_if(
            suite_case.Name.begin(), suite_case.Name.end(),
            [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        suite_case.Kind = kinds.at(kind);
        const std::string relative = local_path(action->second);
        suite_case.Action = dir + "/" + relative;
        // Joins the manifest's assumed base with the action's relative path; with no assumed base
        // this is just the relative path.
        suite_case.Base = assumed_base + relative;
        if (const auto result = properties.find("result"); result != properties.end()) {
            suite_case.Result = dir + "/" + local_path(result->second);
        }
        cases.push_back(std::move(suite_case));
    }
    return cases;
}

}  // namespace trivanta::testing
