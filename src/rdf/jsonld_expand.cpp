/*
 * Expands JSON-LD input into its expanded form, in which keys are absolute IRIs or keywords and
 * values are value, list or node objects. Expand dispatches on the JSON kind: arrays go to
 * ExpandArray, objects to ExpandObject, and scalars become value objects through ExpandValue.
 * ExpandObject settles the node's context in a fixed order, fills a TFrame through ExpandMembers
 * and hands the result to FinishObject for checks and simplification. Contexts and IRI expansion
 * come from the shared FProcessor.
 */
#include "rdf/jsonld_expand.h"

#include <algorithm>
#include <array>

#include "rdf/jsonld_to_rdf.h"

namespace trivanta {
namespace {

// An absent IRI, as for a term mapped to null, becomes JSON null.
TJson OptionalIri(const std::optional<std::string>& iri) {
    return iri ? TJson(*iri) : TJson();
}

void Fail(const char* code, const std::string& detail = {}) {
    throw TJsonLdError(code, detail);
}

}  // namespace

TJson SingleMemberObject(const char* key, TJson value) {
    TJson object = TJson::MakeObject();
    object.Set(key, std::move(value));
    return object;
}

bool IsValueObject(const TJson& value) {
    return value.IsObject() && value.Has("@value");
}

bool IsListObject(const TJson& value) {
    return value.IsObject() && value.Has("@list");
}

// A graph object may hold only @graph, @id, @index and @context. Any other member, even @type,
// makes it a node object.
bool IsGraphObject(const TJson& value) {
    if (!value.IsObject() || !value.Has("@graph")) {
        return false;
    }
    return std::all_of(value.Members.begin(), value.Members.end(), [](const TJsonMember& member) {
        return member.first == "@graph" || member.first == "@id" || member.first == "@index" ||
               member.first == "@context";
    });
}

// Null becomes an empty array rather than an array holding null, an array is returned unchanged
// and any other value is wrapped.
TJson AsArray(TJson value) {
    if (value.IsArray()) {
        return value;
    }
    TJson array = TJson::MakeArray();
    if (!value.IsNull()) {
        array.Items.push_back(std::move(value));
    }
    return array;
}

TJson TJsonLdExpander::ExpandDocument(const TContextPtr& active, const TJson& element,
                                      const std::string& base_url,
                                      const std::string& active_property) {
    TJson result = Expand(active, active_property, element, base_url);
    // A top-level object reduced to a lone @graph is replaced by the graph's content. The result
    // is always an array, and a dropped document gives an empty one.
    if (result.IsObject() && result.Members.size() == 1 && result.Has("@graph")) {
        result = std::move(*result.Find("@graph"));
    }
    return AsArray(std::move(result));
}

TJson TJsonLdExpander::Expand(const TContextPtr& active, const std::string& active_property,
                              const TJson& element, const std::string& base_url, bool from_map) {
    if (element.IsNull()) {
        return {};
    }
    if (element.IsArray()) {
        return ExpandArray(active, active_property, element, base_url, from_map);
    }
    if (element.IsObject()) {
        return ExpandObject(active, active_property, element, base_url, from_map);
    }
    // A scalar with no property, or directly under @graph, is dropped, because it cannot belong to
    // any node.
    if (active_property.empty() || active_property == "@graph") {
        return {};  // a free-floating value says nothing
    }
    const TTermDefinition* term = active->Find(active_property);
    // A property-scoped context may redefine protected terms, hence the override. It applies only
    // to this value.
    if (term != nullptr && term->Context) {
        TContextProcessor::TOptions options;
        options.OverrideProtected = true;
        return ExpandValue(*FProcessor.Process(active, *term->Context, term->BaseUrl, options),
                           active_property, element);
    }
    return ExpandValue(*active, active_property, element);
}

TJson TJsonLdExpander::ExpandArray(const TContextPtr& active, const std::string& active_property,
                                   const TJson& element, const std::string& base_url,
                                   bool from_map) {
    // With a list container, each item that expands to an array becomes a nested list object;
    // other arrays are flattened one level, and null items are dropped. Under a list term, ["a",
    // ["b"]] gives a value for a followed by {"@list": [b]}.
    const TTermDefinition* term = active_property.empty() ? nullptr : active->Find(active_property);
    const bool list = term != nullptr && term->HasContainer("@list");
    TJson result = TJson::MakeArray();
    for (const TJson& item : element.Items) {
        TJson expanded = Expand(active, active_property, item, base_url, from_map);
        if (list && expanded.IsArray()) {
            expanded = SingleMemberObject("@list", std::move(expanded));
        }
        if (expanded.IsArray()) {
            for (TJson& inner : expanded.Items) {
                result.Items.push_back(std::move(inner));
            }
        } else if (!expanded.IsNull()) {
            result.Items.push_back(std::move(expanded));
        }
    }
    return result;
}

// A key mapped to null comes back empty, so comparisons with keywords simply fail.
std::string TJsonLdExpander::ExpandKey(const TActiveContext& active, const std::string& key) const {
    return FProcessor.ExpandIri(active, key, false, true).value_or(std::string());
}

TJson TJsonLdExpander::ExpandObject(const TContextPtr& active, const std::string& active_property,
                                    const TJson& element, const std::string& base_url,
                                    bool from_map) {
    const TTermDefinition* property_term =
        active_property.empty() ? nullptr : active->Find(active_property);
    TContextPtr context = active;
    // A term-scoped context that does not propagate ends at the next node.
    if (context->Previous && !from_map) {
        bool keep = false;
        for (const TJsonMember& member : element.Members) {
            const std::string key = ExpandKey(*context, member.first);
            keep = keep || key == "@value" || (element.Members.size() == 1 && key == "@id");
        }
        if (!keep) {
            context = context->Previous;
        }
    }
    // Order matters: the property's scoped context comes first, then the embedded @context, then
    // type-scoped contexts, so each can override the one before.
    if (property_term != nullptr && property_term->Context) {
        TContextProcessor::TOptions options;
        options.OverrideProtected = true;
        context =
            FProcessor.Process(context, *property_term->Context, property_term->BaseUrl, options);
    }
    if (const TJson* local = element.Find("@context")) {
        context = FProcessor.Process(context, *local, base_url);
    }
    // TypeScoped keeps the context from before any type-scoped contexts were applied.
    TFrame frame;
    frame.TypeScoped = context;
    frame.Active = ApplyTypeScopedContexts(context, element, frame.InputType);
    frame.ActiveProperty = active_property;
    frame.BaseUrl = base_url;
    ExpandMembers(frame, element);
    return FinishObject(std::move(frame.Result), active_property);
}

// The nest key's own scoped context applies to the members nested under it.
void TJsonLdExpander::ExpandNested(TFrame& frame, const std::string& nest, const TJson& nested) {
    // Without a scoped context on the nest term, nested members expand in the node's own context.
    const TTermDefinition* term = frame.Active->Find(nest);
    if (term == nullptr || !term->Context) {
        ExpandMembers(frame, nested);
        return;
    }
    TContextProcessor::TOptions options;
    options.OverrideProtected = true;
    const TContextPtr outer = frame.Active;
    // The outer context is restored afterwards, so later nest keys and their members are not
    // affected.
    frame.Active = FProcessor.Process(outer, *term->Context, term->BaseUrl, options);
    ExpandMembers(frame, nested);
    frame.Active = outer;
}

TContextPtr TJsonLdExpander::ApplyTypeScopedContexts(const TContextPtr& type_scoped,
                                                     const TJson& element,
                                                     std::optional<std::string>& input_type) {
    TContextPtr active = type_scoped;
    for (const TJsonMember* member : SortedMembers(element)) {
        // Keys are expanded, and types looked up, in the context from before type-scoped contexts.
        // A type's own scoped context therefore cannot redefine other types of the same node.
        if (ExpandKey(*type_scoped, member->first) != "@type") {
            continue;
        }
        std::vector<std::string> types;
        for (const TJson& type : AsArray(member->second).Items) {
            if (type.IsString()) {
                types.push_back(type.Text);
            }
        }
        // Types are applied in lexicographic order, and non-string types are ignored. Each scoped
        // context is non-propagating, so it ends at nested nodes.
        std::sort(types.begin(), types.end());
        for (const std::string& type : types) {
            const TTermDefinition* term = type_scoped->Find(type);
            if (term != nullptr && term->Context) {
                TContextProcessor::TOptions options;
                options.Propagate = false;
                active = FProcessor.Process(active, *term->Context, term->BaseUrl, options);
            }
        }
        // The input type is set once: from the lexicographically last type of the first type key
        // in sorted member order, expanded in the context that now includes the scoped contexts.
        if (!input_type && !types.empty()) {
            input_type = FProcessor.ExpandIri(*active, types.back(), true, true);
        }
    }
    return active;
}

void TJsonLdExpander::ExpandMembers(TFrame& frame, const TJson& element) {
    // The keyword handling collects nest keys here, and they are expanded only after all direct
    // members.
    std::vector<std::string> nests;
    for (const TJsonMember& member : element.Members) {
        if (member.first == "@context") {
            continue;
        }
        const std::optional<std::string> property =
            FProcessor.ExpandIri(*frame.Active, member.first, false, true);
        // Keys mapped to null, and keys that expand to neither an IRI nor a keyword (a string with
        // no colon), are dropped together with their values.
        if (!property ||
            (property->find(':') == std::string::npos && !IsJsonLdKeyword(*property))) {
            continue;  // neither an IRI nor a keyword: not part of the graph
        }
        if (IsJsonLdKeyword(*property)) {
            ExpandKeyword(frame, member.first, *property, member.second, nests);
        } else {
            ExpandProperty(frame, member.first, *property, member.second);
        }
    }
    // Nest keys run in sorted order. Each nested value must be an object with no member expanding
    // to @value.
    std::sort(nests.begin(), nests.end());
    for (const std::string& nest : nests) {
        for (const TJson& nested : AsArray(*element.Find(nest)).Items) {
            if (!nested.IsObject()) {
                Fail("invalid @nest value", nest);
            }
            for (const TJsonMember& member : nested.Members) {
                if (ExpandKey(*frame.Active, member.first) == "@value") {
                    Fail("invalid @nest value", nest);
                }
            }
            ExpandNested(frame, nest, nested);
        }
    }
}

}  // namespace trivanta

namespace trivanta {

TJson TJsonLdExpander::ExpandValue(const TActiveContext& active, const std::string& active_property,
                                   const TJson& value) {
    // A term's type mapping decides the value's shape. Mapping to @none behaves like having no
    // mapping, except that no language or direction is added.
    const TTermDefinition* term = active.Find(active_property);
    const std::optional<std::string> type_mapping =
        term != nullptr ? term->TypeMapping : std::nullopt;
    // A string under an @id or @vocab mapping becomes a node reference. Only @vocab also tries
    // terms and the vocabulary, and a string that expands to absent gives {"@id": null}.
    if (value.IsString() && (type_mapping == "@id" || type_mapping == "@vocab")) {
        return SingleMemberObject("@id", OptionalIri(FProcessor.ExpandIri(
                                             active, value.Text, true, type_mapping == "@vocab")));
    }
    // A type mapping that is not a keyword becomes @type. Language and direction are then never
    // added, because a typed value cannot carry them.
    TJson result = SingleMemberObject("@value", value);
    if (type_mapping && *type_mapping != "@id" && *type_mapping != "@vocab" &&
        *type_mapping != "@none") {
        result.Set("@type", *type_mapping);
    } else if (value.IsString()) {
        // A term's own language or direction wins over the context default, even when it is null.
        // With a default of "en" and a term language of null, no @language is added.
        const TJson language = term != nullptr && term->Language
                                   ? *term->Language
                                   : (active.Language ? TJson(*active.Language) : TJson());
        const TJson direction = term != nullptr && term->Direction
                                    ? *term->Direction
                                    : (active.Direction ? TJson(*active.Direction) : TJson());
        if (!language.IsNull()) {
            result.Set("@language", language);
        }
        if (!direction.IsNull()) {
            result.Set("@direction", direction);
        }
    }
    return result;
}

// The checks and simplifications once all members are in.
TJson TJsonLdExpander::FinishObject(TJson result, const std::string& active_property) {
    // A value object may hold only these five keys. @type excludes @language and @direction.
    if (result.Has("@value")) {
        static constexpr std::array<std::string_view, 5> kAllowed = {
            "@direction", "@index", "@language", "@type", "@value"};
        for (const TJsonMember& member : result.Members) {
            if (std::find(kAllowed.begin(), kAllowed.end(), member.first) == kAllowed.end()) {
                Fail("invalid value object", member.first);
            }
        }
        const TJson* type = result.Find("@type");
        if (type != nullptr && (result.Has("@language") || result.Has("@direction"))) {
            Fail("invalid value object");
        }
        const TJson& value = *result.Find("@value");
        // An @json value may be any JSON. Otherwise a null value or an empty array drops the whole
        // object, a language tag needs a string value, and a type must be a well-formed IRI
        // string.
        if (type != nullptr && *type == TJson("@json")) {
            // any JSON is a value here
        } else if (value.IsNull() || (value.IsArray() && value.Items.empty())) {
            return {};
        } else if (!value.IsString() && result.Has("@language")) {
            Fail("invalid language-tagged value");
        } else if (type != nullptr && (!type->IsString() || !IsWellFormedIri(type->Text))) {
            Fail("invalid typed value");
        }
    } else if (TJson* type = result.Find("@type"); type != nullptr && !type->IsArray()) {
        *type = AsArray(std::move(*type));
    } else if (result.Has("@set") || result.Has("@list")) {
        // A set or list object may carry only @index besides its keyword. A set object is then
        // replaced by its content, which may be an array or a scalar.
        if (result.Members.size() > 2 || (result.Members.size() == 2 && !result.Has("@index"))) {
            Fail("invalid set or list object");
        }
        if (result.Has("@set")) {
            result = std::move(*result.Find("@set"));
        }
    }
    // A result that is no longer an object, such as the content of a set, is returned without the
    // checks below.
    if (!result.IsObject()) {
        return result;
    }
    // An object left with nothing but @language carries no data and is dropped.
    if (result.Members.size() == 1 && result.Has("@language")) {
        return {};
    }
    // At the top level or directly under @graph, value objects, list objects, empty objects and
    // bare @id references are dropped.
    if (active_property.empty() || active_property == "@graph") {
        if (result.Members.empty() || result.Has("@value") || result.Has("@list") ||
            (result.Members.size() == 1 && result.Has("@id"))) {
            return {};  // free-floating values and bare references say nothing
        }
    }
    return result;
}

}  // namespace trivanta
