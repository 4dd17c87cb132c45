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
    TGridReader reader({"name", "note"}, {{"Ann \"A\"", "line1\r\nline2"}});
    reader.BadFileName = dir.File("data_bad.txt");
    reader.Open();
    TBadFileCreator creator;
    creator.Init(reader);
    creator.StartCreate();
    creator.WriteCurrentRow();
    creator.Finish();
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
        creator.WriteCurrentRow();
        creator.Finish();
    }
    EXPECT_EQ(ReadFileBytes(reader.BadFileName + ".bak"), "old");
    EXPECT_EQ(ReadFileBytes(reader.BadFileName), "\xEF\xBB\xBF\"a\"\r\n\"x\"\r\n");
    {
        TBadFileCreator creator;
        creator.Init(reader);
        creator.Finish();
    }
    EXPECT_FALSE(FileExists(reader.BadFileName));
    EXPECT_EQ(ReadFileBytes(reader.BadFileName + ".bak"), "old");
}

TEST(BadFile, UnwritablePlaceFallsBackToTheDocumentsFolder) {
    TGridReader reader({"a"}, {{"x"}});
    reader.BadFileName = "/nonexistent-folder/data_bad.txt";
    reader.Open();
    TBadFileCreator creator;
    creator.Init(reader);
    creator.WriteCurrentRow();
    creator.Finish();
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
    creator.AppendBatchText("\"b1\"\r\n\"b2\"");
    creator.WriteCurrentRow();
    creator.Finish();
    EXPECT_EQ(ReadFileBytes(reader.BadFileName),
              "\xEF\xBB\xBF\"a\"\r\n\"b1\"\r\n\"b2\"\r\n\"x\"\r\n");
}

}  // namespace
}  // namespace trivanta
