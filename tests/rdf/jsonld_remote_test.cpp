// Remote contexts over HTTP, allowed by config.ini: fetched once per run,
// refused when they announce more than the size limit, and refused
// altogether when the setting is off.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <thread>

#include "jsonld_graph_compare.h"
#include "platform/config.h"
#include "rdf/jsonld_processor.h"
#include "support/test_support.h"

namespace trivanta {
namespace {

// Answers every request with the fixed response of its path, then closes.
class TContextServer {
  public:
    // Binds to loopback with port zero so the system picks a free port, then reads the chosen port
    // back with getsockname; the thread starts last, after FPort is set.
    explicit TContextServer(std::map<std::string, std::string> responses)
        : FResponses(std::move(responses)), FSocket(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(FSocket, reinterpret_cast<sockaddr*>(&address), length);
        getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length);
        FPort = ntohs(address.sin_port);
        listen(FSocket, 4);
        FThread = std::thread([this] { AnswerAll(); });
    }
    // Shutting the socket down makes the blocked accept fail, ending the loop; the join comes
    // before close so the thread never uses a closed descriptor.
    ~TContextServer() {
        shutdown(FSocket, SHUT_RDWR);
        FThread.join();
        close(FSocket);
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(FPort) + path;
    }
    int Requests() const { return FRequests; }

  private:
    // Reads one chunk of at most 8192 bytes per connection and takes the path between the first
    // two spaces, so "GET /ctx HTTP/1.1" looks up "/ctx"; unknown paths get an empty 404.
    void AnswerAll() {
        for (int client; (client = accept(FSocket, nullptr, nullptr)) >= 0; close(client)) {
            std::string request(8192, '\0');
            const ssize_t count = recv(client, request.data(), request.size(), 0);
            request.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
            ++FRequests;
            const std::size_t start = request.find(' ') + 1;
            const auto found =
                FResponses.find(request.substr(start, request.find(' ', start) - start));
            const std::string answer = found != FResponses.end()
                                           ? found->second
                                           : "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
            // MSG_NOSIGNAL keeps a client that has already closed from raising SIGPIPE in the test
            // process.
            send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
        }
    }

    std::map<std::string, std::string> FResponses;
    int FSocket;
    int FPort = 0;
    // Atomic because the server thread increments it while the test thread reads it.
    std::atomic<int> FRequests = 0;
    std::thread FThread;
};

// Content-Length is taken from the body's byte count, so the client reads exactly the body.
std::string Ok(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

void AllowRemoteContexts(bool allow) {
    // Overwrites the whole config file with just the JsonLd section and its one setting.
    std::ofstream(GetConfigFileName()) << "[JsonLd]\nRemoteContexts=" << (allow ? 1 : 0) << "\n";
}

// Writes a document whose context is the given URL and whose "name" must be expanded by it; the
// base is empty and data.jsonld is rewritten on each call.
testing::TQuadCollector Parse(const testing::TTempDir& dir, const std::string& context_url) {
    const std::string data =
        dir.Write("data.jsonld", R"({"@context": ")" + context_url +
                                     R"(", "@id": "http://example.org/a", "name": "A"})");
    testing::TQuadCollector sink;
    ParseJsonLdProcessorFile(data, "", sink);
    return sink;
}

TEST(JsonLdRemoteContext, FetchedOnceWhenAllowedAndRefusedWhenTooLarge) {
    TContextServer server(
        {{"/ctx", Ok(R"({"@context": {"name": "http://xmlns.com/foaf/0.1/name"}})")},
         {"/huge", "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 999999999\r\n\r\n{"}});
    testing::TTempDir dir;
    AllowRemoteContexts(true);
    // Two runs with the same URL must cost one request, so the fetched context is reused within
    // the run.
    for (int run = 0; run < 2; ++run) {
        const testing::TQuadCollector sink = Parse(dir, server.Url("/ctx"));
        ASSERT_TRUE(sink.Errors.empty()) << sink.Errors[0];
        ASSERT_EQ(sink.Quads.size(), 1U);
        EXPECT_EQ(sink.Quads[0][1], "<http://xmlns.com/foaf/0.1/name>");
    }
    EXPECT_EQ(server.Requests(), 1) << "the second document uses the cached context";

    const testing::TQuadCollector huge = Parse(dir, server.Url("/huge"));
    ASSERT_EQ(huge.Errors.size(), 1U);
    EXPECT_NE(huge.Errors[0].find("larger than"), std::string::npos) << huge.Errors[0];
    EXPECT_NE(huge.Errors[0].find(server.Url("/huge")), std::string::npos) << huge.Errors[0];

    AllowRemoteContexts(false);
    const testing::TQuadCollector refused = Parse(dir, server.Url("/other"));
    ASSERT_EQ(refused.Errors.size(), 1U);
    EXPECT_NE(refused.Errors[0].find("RemoteContexts=1"), std::string::npos) << refused.Errors[0];
    // The count stays at two, the context fetch and the huge one, because with the setting off
    // "/other" is never requested.
    EXPECT_EQ(server.Requests(), 2);
}

}  // namespace
}  // namespace trivanta
