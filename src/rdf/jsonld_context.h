#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "rdf/jsonld_json.h"

// Active contexts of the JSON-LD processor: term definitions, the base IRI,
// the vocabulary mapping and the defaults a context sets, and the processing
// of local contexts into them, remote ones through a document loader.
namespace trivanta {

// A processing failure; the code is the JSON-LD error code ("invalid IRI
// mapping"), the message adds what it was about.
class TJsonLdError : public std::runtime_error {
  public:
    TJsonLdError(std::string code, const std::string& detail)
        : std::runtime_error(detail.empty() ? code : code + ": " + detail),
          FCode(std::move(code)) {}
    const std::string& Code() const { return FCode; }

  private:
    std::string FCode;
};

// A document the loader fetched: its JSON and the URL it came from, which
// becomes the base of the contexts inside.
struct TJsonLdRemoteDocument {
    std::string DocumentUrl;
    TJson Document;
};

// Fails (any exception) when the document cannot be had.
using TJsonLdDocumentLoader = std::function<TJsonLdRemoteDocument(const std::string& url)>;

struct TTermDefinition {
    std::optional<std::string> Iri;  // absent: the term maps to null
    bool Reverse = false;
    bool Prefix = false;
    bool Protected = false;
    std::optional<std::string> TypeMapping;
    std::optional<TJson> Language;   // a string or null when set
    std::optional<TJson> Direction;  // "ltr", "rtl" or null when set
    std::vector<std::string> Container;
    std::optional<std::string> Index;
    std::optional<std::string> Nest;
    std::optional<TJson> Context;  // the scoped context
    std::string BaseUrl;           // where the scoped context was defined

    bool HasContainer(std::string_view name) const;
    // Equal apart from the protection flag.
    bool SameAs(const TTermDefinition& other) const;
};

struct TActiveContext {
    std::map<std::string, TTermDefinition, std::less<>> Terms;
    std::optional<std::string> Base;  // absent: the base was set to null
    std::string OriginalBase;
    std::optional<std::string> Vocab;
    std::optional<std::string> Language;
    std::optional<std::string> Direction;
    std::shared_ptr<const TActiveContext> Previous;

    const TTermDefinition* Find(std::string_view term) const;
    bool HasProtectedTerms() const;
};

using TContextPtr = std::shared_ptr<const TActiveContext>;

// "@" followed by letters only: reserved for future keywords, ignored.
bool HasKeywordForm(std::string_view text);
bool IsJsonLdKeyword(std::string_view text);
bool IsBlankNodeId(std::string_view text);
// An IRI with a scheme; relative references are not.
bool IsAbsoluteIri(std::string_view text);

// Shared by one document's processing: the loader, the remote contexts
// already fetched, and the processing mode.
class TContextProcessor {
  public:
    static constexpr int kMaxRemoteContexts = 32;

    explicit TContextProcessor(TJsonLdDocumentLoader loader, bool json_ld_10 = false)
        : FLoader(std::move(loader)), FJsonLd10(json_ld_10) {}

    struct TOptions {
        bool OverrideProtected = false;
        bool Propagate = true;
        bool ValidateScoped = true;
    };

    TContextPtr Process(const TContextPtr& active, const TJson& local, const std::string& base_url,
                        TOptions options);
    TContextPtr Process(const TContextPtr& active, const TJson& local,
                        const std::string& base_url) {
        return Process(active, local, base_url, TOptions{});
    }

    // The value as an absolute IRI, keyword or blank node where the context
    // makes it one; null (absent) for a term mapped to null.
    std::optional<std::string> ExpandIri(const TActiveContext& active, const std::string& value,
                                         bool document_relative, bool vocab) const;

    bool IsJsonLd10() const { return FJsonLd10; }

  private:
    friend class TTermDefiner;

    TContextPtr ProcessOne(std::shared_ptr<TActiveContext> result, const TContextPtr& active,
                           const TJson& context, const std::string& base_url,
                           std::vector<std::string>& remote, TOptions options);
    TContextPtr ProcessRemote(std::shared_ptr<TActiveContext> result, const std::string& iri,
                              std::vector<std::string>& remote, TOptions options);
    const TJsonLdRemoteDocument& Load(const std::string& iri, const char* failure_code);
    TJson MergeImport(const TJson& context, const std::string& base_url);
    void ProcessKeywords(TActiveContext& result, const TJson& context,
                         const std::vector<std::string>& remote);
    TContextPtr ProcessLocal(const TContextPtr& active, const TJson& local,
                             const std::string& base_url, std::vector<std::string>& remote,
                             TOptions options);

    TJsonLdDocumentLoader FLoader;
    bool FJsonLd10;
    std::map<std::string, TJsonLdRemoteDocument> FLoaded;
};

}  // namespace trivanta
