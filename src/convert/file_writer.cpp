#include "convert/file_writer.h"

#include <stdexcept>

#include "platform/files.h"
#include "platform/strings.h"
#include "platform/text_encoding.h"
#include "values/value_helpers.h"

namespace trivanta {
std::string EncodeForFile(const std::string& encoding, const std::string& text) {
    if (encoding == kFileEncodingAnsi) {
        return Utf8ToWindows1252(text);
    }
    if (encoding.find("UTF-8") != std::string::npos) {
        return text;
    }
    if (encoding == kFileEncodingUnicodeBigEndian) {
        return Utf8ToUtf16BE(text);
    }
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
    return {};
}

void TFileWriter::SetFileName(const std::string& file_name) {
    FFileName = file_name;
    FExpandedFileName = ExpandDateMacros(file_name);
}

void TFlatFileWriter::OpenFile() {
    const std::string& name = FExpandedFileName;
    const std::string folder = ExtractFilePath(name);
    if (!folder.empty() && !ForceDirectories(folder)) {
        throw std::runtime_error("Cannot create \"" + folder + "\"");
    }
    if (FileExists(name)) {
        DeleteFileIfExists(name + ".bak");
        MoveFileTo(name, name + ".bak");
    }
    FStream.open(name, std::ios::binary | std::ios::trunc);
    if (!FStream) {
        throw std::runtime_error("Cannot create file \"" + name + "\"");
    }
    WriteBom();
}

void TFlatFileWriter::OpenFileForAppend() {
    FStream.open(FExpandedFileName, std::ios::binary | std::ios::app);
    if (!FStream) {
        throw std::runtime_error("Cannot open file \"" + FExpandedFileName + "\"");
    }
}

void TFlatFileWriter::WriteBom() {
    const std::string bom = ByteOrderMarkFor(FEncoding);
    FStream.write(bom.data(), static_cast<std::streamsize>(bom.size()));
}

void TFlatFileWriter::WriteText(const std::string& text) {
    const std::string bytes = EncodeForFile(FEncoding, text);
    FStream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!FStream) {
        throw std::runtime_error("Cannot write file \"" + FExpandedFileName + "\"");
    }
}

void TFlatFileWriter::CloseFile() {
    if (!FStream.is_open()) {
        return;
    }
    FStream.close();
    // A failed flush at close loses rows: it must fail the item.
    if (FStream.fail()) {
        FStream.clear();
        throw std::runtime_error("Cannot write file \"" + FExpandedFileName + "\"");
    }
}

bool TTxtWriter::IsLastField(int column) const {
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
    if (!FQuoteAll && is_number) {
        FLine += value;
    } else {
        std::string text = value;
        if (FQuoteChar == "\"") {
            text = ReplaceAll(text, "\"", "\"\"");
        }
        if (FReplaceLineBreaks) {
            text = ReplaceAll(ReplaceAll(text, "\r", " "), "\n", "");
        }
        FLine += FQuoteChar + text + FQuoteChar;
    }
    if (!IsLastField(column) || FTrailingDelimiter) {
        FLine += FDelimiter;
    }
}

}  // namespace trivanta
