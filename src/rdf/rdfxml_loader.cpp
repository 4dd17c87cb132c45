#include "rdf/rdfxml_loader.h"

#include "platform/files.h"

namespace trivanta {
namespace {

// A document that is not well-formed is not cached; streaming it instead
// keeps its descriptions up to the fault and reports the fault to the sink.
std::shared_ptr<TXmlDocument> ParsedDocument(const std::string& file_name) {
    try {
        return TXmlDocCache::Get(file_name);
    } catch (const std::runtime_error&) {
        return nullptr;
    }
}

}  // namespace

// The row count of a file read in chunks is estimated from the first one:
// rows per description times the descriptions of a parsed document, or rows
// per byte times the size of a streamed file.
void TXmlLoader::LoadFirst() {
    FSink = std::make_unique<TXmlRowSink>(*FTriples, *FClassTypes, *FPrefixes);
    FParser = std::make_unique<TRdfXmlParser>(*FSink);
    FDocument.reset();
    FFileSize = GetFileSize(FFileName);
    if (FLoadAll) {
        FDocument = ParsedDocument(FFileName);
    }
    if (FDocument) {
        FParser->OpenDocument(FDocument->Document(), FFileName);
    } else {
        FParser->OpenFile(FFileName);
    }
    const std::int64_t descriptions = LoadDescriptions(FLoadAll ? -1 : kChunkDescriptions);
    const std::int64_t rows = FSink->RowCount();
    if (FParser->AtEnd()) {
        FLineCount = rows;
    } else if (FDocument) {
        FLineCount = Scaled(rows, descriptions, FParser->TopElementCount());
    } else {
        FLineCount = Scaled(rows, FParser->BytesRead(), FFileSize);
    }
}

void TXmlLoader::LoadNext() {
    FTriples->Clear();
    LoadDescriptions(kChunkDescriptions);
}

void TXmlLoader::Restart() {
    FParser->Restart();
    LoadNext();
}

std::int64_t TXmlLoader::LoadDescriptions(std::int64_t limit) {
    return FTriples->InBatch([&] {
        std::int64_t count = 0;
        while ((limit < 0 || count < limit) && FParser->ReadDescription()) {
            FSink->EndDescription();
            ++count;
        }
        return count;
    });
}

}  // namespace trivanta
