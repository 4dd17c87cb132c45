/*
 * Chooses per file between the tree walk and the JSON-LD processor, from the session settings read
 * in LoadFirst. A non-null FTreeWalk marks the tree walk, and later calls are forwarded to it.
 * Otherwise every call reloads the whole file through the processor, whose sink turns any reported
 * error into an exception that ends the load.
 */
#include "rdf/jsonld_processor_loader.h"

#include <stdexcept>

#include "rdf/jsonld_loader.h"
#include "rdf/jsonld_processor.h"
#include "rdf/row_sinks.h"
#include "rdf/triple_table.h"

namespace trivanta {
namespace {

// A processing failure ends the load with its message.
class TFailingNqRowSink : public TNqRowSink {
  public:
    using TNqRowSink::TNqRowSink;
    void AddError(const TParseError& error) override { throw std::runtime_error(error.ToString()); }
};

}  // namespace

void TJsonLdChoiceLoader::LoadFirst() {
    // Cleared first so that a changed setting takes effect at the next LoadFirst.
    FTreeWalk.reset();
    if (!GetJsonLdSettings(FFileName).UseProcessor) {
        FTreeWalk = std::make_unique<TJsonLdLoader>();
        FTreeWalk->Attach(FFileName, *FPrefixes, *FClassTypes, *FTriples, FLoadAll);
        FTreeWalk->LoadFirst();
        FLineCount = FTreeWalk->LineCount();
        return;
    }
    LoadWithProcessor();
}

void TJsonLdChoiceLoader::LoadNext() {
    if (FTreeWalk) {
        FTreeWalk->LoadNext();
        FLineCount = FTreeWalk->LineCount();
    } else {
        LoadWithProcessor();
    }
}

void TJsonLdChoiceLoader::Restart() {
    if (FTreeWalk) {
        FTreeWalk->Restart();
        FLineCount = FTreeWalk->LineCount();
    } else {
        LoadWithProcessor();
    }
}

void TJsonLdChoiceLoader::LoadWithProcessor() {
    FTriples->Clear();
    TFailingNqRowSink sink(*FTriples, *FClassTypes);
    // The empty base lets ParseJsonLdProcessorFile fall back to the file's own URL.
    FLineCount = FTriples->InBatch([&] { return ParseJsonLdProcessorFile(FFileName, {}, sink); });
}

}  // namespace trivanta
