/*
 * Implements the session doubles: a source that reads a comma-separated file into a TGridReader, a
 * destination that writes through TTxtWriter, a set choice that lists a folder's .csv files, and a
 * factory that registers these classes and maps file extensions and roles to them. Options are
 * saved and loaded as INI keys under a section the caller gives. The source reader is built on
 * first request and then kept, so the first GetSourceReader call decides when the file is read.
 */
#include "session_doubles.h"

#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/strings.h"

namespace trivanta::testing {

// The base class writes its keys first, then the file name goes under SourceFile. LoadFromFile
// reads them back the same way.
void TCsvSourceOptions::SaveToFile(TIniFile& file, const std::string& section) {
    TSourceOptions::SaveToFile(file, section);
    file.WriteString(section, "SourceFile", FFile);
}

void TCsvSourceOptions::LoadFromFile(const TIniFile& file, const std::string& section) {
    TSourceOptions::LoadFromFile(file, section);
    FFile = file.ReadString(section, "SourceFile");
}

std::string TCsvSourceOptions::GetItemName() {
    return ExtractFileName(FFile);
}

void TCsvSourceOptions::InitDataReader() {
    // Lines are split at each newline and cells at each comma, with no quoting. Empty lines are
    // dropped, so a file of only blank lines has no header and throws.
    const std::string text = ReadFileBytes(FFile);
    std::vector<std::vector<std::string>> rows;
    for (const auto& line : SplitText(text, "\n")) {
        if (!line.empty()) {
            rows.push_back(SplitText(line, ","));
        }
    }
    if (rows.empty()) {
        throw std::runtime_error("No header in " + FFile);
    }
    // Copied before the erase below, which removes the row it came from.
    const std::vector<std::string> names = rows.front();
    rows.erase(rows.begin());
    FReader = std::make_unique<TGridReader>(names, rows);
    // A cell "<unreadable>" fails when the loop reads it.
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (std::size_t column = 0; column < rows[row].size(); ++column) {
            // Reader rows count from 1 after the header, so <unreadable> in column 2 of the first
            // data line marks {1, 2}.
            if (rows[row][column] == "<unreadable>") {
                FReader->FailingReads.insert(
                    {static_cast<std::int64_t>(row + 1), static_cast<int>(column)});
            }
        }
    }
    FReader->BadFileName = ChangeFileExt(FFile, "_bad.txt");
}

TDataReader& TCsvSourceOptions::GetSourceReader() {
    // The reader is built once per options object. Later calls reuse it without reading the file
    // again.
    if (!FReader) {
        InitDataReader();
    }
    return *FReader;
}

void TCsvDestOptions::SaveToFile(TIniFile& file, const std::string& section) {
    file.WriteString(section, "DestFile", DestFile);
}

void TCsvDestOptions::LoadFromFile(const TIniFile& file, const std::string& section) {
    DestFile = file.ReadString(section, "DestFile");
}

bool TCsvDestOptions::IsEqual(const TDataConvertModel& other) const {
    // other must be a TCsvDestOptions, and only DestFile is compared.
    return DestFile == static_cast<const TCsvDestOptions&>(other).DestFile;
}

void TCsvDestOptions::PrepareConvert() {
    // The writer gets UTF-8, no header line and the fixed field names a and b, whatever the
    // source's columns are.
    FWriter.SetEncoding(kFileEncodingUtf8);
    FWriter.SetWriteHeader(false);
    FWriter.SetFileName(DestFile);
    FWriter.SetFieldNames({"a", "b"});
}

void TFolderChoiceOptions::SaveToFile(TIniFile& file, const std::string& section) {
    file.WriteString(section, "DataFolder", DataFolder);
}

void TFolderChoiceOptions::LoadFromFile(const TIniFile& file, const std::string& section) {
    DataFolder = file.ReadString(section, "DataFolder");
}

bool TFolderChoiceOptions::IsEqual(const TDataConvertModel& other) const {
    return DataFolder == static_cast<const TFolderChoiceOptions&>(other).DataFolder;
}

// Each call lists the folder afresh, so count and items follow what the folder holds at that
// moment. GetItemFile throws std::out_of_range for an index outside the list.
int TFolderChoiceOptions::GetItemCount() {
    return static_cast<int>(ListFiles(DataFolder, "*.csv").size());
}

std::string TFolderChoiceOptions::GetItemFile(int index) {
    return ListFiles(DataFolder, "*.csv").at(index);
}

TCsvSessionFactory::TCsvSessionFactory() {
    // Registers the three model classes under names, so that sessions can create them by name.
    TModelRegistry::Register("CsvSourceOptions",
                             [] { return std::make_unique<TCsvSourceOptions>(); });
    TModelRegistry::Register("CsvDestOptions", [] { return std::make_unique<TCsvDestOptions>(); });
    TModelRegistry::Register("FolderChoiceOptions",
                             [] { return std::make_unique<TFolderChoiceOptions>(); });
    // .tst files map to CsvToFile sessions and .tsn files to CsvSetToFile sessions.
    FExtensionMap = {{".tst", "CsvToFile"}, {".tsn", "CsvSetToFile"}};
    FSessionFileSettings["CsvToFile"] = {"TestList", "Test (*.tst)|*.tst", "tst", "Load"};
    FSessionFileSettings["CsvSetToFile"] = {"TestSetList", "Test (*.tsn)|*.tsn", "tsn", "Load"};
    // Under the SourceOptions role, Txt maps to CsvSourceOptions and Csv to Unused. Txt also maps
    // to the folder choice for set sources, and File maps to the CSV destination.
    FSourceRoles["SourceOptions"] = {{"Csv", "Unused"}, {"Txt", "CsvSourceOptions"}};
    FSourceRoles["SourceSetChoiceOptions"] = {{"Txt", "FolderChoiceOptions"}};
    FDestRoles["DestOptions"] = {{"File", "CsvDestOptions"}};
}

}  // namespace trivanta::testing
