/*
 * Supplies the case-insensitive, accent-sensitive text comparison that SQLite uses for text
 * columns. RegisterCollation installs Compare under kCollationName. Compare wraps SQLite's byte
 * spans as string_views and passes them to CompareText. CompareText strips trailing spaces,
 * decodes both sides one UTF-8 code point at a time with NextCodePoint, and compares each pair
 * after FoldCase.
 */
#include "collation.h"

namespace trivanta::standin {

namespace {

// Decodes one UTF-8 sequence at `pos`; a stray byte stands for itself.
char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos++]);
    // The lead byte gives the count of continuation bytes, and the mask 0x3F >> extra keeps 5, 4
    // or 3 payload bits. Example: C3 A9 gives (0x03 << 6) | 0x29 = U+00E9. A sequence cut short by
    // the end of the text returns the bits read so far.
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t code_point = extra == 0 ? lead : lead & (0x3F >> extra);
    for (; extra > 0 && pos < text.size(); --extra) {
        code_point = (code_point << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3F);
    }
    return code_point;
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
    std::size_t end = text.size();
    // Only the space character is stripped, so a trailing tab still counts.
    while (end > 0 && text[end - 1] == ' ')
        --end;
    return text.substr(0, end);
}

int Compare(void*, int left_size, const void* left, int right_size, const void* right) {
    return CompareText(
        std::string_view(static_cast<const char*>(left), static_cast<std::size_t>(left_size)),
        std::string_view(static_cast<const char*>(right), static_cast<std::size_t>(right_size)));
}

}  // namespace

char32_t FoldCase(char32_t code_point) {
    if (code_point >= 'A' && code_point <= 'Z')
        return code_point + 32;
    if (code_point < 0xC0)
        return code_point;
    if (code_point <= 0xDE && code_point != 0xD7)
        return code_point + 32;  // Latin-1 capitals
    if (code_point >= 0x100 && code_point <= 0x17F && code_point != 0x130 && code_point != 0x131 &&
        code_point != 0x138 && code_point != 0x149 && code_point != 0x17F) {
        // Latin Extended-A pairs capitals and small letters; the run
        // U+0139..U+0148 and U+0179..U+017E puts the capital on odd points.
        const bool odd_capitals =
            (code_point >= 0x139 && code_point <= 0x148) || code_point >= 0x179;
        // Example: U+0100 is even and outside the odd runs, so it is a capital and folds to
        // U+0101; U+0139 is odd inside the first run and folds to U+013A.
        const bool capital = odd_capitals ? code_point % 2 == 1 : code_point % 2 == 0;
        return capital ? code_point + 1 : code_point;
    }
    if (code_point >= 0x391 && code_point <= 0x3A9 && code_point != 0x3A2)
        return code_point + 32;
    if (code_point >= 0x410 && code_point <= 0x42F)
        return code_point + 32;
    // Example: U+0401 folds 80 points up to U+0451.
    if (code_point >= 0x400 && code_point <= 0x40F)
        return code_point + 80;
    return code_point;
}

int CompareText(std::string_view left, std::string_view right) {
    left = WithoutTrailingBlanks(left);
    right = WithoutTrailingBlanks(right);
    std::size_t left_pos = 0, right_pos = 0;
    while (left_pos < left.size() && right_pos < right.size()) {
        const char32_t a = FoldCase(NextCodePoint(left, left_pos));
        const char32_t b = FoldCase(NextCodePoint(right, right_pos));
        if (a != b)
            return a < b ? -1 : 1;
    }
    // One side ran out first, and the longer one sorts after, so 'ab' < 'abc'.
    if (left_pos < left.size())
        return 1;
    return right_pos < right.size() ? -1 : 0;
}

void RegisterCollation(sqlite3* db) {
    sqlite3_create_collation_v2(db, kCollationName, SQLITE_UTF8, nullptr, Compare, nullptr);
}

}  // namespace trivanta::standin
