#include "rdf/jsonld_processor.h"

#include "rdf/jsonld_expand.h"

namespace trivanta {

std::int64_t JsonLdTextToRdf(std::string_view text, const TJsonLdProcessorOptions& options,
                             TStatementSink& sink) {
    TContextProcessor processor(options.Loader, options.JsonLd10);
    auto initial = std::make_shared<TActiveContext>();
    initial->Base = options.Base;
    initial->OriginalBase = options.Base;
    TContextPtr active = initial;
    if (options.ExpandContext) {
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
        element_context = processor.Process(active, context, options.Base);
    };
    handlers.OnElement = [&](const TJson& element) {
        const std::string property = handlers.TopLevelArray ? "" : "@graph";
        to_rdf.Emit(AsArray(expander.Expand(element_context, property, element, options.Base)));
    };
    if (!StreamJsonElements(text, handlers)) {
        to_rdf.Emit(expander.ExpandDocument(active, ParseJson(text), options.Base));
    }
    return to_rdf.Statements();
}

}  // namespace trivanta
