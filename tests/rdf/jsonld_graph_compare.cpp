/*
 * Compares two lists of statements as graphs, treating blank node labels as renameable.
 * TQuadCollector turns each parsed statement into four canonical text terms, with the graph name
 * last. AreIsomorphic removes duplicates, then gives every blank node a colour hashed from the
 * statements it appears in, refined over four rounds, and searches by backtracking for a
 * one-to-one mapping from left blanks to right blanks of equal colour. A mapping is accepted only
 * when renaming the left quads yields exactly the right set, and the search gives up after a fixed
 * number of steps. QuadsText prints quads sorted, for readable failure messages.
 */
#include "jsonld_graph_compare.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "rdf/ntriples_writer.h"

namespace trivanta::testing {
namespace {

bool IsBlank(const std::string& term) {
    return term.starts_with("_:");
}

// Returns the distinct blank labels in sorted order, since they come out of a std::set.
std::vector<std::string> Blanks(const std::vector<TQuad>& quads) {
    std::set<std::string> blanks;
    for (const TQuad& quad : quads) {
        for (const std::string& term : quad) {
            if (IsBlank(term)) {
                blanks.insert(term);
            }
        }
    }
    return {blanks.begin(), blanks.end()};
}

// Colours blank nodes by the statements around them, refined a few rounds,
// so that only nodes of the same colour need to be tried against each other.
std::map<std::string, std::string> Colours(const std::vector<TQuad>& quads) {
    // Every blank starts with the empty colour, so in the first round other blanks in a signature
    // show only as "_".
    std::map<std::string, std::string> colour;
    for (const std::string& blank : Blanks(quads)) {
        colour[blank] = "";
    }
    // Signatures for a round are built entirely from the previous round's colours; the map is
    // updated only after all quads are read.
    for (int round = 0; round < 4; ++round) {
        std::map<std::string, std::vector<std::string>> signatures;
        for (const TQuad& quad : quads) {
            for (int position = 0; position < 4; ++position) {
                if (!IsBlank(quad[position])) {
                    continue;
                }
                // Leading with the position separates a blank used as subject from one used as
                // object; for (_:a, <p>, "x", "") at position 0 the signature is 0|*|<p>|"x"|.
                std::string signature = std::to_string(position);
                for (int other = 0; other < 4; ++other) {
                    const std::string& term = quad[other];
                    signature += "|" + (other == position ? "*"
                                        : IsBlank(term)   ? "_" + colour[term]
                                                          : term);
                }
                // A blank occurring twice in one quad gets one signature per occurrence.
                signatures[quad[position]].push_back(signature);
            }
        }
        for (auto& [blank, list] : signatures) {
            // Sorting makes the colour independent of quad order.
            std::sort(list.begin(), list.end());
            std::string joined;
            for (const std::string& item : list) {
                joined += item + "\n";
            }
            // A hash collision can only merge colours, which widens the search; the final set
            // comparison still decides the answer.
            colour[blank] = std::to_string(std::hash<std::string>{}(joined));
        }
    }
    return colour;
}

// Every blank in quads must have an entry in names, because at() throws for a missing one;
// collecting into a set makes the comparison ignore order.
std::set<TQuad> Renamed(const std::vector<TQuad>& quads,
                        const std::map<std::string, std::string>& names) {
    std::set<TQuad> renamed;
    for (TQuad quad : quads) {
        for (std::string& term : quad) {
            if (IsBlank(term)) {
                term = names.at(term);
            }
        }
        renamed.insert(quad);
    }
    return renamed;
}

}  // namespace

// Each of the four terms, graph last, is appended to an empty string of a fresh quad.
void TQuadCollector::AddStatement(const TStatement& statement) {
    TQuad quad;
    const TTerm* terms[4] = {&statement.Subject, &statement.Predicate, &statement.Object,
                             &statement.Graph};
    for (int index = 0; index < 4; ++index) {
        AppendCanonicalTerm(quad[index], *terms[index]);
    }
    Quads.push_back(quad);
}

std::string QuadsText(const std::vector<TQuad>& quads) {
    std::vector<std::string> lines;
    for (const TQuad& quad : quads) {
        // The graph term is left out when empty, so default-graph quads print as three terms.
        lines.push_back(quad[0] + " " + quad[1] + " " + quad[2] +
                        (quad[3].empty() ? "" : " " + quad[3]) + " .");
    }
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// Parameters are taken by value so duplicates can be removed in place before counting.
bool AreIsomorphic(std::vector<TQuad> left, std::vector<TQuad> right) {
    const std::set<TQuad> left_set(left.begin(), left.end());
    const std::set<TQuad> right_set(right.begin(), right.end());
    left.assign(left_set.begin(), left_set.end());
    right.assign(right_set.begin(), right_set.end());
    const std::vector<std::string> left_blanks = Blanks(left);
    const std::vector<std::string> right_blanks = Blanks(right);
    // After deduplication, unequal statement counts or blank counts rule out any one-to-one
    // renaming.
    if (left.size() != right.size() || left_blanks.size() != right_blanks.size()) {
        return false;
    }
    const auto left_colour = Colours(left);
    const auto right_colour = Colours(right);
    std::map<std::string, std::string> names;
    std::set<std::string> used;
    // Counts calls to assign across the whole search; once it runs out every branch returns false,
    // so the result is false even if a mapping exists.
    int budget = 200000;
    std::function<bool(std::size_t)> assign = [&](std::size_t index) {
        if (--budget < 0) {
            return false;
        }
        // All left blanks are mapped here, so Renamed cannot meet an unmapped label.
        if (index == left_blanks.size()) {
            return Renamed(left, names) == right_set;
        }
        const std::string& blank = left_blanks[index];
        for (const std::string& candidate : right_blanks) {
            // The used set keeps the mapping one-to-one, and only blanks of equal colour are
            // tried.
            if (used.count(candidate) == 0 && left_colour.at(blank) == right_colour.at(candidate)) {
                names[blank] = candidate;
                used.insert(candidate);
                if (assign(index + 1)) {
                    return true;
                }
                // Only used needs undoing; names[blank] is overwritten by the next candidate or by
                // a later branch.
                used.erase(candidate);
            }
        }
        return false;
    };
    return assign(0);
}

}  // namespace trivanta::testing
