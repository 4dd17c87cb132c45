#pragma once

#include <memory>

#include "rdf/rdf_loader.h"
#include "rdf/rdfxml_parser.h"
#include "rdf/rdfxml_sink.h"
#include "rdf/xml_doc_cache.h"

// RDF/XML files into `t_spo`. A file loaded whole is parsed once into the
// document cache; a larger one is streamed, 200 descriptions per chunk, so
// no document of it is ever held whole.
namespace trivanta {

class TXmlLoader : public TRdfLoader {
  public:
    static constexpr std::int64_t kChunkDescriptions = 200;

    void LoadFirst() override;
    bool HasMore() override { return FParser && !FParser->AtEnd(); }
    void LoadNext() override;
    void Restart() override;
    // A streamed file's progress; a document parsed whole has none.
    std::int64_t BytesRead() const override {
        return FParser && !FDocument ? FParser->BytesRead() : -1;
    }
    std::int64_t BytesTotal() const override { return FParser && !FDocument ? FFileSize : -1; }

  private:
    std::int64_t LoadDescriptions(std::int64_t limit);

    std::shared_ptr<TXmlDocument> FDocument;
    std::int64_t FFileSize = 0;
    std::unique_ptr<TXmlRowSink> FSink;
    std::unique_ptr<TRdfXmlParser> FParser;
};

}  // namespace trivanta
