#include "rdf/turtle_loader.h"

#include "platform/files.h"

namespace trivanta {

void TTurtleLoader::CreateParts() {
    FSink = std::make_unique<TTurtleRowSink>(*FTriples, *FClassTypes, *FPrefixes);
    FParser = std::make_unique<TTurtleParser>(*FSink, FN3);
}

// The row count of a file read in chunks is estimated from the first one:
// its rows per byte, times the size of the file. The file is not counted
// ahead, so a large file's first rows come after one chunk's reading.
void TTurtleLoader::LoadFirst() {
    CreateParts();
    FParser->OpenFile(FFileName);
    FFileSize = GetFileSize(FFileName);
    LoadStatements(FLoadAll ? -1 : kChunkStatements);
    const std::int64_t rows = FSink->RowCount();
    if (FParser->AtEnd()) {
        FLineCount = rows;
        return;
    }
    FLineCount = Scaled(rows, FParser->BytesConsumed(), FFileSize);
}

void TTurtleLoader::LoadNext() {
    FTriples->Clear();
    LoadStatements(kChunkStatements);
}

void TTurtleLoader::Restart() {
    FParser->Restart();
    FSink->Reset();
    LoadNext();
}

std::int64_t TTurtleLoader::LoadStatements(std::int64_t limit) {
    return FTriples->InBatch([&] {
        std::int64_t count = 0;
        while (limit < 0 || count < limit) {
            const TTurtleStep step = FParser->ReadStatement();
            if (step == TTurtleStep::End) {
                break;
            }
            if (step != TTurtleStep::Directive) {
                ++count;
            }
        }
        return count;
    });
}

}  // namespace trivanta
