/*
 * Keeps the single table of RDF syntaxes and answers lookups on it by name or by file extension. A
 * file whose extension no entry claims falls back to RDF/XML. Each entry pairs a loader factory
 * with a whole-file parser, and either may be null. CreateRdfLoader turns a null factory into the
 * "Not supported RDF format" error.
 */
#include "rdf/rdf_syntax.h"

#include <array>
#include <stdexcept>

#include "platform/files.h"
#include "platform/strings.h"
#include "rdf/jsonld_loader.h"
#include "rdf/jsonld_processor_loader.h"
#include "rdf/line_loaders.h"
#include "rdf/rdf_text.h"
#include "rdf/rdfxml_loader.h"
#include "rdf/turtle_loader.h"

namespace trivanta {
namespace {

template <typename TLoader>
std::unique_ptr<TRdfLoader> Create() {
    return std::make_unique<TLoader>();
}

std::unique_ptr<TRdfLoader> CreateN3Loader() {
    // N3 is read by the Turtle loader, built here with its flag set to true.
    return std::make_unique<TTurtleLoader>(true);
}

// The line syntaxes have no relative IRIs.
std::int64_t ParseNTriples(const std::string& file_name, std::string_view, TStatementSink& sink) {
    // Discards the base so the function fits the table's Parse pointer type.
    return ParseNTriplesFile(file_name, sink);
}
std::int64_t ParseNQuads(const std::string& file_name, std::string_view, TStatementSink& sink) {
    return ParseNQuadsFile(file_name, sink);
}

// Lookups walk this table in order and stop at the first match. The trix, rdfa and trig entries
// have null pointers, so they are known by name and extension but reported as unsupported.
const std::array<TRdfSyntax, 9> kSyntaxes = {{
    {"xml", "rdf;rdfs;owl;xml", Create<TXmlLoader>, ParseRdfXmlFile},
    {"n3", "n3", CreateN3Loader, ParseN3File},
    {"turtle", "ttl", Create<TTurtleLoader>, ParseTurtleFile},
    {"ntriples", "nt;ntriples", Create<TNtLoader>, ParseNTriples},
    {"trix", "trix", nullptr, nullptr},
    {"rdfa", "xhtml;html;svg", nullptr, nullptr},
    {"nquads", "nq", Create<TNqLoader>, ParseNQuads},
    {"trig", "trig", nullptr, nullptr},
    {"jsonld", "jsonld;json", Create<TJsonLdChoiceLoader>, ParseJsonLdFile},
}};

// Compares whole ";"-separated entries, so "rd" finds nothing in "rdf;rdfs;owl;xml" while "rdfs"
// matches its second entry.
bool HasExtension(std::string_view extensions, std::string_view extension) {
    while (!extensions.empty()) {
        const std::size_t semicolon = extensions.find(';');
        if (extensions.substr(0, semicolon) == extension) {
            return true;
        }
        // After the last entry, npos leaves an empty view, which ends the loop.
        extensions = semicolon == std::string_view::npos ? std::string_view{}
                                                         : extensions.substr(semicolon + 1);
    }
    return false;
}

}  // namespace

std::span<const TRdfSyntax> RdfSyntaxes() {
    return kSyntaxes;
}

const TRdfSyntax* FindRdfSyntax(std::string_view name) {
    for (const TRdfSyntax& syntax : kSyntaxes) {
        if (syntax.Name == name) {
            return &syntax;
        }
    }
    return nullptr;
}

const TRdfSyntax* FindRdfSyntaxOfExtension(std::string_view extension) {
    if (extension.starts_with('.')) {
        extension.remove_prefix(1);
    }
    if (extension.empty()) {
        return nullptr;
    }
    // Lower-cased so that ".TTL" and "ttl" both find turtle.
    const std::string wanted = LowerCase(extension);
    for (const TRdfSyntax& syntax : kSyntaxes) {
        if (HasExtension(syntax.Extensions, wanted)) {
            return &syntax;
        }
    }
    return nullptr;
}

std::string SyntaxOfFile(std::string_view file_name) {
    const TRdfSyntax* syntax = FindRdfSyntaxOfExtension(ExtractFileExt(ExtractFileName(file_name)));
    // An unrecognised extension, such as that of "data.txt", yields "xml".
    return syntax != nullptr ? std::string(syntax->Name) : "xml";
}

std::unique_ptr<TRdfLoader> CreateRdfLoader(std::string_view syntax) {
    const TRdfSyntax* found = FindRdfSyntax(syntax);
    if (found == nullptr || found->CreateLoader == nullptr) {
        throw std::runtime_error("Not supported RDF format");
    }
    return found->CreateLoader();
}

}  // namespace trivanta
