/*
 * Adds two name-to-factory entries to TModelRegistry; each factory call returns a new
 * default-constructed options object owned by the returned unique_ptr.
 */
#include "rdf/rdf_model_classes.h"

#include "convert/session_object_factory.h"
#include "rdf/folder_choice.h"
#include "rdf/rdf_source_options.h"

namespace trivanta {

void RegisterRdfModelClasses() {
    TModelRegistry::Register("RdfSourceOptions",
                             [] { return std::make_unique<TRdfSourceOptions>(); });
    TModelRegistry::Register("FolderChoiceOptions",
                             [] { return std::make_unique<TFolderChoiceOptions>(); });
}

}  // namespace trivanta
