#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rdf/jsonld_context.h"
#include "rdf/jsonld_to_rdf.h"
#include "rdf/statement.h"

// JSON-LD as RDF with a JSON-LD 1.1 processor, in three phases:
//   1. context processing (jsonld_context, jsonld_terms),
//   2. expansion (jsonld_expand, jsonld_expand_members),
//   3. deserialization into statements (jsonld_to_rdf).
// A document that is a top-level array, or one "@graph" array under a
// context, goes through the phases one element at a time, so the whole
// expanded document is never built.
namespace trivanta {

struct TJsonLdProcessorOptions {
    std::string Base;              // the document's URL or base IRI
    TJsonLdDocumentLoader Loader;  // null: remote contexts are refused
    bool JsonLd10 = false;
    std::optional<TJson> ExpandContext;
    TJsonLdRdfOptions Rdf;
};

// The statements of the JSON-LD text; fails with TJsonLdError or
// TJsonSyntaxError. The statement count.
std::int64_t JsonLdTextToRdf(std::string_view text, const TJsonLdProcessorOptions& options,
                             TStatementSink& sink);

}  // namespace trivanta
