#include "rdf/line_loaders.h"

namespace trivanta {

void TLineLoader::LoadFirst() {
    FLineCount = TFileLineCountCache::GetLineCount(FFileName);
    FReader.Open(FFileName);
    FReader.SetEncodingName(kEncodingUtf8);
    FParser.SetFileName(FFileName);
    LoadStatements(FLoadAll ? -1 : kChunkStatements);
}

void TLineLoader::LoadNext() {
    FTriples->Clear();
    LoadStatements(kChunkStatements);
}

void TLineLoader::Restart() {
    FReader.Reset();
    LoadNext();
}

std::int64_t TLineLoader::LoadStatements(std::int64_t limit) {
    TStatementSink& sink = Sink();
    return FTriples->InBatch([&] {
        std::int64_t count = 0;
        while ((limit < 0 || count < limit) && FReader.HasMoreLines()) {
            FReader.ReadLine();
            if (FParser.ParseLine(FReader.CurrentLine(), FReader.LineNo(), sink) !=
                TLineResult::Blank) {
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
