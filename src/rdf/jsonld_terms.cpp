/*
 * Builds the term definitions of one JSON-LD local context into an active context, throwing
 * TJsonLdError through Refuse when a definition breaks a rule. Define is the entry point. It marks
 * the term as in progress in FDefined, turns the raw value into an object, and then runs
 * DefineType, DefineReverse or DefineIri/DefineIriWithoutId, DefineContainer, DefineOptions and
 * finally Store, which enforces protection. The private ExpandIri first defines any local term
 * that an IRI or its prefix names, and only then hands the value to the processor. This is how
 * referenced terms come first, and how a term that needs itself is caught through its in-progress
 * FDefined entry.
 */
#include "rdf/jsonld_terms.h"

#include <algorithm>
#include <array>

namespace trivanta {
namespace {

bool IsGenDelim(char c) {
    return std::string_view(":/?#[]@").find(c) != std::string_view::npos;
}

bool Contains(const std::vector<std::string>& items, std::string_view item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

// "@list" stands alone; "@graph" goes with "@id" or "@index" and "@set";
// otherwise "@set" pairs with one of "@index", "@id", "@type", "@language".
bool IsValidContainer(const std::vector<std::string>& items) {
    // Any item outside these seven fails, including the "?" that DefineContainer puts in place of
    // a non-string array item.
    static constexpr std::array<std::string_view, 7> kAllowed = {
        "@graph", "@id", "@index", "@language", "@list", "@set", "@type"};
    for (const std::string& item : items) {
        if (std::find(kAllowed.begin(), kAllowed.end(), item) == kAllowed.end()) {
            return false;
        }
    }
    // An empty list is refused and a single allowed keyword is accepted, e.g. ["@list"] or
    // ["@type"].
    if (items.empty() || items.size() == 1) {
        return items.size() == 1;
    }
    if (Contains(items, "@list")) {
        return false;
    }
    // ["@graph", "@id", "@set"] passes. ["@graph", "@id", "@index"] fails, and so does ["@graph",
    // "@type"].
    if (Contains(items, "@graph")) {
        const bool others_fit =
            std::all_of(items.begin(), items.end(), [](const std::string& item) {
                return item == "@graph" || item == "@id" || item == "@index" || item == "@set";
            });
        return others_fit && !(Contains(items, "@id") && Contains(items, "@index"));
    }
    // ["@set", "@index"] passes. ["@index", "@language"] fails for lack of "@set", and any three
    // non-graph items fail.
    return items.size() == 2 && Contains(items, "@set");
}

// Always throws, so code after a Refuse call runs only when its check passed.
void Refuse(const char* code, const std::string& term) {
    throw TJsonLdError(code, term);
}

}  // namespace

// Every reference member borrows an argument, so the processor, result, local context, base URL
// and remote list must outlive the definer.
TTermDefiner::TTermDefiner(TContextProcessor& processor, TActiveContext& result, const TJson& local,
                           const std::string& base_url, const std::vector<std::string>& remote,
                           bool override_protected)
    : FProcessor(processor),
      FResult(result),
      FLocal(local),
      FBaseUrl(base_url),
      FRemote(remote),
      FOverrideProtected(override_protected) {
    // A context-wide "@protected" must be boolean. It becomes the default Protected flag of every
    // term defined here.
    const TJson* protect = local.Find("@protected");
    if (protect != nullptr && protect->Kind != TJsonKind::Bool) {
        Refuse("invalid @protected value", "");
    }
    FProtected = protect != nullptr && protect->Bool;
}

void TTermDefiner::Define(const std::string& term) {
    // FDefined holds false while a term is being built and true once it is done. Meeting a false
    // entry means a cycle: {"a": "b:x", "b": "a:y"} defines "a", which defines prefix "b", which
    // asks for "a" again.
    const auto found = FDefined.find(term);
    if (found != FDefined.end()) {
        if (!found->second) {
            Refuse("cyclic IRI mapping", term);
        }
        return;
    }
    if (term.empty()) {
        Refuse("invalid term definition", term);
    }
    // Marked in progress before any ExpandIri call can recurse back into this term.
    FDefined[term] = false;
    // Precondition: the term is a member of FLocal, since the result of Find is dereferenced
    // directly. Both internal callers check Has first.
    const TJson& raw = *FLocal.Find(term);
    if (term == "@type") {
        // Outside JSON-LD 1.0, "@type" may only be a non-empty object whose members are
        // "@protected" or "@container": "@set". {"@container": "@set"} passes, {"@id": "x"} is
        // refused. When fits is already false, the loop walks an empty vector.
        bool fits = !FProcessor.IsJsonLd10() && raw.IsObject() && !raw.Members.empty();
        for (const TJsonMember& member : fits ? raw.Members : std::vector<TJsonMember>{}) {
            fits = fits && (member.first == "@protected" ||
                            (member.first == "@container" && member.second == TJson("@set")));
        }
        if (!fits) {
            Refuse("keyword redefinition", term);
        }
    } else if (IsJsonLdKeyword(term)) {
        Refuse("keyword redefinition", term);
    } else if (HasKeywordForm(term)) {
        FDefined[term] = true;
        return;
    }
    std::optional<TTermDefinition> previous;
    // The old definition is removed so that the new one replaces it. It is kept aside so Store can
    // check protection against it.
    if (const auto existing = FResult.Terms.find(term); existing != FResult.Terms.end()) {
        previous = existing->second;
        FResult.Terms.erase(existing);
    }
    TJson value = raw;
    const bool simple_term = raw.IsString();
    if (raw.IsNull() || raw.IsString()) {
        value = TJson::MakeObject();
        value.Set("@id", raw);
    } else if (!raw.IsObject()) {
        Refuse("invalid term definition", term);
    }
    TTermDefinition definition;
    definition.Protected = FProtected;
    if (const TJson* protect = value.Find("@protected")) {
        if (FProcessor.IsJsonLd10()) {
            Refuse("invalid term definition", term);
        }
        if (protect->Kind != TJsonKind::Bool) {
            Refuse("invalid @protected value", term);
        }
        definition.Protected = protect->Bool;
    }
    // The type mapping is set before the container, because DefineContainer checks it against a
    // "@type" container.
    if (const TJson* type = value.Find("@type")) {
        DefineType(definition, *type);
    }
    if (value.Has("@reverse")) {
        // A reverse property stops here: it gets no container checks beyond DefineReverse, no
        // options and no Store. If DefineReverse returns false, the term stays undefined but is
        // marked done.
        if (DefineReverse(definition, value)) {
            FResult.Terms[term] = std::move(definition);
        }
        FDefined[term] = true;
        return;
    }
    const TJson* id = value.Find("@id");
    if (id != nullptr && !(id->IsString() && id->Text == term)) {
        if (id->IsString() && !IsJsonLdKeyword(id->Text) && HasKeywordForm(id->Text)) {
            FDefined[term] = true;
            return;  // reserved for future keywords: the term stays undefined
        }
        DefineIri(definition, term, *id, simple_term);
    } else {
        DefineIriWithoutId(definition, term);
    }
    DefineContainer(definition, value);
    DefineOptions(definition, term, value);
    Store(term, std::move(definition), previous);
}

std::optional<std::string> TTermDefiner::ExpandIri(const std::string& value, bool document_relative,
                                                   bool vocab) {
    // Keywords and keyword-form values need no local terms.
    if (IsJsonLdKeyword(value) || HasKeywordForm(value)) {
        return FProcessor.ExpandIri(FResult, value, document_relative, vocab);
    }
    auto define_local = [&](const std::string& name) {
        const auto found = FDefined.find(name);
        // A call on a name still in progress reaches Define, which raises the cycle error.
        if (FLocal.Has(name) && (found == FDefined.end() || !found->second)) {
            Define(name);
        }
    };
    define_local(value);
    const std::size_t colon = value.find(':', 1);
    if (colon != std::string::npos) {
        const std::string prefix = value.substr(0, colon);
        if (prefix != "_" && value.compare(colon + 1, 2, "//") != 0) {
            define_local(prefix);
        }
    }
    return FProcessor.ExpandIri(FResult, value, document_relative, vocab);
}

void TTermDefiner::DefineIri(TTermDefinition& definition, const std::string& term, const TJson& id,
                             bool simple_term) {
    if (id.IsNull()) {
        return;  // the term maps to null: its members are dropped
    }
    if (!id.IsString()) {
        Refuse("invalid IRI mapping", term);
    }
    const std::optional<std::string> iri = ExpandIri(id.Text, false, true);
    // The expansion must be a keyword or contain a colon. Otherwise the @id was left as a plain
    // relative name.
    if (!iri || (!IsJsonLdKeyword(*iri) && iri->find(':') == std::string::npos)) {
        Refuse("invalid IRI mapping", term);
    }
    if (*iri == "@context") {
        Refuse("invalid keyword alias", term);
    }
    definition.Iri = iri;
    const std::size_t colon = term.find(':', 1);
    const bool inner_colon = colon != std::string::npos && colon + 1 < term.size();
    if (inner_colon || term.find('/') != std::string::npos) {
        FDefined[term] = true;
        if (ExpandIri(term, false, true) != iri) {
            Refuse("invalid IRI mapping", term);
        }
    }
    if (term.find(':') == std::string::npos && term.find('/') == std::string::npos && simple_term &&
        (IsGenDelim(iri->back()) || IsBlankNodeId(*iri))) {
        definition.Prefix = true;
    }
}

void TTermDefiner::DefineIriWithoutId(TTermDefinition& definition, const std::string& term) {
    const std::size_t colon = term.find(':', 1);
    if (colon != std::string::npos) {
        const std::string prefix = term.substr(0, colon);
        const bool compact = prefix != "_" && term.compare(colon + 1, 2, "//") != 0;
        if (compact && FLocal.Has(prefix)) {
            Define(prefix);
        }
        const TTermDefinition* prefix_term = compact ? FResult.Find(prefix) : nullptr;
        definition.Iri = prefix_term != nullptr && prefix_term->Iri
                             ? *prefix_term->Iri + term.substr(colon + 1)
                             : term;
    } else if (term.find('/') != std::string::npos) {
        FDefined[term] = true;  // a relative IRI as a term is not its own prefix
        definition.Iri = ExpandIri(term, false, true);
        if (!definition.Iri || !IsAbsoluteIri(*definition.Iri)) {
            Refuse("invalid IRI mapping", term);
        }
    } else if (term == "@type") {
        definition.Iri = "@type";
    } else if (FResult.Vocab) {
        definition.Iri = *FResult.Vocab + term;
    } else {
        Refuse("invalid IRI mapping", term);
    }
}

bool TTermDefiner::DefineReverse(TTermDefinition& definition, const TJson& value) {
    if (value.Has("@id") || value.Has("@nest")) {
        Refuse("invalid reverse property", "");
    }
    const TJson& reverse = *value.Find("@reverse");
    if (!reverse.IsString()) {
        Refuse("invalid IRI mapping", "");
    }
    // Returning false tells Define to leave the term undefined.
    if (HasKeywordForm(reverse.Text)) {
        return false;
    }
    definition.Iri = ExpandIri(reverse.Text, false, true);
    if (!definition.Iri || definition.Iri->find(':') == std::string::npos) {
        Refuse("invalid IRI mapping", reverse.Text);
    }
    if (const TJson* container = value.Find("@container")) {
        // Only null, "@set" or "@index" is accepted, and only a string container is recorded.
        if (!container->IsNull() && container->Text != "@set" && container->Text != "@index") {
            Refuse("invalid reverse property", "");
        }
        if (container->IsString()) {
            definition.Container = {container->Text};
        }
    }
    definition.Reverse = true;
    return true;
}

void TTermDefiner::DefineType(TTermDefinition& definition, const TJson& type) {
    // A non-string "@type" expands to nothing and is refused. Otherwise it must expand to "@id",
    // "@vocab", an absolute IRI or, outside JSON-LD 1.0, "@json" or "@none".
    const std::optional<std::string> iri =
        type.IsString() ? ExpandIri(type.Text, false, true) : std::nullopt;
    if (!iri) {
        Refuse("invalid type mapping", "");
    }
    if ((*iri == "@json" || *iri == "@none") && FProcessor.IsJsonLd10()) {
        Refuse("invalid type mapping", *iri);
    }
    if (*iri != "@id" && *iri != "@json" && *iri != "@none" && *iri != "@vocab" &&
        !IsAbsoluteIri(*iri)) {
        Refuse("invalid type mapping", *iri);
    }
    definition.TypeMapping = iri;
}

void TTermDefiner::DefineContainer(TTermDefinition& definition, const TJson& value) {
    const TJson* container = value.Find("@container");
    if (container == nullptr) {
        return;
    }
    std::vector<std::string> items;
    // Under JSON-LD 1.0 an array leaves items empty, which IsValidContainer refuses.
    if (container->IsString()) {
        items.push_back(container->Text);
    } else if (container->IsArray() && !FProcessor.IsJsonLd10()) {
        for (const TJson& item : container->Items) {
            items.push_back(item.IsString() ? item.Text : std::string("?"));
        }
    }
    // A lone "@graph", "@id" or "@type" container is refused under JSON-LD 1.0.
    const bool old_kind =
        items.size() == 1 && (items[0] == "@graph" || items[0] == "@id" || items[0] == "@type");
    if (!IsValidContainer(items) || (FProcessor.IsJsonLd10() && old_kind)) {
        Refuse("invalid container mapping", "");
    }
    definition.Container = items;
    // A "@type" container implies the "@id" type mapping when none was given, and allows only
    // "@id" or "@vocab".
    if (Contains(items, "@type")) {
        if (!definition.TypeMapping) {
            definition.TypeMapping = "@id";
        } else if (*definition.TypeMapping != "@id" && *definition.TypeMapping != "@vocab") {
            Refuse("invalid type mapping", *definition.TypeMapping);
        }
    }
}

void TTermDefiner::DefineOptions(TTermDefinition& definition, const std::string& term,
                                 const TJson& value) {
    const bool json_ld_10 = FProcessor.IsJsonLd10();
    if (const TJson* index = value.Find("@index")) {
        // "@index" needs JSON-LD 1.1, an "@index" container and a string that expands to an
        // absolute IRI. The unexpanded text is what gets stored.
        if (json_ld_10 || !definition.HasContainer("@index") || !index->IsString()) {
            Refuse("invalid term definition", term);
        }
        const std::optional<std::string> iri = ExpandIri(index->Text, false, true);
        if (!iri || !IsAbsoluteIri(*iri)) {
            Refuse("invalid term definition", term);
        }
        definition.Index = index->Text;
    }
    if (const TJson* context = value.Find("@context")) {
        if (json_ld_10) {
            Refuse("invalid term definition", term);
        }
        DefineScopedContext(definition, *context);
    }
    const TJson* language = value.Find("@language");
    // Language and direction are taken only when the definition has no "@type".
    if (language != nullptr && !value.Has("@type")) {
        if (!language->IsNull() && !language->IsString()) {
            Refuse("invalid language mapping", term);
        }
        definition.Language = *language;
    }
    const TJson* direction = value.Find("@direction");
    if (direction != nullptr && !value.Has("@type")) {
        if (json_ld_10) {
            Refuse("invalid term definition", term);
        }
        if (!direction->IsNull() && direction->Text != "ltr" && direction->Text != "rtl") {
            Refuse("invalid base direction", term);
        }
        definition.Direction = *direction;
    }
    if (const TJson* nest = value.Find("@nest")) {
        if (json_ld_10) {
            Refuse("invalid term definition", term);
        }
        if (!nest->IsString() || (IsJsonLdKeyword(nest->Text) && nest->Text != "@nest")) {
            Refuse("invalid @nest value", term);
        }
        definition.Nest = nest->Text;
    }
    if (const TJson* prefix = value.Find("@prefix")) {
        // Only a term without ':' or '/' may carry "@prefix". A prefix whose IRI is a keyword is
        // refused.
        if (json_ld_10 || term.find_first_of(":/") != std::string::npos) {
            Refuse("invalid term definition", term);
        }
        if (prefix->Kind != TJsonKind::Bool) {
            Refuse("invalid @prefix value", term);
        }
        definition.Prefix = prefix->Bool;
        if (definition.Prefix && definition.Iri && IsJsonLdKeyword(*definition.Iri)) {
            Refuse("invalid term definition", term);
        }
    }
    // This check runs last, so the more specific errors above win. Any member outside these eleven
    // is refused.
    static constexpr std::array<std::string_view, 11> kEntries = {
        "@id",       "@reverse", "@container", "@context",   "@direction", "@index",
        "@language", "@nest",    "@prefix",    "@protected", "@type"};
    for (const TJsonMember& member : value.Members) {
        if (std::find(kEntries.begin(), kEntries.end(), member.first) == kEntries.end()) {
            Refuse("invalid term definition", term);
        }
    }
}

// A scoped context is processed once here only to refuse a broken one early.
void TTermDefiner::DefineScopedContext(TTermDefinition& definition, const TJson& context) {
    try {
        // The scoped context is processed against a copy of the result and of the remote list, so
        // neither FResult nor FRemote changes. Protected terms may be overridden, nested scoped
        // contexts are not validated, and any failure is rewrapped with its message.
        std::vector<std::string> remote = FRemote;
        TContextProcessor::TOptions options;
        options.OverrideProtected = true;
        options.ValidateScoped = false;
        FProcessor.ProcessLocal(std::make_shared<TActiveContext>(FResult), context, FBaseUrl,
                                remote, options);
    } catch (const TJsonLdError& error) {
        throw TJsonLdError("invalid scoped context", error.what());
    }
    // Stored unprocessed together with the base URL.
    definition.Context = context;
    definition.BaseUrl = FBaseUrl;
}

void TTermDefiner::Store(const std::string& term, TTermDefinition definition,
                         const std::optional<TTermDefinition>& previous) {
    // When the term was protected and overriding is off, the new definition must match the old
    // one. The old one is then kept, so an identical redefinition changes nothing.
    if (!FOverrideProtected && previous && previous->Protected) {
        if (!definition.SameAs(*previous)) {
            Refuse("protected term redefinition", term);
        }
        definition = *previous;
    }
    FResult.Terms[term] = std::move(definition);
    FDefined[term] = true;
}

}  // namespace trivanta
