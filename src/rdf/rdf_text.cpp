/*
 * Text helpers for RDF names. They derive a short column name from an IRI, expand a prefixed name,
 * unquote values with doubled quotes, and trim blanks and trailing comments. TDistinctList keeps
 * its vector and its case-insensitive set in step, so the order of first insertion is kept
 * alongside a fast membership test.
 */
#include "rdf/rdf_text.h"

#include <algorithm>

namespace trivanta {
namespace {

std::string_view AfterLast(std::string_view text, char separator) {
    const std::size_t pos = text.rfind(separator);
    return pos == std::string_view::npos ? text : text.substr(pos + 1);
}

// A name ending in "/" or "#" is named by the segment before that end, so
// that it never gives an empty column name.
std::string PreviousSegment(std::string_view text) {
    while (!text.empty() && (text.back() == '/' || text.back() == '#')) {
        text.remove_suffix(1);
    }
    return std::string(AfterLast(text, '/'));
}

}  // namespace

// The set decides duplicates without regard to case, so after "Person" the text "person" is
// refused, and Items keeps the first spelling.
bool TDistinctList::Add(std::string_view text) {
    if (Contains(text)) {
        return false;
    }
    FKnown.emplace(text);
    FItems.emplace_back(text);
    return true;
}

bool TDistinctList::Contains(std::string_view text) const {
    return FKnown.find(text) != FKnown.end();
}

void TDistinctList::Clear() {
    FItems.clear();
    FKnown.clear();
}

std::string_view StripAngle(std::string_view text) {
    if (text.size() >= 2 && text.front() == '<' && text.back() == '>') {
        // The view ends at the first ">" after the opening one, which for a single bracketed IRI
        // is its last character.
        const std::size_t close = text.find('>', 1);
        return text.substr(1, close - 1);
    }
    return text;
}

std::string LocalName(std::string_view iri) {
    std::string_view text = StripAngle(iri);
    // The scheme is searched anywhere in the text, and everything up to its end is dropped.
    for (const std::string_view scheme : {"http://", "https://"}) {
        if (const std::size_t pos = text.find(scheme); pos != std::string_view::npos) {
            text = text.substr(pos + scheme.size());
            break;
        }
    }
    // Fragment IRIs are named by their fragment: "e/ns#Person" gives "Person". "e/ns#" has an
    // empty fragment, so it gives "ns" through PreviousSegment.
    if (text.find('#') != std::string_view::npos) {
        if (const std::string_view name = AfterLast(text, '#'); !name.empty()) {
            return std::string(name);
        }
        return PreviousSegment(text);
    }
    if (text.starts_with(':') || text.starts_with('@')) {
        return std::string(text.substr(1));
    }
    // A prefixed name keeps its prefix, with the colon turned into an underscore: "ex:name" gives
    // "ex_name".
    if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
        std::string result(text);
        result[colon] = '_';
        return result;
    }
    // Otherwise the last path segment is used, falling back to the one before any trailing
    // slashes: "e/a/b/" gives "b".
    if (const std::string_view name = AfterLast(text, '/'); !name.empty()) {
        return std::string(name);
    }
    return PreviousSegment(text);
}

std::string NameOfIri(std::string_view iri) {
    // Takes the text after the last "#", or else after the last "/", then after any backslash and
    // colon, and cuts at the last dot. So "C:\data\people.csv" gives "people".
    std::string_view name =
        iri.find('#') != std::string_view::npos ? AfterLast(iri, '#') : AfterLast(iri, '/');
    name = AfterLast(AfterLast(name, '\\'), ':');
    const std::size_t dot = name.rfind('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string ExpandPrefix(std::string_view text, const TNameValueList& prefixes) {
    // Only the first prefix in the list's order whose "name:" occurs is expanded, and only at its
    // first occurrence. Text with no match comes back unchanged.
    for (const auto& [name, iri] : prefixes.Entries()) {
        const std::string key = name + ":";
        if (const std::size_t pos = text.find(key); pos != std::string_view::npos) {
            std::string result(text.substr(0, pos));
            result += iri;
            result += text.substr(pos + key.size());
            return result;
        }
    }
    return std::string(text);
}

std::string Unquote(std::string_view text, char quote) {
    std::string result(text);
    // A doubled quote inside stands for one quote, and the first single quote closes the value.
    // Anything after it is dropped, so with quote ' the text 'it''s' x gives it's.
    if (text.size() >= 2 && text.front() == quote) {
        std::string inner;
        std::size_t pos = 1;
        bool closed = false;
        while (pos < text.size()) {
            if (text[pos] == quote) {
                if (pos + 1 < text.size() && text[pos + 1] == quote) {
                    inner.push_back(quote);
                    pos += 2;
                    continue;
                }
                closed = true;
                break;
            }
            inner.push_back(text[pos++]);
        }
        // Unclosed text keeps its raw form, and its lone opening quote is then stripped below:
        // 'abc gives abc.
        if (closed) {
            result = inner;
        }
    }
    if (result.size() == 2 && result[0] == quote && result[1] == quote) {
        return {};
    }
    const bool starts = !result.empty() && result.front() == quote;
    const bool ends = !result.empty() && result.back() == quote;
    if (starts && !ends) {
        result.erase(0, 1);
    } else if (ends && !starts) {
        result.pop_back();
    }
    return result;
}

std::string_view DropTrailingChar(std::string_view text, char character) {
    return (!text.empty() && text.back() == character) ? text.substr(0, text.size() - 1) : text;
}

std::string_view TrimBlanks(std::string_view text) {
    // Every byte up to and including space counts as blank, control characters included.
    const auto is_blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string RemoveTrailingComment(std::string_view line) {
    const std::size_t hash = line.find('#');
    if (hash == std::string_view::npos) {
        return std::string(line);
    }
    const std::string_view before = line.substr(0, hash);
    const std::string_view after = line.substr(hash + 1);
    // The first "#" starts a comment only when a ";" or "." before it ends a statement and no ">"
    // follows it, so the "#" inside "<e#name>" stays. For example, "ex:a ex:b ex:c . # note" gives
    // "ex:a ex:b ex:c .".
    if (before.find_first_of(";.") != std::string_view::npos &&
        after.find('>') == std::string_view::npos) {
        return std::string(TrimBlanks(before));
    }
    return std::string(line);
}

}  // namespace trivanta
