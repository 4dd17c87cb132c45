/*
 * Turns parsed JSON values into statements by a recursive walk rather than by JSON-LD expansion.
 * WalkAll passes each top-level value to WalkValue, which bounds container depth and sends arrays
 * and objects to WalkContainer and scalars to AddStatement. WalkObject either renames the members
 * of an object of objects after the holding predicate, or makes the object a node named by
 * DetermineSubject, walks its members and links it to its parent. Aliases set by ReadContext last
 * until the next context, and the blank node counter runs on across WalkAll calls. TJsonLdLoader
 * builds reader, sink and walker once, then each LoadNext clears the table and walks the file
 * again.
 */
#include "rdf/jsonld_loader.h"

#include <stdexcept>

#include "rdf/rdf_text.h"
#include "rdf/triple_table.h"

namespace trivanta {
namespace {

using TMember = rapidjson::Value::ConstMemberIterator;

std::string_view NameOf(const rapidjson::Value& name) {
    return {name.GetString(), name.GetStringLength()};
}

// A scalar's text: a string as the parser decoded it, a number as written.
std::string TextOf(const rapidjson::Value* value) {
    // A null pointer gives "undefined"; strings, true, false and null give their text, and kinds
    // without a case here throw.
    if (value == nullptr) {
        return "undefined";
    }
    switch (value->GetType()) {
        case rapidjson::kStringType:
            return std::string(value->GetString(), value->GetStringLength());
        case rapidjson::kTrueType:
            return "true";
        case rapidjson::kFalseType:
            return "false";
        case rapidjson::kNullType:
            return "null";
        default:
            throw std::runtime_error("Not a value");
    }
}

const rapidjson::Value* FindMember(const rapidjson::Value& object, std::string_view name) {
    // An empty name never matches, so an alias that no context has set finds nothing, even in an
    // object with an empty key. With duplicate keys the first in member order wins.
    if (name.empty()) {
        return nullptr;
    }
    for (TMember member = object.MemberBegin(); member != object.MemberEnd(); ++member) {
        if (NameOf(member->name) == name) {
            return &member->value;
        }
    }
    return nullptr;
}

bool HasNoChildren(const rapidjson::Value& value) {
    return !value.IsObject() && !value.IsArray();
}

// A "_:" prefix marks a blank node, so "_:b3" becomes a blank node and "ex:a" an IRI; Value and
// Text both hold the text unchanged.
TTerm NodeTerm(std::string_view text) {
    TTerm term;
    term.Kind = text.starts_with("_:") ? TTermKind::BlankNode : TTermKind::Iri;
    term.Value = text;
    term.Text = text;
    return term;
}

}  // namespace

std::int64_t TJsonLdWalker::WalkAll(const TJsonObjectReader& reader) {
    // Count and depth start over for each walk but FBlankCount does not, so a second walk numbers
    // its blank nodes after the first's.
    FStored = 0;
    FDepth = 0;
    for (const auto& value : reader.Values()) {
        // Top-level values have no subject or predicate, so a scalar there is dropped by
        // AddStatement and a node there is not linked to anything.
        WalkValue({}, {}, *value);
    }
    return FStored;
}

void TJsonLdWalker::WalkValue(const std::string& subject, const std::string& predicate,
                              const rapidjson::Value& value) {
    if (value.IsArray() || value.IsObject()) {
        // The parser reads any depth; the walk stops where its stack would not.
        if (FDepth >= kMaxDepth) {
            throw std::runtime_error("JSON values are nested too deeply");
        }
        ++FDepth;
        // The catch keeps FDepth equal to the number of open containers even when the walk fails
        // part way.
        try {
            WalkContainer(subject, predicate, value);
        } catch (...) {
            --FDepth;
            throw;
        }
        --FDepth;
        return;
    }
    AddStatement(subject, predicate, TextOf(&value), false);
}

void TJsonLdWalker::WalkContainer(const std::string& subject, const std::string& predicate,
                                  const rapidjson::Value& value) {
    if (value.IsArray()) {
        for (const rapidjson::Value& element : value.GetArray()) {
            // Inside a "@graph" array each object is a node of its own: its members are walked
            // under its own subject and nothing links it to the graph's holder.
            if (predicate == "@graph" && element.IsObject()) {
                const std::string node = DetermineSubject(element);
                WalkMembers(node, element);
            } else {
                // Any other element repeats the array's subject and predicate, so ["a","b"] under
                // "p" gives two statements, and nested arrays are flattened the same way.
                WalkValue(subject, predicate, element);
            }
        }
    } else {
        WalkObject(subject, predicate, value);
    }
}

// An object of objects only names its members after the predicate that
// holds it; any other object is a node linked from its parent.
void TJsonLdWalker::WalkObject(const std::string& subject, const std::string& predicate,
                               const rapidjson::Value& object) {
    // An empty object also counts as objects only, so it yields nothing.
    bool objects_only = true;
    for (TMember member = object.MemberBegin(); member != object.MemberEnd(); ++member) {
        objects_only = objects_only && member->value.IsObject();
    }
    if (objects_only) {
        for (TMember member = object.MemberBegin(); member != object.MemberEnd(); ++member) {
            const std::string_view name = NameOf(member->name);
            // Example: {"home": {...}, "work": {...}} held by "address" walks both values under
            // the same subject, with "address_" followed by LocalName of each key as the
            // predicate; "@graph" keeps its name.
            WalkValue(subject,
                      name == "@graph" ? std::string(name) : predicate + "_" + LocalName(name),
                      member->value);
        }
        return;
    }
    // Read before DetermineSubject, because the aliases it sets change which member names the
    // node.
    ReadContext(object);
    std::string node = DetermineSubject(object);
    // Copied at once, because walking the members calls DetermineSubject for nested objects and
    // overwrites FSubjectIsValue.
    bool is_value = FSubjectIsValue;
    WalkMembers(node, object);
    // An object whose one member is a one-element array holding an object with "@id", such as
    // {"p": [{"@id": "x"}]}, is linked to its parent as x instead; only the key "@id" is checked
    // here, not its aliases.
    if (object.MemberCount() == 1) {
        const rapidjson::Value& only = object.MemberBegin()->value;
        if (only.IsArray() && only.Size() == 1 && only[0].IsObject()) {
            if (const rapidjson::Value* id = FindMember(only[0], "@id")) {
                node = TextOf(id);
                is_value = false;
            }
        }
    }
    // A node named by a value key links as a literal: {"@value": "5"} under "age" gives the
    // literal "5", and its own "@value" member is dropped by AddStatement.
    if (!subject.empty() && !predicate.empty()) {
        AddStatement(subject, predicate, node, !is_value);
    }
}

void TJsonLdWalker::WalkMembers(const std::string& subject, const rapidjson::Value& object) {
    for (TMember member = object.MemberBegin(); member != object.MemberEnd(); ++member) {
        const std::string name(NameOf(member->name));
        if (name != "@context") {
            WalkValue(subject, name, member->value);
        }
    }
}

std::string TJsonLdWalker::DetermineSubject(const rapidjson::Value& object) {
    // The order decides between keys: an object with both "id" and "@value" is named by "id" and
    // counts as a node.
    for (const std::string_view name :
         {std::string_view("@id"), std::string_view("id"), std::string_view(FIdAlias),
          std::string_view("@value"), std::string_view("value"), std::string_view(FValueAlias)}) {
        if (const rapidjson::Value* found = FindMember(object, name)) {
            FSubjectIsValue = name == "@value" || name == "value" || name == FValueAlias;
            return TextOf(found);
        }
    }
    FSubjectIsValue = false;
    // Without a naming key, a fresh blank node "_:b0", "_:b1", and so on is made, numbered over
    // the walker's whole life.
    return "_:b" + std::to_string(FBlankCount++);
}

// The aliases change only where an object brings a context of its own.
void TJsonLdWalker::ReadContext(const rapidjson::Value& object) {
    const rapidjson::Value* context = FindMember(object, "@context");
    if (context == nullptr) {
        return;
    }
    // Any "@context" member, even one that is not an object, clears all three aliases first.
    FIdAlias.clear();
    FValueAlias.clear();
    FTypeAlias.clear();
    if (!context->IsObject()) {
        return;
    }
    for (TMember member = context->MemberBegin(); member != context->MemberEnd(); ++member) {
        // Term definitions that are objects or arrays are skipped, so only aliases written as
        // plain scalars are seen.
        if (!HasNoChildren(member->value)) {
            continue;
        }
        const std::string name(NameOf(member->name));
        const std::string text = TextOf(&member->value);
        if (FPrefixes != nullptr) {
            FPrefixes->Set(name, text);
        }
        // When several members name the same keyword, the last one in member order wins.
        if (text == "@id") {
            FIdAlias = name;
        } else if (text == "@value") {
            FValueAlias = name;
        } else if (text == "@type") {
            FTypeAlias = name;
        }
    }
}

bool TJsonLdWalker::IsAlias(const std::string& predicate, const std::string& alias) const {
    return !alias.empty() && predicate == alias;
}

void TJsonLdWalker::AddStatement(const std::string& subject, const std::string& predicate,
                                 const std::string& object, bool is_link) {
    // These predicates only named the subject, so they give no statement of their own.
    if (predicate.empty() || predicate == "@id" || predicate == "id" ||
        IsAlias(predicate, FIdAlias) || predicate == "@value" || predicate == "value" ||
        IsAlias(predicate, FValueAlias)) {
        return;
    }
    std::string value = object;
    const bool is_type =
        predicate == "@type" || predicate == "type" || IsAlias(predicate, FTypeAlias);
    if (is_type) {
        // A type value is replaced by NameOfIri of it and recorded as a class.
        value = NameOfIri(object);
        if (FClassTypes != nullptr) {
            FClassTypes->Add(value);
        }
    } else if (predicate.starts_with("@")) {
        return;
    }
    // The "@" is stripped before storing, so "@type" is stored as the predicate "type".
    const std::string stored = predicate.starts_with("@") ? predicate.substr(1) : predicate;
    TStatement statement;
    statement.Subject = NodeTerm(subject);
    statement.Predicate.Kind = TTermKind::Iri;
    statement.Predicate.Value = stored;
    statement.Predicate.Text = stored;
    if (is_link) {
        // A link goes through NodeTerm, so "_:" text becomes a blank node and anything else an
        // IRI.
        statement.Object = NodeTerm(value);
    } else {
        statement.Object.Kind = TTermKind::Literal;
        statement.Object.Value = value;
        statement.Object.Text = value;
    }
    FSink.AddStatement(statement);
    ++FStored;
}

void TJsonLdRowSink::AddStatement(const TStatement& statement) {
    // Only the Value texts reach the table, with an empty graph and datatype, so term kinds are
    // not kept in the rows.
    FTriples.AddTriple(statement.Subject.Value, statement.Predicate.Value, statement.Object.Value,
                       {}, {});
}

void TJsonLdLoader::LoadFirst() {
    // The sink wraps the table and the walker wraps the sink, so both must exist before LoadNext
    // walks.
    FLineCount = 0;
    FReader = TJsonNodeCache::Get(FFileName);
    FSink = std::make_unique<TJsonLdRowSink>(*FTriples);
    FWalker = std::make_unique<TJsonLdWalker>(*FSink, FPrefixes, FClassTypes);
    LoadNext();
}

void TJsonLdLoader::LoadNext() {
    // Each load replaces the table's rows; the walker is reused, so a reload gives new blank node
    // names.
    FTriples->Clear();
    // The statement count is added to FLineCount, which LoadFirst and Restart zero beforehand.
    FLineCount += FTriples->InBatch([&] { return FWalker->WalkAll(*FReader); });
}

void TJsonLdLoader::Restart() {
    FLineCount = 0;
    LoadNext();
}

std::int64_t ParseJsonLdFile(const std::string& file_name, std::string_view, TStatementSink& sink) {
    // The base argument is ignored; a fresh reader is read in full before the walk, and no
    // prefixes or classes are collected.
    std::unique_ptr<TJsonObjectReader> reader = TJsonFormatDetector::CreateReader(file_name);
    reader->Read();
    return TJsonLdWalker(sink, nullptr, nullptr).WalkAll(*reader);
}

}  // namespace trivanta
