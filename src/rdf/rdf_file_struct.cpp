#include "rdf/rdf_file_struct.h"

#include <stdexcept>

#include "convert/stop_request.h"
#include "platform/files.h"
#include "platform/log.h"
#include "rdf/column_names.h"
#include "rdf/file_cache.h"
#include "rdf/jsonld_processor.h"
#include "rdf/pivot_progress.h"
#include "rdf/rdf_syntax.h"
#include "rdf/text_reader.h"

namespace trivanta {

TRdfFileStruct::TRdfFileStruct()
    : FSpoStrategy(TDataModeContext{FClassTypes, FColumnNames, FPreviewRows, FTriples, FQuery}),
      FRelationalStrategy(
          TDataModeContext{FClassTypes, FColumnNames, FPreviewRows, FTriples, FQuery}),
      FStrategy(&FSpoStrategy) {}

TRdfFileStruct::~TRdfFileStruct() {
    FQuery.Close();
}

TRdfReadLimits& TRdfFileStruct::Limits() {
    static TRdfReadLimits limits;
    return limits;
}

void TRdfFileStruct::LogFileDetails() const {
    TDebugHelper& helper = TDebugHelper::Instance();
    if (helper.HasKey(FFileName)) {
        return;
    }
    helper.AddKey(FFileName);
    GlobalLog().Debug(FFileName);
    GlobalLog().Debug(GetFileSizeText(FFileName));
    GlobalLog().Debug(DescribeLineCount(FFileName));
    GlobalLog().Debug(GetFilePreview(FFileName));
}

// Phases: describe the file once, choose whole or chunked loading, reset the
// lists and the table, pick the loader by extension, load the first part.
void TRdfFileStruct::LoadFile(const std::string& file_name) {
    FStrategy->Close();
    FQuery.Close();
    FRelationalStrategy.Release();
    FRelationalStrategy.SetTriples(FTriples);
    FWholeTriples.reset();
    FFileName = file_name;
    LogFileDetails();
    FLoadAll = GetFileSize(file_name) <= Limits().LoadAllBytes;
    FRelationalAllowed = FLoadAll;
    FPrefixes.Clear();
    FClassTypes.Clear();
    FTriples.Clear();
    FSyntax = SyntaxOfFile(file_name);
    FLoader.reset();
    FLoader = CreateRdfLoader(FSyntax);
    FLoader->Attach(file_name, FPrefixes, FClassTypes, FTriples, FLoadAll);
    const TParseErrorScope errors(FLoader->ParseErrors());
    FLoader->LoadFirst();
    SetDataMode(FDataMode);
}

void TRdfFileStruct::SetDataMode(std::string_view mode) {
    FStrategy->Close();
    FDataMode = std::string(mode);
    if (FDataMode == kDataModeSpo) {
        FStrategy = &FSpoStrategy;
        FSpoStrategy.SetSyntax(FSyntax);
        FSpoStrategy.Prepare();
        FDisplayNames = FColumnNames;
    } else {
        FStrategy = &FRelationalStrategy;
    }
}

void TRdfFileStruct::SetClassType(std::string_view class_type) {
    FStrategy->Close();
    FClassType = std::string(class_type);
    if (!FLoadAll && !FFileName.empty()) {
        GatherWholeFile();
        FRelationalStrategy.SetTriples(*FWholeTriples);
    }
    FRelationalStrategy.SetClassType(FClassType);
    FRelationalStrategy.Prepare();
    FDisplayNames = MakeDisplayNames(FColumnNames, FSyntax, FPrefixes);
}

// The chunked loader runs to the end into a table that keeps its rows; the
// table lives in a temporary file whose page cache is bounded, so memory
// does not grow with the file. Its skipped statements are a new pass of the
// file's parse errors: the whole file, each once. A stop leaves no table.
void TRdfFileStruct::GatherWholeFile() {
    if (FWholeTriples) {
        return;
    }
    auto triples = std::make_unique<TTripleTable>(TSqliteStorage::TempFile, Limits().CacheBytes);
    triples->KeepRows(true);
    std::unique_ptr<TRdfLoader> loader = CreateRdfLoader(FSyntax);
    loader->Attach(FFileName, FPrefixes, FClassTypes, *triples, false);
    FLoader->ParseErrors().NewPass();
    const TParseErrorScope errors(FLoader->ParseErrors());
    TPivotProgress gathering("statements gathered");
    loader->LoadFirst();
    while (loader->HasMore()) {
        if (StopRequested()) {
            throw std::runtime_error("Stopped while reading " + FFileName);
        }
        loader->LoadNext();
        gathering.Update(triples->LastRowId());
    }
    loader.reset();  // its sink's helper tables go before the rows are read
    gathering.Finish(triples->LastRowId());
    FWholeTriples = std::move(triples);
}

std::int64_t TRdfFileStruct::GetRecordCount() {
    if (IsChunked()) {
        return FLoader ? FLoader->LineCount() : 0;
    }
    return FStrategy->GetRecordCount();
}

void TRdfFileStruct::GetPreviewRows(int limit) {
    FStrategy->LoadPreview(limit);
}

void TRdfFileStruct::Open() {
    FStrategy->Open();
    PassEmptyChunks();
}

void TRdfFileStruct::Close() {
    FStrategy->Close();
}

void TRdfFileStruct::First(std::int64_t skip) {
    FStrategy->Close();
    if (IsChunked() && FLoader) {
        FLoader->ParseErrors().NewPass();
        const TParseErrorScope errors(FLoader->ParseErrors());
        FLoader->Restart();
    }
    Open();
    for (std::int64_t skipped = 0; skipped < skip && HasRecord(); ++skipped) {
        Next();
    }
}

void TRdfFileStruct::Next() {
    FStrategy->Next();
    PassEmptyChunks();
}

void TRdfFileStruct::PassEmptyChunks() {
    // A stop asked for by a signal ends a long run of chunks without rows.
    while (!FStrategy->HasRow() && IsChunked() && FLoader && FLoader->HasMore() &&
           !StopRequested()) {
        FStrategy->Close();
        const TParseErrorScope errors(FLoader->ParseErrors());
        FLoader->LoadNext();
        FStrategy->Open();
    }
}

namespace {

TFileCache<TRdfFileStruct, TRdfFileStructCache::kMaxEntries>& StructCache() {
    static TFileCache<TRdfFileStruct, TRdfFileStructCache::kMaxEntries> cache;
    return cache;
}

// What decides how a file is loaded: a JSON-LD file read by the other
// method, or a size limit that changes whole versus chunked loading, gives
// another structure. The data mode and class are not part of it: every
// reader sets them on the structure before reading.
std::string LoadVariant(const std::string& file_name) {
    std::string variant = std::to_string(TRdfFileStruct::Limits().LoadAllBytes);
    if (SyntaxOfFile(file_name) == "jsonld") {
        const TJsonLdSourceSettings settings = GetJsonLdSettings(file_name);
        variant += settings.UseProcessor ? "|processor|" : "|tree walk|";
        variant += settings.ContextFile;
    }
    return variant;
}

}  // namespace

std::shared_ptr<TRdfFileStruct> TRdfFileStructCache::Get(const std::string& file_name) {
    return StructCache().Get(file_name, LoadVariant(file_name), [](const std::string& name) {
        auto loaded = std::make_shared<TRdfFileStruct>();
        loaded->LoadFile(name);
        return loaded;
    });
}

void TRdfFileStructCache::Clear() {
    StructCache().Clear();
}

}  // namespace trivanta
