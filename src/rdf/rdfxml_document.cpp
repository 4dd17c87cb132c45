// Descriptions of a document libxml2 has parsed whole (the document cache):
// each is copied into the same small tree the stream builds, so one grammar
// reads both.

#include <libxml/tree.h>

#include "rdf/rdfxml_tree.h"

namespace trivanta::rdfxml {
namespace {

std::string_view View(const xmlChar* text) {
    // libxml2 may give null for absent text; it becomes an empty view here.
    return text == nullptr ? std::string_view{} : reinterpret_cast<const char*>(text);
}

std::string_view NamespaceOf(const xmlNs* ns) {
    return ns == nullptr ? std::string_view{} : View(ns->href);
}

std::string_view PrefixOf(const xmlNs* ns) {
    return ns == nullptr ? std::string_view{} : View(ns->prefix);
}

bool IsRdfRoot(const xmlNode* root) {
    return NamespaceOf(root->ns) == kRdf && View(root->name) == "RDF";
}

std::string_view CopyContent(TXmlArena& arena, const xmlNode* node) {
    xmlChar* content = xmlNodeGetContent(node);
    const std::string_view copy = arena.Copy(View(content));
    xmlFree(content);
    return copy;
}

}  // namespace

// Returns -1 when there is no document or root. Under an rdf:RDF root it returns the number of
// child elements. Otherwise it returns 1, since the root itself is then the one description.
std::int64_t TXmlDescriptions::TopElementCount() const {
    const xmlNode* root = FDocument != nullptr ? xmlDocGetRootElement(FDocument) : nullptr;
    if (root == nullptr) {
        return -1;
    }
    return IsRdfRoot(root)
               ? static_cast<std::int64_t>(xmlChildElementCount(const_cast<xmlNode*>(root)))
               : 1;
}

const TXmlNode* TXmlDescriptions::NextOfDocument() {
    // Each call reuses the FNodes arena, so the tree returned by the previous call is released
    // here.
    FNodes.Clear();
    if (!FDocumentStarted) {
        FDocumentStarted = true;
        const xmlNode* root = xmlDocGetRootElement(FDocument);
        if (root == nullptr) {
            return nullptr;
        }
        // The first call copies the document element alone into FRootNodes and records its
        // namespace declarations. The default declaration is recorded under the name "xmlns".
        FRoot = CopyTree(root, nullptr, FRootNodes);
        for (const xmlNs* ns = root->nsDef; ns != nullptr; ns = ns->next) {
            FRootNamespaces.emplace_back(ns->prefix != nullptr ? View(ns->prefix) : "xmlns",
                                         View(ns->href));
        }
        FSingleNode = !IsRdfRoot(root);
        // A root other than rdf:RDF is itself the only description; otherwise the descriptions are
        // the root's child elements.
        FNextChild = FSingleNode ? root : root->children;
    }
    // Text, comments and any other non-element nodes between descriptions are skipped.
    while (FNextChild != nullptr && FNextChild->type != XML_ELEMENT_NODE) {
        FNextChild = FNextChild->next;
    }
    if (FNextChild == nullptr) {
        return nullptr;
    }
    const xmlNode* element = FNextChild;
    // In single-node mode the next call finds nothing and returns null.
    FNextChild = FSingleNode ? nullptr : FNextChild->next;
    return CopyTree(element, nullptr, FNodes);
}

// Element, text, comment and instruction nodes; entity references stand
// for their text.
TXmlNode* TXmlDescriptions::CopyTree(const _xmlNode* node, TXmlNode* parent, TXmlArena& arena) {
    // Nodes are constructed in place in arena memory.
    auto* copy = new (arena.New<TXmlNode>()) TXmlNode;
    copy->Parent = parent;
    copy->Line = xmlGetLineNo(node);
    switch (node->type) {
        case XML_ELEMENT_NODE:
            break;
        case XML_COMMENT_NODE:
            copy->Kind = TXmlNodeKind::Comment;
            copy->Text = arena.Copy(View(node->content));
            return copy;
        case XML_PI_NODE:
            copy->Kind = TXmlNodeKind::Instruction;
            copy->Name.Iri = arena.Copy(View(node->name));
            copy->Text = arena.Copy(View(node->content));
            return copy;
        case XML_ENTITY_REF_NODE:
            copy->Kind = TXmlNodeKind::Text;
            copy->Text = CopyContent(arena, node);
            return copy;
        // Text and CDATA sections land here as plain text nodes.
        default:
            copy->Kind = TXmlNodeKind::Text;
            copy->Text = arena.Copy(View(node->content));
            return copy;
    }
    copy->Name = Name(arena, NamespaceOf(node->ns), PrefixOf(node->ns), View(node->name));
    // Attributes are counted first so that their array is allocated once, at its final size.
    std::uint32_t count = 0;
    for (const xmlAttr* attribute = node->properties; attribute != nullptr;
         attribute = attribute->next) {
        ++count;
    }
    auto* attributes = arena.New<TXmlAttribute>(count);
    count = 0;
    for (const xmlAttr* attribute = node->properties; attribute != nullptr;
         attribute = attribute->next, ++count) {
        attributes[count].Name =
            Name(arena, NamespaceOf(attribute->ns), PrefixOf(attribute->ns), View(attribute->name));
        // Flags any element that carries an attribute in the xml namespace.
        copy->XmlAttributes |= attributes[count].Name.Space == TXmlSpace::Xml;
        // The last argument asks libxml2 to substitute entity references in the value.
        xmlChar* value = xmlNodeListGetString(attribute->doc, attribute->children, 1);
        attributes[count].Value = arena.Copy(View(value));
        xmlFree(value);
    }
    copy->Attributes = attributes;
    copy->AttributeCount = count;
    // Only the root copy in FRootNodes is left without children. A description copied into FNodes
    // also has a null parent, but it keeps its subtree.
    if (parent == nullptr && &arena == &FRootNodes) {
        return copy;  // the document element alone
    }
    for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
        // Node types not listed here, such as DTD or declaration nodes, are left out of the tree.
        const bool kept = child->type == XML_ELEMENT_NODE || child->type == XML_TEXT_NODE ||
                          child->type == XML_CDATA_SECTION_NODE ||
                          child->type == XML_COMMENT_NODE || child->type == XML_PI_NODE ||
                          child->type == XML_ENTITY_REF_NODE;
        if (!kept) {
            continue;
        }
        TXmlNode* copied = CopyTree(child, copy, arena);
        (copy->LastChild != nullptr ? copy->LastChild->Next : copy->FirstChild) = copied;
        copy->LastChild = copied;
    }
    return copy;
}

}  // namespace trivanta::rdfxml
