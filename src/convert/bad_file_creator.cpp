/*
 * Writes the rows a conversion rejects into a comma-separated, quoted bad file beside the source.
 * When that place cannot be written, the file goes to a Trivanta folder of the documents folder
 * instead. Init takes the column names and file name from the reader. The file opens on the first
 * WriteCurrentRow or AppendBatchText. Commit or Discard then settles the run once, and StartCreate
 * clears that so the next run can settle again. Each step catches and logs its own errors.
 */
#include "convert/bad_file_creator.h"

#include <unistd.h>

#include <exception>

#include "convert/data_reader.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/log.h"

namespace trivanta {
namespace {

// True when the file can be written at `path` without touching an existing
// file there first: an existing file must be writable, else its folder.
bool CanCreateAt(const std::string& path) {
    if (FileExists(path)) {
        // An existing file must itself be writable; its folder is not checked.
        return access(path.c_str(), W_OK) == 0;
    }
    const std::string folder = ExtractFilePath(path);
    // An empty folder part stands for the current directory.
    return access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
}

}  // namespace

std::string BadFileNameOf(const std::string& data_file) {
    const std::string ext = ExtractFileExt(data_file);
    const bool table_like = ext == ".txt" || ext == ".xls" || ext == ".xlsx";
    // ChangeFileExt with an empty extension drops the old one before "_bad" is added.
    return ChangeFileExt(data_file, "") + "_bad" + (table_like ? ".csv" : ".txt");
}

TBadFileCreator::TBadFileCreator() {
    FWriter.SetEncoding(kFileEncodingUtf8Bom);
}

void TBadFileCreator::Init(TDataReader& reader) {
    FReader = &reader;
    FFileName = reader.GetBadFileName();
    FWriter.SetDelimiter(",");
    FWriter.SetQuoteChar("\"");
    // A header line is written only when the source names its columns.
    FWriter.SetWriteHeader(reader.HasFieldNames());
    FColumnCount = reader.GetColumnCount();
    std::vector<std::string> names;
    for (int column = 0; column < FColumnCount; ++column) {
        names.push_back(reader.GetColumnName(column));
    }
    FWriter.SetFieldNames(std::move(names));
    // Resetting the run state makes a reused creator open a new file on its first bad row.
    FOpened = false;
    FHasContent = false;
    FSettled = false;
}

std::string TBadFileCreator::ChooseWritablePath() const {
    if (CanCreateAt(FFileName)) {
        return FFileName;
    }
    const std::string fallback = GetDocumentsFolder() + "Trivanta/";
    ForceDirectories(fallback);
    // The fallback keeps the bad file's own name in the new folder.
    return fallback + ExtractFileName(FFileName);
}

void TBadFileCreator::Open() {
    FHasContent = false;
    try {
        // The path is chosen at opening, not at Init. FFileName then names the place actually
        // written, which GetFileName reports.
        FFileName = ChooseWritablePath();
        FWriter.SetFileName(FFileName);
        FWriter.BeforeWork();
        FOpened = true;
    } catch (const std::exception& error) {
        // A failed open leaves FOpened false, so the next bad row tries again.
        GlobalLog().Debug(std::string("Create bad file error: ") + error.what());
    }
}

// The first bad row of a run starts the file; later rows follow it.
bool TBadFileCreator::EnsureOpen() {
    if (!FOpened) {
        Open();
    }
    return FOpened;
}

void TBadFileCreator::WriteCurrentRow() {
    try {
        EnsureOpen();
        FWriter.BeginRecord();
        for (int column = 0; column < FColumnCount; ++column) {
            FWriter.SetValue(column, FReader->GetValue(column));
        }
        FWriter.Write();
        // This is set only after a whole row is written, so a run whose writes all failed is
        // treated as having no bad rows.
        FHasContent = true;
    } catch (const std::exception& error) {
        GlobalLog().Debug(std::string("Write bad file error: ") + error.what());
    }
}

void TBadFileCreator::AppendBatchText(const std::string& text) {
    try {
        EnsureOpen();
        // Each batch text gets a CRLF line end.
        FWriter.WriteText(text + "\r\n");
        FHasContent = true;
    } catch (const std::exception& error) {
        GlobalLog().Debug(std::string("Write bad file error: ") + error.what());
    }
}

void TBadFileCreator::Commit() {
    if (FSettled) {
        return;
    }
    // Setting this first makes every later Commit or Discard of this run return at once.
    FSettled = true;
    // A file is kept only if it was opened and received at least one row.
    if (FOpened && FHasContent) {
        try {
            FWriter.CommitFile();
        } catch (const std::exception& error) {
            GlobalLog().Debug(std::string("Close bad file error: ") + error.what());
        }
    } else {
        // A run without bad rows leaves no bad file of an earlier run behind.
        FWriter.DiscardFile();
        if (!FFileName.empty()) {
            DeleteFileIfExists(FFileName);
        }
    }
    FOpened = false;
}

void TBadFileCreator::Discard() {
    if (FSettled) {
        return;
    }
    FSettled = true;
    // Only the writer's file for this run is dropped; FFileName is not deleted.
    FWriter.DiscardFile();
    FOpened = false;
}

}  // namespace trivanta
