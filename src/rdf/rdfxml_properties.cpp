// Property elements of RDF/XML: resource, literal, rdf:parseType and empty
// property elements, collections and reification.

#include <libxml/c14n.h>
#include <libxml/tree.h>

#include "rdf/iri_resolver.h"
#include "rdf/rdfxml_names.h"
#include "rdf/rdfxml_parser.h"

namespace trivanta {

using namespace rdfxml;

namespace {

bool IsStrictDescendant(const xmlNode* ancestor, const xmlNode* node) {
    for (const xmlNode* up = node != nullptr ? node->parent : nullptr; up != nullptr;
         up = up->parent) {
        if (up == ancestor) {
            return true;
        }
    }
    return false;
}

// Exclusive canonical XML sees only what lies inside the property element.
int IsInsideLiteral(void* property, xmlNodePtr node, xmlNodePtr parent) {
    const bool owned =
        node != nullptr && (node->type == XML_NAMESPACE_DECL || node->type == XML_ATTRIBUTE_NODE);
    const xmlNode* owner = owned ? parent : node;
    const auto* element = static_cast<const xmlNode*>(property);
    if (owner == element) {
        return 0;
    }
    return owner == nullptr ? 0 : (IsStrictDescendant(element, owner) ? 1 : 0);
}

// rdf:parseType="Literal": the content as exclusive canonical XML with comments.
std::string XmlLiteralOf(xmlNode* element) {
    xmlOutputBufferPtr buffer = xmlAllocOutputBuffer(nullptr);
    std::string text;
    if (xmlC14NExecute(element->doc, IsInsideLiteral, element, XML_C14N_EXCLUSIVE_1_0, nullptr, 1,
                       buffer) >= 0) {
        text.assign(reinterpret_cast<const char*>(xmlOutputBufferGetContent(buffer)),
                    xmlOutputBufferGetSize(buffer));
    }
    xmlOutputBufferClose(buffer);
    return text;
}

std::string TextContentOf(const xmlNode* element) {
    std::string text;
    for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
            text.append(Chars(child->content));
        } else if (child->type == XML_ENTITY_REF_NODE) {
            xmlChar* content = xmlNodeGetContent(child);
            text.append(Chars(content));
            xmlFree(content);
        }
    }
    return text;
}

bool HasPropertyAttributes(const xmlNode* element) {
    for (const xmlAttr* attribute = element->properties; attribute != nullptr;
         attribute = attribute->next) {
        if (!IsIgnoredAttribute(attribute) &&
            !IsOneOf(RdfAttributeName(attribute),
                     {"ID", "about", "nodeID", "resource", "parseType", "datatype"})) {
            return true;
        }
    }
    return false;
}

}  // namespace

// "propertyElt": resource, literal, parseType and empty property elements.
void TRdfXmlParser::ReadPropertyElement(_xmlNode* element, const TContext& parent,
                                        const TXNode& subject, int& li_counter, int depth) {
    if (depth >= kMaxDepth) {
        Fail(element, "nesting is too deep");
    }
    const TContext context = ContextOf(element, parent);
    if (element->ns == nullptr) {
        Fail(element, "a property element needs a namespace");
    }
    const std::string_view name = Chars(element->name);
    if (NamespaceOf(element->ns) == kRdf &&
        IsOneOf(name, {"Description", "RDF", "ID", "about", "bagID", "parseType", "resource",
                       "nodeID", "aboutEach", "aboutEachPrefix", "datatype"})) {
        Fail(element, "rdf:" + std::string(name) + " is not a property element");
    }
    TXNode predicate;
    if (IsRdfName(element->ns, element->name, "li")) {
        const std::string number = std::to_string(li_counter++);
        predicate.SetIri(std::string(kRdf) + "_" + number, "rdf:_" + number);
    } else {
        predicate.SetIri(Iri(element->ns, element->name),
                         QualifiedName(element->ns, element->name));
    }
    const xmlAttr* id = FindRdfAttribute(element, "ID");
    const xmlAttr* resource = FindRdfAttribute(element, "resource");
    const xmlAttr* node_id = FindRdfAttribute(element, "nodeID");
    const xmlAttr* parse_type = FindRdfAttribute(element, "parseType");
    const xmlAttr* datatype = FindRdfAttribute(element, "datatype");
    std::string reify_id;
    if (id != nullptr) {
        try {
            reify_id = CheckId(AttributeValue(id), context);
        } catch (TXmlSyntaxError& error) {
            error.Line = xmlGetLineNo(element);
            throw;
        }
    }
    if (resource != nullptr && node_id != nullptr) {
        Fail(element, "rdf:resource and rdf:nodeID exclude each other");
    }
    xmlNode* node_child = nullptr;
    for (xmlNode* child = element->children; child != nullptr; child = child->next) {
        if (IsElement(child)) {
            if (node_child != nullptr && parse_type == nullptr) {
                Fail(child, "a property element holds one node element");
            }
            node_child = node_child == nullptr ? child : node_child;
        }
    }
    TXNode object;
    if (parse_type != nullptr) {
        if (resource != nullptr || node_id != nullptr || datatype != nullptr ||
            HasPropertyAttributes(element)) {
            Fail(element,
                 "rdf:parseType takes no rdf:resource, rdf:nodeID, rdf:datatype or "
                 "property attributes");
        }
        const std::string type = AttributeValue(parse_type);
        if (type == "Resource") {
            NewBlankNode(object, {});
            Emit(subject, predicate, object);
            ReadPropertyElements(element, context, object, depth);
        } else if (type == "Collection") {
            ReadCollection(element, context, subject, predicate, object, depth);
        } else {
            object.Kind = TTermKind::Literal;
            object.Value = XmlLiteralOf(element);
            object.Datatype = std::string(kRdf) + "XMLLiteral";
            object.Text = object.Value;
            Emit(subject, predicate, object);
        }
    } else if (node_child != nullptr) {
        if (resource != nullptr || node_id != nullptr || datatype != nullptr ||
            HasPropertyAttributes(element)) {
            Fail(element, "a property element with a node element takes no other object");
        }
        for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
            if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) &&
                Chars(child->content).find_first_not_of(" \t\r\n") != std::string_view::npos) {
                Fail(element, "a property element holds text or a node element, not both");
            }
        }
        // The statement that refers to the node comes before its own.
        ReadSubjectOf(node_child, ContextOf(node_child, context), object);
        Emit(subject, predicate, object);
        DescribeNode(node_child, context, object, depth + 1);
    } else {
        const std::string text = TextContentOf(element);
        if (!text.empty() || datatype != nullptr ||
            (resource == nullptr && node_id == nullptr && !HasPropertyAttributes(element))) {
            if (resource != nullptr || node_id != nullptr || HasPropertyAttributes(element)) {
                Fail(element,
                     "a literal property element takes no rdf:resource, rdf:nodeID "
                     "or property attributes");
            }
            object.Kind = TTermKind::Literal;
            object.Value = text;
            object.Text = text;
            if (datatype != nullptr) {
                object.Datatype = ResolveIri(context.Base, AttributeValue(datatype));
            } else {
                object.Language = context.Language;
            }
            Emit(subject, predicate, object);
        } else {
            if (resource != nullptr) {
                const std::string value = AttributeValue(resource);
                object.SetIri(ResolveIri(context.Base, value), value);
            } else if (node_id != nullptr) {
                const std::string label = AttributeValue(node_id);
                if (!IsNcName(label)) {
                    Fail(element, "rdf:nodeID \"" + label + "\" is not a name");
                }
                object.Kind = TTermKind::BlankNode;
                object.Value = (label[0] == 'g' || label[0] == 'u' ? "_:u" : "_:") + label;
                object.Text = label;
            } else {
                NewBlankNode(object, {});
            }
            Emit(subject, predicate, object);
            ReadPropertyAttributes(element, context, object, false);
        }
    }
    if (!reify_id.empty()) {
        Reify(reify_id, context, subject, predicate, object);
    }
}

// rdf:parseType="Collection": the node elements as an rdf:first/rdf:rest list.
void TRdfXmlParser::ReadCollection(_xmlNode* element, const TContext& context,
                                   const TXNode& subject, const TXNode& predicate, TXNode& head,
                                   int depth) {
    TXNode list;
    TXNode first;
    first.SetIri(std::string(kRdf) + "first", "rdf:first");
    TXNode rest;
    rest.SetIri(std::string(kRdf) + "rest", "rdf:rest");
    TXNode nil;
    nil.SetIri(std::string(kRdf) + "nil", "rdf:nil");
    bool any = false;
    for (xmlNode* child = element->children; child != nullptr; child = child->next) {
        if (!IsElement(child)) {
            continue;
        }
        TXNode next;
        NewBlankNode(next, "(");
        Emit(any ? list : subject, any ? rest : predicate, next);
        if (!any) {
            head = next;
        }
        list = std::move(next);
        any = true;
        TXNode member;
        ReadSubjectOf(child, ContextOf(child, context), member);
        Emit(list, first, member);
        DescribeNode(child, context, member, depth + 1);
    }
    Emit(any ? list : subject, any ? rest : predicate, nil);
    if (!any) {
        head = nil;
    }
}

// rdf:ID on a property element names the statement itself.
void TRdfXmlParser::Reify(const std::string& id, const TContext&, const TXNode& subject,
                          const TXNode& predicate, const TXNode& object) {
    TXNode statement;
    statement.SetIri(id, id);
    TXNode property;
    TXNode value;
    property.SetIri(std::string(kRdf) + "type", "rdf:type");
    value.SetIri(std::string(kRdf) + "Statement", "rdf:Statement");
    Emit(statement, property, value);
    property.SetIri(std::string(kRdf) + "subject", "rdf:subject");
    Emit(statement, property, subject);
    property.SetIri(std::string(kRdf) + "predicate", "rdf:predicate");
    value.SetIri(predicate.Value, predicate.Text);
    Emit(statement, property, value);
    property.SetIri(std::string(kRdf) + "object", "rdf:object");
    Emit(statement, property, object);
}

}  // namespace trivanta
