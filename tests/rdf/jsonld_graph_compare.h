#pragma once

#include <array>
#include <string>
#include <vector>

#include "rdf/statement.h"

// Statements kept as text for comparing graphs whose blank node labels
// differ: two sets of quads are the same graph when a one-to-one renaming
// of blank nodes turns one into the other.
namespace trivanta::testing {

using TQuad = std::array<std::string, 4>;  // canonical terms; blank nodes start "_:"

class TQuadCollector : public TStatementSink {
  public:
    void AddStatement(const TStatement& statement) override;
    void AddError(const TParseError& error) override { Errors.push_back(error.ToString()); }

    std::vector<TQuad> Quads;
    std::vector<std::string> Errors;
};

bool AreIsomorphic(std::vector<TQuad> left, std::vector<TQuad> right);
std::string QuadsText(const std::vector<TQuad>& quads);

}  // namespace trivanta::testing
