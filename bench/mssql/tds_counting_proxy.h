#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <thread>

// A loopback TCP relay between the ODBC driver and a TDS server that counts
// the client's requests (messages ended by a packet with the EOM bit), so a
// benchmark can report round trips.
namespace trivanta::bench {

class TTdsCountingProxy {
  public:
    explicit TTdsCountingProxy(std::uint16_t server_port);
    ~TTdsCountingProxy();
    TTdsCountingProxy(const TTdsCountingProxy&) = delete;
    TTdsCountingProxy& operator=(const TTdsCountingProxy&) = delete;

    std::uint16_t Port() const { return FPort; }
    std::uint64_t Requests() const { return FRequests.load(); }

  private:
    void AcceptLoop();
    void Relay(int from, int to, bool count);

    std::uint16_t FServerPort;
    std::uint16_t FPort = 0;
    int FListener = -1;
    std::atomic<bool> FStopping{false};
    std::atomic<std::uint64_t> FRequests{0};
    std::mutex FMutex;
    std::list<std::thread> FThreads;
    std::list<int> FSockets;
    std::thread FAcceptThread;
};

}  // namespace trivanta::bench
