#include "rdf/rdfxml_parser.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlreader.h>

#include <charconv>
#include <stdexcept>

#include "rdf/iri_resolver.h"
#include "rdf/pn_chars.h"
#include "rdf/rdfxml_names.h"

namespace trivanta {

using namespace rdfxml;

namespace {
// Documents are handed to libxml2 as bytes, so no entity, external DTD or
// document is ever opened by name.
xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) {
    return nullptr;
}

void SilentGenericError(void*, const char*, ...) {}

}  // namespace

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
    FDescriptionNo = 0;
    FFaultReported = false;
    FHeld.Clear();
    FDirect = false;
    if (FDocument != nullptr) {
        return;
    }
    FPrefixSkip = -1;
    OpenReader(-1);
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
            if (!ReadUpToFault()) {
                return false;
            }
            continue;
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
                return FPrefixSkip <= 0;
            }
            continue;
        }
        if (FPrefixSkip > 0) {
            --FPrefixSkip;
            FSkipSubtree = true;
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
            FFinished = !ReadUpToFault();
            return !FFinished && ReadDescription();
        }
        FSkipSubtree = true;
        FFinished = FSingleNode;
    }
    ReadWholeDescription(element);
    return true;
}

// A description that held too much was only checked; now that it is known
// to be whole it is read again, straight to the sink.
void TRdfXmlParser::ReadWholeDescription(_xmlNode* element) {
    ++FDescriptionNo;
    const std::uint64_t blank_count = FBlankCount;
    FNewIds.clear();
    try {
        ReadTopElement(element);
        if (!FHeld.Overflowed()) {
            FEmitted += FHeld.Flush(FSink);
            return;
        }
        FHeld.Clear();
        for (const std::string& id : FNewIds) {
            FIds.erase(id);
        }
        FBlankCount = blank_count;
        FDirect = true;
        ReadTopElement(element);
        FDirect = false;
    } catch (const TXmlSyntaxError& error) {
        FHeld.Clear();
        FDirect = false;
        for (const std::string& id : FNewIds) {
            FIds.erase(id);
        }
        FSink.AddError(TParseError{FFileName, error.Line, 1, error.Message});
    }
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
    if (FDirect) {
        FSink.AddStatement(statement);
        ++FEmitted;
    } else {
        FHeld.Add(statement);
    }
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
    FNewIds.push_back(iri);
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

std::int64_t ParseRdfXmlFile(const std::string& file_name, std::string_view base,
                             TStatementSink& sink) {
    TRdfXmlParser parser(sink);
    parser.SetBase(base);
    parser.OpenFile(file_name);
    return parser.ReadAll();
}

}  // namespace trivanta
