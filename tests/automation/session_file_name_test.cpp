/*
 * Tests CheckSessionFileName. A bare name is trimmed, has its spaces turned into underscores and
 * gets the extension, and it lands in a Trivanta folder under the documents folder, which is
 * created if needed. A name that has a folder keeps it. An existing file is accepted and left
 * untouched. The fixture points XDG_DOCUMENTS_DIR at a temporary folder for each test.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "automation/session_file_name.h"
#include "platform/files.h"
#include "support/test_support.h"

// The names the Save Session dialog accepts and where they lead.
namespace trivanta {
namespace {

class SessionFileName : public ::testing::Test {
  protected:
    // The last argument 1 overwrites any value already in the environment, so the documents folder
    // is always this test's temporary one.
    void SetUp() override { setenv("XDG_DOCUMENTS_DIR", FDocuments.Path().c_str(), 1); }
    // Unset after each test so that no later test looks up a documents folder that has already
    // been deleted.
    void TearDown() override { unsetenv("XDG_DOCUMENTS_DIR"); }

    testing::TTempDir FDocuments;
    testing::TTempDir FDir;
};

TEST_F(SessionFileName, ABareNameGoesIntoTheDocumentsFolder) {
    const TSessionFileNameCheck check = CheckSessionFileName("  my session ", "rif");
    ASSERT_TRUE(check.Valid) << check.ErrorMessage;
    EXPECT_EQ(check.FileName, FDocuments.Path() + "/Trivanta/my_session.rif");
    EXPECT_TRUE(DirectoryExists(FDocuments.Path() + "/Trivanta"));
    // The check proves the name can be created by writing a trial file, then removes it.
    EXPECT_FALSE(FileExists(check.FileName)) << "the trial file is removed";
}

TEST_F(SessionFileName, AFolderAndExtensionAreKept) {
    // The spaces are kept here, and an extension that is already right is not added again; the
    // bare name "s" gets ".rif".
    EXPECT_EQ(CheckSessionFileName(FDir.File("a b.rin"), "rin").FileName, FDir.File("a b.rin"));
    EXPECT_EQ(CheckSessionFileName(FDir.File("s"), "rif").FileName, FDir.File("s.rif"));
    const std::string existing = FDir.Write("old.rif", "[Load]\n");
    EXPECT_TRUE(CheckSessionFileName(existing, "rif").Valid);
    EXPECT_EQ(ReadFileBytes(existing), "[Load]\n");
}

TEST_F(SessionFileName, RefusesAnEmptyOrUncreatableName) {
    // A name made only of whitespace counts as empty.
    EXPECT_EQ(CheckSessionFileName(" \t", "rif").ErrorMessage, "Please choose/enter Sessoin file.");
    const std::string name = FDir.File("missing/s.rif");
    const TSessionFileNameCheck check = CheckSessionFileName(name, "rif");
    EXPECT_FALSE(check.Valid);
    // When a folder is missing, the error from creating the trial file goes into the message,
    // followed by a request to pick another file.
    EXPECT_EQ(check.ErrorMessage, "Can not create Session file \"" + name +
                                      "\": No such file or directory, please select another file.");
}

}  // namespace
}  // namespace trivanta
