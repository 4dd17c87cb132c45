#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rdf/data_modes.h"
#include "rdf/rdf_loader.h"
#include "rdf/rdf_text.h"
#include "rdf/triple_table.h"

// One loaded RDF file: its triple table, loader, prefixes and classes, and
// the data-mode rows read one by one. Files up to 20 MiB are loaded whole
// in memory; larger ones one chunk at a time, so memory stays bounded. The
// Relational mode needs every statement of a subject, so for a large file it
// first gathers the whole file once into a temporary on-disk table.
namespace trivanta {

// How large files are read. Process-wide; tests make the limits small.
struct TRdfReadLimits {
    // Files up to this size are loaded whole into memory.
    std::int64_t LoadAllBytes = 20971520;
    // The memory the on-disk table of a large file may use for its pages.
    std::int64_t CacheBytes = 64 * 1024 * 1024;
};

class TRdfFileStruct {
  public:
    static constexpr std::int64_t kLoadAllLimit = TRdfReadLimits{}.LoadAllBytes;
    static TRdfReadLimits& Limits();

    TRdfFileStruct();
    ~TRdfFileStruct();
    TRdfFileStruct(const TRdfFileStruct&) = delete;
    TRdfFileStruct& operator=(const TRdfFileStruct&) = delete;

    void LoadFile(const std::string& file_name);
    void SetDataMode(std::string_view mode);
    void SetClassType(std::string_view class_type);

    bool IsChunked() const { return FDataMode == kDataModeSpo && !FLoadAll; }
    // Only chunked reading has no known total.
    bool IsTotalUnknown() const { return IsChunked(); }
    // The loader's estimate when chunked; exact otherwise.
    std::int64_t GetRecordCount();
    void GetPreviewRows(int limit);

    void Open();
    void Close();
    void First(std::int64_t skip);
    bool HasRecord() const { return FStrategy->HasRow(); }
    void Next();
    void ReadValues(std::vector<std::string>& values) const { FStrategy->ReadValues(values); }

    const std::string& FileName() const { return FFileName; }
    const std::string& Syntax() const { return FSyntax; }
    const std::string& DataMode() const { return FDataMode; }
    const std::string& ClassType() const { return FClassType; }
    bool LoadAll() const { return FLoadAll; }
    bool RelationalAllowed() const { return FRelationalAllowed; }
    const TNameValueList& Prefixes() const { return FPrefixes; }
    const TDistinctList& ClassTypes() const { return FClassTypes; }
    const std::vector<std::string>& ColumnNames() const { return FColumnNames; }
    const std::vector<std::string>& DisplayNames() const { return FDisplayNames; }
    const TPreviewRows& PreviewRows() const { return FPreviewRows; }
    // (predicate, datatype) of each Relational column after the subject.
    const auto& RelationalColumns() const { return FRelationalStrategy.Columns(); }
    // The table the Relational rows come from: the whole of a large file.
    TTripleTable& RelationalTriples() { return FWholeTriples ? *FWholeTriples : FTriples; }
    TTripleTable& Triples() { return FTriples; }
    TRdfLoader* Loader() { return FLoader.get(); }

  private:
    void LogFileDetails() const;
    // Loads a large file whole into the on-disk table, once per load.
    void GatherWholeFile();
    // Moves on through chunks until a row is current or the file ends.
    void PassEmptyChunks();

    std::string FFileName;
    std::string FSyntax;
    std::string FDataMode{kDataModeSpo};
    std::string FClassType;
    bool FLoadAll = true;
    bool FRelationalAllowed = true;
    TNameValueList FPrefixes;
    TDistinctList FClassTypes;
    std::vector<std::string> FColumnNames;
    std::vector<std::string> FDisplayNames;
    TPreviewRows FPreviewRows;
    TTripleTable FTriples;
    TSqlQuery FQuery{FTriples.Database()};
    std::unique_ptr<TRdfLoader> FLoader;
    // Declared before the strategies, which read it, so it outlives them.
    std::unique_ptr<TTripleTable> FWholeTriples;
    TSPOStrategy FSpoStrategy;
    TRelationalStrategy FRelationalStrategy;
    TRdfDataModeStrategy* FStrategy;
};

// Loaded files shared by the wizard and the conversion. Keyed by canonical
// path and by how the file is loaded (the JSON-LD settings given for it, the
// whole-file size limit), revalidated by size and modification time; a
// structure stays alive while any holder keeps its pointer, even after
// eviction.
class TRdfFileStructCache {
  public:
    static constexpr std::size_t kMaxEntries = 21;

    static std::shared_ptr<TRdfFileStruct> Get(const std::string& file_name);
    static void Clear();
};

}  // namespace trivanta
