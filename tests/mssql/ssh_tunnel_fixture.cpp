#include "ssh_tunnel_fixture.h"

#include "support/test_support.h"

namespace trivanta::testing {
namespace {

// The server's folder lives as long as the server.
struct TSuiteServer {
    // Declared before Server, so the folder exists when the server is built and is removed only
    // after the server is destroyed.
    TTempDir Folder;
    TSshTestServer Server{Folder.Path()};
};

std::unique_ptr<TSuiteServer>& SuiteServer() {
    static std::unique_ptr<TSuiteServer> server;
    return server;
}

}  // namespace

TSshTestServer* SshTunnelFixture::FSsh = nullptr;

void SshTunnelFixture::SetUpTestSuite() {
    SuiteServer() = std::make_unique<TSuiteServer>();
    FSsh = &SuiteServer()->Server;
}

void SshTunnelFixture::TearDownTestSuite() {
    FSsh = nullptr;
    SuiteServer().reset();
}

void SshTunnelFixture::SetUp() {
    if (!FSsh->Available()) {
        GTEST_SKIP() << FSsh->SkipReason();
    }
    FDatabase = std::make_unique<TTestServer>(TBackend::Standin);
    if (!FDatabase->Available()) {
        GTEST_SKIP() << FDatabase->SkipReason();
    }
    ForgetHostKeys();
}

}  // namespace trivanta::testing
