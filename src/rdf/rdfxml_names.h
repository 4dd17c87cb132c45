#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "rdf/pn_chars.h"
#include "rdf/rdfxml_tree.h"

// Names and attributes of RDF/XML in the description trees, shared by the
// parser's node and property halves and the XML literal writer.
namespace trivanta::rdfxml {

inline constexpr std::string_view kRdfType = "http://www.w3.org/1999/02/22-rdf-syntax-ns#type";
inline constexpr std::string_view kRdfFirst = "http://www.w3.org/1999/02/22-rdf-syntax-ns#first";
inline constexpr std::string_view kRdfRest = "http://www.w3.org/1999/02/22-rdf-syntax-ns#rest";
inline constexpr std::string_view kRdfNil = "http://www.w3.org/1999/02/22-rdf-syntax-ns#nil";
inline constexpr std::string_view kRdfXmlLiteral =
    "http://www.w3.org/1999/02/22-rdf-syntax-ns#XMLLiteral";

struct TXmlSyntaxError {
    std::string Message;
    long Line = 0;
};

[[noreturn]] inline void Fail(const TXmlNode* node, std::string message) {
    throw TXmlSyntaxError{std::move(message), node != nullptr ? node->Line : 0};
}

inline bool IsRdfName(const TXmlName& name, std::string_view local) {
    return name.Space == TXmlSpace::Rdf && name.Local() == local;
}

// The rdf: name an attribute stands for: qualified with the RDF namespace,
// or one of the old unqualified forms; empty for any other attribute.
inline std::string_view RdfAttributeName(const TXmlAttribute& attribute) {
    const std::string_view name = attribute.Name.Local();
    if (attribute.Name.Space == TXmlSpace::Rdf) {
        return name;
    }
    if (attribute.Name.Space == TXmlSpace::None &&
        (name == "about" || name == "ID" || name == "resource" || name == "parseType" ||
         name == "type" || name == "nodeID" || name == "datatype")) {
        return name;
    }
    return {};
}

// Attributes that describe nothing: the xml: ones and unqualified names.
inline bool IsIgnoredAttribute(const TXmlAttribute& attribute) {
    return attribute.Name.Space == TXmlSpace::Xml ||
           (attribute.Name.Space == TXmlSpace::None && RdfAttributeName(attribute).empty());
}

// The syntax attributes of an element, found in one pass; the first of
// two spellings wins.
struct TSyntaxAttributes {
    const TXmlAttribute* Id = nullptr;
    const TXmlAttribute* About = nullptr;
    const TXmlAttribute* NodeId = nullptr;
    const TXmlAttribute* Resource = nullptr;
    const TXmlAttribute* ParseType = nullptr;
    const TXmlAttribute* Datatype = nullptr;
    bool PropertyAttributes = false;  // any attribute that is a property
};

inline TSyntaxAttributes SyntaxAttributesOf(const TXmlNode* element) {
    TSyntaxAttributes found;
    for (const TXmlAttribute& attribute : *element) {
        const std::string_view name = RdfAttributeName(attribute);
        const TXmlAttribute** slot = name == "ID"          ? &found.Id
                                     : name == "about"     ? &found.About
                                     : name == "nodeID"    ? &found.NodeId
                                     : name == "resource"  ? &found.Resource
                                     : name == "parseType" ? &found.ParseType
                                     : name == "datatype"  ? &found.Datatype
                                                           : nullptr;
        if (slot != nullptr) {
            *slot = *slot == nullptr ? &attribute : *slot;
        } else if (!IsIgnoredAttribute(attribute)) {
            found.PropertyAttributes = true;
        }
    }
    return found;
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

// rdf:parseType="Literal": the content of the element as exclusive
// canonical XML with comments.
std::string CanonicalContent(const TXmlNode* element);

}  // namespace trivanta::rdfxml
