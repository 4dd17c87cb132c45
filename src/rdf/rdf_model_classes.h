#pragma once

namespace trivanta {

// Registers the RDF option classes that sessions create by name:
// "RdfSourceOptions" and "FolderChoiceOptions".
void RegisterRdfModelClasses();

}  // namespace trivanta
