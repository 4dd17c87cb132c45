#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "convert/data_writer.h"
#include "platform/pending_file.h"

namespace trivanta {

// Encoding names as sessions store them.
inline constexpr const char* kFileEncodingAnsi = "ANSI";
inline constexpr const char* kFileEncodingUtf8 = "UTF-8";
inline constexpr const char* kFileEncodingUtf8Bom = "UTF-8 + BOM";
inline constexpr const char* kFileEncodingUnicode = "Unicode";
inline constexpr const char* kFileEncodingUnicodeBigEndian = "Unicode Big Endian";

// Whether the name is one of the above or empty (UTF-16 LE without a
// byte-order mark, what a session without an encoding has always written).
bool IsKnownFileEncoding(const std::string& encoding);
// The names above, quoted, for messages: "ANSI", "UTF-8", ... and "...".
std::string KnownFileEncodingNames();

// Encodes UTF-8 text for a file of the named encoding: "ANSI" is
// Windows-1252, a name containing "UTF-8" is UTF-8, "Unicode Big Endian" is
// UTF-16 BE, any other name UTF-16 LE.
std::string EncodeForFile(const std::string& encoding, const std::string& text);
// The byte-order mark the encoding name asks for, if any.
std::string ByteOrderMarkFor(const std::string& encoding);

// A writer into one file: its name, encoding and field names.
class TFileWriter : public TDataWriter {
  public:
    std::string ClassName() const override { return "TFileWriter"; }
    void SetFileName(const std::string& file_name);
    const std::string& GetFileName() const { return FExpandedFileName; }
    void SetEncoding(const std::string& encoding) { FEncoding = encoding; }
    const std::string& GetEncoding() const { return FEncoding; }
    void SetFieldNames(std::vector<std::string> names) { FFieldNames = std::move(names); }
    std::vector<std::string> GetFieldNames() override { return FFieldNames; }
    void SetSourceFieldNames(std::vector<std::string> names) {
        FSourceFieldNames = std::move(names);
    }
    std::string GetDestDesc() override { return "To File: " + FExpandedFileName; }

  protected:
    std::string FEncoding;
    std::string FFileName;
    std::string FExpandedFileName;
    std::vector<std::string> FFieldNames;
    std::vector<std::string> FSourceFieldNames;
    std::set<std::string> FNumberSourceFields;  // written unquoted unless quoting all
};

// A file written from start to end between BeforeWork and AfterWork. The
// text goes to a temporary file beside the target, which takes the target's
// name only when the run commits it; an existing file is then kept as
// "<name>.bak". A stopped or failed run leaves the previous file as it was.
class TFlatFileWriter : public TFileWriter {
  public:
    std::string ClassName() const override { return "TFlatFileWriter"; }
    void OpenFile();
    void WriteBom();
    // A failed write raises TWriterFailedError.
    void WriteText(const std::string& text);
    void CommitFile();
    void DiscardFile();
    bool IsOpen() const { return FFile && FFile->IsOpen(); }
    void AfterWork() override { CommitFile(); }
    void AbandonWork() override { DiscardFile(); }
    bool CanDiscardWork() override { return true; }

  private:
    void WriteBytes(std::string_view bytes);

    std::unique_ptr<TPendingFile> FFile;
};

// Delimited text lines with quoted values.
class TTxtWriter : public TFlatFileWriter {
  public:
    std::string ClassName() const override { return "TTxtWriter"; }
    void SetDelimiter(const std::string& delimiter) { FDelimiter = delimiter; }
    void SetQuoteChar(const std::string& quote) { FQuoteChar = quote; }
    void SetWriteHeader(bool write_header) { FWriteHeader = write_header; }

    void BeforeWork() override;
    void BeginRecord() override { FLine.clear(); }
    void SetValue(int column, const std::string& value) override;
    void Write() override { WriteText(FLine + "\r\n"); }

  private:
    bool IsLastField(int column) const;

    std::string FLine;
    std::string FDelimiter = ",";
    std::string FQuoteChar = "\"";
    bool FWriteHeader = false;
    bool FTrailingDelimiter = false;
    bool FQuoteAll = true;
    bool FReplaceLineBreaks = true;
};

}  // namespace trivanta
