#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "rdf/jsonld_json.h"
#include "rdf/statement.h"

// Deserialization of expanded JSON-LD into statements: the node map first,
// so every node's properties are together, then one statement per value,
// lists as rdf:first/rdf:rest chains.
namespace trivanta {

struct TJsonLdRdfOptions {
    bool ProduceGeneralizedRdf = false;
    // "i18n-datatype", "compound-literal", or empty to drop base directions.
    std::string RdfDirection;
};

// New blank node labels, the same one for each label of the document.
class TBlankNodeIssuer {
  public:
    std::string Issue(const std::string& label);
    std::string Fresh() { return "_:b" + std::to_string(FCount++); }

  private:
    std::map<std::string, std::string> FIssued;
    std::uint64_t FCount = 0;
};

class TJsonLdToRdf {
  public:
    TJsonLdToRdf(TStatementSink& sink, TJsonLdRdfOptions options)
        : FSink(sink), FOptions(std::move(options)) {}

    // The statements of an expanded document; may be called once per element
    // of a streamed document, blank node labels staying consistent.
    void Emit(const TJson& expanded);
    std::int64_t Statements() const { return FStatements; }

  private:
    struct TRdfTerm {
        TTermKind Kind = TTermKind::None;
        std::string Value;
        std::string Datatype;
        std::string Language;
    };
    using TGraph = std::map<std::string, TJson>;
    using TNodeMap = std::map<std::string, TGraph>;

    void GenerateNodeMap(const TJson& element, TNodeMap& map, const std::string& graph,
                         const TJson& subject, const std::string& property, TJson* list);
    void GenerateNode(const TJson& element, TNodeMap& map, const std::string& graph,
                      const TJson& subject, const std::string& property, TJson* list);
    void EmitGraph(const std::string& graph_name, const TGraph& graph);
    void EmitNode(const TRdfTerm& subject, const TJson& node, const TRdfTerm& graph);
    std::optional<TRdfTerm> ObjectToRdf(const TJson& item, const TRdfTerm& graph);
    std::optional<TRdfTerm> LiteralToRdf(const TJson& item, const TRdfTerm& graph);
    TRdfTerm ListToRdf(const TJson& items, const TRdfTerm& graph);
    void EmitStatement(const TRdfTerm& subject, const TRdfTerm& predicate, const TRdfTerm& object,
                       const TRdfTerm& graph);

    TStatementSink& FSink;
    TJsonLdRdfOptions FOptions;
    TBlankNodeIssuer FIssuer;
    std::int64_t FStatements = 0;
    std::string FText[4];
};

// Absolute, without characters an IRI cannot hold; or a blank node label.
bool IsWellFormedIri(std::string_view iri);
// The xsd:double canonical form: "1.1E0", "1.0E21".
std::string XsdDouble(double value);

}  // namespace trivanta
