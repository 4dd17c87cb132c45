#pragma once

#include <string>
#include <string_view>

// IRI references against a base, as the generic URI syntax resolves them:
// relative references take the base's scheme, authority and path, and "."
// and ".." segments are removed. Turtle and RDF/XML share it.
namespace trivanta {

// True when the text starts with a scheme: [A-Za-z][A-Za-z0-9+.-]* ":".
bool HasIriScheme(std::string_view iri);

// True for an absolute IRI with no dot segment, which resolves to itself
// against any base: most IRIs of a file skip the resolver.
bool ResolvesToItself(std::string_view iri);

// The reference resolved against the base. An absolute reference keeps its
// own parts; with an empty base a relative reference stays as it is.
std::string ResolveIri(std::string_view base, std::string_view reference);

// The base without its fragment, the form a document base takes.
std::string_view StripFragment(std::string_view iri);

}  // namespace trivanta
