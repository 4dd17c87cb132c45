#pragma once

#include <string_view>

// The local end of an SSH tunnel: a listening socket on 127.0.0.1, found by
// trying ports upwards from a start.
namespace trivanta {

inline constexpr int kFirstTunnelPort = 4217;
inline constexpr int kTunnelPortTries = 20;
inline constexpr std::string_view kNoTunnelPortMessage =
    "Can not use SSH tunneling: bing listen port error.";

// Owns a listening socket; closing it frees the port.
class TLocalListener {
  public:
    TLocalListener() = default;
    TLocalListener(int fd, int port) : FFd(fd), FPort(port) {}
    ~TLocalListener();
    TLocalListener(TLocalListener&& other) noexcept;
    TLocalListener& operator=(TLocalListener&& other) noexcept;
    TLocalListener(const TLocalListener&) = delete;
    TLocalListener& operator=(const TLocalListener&) = delete;

    int Fd() const { return FFd; }
    int Port() const { return FPort; }
    void Close();

  private:
    int FFd = -1;
    int FPort = 0;
};

// Listens on 127.0.0.1 only, never on every interface, so the database port
// the tunnel opens cannot be reached from another machine. A port that
// cannot be listened on counts as taken and the next one is tried, `tries`
// ports in all; when all are taken, raises kNoTunnelPortMessage.
TLocalListener ListenOnLoopback(int first_port, int tries = kTunnelPortTries);

}  // namespace trivanta
