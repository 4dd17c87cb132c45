/*
 * Converts encoding names into byte conversions and byte-order marks, and writes delimited text
 * lines into a pending file. OpenFile creates the folder, opens the pending file and writes the
 * byte-order mark before any text. After that, WriteText encodes each string by FEncoding and
 * passes it to WriteBytes. CommitFile keeps the file and DiscardFile drops it. TTxtWriter builds
 * the header in BeforeWork and builds each line one value at a time in SetValue. A failed write or
 * commit is raised again as TWriterFailedError.
 */
#include "convert/file_writer.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "platform/files.h"
#include "platform/strings.h"
#include "platform/text_encoding.h"
#include "values/value_helpers.h"

namespace trivanta {
namespace {

constexpr const char* kFileEncodings[] = {kFileEncodingAnsi, kFileEncodingUtf8,
                                          kFileEncodingUtf8Bom, kFileEncodingUnicode,
                                          kFileEncodingUnicodeBigEndian};

}  // namespace

bool IsKnownFileEncoding(const std::string& encoding) {
    // An empty name counts as known.
    return encoding.empty() || std::find(std::begin(kFileEncodings), std::end(kFileEncodings),
                                         encoding) != std::end(kFileEncodings);
}

std::string KnownFileEncodingNames() {
    std::string names;
    const std::size_t count = std::size(kFileEncodings);
    for (std::size_t index = 0; index < count; ++index) {
        // For the five names, index 0 gets no separator, indexes 1 to 3 get ", " and index 4 gets
        // " and ".
        names += index == 0 ? "" : index + 1 == count ? " and " : ", ";
        names += "\"" + std::string(kFileEncodings[index]) + "\"";
    }
    return names;
}

std::string EncodeForFile(const std::string& encoding, const std::string& text) {
    if (encoding == kFileEncodingAnsi) {
        return Utf8ToWindows1252(text);
    }
    // A substring match lets both "UTF-8" and "UTF-8 + BOM" pass through unchanged.
    if (encoding.find("UTF-8") != std::string::npos) {
        return text;
    }
    if (encoding == kFileEncodingUnicodeBigEndian) {
        return Utf8ToUtf16BE(text);
    }
    // An empty name and "Unicode" both reach this line and become UTF-16 LE.
    return Utf8ToUtf16LE(text);
}

std::string ByteOrderMarkFor(const std::string& encoding) {
    if (encoding == kFileEncodingUtf8Bom) {
        return std::string(kUtf8Bom);
    }
    if (encoding == kFileEncodingUnicode) {
        return "\xFF\xFE";
    }
    if (encoding == kFileEncodingUnicodeBigEndian) {
        return "\xFE\xFF";
    }
    // An empty name gets no mark, although its text is UTF-16 LE.
    return {};
}

void TFileWriter::SetFileName(const std::string& file_name) {
    FFileName = file_name;
    // Opening the file and error messages use the expanded name, not the stored raw one.
    FExpandedFileName = ExpandDateMacros(file_name);
}

void TFlatFileWriter::OpenFile() {
    const std::string& name = FExpandedFileName;
    const std::string folder = ExtractFilePath(name);
    if (!folder.empty() && !ForceDirectories(folder)) {
        throw std::runtime_error("Cannot create \"" + folder + "\"");
    }
    FFile = std::make_unique<TPendingFile>(name);
    // The mark must come before the first text.
    WriteBom();
}

void TFlatFileWriter::WriteBom() {
    WriteBytes(ByteOrderMarkFor(FEncoding));
}

void TFlatFileWriter::WriteText(const std::string& text) {
    WriteBytes(EncodeForFile(FEncoding, text));
}

void TFlatFileWriter::WriteBytes(std::string_view bytes) {
    if (!FFile) {
        throw std::runtime_error("Cannot write file \"" + FExpandedFileName + "\": not open");
    }
    try {
        FFile->Write(bytes);
    } catch (const TFileWriteError& error) {
        throw TWriterFailedError(error.what());
    }
}

// A failure here loses the whole run's output: it must fail the item.
void TFlatFileWriter::CommitFile() {
    if (!FFile) {
        return;
    }
    // Moving the file out first leaves FFile empty even if Commit throws, so a later DiscardFile
    // finds nothing to drop.
    std::unique_ptr<TPendingFile> file = std::move(FFile);
    try {
        file->Commit(true);
    } catch (const TFileWriteError& error) {
        throw TWriterFailedError(error.what());
    }
}

void TFlatFileWriter::DiscardFile() {
    FFile.reset();
}

bool TTxtWriter::IsLastField(int column) const {
    // With 3 field names, column 2 is the last one, and any higher column also counts as last.
    return static_cast<std::size_t>(column) + 1 >= FFieldNames.size();
}

void TTxtWriter::BeforeWork() {
    OpenFile();
    if (!FWriteHeader) {
        return;
    }
    std::string header;
    for (std::size_t i = 0; i < FFieldNames.size(); ++i) {
        header += FQuoteChar + FFieldNames[i] + FQuoteChar;
        // A delimiter goes between names, and after the last name only when a trailing delimiter
        // is set.
        if (i + 1 < FFieldNames.size() || FTrailingDelimiter) {
            header += FDelimiter;
        }
    }
    WriteText(header + "\r\n");
}

void TTxtWriter::SetValue(int column, const std::string& value) {
    const std::size_t index = static_cast<std::size_t>(column);
    const bool is_number =
        index < FSourceFieldNames.size() && FNumberSourceFields.contains(FSourceFieldNames[index]);
    // FQuoteAll starts true, so by default number columns are quoted too.
    if (!FQuoteAll && is_number) {
        FLine += value;
    } else {
        std::string text = value;
        if (FQuoteChar == "\"") {
            // Embedded quotes are doubled only when the quote is a double quote.
            text = ReplaceAll(text, "\"", "\"\"");
        }
        if (FReplaceLineBreaks) {
            // The text "a\r\nb" becomes "a b".
            text = ReplaceAll(ReplaceAll(text, "\r", " "), "\n", "");
        }
        FLine += FQuoteChar + text + FQuoteChar;
    }
    if (!IsLastField(column) || FTrailingDelimiter) {
        FLine += FDelimiter;
    }
}

}  // namespace trivanta
