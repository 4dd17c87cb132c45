/*
 * Turns local contexts into new immutable active contexts and expands IRIs against them. Process
 * starts an empty list of remote IRIs and calls ProcessLocal, which copies the active context and
 * feeds each entry of the local context to ProcessOne. ProcessOne handles three cases: null resets
 * the context, a string is loaded through ProcessRemote and Load, and an object is merged with its
 * @import and passed to ProcessKeywords before TTermDefiner defines its terms. Load caches each
 * fetched document in FLoaded for the processor's lifetime. ExpandIri resolves values once terms,
 * vocabulary and base are in place.
 */
#include "rdf/jsonld_context.h"

#include <algorithm>
#include <array>

#include "rdf/iri_resolver.h"
#include "rdf/jsonld_terms.h"

namespace trivanta {
namespace {

// IsJsonLdKeyword accepts an entry of either list; any other string starting with @ is not a
// keyword.
constexpr std::array<std::string_view, 22> kKeywords = {
    "@base",     "@container", "@context",   "@default",   "@direction", "@embed",
    "@explicit", "@graph",     "@id",        "@import",    "@included",  "@index",
    "@json",     "@language",  "@list",      "@nest",      "@none",      "@omitDefault",
    "@prefix",   "@preserve",  "@protected", "@requireAll"};
constexpr std::array<std::string_view, 7> kMoreKeywords = {
    "@reverse", "@set", "@type", "@value", "@version", "@vocab", "@propagate"};

}  // namespace

// True for "@" followed by one or more ASCII letters only: "@foo" qualifies, while "@" and "@foo1"
// do not.
bool HasKeywordForm(std::string_view text) {
    return text.size() > 1 && text[0] == '@' &&
           std::all_of(text.begin() + 1, text.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

bool IsJsonLdKeyword(std::string_view text) {
    return text.starts_with('@') &&
           (std::find(kKeywords.begin(), kKeywords.end(), text) != kKeywords.end() ||
            std::find(kMoreKeywords.begin(), kMoreKeywords.end(), text) != kMoreKeywords.end());
}

bool IsBlankNodeId(std::string_view text) {
    return text.starts_with("_:");
}

bool IsAbsoluteIri(std::string_view text) {
    return HasIriScheme(text);
}

bool TTermDefinition::HasContainer(std::string_view name) const {
    return std::find(Container.begin(), Container.end(), name) != Container.end();
}

// The containers are compared as sorted copies, so ["@set", "@index"] equals ["@index", "@set"].
// BaseUrl only counts when a scoped context is present, and Protected is never compared.
bool TTermDefinition::SameAs(const TTermDefinition& other) const {
    auto sorted = [](std::vector<std::string> container) {
        std::sort(container.begin(), container.end());
        return container;
    };
    return Iri == other.Iri && Reverse == other.Reverse && Prefix == other.Prefix &&
           TypeMapping == other.TypeMapping && Language == other.Language &&
           Direction == other.Direction && sorted(Container) == sorted(other.Container) &&
           Index == other.Index && Nest == other.Nest && Context == other.Context &&
           (!Context || BaseUrl == other.BaseUrl);
}

// Terms uses a transparent comparator, so a string_view is looked up without building a
// std::string.
const TTermDefinition* TActiveContext::Find(std::string_view term) const {
    const auto found = Terms.find(term);
    return found == Terms.end() ? nullptr : &found->second;
}

bool TActiveContext::HasProtectedTerms() const {
    return std::any_of(Terms.begin(), Terms.end(),
                       [](const auto& term) { return term.second.Protected; });
}

// Each top-level call starts a fresh remote list, so the remote-context limit and duplicate
// detection apply per call, not per processor.
TContextPtr TContextProcessor::Process(const TContextPtr& active, const TJson& local,
                                       const std::string& base_url, TOptions options) {
    std::vector<std::string> remote;
    return ProcessLocal(active, local, base_url, remote, options);
}

TContextPtr TContextProcessor::ProcessLocal(const TContextPtr& active, const TJson& local,
                                            const std::string& base_url,
                                            std::vector<std::string>& remote, TOptions options) {
    // The active context is copied, never modified; the caller's pointer stays valid for contexts
    // built earlier.
    auto result = std::make_shared<TActiveContext>(*active);
    // A @propagate entry is read only from an object; when local is an array, a @propagate entry
    // inside its items is not read here. Options are passed by value, so the change affects this
    // call only.
    if (const TJson* propagate = local.IsObject() ? local.Find("@propagate") : nullptr) {
        if (propagate->Kind != TJsonKind::Bool) {
            throw TJsonLdError("invalid @propagate value", "");
        }
        options.Propagate = propagate->Bool;
    }
    // A non-propagated context remembers the context it was built from, and ExpandObject reverts
    // to it at the next node. An existing Previous is kept, so the earliest one wins when several
    // non-propagated contexts stack.
    if (!options.Propagate && !result->Previous) {
        result->Previous = active;
    }
    // A single context is wrapped in a one-item vector, so arrays and single values share the loop
    // below. Each entry builds on the result of the one before.
    const std::vector<TJson> single = local.IsArray() ? std::vector<TJson>{} : std::vector{local};
    for (const TJson& context : local.IsArray() ? local.Items : single) {
        result = std::const_pointer_cast<TActiveContext>(
            ProcessOne(result, active, context, base_url, remote, options));
    }
    return result;
}

TContextPtr TContextProcessor::ProcessOne(std::shared_ptr<TActiveContext> result,
                                          const TContextPtr& /*active*/, const TJson& context,
                                          const std::string& base_url,
                                          std::vector<std::string>& remote, TOptions options) {
    // A null context empties the context. It is refused while protected terms exist, unless the
    // caller overrides protection, as ExpandObject does for property-scoped contexts.
    if (context.IsNull()) {
        if (!options.OverrideProtected && result->HasProtectedTerms()) {
            throw TJsonLdError("invalid context nullification", "");
        }
        // The fresh context keeps only the original base; terms, vocabulary, language and
        // direction are all dropped.
        auto fresh = std::make_shared<TActiveContext>();
        fresh->Base = result->OriginalBase;
        fresh->OriginalBase = result->OriginalBase;
        if (!options.Propagate) {
            fresh->Previous = result;
        }
        return fresh;
    }
    // A string entry is an IRI reference, resolved against the base URL of the context that
    // contains it.
    if (context.IsString()) {
        return ProcessRemote(result, ResolveIri(base_url, context.Text), remote, options);
    }
    if (!context.IsObject()) {
        throw TJsonLdError("invalid local context", "");
    }
    // The merged copy is held by value so that entries can refer to it. Without @import, entries
    // refers to the context itself and nothing is copied.
    const TJson* import = context.Find("@import");
    const TJson merged = import != nullptr ? MergeImport(context, base_url) : TJson();
    const TJson& entries = import != nullptr ? merged : context;
    ProcessKeywords(*result, entries, remote);
    TTermDefiner definer(*this, *result, entries, base_url, remote, options.OverrideProtected);
    for (const TJsonMember& member : entries.Members) {
        // These keyword entries are consumed by ProcessKeywords and must not be defined as terms.
        // Every other key, keyword or not, is handed to the definer.
        static constexpr std::array<std::string_view, 8> kNotTerms = {
            "@base",      "@direction", "@import",  "@language",
            "@propagate", "@protected", "@version", "@vocab"};
        if (std::find(kNotTerms.begin(), kNotTerms.end(), member.first) == kNotTerms.end()) {
            definer.Define(member.first);
        }
    }
    return result;
}

TContextPtr TContextProcessor::ProcessRemote(std::shared_ptr<TActiveContext> result,
                                             const std::string& iri,
                                             std::vector<std::string>& remote, TOptions options) {
    // A context IRI already on the chain is skipped only when scoped validation is off. With
    // validation on, a cycle is stopped by the limit below.
    if (!options.ValidateScoped && std::find(remote.begin(), remote.end(), iri) != remote.end()) {
        return result;
    }
    // The limit counts the chain of nested remote contexts, not the number of distinct documents:
    // a context that loads itself fails after 32 levels.
    if (remote.size() >= kMaxRemoteContexts) {
        throw TJsonLdError("context overflow", iri);
    }
    // The IRI is recorded before loading, so the remote list is non-empty inside the loaded
    // context and ProcessKeywords ignores any @base entry there.
    remote.push_back(iri);
    const TJsonLdRemoteDocument& document = Load(iri, "loading remote context failed");
    const TJson* context =
        document.Document.IsObject() ? document.Document.Find("@context") : nullptr;
    if (context == nullptr) {
        throw TJsonLdError("invalid remote context", iri);
    }
    // The nested chain works on a copy, so IRIs loaded inside one remote context do not count
    // against later siblings. Only ValidateScoped carries over; protection override and
    // propagation return to their defaults.
    std::vector<std::string> nested = remote;
    TOptions inner;
    inner.ValidateScoped = options.ValidateScoped;
    return ProcessLocal(result, *context, document.DocumentUrl, nested, inner);
}

const TJsonLdRemoteDocument& TContextProcessor::Load(const std::string& iri,
                                                     const char* failure_code) {
    // Documents are cached by IRI for the processor's lifetime. References into the std::map stay
    // valid as more documents are inserted.
    const auto found = FLoaded.find(iri);
    if (found != FLoaded.end()) {
        return found->second;
    }
    if (!FLoader) {
        throw TJsonLdError(failure_code, iri + " (remote contexts are not loaded)");
    }
    TJsonLdRemoteDocument document;
    try {
        document = FLoader(iri);
    } catch (const std::exception& error) {
        throw TJsonLdError(failure_code, iri + " (" + error.what() + ")");
    }
    // A loader that does not report a URL gets the requested IRI, which becomes the base for
    // relative references inside the loaded context.
    if (document.DocumentUrl.empty()) {
        document.DocumentUrl = iri;
    }
    return FLoaded.emplace(iri, std::move(document)).first->second;
}

// "@import" brings another context's entries in; the importing context's own
// entries win.
TJson TContextProcessor::MergeImport(const TJson& context, const std::string& base_url) {
    // @import is refused in JSON-LD 1.0 mode. The caller only reaches this function when the entry
    // exists, so the dereference below relies on that.
    if (FJsonLd10) {
        throw TJsonLdError("invalid context entry", "@import");
    }
    const TJson& import = *context.Find("@import");
    if (!import.IsString()) {
        throw TJsonLdError("invalid @import value", "");
    }
    const std::string iri = ResolveIri(base_url, import.Text);
    const TJsonLdRemoteDocument& document = Load(iri, "loading remote context failed");
    const TJson* imported =
        document.Document.IsObject() ? document.Document.Find("@context") : nullptr;
    // The imported document must hold an object context. A nested @import is refused, so imports
    // go only one level deep.
    if (imported == nullptr || !imported->IsObject()) {
        throw TJsonLdError("invalid remote context", iri);
    }
    if (imported->Has("@import")) {
        throw TJsonLdError("invalid context entry", iri);
    }
    TJson merged = *imported;
    for (const TJsonMember& member : context.Members) {
        if (member.first != "@import") {
            merged.Set(member.first, member.second);
        }
    }
    return merged;
}

void TContextProcessor::ProcessKeywords(TActiveContext& result, const TJson& context,
                                        const std::vector<std::string>& remote) {
    if (const TJson* version = context.Find("@version")) {
        // Only the number 1.1 is accepted. A string "1.1" is refused, and so is any @version in
        // 1.0 mode.
        if (version->Kind != TJsonKind::Number || version->Number != 1.1) {
            throw TJsonLdError("invalid @version value", "");
        }
        if (FJsonLd10) {
            throw TJsonLdError("processing mode conflict", "");
        }
    }
    const TJson* base = context.Find("@base");
    // Order matters here: @base is applied before @vocab, so a relative vocabulary in the same
    // context resolves against the new base.
    if (base != nullptr && remote.empty()) {
        if (base->IsNull()) {
            result.Base.reset();
        } else if (base->IsString() && IsAbsoluteIri(base->Text)) {
            result.Base = base->Text;
        } else if (base->IsString() && result.Base) {
            result.Base = ResolveIri(*result.Base, base->Text);
        } else {
            throw TJsonLdError("invalid base IRI", base->IsString() ? base->Text : "");
        }
    }
    if (const TJson* vocab = context.Find("@vocab")) {
        if (vocab->IsNull()) {
            result.Vocab.reset();
        } else {
            // The vocabulary is expanded as both document- and vocab-relative. It may therefore be
            // a term, a compact IRI or a relative reference; the result must be an absolute IRI or
            // a blank node identifier.
            std::optional<std::string> iri =
                vocab->IsString() ? ExpandIri(result, vocab->Text, true, true) : std::nullopt;
            if (!iri || (!IsAbsoluteIri(*iri) && !IsBlankNodeId(*iri))) {
                throw TJsonLdError("invalid vocab mapping", "");
            }
            result.Vocab = iri;
        }
    }
    if (const TJson* language = context.Find("@language")) {
        if (!language->IsNull() && !language->IsString()) {
            throw TJsonLdError("invalid default language", "");
        }
        // Null clears the default language, and any string is taken as it stands.
        result.Language = language->IsNull() ? std::nullopt : std::optional(language->Text);
    }
    if (const TJson* direction = context.Find("@direction")) {
        if (FJsonLd10) {
            throw TJsonLdError("invalid context entry", "@direction");
        }
        // Direction accepts null, "ltr" or "rtl"; null clears the default.
        if (!direction->IsNull() && direction->Text != "ltr" && direction->Text != "rtl") {
            throw TJsonLdError("invalid base direction", "");
        }
        result.Direction = direction->IsNull() ? std::nullopt : std::optional(direction->Text);
    }
    if (context.Has("@propagate") && FJsonLd10) {
        throw TJsonLdError("invalid context entry", "@propagate");
    }
}

std::optional<std::string> TContextProcessor::ExpandIri(const TActiveContext& active,
                                                        const std::string& value,
                                                        bool document_relative, bool vocab) const {
    // The checks run in a fixed order, and earlier steps win. A keyword maps to itself, while a
    // keyword-like string such as "@foo" maps to absent and is dropped by callers.
    if (IsJsonLdKeyword(value)) {
        return value;
    }
    if (HasKeywordForm(value)) {
        return std::nullopt;
    }
    const TTermDefinition* term = active.Find(value);
    // A term aliased to a keyword expands to that keyword in every position, not only in
    // vocab-relative ones.
    if (term != nullptr && term->Iri && IsJsonLdKeyword(*term->Iri)) {
        return term->Iri;
    }
    // In vocab-relative position a defined term yields its mapping, which is absent for a term
    // mapped to null.
    if (vocab && term != nullptr) {
        return term->Iri;
    }
    // The search starts at position 1, so a leading colon never splits off an empty prefix.
    const std::size_t colon = value.find(':', 1);
    if (colon != std::string::npos) {
        const std::string_view prefix = std::string_view(value).substr(0, colon);
        const std::string_view suffix = std::string_view(value).substr(colon + 1);
        // Blank node identifiers and values whose suffix starts with // are taken as they stand,
        // even when the prefix is a defined term.
        if (prefix == "_" || suffix.starts_with("//")) {
            return value;
        }
        const TTermDefinition* prefix_term = active.Find(prefix);
        // Only a term flagged as a prefix expands a compact IRI. With ex mapped to urn:x:, "ex:a"
        // becomes "urn:x:a".
        if (prefix_term != nullptr && prefix_term->Iri && prefix_term->Prefix) {
            return *prefix_term->Iri + std::string(suffix);
        }
        if (IsAbsoluteIri(value)) {
            return value;
        }
    }
    // The vocabulary is joined by plain concatenation, while the base is applied by IRI
    // resolution. Without either, the value comes back unchanged and may stay relative.
    if (vocab && active.Vocab) {
        return *active.Vocab + value;
    }
    if (document_relative && active.Base) {
        return ResolveIri(*active.Base, value);
    }
    return value;
}

}  // namespace trivanta
