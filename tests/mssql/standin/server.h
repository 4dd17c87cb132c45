#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "session.h"

// A SQL Server stand-in for tests: speaks TDS 7.4 on a loopback port and runs
// what Trivanta sends against SQLite. It is a test instrument, not a database.
namespace trivanta::standin {

class TTdsStandinServer {
  public:
    explicit TTdsStandinServer(TStandinOptions options = {});
    ~TTdsStandinServer();
    TTdsStandinServer(const TTdsStandinServer&) = delete;
    TTdsStandinServer& operator=(const TTdsStandinServer&) = delete;

    // Listens on 127.0.0.1 at `port`, or at a free port chosen by the system when 0.
    void Start(std::uint16_t port = 0);
    std::uint16_t Port() const { return FPort; }
    // Closes the listener and every connection and removes the database.
    void Stop();
    const TStandinOptions& Options() const { return FOptions; }
    // An ODBC connection string for the FreeTDS driver.
    std::string ConnectionString(const std::string& driver = "FreeTDS") const;

  private:
    struct TConnection {
        int Socket = -1;
        std::thread Thread;
        bool Finished = false;
    };

    void AcceptLoop();
    void Serve(TConnection& connection, int spid);
    void ReapFinished();

    TStandinOptions FOptions;
    std::unique_ptr<TSharedDatabase> FDatabase;
    int FListener = -1;
    std::uint16_t FPort = 0;
    std::thread FAcceptThread;
    std::mutex FMutex;
    std::list<TConnection> FConnections;
    bool FStopping = false;
};

}  // namespace trivanta::standin
