// The Turtle parser's input: the file read in blocks (UTF-16 decoded as it
// comes), consumed text dropped between statements, places in the text, and
// what happens when a statement is broken: the report and the way to the
// next statement.

#include <algorithm>

#include "platform/files.h"
#include "platform/text_encoding.h"
#include "rdf/turtle_lexer.h"
#include "rdf/turtle_parser.h"

namespace trivanta {

using namespace turtle;

namespace {

constexpr std::size_t kReadSize = 1 << 20;
// Consumed input is dropped at a statement start once it passes this size.
constexpr std::size_t kCompactSize = 1 << 18;

}  // namespace

bool TTurtleParser::Fill(std::size_t wanted) {
    while (FData.size() - FPos < wanted) {
        if (FInStatement && FData.size() - FStatementStart > kMaxStatementSize) {
            FInStatement = false;
            Fail("expected a statement of at most " + std::to_string(kMaxStatementSize) + " bytes");
        }
        if (FEof) {
            return false;
        }
        if (FWide != 0) {
            ReadWide();
            continue;
        }
        // A failed read raises: the rest of the file must not pass for its end.
        FEof = AppendFromDescriptor(FHandle, FFileName, FData, kReadSize) == 0;
    }
    return true;
}

// Reads UTF-16 bytes and appends their UTF-8 to FData; a trailing odd byte
// or high surrogate waits for the next read.
void TTurtleParser::ReadWide() {
    FEof = AppendFromDescriptor(FHandle, FFileName, FWideRaw, kReadSize) == 0;
    std::size_t whole = FEof ? FWideRaw.size() : FWideRaw.size() & ~std::size_t{1};
    if (!FEof && whole >= 2) {
        const auto high = static_cast<unsigned char>(FWideRaw[whole - (FWide == 1 ? 1 : 2)]);
        whole -= (high & 0xFC) == 0xD8 ? 2 : 0;
    }
    const std::string_view bytes(FWideRaw.data(), whole);
    FData += FWide == 1 ? Utf16LEToUtf8(bytes) : Utf16BEToUtf8(bytes);
    FWideRaw.erase(0, whole);
}

// Drops consumed input; only between statements or while passing over a
// broken one, never inside a statement that may be read again.
void TTurtleParser::Compact() {
    if (FHandle < 0 || FPos < kCompactSize) {
        return;
    }
    FLineBase += std::count(FData.begin(), FData.begin() + static_cast<std::ptrdiff_t>(FPos), '\n');
    FRawBase += RawSize(FPos);
    FData.erase(0, FPos);
    FPos = 0;
    FWideCountedPos = 0;
    FWideCounted = 0;
}

std::int64_t TTurtleParser::LineAt(std::size_t pos) const {
    pos = std::min(pos, FData.size());
    return FLineBase +
           std::count(FData.begin(), FData.begin() + static_cast<std::ptrdiff_t>(pos), '\n') + 1;
}

std::int64_t TTurtleParser::LineNo() const {
    return LineAt(FPos);
}

std::int64_t TTurtleParser::BytesConsumed() const {
    return FRawBase + RawSize(FPos);
}

// The file bytes behind FData up to `end`. Decoded UTF-16 is counted back in
// code units, one per UTF-8 sequence and two for one of four bytes, from the
// place counted last, so progress asked after every row costs little.
std::int64_t TTurtleParser::RawSize(std::size_t end) const {
    end = std::min(end, FData.size());
    if (FWide == 0) {
        return static_cast<std::int64_t>(end);
    }
    const auto units = [this](std::size_t from, std::size_t to) {
        std::int64_t count = 0;
        for (std::size_t pos = from; pos < to; ++pos) {
            const auto byte = static_cast<unsigned char>(FData[pos]);
            count += ((byte & 0xC0) != 0x80 ? 1 : 0) + (byte >= 0xF0 ? 1 : 0);
        }
        return count;
    };
    FWideCounted +=
        end >= FWideCountedPos ? units(FWideCountedPos, end) * 2 : -units(end, FWideCountedPos) * 2;
    FWideCountedPos = end;
    return FWideCounted;
}

void TTurtleParser::Fail(std::string_view expected) {
    throw TSyntaxError{std::string(expected)};
}

void TTurtleParser::Expect(char c, std::string_view expected) {
    if (Peek() != static_cast<unsigned char>(c)) {
        Fail(expected);
    }
    ++FPos;
}

void TTurtleParser::SkipWs() {
    for (int c = Peek(); IsWs(c) || c == '#'; c = Peek()) {
        if (c == '#') {
            SkipComment(false);
        } else {
            ++FPos;
        }
    }
}

// Up to the line break; `drop` drops the comment's text as it passes.
void TTurtleParser::SkipComment(bool drop) {
    while (Peek() >= 0 && FData[FPos] != '\n' && FData[FPos] != '\r') {
        ++FPos;
        if (drop) {
            Compact();
        }
    }
}

// Between statements nothing read is needed again, so a long comment is
// dropped as it passes.
void TTurtleParser::SkipWsBetweenStatements() {
    for (int c = Peek(); IsWs(c) || c == '#'; c = Peek()) {
        Compact();
        if (c == '#') {
            SkipComment(true);
        } else {
            ++FPos;
        }
    }
}

// Reports where the statement broke; gives up after kMaxLeadingErrors with
// no good statement.
void TTurtleParser::ReportError(const std::string& expected) {
    const std::size_t error_pos = std::min(FPos, FData.size());
    const std::size_t line_start = FData.find_last_of('\n', error_pos == 0 ? 0 : error_pos - 1);
    const std::size_t column_start =
        line_start == std::string::npos || error_pos == 0 ? 0 : line_start + 1;
    const auto column = static_cast<std::int64_t>(
        CodePointCount(std::string_view(FData).substr(column_start, error_pos - column_start)));
    const std::int64_t line = LineAt(error_pos);
    FSink.AddError(TParseError{FFileName, line, column + 1, expected});
    ++FMalformed;
    if (FGood == 0 && FMalformed >= kMaxLeadingErrors) {
        FGaveUp = true;
        FSink.AddError(TParseError{FFileName, line, 1,
                                   std::string("stopped reading: the file does not look like ") +
                                       (FN3 ? "N3" : "Turtle") + " (" +
                                       std::to_string(kMaxLeadingErrors) +
                                       " malformed statements and no good one)"});
    }
}

// Resumes after the "." that ends the broken statement: one followed by a
// blank, a comment or the end. Strings, IRIs and comments are passed over
// whole, so a "." inside them does not count. A short string cut by a line
// break was an unbalanced quote: when that line ended with ".", or the next
// line starts like a new statement, the broken statement ends there.
void TTurtleParser::Recover() {
    int last_seen = -1;
    for (std::size_t pos = std::min(FPos, FData.size()); pos > 0; --pos) {
        if (FData[pos - 1] != ' ' && FData[pos - 1] != '\t') {
            last_seen = static_cast<unsigned char>(FData[pos - 1]);
            break;
        }
    }
    if (FOpenQuote != 0 && !SkipRestOfString(FOpenQuote, FOpenLong, last_seen) &&
        (last_seen == '.' || NextLineStartsStatement())) {
        return;
    }
    for (int c = Peek(); c >= 0; c = Peek()) {
        Compact();
        if (c == '"' || c == '\'') {
            const bool is_long = PeekAt(1) == c && PeekAt(2) == c;
            FPos += is_long ? 3 : 1;
            SkipRestOfString(c, is_long, last_seen);
        } else if (c == '<') {
            SkipIriRef();
        } else if (c == '#') {
            SkipComment(true);
        } else if (c == '\\') {
            FPos += PeekAt(1) >= 0 ? 2 : 1;
        } else {
            ++FPos;
            const int next = Peek();
            if (c == '.' && (next < 0 || IsWs(next) || next == '#')) {
                return;
            }
        }
    }
}

// True when the next line that is not empty starts in its first column with
// what can start a statement, as the subjects of formatted Turtle do; the
// lines that continue a statement are indented or start with a separator.
bool TTurtleParser::NextLineStartsStatement() {
    std::size_t offset = 0;
    for (int c = PeekAt(offset); c == '\n' || c == '\r'; c = PeekAt(offset)) {
        ++offset;
    }
    const int c = PeekAt(offset);
    return c >= 0 && !IsWs(c) &&
           std::string_view(";,.])}#").find(static_cast<char>(c)) == std::string_view::npos;
}

// Passes over the rest of a string; false when a short string ends at a
// line break (left unread) or the input ends first. `last_seen` is the last
// character before the line break that is not a blank.
bool TTurtleParser::SkipRestOfString(int quote, bool is_long, int& last_seen) {
    for (int c = Peek(); c >= 0; c = Peek()) {
        if (!is_long && (c == '\n' || c == '\r')) {
            return false;
        }
        if (c != ' ' && c != '\t') {
            last_seen = c;
        }
        if (c == '\\') {
            FPos += PeekAt(1) >= 0 ? 2 : 1;
            continue;
        }
        ++FPos;
        if (c == quote && (!is_long || (Peek() == quote && PeekAt(1) == quote))) {
            FPos += is_long ? 2 : 0;
            return true;
        }
        Compact();
    }
    return false;
}

// "<" and the IRI characters after it, with the ">" when it follows.
void TTurtleParser::SkipIriRef() {
    ++FPos;
    while (IsIriChar(Peek())) {
        ++FPos;
    }
    if (Peek() == '>') {
        ++FPos;
    }
}

}  // namespace trivanta
