/*
 * Holds the settings of file-based and RDF sources, saves and loads them as INI sections, compares
 * them, and pushes them into the owned TRdfReader. TFileSourceOptions keeps the path, the optional
 * download URL and the default table name. TRdfSourceOptions adds the data mode, class type and
 * JSON-LD choice, and copies per-column facts from the reader's loaded file structure once the
 * table structure is built. Loading settings may download the file.
 */
#include "rdf/rdf_source_options.h"

#include <atomic>
#include <limits>

#include "convert/option_values.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/log.h"
#include "platform/strings.h"
#include "rdf/column_datatypes.h"
#include "rdf/data_modes.h"
#include "rdf/file_downloader.h"
#include "rdf/jsonld_processor.h"
#include "rdf/rdf_file_struct.h"
#include "rdf/rdf_syntax.h"
#include "rdf/rdf_text.h"
#include "values/table_struct.h"

namespace trivanta {
namespace {

// The flag is process-wide and starts true; it is atomic, so it may be set on one thread and read
// on another.
std::atomic<bool>& CommandLineRun() {
    static std::atomic<bool> command_line = true;
    return command_line;
}

}  // namespace

void SetCommandLineRun(bool command_line) {
    CommandLineRun() = command_line;
}

bool IsCommandLineRun() {
    return CommandLineRun();
}

void TFileSourceOptions::SaveToFile(TIniFile& file, const std::string& section) {
    TSourceOptions::SaveToFile(file, section);
    file.WriteString(section, "SourceFile", FSourceFile);
    file.WriteString(section, "SourceUrl", SourceUrl);
}

// An empty SourceFile falls back to the DataFile key. With a URL, the file is downloaded on every
// command-line run, but otherwise only when the local copy is missing.
void TFileSourceOptions::LoadFromFile(const TIniFile& file, const std::string& section) {
    TSourceOptions::LoadFromFile(file, section);
    std::string source_file = file.ReadString(section, "SourceFile");
    if (source_file.empty()) {
        source_file = file.ReadString(section, "DataFile");
    }
    SetSourceFile(source_file);
    SourceUrl = file.ReadString(section, "SourceUrl");
    if (!SourceUrl.empty() && (IsCommandLineRun() || !FileExists(FSourceFile))) {
        DownloadSource();
    }
}

// Any std::exception from the download is held so that "End download" is logged first. It is then
// rethrown as a runtime_error that carries only the original message.
void TFileSourceOptions::DownloadSource() {
    TLogger& log = TLog::GetLogger(TLog::kCmdLine);
    log.Info("Start download");
    log.Info("From " + SourceUrl);
    log.Info("To " + FSourceFile);
    std::string failure;
    try {
        TFileDownloader downloader;
        downloader.Download(SourceUrl, FSourceFile);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    log.Info("End download");
    if (!failure.empty()) {
        throw std::runtime_error("Download exception: " + failure);
    }
}

// other must be a TFileSourceOptions. Only SetType1To1 compares sources: by URL when this object
// has one, otherwise by local path.
bool TFileSourceOptions::IsEqual(const TDataConvertModel& other) const {
    const auto& that = static_cast<const TFileSourceOptions&>(other);
    if (SetType == "SetType1To1") {
        const bool same_source =
            SourceUrl.empty() ? FSourceFile == that.FSourceFile : SourceUrl == that.SourceUrl;
        if (!same_source) {
            return false;
        }
    }
    return TSourceOptions::IsEqual(other);
}

void TFileSourceOptions::Refresh() {
    if (!FSourceFile.empty()) {
        TSourceOptions::Refresh();
    }
}

// The default table name is the file's name without its directory and with its extension changed
// to empty.
void TFileSourceOptions::SetSourceFile(const std::string& file) {
    FSourceFile = file;
    FDefaultTableName = ChangeFileExt(ExtractFileName(file), "");
}

std::string TFileSourceOptions::GetSourceName() {
    return SourceUrl.empty() ? FSourceFile : SourceUrl;
}

std::string TFileSourceOptions::GetItemName() {
    return ExtractFileName(FSourceFile);
}

// Only the url key, matched ignoring case, can be set; other keys are ignored. GetParam also
// answers datafile.
void TFileSourceOptions::SetParam(const std::string& key, const std::string& value) {
    if (SameTextIgnoringCase(key, "url")) {
        SourceUrl = value;
    }
}

std::string TFileSourceOptions::GetParam(const std::string& key) {
    if (SameTextIgnoringCase(key, "url")) {
        return SourceUrl;
    }
    if (SameTextIgnoringCase(key, "datafile")) {
        return FSourceFile;
    }
    return {};
}

// All columns are selected first, so the field names cover every column before sample rows are
// read for types.
void TFileSourceOptions::RefreshTableStruct() {
    SelectAllColumns();
    FTableStruct->SetFieldNames(GetSelectedColumnNames());
    FTableStruct->ReadSourceSampleForFieldTypes(FSampleRows);
}

TRdfSourceOptions::TRdfSourceOptions() : FReader(std::make_unique<TRdfReader>()) {}
TRdfSourceOptions::~TRdfSourceOptions() = default;

// The JSON-LD keys are written only for JSON-LD files, and the context file only when one is
// given.
void TRdfSourceOptions::SaveToFile(TIniFile& file, const std::string& section) {
    TFileSourceOptions::SaveToFile(file, section);
    file.WriteString(section, "RdfDataMode", DataMode);
    file.WriteString(section, "RdfClassType", FClassType);
    // Only JSON-LD sources say how they are read.
    if (SyntaxOfFile(FSourceFile) == "jsonld") {
        file.WriteString(section, "JsonLdProcessing", JsonLdProcessing);
        if (!JsonLdContextFile.empty()) {
            file.WriteString(section, "JsonLdContextFile", JsonLdContextFile);
        }
    }
}

void TRdfSourceOptions::LoadFromFile(const TIniFile& file, const std::string& section) {
    TFileSourceOptions::LoadFromFile(file, section);
    // Empty reads as S-P-O; anything else unknown is refused, not guessed.
    DataMode = ReadChoice(file, section, "RdfDataMode", "", {kDataModeSpo, kDataModeRelational});
    // SetClassType runs after DataMode is read, so the class-derived table name follows the loaded
    // mode.
    SetClassType(file.ReadString(section, "RdfClassType"));
    JsonLdProcessing = ReadChoice(file, section, "JsonLdProcessing", kJsonLdTreeWalk,
                                  {kJsonLdTreeWalk, kJsonLdProcessor});
    JsonLdContextFile = file.ReadString(section, "JsonLdContextFile");
}

// The class type counts only in Relational mode; in S-P-O mode two sources that differ only in
// class are equal.
bool TRdfSourceOptions::IsEqual(const TDataConvertModel& other) const {
    const auto& that = static_cast<const TRdfSourceOptions&>(other);
    if (DataMode != that.DataMode || (IsRelational() && FClassType != that.FClassType)) {
        return false;
    }
    // The choice is stored only for JSON-LD files, so only there it counts.
    if (SyntaxOfFile(FSourceFile) == "jsonld" && (JsonLdProcessing != that.JsonLdProcessing ||
                                                  JsonLdContextFile != that.JsonLdContextFile)) {
        return false;
    }
    return TFileSourceOptions::IsEqual(other);
}

std::string TRdfSourceOptions::GetSourceName() {
    if (!SourceUrl.empty()) {
        return SourceUrl;
    }
    // Without a URL, the name includes the mode and, in Relational mode, the class, so one file
    // read two ways gets two names.
    std::string name = FSourceFile + " DataMode: " + DataMode;
    if (IsRelational()) {
        name += " ClassType: " + FClassType;
    }
    return name;
}

void TRdfSourceOptions::InitDataReader() {
    FReader->FileNameAsColumn = FileNameAsColumn;
    FReader->WithoutExt = WithoutExt;
    FReader->SetFileName(FSourceFile);
    FReader->DataMode = DataMode;
    FReader->ClassType = FClassType;
    // The settings are recorded per file, and the file-structure cache reads them into its key, so
    // a different JSON-LD choice loads a separate structure.
    SetJsonLdSettings(FSourceFile, {JsonLdProcessing == kJsonLdProcessor, JsonLdContextFile});
    // This is repeated here because DataMode may have changed after SetClassType set the name.
    if (IsRelational() && !FClassType.empty()) {
        FDefaultTableName = LocalName(FClassType);
    }
}

void TRdfSourceOptions::SetClassType(const std::string& class_type) {
    FClassType = class_type;
    if (IsRelational() && !FClassType.empty()) {
        FDefaultTableName = LocalName(FClassType);
    }
}

void TRdfSourceOptions::InitTableStruct() {
    TFileSourceOptions::InitTableStruct();
    ReadColumnFacts();
}

void TRdfSourceOptions::RefreshTableStruct() {
    TFileSourceOptions::RefreshTableStruct();
    ReadColumnFacts();
}

// A file read in chunks is never whole at once: its columns are not
// counted, so their text columns are taken as unbounded.
void TRdfSourceOptions::ReadColumnFacts() {
    TRdfFileStruct* file = FReader->FileStruct();
    if (file == nullptr) {
        return;
    }
    const auto facts = trivanta::ReadColumnFacts(*file);
    std::vector<std::string> names = FTableStruct->FFieldNames;
    // Each field takes the facts of the source column named by its SelectedIndexes entry: with
    // entries {"2","0"}, field 0 gets the facts of column 2. Positions past the end of the facts
    // are skipped, so that field keeps its earlier facts.
    for (std::size_t column = 0; column < names.size() && column < SelectedIndexes.size();
         ++column) {
        const auto position = static_cast<std::size_t>(StrToInt(SelectedIndexes[column]));
        if (!facts) {
            TColumnFacts unknown;
            unknown.MaxLength = std::numeric_limits<std::int64_t>::max();
            FTableStruct->FColumnFacts[names[column]] = unknown;
        } else if (position < facts->size()) {
            FTableStruct->FColumnFacts[names[column]] = (*facts)[position];
        }
    }
}

bool TRdfSourceOptions::IsRelational() const {
    return DataMode == kDataModeRelational;
}

}  // namespace trivanta
