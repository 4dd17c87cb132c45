/*
 * Reads text files as lines, works out their encoding, and counts or previews their lines.
 * TBlockTextReader pulls raw bytes into FRaw, FillBlock cuts them after the last line break into
 * FText, and ReadLine walks FText one line at a time, decoding each line on its own. Open must
 * come first: without a handle, ReadRaw returns no bytes. SetEncodingName and SetStartPosition
 * change how the next lines are read, and SetStartPosition restarts the reader. TallyLines counts
 * line feeds in raw bytes for the counter, the size-and-time cache and the preview. The preview
 * joins the first lines with the last 20 lines of the final MiB.
 */
#include "rdf/text_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/text_encoding.h"

namespace trivanta {
namespace {

// Counting scans raw bytes one block at a time: memory stays small.
constexpr std::int64_t kLineCounterChunk = TBlockTextReader::kBlockSize;
// A file of fewer than 3 lines that is larger than this many bytes is previewed as its first
// this-many characters, not line by line.
constexpr std::int64_t kPreviewWholeTextLimit = 100000;
// The preview's tail comes from at most this many bytes at the end of the file.
constexpr std::int64_t kPreviewTailBytes = 1048576;
constexpr std::string_view kPreviewGap = "\r\n\r\n...\r\n\r\n\r\n";

// Tests eight bytes per step: a 64-bit word masked with the high bit of each byte is nonzero when
// any byte is 0x80 or above. The last 0 to 7 bytes are checked one at a time. For a 13-byte line,
// bytes 0 to 7 pass through the mask and bytes 8 to 12 through the loop.
bool IsAscii(std::string_view text) {
    const char* data = text.data();
    std::size_t size = text.size();
    std::size_t pos = 0;
    for (; pos + 8 <= size; pos += 8) {
        std::uint64_t word;
        // memcpy reads the word whatever the alignment of data + pos.
        std::memcpy(&word, data + pos, 8);
        if ((word & 0x8080808080808080ULL) != 0) {
            return false;
        }
    }
    for (; pos < size; ++pos) {
        if (static_cast<unsigned char>(data[pos]) >= 0x80) {
            return false;
        }
    }
    return true;
}

int OpenForReading(const std::string& file_name) {
    // O_CLOEXEC keeps the descriptor from passing to programs started by exec. A result of -1 is
    // turned into an exception by Open.
    return ::open(file_name.c_str(), O_RDONLY | O_CLOEXEC);
}

// Drops every trailing byte at or below 0x20, so spaces, tabs, CR and other control characters all
// go. An all-blank line becomes empty, and bytes of 0x80 and above are kept.
std::string TrimRightControls(std::string_view line) {
    std::size_t end = line.size();
    while (end > 0 && static_cast<unsigned char>(line[end - 1]) <= 0x20) {
        --end;
    }
    return std::string(line.substr(0, end));
}

// Text of raw bytes, honouring a byte-order mark; other bytes are read as
// UTF-8 with the Windows-1252 fallback.
std::string DecodeWithBom(std::string_view bytes) {
    if (bytes.starts_with(kUtf8Bom)) {
        return DecodeUtf8OrWindows1252(bytes.substr(3));
    }
    if (bytes.starts_with("\xFF\xFE")) {
        return Utf16LEToUtf8(bytes.substr(2));
    }
    if (bytes.starts_with("\xFE\xFF")) {
        return Utf16BEToUtf8(bytes.substr(2));
    }
    return DecodeUtf8OrWindows1252(bytes);
}

}  // namespace

// Reads at most 3 bytes, and fewer than 2 means no mark. The 3-byte UTF-8 mark needs all 3 bytes;
// otherwise only the first 2 are compared with the UTF-16 marks. A file that holds only "A" gives
// an empty result.
std::string ReadBom(const std::string& file_name) {
    const std::string head = ReadFileHead(file_name, 3);
    if (head.size() < 2) {
        return {};
    }
    if (head.size() == 3 && head == kUtf8Bom) {
        return head;
    }
    if (head.starts_with("\xFE\xFF") || head.starts_with("\xFF\xFE")) {
        return head.substr(0, 2);
    }
    return {};
}

std::string EncodingNameFromBom(std::string_view bom) {
    if (bom == kUtf8Bom) {
        return std::string(kEncodingUtf8);
    }
    if (bom == "\xFF\xFE") {
        return std::string(kEncodingUnicode);
    }
    if (bom == "\xFE\xFF") {
        return std::string(kEncodingUnicodeBigEndian);
    }
    // Any other value falls to Ansi.
    return std::string(kEncodingAnsi);
}

// Used only when there is no mark. Zero bytes at offsets 0 and 2 fit big-endian UTF-16 text of
// ASCII characters, and zeros at offsets 1 and 3 fit little-endian. Files shorter than 4 bytes, or
// without these zeros, are taken as UTF-8, so this never returns Ansi.
std::string GuessEncodingName(const std::string& file_name) {
    const std::string head = ReadFileHead(file_name, 4);
    if (head.size() >= 4) {
        if (head[0] == 0 && head[2] == 0) {
            return std::string(kEncodingUnicodeBigEndian);
        }
        if (head[1] == 0 && head[3] == 0) {
            return std::string(kEncodingUnicode);
        }
    }
    return std::string(kEncodingUtf8);
}

std::string DetectEncodingName(const std::string& file_name) {
    const std::string bom = ReadBom(file_name);
    return bom.empty() ? GuessEncodingName(file_name) : EncodingNameFromBom(bom);
}

TBlockTextReader::~TBlockTextReader() {
    CloseFile();
}

// Closes any earlier file first, so one reader can be reused. FBom must be read before
// SetEncodingName, which uses it for Auto Detect.
void TBlockTextReader::Open(const std::string& file_name) {
    CloseFile();
    FFileName = file_name;
    FBom = ReadBom(file_name);
    FHandle = OpenForReading(file_name);
    if (FHandle < 0) {
        throw std::runtime_error("Cannot open file \"" + file_name + "\": " + std::strerror(errno));
    }
    // Seeking to the end gives the size but leaves the offset there. SetStartPosition then calls
    // Reset, which seeks back; without it, the first read would return nothing.
    FFileSize = static_cast<std::int64_t>(::lseek(FHandle, 0, SEEK_END));
    SetEncodingName(kEncodingAutoDetect);
    SetStartPosition(0);
}

// Without a byte-order mark, "Auto Detect" reads UTF-8: valid UTF-8 is the
// normal case here, and lines that are not valid fall back to Windows-1252.
void TBlockTextReader::SetEncodingName(std::string_view name) {
    if (name.empty() || name == kEncodingAutoDetect) {
        FEncodingName = FBom.empty() ? std::string(kEncodingUtf8) : EncodingNameFromBom(FBom);
    } else {
        FEncodingName = std::string(name);
    }
    GlobalLog().Debug("BlockTextReader EncodingName " + FEncodingName);
    // Names other than these three, Ansi and unknown names alike, decode non-ASCII lines as
    // Windows-1252 in DecodeLine.
    if (FEncodingName == kEncodingUtf8) {
        FDecoding = TDecoding::Utf8;
    } else if (FEncodingName == kEncodingUnicode) {
        FDecoding = TDecoding::Utf16LE;
    } else if (FEncodingName == kEncodingUnicodeBigEndian) {
        FDecoding = TDecoding::Utf16BE;
    } else {
        FDecoding = TDecoding::Ansi;
    }
}

void TBlockTextReader::SetStartPosition(std::int64_t position) {
    FStartPosition = position;
    Reset();
}

// Brings the reader back to FStartPosition and drops all buffered bytes, the line number and any
// pending long line. The encoding and FBom stay as they are.
void TBlockTextReader::Reset() {
    FStreamPosition = FStartPosition;
    if (FHandle >= 0) {
        ::lseek(FHandle, FStartPosition, SEEK_SET);
    }
    FRaw.clear();
    FText.clear();
    FTextPos = 0;
    // The UTF-8 mark is skipped only at the start of the first block after a reset.
    FFirstBlock = true;
    FCurrentLine = {};
    FLineNo = 0;
    FLongLinePending = false;
    FLineTooLong = false;
}

// True while unread text, bytes held in FRaw, file bytes past the stream position or a pending
// skipped line remain. A file ending in "abc\n" gives false right after "abc", so no empty last
// line follows.
bool TBlockTextReader::HasMoreLines() {
    return FTextPos < FText.size() || !FRaw.empty() || FStreamPosition < FFileSize ||
           FLongLinePending;
}

std::size_t TBlockTextReader::HeldBytes() const {
    // Capacities, not sizes, so memory reserved but unused counts too.
    return FRaw.capacity() + FText.capacity() + FLineBuffer.capacity();
}

void TBlockTextReader::CloseFile() {
    if (FHandle >= 0) {
        ::close(FHandle);
        FHandle = -1;
    }
}

// FStreamPosition advances by exactly the count returned; 0 means the end of the file or no open
// handle.
std::size_t TBlockTextReader::ReadRaw(std::string& into, std::size_t count) {
    if (FHandle < 0) {
        return 0;
    }
    const std::size_t filled = AppendFromDescriptor(FHandle, FFileName, into, count);
    FStreamPosition += static_cast<std::int64_t>(filled);
    return filled;
}

// The block ends right after the last line feed (a code unit for UTF-16);
// 0 when the bytes hold no line break yet.
std::size_t TBlockTextReader::FindCut(std::string_view raw, bool at_end) const {
    // FillBlock always passes false and takes the rest itself at the end of the file.
    if (at_end) {
        return raw.size();
    }
    if (FDecoding == TDecoding::Utf16LE || FDecoding == TDecoding::Utf16BE) {
        const bool little = FDecoding == TDecoding::Utf16LE;
        // Steps back one code unit (2 bytes) at a time from the last even length. For
        // little-endian raw "a\0\n\0b" (5 bytes), pos starts at 4, raw[2] is '\n' and raw[3] is 0,
        // so the cut is 4 and "b" waits in FRaw.
        for (std::size_t pos = raw.size() & ~std::size_t{1}; pos >= 2; pos -= 2) {
            const char high = raw[pos - (little ? 1 : 2)];
            const char low = raw[pos - (little ? 2 : 1)];
            if (low == '\n' && high == 0) {
                return pos;
            }
        }
        return 0;
    }
    // For "ab\ncd" the cut is 3 and "cd" stays in FRaw for the next block.
    const std::size_t line_feed = raw.rfind('\n');
    if (line_feed != std::string_view::npos) {
        return line_feed + 1;
    }
    // A file broken by lone carriage returns still comes in bounded blocks.
    const std::size_t carriage_return = raw.rfind('\r');
    // A CR that is the last byte may be the first half of CR LF, so it is held back until more
    // bytes come.
    if (carriage_return != std::string_view::npos && carriage_return + 1 < raw.size()) {
        return carriage_return + 1;
    }
    return 0;
}

std::size_t TBlockTextReader::CodeUnitSize() const {
    return FDecoding == TDecoding::Utf16LE || FDecoding == TDecoding::Utf16BE ? 2 : 1;
}

// True when the code unit at `pos` is the ASCII character `c`.
bool TBlockTextReader::IsCodeUnit(std::string_view raw, std::size_t pos, char c) const {
    // For UTF-16 both bytes must be present: the ASCII byte and a zero, in the byte order of the
    // encoding. Positions past the end give false.
    if (CodeUnitSize() == 1) {
        return pos < raw.size() && raw[pos] == c;
    }
    if (pos + 1 >= raw.size()) {
        return false;
    }
    const bool little = FDecoding == TDecoding::Utf16LE;
    return raw[pos + (little ? 0 : 1)] == c && raw[pos + (little ? 1 : 0)] == 0;
}

// The offset of the first line break, npos when there is none.
std::size_t TBlockTextReader::FindFirstBreak(std::string_view raw) const {
    if (CodeUnitSize() == 1) {
        return raw.find_first_of("\r\n");
    }
    // Only even offsets are tried, so a matching byte at an odd offset, inside another code unit,
    // is not taken.
    for (std::size_t pos = 0; pos + 1 < raw.size(); pos += 2) {
        if (IsCodeUnit(raw, pos, '\n') || IsCodeUnit(raw, pos, '\r')) {
            return pos;
        }
    }
    return std::string_view::npos;
}

// Reads on to the end of an overlong line, dropping its bytes as they come,
// and leaves the bytes after its line break in FRaw.
void TBlockTextReader::SkipLongLine() {
    // FRaw holds only bytes of the overlong line, with no break, so it is dropped before the
    // search. The search then starts in the bytes read next. FLongLinePending makes the next
    // ReadLine hand out one empty line with LineTooLong set.
    const std::size_t unit = CodeUnitSize();
    FLongLinePending = true;
    FRaw.clear();
    while (true) {
        const std::size_t found = FindFirstBreak(FRaw);
        if (found != std::string_view::npos) {
            std::size_t next = found + unit;
            if (IsCodeUnit(FRaw, found, '\r')) {
                // A CR at the end of what has been read may be followed by an LF not yet read. One
                // more code unit is read so that CR LF counts as one break.
                if (next + unit > FRaw.size()) {
                    ReadRaw(FRaw, unit);
                }
                if (IsCodeUnit(FRaw, next, '\n')) {
                    next += unit;
                }
            }
            // min covers the case where that extra read returned nothing.
            FRaw.erase(0, std::min(next, FRaw.size()));
            return;
        }
        FRaw.clear();
        if (ReadRaw(FRaw, kBlockSize) == 0) {
            // The file ended inside the long line. The size shrinks to the position read, so
            // HasMoreLines turns false once the pending line is handed out.
            FFileSize = FStreamPosition;
            return;
        }
    }
}

// Reads blocks into FRaw until a cut is found, the long-line limit is passed or the file ends. It
// returns true when FText has text past FTextPos, and also after a skip, which leaves FText empty
// for ReadLine to see FLongLinePending.
bool TBlockTextReader::FillBlock() {
    FText.clear();
    FTextPos = 0;
    std::size_t cut = 0;
    while (true) {
        const bool read_nothing = ReadRaw(FRaw, kBlockSize) == 0;
        const bool at_end = read_nothing || FStreamPosition >= FFileSize;
        if (read_nothing) {
            // A read of nothing fixes the size at the position reached, whatever lseek measured at
            // Open.
            FFileSize = FStreamPosition;
        }
        cut = FindCut(FRaw, false);
        // With 4194304-byte reads and no break, FRaw holds exactly 16777216 bytes after four
        // reads. It passes kMaxLineLength on the fifth read.
        if (cut == 0 && FRaw.size() > kMaxLineLength) {
            SkipLongLine();
            FFirstBlock = false;
            return true;
        }
        // At the end of the file every remaining byte is taken, even without a final line break.
        if (at_end) {
            cut = FRaw.size();
        }
        if (cut > 0 || at_end) {
            break;
        }
    }
    // The view points into FRaw, so each branch uses it before FRaw is erased or swapped.
    const std::string_view block(FRaw.data(), cut);
    if (FDecoding == TDecoding::Utf16LE) {
        FText = Utf16LEToUtf8(block);
        FRaw.erase(0, cut);
    } else if (FDecoding == TDecoding::Utf16BE) {
        FText = Utf16BEToUtf8(block);
        FRaw.erase(0, cut);
    } else if (FRaw.capacity() <= 2 * kBlockSize) {
        // The block read becomes the text: only the partial line after it
        // is copied, not the whole block.
        FText.swap(FRaw);
        FRaw.assign(FText, cut);
        FText.resize(cut);
    } else {
        // A buffer grown by a long line is not handed on, so only one of
        // the two ever holds one.
        FText.assign(block);
        FRaw.erase(0, cut);
    }
    // The mark is passed over by moving FTextPos, not by erasing it; a block that holds only the
    // mark makes FillBlock return false.
    if (FFirstBlock && FText.starts_with(kUtf8Bom)) {
        FTextPos = kUtf8Bom.size();
    }
    FFirstBlock = false;
    return FTextPos < FText.size();
}

std::string_view TBlockTextReader::DecodeLine(std::string_view line) {
    // UTF-16 blocks were already decoded as a whole in FillBlock, and ASCII lines read the same in
    // every encoding.
    if (FDecoding == TDecoding::Utf16LE || FDecoding == TDecoding::Utf16BE || IsAscii(line)) {
        return line;
    }
    if (FDecoding == TDecoding::Utf8 && IsValidUtf8(line)) {
        return line;
    }
    // The Ansi encoding and UTF-8 lines that fail validation land here. The view then points into
    // FLineBuffer rather than FText; both stay valid until the next ReadLine.
    FLineBuffer = Windows1252ToUtf8(line);
    return FLineBuffer;
}

void TBlockTextReader::ReadLine() {
    // Every call counts, including one that finds no more text.
    ++FLineNo;
    FLineTooLong = false;
    if (FTextPos >= FText.size() && !FillBlock()) {
        FCurrentLine = {};
        return;
    }
    if (FLongLinePending) {
        FLongLinePending = false;
        FLineTooLong = true;
        FCurrentLine = {};
        return;
    }
    const char* start = FText.data() + FTextPos;
    const std::size_t rest = FText.size() - FTextPos;
    const auto* line_feed = static_cast<const char*>(std::memchr(start, '\n', rest));
    std::size_t length = line_feed != nullptr ? static_cast<std::size_t>(line_feed - start) : rest;
    std::size_t next = line_feed != nullptr ? length + 1 : rest;
    // A CR ends the line even before an LF, and CR LF counts as one break. For "ab\r\ncd", length
    // is 2, next becomes 4, and "cd" starts the next line. For "ab\rcd\n", next is 3 and "cd"
    // becomes its own line.
    if (const auto* carriage_return = static_cast<const char*>(std::memchr(start, '\r', length))) {
        length = static_cast<std::size_t>(carriage_return - start);
        next = length + 1;
        if (next < rest && start[next] == '\n') {
            ++next;
        }
    }
    FTextPos += next;
    FCurrentLine = DecodeLine(std::string_view(start, length));
}

void ReadFirstLines(const std::string& file_name, int count, std::vector<std::string>& lines,
                    std::string_view encoding_name) {
    // Open throws when the file cannot be opened. An overlong line is added as an empty string.
    TBlockTextReader reader;
    reader.Open(file_name);
    // Open set Auto Detect; the given name replaces it here.
    reader.SetEncodingName(encoding_name);
    reader.SetStartPosition(0);
    lines.clear();
    while (static_cast<int>(lines.size()) < count && reader.HasMoreLines()) {
        reader.ReadLine();
        lines.push_back(TrimRightControls(reader.CurrentLine()));
    }
}

namespace {

struct TLineTally {
    std::int64_t Lines = 0;
    std::int64_t Bytes = 0;
    bool Complete = false;  // the whole file was read
};

// Counts line breaks in raw bytes, block by block, until the file ends,
// `max_bytes` are read or more than `limit` lines are found (negative: no
// bound). A last line without a line break counts once the file is read.
TLineTally TallyLines(const std::string& file_name, std::int64_t max_bytes, std::int64_t limit) {
    // An empty string for a file that cannot be opened counts 0 lines, marked complete.
    TLineTally tally;
    const std::string encoding = DetectEncodingName(file_name);
    const TFileReadHandle handle(file_name);
    if (!handle.IsOpen()) {
        tally.Complete = true;
        return tally;
    }
    const bool utf16 = encoding == kEncodingUnicode || encoding == kEncodingUnicodeBigEndian;
    // The bytes of a UTF-16 line feed in file order: '\n' then 0 for little-endian, 0 then '\n'
    // for big-endian.
    const char first = encoding == kEncodingUnicodeBigEndian ? 0 : '\n';
    const char second = encoding == kEncodingUnicodeBigEndian ? '\n' : 0;
    const std::int64_t size = GetFileSize(file_name);
    // A small file is read in one chunk of its own size. A 10-byte file uses a 10-byte chunk; no
    // chunk exceeds one block.
    std::string chunk(
        static_cast<std::size_t>(std::clamp<std::int64_t>(size, 2, kLineCounterChunk)), '\0');
    char last[2] = {0, 0};
    // The bounds are checked between chunks, so Lines may pass limit by a whole chunk's line feeds
    // before the loop stops.
    while ((max_bytes < 0 || tally.Bytes < max_bytes) && (limit < 0 || tally.Lines <= limit)) {
        const std::size_t count =
            ReadFromDescriptor(handle.Get(), file_name, chunk.data(), chunk.size());
        if (count == 0) {
            tally.Complete = true;
            break;
        }
        if (utf16) {
            for (std::size_t pos = 0; pos + 1 < count; pos += 2) {
                tally.Lines += (chunk[pos] == first && chunk[pos + 1] == second) ? 1 : 0;
            }
        } else {
            tally.Lines += std::count(chunk.data(), chunk.data() + count, '\n');
        }
        // Keeps the last two bytes across reads, so a 1-byte final read still pairs with the byte
        // before it.
        last[0] = count >= 2 ? chunk[count - 2] : last[1];
        last[1] = chunk[count - 1];
        tally.Bytes += static_cast<std::int64_t>(count);
    }
    tally.Complete = tally.Complete || tally.Bytes >= size;
    // A last line without a line break still counts.
    if (tally.Complete && tally.Bytes > 0) {
        const bool ends_with_break = utf16 ? (last[0] == first && last[1] == second)
                                           : (last[1] == '\n' || (last[0] == '\n' && last[1] == 0));
        // "a\nb" holds one line feed and ends with 'b', so it counts 2 lines; an empty file stays
        // at 0.
        tally.Lines += ends_with_break ? 0 : 1;
    }
    return tally;
}

}  // namespace

std::int64_t TTxtFileLineCounter::Count() const {
    return TallyLines(FFileName, -1, -1).Lines;
}

std::int64_t CountLinesUpTo(const std::string& file_name, std::int64_t limit) {
    const TLineTally tally = TallyLines(file_name, -1, limit);
    // With limit 100 and 250 lines found, the result is 101.
    return tally.Lines > limit ? limit + 1 : tally.Lines;
}

std::string DescribeLineCount(const std::string& file_name) {
    // max_bytes of one block stops the loop after the first full read.
    const TLineTally tally = TallyLines(file_name, kLineCounterChunk, -1);
    if (tally.Complete || tally.Bytes <= 0) {
        return std::to_string(tally.Lines) + " lines";
    }
    // 50000 lines in the first 4194304 bytes of a 419430400-byte file give about 5000000 lines.
    const double per_byte = static_cast<double>(tally.Lines) / static_cast<double>(tally.Bytes);
    return "about " +
           std::to_string(std::llround(per_byte * static_cast<double>(GetFileSize(file_name)))) +
           " lines";
}

std::int64_t TFileLineCountCache::GetLineCount(const std::string& file_name) {
    struct TEntry {
        std::int64_t Size;
        std::int64_t Time;
        std::int64_t Count;
    };
    // The mutex and the map are shared by every caller for the life of the process, and entries
    // are never removed.
    static std::mutex mutex;
    static std::map<std::string, TEntry> entries;
    const std::string key = CanonicalFileName(file_name);
    const std::int64_t size = GetFileSize(key);
    const std::int64_t time = GetFileModificationTime(key);
    {
        std::lock_guard lock(mutex);
        const auto found = entries.find(key);
        if (found != entries.end() && found->second.Size == size && found->second.Time == time) {
            return found->second.Count;
        }
    }
    // Counting runs outside the lock, so other lookups go on meanwhile. Two threads may count the
    // same file, and the later store wins.
    const std::int64_t count = TTxtFileLineCounter(key).Count();
    std::lock_guard lock(mutex);
    entries[key] = TEntry{size, time, count};
    return count;
}

std::string GetFilePreview(const std::string& file_name, std::int64_t line_count) {
    std::string preview;
    if (line_count < 3 && GetFileSize(file_name) > kPreviewWholeTextLimit) {
        // One or two very long lines: the head of the text, cut by characters.
        const std::string text =
            DecodeWithBom(ReadFileHead(file_name, kPreviewWholeTextLimit * 4 + 3));
        return Utf8Left(text, kPreviewWholeTextLimit) + std::string(kPreviewGap);
    }
    std::vector<std::string> lines;
    // 100 lines for files of at most 100 lines; larger files get 80 head lines and then the tail.
    ReadFirstLines(file_name, line_count <= 100 ? 100 : 80, lines, DetectEncodingName(file_name));
    for (const std::string& line : lines) {
        preview += line + "\r\n";
    }
    if (line_count <= 100) {
        return preview;
    }
    preview += kPreviewGap;
    const std::int64_t size = GetFileSize(file_name);
    // A file smaller than the tail size is read from its start.
    const std::int64_t tail_start = std::max<std::int64_t>(0, size - kPreviewTailBytes);
    std::string tail;
    if (const TFileReadHandle handle(file_name); handle.IsOpen()) {
        tail.resize(static_cast<std::size_t>(size - tail_start));
        // Shrinks the buffer to the bytes actually read; a file that cannot be opened leaves the
        // tail empty.
        tail.resize(
            ReadFromDescriptorAt(handle.Get(), file_name, tail.data(), tail.size(), tail_start));
    }
    std::vector<std::string_view> tail_lines;
    // The first piece may begin in the middle of a line, because the tail starts at a byte offset.
    // A final line feed leaves no empty last piece, since the loop stops when rest is empty.
    std::string_view rest = tail;
    while (!rest.empty()) {
        const std::size_t line_feed = rest.find('\n');
        tail_lines.push_back(rest.substr(0, line_feed));
        rest =
            line_feed == std::string_view::npos ? std::string_view{} : rest.substr(line_feed + 1);
    }
    const std::size_t first = tail_lines.size() > 20 ? tail_lines.size() - 20 : 0;
    for (std::size_t line_index = first; line_index < tail_lines.size(); ++line_index) {
        preview += DecodeUtf8OrWindows1252(TrimRightControls(tail_lines[line_index])) + "\r\n";
    }
    return preview;
}

std::string GetFilePreview(const std::string& file_name) {
    return GetFilePreview(file_name, CountLinesUpTo(file_name, 100));
}

std::string GetFileSizeText(std::int64_t size) {
    char text[64];
    // 1536 bytes give "1.500 KB"; 2097152 bytes give "2.000 MB".
    if (size < 1024) {
        std::snprintf(text, sizeof text, "%lld Bytes", static_cast<long long>(size));
    } else if (size <= 1048575) {
        std::snprintf(text, sizeof text, "%3.3f KB", static_cast<double>(size) / 1024);
    } else if (size > 1073741823) {
        std::snprintf(text, sizeof text, "%8.3f GB", static_cast<double>(size) / 1073741824);
    } else {
        std::snprintf(text, sizeof text, "%3.3f MB", static_cast<double>(size) / 1048576);
    }
    return text;
}

std::string GetFileSizeText(const std::string& file_name) {
    // A negative size from GetFileSize is shown as "0 Bytes".
    return GetFileSizeText(std::max<std::int64_t>(0, GetFileSize(file_name)));
}

std::int64_t GetFileDateTime(const std::string& file_name) {
    return GetFileModificationTime(file_name);
}

std::string CanonicalFileName(const std::string& file_name) {
    std::error_code error;
    const auto canonical = std::filesystem::weakly_canonical(file_name, error);
    // Any error from weakly_canonical leaves the name unchanged.
    return error ? file_name : canonical.string();
}

std::int64_t TBlockTextReader::BytesConsumed() const {
    // Bytes read from the file but not yet handed out as lines sit in FRaw and in the unread rest
    // of FText. A stream position of 8388608 with 100 bytes in FRaw and 1000 unread bytes of text
    // gives 8387508.
    const auto waiting = static_cast<std::int64_t>(FRaw.size() + (FText.size() - FTextPos));
    return FStreamPosition > waiting ? FStreamPosition - waiting : 0;
}

}  // namespace trivanta
