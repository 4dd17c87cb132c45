#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "rdf/statement.h"

struct _xmlDoc;
struct _xmlNode;
struct _xmlTextReader;

// A parser of the W3C RDF/XML grammar over libxml2: node elements (typed
// ones add their rdf:type), property elements and property attributes,
// rdf:parseType "Resource", "Literal" and "Collection", rdf:datatype,
// xml:lang, xml:base, rdf:li and reification by rdf:ID.
//
// It reads one description (a child of rdf:RDF, or the document element
// when that is not rdf:RDF) at a time, either from a parsed document or
// from libxml2's streaming reader, which expands one description at a time
// so a file of any size is read with bounded memory.
//
// Subject and object terms carry as Text the identifier as written (the
// rdf:about or rdf:resource value, the bare rdf:ID or rdf:nodeID); nodes of
// a collection have the Text "(".
namespace trivanta {

class TRdfXmlParser {
  public:
    static constexpr int kMaxDepth = 200;

    explicit TRdfXmlParser(TStatementSink& sink) : FSink(sink) {}
    ~TRdfXmlParser();
    TRdfXmlParser(const TRdfXmlParser&) = delete;
    TRdfXmlParser& operator=(const TRdfXmlParser&) = delete;

    void SetBase(std::string_view base) { FDocumentBase = std::string(base); }
    // Walks a parsed document the caller keeps alive.
    void OpenDocument(_xmlDoc* document, std::string file_name);
    // Streams the file; fails with libxml2's message when it cannot start.
    void OpenFile(const std::string& file_name);
    void OpenText(std::string_view text, std::string file_name = {});
    void Restart();

    // The statements of the next description; false when none is left. A
    // malformed description goes to the sink's AddError and is passed over;
    // its statements reach the sink only when the whole description was
    // read. Where a document stops being well-formed XML, libxml2's message
    // goes to AddError with its line and column and reading ends there.
    bool ReadDescription();
    std::int64_t ReadAll();
    // True when no description is left; positions on the next one otherwise.
    bool AtEnd();
    // Descriptions of a parsed document; -1 when streaming.
    std::int64_t TopElementCount() const;
    // Bytes of the file the streaming reader has consumed.
    std::int64_t BytesRead() const;

  private:
    struct TContext {
        std::string Base;
        std::string Language;
    };
    struct TXNode {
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

    bool NextTopElement();
    void ReadRoot(_xmlNode* root);
    void ReadTopElement(_xmlNode* element);
    TContext ContextOf(_xmlNode* element, const TContext& parent) const;
    void ReadNodeElement(_xmlNode* element, const TContext& parent, int depth);
    void ReadSubjectOf(_xmlNode* element, const TContext& context, TXNode& subject);
    void ReadSubject(_xmlNode* element, const TContext& context, TXNode& subject);
    void DescribeNode(_xmlNode* element, const TContext& parent, const TXNode& subject, int depth);
    void ReadPropertyElements(_xmlNode* element, const TContext& context, const TXNode& subject,
                              int depth);
    void ReadPropertyElement(_xmlNode* element, const TContext& context, const TXNode& subject,
                             int& li_counter, int depth);
    void ReadCollection(_xmlNode* element, const TContext& context, const TXNode& subject,
                        const TXNode& predicate, TXNode& head, int depth);
    void ReadPropertyAttributes(_xmlNode* element, const TContext& context, const TXNode& subject,
                                bool on_node);
    void Reify(const std::string& id, const TContext& context, const TXNode& subject,
               const TXNode& predicate, const TXNode& object);
    std::string CheckId(std::string_view id, const TContext& context);
    void ReadWholeDescription(_xmlNode* element);
    bool IsTextInput() const;
    void OpenReader(std::int64_t length);
    std::int64_t CutBefore(long line, long column) const;
    bool ReadUpToFault();
    void ReportFault();
    void NewBlankNode(TXNode& node, std::string_view text);
    void Emit(const TXNode& subject, const TXNode& predicate, const TXNode& object);
    void CloseInput();

    TStatementSink& FSink;
    std::string FFileName;
    std::string FDocumentBase;
    _xmlDoc* FDocument = nullptr;  // borrowed
    _xmlNode* FNextChild = nullptr;
    _xmlTextReader* FReader = nullptr;
    std::string FText;  // the input of OpenText
    bool FStarted = false;
    bool FPending = false;  // positioned on a description not yet read
    bool FFinished = false;
    bool FSkipSubtree = false;
    bool FSingleNode = false;
    TContext FRootContext;
    std::unordered_set<std::string> FIds;
    std::vector<std::string> FNewIds;  // those the current description added
    std::uint64_t FBlankCount = 0;
    std::int64_t FEmitted = 0;
    TStatementBuffer FHeld;
    bool FDirect = false;  // a description read again goes straight to the sink
    std::int64_t FDescriptionNo = 0;
    bool FFaultReported = false;
    TParseError FFault;             // where the document stopped being XML
    std::int64_t FPrefixSkip = -1;  // descriptions to pass over up to the fault; -1 before one
};

// libxml2's options for RDF/XML: entities expanded, no network, and no
// external entity ever loaded.
int RdfXmlParseOptions();

std::int64_t ParseRdfXmlFile(const std::string& file_name, std::string_view base,
                             TStatementSink& sink);

}  // namespace trivanta
