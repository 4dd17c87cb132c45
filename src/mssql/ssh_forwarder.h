#pragma once

#include <libssh/libssh.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mssql/ssh_local_port.h"

namespace trivanta {

// Carries the connections accepted on the tunnel's local port through
// direct-tcpip channels of an SSH session to the database server. A libssh
// session may be used by one thread at a time, so from construction to Stop
// the forwarding thread alone touches the session.
class TSSHForwarder {
  public:
    TSSHForwarder(ssh_session session, TLocalListener listener, std::string remote_host,
                  int remote_port);
    ~TSSHForwarder();
    TSSHForwarder(const TSSHForwarder&) = delete;
    TSSHForwarder& operator=(const TSSHForwarder&) = delete;

    // Closes the local port and every forwarded connection; joins the thread.
    void Stop();
    // False once the SSH session has failed or Stop was called.
    bool Running() const { return FRunning; }
    // Why connections could not be forwarded since the last call; the thread
    // keeps these for the caller, since loggers belong to the main thread.
    std::vector<std::string> TakeFailures();

  private:
    struct TForward;
    void Run();
    void Accept(std::vector<TForward>& forwards);
    void Fail(std::string message);

    ssh_session FSession;
    TLocalListener FListener;
    std::string FRemoteHost;
    int FRemotePort;
    int FWakeRead = -1;
    int FWakeWrite = -1;
    std::atomic<bool> FRunning{true};
    std::mutex FFailuresLock;
    std::vector<std::string> FFailures;
    std::thread FThread;
};

}  // namespace trivanta
