/*
 * Tests conversions between UTF-8, UTF-16 in both byte orders and Windows-1252, plus UTF-8
 * validation and counting and cutting by code points. The round-trip cases are parameters of one
 * test, each giving a text as UTF-8 and as UTF-16LE bytes.
 */
#include "platform/text_encoding.h"

#include <gtest/gtest.h>

#include <ostream>

namespace trivanta {
namespace {

// One round-trip case: a readable name, then the same text as UTF-8 and as UTF-16LE bytes.
struct TRoundTripCase {
    const char* name;
    std::string utf8;
    std::string utf16le;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TRoundTripCase& param, std::ostream* out) {
    *out << param.name;
}

class Utf16RoundTrip : public ::testing::TestWithParam<TRoundTripCase> {};

TEST_P(Utf16RoundTrip, EncodesAndDecodesBothByteOrders) {
    const auto& param = GetParam();
    EXPECT_EQ(Utf8ToUtf16LE(param.utf8), param.utf16le);
    EXPECT_EQ(Utf16LEToUtf8(param.utf16le), param.utf8);
    // Big endian is checked only as a round trip, since the cases give no big-endian bytes.
    EXPECT_EQ(Utf16BEToUtf8(Utf8ToUtf16BE(param.utf8)), param.utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Utf16RoundTrip,
    ::testing::Values(TRoundTripCase{"Ascii", "Ab", std::string("A\0b\0", 4)},
                      TRoundTripCase{"Latin", "\xC3\xA9", std::string("\xE9\0", 2)},
                      TRoundTripCase{"Euro", "\xE2\x82\xAC", std::string("\xAC\x20", 2)},
                      TRoundTripCase{"SurrogatePair", "\xF0\x9F\x98\x80",
                                     std::string("\x3D\xD8\x00\xDE", 4)}),
    [](const auto& info) { return info.param.name; });

TEST(TextEncoding, Windows1252MapsItsHighRangeBothWays) {
    EXPECT_EQ(Windows1252ToUtf8("\x80\xE9\x9F"), "\xE2\x82\xAC\xC3\xA9\xC5\xB8");
    bool lossy = true;
    EXPECT_EQ(Utf8ToWindows1252("\xE2\x82\xAC\xC3\xA9", &lossy), "\x80\xE9");
    // Every character had a Windows-1252 byte, so lossy is cleared.
    EXPECT_FALSE(lossy);
    // A character with no Windows-1252 byte becomes "?" and sets lossy.
    EXPECT_EQ(Utf8ToWindows1252("\xE4\xB8\xAD", &lossy), "?");
    EXPECT_TRUE(lossy);
}

TEST(TextEncoding, MixedInputKeepsUtf8AndReadsStrayBytesAsWindows1252) {
    EXPECT_TRUE(IsValidUtf8("caf\xC3\xA9"));
    EXPECT_FALSE(IsValidUtf8("caf\xE9"));
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));      // overlong
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // surrogate
    // Valid UTF-8 sequences pass through unchanged, while a byte that cannot start valid UTF-8 is
    // read as Windows-1252.
    EXPECT_EQ(DecodeUtf8OrWindows1252("caf\xE9 \xC3\xA9"), "caf\xC3\xA9 \xC3\xA9");
}

TEST(TextEncoding, CountsAndCutsCodePoints) {
    const std::string text = "a\xC3\xA9\xF0\x9F\x98\x80z";
    EXPECT_EQ(CodePointCount(text), 4u);
    // Counts are in code points, so two characters take three bytes here, and a count past the end
    // returns the whole text.
    EXPECT_EQ(Utf8Left(text, 2), "a\xC3\xA9");
    EXPECT_EQ(Utf8Left(text, 3), "a\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8Left(text, 10), text);
}

TEST(TextEncoding, OddUtf16LengthEndsWithReplacement) {
    // The trailing lone byte cannot form a UTF-16 unit and becomes the replacement character.
    EXPECT_EQ(Utf16LEToUtf8(std::string("A\0B", 3)), "A\xEF\xBF\xBD");
}

}  // namespace
}  // namespace trivanta
