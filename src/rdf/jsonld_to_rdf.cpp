/*
 * Turns expanded JSON-LD into RDF statements sent to FSink. Emit first builds a node map, through
 * GenerateNodeMap and GenerateNode, from graph name to node id to a flattened node object.
 * EmitGraph and EmitNode then walk that map, and ObjectToRdf, LiteralToRdf and ListToRdf turn
 * values into terms. EmitStatement renders each quad with its canonical text and counts it.
 * FIssuer relabels blank nodes and issues fresh labels for unnamed nodes, list cells and compound
 * literals. Ill-formed IRIs, languages, graph names and node ids are dropped silently rather than
 * refused.
 */
#include "rdf/jsonld_to_rdf.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "rdf/jsonld_context.h"
#include "rdf/jsonld_expand.h"
#include "rdf/ntriples_writer.h"

namespace trivanta {
namespace {

// Namespace prefixes; local names such as "type" or "integer" are appended.
constexpr const char* kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr const char* kXsd = "http://www.w3.org/2001/XMLSchema#";

bool IsWellFormedNode(std::string_view id) {
    return IsBlankNodeId(id) || IsWellFormedIri(id);
}

// language-tag := [a-zA-Z]{1,8} ("-" [a-zA-Z0-9]{1,8})*
bool IsWellFormedLanguage(std::string_view tag) {
    std::size_t start = 0;
    // The loop walks '-'-separated subtags; the first may hold only letters. Because start may
    // equal the size, an empty tag or a trailing '-' yields an empty part and fails. "de-1996"
    // passes, while "en-" and "1a" fail.
    for (bool first = true; start <= tag.size(); first = false) {
        std::size_t end = tag.find('-', start);
        end = end == std::string_view::npos ? tag.size() : end;
        const std::string_view part = tag.substr(start, end - start);
        if (part.empty() || part.size() > 8 ||
            !std::all_of(part.begin(), part.end(), [first](char c) {
                return std::isalpha(static_cast<unsigned char>(c)) ||
                       (!first && std::isdigit(static_cast<unsigned char>(c)));
            })) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// Casting to unsigned char keeps tolower defined for bytes above 0x7F.
std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Creates the array on first use and skips equal values, so a repeated fact is stored once.
void AddUnique(TJson& node, const std::string& property, const TJson& value) {
    TJson* values = node.Find(property);
    if (values == nullptr) {
        values = &node.Set(property, TJson::MakeArray());
    }
    if (std::find(values->Items.begin(), values->Items.end(), value) == values->Items.end()) {
        values->Items.push_back(value);
    }
}

TJson Reference(const std::string& id) {
    TJson reference = TJson::MakeObject();
    reference.Set("@id", id);
    return reference;
}

}  // namespace

bool IsWellFormedIri(std::string_view iri) {
    const std::size_t fragment = iri.find('#');
    if (fragment != std::string_view::npos &&
        iri.find('#', fragment + 1) != std::string_view::npos) {
        return false;  // one fragment at most
    }
    return IsAbsoluteIri(iri) && std::none_of(iri.begin(), iri.end(), [](char c) {
               switch (c) {
                   case '<':
                   case '>':
                   case '"':
                   case '{':
                   case '}':
                   case '|':
                   case '^':
                   case '`':
                   case '\\':
                       return true;
                   default:
                       return static_cast<unsigned char>(c) <= 0x20;
               }
           });
}

std::string XsdDouble(double value) {
    char buffer[64];
    // Shortest scientific text, e.g. 1e21 gives "1e+21": the mantissa "1" becomes "1.0" and the
    // exponent 21, giving "1.0E21". For 1.2e-5, the text "1.2e-05" gives "1.2E-5". The '+' is
    // stripped because from_chars for int does not accept it.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    std::string mantissa(text.substr(0, e));
    if (mantissa.find('.') == std::string::npos) {
        mantissa += ".0";
    }
    int exponent = 0;
    std::string_view digits = text.substr(e + 1);
    if (digits.starts_with('+')) {
        digits.remove_prefix(1);
    }
    std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
    return mantissa + "E" + std::to_string(exponent);
}

std::string TBlankNodeIssuer::Issue(const std::string& label) {
    // The same input label always gets the same issued label. A new label receives Fresh().
    const auto found = FIssued.find(label);
    if (found != FIssued.end()) {
        return found->second;
    }
    return FIssued.emplace(label, Fresh()).first->second;
}

void TJsonLdToRdf::Emit(const TJson& expanded) {
    TNodeMap map;
    // Created first so the default graph exists even when empty.
    map["@default"];
    GenerateNodeMap(expanded, map, "@default", TJson(), "", nullptr);
    for (const auto& [graph_name, graph] : map) {
        EmitGraph(graph_name, graph);
    }
}

void TJsonLdToRdf::GenerateNodeMap(const TJson& element, TNodeMap& map, const std::string& graph,
                                   const TJson& subject, const std::string& property, TJson* list) {
    // Arrays are flattened with the same subject, property and list. Non-object items are ignored.
    if (element.IsArray()) {
        for (const TJson& item : element.Items) {
            GenerateNodeMap(item, map, graph, subject, property, list);
        }
        return;
    }
    if (!element.IsObject()) {
        return;
    }
    TGraph& nodes = map[graph];
    // The subject is a string id for forward properties and an object reference for reverse ones.
    // Only a string subject receives values here.
    TJson* subject_node = subject.IsString() ? &nodes[subject.Text] : nullptr;
    if (element.Has("@value")) {
        if (list != nullptr) {
            list->Find("@list")->Items.push_back(element);
        } else if (subject_node != nullptr) {
            AddUnique(*subject_node, property, element);
        }
    } else if (const TJson* items = element.Find("@list")) {
        // A nested list collects its items into a new {"@list": []}. It is appended without a
        // duplicate check, so equal lists are both kept.
        TJson result = TJson::MakeObject();
        result.Set("@list", TJson::MakeArray());
        GenerateNodeMap(*items, map, graph, subject, property, &result);
        if (list != nullptr) {
            list->Find("@list")->Items.push_back(std::move(result));
        } else if (subject_node != nullptr) {
            subject_node->Append(property, std::move(result));
        }
    } else {
        GenerateNode(element, map, graph, subject, property, list);
    }
}

void TJsonLdToRdf::GenerateNode(const TJson& element, TNodeMap& map, const std::string& graph,
                                const TJson& subject, const std::string& property, TJson* list) {
    const TJson* given = element.Find("@id");
    // A null "@id" (no IRI) keeps the node out of the statements.
    std::string id = given == nullptr ? FIssuer.Fresh() : given->IsString() ? given->Text : "";
    if (IsBlankNodeId(id) && given != nullptr) {
        id = FIssuer.Issue(id);
    }
    TGraph& nodes = map[graph];
    TJson& node = nodes[id];
    // First sight of the id creates {"@id": id}. Later sightings merge into the same node.
    if (!node.IsObject()) {
        node = Reference(id);
    }
    // A reverse property puts the referring node on this node under the property. A forward one
    // links subject to this node, or adds it to the open list. At top level the property is empty
    // and nothing is linked.
    if (subject.IsObject()) {
        AddUnique(node, property, subject);
    } else if (!property.empty()) {
        if (list != nullptr) {
            list->Find("@list")->Items.push_back(Reference(id));
        } else {
            AddUnique(nodes[subject.Text], property, Reference(id));
        }
    }
    if (const TJson* types = element.Find("@type")) {
        for (const TJson& type : AsArray(*types).Items) {
            AddUnique(node, "@type",
                      IsBlankNodeId(type.Text) ? TJson(FIssuer.Issue(type.Text)) : type);
        }
    }
    if (const TJson* index = element.Find("@index")) {
        const TJson* existing = node.Find("@index");
        // The same node seen with two different "@index" values throws.
        if (existing != nullptr && !(*existing == *index)) {
            throw TJsonLdError("conflicting indexes", id);
        }
        node.Set("@index", *index);
    }
    if (const TJson* reverse = element.Find("@reverse")) {
        const TJson referenced = Reference(id);
        for (const TJsonMember& member : reverse->Members) {
            GenerateNodeMap(member.second, map, graph, referenced, member.first, nullptr);
        }
    }
    if (const TJson* graph_value = element.Find("@graph")) {
        // The named graph exists even if its contents yield nothing, and its nodes go into the
        // graph named by this id.
        map[id];
        GenerateNodeMap(*graph_value, map, id, TJson(), "", nullptr);
    }
    if (const TJson* included = element.Find("@included")) {
        // Included nodes join the current graph without a link to this node.
        GenerateNodeMap(*included, map, graph, TJson(), "", nullptr);
    }
    for (const TJsonMember& member : element.Members) {
        const std::string& key = member.first;
        if (key == "@id" || key == "@type" || key == "@index" || key == "@reverse" ||
            key == "@graph" || key == "@included" || IsJsonLdKeyword(key)) {
            continue;
        }
        const std::string name = IsBlankNodeId(key) ? FIssuer.Issue(key) : key;
        TJson& current = map[graph][id];
        // The property array is created even if all its values are later dropped.
        if (!current.Has(name)) {
            current.Set(name, TJson::MakeArray());
        }
        GenerateNodeMap(member.second, map, graph, TJson(id), name, nullptr);
    }
}

void TJsonLdToRdf::EmitGraph(const std::string& graph_name, const TGraph& graph) {
    TRdfTerm graph_term;
    // A named graph with an ill-formed name is skipped with all its nodes. The default graph keeps
    // the default-constructed term.
    if (graph_name != "@default") {
        if (!IsWellFormedNode(graph_name)) {
            return;
        }
        graph_term = {
            IsBlankNodeId(graph_name) ? TTermKind::BlankNode : TTermKind::Iri, graph_name, {}, {}};
    }
    for (const auto& [id, node] : graph) {
        if (IsWellFormedNode(id)) {
            EmitNode({IsBlankNodeId(id) ? TTermKind::BlankNode : TTermKind::Iri, id, {}, {}}, node,
                     graph_term);
        }
    }
}

void TJsonLdToRdf::EmitNode(const TRdfTerm& subject, const TJson& node, const TRdfTerm& graph) {
    for (const TJsonMember& member : node.Members) {
        const std::string& property = member.first;
        // Each well-formed type becomes an rdf:type statement.
        if (property == "@type") {
            const TRdfTerm predicate{TTermKind::Iri, std::string(kRdf) + "type", {}, {}};
            for (const TJson& type : member.second.Items) {
                if (IsWellFormedNode(type.Text)) {
                    EmitStatement(subject, predicate,
                                  {IsBlankNodeId(type.Text) ? TTermKind::BlankNode : TTermKind::Iri,
                                   type.Text,
                                   {},
                                   {}},
                                  graph);
                }
            }
            continue;
        }
        const bool blank = IsBlankNodeId(property);
        // Blank-node predicates pass only with generalized RDF; IRI predicates must be
        // well-formed.
        if (IsJsonLdKeyword(property) || (blank && !FOptions.ProduceGeneralizedRdf) ||
            (!blank && !IsWellFormedIri(property))) {
            continue;
        }
        const TRdfTerm predicate{blank ? TTermKind::BlankNode : TTermKind::Iri, property, {}, {}};
        for (const TJson& item : member.second.Items) {
            if (const std::optional<TRdfTerm> object = ObjectToRdf(item, graph)) {
                EmitStatement(subject, predicate, *object, graph);
            }
        }
    }
}

std::optional<TJsonLdToRdf::TRdfTerm> TJsonLdToRdf::ObjectToRdf(const TJson& item,
                                                                const TRdfTerm& graph) {
    // Lists are checked first, then values, then node references. An unusable reference yields
    // nullopt, and no statement is emitted.
    if (const TJson* items = item.Find("@list")) {
        return ListToRdf(*items, graph);
    }
    if (item.Has("@value")) {
        return LiteralToRdf(item, graph);
    }
    const TJson* id = item.Find("@id");
    if (id == nullptr || !id->IsString() || !IsWellFormedNode(id->Text)) {
        return std::nullopt;
    }
    return TRdfTerm{
        IsBlankNodeId(id->Text) ? TTermKind::BlankNode : TTermKind::Iri, id->Text, {}, {}};
}

std::optional<TJsonLdToRdf::TRdfTerm> TJsonLdToRdf::LiteralToRdf(const TJson& item,
                                                                 const TRdfTerm& graph) {
    const TJson& value = *item.Find("@value");
    const TJson* type = item.Find("@type");
    std::string datatype = type != nullptr && type->IsString() ? type->Text : std::string();
    // A bad datatype IRI or language tag drops the whole literal.
    if (!datatype.empty() && datatype != "@json" && !IsWellFormedIri(datatype)) {
        return std::nullopt;
    }
    const TJson* language = item.Find("@language");
    if (language != nullptr && !IsWellFormedLanguage(language->Text)) {
        return std::nullopt;
    }
    TRdfTerm literal{TTermKind::Literal, {}, {}, {}};
    if (datatype == "@json") {
        literal.Value = CanonicalJson(value);
        datatype = std::string(kRdf) + "JSON";
    } else if (value.Kind == TJsonKind::Bool) {
        literal.Value = value.Bool ? "true" : "false";
        datatype = datatype.empty() ? std::string(kXsd) + "boolean" : datatype;
    } else if (value.Kind == TJsonKind::Number) {
        // Integers as written keep every digit; 1e21 and above are doubles.
        const bool integral = std::fabs(value.Number) < 1e21 &&
                              (value.IsIntegerText() || std::trunc(value.Number) == value.Number);
        if (!integral || datatype == std::string(kXsd) + "double") {
            literal.Value = XsdDouble(value.Number);
            datatype = datatype.empty() ? std::string(kXsd) + "double" : datatype;
        } else {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%.0f", value.Number + 0.0);  // no "-0"
            literal.Value = value.IsIntegerText() ? value.Text : buffer;
            datatype = datatype.empty() ? std::string(kXsd) + "integer" : datatype;
        }
    } else {
        literal.Value = value.Text;
    }
    // A language applies only when no datatype was set. An explicit xsd:string is dropped, leaving
    // the plain form.
    if (language != nullptr && datatype.empty()) {
        literal.Language = language->Text;
    } else if (datatype != std::string(kXsd) + "string") {
        literal.Datatype = datatype;
    }
    const TJson* direction = item.Find("@direction");
    // Without an rdfDirection option the direction is ignored.
    if (direction == nullptr || FOptions.RdfDirection.empty()) {
        return literal;
    }
    const std::string language_text = language != nullptr ? Lower(language->Text) : "";
    if (FOptions.RdfDirection == "i18n-datatype") {
        literal.Language.clear();
        literal.Datatype = "https://www.w3.org/ns/i18n#" + language_text + "_" + direction->Text;
        return literal;
    }
    // compound-literal: a node with the value, language and direction
    const TRdfTerm node{TTermKind::BlankNode, FIssuer.Fresh(), {}, {}};
    // These statements are emitted at once, before the statement that uses the node. rdf:value
    // keeps only the lexical value, without datatype or language.
    EmitStatement(node, {TTermKind::Iri, std::string(kRdf) + "value", {}, {}},
                  {TTermKind::Literal, literal.Value, {}, {}}, graph);
    if (language != nullptr) {
        EmitStatement(node, {TTermKind::Iri, std::string(kRdf) + "language", {}, {}},
                      {TTermKind::Literal, language_text, {}, {}}, graph);
    }
    EmitStatement(node, {TTermKind::Iri, std::string(kRdf) + "direction", {}, {}},
                  {TTermKind::Literal, direction->Text, {}, {}}, graph);
    return node;
}

TJsonLdToRdf::TRdfTerm TJsonLdToRdf::ListToRdf(const TJson& items, const TRdfTerm& graph) {
    // An empty list is rdf:nil.
    if (items.Items.empty()) {
        return {TTermKind::Iri, std::string(kRdf) + "nil", {}, {}};
    }
    std::vector<TRdfTerm> nodes;
    for (std::size_t index = 0; index < items.Items.size(); ++index) {
        nodes.push_back({TTermKind::BlankNode, FIssuer.Fresh(), {}, {}});
    }
    const TRdfTerm first{TTermKind::Iri, std::string(kRdf) + "first", {}, {}};
    const TRdfTerm rest{TTermKind::Iri, std::string(kRdf) + "rest", {}, {}};
    const TRdfTerm nil{TTermKind::Iri, std::string(kRdf) + "nil", {}, {}};
    // For [a, b]: the first cell has first a and rest the second cell, which has first b and rest
    // nil. The first cell is returned. An item that cannot be converted leaves its cell with a
    // rest but no first. Nested lists emit their statements before the enclosing cell's.
    for (std::size_t index = 0; index < nodes.size(); ++index) {
        if (const std::optional<TRdfTerm> object = ObjectToRdf(items.Items[index], graph)) {
            EmitStatement(nodes[index], first, *object, graph);
        }
        EmitStatement(nodes[index], rest, index + 1 < nodes.size() ? nodes[index + 1] : nil, graph);
    }
    return nodes[0];
}

void TJsonLdToRdf::EmitStatement(const TRdfTerm& subject, const TRdfTerm& predicate,
                                 const TRdfTerm& object, const TRdfTerm& graph) {
    TStatement statement;
    const TRdfTerm* terms[4] = {&subject, &predicate, &object, &graph};
    TTerm* targets[4] = {&statement.Subject, &statement.Predicate, &statement.Object,
                         &statement.Graph};
    // Each position's FText buffer is cleared and refilled, reusing its storage across calls. Text
    // is then set from that buffer.
    for (int index = 0; index < 4; ++index) {
        TTerm& term = *targets[index];
        term.Kind = terms[index]->Kind;
        term.Value = terms[index]->Value;
        term.Datatype = terms[index]->Datatype;
        term.Language = terms[index]->Language;
        FText[index].clear();
        AppendCanonicalTerm(FText[index], term);
        term.Text = FText[index];
    }
    FSink.AddStatement(statement);
    ++FStatements;
}

}  // namespace trivanta
