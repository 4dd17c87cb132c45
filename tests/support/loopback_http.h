#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <thread>

// HTTP servers on loopback for the download tests: one connection at a
// time, each answered by a handler and then closed.
namespace trivanta::testing {

void SendAll(int socket, const std::string& bytes);
// "HTTP/1.1 <status>" with the body, its length and "Connection: close".
std::string HttpResponse(const std::string& status, const std::string& body);
// A port nothing listens on.
int UnusedPort();

class TLoopbackHttpServer {
  public:
    // Answers one request on `client`, given its path (with any query) and
    // its whole text up to the blank line.
    using THandler =
        std::function<void(int client, const std::string& path, const std::string& request)>;

    explicit TLoopbackHttpServer(THandler handler);
    ~TLoopbackHttpServer();
    TLoopbackHttpServer(const TLoopbackHttpServer&) = delete;
    TLoopbackHttpServer& operator=(const TLoopbackHttpServer&) = delete;

    std::string Url(const std::string& path) const;
    int Requests() const { return FRequests; }
    // Handlers that stream until the end of the test stop on it.
    bool Stopping() const { return FStopping; }

  private:
    void Serve();

    THandler FHandler;
    int FListener = -1;
    int FPort = 0;
    std::atomic<bool> FStopping = false;
    std::atomic<int> FRequests = 0;
    std::thread FThread;
};

// Serves fixed bodies by path (the query ignored); the path "/stall" sends
// its headers and a few bytes and then nothing until the client gives up.
class TLoopbackHttp {
  public:
    explicit TLoopbackHttp(std::map<std::string, std::string> bodies);
    std::string Url(const std::string& path) const { return FServer.Url(path); }

  private:
    void Answer(int client, const std::string& path);

    std::map<std::string, std::string> FBodies;
    TLoopbackHttpServer FServer;
};

}  // namespace trivanta::testing
