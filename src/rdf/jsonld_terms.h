/*
 * Declares the definer of one local context's terms: construct it with the processor, the target
 * context and the local context, then call Define for each term. The definer keeps references to
 * its constructor arguments, so they must stay alive while it is used.
 */
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "rdf/jsonld_context.h"

// Creates the term definitions of one local context, each term once, the
// terms it refers to first.
namespace trivanta {

class TTermDefiner {
  public:
    TTermDefiner(TContextProcessor& processor, TActiveContext& result, const TJson& local,
                 const std::string& base_url, const std::vector<std::string>& remote,
                 bool override_protected);

    void Define(const std::string& term);

  private:
    std::optional<std::string> ExpandIri(const std::string& value, bool document_relative,
                                         bool vocab);
    void DefineIri(TTermDefinition& definition, const std::string& term, const TJson& value,
                   bool simple_term);
    void DefineIriWithoutId(TTermDefinition& definition, const std::string& term);
    bool DefineReverse(TTermDefinition& definition, const TJson& value);
    void DefineType(TTermDefinition& definition, const TJson& value);
    void DefineContainer(TTermDefinition& definition, const TJson& value);
    void DefineOptions(TTermDefinition& definition, const std::string& term, const TJson& value);
    void DefineScopedContext(TTermDefinition& definition, const TJson& value);
    void Store(const std::string& term, TTermDefinition definition,
               const std::optional<TTermDefinition>& previous);

    TContextProcessor& FProcessor;
    TActiveContext& FResult;
    const TJson& FLocal;
    const std::string& FBaseUrl;
    const std::vector<std::string>& FRemote;
    bool FOverrideProtected;
    bool FProtected = false;
    // Per-term progress: absent means not started, false means being built, true means finished or
    // deliberately skipped.
    std::map<std::string, bool> FDefined;
};

}  // namespace trivanta
