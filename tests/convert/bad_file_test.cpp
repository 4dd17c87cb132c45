/*
 * Tests TBadFileCreator with an in-memory reader. Calls go Init, then rows or batch text, then
 * Commit or Discard. The file starts with a UTF-8 byte order mark and a header of quoted column
 * names, and every row is quoted and ends in CRLF. Commit replaces an earlier file and keeps it as
 * ".bak", while a commit without rows removes the earlier file. Discard leaves the earlier file
 * alone. A place that cannot be written falls back to the documents folder.
 */
#include "convert/bad_file_creator.h"

#include <gtest/gtest.h>

#include "loop_doubles.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "support/test_support.h"

namespace trivanta {
namespace {

using testing::TGridReader;

TEST(BadFile, QuotesEveryValueAndFlattensLineBreaks) {
    testing::TTempDir dir;
    // Quotes inside a value are doubled, so Ann "A" becomes "Ann ""A""", and the CRLF inside
    // "line1\r\nline2" becomes a single space.
    TGridReader reader({"name", "note"}, {{"Ann \"A\"", "line1\r\nline2"}});
    reader.BadFileName = dir.File("data_bad.txt");
    reader.Open();
    TBadFileCreator creator;
    creator.Init(reader);
    creator.StartCreate();
    creator.WriteCurrentRow();
    creator.Commit();
    EXPECT_EQ(ReadFileBytes(reader.BadFileName),
              "\xEF\xBB\xBF\"name\",\"note\"\r\n\"Ann \"\"A\"\"\",\"line1 line2\"\r\n");
}

TEST(BadFile, NewFileKeepsTheOldAsBakAndCleanRunRemovesTheOld) {
    testing::TTempDir dir;
    TGridReader reader({"a"}, {{"x"}});
    reader.BadFileName = dir.Write("data_bad.txt", "old");
    reader.Open();
    {
        TBadFileCreator creator;
        creator.Init(reader);
        // StartCreate is not called here; writing a row is enough to make a file, and Commit moves
        // "old" aside to ".bak".
        creator.WriteCurrentRow();
        creator.Commit();
    }
    EXPECT_EQ(ReadFileBytes(reader.BadFileName + ".bak"), "old");
    EXPECT_EQ(ReadFileBytes(reader.BadFileName), "\xEF\xBB\xBF\"a\"\r\n\"x\"\r\n");
    {
        TBadFileCreator creator;
        creator.Init(reader);
        // A commit with no rows removes the bad file from the last run; the older ".bak" file
        // stays as it was.
        creator.Commit();
    }
    EXPECT_FALSE(FileExists(reader.BadFileName));
    EXPECT_EQ(ReadFileBytes(reader.BadFileName + ".bak"), "old");
}

// A stopped or failed run commits nothing: the earlier bad file stays and
// no temporary file is left beside it.
TEST(BadFile, UncommittedRunLeavesTheEarlierFileAlone) {
    testing::TTempDir dir;
    TGridReader reader({"a"}, {{"x"}});
    reader.BadFileName = dir.Write("data_bad.txt", "old");
    reader.Open();
    // Both with and without a row, Discard leaves exactly one file in the folder, the untouched
    // "old".
    for (const bool bad_row : {true, false}) {
        TBadFileCreator creator;
        creator.Init(reader);
        if (bad_row) {
            creator.WriteCurrentRow();
        }
        creator.Discard();
        EXPECT_EQ(ReadFileBytes(reader.BadFileName), "old");
        EXPECT_EQ(ListFiles(dir.Path(), "*").size(), 1u);
    }
}

TEST(BadFile, UnwritablePlaceFallsBackToTheDocumentsFolder) {
    TGridReader reader({"a"}, {{"x"}});
    reader.BadFileName = "/nonexistent-folder/data_bad.txt";
    reader.Open();
    TBadFileCreator creator;
    creator.Init(reader);
    creator.WriteCurrentRow();
    creator.Commit();
    // The fallback keeps the file name and places it in a Trivanta folder under the documents
    // folder.
    const std::string fallback = GetDocumentsFolder() + "Trivanta/data_bad.txt";
    EXPECT_EQ(creator.GetFileName(), fallback);
    EXPECT_EQ(ReadFileBytes(fallback), "\xEF\xBB\xBF\"a\"\r\n\"x\"\r\n");
}

TEST(BadFile, RowsAfterABatchTextAreAddedBelowIt) {
    testing::TTempDir dir;
    TGridReader reader({"a"}, {{"x"}});
    reader.BadFileName = dir.File("data_bad.txt");
    reader.Open();
    TBadFileCreator creator;
    creator.Init(reader);
    // The batch text has no line end of its own; a CRLF is added after it so that the next row
    // starts on its own line.
    creator.AppendBatchText("\"b1\"\r\n\"b2\"");
    creator.WriteCurrentRow();
    creator.Commit();
    EXPECT_EQ(ReadFileBytes(reader.BadFileName),
              "\xEF\xBB\xBF\"a\"\r\n\"b1\"\r\n\"b2\"\r\n\"x\"\r\n");
}

}  // namespace
}  // namespace trivanta
