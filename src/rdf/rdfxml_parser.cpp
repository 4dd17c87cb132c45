/*
 * Turns RDF/XML into statements one description at a time. An Open call stores the input and
 * resets per-input state through Forget. AtEnd takes the next description element from FInput and,
 * once the document element is known, reads its prefixes, base and language. ReadDescription hands
 * that element to ReadWholeDescription, which walks node elements, property attributes and
 * property elements. Statements wait in FHeld and go to the sink only when the whole description
 * succeeds. FScratch holds term text for one description only, while FIds lasts the whole input,
 * so SetBase must come before reading.
 */
#include "rdf/rdfxml_parser.h"

#include <libxml/parser.h>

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
    // A null input here means libxml2 loads nothing for an external entity, so entity references
    // to files or URLs stay unresolved.
    return nullptr;
}

void SilentGenericError(void*, const char*, ...) {}

}  // namespace

int RdfXmlParseOptions() {
    // The static initializer runs once per process, and these handlers are global to libxml2, so
    // they apply to every parser in the process.
    static const bool installed = [] {
        xmlSetExternalEntityLoader(RefuseExternalEntity);
        // Failures come back as results and messages; nothing goes to stderr.
        xmlSetGenericErrorFunc(nullptr, SilentGenericError);
        return true;
    }();
    (void)installed;
    return XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR;
}

void TRdfXmlParser::OpenDocument(_xmlDoc* document, std::string file_name) {
    FFileName = std::move(file_name);
    Forget();
    FInput.OpenDocument(document);
}

void TRdfXmlParser::OpenFile(const std::string& file_name) {
    FText.clear();
    FFileName = file_name;
    Forget();
    FInput.OpenFile(file_name);
}

void TRdfXmlParser::OpenText(std::string_view text, std::string file_name) {
    // FInput is given this member copy, not the caller's view, and the copy lives until the next
    // Open or the parser's end.
    FText = std::string(text);
    FFileName = std::move(file_name);
    // Errors always carry a file name; an unnamed text reports as "text".
    if (FFileName.empty()) {
        FFileName = "text";
    }
    Forget();
    FInput.OpenText(FText);
}

void TRdfXmlParser::Restart() {
    Forget();
    FInput.Restart();
}

// Opening an input starts it, so only what was read of it goes; first, so
// that an input which fails to open leaves nothing that points into it.
void TRdfXmlParser::Forget() {
    FPending = nullptr;
    FFinished = false;
    FRootRead = false;
    FFaultReported = false;
    // Duplicate rdf:ID checks span one input, so a new input starts with none.
    FIds.clear();
    // Blank labels restart at "_:g0" for each input.
    FBlankCount = 0;
    FEmitted = 0;
    FHeld.clear();
    FScratch.Clear();
}

// The namespaces declared on the document element, and its attributes,
// are the file's prefixes; the default namespace is named xmlns.
void TRdfXmlParser::ReadRoot() {
    FRootRead = true;
    const TNode* root = FInput.Root();
    for (const auto& [prefix, ns] : FInput.RootNamespaces()) {
        // Namespaces declared on the document element become prefixes; its plain attributes are
        // added too, under their qualified names.
        FSink.AddPrefix(prefix, ns);
    }
    for (const TXmlAttribute& attribute : *root) {
        FSink.AddPrefix(attribute.Name.Qualified, attribute.Value);
    }
    FScratch.Clear();
    // The root context may view into FScratch, which each description clears, so its base and
    // language are copied into owned strings.
    const TContext context = ContextOf(root, TContext{StripFragment(FDocumentBase), {}});
    FRootBase = std::string(context.Base);
    FRootLanguage = std::string(context.Language);
}

bool TRdfXmlParser::AtEnd() {
    // A fetched element stays in FPending, so repeated AtEnd calls do not skip descriptions. The
    // root is read after Next because only then is it known.
    if (!FFinished && FPending == nullptr) {
        FPending = FInput.Next();
        if (!FRootRead && FInput.Root() != nullptr) {
            ReadRoot();
        }
        if (FPending == nullptr) {
            FFinished = true;
            ReportFault();
        }
    }
    return FFinished;
}

// libxml2's own words and place for where the document stops being XML.
void TRdfXmlParser::ReportFault() {
    const TXmlFault* fault = FInput.Fault();
    // The flag limits each input to one fault report; Forget clears it.
    if (fault != nullptr && !FFaultReported) {
        FFaultReported = true;
        FSink.AddError(TParseError{FFileName, fault->Line, fault->Column, fault->Message});
    }
}

bool TRdfXmlParser::ReadDescription() {
    if (AtEnd()) {
        return false;
    }
    const TNode* element = FPending;
    // FPending is cleared before reading, so the next AtEnd fetches a new element even after a
    // syntax error.
    FPending = nullptr;
    ReadWholeDescription(element);
    return true;
}

// The statements wait until the whole description has been read.
void TRdfXmlParser::ReadWholeDescription(const TNode* element) {
    // Views from the previous description become invalid here; FHeld was emptied before this
    // point, so nothing still points at them.
    FScratch.Clear();
    FHeld.clear();
    FNewIds.clear();
    try {
        // A document element that is a node element has only its own xml:base and xml:lang.
        const TContext parent = FInput.SingleNode() ? TContext{StripFragment(FDocumentBase), {}}
                                                    : TContext{FRootBase, FRootLanguage};
        ReadNodeElement(element, parent, 0);
        for (const TStatement& statement : FHeld) {
            FSink.AddStatement(statement);
        }
        // FEmitted counts only statements that reached the sink.
        FEmitted += static_cast<std::int64_t>(FHeld.size());
        FHeld.clear();
    } catch (const TXmlSyntaxError& error) {
        // A failed description leaves no statements and no claimed rdf:IDs, so a later description
        // may still use those IDs. The error has the element's line and column 1.
        FHeld.clear();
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

TRdfXmlParser::TContext TRdfXmlParser::ContextOf(const TNode* element, const TContext& parent) {
    TContext context = parent;
    // Elements without xml: attributes share the parent context without a scan.
    if (!element->XmlAttributes) {
        return context;
    }
    for (const TXmlAttribute& attribute : *element) {
        if (attribute.Name.Space != TXmlSpace::Xml) {
            continue;
        }
        const std::string_view name = attribute.Name.Local();
        if (name == "base") {
            // xml:base resolves against the parent's base, not an earlier xml:base on the same
            // element. The result, without its fragment, lives in FScratch for the description.
            context.Base = FScratch.Copy(StripFragment(ResolveIri(parent.Base, attribute.Value)));
        } else if (name == "lang") {
            context.Language = attribute.Value;
        }
    }
    return context;
}

std::string_view TRdfXmlParser::Resolve(std::string_view base, std::string_view reference) {
    // With no base, a relative reference stays as written; for example, "#a" stays "#a".
    if (ResolvesToItself(reference)) {
        return reference;
    }
    if (base.empty() && !HasIriScheme(reference)) {
        return reference;
    }
    return FScratch.Copy(ResolveIri(base, reference));
}

TTerm TRdfXmlParser::NewBlankNode(std::string_view text) {
    char digits[24];
    // 24 bytes hold any 64-bit count, which has at most 20 digits. Counts 0 and 1 give "_:g0" and
    // "_:g1".
    const auto result = std::to_chars(std::begin(digits), std::end(digits), FBlankCount++);
    const std::string_view label = FScratch.Join(
        "_:g", std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
    return TTerm{TTermKind::BlankNode, label, {}, {}, text.empty() ? label : text};
}

// Labels that could meet the generated ones ("_:g0") are set apart.
TTerm TRdfXmlParser::NodeIdTerm(std::string_view label) {
    // The label is non-empty because ReadSubject checked it as an NCName. "g0" becomes "_:ug0",
    // "u1" becomes "_:uu1" and "a" becomes "_:a". A "_:g" label therefore only comes from
    // NewBlankNode, and no two written labels map to the same value.
    const std::string_view value =
        FScratch.Join(label[0] == 'g' || label[0] == 'u' ? "_:u" : "_:", label);
    return TTerm{TTermKind::BlankNode, value, {}, {}, label};
}

void TRdfXmlParser::Emit(const TTerm& subject, const TTerm& predicate, const TTerm& object) {
    // The statement is only held; ReadWholeDescription decides whether it reaches the sink.
    FHeld.push_back(TStatement{subject, predicate, object, {}});
}

// rdf:ID values are names, and one base never names two things with them.
std::string_view TRdfXmlParser::CheckId(std::string_view id, const TContext& context) {
    if (!IsNcName(id)) {
        throw TXmlSyntaxError{"rdf:ID or rdf:nodeID \"" + std::string(id) + "\" is not a name", 0};
    }
    std::string iri = ResolveIri(context.Base, "#" + std::string(id));
    if (!FIds.insert(iri).second) {
        throw TXmlSyntaxError{"rdf:ID \"" + std::string(id) + "\" is used twice", 0};
    }
    // Kept so that a failing description can release its IDs.
    FNewIds.push_back(iri);
    return FScratch.Copy(iri);
}

void TRdfXmlParser::ReadNodeElement(const TNode* element, const TContext& parent, int depth) {
    const TContext context = ContextOf(element, parent);
    // The subject is read first, so its errors surface before any statement of the element is
    // held.
    DescribeNode(element, context, ReadSubjectOf(element, context), depth);
}

TTerm TRdfXmlParser::ReadSubjectOf(const TNode* element, const TContext& context) {
    try {
        return ReadSubject(element, context);
    } catch (TXmlSyntaxError& error) {
        error.Line = element->Line;
        throw;
    }
}

// "nodeElement": a typed node's rdf:type, property attributes and property
// elements of a subject already read.
void TRdfXmlParser::DescribeNode(const TNode* element, const TContext& context,
                                 const TTerm& subject, int depth) {
    // Depth grows by one per property element, so recursion stops at 200 levels instead of
    // exhausting the stack.
    if (depth >= kMaxDepth) {
        Fail(element, "nesting is too deep");
    }
    const TXmlName& name = element->Name;
    if (name.Space == TXmlSpace::None) {
        Fail(element, "a node element needs a namespace");
    }
    if (name.Space == TXmlSpace::Rdf &&
        IsOneOf(name.Local(), {"RDF", "ID", "about", "bagID", "parseType", "resource", "nodeID",
                               "li", "aboutEach", "aboutEachPrefix", "datatype"})) {
        Fail(element, "rdf:" + std::string(name.Local()) + " is not a node element");
    }
    // rdf:Description adds no type; every other node element name becomes an rdf:type object.
    if (!IsRdfName(name, "Description")) {
        Emit(subject, TTerm{TTermKind::Iri, kRdfType, {}, {}, "rdf:type"},
             TTerm{TTermKind::Iri, name.Iri, {}, {}, name.Iri});
    }
    ReadPropertyAttributes(element, context, subject, true);
    ReadPropertyElements(element, context, subject, depth);
}

TTerm TRdfXmlParser::ReadSubject(const TNode* element, const TContext& context) {
    const TSyntaxAttributes syntax = SyntaxAttributesOf(element);
    const TXmlAttribute* id = syntax.Id;
    const TXmlAttribute* about = syntax.About;
    const TXmlAttribute* node_id = syntax.NodeId;
    // The bools add as 0 or 1, so two or more of the three attributes is an error.
    if ((id != nullptr) + (about != nullptr) + (node_id != nullptr) > 1) {
        throw TXmlSyntaxError{"a node element has only one of rdf:ID, rdf:about, rdf:nodeID", 0};
    }
    if (id != nullptr) {
        return TTerm{TTermKind::Iri, CheckId(id->Value, context), {}, {}, id->Value};
    }
    if (about != nullptr) {
        return TTerm{TTermKind::Iri, Resolve(context.Base, about->Value), {}, {}, about->Value};
    }
    if (node_id != nullptr) {
        if (!IsNcName(node_id->Value)) {
            throw TXmlSyntaxError{
                "rdf:nodeID \"" + std::string(node_id->Value) + "\" is not a name", 0};
        }
        return NodeIdTerm(node_id->Value);
    }
    // An element without an identifier gets a fresh blank node.
    return NewBlankNode({});
}

// "propertyAttr": each attribute that is not a syntax term is a statement
// with a literal object; rdf:type takes an IRI.
void TRdfXmlParser::ReadPropertyAttributes(const TNode* element, const TContext& context,
                                           const TTerm& subject, bool on_node) {
    for (const TXmlAttribute& attribute : *element) {
        if (IsIgnoredAttribute(attribute)) {
            continue;
        }
        const std::string_view rdf_name = RdfAttributeName(attribute);
        // Syntax attributes make no statement, but their placement is checked: resource, parseType
        // and datatype only on properties, about only on nodes.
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
        // rdf:type as an attribute names a class, so its value resolves as an IRI; every other
        // property attribute gives a literal in the element's language.
        if (rdf_name == "type") {
            Emit(subject, TTerm{TTermKind::Iri, kRdfType, {}, {}, "rdf:type"},
                 TTerm{TTermKind::Iri,
                       Resolve(context.Base, attribute.Value),
                       {},
                       {},
                       attribute.Value});
        } else {
            Emit(subject,
                 TTerm{TTermKind::Iri, attribute.Name.Iri, {}, {}, attribute.Name.Qualified},
                 TTerm{TTermKind::Literal, attribute.Value, {}, context.Language, attribute.Value});
        }
    }
}

void TRdfXmlParser::ReadPropertyElements(const TNode* element, const TContext& context,
                                         const TTerm& subject, int depth) {
    // The rdf:li counter belongs to this element and is passed by reference to each child property
    // element.
    int li_counter = 1;
    for (const TNode* child = element->FirstChild; child != nullptr; child = child->Next) {
        if (child->IsElement()) {
            ReadPropertyElement(child, context, subject, li_counter, depth + 1);
        } else if (child->Kind == TXmlNodeKind::Text &&
                   child->Text.find_first_not_of(" \t\r\n") != std::string_view::npos) {
            Fail(child, "text is not allowed between property elements");
        }
    }
}

std::int64_t ParseRdfXmlFile(const std::string& file_name, std::string_view base,
                             TStatementSink& sink) {
    // The parser exists only for this call; statements reach the sink while ReadAll runs, and the
    // returned count is those emitted.
    TRdfXmlParser parser(sink);
    parser.SetBase(base);
    parser.OpenFile(file_name);
    return parser.ReadAll();
}

}  // namespace trivanta
