#pragma once

#include <memory>

#include "rdf/ntriples_parser.h"
#include "rdf/rdf_loader.h"
#include "rdf/row_sinks.h"
#include "rdf/text_reader.h"

// The loaders of the line-based syntaxes: the block reader hands lines to
// the grammar's parser, which hands statements to the syntax's row sink.
namespace trivanta {

class TLineLoader : public TRdfLoader {
  public:
    static constexpr std::int64_t kChunkStatements = 1000;

    void LoadFirst() override;
    bool HasMore() override { return FReader.HasMoreLines() && !FParser.GaveUp(); }
    void LoadNext() override;
    void Restart() override;
    std::int64_t BytesRead() const override { return FReader.BytesConsumed(); }
    std::int64_t BytesTotal() const override { return FReader.FileSize(); }

  protected:
    explicit TLineLoader(bool quads) : FParser(quads) {}
    virtual TStatementSink& Sink() = 0;

  private:
    // Statement lines read; blank and comment lines do not count.
    std::int64_t LoadStatements(std::int64_t limit);

    TBlockTextReader FReader;
    TNTriplesParser FParser;
};

class TNtLoader : public TLineLoader {
  public:
    TNtLoader() : TLineLoader(false) {}

  protected:
    TStatementSink& Sink() override;

  private:
    std::unique_ptr<TNtRowSink> FSink;
};

class TNqLoader : public TLineLoader {
  public:
    TNqLoader() : TLineLoader(true) {}

  protected:
    TStatementSink& Sink() override;

  private:
    std::unique_ptr<TNqRowSink> FSink;
};

}  // namespace trivanta
