#pragma once

#include <chrono>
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

namespace trivanta {

// The values of the session key "JsonLdProcessing".
inline constexpr const char* kJsonLdTreeWalk = "TreeWalk";
inline constexpr const char* kJsonLdProcessor = "Processor";

// How a session reads JSON-LD: the tree walk (the default of sessions that
// do not say) or the processor, and a context file beside the data that
// stands for the remote contexts the document names.
struct TJsonLdSourceSettings {
    bool UseProcessor = false;
    std::string ContextFile;
};

// The settings a session gave for a data file; the loader reads them.
void SetJsonLdSettings(const std::string& file_name, const TJsonLdSourceSettings& settings);
TJsonLdSourceSettings GetJsonLdSettings(const std::string& file_name);

// Remote contexts come from the context file when the settings name one;
// otherwise from HTTP(S) only when "RemoteContexts=1" in the section
// "JsonLd" of config.ini, at most kMaxContextBytes each and within
// kContextDeadline, cached for the run.
constexpr std::int64_t kMaxContextBytes = 4 * 1024 * 1024;
constexpr std::chrono::seconds kContextDeadline{30};
TJsonLdDocumentLoader MakeJsonLdDocumentLoader(const std::string& data_file,
                                               const TJsonLdSourceSettings& settings);

// A whole file through the processor; a failure goes to the sink's errors
// and ends the file. The base defaults to the file's own URL.
std::int64_t ParseJsonLdProcessorFile(const std::string& file_name, std::string_view base,
                                      TStatementSink& sink);

}  // namespace trivanta
