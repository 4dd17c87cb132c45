#pragma once

#include <memory>

#include "rdf/rdf_loader.h"

// The JSON-LD loader a session chose: the tree walk, or the processor with
// the rows the same graph gives in N-Quads.
namespace trivanta {

class TJsonLdChoiceLoader : public TRdfLoader {
  public:
    void LoadFirst() override;
    bool HasMore() override { return FTreeWalk && FTreeWalk->HasMore(); }
    void LoadNext() override;
    void Restart() override;

  private:
    void LoadWithProcessor();

    std::unique_ptr<TRdfLoader> FTreeWalk;
};

}  // namespace trivanta
