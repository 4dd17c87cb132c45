/*
 * Converts JSON-LD text to statements, expanding one element at a time where the document's shape
 * allows. The initial context carries the base and, when given, the processed expand context.
 * StreamJsonElements then passes a document context to OnContext and each element to OnElement,
 * which expands and emits it. A syntax error falls back to reading a sequence of documents, each
 * expanded whole, and a document of another shape is parsed and expanded whole.
 */
#include "rdf/jsonld_processor.h"

#include "rdf/jsonld_expand.h"

namespace trivanta {
namespace {

// The values when the text is a sequence of two or more, else the error of
// reading it as one value.
std::vector<TJson> ReadSequenceOrRethrow(std::string_view text, const TJsonSyntaxError& error) {
    // "{} {}" gives two values here, while "{" fails both ways and so reports the error of the
    // single-value read.
    std::vector<TJson> documents;
    try {
        documents = ParseJsonSequence(text);
    } catch (const TJsonSyntaxError&) {
        throw error;
    }
    if (documents.size() < 2) {
        throw error;
    }
    return documents;
}

}  // namespace

std::int64_t JsonLdTextToRdf(std::string_view text, const TJsonLdProcessorOptions& options,
                             TStatementSink& sink) {
    TContextProcessor processor(options.Loader, options.JsonLd10);
    auto initial = std::make_shared<TActiveContext>();
    initial->Base = options.Base;
    initial->OriginalBase = options.Base;
    TContextPtr active = initial;
    if (options.ExpandContext) {
        // An expand context given as an object with "@context" supplies that member; any other
        // value is processed as the context itself.
        const TJson* inner =
            options.ExpandContext->IsObject() ? options.ExpandContext->Find("@context") : nullptr;
        active = processor.Process(active, inner != nullptr ? *inner : *options.ExpandContext,
                                   options.Base);
    }
    TJsonLdExpander expander(processor);
    TJsonLdToRdf to_rdf(sink, options.Rdf);
    TContextPtr element_context = active;
    TJsonStreamHandlers handlers;
    handlers.OnContext = [&](const TJson& context) {
        // Processed against the initial context, not against an earlier element context.
        element_context = processor.Process(active, context, options.Base);
    };
    handlers.OnElement = [&](const TJson& element) {
        // Elements of a top-level array are expanded with no active property, those of a "@graph"
        // array under "@graph".
        const std::string property = handlers.TopLevelArray ? "" : "@graph";
        to_rdf.Emit(AsArray(expander.Expand(element_context, property, element, options.Base)));
    };
    bool streamed = false;
    try {
        streamed = StreamJsonElements(text, handlers);
    } catch (const TJsonSyntaxError& error) {
        // Several documents one after another (JSON Lines) are read in turn.
        const std::vector<TJson> documents = ReadSequenceOrRethrow(text, error);
        for (const TJson& document : documents) {
            to_rdf.Emit(expander.ExpandDocument(active, document, options.Base));
        }
        return to_rdf.Statements();
    }
    if (!streamed) {
        to_rdf.Emit(expander.ExpandDocument(active, ParseJson(text), options.Base));
    }
    return to_rdf.Statements();
}

}  // namespace trivanta
