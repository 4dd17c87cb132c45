#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <rapidjson/document.h>

#include "rdf/json_doc_cache.h"
#include "rdf/rdf_loader.h"
#include "rdf/statement.h"

// JSON-LD as a tree walk, not a JSON-LD processor: every object is a node
// named by its "@id" (or a generated blank node), every member a property,
// arrays give one statement per element, nested objects are linked to their
// parent by the member's name, and "@type" values are collected as classes
// by their last segment. Contexts are read only for prefix names and the
// aliases of "@id", "@value" and "@type".
namespace trivanta {

class TJsonLdWalker {
  public:
    static constexpr int kMaxDepth = 256;

    // Prefixes and classes may be null when only the statements matter.
    TJsonLdWalker(TStatementSink& sink, TNameValueList* prefixes, TDistinctList* class_types)
        : FSink(sink), FPrefixes(prefixes), FClassTypes(class_types) {}

    // Every value of the reader, one after another; the statements stored.
    std::int64_t WalkAll(const TJsonObjectReader& reader);
    void ResetBlankCount() { FBlankCount = 0; }

  private:
    void WalkValue(const std::string& subject, const std::string& predicate,
                   const rapidjson::Value& value);
    void WalkContainer(const std::string& subject, const std::string& predicate,
                       const rapidjson::Value& value);
    void WalkObject(const std::string& subject, const std::string& predicate,
                    const rapidjson::Value& object);
    void WalkMembers(const std::string& subject, const rapidjson::Value& object);
    std::string DetermineSubject(const rapidjson::Value& object);
    void ReadContext(const rapidjson::Value& object);
    void AddStatement(const std::string& subject, const std::string& predicate,
                      const std::string& object, bool is_link);
    bool IsAlias(const std::string& predicate, const std::string& alias) const;

    TStatementSink& FSink;
    TNameValueList* FPrefixes;
    TDistinctList* FClassTypes;
    std::uint64_t FBlankCount = 0;
    bool FSubjectIsValue = false;  // the last subject came from "@value"
    std::string FIdAlias;
    std::string FValueAlias;
    std::string FTypeAlias;
    std::int64_t FStored = 0;
    int FDepth = 0;
};

// The rows of the walk: subject, predicate and object as the walk gives
// them, no graph and no datatype.
class TJsonLdRowSink : public TStatementSink {
  public:
    explicit TJsonLdRowSink(TTripleTable& triples) : FTriples(triples) {}
    void AddStatement(const TStatement& statement) override;

  private:
    TTripleTable& FTriples;
};

// A JSON-LD file is always loaded whole, also above 20 MiB.
class TJsonLdLoader : public TRdfLoader {
  public:
    void LoadFirst() override;
    bool HasMore() override { return false; }
    void LoadNext() override;
    void Restart() override;

  private:
    std::shared_ptr<TJsonObjectReader> FReader;
    std::unique_ptr<TJsonLdRowSink> FSink;
    std::unique_ptr<TJsonLdWalker> FWalker;
};

std::int64_t ParseJsonLdFile(const std::string& file_name, std::string_view base,
                             TStatementSink& sink);

}  // namespace trivanta
