// Property elements of RDF/XML: resource, literal, rdf:parseType and empty
// property elements, collections and reification.

#include <string>

#include "rdf/iri_resolver.h"
#include "rdf/rdfxml_names.h"
#include "rdf/rdfxml_parser.h"

namespace trivanta {

using namespace rdfxml;

namespace {

// Empty text also counts as blank, since find_first_not_of then finds nothing.
bool IsBlankText(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The value is the IRI and the display text is the name as written; the datatype and language stay
// empty.
TTerm IriTerm(std::string_view iri, std::string_view text) {
    return TTerm{TTermKind::Iri, iri, {}, {}, text};
}

}  // namespace

// "propertyElt": resource, literal, parseType and empty property elements.
void TRdfXmlParser::ReadPropertyElement(const TNode* element, const TContext& parent,
                                        const TTerm& subject, int& li_counter, int depth) {
    // Nested node elements are read at depth + 1, so this bounds how deep descriptions may nest.
    if (depth >= kMaxDepth) {
        Fail(element, "nesting is too deep");
    }
    const TContext context = ContextOf(element, parent);
    const TXmlName& name = element->Name;
    if (name.Space == TXmlSpace::None) {
        Fail(element, "a property element needs a namespace");
    }
    // These rdf: names belong to the syntax or to node elements, so they can never be predicates;
    // rdf:type or rdf:_1 pass.
    if (name.Space == TXmlSpace::Rdf &&
        IsOneOf(name.Local(), {"Description", "RDF", "ID", "about", "bagID", "parseType",
                               "resource", "nodeID", "aboutEach", "aboutEachPrefix", "datatype"})) {
        Fail(element, "rdf:" + std::string(name.Local()) + " is not a property element");
    }
    TTerm predicate = IriTerm(name.Iri, name.Qualified);
    // The counter is shared through the reference. Post-increment means a counter of 1 yields
    // rdf:_1 and leaves 2 for the next rdf:li.
    if (IsRdfName(name, "li")) {
        const std::string number = "_" + std::to_string(li_counter++);
        predicate = IriTerm(FScratch.Join(kRdf, number), FScratch.Join("rdf:", number));
    }
    const TSyntaxAttributes syntax = SyntaxAttributesOf(element);
    std::string_view reify_id;
    if (syntax.Id != nullptr) {
        try {
            // CheckId's error is given this element's line before it is rethrown.
            reify_id = CheckId(syntax.Id->Value, context);
        } catch (TXmlSyntaxError& error) {
            error.Line = element->Line;
            throw;
        }
    }
    // The object's statement is emitted first, so the four reification statements follow the one
    // they describe.
    const TTerm object = ReadPropertyObject(element, syntax, context, subject, predicate, depth);
    if (!reify_id.empty()) {
        Reify(reify_id, subject, predicate, object);
    }
}

TTerm TRdfXmlParser::ReadPropertyObject(const TNode* element, const TSyntaxAttributes& syntax,
                                        const TContext& context, const TTerm& subject,
                                        const TTerm& predicate, int depth) {
    const TXmlAttribute* resource = syntax.Resource;
    const TXmlAttribute* node_id = syntax.NodeId;
    const TXmlAttribute* parse_type = syntax.ParseType;
    const TXmlAttribute* datatype = syntax.Datatype;
    if (resource != nullptr && node_id != nullptr) {
        Fail(element, "rdf:resource and rdf:nodeID exclude each other");
    }
    const TNode* node_child = nullptr;
    // Only element children count here. Without rdf:parseType a second element fails; with it any
    // number may follow, and node_child keeps the first.
    for (const TNode* child = element->FirstChild; child != nullptr; child = child->Next) {
        if (child->IsElement()) {
            if (node_child != nullptr && parse_type == nullptr) {
                Fail(child, "a property element holds one node element");
            }
            node_child = node_child == nullptr ? child : node_child;
        }
    }
    // Each of these names an object or a datatype, which clashes with both rdf:parseType and a
    // node element.
    const bool other_object = resource != nullptr || node_id != nullptr || datatype != nullptr ||
                              syntax.PropertyAttributes;
    if (parse_type != nullptr) {
        if (other_object) {
            Fail(element,
                 "rdf:parseType takes no rdf:resource, rdf:nodeID, rdf:datatype or "
                 "property attributes");
        }
        // A new blank node becomes the object, and the element's children are read as that node's
        // properties.
        if (parse_type->Value == "Resource") {
            const TTerm object = NewBlankNode({});
            Emit(subject, predicate, object);
            ReadPropertyElements(element, context, object, depth);
            return object;
        }
        if (parse_type->Value == "Collection") {
            return ReadCollection(element, context, subject, predicate, depth);
        }
        // Every other value, Literal or not, makes an XML literal from the canonical content, and
        // FScratch.Copy gives that text lasting storage.
        const std::string_view literal = FScratch.Copy(CanonicalContent(element));
        const TTerm object{TTermKind::Literal, literal, kRdfXmlLiteral, {}, literal};
        Emit(subject, predicate, object);
        return object;
    }
    if (node_child != nullptr) {
        if (other_object) {
            Fail(element, "a property element with a node element takes no other object");
        }
        // Whitespace around the node element, such as indentation, is allowed; any other text
        // fails.
        for (const TNode* child = element->FirstChild; child != nullptr; child = child->Next) {
            if (child->Kind == TXmlNodeKind::Text && !IsBlankText(child->Text)) {
                Fail(element, "a property element holds text or a node element, not both");
            }
        }
        // The statement that refers to the node comes before its own.
        const TContext node_context = ContextOf(node_child, context);
        // The subject is read before any of the node's properties, and the node is described one
        // level deeper.
        const TTerm object = ReadSubjectOf(node_child, node_context);
        Emit(subject, predicate, object);
        DescribeNode(node_child, node_context, object, depth + 1);
        return object;
    }
    return ReadEmptyProperty(element, syntax, context, subject, predicate);
}

// A literal property element, or an empty one whose object is a resource,
// a node label or a new blank node described by the property attributes.
TTerm TRdfXmlParser::ReadEmptyProperty(const TNode* element, const TSyntaxAttributes& syntax,
                                       const TContext& context, const TTerm& subject,
                                       const TTerm& predicate) {
    const TXmlAttribute* resource = syntax.Resource;
    const TXmlAttribute* node_id = syntax.NodeId;
    const TXmlAttribute* datatype = syntax.Datatype;
    std::string_view text;
    const TNode* first = element->FirstChild;
    // A single text child is used in place. Otherwise the text children are joined, skipping
    // comments and instructions, and the result is copied into FScratch so the view outlives
    // joined.
    if (first != nullptr && first->Next == nullptr && first->Kind == TXmlNodeKind::Text) {
        text = first->Text;
    } else {
        std::string joined;
        for (const TNode* child = first; child != nullptr; child = child->Next) {
            if (child->Kind == TXmlNodeKind::Text) {
                joined.append(child->Text);
            }
        }
        text = FScratch.Copy(joined);
    }
    const bool attributes = syntax.PropertyAttributes;
    // The element is a literal when it has text, a datatype, or nothing else naming an object. For
    // example, <p/> gives the empty literal, <p rdf:resource="x"/> gives an IRI, and <p ex:a="1"/>
    // gives a blank node.
    if (!text.empty() || datatype != nullptr ||
        (resource == nullptr && node_id == nullptr && !attributes)) {
        if (resource != nullptr || node_id != nullptr || attributes) {
            Fail(element,
                 "a literal property element takes no rdf:resource, rdf:nodeID "
                 "or property attributes");
        }
        TTerm object{TTermKind::Literal, text, {}, {}, text};
        if (datatype != nullptr) {
            // The datatype IRI is resolved against the base. The in-scope language applies only to
            // untyped literals.
            object.Datatype = Resolve(context.Base, datatype->Value);
        } else {
            object.Language = context.Language;
        }
        Emit(subject, predicate, object);
        return object;
    }
    TTerm object;
    if (resource != nullptr) {
        // The value is resolved against the base, while the text keeps the attribute as written.
        object = IriTerm(Resolve(context.Base, resource->Value), resource->Value);
    } else if (node_id != nullptr) {
        if (!IsNcName(node_id->Value)) {
            Fail(element, "rdf:nodeID \"" + std::string(node_id->Value) + "\" is not a name");
        }
        object = NodeIdTerm(node_id->Value);
    } else {
        object = NewBlankNode({});
    }
    Emit(subject, predicate, object);
    // The property attributes describe the object, whether it is an IRI, a node label or a new
    // blank node.
    ReadPropertyAttributes(element, context, object, false);
    return object;
}

// rdf:parseType="Collection": the node elements as an rdf:first/rdf:rest
// list; the list's head, or rdf:nil, is the object.
TTerm TRdfXmlParser::ReadCollection(const TNode* element, const TContext& context,
                                    const TTerm& subject, const TTerm& predicate, int depth) {
    const TTerm first = IriTerm(kRdfFirst, "rdf:first");
    const TTerm rest = IriTerm(kRdfRest, "rdf:rest");
    TTerm head;
    TTerm list;
    // Each element child gets a new list node. The first is linked from subject by predicate, and
    // each later one by rdf:rest from the node before it. Members a and b give subject p _:1, _:1
    // first a, _:1 rest _:2, _:2 first b, _:2 rest nil, and the result is _:1.
    for (const TNode* child = element->FirstChild; child != nullptr; child = child->Next) {
        if (!child->IsElement()) {
            continue;
        }
        const TTerm next = NewBlankNode("(");
        const bool any = head.Kind != TTermKind::None;
        Emit(any ? list : subject, any ? rest : predicate, next);
        if (!any) {
            head = next;
        }
        list = next;
        const TContext member_context = ContextOf(child, context);
        const TTerm member = ReadSubjectOf(child, member_context);
        // The member's rdf:first comes before the member's own statements.
        Emit(list, first, member);
        DescribeNode(child, member_context, member, depth + 1);
    }
    const TTerm nil = IriTerm(kRdfNil, "rdf:nil");
    const bool any = head.Kind != TTermKind::None;
    // An empty collection links subject straight to rdf:nil, which then becomes the object.
    Emit(any ? list : subject, any ? rest : predicate, nil);
    return any ? head : nil;
}

// rdf:ID on a property element names the statement itself.
void TRdfXmlParser::Reify(std::string_view id, const TTerm& subject, const TTerm& predicate,
                          const TTerm& object) {
    // The id serves as both the IRI and the text of the statement term. The predicate is copied as
    // a plain IRI term.
    const TTerm statement = IriTerm(id, id);
    Emit(statement, IriTerm(kRdfType, "rdf:type"),
         IriTerm(FScratch.Join(kRdf, "Statement"), "rdf:Statement"));
    Emit(statement, IriTerm(FScratch.Join(kRdf, "subject"), "rdf:subject"), subject);
    Emit(statement, IriTerm(FScratch.Join(kRdf, "predicate"), "rdf:predicate"),
         IriTerm(predicate.Value, predicate.Text));
    Emit(statement, IriTerm(FScratch.Join(kRdf, "object"), "rdf:object"), object);
}

}  // namespace trivanta
