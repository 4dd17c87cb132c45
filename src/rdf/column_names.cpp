/*
 * Turns the column entries of a file's rows into the names its table is made with. Each entry is
 * shortened to a prefixed or local name and replaced by a numbered default when empty. UniqueName
 * then cuts it to the SQL Server length and adds a suffix until the TNameSet shared across the
 * call accepts it.
 */
#include "rdf/column_names.h"

#include <unordered_set>

#include "platform/strings.h"
#include "platform/text_encoding.h"

namespace trivanta {
namespace {

// The first prefix, in list order, whose non-empty IRI occurs in the entry wins, and the text
// after that IRI follows the colon. With no match, the entry is kept whole.
std::string PrefixedName(const std::string& entry, const TNameValueList& prefixes) {
    for (const auto& [prefix, iri] : prefixes.Entries()) {
        if (const std::size_t pos = entry.find(iri); !iri.empty() && pos != std::string::npos) {
            return prefix + ":" + entry.substr(pos + iri.size());
        }
    }
    return entry;
}

// Taken names are compared without regard to case, as SQL Server does.
class TNameSet {
  public:
    // Stores the lower-cased form and answers false when it is already present, so "Name" and
    // "NAME" collide.
    bool Take(const std::string& name) { return FTaken.insert(LowerCase(name)).second; }

  private:
    std::unordered_set<std::string> FTaken;
};

std::string UniqueName(const std::string& name, TNameSet& taken) {
    std::string candidate = Utf8Left(name, kMaxColumnNameLength);
    // Each retry cuts the name shorter by the suffix's length, so the result stays within the
    // limit. Example: a taken 128-character name becomes its first 126 characters plus "_1".
    for (int suffix = 1; !taken.Take(candidate); ++suffix) {
        const std::string tail = "_" + std::to_string(suffix);
        candidate = Utf8Left(name, kMaxColumnNameLength - tail.size()) + tail;
    }
    return candidate;
}

}  // namespace

std::vector<std::string> MakeDisplayNames(const std::vector<std::string>& column_names,
                                          std::string_view syntax, const TNameValueList& prefixes) {
    const bool prefixed = syntax == "turtle" || syntax == "n3";
    std::vector<std::string> names;
    TNameSet taken;
    for (std::size_t column_index = 0; column_index < column_names.size(); ++column_index) {
        const std::string& entry = column_names[column_index];
        std::string name = prefixed ? PrefixedName(entry, prefixes) : LocalName(entry);
        // The index is zero-based, so an empty third entry becomes "column_2", which itself still
        // passes through UniqueName.
        if (name.empty()) {
            name = "column_" + std::to_string(column_index);
        }
        names.push_back(UniqueName(name, taken));
    }
    return names;
}

}  // namespace trivanta
