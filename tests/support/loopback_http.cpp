#include "support/loopback_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace trivanta::testing {
namespace {

// A fresh listening socket on loopback and its port.
int OpenListener(int& port) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The zeroed address has port 0, so the system picks a free port, and getsockname reads it
    // back.
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return listener;
}

// Waits until the client closes its side or the server stops.
void WaitForClientToLeave(int client, const TLoopbackHttpServer& server) {
    char byte = 0;
    while (!server.Stopping()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Polls every 20 ms without blocking: 0 means the client closed its side, and any error
        // other than "no data yet" also ends the wait.
        const ssize_t count = recv(client, &byte, 1, MSG_DONTWAIT);
        if (count == 0 || (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
            return;
        }
    }
}

}  // namespace

void SendAll(int socket, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(count);
    }
}

std::string HttpResponse(const std::string& status, const std::string& body) {
    return "HTTP/1.1 " + status +
           "\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           body;
}

int UnusedPort() {
    int port = 0;
    // The listener is closed, so the port was free a moment ago but nothing listens on it.
    close(OpenListener(port));
    return port;
}

TLoopbackHttpServer::TLoopbackHttpServer(THandler handler) : FHandler(std::move(handler)) {
    FListener = OpenListener(FPort);
    listen(FListener, 8);
    FThread = std::thread([this] { Serve(); });
}

TLoopbackHttpServer::~TLoopbackHttpServer() {
    FStopping = true;
    // Shutting the listener down makes the blocked accept fail, so Serve returns and the join can
    // finish.
    shutdown(FListener, SHUT_RDWR);
    FThread.join();
    close(FListener);
}

std::string TLoopbackHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(FPort) + path;
}

void TLoopbackHttpServer::Serve() {
    while (!FStopping) {
        const int client = accept(FListener, nullptr, nullptr);
        if (client < 0) {
            return;
        }
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t count = recv(client, buffer, sizeof buffer, 0);
            if (count <= 0) {
                break;
            }
            request.append(buffer, static_cast<std::size_t>(count));
        }
        ++FRequests;
        // The path is the text between the first and second spaces of the request line: "GET /a?x
        // HTTP/1.1" gives "/a?x".
        const auto path_start = request.find(' ') + 1;
        FHandler(client, request.substr(path_start, request.find(' ', path_start) - path_start),
                 request);
        close(client);
    }
}

TLoopbackHttp::TLoopbackHttp(std::map<std::string, std::string> bodies)
    : FBodies(std::move(bodies)),
      FServer([this](int client, const std::string& path, const std::string&) {
          Answer(client, path.substr(0, path.find('?')));
      }) {}

void TLoopbackHttp::Answer(int client, const std::string& path) {
    if (path == "/stall") {
        // The header announces 100000 bytes, but only 10 are sent, so the client keeps waiting for
        // the rest.
        SendAll(client, "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 100000\r\n\r\n" +
                            std::string(10, 'x'));
        WaitForClientToLeave(client, FServer);
        return;
    }
    const auto body = FBodies.find(path);
    SendAll(client, body == FBodies.end() ? HttpResponse("404 Not Found", "not found")
                                          : HttpResponse("200 OK", body->second));
}

}  // namespace trivanta::testing
