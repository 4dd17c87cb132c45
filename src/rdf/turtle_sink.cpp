/*
 * Turns the parser's statements into rows of the triple table, folding blank-node property lists
 * and collections into the subject that refers to them. AddStatement asks FindOpenNode which open
 * block the statement's subject belongs to, derives the row's subject, predicate name and
 * predicate IRI path, then either pushes a new open block for a "[" or "(" object or hands the row
 * to StoreRow. FOpen is a stack kept across calls, so statements must arrive in the parser's
 * order, each nested block right after the statement that opened it.
 */
#include "rdf/turtle_sink.h"

namespace trivanta {
namespace {

// Compared with the predicate's resolved Value, never its written text, to walk a collection cell
// by cell.
constexpr std::string_view kRdfFirst = "http://www.w3.org/1999/02/22-rdf-syntax-ns#first";
constexpr std::string_view kRdfRest = "http://www.w3.org/1999/02/22-rdf-syntax-ns#rest";

// The parser marks the nodes it made for "[ ... ]" and "( ... )".
bool OpensPropertyList(const TTerm& term) {
    // Only the exact text "[" matches, so an empty "[]" is not opened and is stored as an ordinary
    // object.
    return term.IsBlank() && term.Text == "[";
}
bool IsCollectionNode(const TTerm& term) {
    return term.IsBlank() && term.Text == "(";
}

}  // namespace

void TTurtleRowSink::AddPrefix(std::string_view name, std::string_view iri) {
    // A prefix with an empty name is not recorded.
    if (!name.empty()) {
        FPrefixes.Set(name, iri);
    }
}

// Statements inside a block follow the statement that opened it, so the open
// blocks form a stack: a statement about anything else closes the inner ones.
TTurtleRowSink::TOpenNode* TTurtleRowSink::FindOpenNode(const TTerm& subject) {
    // Any named subject closes every open block.
    if (!OpensPropertyList(subject) && !IsCollectionNode(subject)) {
        FOpen.clear();
        return nullptr;
    }
    // For example, after `s ex:a [ ex:b [ ex:c 1 ] ; ex:d 2 ]`, the statement about the outer node
    // with ex:d pops the inner block. A label found nowhere empties the stack, and the statement
    // keeps its generated label as subject.
    while (!FOpen.empty() && FOpen.back().Label != subject.Value) {
        FOpen.pop_back();
    }
    return FOpen.empty() ? nullptr : &FOpen.back();
}

void TTurtleRowSink::AddStatement(const TStatement& statement) {
    const TTerm& object = statement.Object;
    TOpenNode* open = FindOpenNode(statement.Subject);
    std::string subject;
    std::string predicate;
    std::string predicate_iri;
    bool lists_classes = false;
    // In a collection, rdf:rest moves Label to the next cell so its rdf:first finds this entry; a
    // rest that is not a collection node (rdf:nil) ends it. Other predicates on a cell are
    // dropped.
    if (open != nullptr && open->IsCollection) {
        if (statement.Predicate.Value == kRdfRest) {
            if (IsCollectionNode(object)) {
                open->Label = object.Value;
            } else {
                FOpen.pop_back();
            }
            return;
        }
        if (statement.Predicate.Value != kRdfFirst) {
            return;
        }
        subject = open->Subject;
        predicate = open->Predicate;
        predicate_iri = open->PredicateIri;
        lists_classes = open->ListsClasses;
    } else {
        // Nesting joins names and IRIs: under "ex_address", ex:city gives "ex_address_ex_city",
        // and the IRI path is joined by a space.
        const std::string local = LocalName(statement.Predicate.Text);
        lists_classes = local == "a" || local == "type";
        subject = open != nullptr ? open->Subject : std::string(statement.Subject.Value);
        predicate = open != nullptr ? open->Predicate + "_" + local : local;
        predicate_iri = std::string(statement.Predicate.Value);
        if (open != nullptr) {
            predicate_iri.insert(0, open->PredicateIri + " ");
        }
    }
    // The linking statement is not stored; the pushed block carries the subject and name prefix to
    // its own statements.
    if (OpensPropertyList(object)) {
        FOpen.push_back(
            TOpenNode{std::string(object.Value), subject, predicate, predicate_iri, false, false});
        return;
    }
    if (IsCollectionNode(object)) {
        FOpen.push_back(TOpenNode{std::string(object.Value), subject, predicate, predicate_iri,
                                  true, lists_classes});
        return;
    }
    StoreRow(subject, predicate, predicate_iri, lists_classes, object);
}

void TTurtleRowSink::StoreRow(std::string_view subject, std::string_view predicate,
                              std::string_view predicate_iri, bool lists_classes,
                              const TTerm& object) {
    // FPredicate and FObject are reused buffers that each row overwrites.
    FPredicate.assign(predicate);
    std::string_view datatype;
    if (object.IsLiteral()) {
        FObject.assign(object.Value);
        // A tagged literal under rdfs_label becomes rdfs_label_en, with "en" also stored as its
        // datatype.
        if (!object.Language.empty()) {
            FPredicate += '_';
            FPredicate += object.Language;
            datatype = object.Language;
        } else if (const std::size_t caret = object.Text.rfind("^^"); caret != std::string::npos) {
            datatype = StripAngle(object.Text.substr(caret + 2));
        }
    } else if (object.IsIri() && !object.Text.starts_with("<") && object.Text != "()") {
        FObject.assign(object.Text);  // a prefixed name stays as written
    } else {
        FObject.assign(object.Value);
    }
    if (lists_classes) {
        // A literal class keeps its written text, quotes included.
        if (object.IsLiteral()) {
            FObject.assign(object.Text);
        }
        FClassTypes.Add(StripAngle(FObject));
    }
    FTriples.AddTriple(subject, FPredicate, FObject, {}, datatype, predicate_iri);
    ++FRows;
}

}  // namespace trivanta
