/*
 * Tests TRdfFileStructCache::Get, which hands out shared parsed structures of RDF files: the same
 * pointer for an unchanged file, a new one once its modification time changes, separate entries
 * for names that differ only in case, eviction after many other files while held structures stay
 * usable, and no caching of a load that throws.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include "rdf/rdf_file_struct.h"
#include "support/test_support.h"

namespace trivanta {
namespace {

// Sets the access and modification times to whole seconds, so a one-second step counts as a
// change.
void SetModificationTime(const std::string& path, std::time_t seconds) {
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

const std::string kStatement = "<http://ex/s> <http://ex/p> \"v\" .\n";

TEST(RdfFileStructCache, ReusesAnUnchangedFileAndReloadsATouchedOne) {
    testing::TTempDir dir;
    const std::string path = dir.Write("a.nt", kStatement);
    SetModificationTime(path, 1000000);
    const auto first = TRdfFileStructCache::Get(path);
    // A path containing /./ reaches the same entry.
    EXPECT_EQ(TRdfFileStructCache::Get(dir.Path() + "/./a.nt"), first);
    SetModificationTime(path, 1000001);
    const auto reloaded = TRdfFileStructCache::Get(path);
    EXPECT_NE(reloaded, first);
    // The old holder still reads its structure.
    EXPECT_EQ(first->Triples().Count(), 1);
}

TEST(RdfFileStructCache, NamesDifferingInCaseAreDifferentFiles) {
    testing::TTempDir dir;
    const auto lower = TRdfFileStructCache::Get(dir.Write("a.nt", kStatement));
    const auto upper = TRdfFileStructCache::Get(dir.Write("A.nt", kStatement + kStatement));
    EXPECT_NE(lower, upper);
    EXPECT_EQ(upper->Triples().Count(), 2);
}

TEST(RdfFileStructCache, EvictedStructuresStayAliveForTheirHolders) {
    testing::TTempDir dir;
    const auto held = TRdfFileStructCache::Get(dir.Write("held.nt", kStatement));
    // 25 other files push the held structure out of the cache.
    for (int file_index = 0; file_index < 25; ++file_index) {
        TRdfFileStructCache::Get(dir.Write("f" + std::to_string(file_index) + ".nt", kStatement));
    }
    EXPECT_EQ(held->Triples().Count(), 1);
    EXPECT_NE(TRdfFileStructCache::Get(held->FileName()), held);
}

TEST(RdfFileStructCache, FailedLoadIsNotCached) {
    testing::TTempDir dir;
    const std::string path = dir.Write("x.trig", "{}");
    EXPECT_THROW(TRdfFileStructCache::Get(path), std::runtime_error);
    EXPECT_THROW(TRdfFileStructCache::Get(path), std::runtime_error);
}

}  // namespace
}  // namespace trivanta
