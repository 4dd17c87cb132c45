// The members of a node object: keywords, properties and their container
// maps, and the values they expand to.

#include <algorithm>
#include <array>

#include "rdf/jsonld_expand.h"

namespace trivanta {
namespace {

// Every expansion error leaves by throwing a TJsonLdError with its error code and, where given,
// the offending key or term; no method in this file reports failure through its return value.
void Fail(const char* code, const std::string& detail = {}) {
    throw TJsonLdError(code, detail);
}

// Joins values into one array: an existing single value becomes its first item and `more` is
// flattened one level, so existing "a" with more ["b","c"] gives ["a","b","c"]. A null `existing`
// pointer starts from an empty array.
TJson Concat(const TJson* existing, TJson more) {
    TJson result = existing != nullptr ? AsArray(*existing) : TJson::MakeArray();
    for (TJson& item : AsArray(std::move(more)).Items) {
        result.Items.push_back(std::move(item));
    }
    return result;
}

// Any object without "@value", "@list" or "@set" counts as a node object here; every "@included"
// item must pass this test.
bool IsNodeObject(const TJson& value) {
    return value.IsObject() && !value.Has("@value") && !value.Has("@list") && !value.Has("@set");
}

// Appends the values under the key, creating the array also for no values.
void AddValues(TJson& object, const std::string& key, TJson values) {
    // A missing key gets an empty array first, so the key appears in the object even when `values`
    // yields no items.
    TJson* existing = object.Find(key);
    if (existing == nullptr) {
        existing = &object.Set(key, TJson::MakeArray());
    }
    // `values` is flattened one level, so an array of items is appended item by item rather than
    // nested.
    for (TJson& item : AsArray(std::move(values)).Items) {
        existing->Items.push_back(std::move(item));
    }
}

// All reverse properties gather under one "@reverse" object, created on first use. Their values
// must be node objects, so a value object or list object fails with the property named.
void AddReverseValues(TJson& result, const std::string& property, const TJson& values) {
    TJson* reverse = result.Find("@reverse");
    if (reverse == nullptr) {
        reverse = &result.Set("@reverse", TJson::MakeObject());
    }
    for (const TJson& item : AsArray(values).Items) {
        if (IsValueObject(item) || IsListObject(item)) {
            Fail("invalid reverse property value", property);
        }
    }
    AddValues(*reverse, property, values);
}

}  // namespace

// Handles one member whose key expands to a keyword. Most branches compute `expanded` and fall
// through to the common store at the end; "@id", "@value", "@reverse", "@nest" and unhandled
// keywords return early. "@nest" keys are only recorded in `nests` for the caller to expand
// afterwards.
void TJsonLdExpander::ExpandKeyword(TFrame& frame, const std::string& key,
                                    const std::string& keyword, const TJson& value,
                                    std::vector<std::string>& nests) {
    const bool json_ld_10 = FProcessor.IsJsonLd10();
    // Inside the map under "@reverse" only properties may appear, so any keyword met while
    // expanding it fails.
    if (frame.ActiveProperty == "@reverse") {
        Fail("invalid reverse property map", key);
    }
    // A keyword already in the result collides, for instance two aliases of "@id" in one object;
    // from JSON-LD 1.1 on, "@included" and "@type" may repeat and their values are merged below.
    if (frame.Result.Has(keyword) &&
        (json_ld_10 || (keyword != "@included" && keyword != "@type"))) {
        Fail("colliding keywords", keyword);
    }
    TJson expanded;
    const TActiveContext& active = *frame.Active;
    if (keyword == "@id") {
        if (!value.IsString()) {
            Fail("invalid @id value");
        }
        // An "@id" that is no IRI stays null: the node has no statements.
        const auto iri = FProcessor.ExpandIri(active, value.Text, true, false);
        frame.Result.Set("@id", iri ? TJson(*iri) : TJson());
        return;
    } else if (keyword == "@type") {
        // "@type" must be a string or an array made only of strings; an empty array passes this
        // test.
        const bool strings =
            value.IsString() ||
            (value.IsArray() && std::all_of(value.Items.begin(), value.Items.end(),
                                            [](const TJson& item) { return item.IsString(); }));
        if (!strings) {
            Fail("invalid type value");
        }
        TJson types = TJson::MakeArray();
        for (const TJson& type : AsArray(value).Items) {
            // Types expand against the frame's type-scoped context rather than its active one, and
            // a type that expands to no IRI is dropped.
            const auto iri = FProcessor.ExpandIri(*frame.TypeScoped, type.Text, true, true);
            if (iri) {
                types.Items.emplace_back(*iri);
            }
        }
        // A single string stays a single value, while an array stays an array even with one item;
        // a single string that expanded to nothing leaves an empty array.
        expanded = value.IsString() && types.Items.size() == 1 ? types.Items[0] : types;
        // A repeated "@type", allowed only in 1.1 by the collision check above, is appended to the
        // types already set.
        if (const TJson* existing = frame.Result.Find("@type")) {
            expanded = Concat(existing, std::move(expanded));
        }
    } else if (keyword == "@graph") {
        // "@graph" content is always stored as an array, even when the input held one object.
        expanded = AsArray(Expand(frame.Active, "@graph", value, frame.BaseUrl));
    } else if (keyword == "@included") {
        // In JSON-LD 1.0 mode "@included" is ignored entirely.
        if (json_ld_10) {
            return;
        }
        // Expanded as a property, so that values are kept and refused below.
        expanded = AsArray(Expand(frame.Active, "@included", value, frame.BaseUrl));
        // Each included item must come out as a node object, so a value or list object here fails.
        for (const TJson& item : expanded.Items) {
            if (!IsNodeObject(item)) {
                Fail("invalid @included value");
            }
        }
        expanded = Concat(frame.Result.Find("@included"), std::move(expanded));
    } else if (keyword == "@value") {
        // Under an input type of "@json" any JSON shape is kept, in 1.1 only; otherwise the value
        // must be null or a scalar. The value is stored as given, so a null "@value" survives.
        if (frame.InputType == "@json") {
            if (json_ld_10) {
                Fail("invalid value object value");
            }
        } else if (!value.IsNull() && !value.IsScalar()) {
            Fail("invalid value object value");
        }
        frame.Result.Set("@value", value);
        return;
    } else if (keyword == "@language") {
        if (!value.IsString()) {
            Fail("invalid language-tagged string");
        }
        expanded = value;
    } else if (keyword == "@direction") {
        if (json_ld_10) {
            return;
        }
        // Only the strings "ltr" and "rtl" are accepted as a base direction.
        if (value.Text != "ltr" && value.Text != "rtl") {
            Fail("invalid base direction");
        }
        expanded = value;
    } else if (keyword == "@index") {
        if (!value.IsString()) {
            Fail("invalid @index value");
        }
        expanded = value;
    } else if (keyword == "@list") {
        // A "@list" with no active property, or directly under "@graph", is dropped.
        if (frame.ActiveProperty.empty() || frame.ActiveProperty == "@graph") {
            return;
        }
        expanded = AsArray(Expand(frame.Active, frame.ActiveProperty, value, frame.BaseUrl));
    } else if (keyword == "@set") {
        expanded = Expand(frame.Active, frame.ActiveProperty, value, frame.BaseUrl);
    } else if (keyword == "@reverse") {
        ExpandReverse(frame, value);
        return;
    } else if (keyword == "@nest") {
        // Nested members are expanded by the caller once all direct members are done.
        nests.push_back(key);
        return;
    } else {
        return;  // framing keywords and the like have no statements
    }
    // A null result stores nothing, except for "@set", whose result is stored even when null.
    if (!expanded.IsNull() || keyword == "@set") {
        frame.Result.Set(keyword, std::move(expanded));
    }
}

// The value must be an object and is expanded with "@reverse" as its active property, so the
// keyword check in ExpandKeyword refuses keywords inside it. Each expanded property is added as a
// reverse property, while a "@reverse" nested inside flips its members back to forward properties.
void TJsonLdExpander::ExpandReverse(TFrame& frame, const TJson& value) {
    if (!value.IsObject()) {
        Fail("invalid @reverse value");
    }
    const TJson expanded = Expand(frame.Active, "@reverse", value, frame.BaseUrl);
    // A result that is not an object, such as null, adds nothing.
    if (!expanded.IsObject()) {
        return;
    }
    for (const TJsonMember& member : expanded.Members) {
        if (member.first != "@reverse") {
            AddReverseValues(frame.Result, member.first, member.second);
            continue;
        }
        // A reverse of a reverse is a plain property.
        for (const TJsonMember& forward : member.second.Members) {
            AddValues(frame.Result, forward.first, forward.second);
        }
    }
}

// Chooses one of four expansions by the key's term definition, wraps the result as the term's
// container demands, then appends it under the expanded property, either forward or in "@reverse".
void TJsonLdExpander::ExpandProperty(TFrame& frame, const std::string& key,
                                     const std::string& property, const TJson& value) {
    // Used when the key has no term definition in the active context.
    static const TTermDefinition kNoTerm;
    const TTermDefinition* found = frame.Active->Find(key);
    const TTermDefinition& term = found != nullptr ? *found : kNoTerm;
    TJson expanded;
    // A "@json" typed term keeps the raw value untouched, giving {"@value": value, "@type":
    // "@json"}.
    if (term.TypeMapping == "@json") {
        expanded = SingleMemberObject("@value", value);
        expanded.Set("@type", "@json");
    } else if (term.HasContainer("@language") && value.IsObject()) {
        expanded = ExpandLanguageMap(*frame.Active, term, value);
    } else if ((term.HasContainer("@index") || term.HasContainer("@type") ||
                term.HasContainer("@id")) &&
               value.IsObject()) {
        expanded = ExpandIndexMap(frame.Active, key, term, value, frame.BaseUrl);
    } else {
        expanded = Expand(frame.Active, key, value, frame.BaseUrl);
    }
    // A null result drops the property altogether, whereas an empty array still creates an empty
    // entry through AddValues.
    if (expanded.IsNull()) {
        return;
    }
    // A "@list" container wraps anything not already a list object, so ["a","b"] expanded becomes
    // {"@list": [...]}.
    if (term.HasContainer("@list") && !IsListObject(expanded)) {
        expanded = SingleMemberObject("@list", AsArray(std::move(expanded)));
    }
    // A plain "@graph" container, without "@id" or "@index", wraps each item in its own graph
    // object; with those containers the wrapping happens in ExpandIndexMap instead.
    if (term.HasContainer("@graph") && !term.HasContainer("@id") && !term.HasContainer("@index")) {
        TJson graphs = TJson::MakeArray();
        for (TJson& item : AsArray(std::move(expanded)).Items) {
            graphs.Items.push_back(SingleMemberObject("@graph", AsArray(std::move(item))));
        }
        expanded = std::move(graphs);
    }
    // Reverse terms go through AddReverseValues, which refuses value and list objects.
    if (term.Reverse) {
        AddReverseValues(frame.Result, property, expanded);
    } else {
        AddValues(frame.Result, property, std::move(expanded));
    }
}

// Each string in the map becomes a value object tagged with its key as language, keys taken in
// sorted order; for example {"en": "Hi", "de": ["Hallo"]} gives the "de" object first, then the
// "en" one. The term's direction, else the context's default, is added when present.
TJson TJsonLdExpander::ExpandLanguageMap(const TActiveContext& active, const TTermDefinition& term,
                                         const TJson& value) {
    TJson expanded = TJson::MakeArray();
    const TJson direction =
        term.Direction ? *term.Direction : (active.Direction ? TJson(*active.Direction) : TJson());
    for (const TJsonMember* member : SortedMembers(value)) {
        const std::string& language = member->first;
        // A key of "@none", or one that expands to "@none", gives untagged values.
        const bool none =
            language == "@none" || FProcessor.ExpandIri(active, language, false, true) == "@none";
        for (const TJson& item : AsArray(member->second).Items) {
            // Null items are skipped and any other non-string fails, naming the language key.
            if (item.IsNull()) {
                continue;
            }
            if (!item.IsString()) {
                Fail("invalid language map value", language);
            }
            TJson object = SingleMemberObject("@value", item);
            if (!none) {
                object.Set("@language", language);
            }
            if (!direction.IsNull()) {
                object.Set("@direction", direction);
            }
            expanded.Items.push_back(std::move(object));
        }
    }
    return expanded;
}

// Expands an "@index", "@id" or "@type" map: each member's value is expanded as if from a map
// (from_map true), then AddIndex writes the member's key into every resulting item.
TJson TJsonLdExpander::ExpandIndexMap(const TContextPtr& active, const std::string& key,
                                      const TTermDefinition& term, const TJson& value,
                                      const std::string& base_url) {
    TJson expanded = TJson::MakeArray();
    const bool node_keyed = term.HasContainer("@id") || term.HasContainer("@type");
    for (const TJsonMember* member : SortedMembers(value)) {
        const std::string& index = member->first;
        // For "@id" and "@type" maps, values expand in the active context's Previous when it has
        // one.
        TContextPtr map_context = node_keyed && active->Previous ? active->Previous : active;
        // In a "@type" map, a key that is a term with its own scoped context has that context
        // processed on top before its values expand.
        if (term.HasContainer("@type")) {
            const TTermDefinition* index_term = map_context->Find(index);
            if (index_term != nullptr && index_term->Context) {
                map_context =
                    FProcessor.Process(map_context, *index_term->Context, index_term->BaseUrl);
            }
        }
        // A key that expands to no IRI becomes an empty string.
        const std::string expanded_index =
            FProcessor.ExpandIri(*active, index, false, true).value_or(std::string());
        const TJson items = Expand(map_context, key, AsArray(member->second), base_url, true);
        for (TJson item : AsArray(items).Items) {
            // With a "@graph" container, each item that is not already a graph object is wrapped
            // in one.
            if (term.HasContainer("@graph") && !IsGraphObject(item)) {
                item = SingleMemberObject("@graph", AsArray(std::move(item)));
            }
            // A key that expands to "@none" leaves the items without any index.
            if (expanded_index != "@none") {
                AddIndex(*active, term, index, expanded_index, item);
            }
            expanded.Items.push_back(std::move(item));
        }
    }
    return expanded;
}

// The map key goes into the item as its index, an index property, its
// "@id" or one of its types, as the container says.
void TJsonLdExpander::AddIndex(const TActiveContext& active, const TTermDefinition& term,
                               const std::string& index, const std::string& expanded_index,
                               TJson& item) {
    // The index key defaults to "@index"; a term naming its own index property gets the map key
    // expanded as a value of that property instead, placed before any values the item already has
    // there.
    const std::string index_key = term.Index.value_or("@index");
    if (term.HasContainer("@index") && index_key != "@index") {
        TJson index_value = ExpandValue(active, index_key, TJson(index));
        const std::string property = ExpandKey(active, index_key);
        if (IsValueObject(item)) {
            // A value object cannot carry an extra property, so it fails here.
            Fail("invalid value object", index_key);
        }
        item.Set(property,
                 Concat(&index_value, item.Find(property) ? *item.Find(property) : TJson()));
        return;
    }
    // Only the first matching container applies, in the order "@index", "@id", "@type"; an item's
    // own "@index" or "@id" takes precedence over the map key.
    if (term.HasContainer("@index") && !item.Has("@index")) {
        item.Set("@index", index);
    } else if (term.HasContainer("@id") && !item.Has("@id")) {
        // In an "@id" map the key is expanded as an "@id" is, and a key that yields no IRI sets a
        // null "@id".
        const auto iri = FProcessor.ExpandIri(active, index, true, false);
        item.Set("@id", iri ? TJson(*iri) : TJson());
    } else if (term.HasContainer("@type")) {
        // In a "@type" map the expanded key goes first among the types, so key A on an item with
        // types [B] gives [A, B].
        const TJson first(expanded_index);
        item.Set("@type", Concat(&first, item.Find("@type") ? *item.Find("@type") : TJson()));
    }
}

}  // namespace trivanta
