#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Line reading of text files in blocks, encoding names and detection, line
// counting and the small file helpers the loaders and the wizard share.
namespace trivanta {

inline constexpr std::string_view kEncodingAutoDetect = "Auto Detect";
inline constexpr std::string_view kEncodingUtf8 = "UTF-8";
inline constexpr std::string_view kEncodingUnicode = "Unicode";
inline constexpr std::string_view kEncodingUnicodeBigEndian = "Unicode Big Endian";
inline constexpr std::string_view kEncodingAnsi = "Ansi";

// The first bytes of the file when they form a byte-order mark, else empty.
std::string ReadBom(const std::string& file_name);
std::string EncodingNameFromBom(std::string_view bom);
std::string GuessEncodingName(const std::string& file_name);
std::string DetectEncodingName(const std::string& file_name);

// Reads a text file line by line, 4 MiB of bytes at a time. Blocks are cut
// after a line break of the raw bytes, so a cut never splits a character and
// a line longer than a block is handed out once, whole. Each line is decoded
// on its own: valid UTF-8 stays as it is, and a line that is not valid UTF-8
// is read as Windows-1252, so one bad byte spoils nothing beyond its line.
//
// A line longer than kMaxLineLength is passed over without being held: it
// is handed out empty with LineTooLong() set, so a file without line breaks
// costs bounded memory and one pass.
class TBlockTextReader {
  public:
    static constexpr std::size_t kBlockSize = 4194304;
    // Four blocks: room for the largest literals met in practice (geometries
    // and embedded images of a few MB) while memory stays bounded.
    static constexpr std::size_t kMaxLineLength = 4 * kBlockSize;

    TBlockTextReader() = default;
    ~TBlockTextReader();
    TBlockTextReader(const TBlockTextReader&) = delete;
    TBlockTextReader& operator=(const TBlockTextReader&) = delete;

    void Open(const std::string& file_name);
    void SetEncodingName(std::string_view name);
    void SetStartPosition(std::int64_t position);
    void Reset();
    bool HasMoreLines();
    void ReadLine();
    void CloseFile();

    // Valid until the next ReadLine.
    std::string_view CurrentLine() const { return FCurrentLine; }
    // The current line was longer than kMaxLineLength and is not given.
    bool LineTooLong() const { return FLineTooLong; }
    // The bytes the reader holds in its buffers.
    std::size_t HeldBytes() const;
    std::int64_t LineNo() const { return FLineNo; }
    const std::string& EncodingName() const { return FEncodingName; }
    const std::string& FileName() const { return FFileName; }
    std::int64_t FileSize() const { return FFileSize; }
    // Bytes of the file handed out as lines so far, for progress displays.
    std::int64_t BytesConsumed() const;

  private:
    enum class TDecoding { Utf8, Ansi, Utf16LE, Utf16BE };

    bool FillBlock();
    std::size_t ReadRaw(std::string& into, std::size_t count);
    std::size_t FindCut(std::string_view raw, bool at_end) const;
    std::size_t CodeUnitSize() const;
    bool IsCodeUnit(std::string_view raw, std::size_t pos, char c) const;
    std::size_t FindFirstBreak(std::string_view raw) const;
    void SkipLongLine();
    std::string_view DecodeLine(std::string_view line);

    std::string FFileName;
    int FHandle = -1;
    std::int64_t FFileSize = 0;
    std::int64_t FStartPosition = 0;
    std::int64_t FStreamPosition = 0;
    std::string FBom;
    std::string FEncodingName;
    TDecoding FDecoding = TDecoding::Utf8;
    std::string FRaw;   // bytes read but not yet cut into the block
    std::string FText;  // the current block, whole lines only
    std::size_t FTextPos = 0;
    bool FFirstBlock = true;
    std::string FLineBuffer;  // a line that had to be decoded
    std::string_view FCurrentLine;
    std::int64_t FLineNo = 0;
    bool FLongLinePending = false;  // a skipped line is next
    bool FLineTooLong = false;
};

// Up to `count` lines, trailing blanks and control characters removed.
void ReadFirstLines(const std::string& file_name, int count, std::vector<std::string>& lines,
                    std::string_view encoding_name);

class TTxtFileLineCounter {
  public:
    explicit TTxtFileLineCounter(std::string file_name) : FFileName(std::move(file_name)) {}
    std::int64_t Count() const;

  private:
    std::string FFileName;
};

// Line counts per file, kept while the file's size and modification time
// stay the same. Keys are canonical paths: names are case-sensitive here.
class TFileLineCountCache {
  public:
    static std::int64_t GetLineCount(const std::string& file_name);
};

std::string GetFilePreview(const std::string& file_name, std::int64_t line_count);
// The same preview for any file size: the lines are counted only as far as
// the preview's layout needs (more than 100 is all it asks).
std::string GetFilePreview(const std::string& file_name);

// The file's line count when it is small enough to count at a glance,
// otherwise an estimate from its first block, for the debug log: "12 lines",
// "about 9300000 lines". The whole file is never scanned for it.
std::string DescribeLineCount(const std::string& file_name);

// Lines of the file, counting stops after `limit` (the result is then
// limit + 1): enough to lay out a preview without reading a large file.
std::int64_t CountLinesUpTo(const std::string& file_name, std::int64_t limit);
std::string GetFileSizeText(std::int64_t size);
std::string GetFileSizeText(const std::string& file_name);
// Nanoseconds since the epoch, 0 when the file is missing.
std::int64_t GetFileDateTime(const std::string& file_name);

// The path with links and "." resolved, or the path itself when it does not
// exist; the key of every per-file cache.
std::string CanonicalFileName(const std::string& file_name);

}  // namespace trivanta
