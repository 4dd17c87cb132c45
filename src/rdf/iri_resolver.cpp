/*
 * Resolves IRI references against a base. Both are split into scheme, authority, path, query and
 * fragment, the parts are merged case by case, and dot segments are removed from the resulting
 * path. SplitIri returns views into its argument, so they live only as long as the texts passed to
 * ResolveIri. ResolvesToItself is a quick test for absolute IRIs that need none of this.
 */
#include "rdf/iri_resolver.h"

namespace trivanta {
namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The five parts of a reference; a part that is absent has Has* false.
struct TIriParts {
    std::string_view Scheme;
    std::string_view Authority;
    std::string_view Path;
    std::string_view Query;
    std::string_view Fragment;
    bool HasScheme = false;
    bool HasAuthority = false;
    bool HasQuery = false;
    bool HasFragment = false;
};

TIriParts SplitIri(std::string_view iri) {
    TIriParts parts;
    if (HasIriScheme(iri)) {
        const std::size_t colon = iri.find(':');
        parts.Scheme = iri.substr(0, colon);
        parts.HasScheme = true;
        iri.remove_prefix(colon + 1);
    }
    if (const std::size_t hash = iri.find('#'); hash != std::string_view::npos) {
        parts.Fragment = iri.substr(hash + 1);
        parts.HasFragment = true;
        iri = iri.substr(0, hash);
    }
    if (const std::size_t question = iri.find('?'); question != std::string_view::npos) {
        parts.Query = iri.substr(question + 1);
        parts.HasQuery = true;
        iri = iri.substr(0, question);
    }
    if (iri.starts_with("//")) {
        iri.remove_prefix(2);
        const std::size_t slash = iri.find('/');
        parts.Authority = iri.substr(0, slash);
        parts.HasAuthority = true;
        iri = slash == std::string_view::npos ? std::string_view{} : iri.substr(slash);
    }
    parts.Path = iri;
    return parts;
}

// "remove_dot_segments": the path with "." and ".." segments resolved.
std::string RemoveDotSegments(std::string_view input) {
    std::string output;
    // Each pass moves one leading piece of input: "/a/b/../c" appends "/a" and "/b", then "/../c"
    // leaves "/c" and erases "/b", then "/c" is appended, giving "/a/c".
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./")) {
            input.remove_prefix(2);
        } else if (input.starts_with("/./")) {
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../") || input == "/..") {
            // "/.." becomes "/" so the path still ends in a slash; the last output segment and its
            // slash go, or all of output if it has no slash.
            input = input.size() == 3 ? std::string_view("/") : input.substr(3);
            const std::size_t slash = output.rfind('/');
            output.erase(slash == std::string::npos ? 0 : slash);
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            // A plain segment is copied with its leading slash, up to but not including the next
            // slash.
            const std::size_t next = input.find('/', input.front() == '/' ? 1 : 0);
            output.append(input.substr(0, next));
            input = next == std::string_view::npos ? std::string_view{} : input.substr(next);
        }
    }
    return output;
}

std::string MergePaths(const TIriParts& base, std::string_view reference_path) {
    // A base with an authority but no path merges as if its path were "/".
    if (base.HasAuthority && base.Path.empty()) {
        return "/" + std::string(reference_path);
    }
    const std::size_t slash = base.Path.rfind('/');
    if (slash == std::string_view::npos) {
        return std::string(reference_path);
    }
    // The base path after its last '/' is replaced: base "/a/b" with "c" gives "/a/c".
    return std::string(base.Path.substr(0, slash + 1)) + std::string(reference_path);
}

// Writes the scheme, authority and given path; callers append the query and fragment.
void AppendIri(std::string& out, const TIriParts& parts, std::string_view path) {
    if (parts.HasScheme) {
        out.append(parts.Scheme);
        out.push_back(':');
    }
    if (parts.HasAuthority) {
        out += "//";
        out.append(parts.Authority);
    }
    out.append(path);
}

}  // namespace

bool ResolvesToItself(std::string_view iri) {
    return HasIriScheme(iri) && iri.find("/.") == std::string_view::npos &&
           iri.substr(iri.find(':') + 1).find('.') != 0;
}

bool HasIriScheme(std::string_view iri) {
    if (iri.empty() || !IsAsciiLetter(iri[0])) {
        return false;
    }
    // Letters, digits, '+', '.' and '-' may follow the first letter until a ':'; any other
    // character, or reaching the end, means no scheme, so "a/b:c" and "abc" have none.
    for (std::size_t pos = 1; pos < iri.size(); ++pos) {
        const char c = iri[pos];
        if (c == ':') {
            return true;
        }
        if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '.' && c != '-') {
            return false;
        }
    }
    return false;
}

std::string_view StripFragment(std::string_view iri) {
    // With no '#', find gives npos and the whole text is returned.
    return iri.substr(0, iri.find('#'));
}

std::string ResolveIri(std::string_view base, std::string_view reference) {
    // An absolute reference uses nothing of the base beyond dot removal; a relative reference with
    // an empty base comes back unchanged.
    if (HasIriScheme(reference) || base.empty()) {
        if (!HasIriScheme(reference)) {
            return std::string(reference);
        }
        const TIriParts parts = SplitIri(reference);
        std::string out;
        AppendIri(out, parts, RemoveDotSegments(parts.Path));
        if (parts.HasQuery) {
            out.push_back('?');
            out.append(parts.Query);
        }
        if (parts.HasFragment) {
            out.push_back('#');
            out.append(parts.Fragment);
        }
        return out;
    }
    const TIriParts base_parts = SplitIri(base);
    const TIriParts ref = SplitIri(reference);
    // The target starts as the base, so the scheme always comes from it, and so does the authority
    // unless the reference has one. The base's fragment is never written.
    TIriParts target = base_parts;
    std::string path;
    if (ref.HasAuthority) {
        target.Authority = ref.Authority;
        target.HasAuthority = true;
        path = RemoveDotSegments(ref.Path);
        target.Query = ref.Query;
        target.HasQuery = ref.HasQuery;
    } else if (ref.Path.empty()) {
        path = std::string(base_parts.Path);
        if (ref.HasQuery) {
            target.Query = ref.Query;
            target.HasQuery = true;
        }
    } else {
        path = RemoveDotSegments(ref.Path.front() == '/' ? std::string(ref.Path)
                                                         : MergePaths(base_parts, ref.Path));
        target.Query = ref.Query;
        target.HasQuery = ref.HasQuery;
    }
    std::string out;
    AppendIri(out, target, path);
    if (target.HasQuery) {
        out.push_back('?');
        out.append(target.Query);
    }
    if (ref.HasFragment) {
        out.push_back('#');
        out.append(ref.Fragment);
    }
    return out;
}

}  // namespace trivanta
