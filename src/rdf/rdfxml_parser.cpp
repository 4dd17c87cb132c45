#include "rdf/rdfxml_parser.h"

#include <fcntl.h>
#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlreader.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>

#include "rdf/iri_resolver.h"
#include "rdf/pn_chars.h"

namespace trivanta {
namespace {

constexpr std::string_view kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr std::string_view kXmlNs = "http://www.w3.org/XML/1998/namespace";

struct TXmlSyntaxError {
    std::string Message;
    long Line = 0;
};

[[noreturn]] void Fail(const xmlNode* node, std::string message) {
    throw TXmlSyntaxError{std::move(message), node != nullptr ? xmlGetLineNo(node) : 0};
}

std::string_view Chars(const xmlChar* text) {
    return text == nullptr ? std::string_view{} : reinterpret_cast<const char*>(text);
}

std::string_view NamespaceOf(const xmlNs* ns) {
    return ns == nullptr ? std::string_view{} : Chars(ns->href);
}

bool IsRdfName(const xmlNs* ns, const xmlChar* name, std::string_view local) {
    return NamespaceOf(ns) == kRdf && Chars(name) == local;
}

std::string Iri(const xmlNs* ns, const xmlChar* name) {
    return std::string(NamespaceOf(ns)) + std::string(Chars(name));
}

std::string QualifiedName(const xmlNs* ns, const xmlChar* name) {
    if (ns == nullptr || ns->prefix == nullptr) {
        return std::string(Chars(name));
    }
    return std::string(Chars(ns->prefix)) + ":" + std::string(Chars(name));
}

std::string AttributeValue(const xmlAttr* attribute) {
    xmlChar* value = xmlNodeListGetString(attribute->doc, attribute->children, 1);
    std::string result(Chars(value));
    xmlFree(value);
    return result;
}

// The rdf: name an attribute stands for: qualified with the RDF namespace,
// or one of the old unqualified forms; empty for any other attribute.
std::string_view RdfAttributeName(const xmlAttr* attribute) {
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
bool IsIgnoredAttribute(const xmlAttr* attribute) {
    if (NamespaceOf(attribute->ns) == kXmlNs) {
        return true;
    }
    return attribute->ns == nullptr && RdfAttributeName(attribute).empty();
}

const xmlAttr* FindRdfAttribute(const xmlNode* element, std::string_view name) {
    for (const xmlAttr* attribute = element->properties; attribute != nullptr;
         attribute = attribute->next) {
        if (RdfAttributeName(attribute) == name) {
            return attribute;
        }
    }
    return nullptr;
}

bool IsElement(const xmlNode* node) {
    return node->type == XML_ELEMENT_NODE;
}

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    for (const std::string_view candidate : names) {
        if (candidate == name) {
            return true;
        }
    }
    return false;
}

// "NCName": an XML name without colons, as rdf:ID and rdf:nodeID need. Its
// character classes are those of the Turtle names.
bool IsNcName(std::string_view text) {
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

// Documents are handed to libxml2 as bytes, so no entity, external DTD or
// document is ever opened by name.
xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) {
    return nullptr;
}

int ReadFromHandle(void* context, char* buffer, int length) {
    const int handle = *static_cast<int*>(context);
    ssize_t got;
    do {
        got = ::read(handle, buffer, static_cast<std::size_t>(length));
    } while (got < 0 && errno == EINTR);
    return static_cast<int>(got);
}

int CloseHandle(void* context) {
    auto* handle = static_cast<int*>(context);
    ::close(*handle);
    delete handle;
    return 0;
}

void SilentErrors(void*, xmlErrorPtr) {}

void SilentGenericError(void*, const char*, ...) {}

std::string ReaderError(const std::string& file_name) {
    const xmlError* error = xmlGetLastError();
    std::string message = error != nullptr && error->message != nullptr
                              ? std::string(error->message)
                              : std::string("not well-formed XML");
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
        message.pop_back();
    }
    const int line = error != nullptr ? error->line : 0;
    return file_name + ":" + std::to_string(line) + ": " + message;
}

}  // namespace

struct TRdfXmlParser::TXNode {
    TTermKind Kind = TTermKind::None;
    std::string Value;
    std::string Datatype;
    std::string Language;
    std::string Text;

    TTerm Term() const { return TTerm{Kind, Value, Datatype, Language, Text}; }
    void SetIri(std::string iri, std::string text) {
        Kind = TTermKind::Iri;
        Value = std::move(iri);
        Datatype.clear();
        Language.clear();
        Text = std::move(text);
    }
};

int RdfXmlParseOptions() {
    static const bool installed = [] {
        xmlSetExternalEntityLoader(RefuseExternalEntity);
        // Failures come back as results and messages; nothing goes to stderr.
        xmlSetGenericErrorFunc(nullptr, SilentGenericError);
        return true;
    }();
    (void)installed;
    return XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR;
}

TRdfXmlParser::~TRdfXmlParser() {
    CloseInput();
}

void TRdfXmlParser::CloseInput() {
    if (FReader != nullptr) {
        xmlFreeTextReader(FReader);
        FReader = nullptr;
    }
    FDocument = nullptr;
}

void TRdfXmlParser::OpenDocument(_xmlDoc* document, std::string file_name) {
    CloseInput();
    FDocument = document;
    FFileName = std::move(file_name);
    Restart();
}

void TRdfXmlParser::OpenFile(const std::string& file_name) {
    CloseInput();
    FText.clear();
    FFileName = file_name;
    Restart();
}

void TRdfXmlParser::OpenText(std::string_view text, std::string file_name) {
    CloseInput();
    FText = std::string(text);
    FFileName = std::move(file_name);
    if (FFileName.empty()) {
        FFileName = "text";
    }
    Restart();
}

void TRdfXmlParser::Restart() {
    FStarted = false;
    FPending = false;
    FFinished = false;
    FSkipSubtree = false;
    FSingleNode = false;
    FNextChild = nullptr;
    FIds.clear();
    FBlankCount = 0;
    FEmitted = 0;
    if (FDocument != nullptr) {
        return;
    }
    if (FReader != nullptr) {
        xmlFreeTextReader(FReader);
    }
    xmlResetLastError();
    if (!FText.empty() || FFileName == "text") {
        FReader = xmlReaderForMemory(FText.data(), static_cast<int>(FText.size()),
                                     FFileName.c_str(), nullptr, RdfXmlParseOptions());
    } else {
        const int handle = ::open(FFileName.c_str(), O_RDONLY | O_CLOEXEC);
        if (handle < 0) {
            throw std::runtime_error("Cannot open file \"" + FFileName +
                                     "\": " + std::strerror(errno));
        }
        FReader = xmlReaderForIO(ReadFromHandle, CloseHandle, new int(handle), FFileName.c_str(),
                                 nullptr, RdfXmlParseOptions());
    }
    if (FReader == nullptr) {
        throw std::runtime_error("Cannot read file \"" + FFileName + "\"");
    }
    xmlTextReaderSetStructuredErrorHandler(FReader, SilentErrors, nullptr);
}

std::int64_t TRdfXmlParser::BytesRead() const {
    return FReader != nullptr ? static_cast<std::int64_t>(xmlTextReaderByteConsumed(FReader)) : 0;
}

// Moves to the next description: a child element of rdf:RDF, or the
// document element itself when that is a node element.
bool TRdfXmlParser::NextTopElement() {
    if (FDocument != nullptr) {
        if (!FStarted) {
            FStarted = true;
            xmlNode* root = xmlDocGetRootElement(FDocument);
            if (root == nullptr) {
                return false;
            }
            ReadRoot(root);
            FNextChild = FSingleNode ? root : root->children;
        }
        while (FNextChild != nullptr && !IsElement(FNextChild)) {
            FNextChild = FNextChild->next;
        }
        return FNextChild != nullptr;
    }
    for (;;) {
        const int result = FSkipSubtree ? xmlTextReaderNext(FReader) : xmlTextReaderRead(FReader);
        FSkipSubtree = false;
        if (result < 0) {
            throw std::runtime_error(ReaderError(FFileName));
        }
        if (result == 0) {
            return false;
        }
        const int type = xmlTextReaderNodeType(FReader);
        const int depth = xmlTextReaderDepth(FReader);
        if (type != XML_READER_TYPE_ELEMENT || depth > 1) {
            continue;
        }
        xmlNode* node = xmlTextReaderCurrentNode(FReader);
        if (depth == 0) {
            ReadRoot(node);
            if (FSingleNode) {
                return true;
            }
            continue;
        }
        return true;
    }
}

// The namespaces declared on the document element, and its attributes,
// are the file's prefixes; the default namespace is named xmlns.
void TRdfXmlParser::ReadRoot(_xmlNode* root) {
    FRootContext = ContextOf(root, TContext{std::string(StripFragment(FDocumentBase)), {}});
    FSingleNode = !IsRdfName(root->ns, root->name, "RDF");
    for (const xmlNs* ns = root->nsDef; ns != nullptr; ns = ns->next) {
        FSink.AddPrefix(ns->prefix != nullptr ? Chars(ns->prefix) : "xmlns", Chars(ns->href));
    }
    for (const xmlAttr* attribute = root->properties; attribute != nullptr;
         attribute = attribute->next) {
        FSink.AddPrefix(QualifiedName(attribute->ns, attribute->name), AttributeValue(attribute));
    }
}

bool TRdfXmlParser::AtEnd() {
    if (!FFinished && !FPending) {
        FPending = NextTopElement();
        FFinished = !FPending;
    }
    return FFinished;
}

std::int64_t TRdfXmlParser::TopElementCount() const {
    xmlNode* root = FDocument != nullptr ? xmlDocGetRootElement(FDocument) : nullptr;
    if (root == nullptr) {
        return -1;
    }
    if (!IsRdfName(root->ns, root->name, "RDF")) {
        return 1;
    }
    return static_cast<std::int64_t>(xmlChildElementCount(root));
}

bool TRdfXmlParser::ReadDescription() {
    if (AtEnd()) {
        return false;
    }
    FPending = false;
    xmlNode* element = nullptr;
    if (FDocument != nullptr) {
        element = FNextChild;
        FNextChild = FSingleNode ? nullptr : FNextChild->next;
    } else {
        element = xmlTextReaderExpand(FReader);
        if (element == nullptr) {
            throw std::runtime_error(ReaderError(FFileName));
        }
        FSkipSubtree = true;
        FFinished = FSingleNode;
    }
    try {
        ReadTopElement(element);
    } catch (const TXmlSyntaxError& error) {
        FSink.AddError(TParseError{FFileName, error.Line, 1, error.Message});
    }
    return true;
}

std::int64_t TRdfXmlParser::ReadAll() {
    while (ReadDescription()) {
    }
    return FEmitted;
}

void TRdfXmlParser::ReadTopElement(_xmlNode* element) {
    // A document element that is a node element has only its own xml:base and xml:lang.
    const TContext parent =
        FSingleNode ? TContext{std::string(StripFragment(FDocumentBase)), {}} : FRootContext;
    ReadNodeElement(element, parent, 0);
}

TRdfXmlParser::TContext TRdfXmlParser::ContextOf(_xmlNode* element, const TContext& parent) const {
    TContext context = parent;
    for (const xmlAttr* attribute = element->properties; attribute != nullptr;
         attribute = attribute->next) {
        if (NamespaceOf(attribute->ns) != kXmlNs) {
            continue;
        }
        const std::string_view name = Chars(attribute->name);
        if (name == "base") {
            context.Base =
                std::string(StripFragment(ResolveIri(parent.Base, AttributeValue(attribute))));
        } else if (name == "lang") {
            context.Language = AttributeValue(attribute);
        }
    }
    return context;
}

void TRdfXmlParser::NewBlankNode(TXNode& node, std::string_view text) {
    char digits[24];
    const auto result = std::to_chars(std::begin(digits), std::end(digits), FBlankCount++);
    node.Kind = TTermKind::BlankNode;
    node.Value.assign("_:g");
    node.Value.append(digits, result.ptr);
    node.Datatype.clear();
    node.Language.clear();
    node.Text = text.empty() ? node.Value : std::string(text);
}

void TRdfXmlParser::Emit(const TXNode& subject, const TXNode& predicate, const TXNode& object) {
    TStatement statement;
    statement.Subject = subject.Term();
    statement.Predicate = predicate.Term();
    statement.Object = object.Term();
    FSink.AddStatement(statement);
    ++FEmitted;
}

// rdf:ID values are names, and one base never names two things with them.
std::string TRdfXmlParser::CheckId(std::string_view id, const TContext& context) {
    if (!IsNcName(id)) {
        throw TXmlSyntaxError{"rdf:ID or rdf:nodeID \"" + std::string(id) + "\" is not a name", 0};
    }
    std::string iri = ResolveIri(context.Base, "#" + std::string(id));
    if (!FIds.insert(iri).second) {
        throw TXmlSyntaxError{"rdf:ID \"" + std::string(id) + "\" is used twice", 0};
    }
    return iri;
}

void TRdfXmlParser::ReadNodeElement(_xmlNode* element, const TContext& parent, int depth) {
    TXNode subject;
    ReadSubjectOf(element, ContextOf(element, parent), subject);
    DescribeNode(element, parent, subject, depth);
}

void TRdfXmlParser::ReadSubjectOf(_xmlNode* element, const TContext& context, TXNode& subject) {
    try {
        ReadSubject(element, context, subject);
    } catch (TXmlSyntaxError& error) {
        error.Line = xmlGetLineNo(element);
        throw;
    }
}

// "nodeElement": a typed node's rdf:type, property attributes and property
// elements of a subject already read.
void TRdfXmlParser::DescribeNode(_xmlNode* element, const TContext& parent, const TXNode& subject,
                                 int depth) {
    if (depth >= kMaxDepth) {
        Fail(element, "nesting is too deep");
    }
    const TContext context = ContextOf(element, parent);
    if (element->ns == nullptr) {
        Fail(element, "a node element needs a namespace");
    }
    if (NamespaceOf(element->ns) == kRdf &&
        IsOneOf(Chars(element->name),
                {"RDF", "ID", "about", "bagID", "parseType", "resource", "nodeID", "li",
                 "aboutEach", "aboutEachPrefix", "datatype"})) {
        Fail(element, "rdf:" + std::string(Chars(element->name)) + " is not a node element");
    }
    if (!IsRdfName(element->ns, element->name, "Description")) {
        TXNode type;
        type.SetIri(std::string(kRdf) + "type", "rdf:type");
        TXNode type_class;
        std::string class_iri = Iri(element->ns, element->name);
        type_class.SetIri(class_iri, class_iri);
        Emit(subject, type, type_class);
    }
    ReadPropertyAttributes(element, context, subject, true);
    ReadPropertyElements(element, context, subject, depth);
}

void TRdfXmlParser::ReadSubject(_xmlNode* element, const TContext& context, TXNode& subject) {
    const xmlAttr* id = FindRdfAttribute(element, "ID");
    const xmlAttr* about = FindRdfAttribute(element, "about");
    const xmlAttr* node_id = FindRdfAttribute(element, "nodeID");
    if ((id != nullptr) + (about != nullptr) + (node_id != nullptr) > 1) {
        throw TXmlSyntaxError{"a node element has only one of rdf:ID, rdf:about, rdf:nodeID", 0};
    }
    if (id != nullptr) {
        const std::string value = AttributeValue(id);
        subject.SetIri(CheckId(value, context), value);
    } else if (about != nullptr) {
        const std::string value = AttributeValue(about);
        subject.SetIri(ResolveIri(context.Base, value), value);
    } else if (node_id != nullptr) {
        const std::string label = AttributeValue(node_id);
        if (!IsNcName(label)) {
            throw TXmlSyntaxError{"rdf:nodeID \"" + label + "\" is not a name", 0};
        }
        subject.Kind = TTermKind::BlankNode;
        subject.Value = (label[0] == 'g' || label[0] == 'u' ? "_:u" : "_:") + label;
        subject.Datatype.clear();
        subject.Language.clear();
        subject.Text = label;
    } else {
        NewBlankNode(subject, {});
    }
}

// "propertyAttr": each attribute that is not a syntax term is a statement
// with a literal object; rdf:type takes an IRI.
void TRdfXmlParser::ReadPropertyAttributes(_xmlNode* element, const TContext& context,
                                           const TXNode& subject, bool on_node) {
    for (const xmlAttr* attribute = element->properties; attribute != nullptr;
         attribute = attribute->next) {
        if (IsIgnoredAttribute(attribute)) {
            continue;
        }
        const std::string_view rdf_name = RdfAttributeName(attribute);
        if (IsOneOf(rdf_name, {"ID", "about", "nodeID", "resource", "parseType", "datatype"})) {
            if (on_node && IsOneOf(rdf_name, {"resource", "parseType", "datatype"})) {
                Fail(element, "rdf:" + std::string(rdf_name) + " is not allowed on a node element");
            }
            if (!on_node && rdf_name == "about") {
                Fail(element, "rdf:about is not allowed on a property element");
            }
            continue;
        }
        if (IsOneOf(rdf_name,
                    {"li", "Description", "RDF", "bagID", "aboutEach", "aboutEachPrefix"})) {
            Fail(element, "rdf:" + std::string(rdf_name) + " is not a property attribute");
        }
        TXNode predicate;
        const std::string value = AttributeValue(attribute);
        TXNode object;
        if (rdf_name == "type") {
            predicate.SetIri(std::string(kRdf) + "type", "rdf:type");
            object.SetIri(ResolveIri(context.Base, value), value);
        } else {
            predicate.SetIri(Iri(attribute->ns, attribute->name),
                             QualifiedName(attribute->ns, attribute->name));
            object.Kind = TTermKind::Literal;
            object.Value = value;
            object.Language = context.Language;
            object.Text = value;
        }
        Emit(subject, predicate, object);
    }
}

void TRdfXmlParser::ReadPropertyElements(_xmlNode* element, const TContext& context,
                                         const TXNode& subject, int depth) {
    int li_counter = 1;
    for (xmlNode* child = element->children; child != nullptr; child = child->next) {
        if (IsElement(child)) {
            ReadPropertyElement(child, context, subject, li_counter, depth + 1);
        } else if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
            const std::string_view text = Chars(child->content);
            if (text.find_first_not_of(" \t\r\n") != std::string_view::npos) {
                Fail(child, "text is not allowed between property elements");
            }
        }
    }
}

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

std::int64_t ParseRdfXmlFile(const std::string& file_name, std::string_view base,
                             TStatementSink& sink) {
    TRdfXmlParser parser(sink);
    parser.SetBase(base);
    parser.OpenFile(file_name);
    return parser.ReadAll();
}

}  // namespace trivanta
