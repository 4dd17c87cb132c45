#pragma once

#include <memory>

#include "rdf/rdf_loader.h"
#include "rdf/turtle_parser.h"
#include "rdf/turtle_sink.h"

// Turtle and N3 files into `t_spo`: the streaming parser hands statements to
// the Turtle row sink, 200 statements per chunk for files loaded in parts.
namespace trivanta {

class TTurtleLoader : public TRdfLoader {
  public:
    static constexpr std::int64_t kChunkStatements = 200;

    explicit TTurtleLoader(bool n3 = false) : FN3(n3) {}

    void LoadFirst() override;
    bool HasMore() override { return FParser && !FParser->AtEnd(); }
    void LoadNext() override;
    void Restart() override;
    std::int64_t BytesRead() const override { return FParser ? FParser->BytesConsumed() : -1; }
    std::int64_t BytesTotal() const override { return FParser ? FFileSize : -1; }

  private:
    void CreateParts();
    // Completed statements, malformed ones included.
    std::int64_t LoadStatements(std::int64_t limit);

    bool FN3;
    std::int64_t FFileSize = 0;
    std::unique_ptr<TTurtleRowSink> FSink;
    std::unique_ptr<TTurtleParser> FParser;
};

}  // namespace trivanta
