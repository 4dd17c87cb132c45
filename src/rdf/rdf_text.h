#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/name_value_list.h"
#include "platform/strings.h"

// Pure text helpers over IRIs, names and quoted values, shared by the
// loaders and the data modes.
namespace trivanta {

// A list of distinct texts, compared without case, in the order first met.
// Every rdf:type statement asks it, so it is a set rather than a scan of
// every class.
class TDistinctList {
  public:
    // True when the text was new.
    bool Add(std::string_view text);
    bool Contains(std::string_view text) const;
    void Clear();
    const std::vector<std::string>& Items() const { return FItems; }

  private:
    std::vector<std::string> FItems;
    std::set<std::string, TNoCaseLess> FKnown;
};

std::string_view StripAngle(std::string_view text);
std::string LocalName(std::string_view iri);
std::string NameOfIri(std::string_view iri);
std::string ExpandPrefix(std::string_view text, const TNameValueList& prefixes);
std::string Unquote(std::string_view text, char quote);
std::string_view DropTrailingChar(std::string_view text, char character);
std::string RemoveTrailingComment(std::string_view line);
std::string_view TrimBlanks(std::string_view text);

}  // namespace trivanta
