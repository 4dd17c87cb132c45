#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/test_support.h"

// Every test program gets its own settings folder and documents folder, so
// tests never read or change the user's.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    trivanta::testing::TTempDir home;
    setenv("TRIVANTA_HOME", (home.Path() + "/config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (home.Path() + "/Documents").c_str(), 1);
    setenv("HOME", home.Path().c_str(), 1);
    return RUN_ALL_TESTS();
}
