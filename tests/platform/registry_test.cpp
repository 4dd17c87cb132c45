/*
 * Tests the registry functions: values live under backslash-separated key paths and are kept in
 * the file named by GetRegistryFileName. Reading a missing value creates it empty, value names
 * match ignoring case, and deleting a key removes its subkeys.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include "platform/files.h"

namespace trivanta {
namespace {

TEST(Registry, ReadingAMissingValueCreatesItEmpty) {
    const std::string key = "Software\\Vantrel\\Trivanta";
    EXPECT_FALSE(RegistryValueExists(key, "NotShowLaunch"));
    EXPECT_EQ(ReadRegistryString(key, "NotShowLaunch"), "");
    EXPECT_TRUE(RegistryValueExists(key, "NotShowLaunch"));
    WriteRegistryString(key, "NotShowLaunch", "-1");
    // A trailing backslash on the key and a lower-case value name still find the value.
    EXPECT_EQ(ReadRegistryString(key + "\\", "notshowlaunch"), "-1");
    EXPECT_TRUE(FileExists(GetRegistryFileName()));
}

TEST(Registry, SubkeysAreListedAndDeletedWithTheirChildren) {
    const std::string root = "Software\\Vantrel\\Trivanta\\Lists";
    WriteRegistryString(root + "\\1To1SessionList", "File0", "/a.rif");
    WriteRegistryString(root + "\\1To1SessionList", "File1", "/b.rif");
    WriteRegistryString(root + "\\SqlFileList\\Deep", "x", "1");
    EXPECT_EQ(ListRegistrySubkeys(root),
              (std::vector<std::string>{"1To1SessionList", "SqlFileList"}));
    EXPECT_EQ(ListRegistryValues(root + "\\1To1SessionList"),
              (std::vector<std::string>{"File0", "File1"}));
    DeleteRegistryKey(root + "\\SqlFileList");
    EXPECT_EQ(ListRegistrySubkeys(root), (std::vector<std::string>{"1To1SessionList"}));
}

}  // namespace
}  // namespace trivanta
