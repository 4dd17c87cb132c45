#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "rdf/statement.h"

#include "rdf/rdfxml_tree.h"

struct _xmlDoc;

// A parser of the W3C RDF/XML grammar over libxml2: node elements (typed
// ones add their rdf:type), property elements and property attributes,
// rdf:parseType "Resource", "Literal" and "Collection", rdf:datatype,
// xml:lang, xml:base, rdf:li and reification by rdf:ID.
//
// It reads one description (a child of rdf:RDF, or the document element
// when that is not rdf:RDF) at a time, either from a parsed document or
// from libxml2's SAX events, which build one description at a time so a
// file of any size is read with bounded memory.
//
// Subject and object terms carry as Text the identifier as written (the
// rdf:about or rdf:resource value, the bare rdf:ID or rdf:nodeID); nodes of
// a collection have the Text "(".
namespace trivanta {
namespace rdfxml {
struct TSyntaxAttributes;
}

class TRdfXmlParser {
  public:
    static constexpr int kMaxDepth = 200;

    explicit TRdfXmlParser(TStatementSink& sink) : FSink(sink) {}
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
    std::int64_t TopElementCount() const { return FInput.TopElementCount(); }
    // Bytes of the file read up to the end of the last description.
    std::int64_t BytesRead() const { return FInput.BytesRead(); }

  private:
    using TNode = rdfxml::TXmlNode;
    struct TContext {
        std::string_view Base;
        std::string_view Language;
    };

    void Forget();
    void ReadRoot();
    void ReadWholeDescription(const TNode* element);
    TContext ContextOf(const TNode* element, const TContext& parent);
    void ReadNodeElement(const TNode* element, const TContext& parent, int depth);
    TTerm ReadSubjectOf(const TNode* element, const TContext& context);
    TTerm ReadSubject(const TNode* element, const TContext& context);
    // `context` is the element's own, xml:base and xml:lang applied.
    void DescribeNode(const TNode* element, const TContext& context, const TTerm& subject,
                      int depth);
    void ReadPropertyElements(const TNode* element, const TContext& context, const TTerm& subject,
                              int depth);
    void ReadPropertyElement(const TNode* element, const TContext& context, const TTerm& subject,
                             int& li_counter, int depth);
    TTerm ReadPropertyObject(const TNode* element, const rdfxml::TSyntaxAttributes& syntax,
                             const TContext& context, const TTerm& subject, const TTerm& predicate,
                             int depth);
    TTerm ReadEmptyProperty(const TNode* element, const rdfxml::TSyntaxAttributes& syntax,
                            const TContext& context, const TTerm& subject, const TTerm& predicate);
    TTerm ReadCollection(const TNode* element, const TContext& context, const TTerm& subject,
                         const TTerm& predicate, int depth);
    void ReadPropertyAttributes(const TNode* element, const TContext& context, const TTerm& subject,
                                bool on_node);
    void Reify(std::string_view id, const TTerm& subject, const TTerm& predicate,
               const TTerm& object);
    std::string_view CheckId(std::string_view id, const TContext& context);
    std::string_view Resolve(std::string_view base, std::string_view reference);
    TTerm NodeIdTerm(std::string_view label);
    TTerm NewBlankNode(std::string_view text);
    void Emit(const TTerm& subject, const TTerm& predicate, const TTerm& object);
    void ReportFault();

    TStatementSink& FSink;
    std::string FFileName;
    std::string FDocumentBase;
    std::string FText;  // the input of OpenText
    rdfxml::TXmlDescriptions FInput;
    rdfxml::TXmlArena FScratch;       // terms made while one description is read
    const TNode* FPending = nullptr;  // positioned on a description not yet read
    bool FFinished = false;
    bool FRootRead = false;
    bool FFaultReported = false;
    std::string FRootBase;
    std::string FRootLanguage;
    std::unordered_set<std::string> FIds;
    std::vector<std::string> FNewIds;  // those the current description added
    std::uint64_t FBlankCount = 0;
    std::int64_t FEmitted = 0;
    std::vector<TStatement> FHeld;  // views into the description and FScratch
};

// libxml2's options for RDF/XML: entities expanded, no network, and no
// external entity ever loaded.
int RdfXmlParseOptions();

std::int64_t ParseRdfXmlFile(const std::string& file_name, std::string_view base,
                             TStatementSink& sink);

}  // namespace trivanta
