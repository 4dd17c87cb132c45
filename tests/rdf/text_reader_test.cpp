/*
 * Tests the block text reader, encoding detection, line counting and the file preview helpers by
 * writing raw bytes into a temporary directory and reading them back. Parameterized suites pair
 * the bytes with the BOM, encoding names or decoded lines they should give. ReadAllLines drives
 * the reader in its required order: Open, SetEncodingName, then HasMoreLines, ReadLine and
 * CurrentLine. Other tests push text past TBlockTextReader::kBlockSize so that lines straddle
 * block cuts, and cover Reset, a missing file, the line-count cache and the size and preview
 * texts.
 */
#include "rdf/text_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/test_support.h"

namespace trivanta {
namespace {

// Takes LineNo only after the loop, so it holds the number of the last line read; the tests expect
// it to equal the count of lines returned.
std::vector<std::string> ReadAllLines(const std::string& path, std::string_view encoding,
                                      std::int64_t* line_no = nullptr) {
    TBlockTextReader reader;
    reader.Open(path);
    reader.SetEncodingName(encoding);
    std::vector<std::string> lines;
    while (reader.HasMoreLines()) {
        reader.ReadLine();
        lines.emplace_back(reader.CurrentLine());
    }
    if (line_no != nullptr) {
        *line_no = reader.LineNo();
    }
    return lines;
}

// Bom is what ReadBom should return and FromBom the name EncodingNameFromBom gives for it.
// Detected is what DetectEncodingName gives when it also looks at the first bytes. For example,
// "abcd" has no BOM, so FromBom is "Ansi", while Detected is "UTF-8".
struct TEncodingCase {
    std::string Name;
    std::string Bytes;
    std::string Bom;
    std::string FromBom;
    std::string Detected;
};

class EncodingDetection : public ::testing::TestWithParam<TEncodingCase> {};

TEST_P(EncodingDetection, NamesTheEncodingFromBomAndFirstBytes) {
    testing::TTempDir dir;
    const std::string path = dir.Write("file.txt", GetParam().Bytes);
    EXPECT_EQ(ReadBom(path), GetParam().Bom);
    EXPECT_EQ(EncodingNameFromBom(ReadBom(path)), GetParam().FromBom);
    EXPECT_EQ(DetectEncodingName(path), GetParam().Detected);
}

// A single 0xFF byte is too short to be a BOM, so ReadBom returns empty. Without a BOM, zero bytes
// at even offsets ("\0a\0b") are guessed big endian, and zero bytes at odd offsets ("a\0b\0")
// little endian.
INSTANTIATE_TEST_SUITE_P(
    Files, EncodingDetection,
    ::testing::Values(
        TEncodingCase{"Utf8Bom",
                      "\xEF\xBB\xBF"
                      "abc",
                      "\xEF\xBB\xBF", "UTF-8", "UTF-8"},
        TEncodingCase{"NoBomIsUtf8ByGuess", "abcd", "", "Ansi", "UTF-8"},
        TEncodingCase{"TwoByteLittleEndianBom", "\xFF\xFE", "\xFF\xFE", "Unicode", "Unicode"},
        TEncodingCase{"OneByteHasNoBom", "\xFF", "", "Ansi", "UTF-8"},
        TEncodingCase{"BigEndianBom", std::string("\xFE\xFF\0a", 4), "\xFE\xFF",
                      "Unicode Big Endian", "Unicode Big Endian"},
        TEncodingCase{"BigEndianGuess", std::string("\0a\0b", 4), "", "Ansi", "Unicode Big Endian"},
        TEncodingCase{"LittleEndianGuess", std::string("a\0b\0", 4), "", "Ansi", "Unicode"}),
    [](const auto& info) { return info.param.Name; });

// Encoding is the name passed to SetEncodingName, including "Auto Detect". Lines are the decoded
// UTF-8 lines without their breaks.
struct TLinesCase {
    std::string Name;
    std::string Bytes;
    std::string Encoding;
    std::vector<std::string> Lines;
};

class BlockReaderLines : public ::testing::TestWithParam<TLinesCase> {};

TEST_P(BlockReaderLines, SplitsAndDecodesEachLine) {
    testing::TTempDir dir;
    const std::string path = dir.Write("file.txt", GetParam().Bytes);
    std::int64_t line_no = 0;
    EXPECT_EQ(ReadAllLines(path, GetParam().Encoding, &line_no), GetParam().Lines);
    EXPECT_EQ(line_no, static_cast<std::int64_t>(GetParam().Lines.size()));
}

// A lone 0xE9 byte is not valid UTF-8, so only that line is decoded as 1252 and comes out as C3
// A9, while the valid line after it stays as it is. "\r\n", "\r" and "\n" each end a line, and a
// final break adds no empty line: "a\n\n" gives "a" and "". An embedded NUL stays inside its line.
INSTANTIATE_TEST_SUITE_P(
    Texts, BlockReaderLines,
    ::testing::Values(
        TLinesCase{"Utf8BomIsNotPartOfTheFirstLine",
                   "\xEF\xBB\xBF"
                   "a\nb",
                   "UTF-8",
                   {"a", "b"}},
        TLinesCase{
            "AutoDetectReadsUtf8WithoutBom", "caf\xC3\xA9\n", "Auto Detect", {"caf\xC3\xA9"}},
        TLinesCase{"OnlyTheInvalidLineFallsBackTo1252",
                   "caf\xE9\ncaf\xC3\xA9\n",
                   "UTF-8",
                   {"caf\xC3\xA9", "caf\xC3\xA9"}},
        TLinesCase{"AnsiDecodesEveryLine", "\x80\n", "Ansi", {"\xE2\x82\xAC"}},
        TLinesCase{"AllLineBreaks", "a\r\nb\rc\nd", "UTF-8", {"a", "b", "c", "d"}},
        TLinesCase{"FinalBreakAddsNoLine", "a\n\n", "UTF-8", {"a", ""}},
        TLinesCase{"NulDoesNotEndTheText",
                   std::string("a\0b\nc", 5),
                   "UTF-8",
                   {std::string("a\0b", 3), "c"}},
        TLinesCase{
            "Utf16LittleEndian", std::string("\xFF\xFEx\0\n\0y\0", 8), "Auto Detect", {"x", "y"}},
        TLinesCase{"Utf16BigEndian",
                   std::string("\xFE\xFF\0x\0\r\0\n\0y", 10),
                   "Auto Detect",
                   {"x", "y"}}),
    [](const auto& info) { return info.param.Name; });

// Lines of varied length so that every 4 MiB cut falls inside a line.
std::string NumberedLines(std::size_t min_bytes, std::vector<std::string>& lines) {
    // Each line is "index:", then index % 97 'x's, then a two-byte character, so line lengths
    // cycle. Lines are added until the text reaches min_bytes, and `lines` keeps each line without
    // its "\n", as the reader hands it out.
    std::string text;
    for (int line_index = 0; text.size() < min_bytes; ++line_index) {
        lines.push_back(std::to_string(line_index) + ":" + std::string(line_index % 97, 'x') +
                        "\xC3\xA9");
        text += lines.back() + "\n";
    }
    return text;
}

TEST(BlockTextReader, LinesCrossingBlockCutsComeOutWholeAndInOrder) {
    testing::TTempDir dir;
    std::vector<std::string> lines;
    const std::string path = dir.Write("big.txt", NumberedLines(10 * 1000 * 1000, lines));
    std::int64_t line_no = 0;
    EXPECT_EQ(ReadAllLines(path, "UTF-8", &line_no), lines);
    EXPECT_EQ(line_no, static_cast<std::int64_t>(lines.size()));
}

// For sizes from kBlockSize to kBlockSize + 7, the break at offset 100 gives a 100-byte first line
// and a second line of size - 101 bytes. With extra = 3, that is kBlockSize - 98 bytes, so any
// tail bytes lost after the first block show up as a shorter line.
TEST(BlockTextReader, FilesJustAboveOneBlockAreReadCompletely) {
    testing::TTempDir dir;
    for (std::size_t extra = 0; extra < 8; ++extra) {
        std::string text(TBlockTextReader::kBlockSize + extra, 'a');
        text[100] = '\n';
        const std::string path = dir.Write("edge.txt", text);
        const auto lines = ReadAllLines(path, "UTF-8");
        ASSERT_EQ(lines.size(), 2u) << extra;
        EXPECT_EQ(lines[1].size(), text.size() - 101) << extra;
    }
}

TEST(BlockTextReader, LineLongerThanABlockIsHandedOutOnceWhole) {
    testing::TTempDir dir;
    const std::string long_line(5 * 1024 * 1024, 'q');
    const std::string path = dir.Write("long.nt", "first\n" + long_line + "\nlast\n");
    EXPECT_EQ(ReadAllLines(path, "UTF-8"), (std::vector<std::string>{"first", long_line, "last"}));
}

// Both lines are read before Reset. Reset then makes the BOM be skipped again, the first line
// "one" again, and LineNo restart at 1.
TEST(BlockTextReader, ResetReadsFromTheStartAgain) {
    testing::TTempDir dir;
    TBlockTextReader reader;
    reader.Open(dir.Write("r.txt", "\xEF\xBB\xBFone\ntwo\n"));
    reader.SetEncodingName("UTF-8");
    reader.ReadLine();
    reader.ReadLine();
    reader.Reset();
    ASSERT_TRUE(reader.HasMoreLines());
    reader.ReadLine();
    EXPECT_EQ(reader.CurrentLine(), "one");
    EXPECT_EQ(reader.LineNo(), 1);
}

TEST(BlockTextReader, MissingFileFailsToOpen) {
    TBlockTextReader reader;
    EXPECT_THROW(reader.Open("/nonexistent/file.nt"), std::runtime_error);
}

struct TCountCase {
    std::string Name;
    std::string Bytes;
    std::int64_t Lines;
};

class LineCounter : public ::testing::TestWithParam<TCountCase> {};

TEST_P(LineCounter, CountsLinesFromRawBytes) {
    testing::TTempDir dir;
    EXPECT_EQ(TTxtFileLineCounter(dir.Write("c.txt", GetParam().Bytes)).Count(), GetParam().Lines);
}

// Counting ignores whether the last line is terminated: "a\nb\nc" and "a\nb\nc\n" both give 3, and
// an empty file gives 0. The UTF-16 case, BOM included, counts its two lines.
INSTANTIATE_TEST_SUITE_P(
    Files, LineCounter,
    ::testing::Values(TCountCase{"LastLineUnterminated", "a\nb\nc", 3},
                      TCountCase{"LastLineTerminated", "a\nb\nc\n", 3}, TCountCase{"Empty", "", 0},
                      TCountCase{"SingleByte", "x", 1},
                      TCountCase{"Utf16LittleEndian", std::string("\xFF\xFEx\0\n\0y\0", 8), 2}),
    [](const auto& info) { return info.param.Name; });

// The path is the same for both reads, but the content changes, so the cache must notice the
// change and return 3 instead of the stale 2.
TEST(FileLineCountCache, RecountsWhenTheFileChanges) {
    testing::TTempDir dir;
    const std::string path = dir.Write("n.txt", "a\nb\n");
    EXPECT_EQ(TFileLineCountCache::GetLineCount(path), 2);
    dir.Write("n.txt", "a\nb\nc\n");
    EXPECT_EQ(TFileLineCountCache::GetLineCount(path), 3);
}

// Sizes under 1024 are shown in bytes; from 1024 on they are shown with three decimals in KB, MB
// or GB, and the GB text is padded with leading spaces. The preview of the two-line file shows
// only the first 100000 bytes of its 150000-byte first line, followed by the "..." separator.
TEST(FileHelpers, SizeTextsAndLongLinePreview) {
    EXPECT_EQ(GetFileSizeText(std::int64_t{1023}), "1023 Bytes");
    EXPECT_EQ(GetFileSizeText(std::int64_t{1024}), "1.000 KB");
    EXPECT_EQ(GetFileSizeText(std::int64_t{3} * 1048576), "3.000 MB");
    EXPECT_EQ(GetFileSizeText(std::int64_t{2} * 1073741824), "   2.000 GB");
    testing::TTempDir dir;
    const std::string path =
        dir.Write("two.txt", std::string(150000, 'a') + "\n" + std::string(50000, 'b'));
    EXPECT_EQ(GetFilePreview(path, 2), std::string(100000, 'a') + "\r\n\r\n...\r\n\r\n\r\n");
}

TEST(FileHelpers, PreviewOfManyLinesShowsHeadAndTail) {
    testing::TTempDir dir;
    std::string text;
    for (int line_index = 1; line_index <= 150; ++line_index) {
        text += "line " + std::to_string(line_index) + "\n";
    }
    const std::string preview = GetFilePreview(dir.Write("many.txt", text), 150);
    EXPECT_TRUE(preview.starts_with("line 1\r\nline 2\r\n"));
    EXPECT_NE(preview.find("line 80\r\n\r\n\r\n...\r\n\r\n\r\nline 131\r\n"), std::string::npos);
    EXPECT_TRUE(preview.ends_with("line 150\r\n"));
}

// The preview counts lines only as far as its layout needs, and lays out
// any file as the full count would.
TEST(FileHelpers, PreviewWithoutAWholeCountMatchesTheCountedOne) {
    testing::TTempDir dir;
    // CountLinesUpTo stops one past its limit: 150 lines give 101, while 100 lines give 100. That
    // is enough to tell whether the file exceeds 100 lines, and the preview without a count must
    // still match the one given the exact count.
    for (const int line_count : {2, 100, 101, 150}) {
        std::string text;
        for (int line_index = 1; line_index <= line_count; ++line_index) {
            text += "line " + std::to_string(line_index) + "\n";
        }
        const std::string path = dir.Write("lines.txt", text);
        EXPECT_EQ(CountLinesUpTo(path, 100), std::min(line_count, 101));
        EXPECT_EQ(GetFilePreview(path), GetFilePreview(path, line_count)) << line_count;
    }
    const std::string path = dir.Write("two.txt", std::string(150000, 'a') + "\n" + "b");
    EXPECT_EQ(GetFilePreview(path), GetFilePreview(path, 2));
}

// Small files are counted exactly; larger ones are estimated from their
// first block and never read whole.
TEST(FileHelpers, LineCountDescriptionIsExactOrAnEstimate) {
    testing::TTempDir dir;
    EXPECT_EQ(DescribeLineCount(dir.Write("small.txt", "a\nb\nc")), "3 lines");
    const std::string line(99, 'x');
    std::string text;
    // Every line is 100 bytes including its break, and the text spans at least two blocks, so an
    // estimate from the first block comes to exactly text.size() / 100.
    while (text.size() < 2 * TBlockTextReader::kBlockSize) {
        text += line + "\n";
    }
    const std::string description = DescribeLineCount(dir.Write("large.txt", text));
    EXPECT_EQ(description, "about " + std::to_string(text.size() / 100) + " lines");
}

}  // namespace
}  // namespace trivanta
