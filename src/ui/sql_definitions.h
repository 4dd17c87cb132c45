#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/name_value_list.h"

// Substitution variables of the SQL window: "DEFINE name = value" statements
// and the "&&name" / "&name" references they fill. References count only in
// code, never inside quoted texts, quoted or bracketed names and comments,
// and only as whole names, so "&&a" never eats the start of "&&ab".
namespace trivanta {

class TDefinedValuesParser {
  public:
    // Collects the DEFINE statements: lines whose first word is DEFINE.
    // "DEFINE a = 1 b=2" defines a as 1 and b as 2.
    void ParseDefinitions(std::string_view text);
    const TNameValueList& Definitions() const { return FDefinitions; }
    void Define(std::string_view name, std::string_view value) { FDefinitions.Set(name, value); }

    // The text to run: DEFINE lines emptied (line numbers stay), every
    // reference with a definition replaced by its value.
    std::string ApplyDefinitions(std::string_view text) const;
    // Referenced names without a definition, each once, in text order.
    std::vector<std::string> UndefinedNames(std::string_view text) const;

  private:
    TNameValueList FDefinitions;
};

// Asks for a value; nullopt when the user cancels.
using TValueAsker = std::function<std::optional<std::string>(const std::string& name)>;

// Definitions, then a value asked for each name still undefined, then the
// text with all of them applied. nullopt when an answer was cancelled: the
// run stops and nothing is sent.
std::optional<std::string> ResolveDefinitions(std::string_view text, const TValueAsker& ask);

// The words of one DEFINE statement after the DEFINE itself, split as a
// command line is split ("a=1", "b=two words").
std::vector<std::string> SplitDefineWords(std::string_view statement);

}  // namespace trivanta
