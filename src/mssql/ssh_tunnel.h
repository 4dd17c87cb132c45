#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mssql/ssh_host_keys.h"
#include "mssql/ssh_local_port.h"

// The SSH tunnel of a logon: an SSH logon with a local port forwarded
// through it to the database server, which the connection then uses as
// "127.0.0.1" and that port.
namespace trivanta {

struct TSSHSettings {
    std::string Host;
    int Port = 22;
    std::string UserName;
    std::string Password;
    // A private key file; when set, the logon is by public key, and the
    // password, if any, unlocks the key.
    std::string KeyFile;
};

class TSSHForwarder;

class TSSHConnection {
  public:
    TSSHConnection();
    ~TSSHConnection();
    TSSHConnection(const TSSHConnection&) = delete;
    TSSHConnection& operator=(const TSSHConnection&) = delete;

    TSSHSettings& Settings() { return FSettings; }
    const TSSHSettings& Settings() const { return FSettings; }
    // The database server as the SSH server reaches it, and its port.
    void SetRemote(std::string host, int port);
    const std::string& RemoteHost() const { return FRemoteHost; }
    int RemotePort() const { return FRemotePort; }
    // Where the search for a free local port starts: 4217 at first, then
    // the port the last tunnel used.
    int LocalPort() const { return FLocalPort; }
    void SetLocalPort(int port) { FLocalPort = port; }
    // Who decides about a host key the known_hosts file does not hold;
    // unknown keys are refused unless a window sets a policy that asks.
    void SetHostKeyPolicy(std::shared_ptr<TSSHHostKeyPolicy> policy);

    // Logs on to the SSH server, checks its host key, listens on the local
    // port and starts forwarding; an open tunnel is closed first. Raises
    // with the reason when a step fails, leaving nothing open.
    void OpenTunnel();
    void CloseTunnel();
    // Whether the tunnel is open and its SSH session alive.
    bool IsActive() const;
    // Why connections through the tunnel failed since the last call.
    std::vector<std::string> TakeFailures();

  private:
    struct TSession;

    TSSHSettings FSettings;
    std::string FRemoteHost;
    int FRemotePort = 0;
    int FLocalPort = kFirstTunnelPort;
    std::shared_ptr<TSSHHostKeyPolicy> FHostKeyPolicy;
    std::unique_ptr<TSession> FSession;
};

}  // namespace trivanta
