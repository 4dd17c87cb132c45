#include "rdf/rdf_file_struct.h"

#include <list>
#include <mutex>

#include "convert/stop_request.h"
#include "platform/files.h"
#include "platform/log.h"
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

void TRdfFileStruct::LogFileDetails() const {
    TDebugHelper& helper = TDebugHelper::Instance();
    if (helper.HasKey(FFileName)) {
        return;
    }
    helper.AddKey(FFileName);
    const std::int64_t line_count = TFileLineCountCache::GetLineCount(FFileName);
    GlobalLog().Debug(FFileName);
    GlobalLog().Debug(GetFileSizeText(FFileName));
    GlobalLog().Debug(std::to_string(line_count) + " lines");
    GlobalLog().Debug(GetFilePreview(FFileName, line_count));
}

// Phases: describe the file once, choose whole or chunked loading, reset the
// lists and the table, pick the loader by extension, load the first part.
void TRdfFileStruct::LoadFile(const std::string& file_name) {
    FQuery.Close();
    FFileName = file_name;
    LogFileDetails();
    FLoadAll = GetFileSize(file_name) <= kLoadAllLimit;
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
    FRelationalStrategy.SetClassType(FClassType);
    FRelationalStrategy.Prepare();
    BuildDisplayNames();
}

// Turtle shows prefixed names; the other syntaxes local names, made unique
// by a number so that no two columns share a name.
void TRdfFileStruct::BuildDisplayNames() {
    FDisplayNames.clear();
    const bool prefixed = FSyntax == "turtle" || FSyntax == "n3";
    for (const std::string& entry : FColumnNames) {
        std::string name = entry;
        if (prefixed) {
            for (const auto& [prefix, iri] : FPrefixes.Entries()) {
                if (const std::size_t pos = entry.find(iri);
                    !iri.empty() && pos != std::string::npos) {
                    name = prefix + ":" + entry.substr(pos + iri.size());
                    break;
                }
            }
        } else {
            name = LocalName(entry);
        }
        const auto taken = [&](const std::string& candidate) {
            for (const std::string& shown : FDisplayNames) {
                if (SameTextIgnoringCase(shown, candidate)) {
                    return true;
                }
            }
            return false;
        };
        std::string unique = name;
        for (int suffix = 1; taken(unique); ++suffix) {
            unique = name + "_" + std::to_string(suffix);
        }
        FDisplayNames.push_back(unique);
    }
}

std::int64_t TRdfFileStruct::GetRecordCount() {
    if (!FLoadAll) {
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
    if (!FLoadAll && FLoader) {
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
    FQuery.Next();
    PassEmptyChunks();
}

void TRdfFileStruct::PassEmptyChunks() {
    // A stop asked for by a signal ends a long run of chunks without rows.
    while (!FQuery.HasRow() && !FLoadAll && FLoader && FLoader->HasMore() && !StopRequested()) {
        FStrategy->Close();
        const TParseErrorScope errors(FLoader->ParseErrors());
        FLoader->LoadNext();
        FStrategy->Open();
    }
}

namespace {

struct TCacheEntry {
    std::string Key;
    std::int64_t Size;
    std::int64_t Time;
    std::shared_ptr<TRdfFileStruct> Struct;
};

std::mutex& CacheMutex() {
    static std::mutex mutex;
    return mutex;
}

std::list<TCacheEntry>& CacheEntries() {
    static std::list<TCacheEntry> entries;
    return entries;
}

}  // namespace

std::shared_ptr<TRdfFileStruct> TRdfFileStructCache::Get(const std::string& file_name) {
    const std::string key = CanonicalFileName(file_name);
    const std::int64_t size = GetFileSize(key);
    const std::int64_t time = GetFileDateTime(key);
    std::lock_guard lock(CacheMutex());
    auto& entries = CacheEntries();
    auto found = entries.begin();
    while (found != entries.end() && found->Key != key) {
        ++found;
    }
    if (found != entries.end() && found->Size == size && found->Time == time) {
        return found->Struct;
    }
    // A changed file leaves the cache before it is loaded again, so a failed
    // reload never hands out the old structure; holders keep theirs.
    if (found != entries.end()) {
        entries.erase(found);
    }
    auto loaded = std::make_shared<TRdfFileStruct>();
    loaded->LoadFile(file_name);
    if (entries.size() >= kMaxEntries) {
        entries.pop_front();
    }
    entries.push_back(TCacheEntry{key, size, time, loaded});
    return loaded;
}

void TRdfFileStructCache::Clear() {
    std::lock_guard lock(CacheMutex());
    CacheEntries().clear();
}

}  // namespace trivanta
