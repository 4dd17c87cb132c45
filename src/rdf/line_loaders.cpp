#include "rdf/line_loaders.h"

namespace trivanta {

// The file is not counted ahead: a chunked file's line count is estimated
// from the first chunk's lines per byte, and exact once the file is read.
void TLineLoader::LoadFirst() {
    OpenRdfLines(FReader, FFileName);
    FParser.SetFileName(FFileName);
    LoadStatements(FLoadAll ? -1 : kChunkStatements);
    const std::int64_t lines = FReader.LineNo();
    const std::int64_t bytes = FReader.BytesConsumed();
    FLineCount = !HasMore() || bytes <= 0 ? lines : Scaled(lines, bytes, FReader.FileSize());
}

void TLineLoader::LoadNext() {
    FTriples->Clear();
    LoadStatements(kChunkStatements);
}

void TLineLoader::Restart() {
    FReader.Reset();
    FParser.Restart();
    LoadNext();
}

std::int64_t TLineLoader::LoadStatements(std::int64_t limit) {
    TStatementSink& sink = Sink();
    return FTriples->InBatch([&] {
        std::int64_t count = 0;
        while ((limit < 0 || count < limit) && HasMore()) {
            if (FParser.ReadLine(FReader, sink) != TLineResult::Blank) {
                ++count;
            }
        }
        return count;
    });
}

TStatementSink& TNtLoader::Sink() {
    if (!FSink) {
        FSink = std::make_unique<TNtRowSink>(*FTriples, *FClassTypes);
    }
    return *FSink;
}

TStatementSink& TNqLoader::Sink() {
    if (!FSink) {
        FSink = std::make_unique<TNqRowSink>(*FTriples, *FClassTypes);
    }
    return *FSink;
}

}  // namespace trivanta
