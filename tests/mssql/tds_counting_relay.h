#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <thread>

// A loopback TCP relay between the ODBC driver and a TDS server that counts
// the client's requests (messages ended by a packet with the EOM bit) and
// what kind they are, so tests and benchmarks can tell round trips and
// statement preparations apart.
namespace trivanta::testing {

struct TRequestCounts {
    std::uint64_t Requests = 0;  // every message
    std::uint64_t Prepares = 0;  // sp_prepare and sp_prepexec calls
    std::uint64_t Unprepares = 0;
    std::uint64_t BulkLoads = 0;     // bulk-load data messages
    std::uint64_t Transactions = 0;  // transaction manager requests
};

class TTdsCountingRelay {
  public:
    explicit TTdsCountingRelay(std::uint16_t server_port);
    ~TTdsCountingRelay();
    TTdsCountingRelay(const TTdsCountingRelay&) = delete;
    TTdsCountingRelay& operator=(const TTdsCountingRelay&) = delete;

    std::uint16_t Port() const { return FPort; }
    std::uint64_t Requests() const { return FRequests.load(); }
    TRequestCounts Counts() const;

  private:
    void AcceptLoop();
    void Relay(int from, int to, bool count);
    void Note(const TRequestCounts& counts);

    std::uint16_t FServerPort;
    std::uint16_t FPort = 0;
    int FListener = -1;
    std::atomic<bool> FStopping{false};
    std::atomic<std::uint64_t> FRequests{0};
    mutable std::mutex FMutex;
    TRequestCounts FCounts;
    std::list<std::thread> FThreads;
    std::list<int> FSockets;
    std::thread FAcceptThread;
};

}  // namespace trivanta::testing
