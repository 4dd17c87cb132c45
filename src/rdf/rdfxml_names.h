#pragma once

#include <libxml/tree.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "rdf/pn_chars.h"

// Names and attributes of RDF/XML as libxml2 gives them, shared by the
// parser's node and property halves.
namespace trivanta::rdfxml {

inline constexpr std::string_view kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
inline constexpr std::string_view kXmlNs = "http://www.w3.org/XML/1998/namespace";

struct TXmlSyntaxError {
    std::string Message;
    long Line = 0;
};

[[noreturn]] inline void Fail(const xmlNode* node, std::string message) {
    throw TXmlSyntaxError{std::move(message), node != nullptr ? xmlGetLineNo(node) : 0};
}

inline std::string_view Chars(const xmlChar* text) {
    return text == nullptr ? std::string_view{} : reinterpret_cast<const char*>(text);
}

inline std::string_view NamespaceOf(const xmlNs* ns) {
    return ns == nullptr ? std::string_view{} : Chars(ns->href);
}

inline bool IsRdfName(const xmlNs* ns, const xmlChar* name, std::string_view local) {
    return NamespaceOf(ns) == kRdf && Chars(name) == local;
}

inline std::string Iri(const xmlNs* ns, const xmlChar* name) {
    return std::string(NamespaceOf(ns)) + std::string(Chars(name));
}

inline std::string QualifiedName(const xmlNs* ns, const xmlChar* name) {
    if (ns == nullptr || ns->prefix == nullptr) {
        return std::string(Chars(name));
    }
    return std::string(Chars(ns->prefix)) + ":" + std::string(Chars(name));
}

inline std::string AttributeValue(const xmlAttr* attribute) {
    xmlChar* value = xmlNodeListGetString(attribute->doc, attribute->children, 1);
    std::string result(Chars(value));
    xmlFree(value);
    return result;
}

// The rdf: name an attribute stands for: qualified with the RDF namespace,
// or one of the old unqualified forms; empty for any other attribute.
inline std::string_view RdfAttributeName(const xmlAttr* attribute) {
    const std::string_view name = Chars(attribute->name);
    if (NamespaceOf(attribute->ns) == kRdf) {
        return name;
    }
    if (attribute->ns == nullptr &&
        (name == "about" || name == "ID" || name == "resource" || name == "parseType" ||
         name == "type" || name == "nodeID" || name == "datatype")) {
        return name;
    }
    return {};
}

// Attributes that describe nothing: the xml: ones and unqualified names.
inline bool IsIgnoredAttribute(const xmlAttr* attribute) {
    if (NamespaceOf(attribute->ns) == kXmlNs) {
        return true;
    }
    return attribute->ns == nullptr && RdfAttributeName(attribute).empty();
}

inline const xmlAttr* FindRdfAttribute(const xmlNode* element, std::string_view name) {
    for (const xmlAttr* attribute = element->properties; attribute != nullptr;
         attribute = attribute->next) {
        if (RdfAttributeName(attribute) == name) {
            return attribute;
        }
    }
    return nullptr;
}

inline bool IsElement(const xmlNode* node) {
    return node->type == XML_ELEMENT_NODE;
}

inline bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    for (const std::string_view candidate : names) {
        if (candidate == name) {
            return true;
        }
    }
    return false;
}

// "NCName": an XML name without colons, as rdf:ID and rdf:nodeID need. Its
// character classes are those of the Turtle names.
inline bool IsNcName(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = 0;
        const std::size_t length = DecodeUtf8(text, pos, c);
        if (length == 0 || !(pos == 0 ? IsPnCharsU(c) : IsPnChars(c) || c == '.')) {
            return false;
        }
        pos += length;
    }
    return true;
}

}  // namespace trivanta::rdfxml
