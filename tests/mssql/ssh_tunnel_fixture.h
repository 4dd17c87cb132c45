#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "ssh_test_server.h"
#include "test_database.h"

namespace trivanta::testing {

// Fixture base: one OpenSSH server for a suite, a stand-in database for each
// test, and no trusted host key when a test starts.
class SshTunnelFixture : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static TSshTestServer* FSsh;
    std::unique_ptr<TTestServer> FDatabase;
};

}  // namespace trivanta::testing
