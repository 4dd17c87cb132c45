#include "rdf/file_reader.h"

#include <stdexcept>

#include "convert/bad_file_creator.h"
#include "convert/run_errors.h"
#include "convert/stop_request.h"
#include "platform/files.h"
#include "platform/log.h"
#include "rdf/data_modes.h"
#include "rdf/rdf_file_struct.h"
#include "rdf/text_reader.h"

namespace trivanta {

void TFileReader::SetFileName(const std::string& file_name) {
    const std::int64_t size = GetFileSize(file_name);
    if (size < 0 || DirectoryExists(file_name)) {
        throw std::runtime_error("Can not find file: " + file_name);
    }
    if (size == 0) {
        throw std::runtime_error("The file is empty: " + file_name);
    }
    FFileName = file_name;
    FLineCount = NeedCountLines() ? TFileLineCountCache::GetLineCount(file_name) : 0;
}

int TFileReader::GetColumnCount() {
    return static_cast<int>(FColumns.size()) + (FileNameAsColumn ? 1 : 0);
}

std::string TFileReader::GetColumnName(int column) {
    if (FileNameAsColumn && column == static_cast<int>(FColumns.size())) {
        return kFileNameColumn;
    }
    return FColumns.at(static_cast<std::size_t>(column));
}

std::string TFileReader::GetValue(int column) {
    if (FileNameAsColumn && column == static_cast<int>(FColumns.size())) {
        const std::string name = ExtractFileName(FFileName);
        return WithoutExt ? ChangeFileExt(name, "") : name;
    }
    return GetRowValue(column);
}

std::string TFileReader::GetBadFileName() {
    return BadFileNameOf(FFileName);
}

void TFileReader::LogFileOnce() {
    TDebugHelper& helper = TDebugHelper::Instance();
    if (helper.HasKey(FFileName)) {
        return;
    }
    helper.AddKey(FFileName);
    GlobalLog().Debug(FFileName);
    GlobalLog().Debug(GetFileSizeText(FFileName));
    GlobalLog().Debug(NeedCountLines() ? std::to_string(FLineCount) + " lines"
                                       : DescribeLineCount(FFileName));
    if (NeedLogPreview()) {
        GlobalLog().Debug(GetFilePreview(FFileName));
    }
}

TRdfReader::TRdfReader() {
    FHasFieldNames = true;
}

TRdfReader::~TRdfReader() {
    try {
        Close();
    } catch (const std::exception&) {
        // Closing at the end of the reader's life has nobody to report to.
    }
}

// Phases: describe the file, take its structure from the cache, apply the
// data mode and class, count, and stand on the first row.
void TRdfReader::Open() {
    Close();
    LogFileOnce();
    FFileStruct = TRdfFileStructCache::Get(FFileName);
    // Errors of the whole file are handed on from its first statement, also
    // when an earlier reader of the cached structure took them.
    FErrorPass = -1;
    FErrorsTaken = 0;
    // Any mode other than "Relational" reads statements as S-P-O rows.
    const bool relational = DataMode == kDataModeRelational;
    FFileStruct->SetDataMode(relational ? kDataModeRelational : kDataModeSpo);
    if (relational) {
        FFileStruct->SetClassType(ClassType);
        FColumns = FFileStruct->DisplayNames();
    } else {
        FColumns = FFileStruct->ColumnNames();
    }
    FRecordCount = FFileStruct->GetRecordCount();
    // A chunked file restarts at its first chunk: an earlier pass over the
    // shared structure may have left it anywhere in the file.
    FFileStruct->First(0);
    FRecNo = 1;
    ReadValues();
}

void TRdfReader::Close() {
    if (FFileStruct) {
        FFileStruct->Close();
    }
}

void TRdfReader::GotoIndex(std::int64_t rec_no) {
    if (rec_no < 1 || (!IsTotalRowsUnknown() && rec_no > FRecordCount)) {
        throw std::runtime_error("Index out range. Index: " + std::to_string(rec_no) +
                                 ", Total: " + std::to_string(FRecordCount));
    }
    if (!FFileStruct) {
        throw std::runtime_error("The reader of " + FFileName + " is not open.");
    }
    FRecNo = rec_no;
    FFileStruct->First(rec_no - 1);
    ReadValues();
}

bool TRdfReader::HasNext() {
    return FFileStruct && FFileStruct->HasRecord();
}

void TRdfReader::Next() {
    ++FRecNo;
    FFileStruct->Next();
    ReadValues();
}

bool TRdfReader::IsTotalRowsUnknown() {
    return FFileStruct && FFileStruct->IsTotalUnknown();
}

TByteProgress TRdfReader::GetByteProgress() {
    const TRdfLoader* loader = FFileStruct ? FFileStruct->Loader() : nullptr;
    if (loader == nullptr || loader->BytesTotal() <= 0) {
        return {};
    }
    return {loader->BytesRead(), loader->BytesTotal()};
}

std::int64_t TRdfReader::TakeSkippedStatements(std::vector<std::string>& texts) {
    TRdfLoader* loader = FFileStruct ? FFileStruct->Loader() : nullptr;
    if (loader == nullptr) {
        return 0;
    }
    const TParseErrorLog& errors = loader->ParseErrors();
    if (errors.Pass() != FErrorPass) {
        FErrorPass = errors.Pass();
        FErrorsTaken = 0;
    }
    const std::int64_t skipped = errors.Count() - FErrorsTaken;
    for (auto index = static_cast<std::size_t>(FErrorsTaken); index < errors.Texts().size();
         ++index) {
        texts.push_back(errors.Texts()[index]);
    }
    FErrorsTaken = errors.Count();
    return skipped;
}

// Each statement is a row in S-P-O mode; Relational rows may be none while
// the file has statements, so the triple table decides there. A stop cuts
// the chunks short, which says nothing about the file.
void TRdfReader::CheckSourceHasData() {
    if (FFileStruct && !StopRequested() && !FFileStruct->HasRecord() &&
        FFileStruct->Triples().Count() == 0) {
        throw NoStatementsError(FFileName);
    }
}

void TRdfReader::ReadFilteredValue(int column, std::string& into) {
    if (column >= 0 && static_cast<std::size_t>(column) < FColumns.size() &&
        static_cast<std::size_t>(column) < FValues.size()) {
        into.assign(FValues[static_cast<std::size_t>(column)]);
        return;
    }
    into = GetFilteredValue(column);
}

std::string TRdfReader::GetRowValue(int column) {
    if (column < 0 || static_cast<std::size_t>(column) >= FValues.size()) {
        throw std::runtime_error("No value in column " + std::to_string(column) + " at" +
                                 GetPosition() + " of " + FFileName);
    }
    return FValues[static_cast<std::size_t>(column)];
}

void TRdfReader::ReadValues() {
    if (FFileStruct->HasRecord()) {
        FFileStruct->ReadValues(FValues);
    } else {
        FValues.clear();
    }
}

}  // namespace trivanta
