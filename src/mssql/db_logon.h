#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "mssql/db_connection.h"
#include "mssql/logon_option.h"

// The logon of one side: its connection, its logon option, the SSH tunnel
// when the option asks for one, and the ways to log on.
namespace trivanta {

// The SSH tunnel the logon opens for a session file that asks for one.
class TDBLogonTunnel {
  public:
    virtual ~TDBLogonTunnel() = default;
    // Forwards a local port to remote_port on the far side; answers it.
    virtual int Open(int remote_port) = 0;
    virtual void Close() = 0;
};

class TDBLogon {
  public:
    explicit TDBLogon(std::string db_kind = "MsSql");

    const std::string& DBKind() const { return FDBKind; }
    TDBConnection& Connection() { return *FConnection; }
    TDBLogonOption& Option() { return *FOption; }
    void SetTunnel(std::unique_ptr<TDBLogonTunnel> tunnel) { FTunnel = std::move(tunnel); }

    // Raise "Can not via ini login database ..." / "Can not via cmd login
    // database ..." with the reason; answer whether the connection is open.
    bool LogonByIni(const std::string& file_name, std::string_view section);
    bool LogonByCmd(const TCmdLineParams& params);
    void Logoff();
    // Runs the test statement; a failure reopens the connection once.
    bool CheckConnection();
    std::string GetConnectionName() const;

  private:
    std::string DatabaseName() const;

    std::string FDBKind;
    std::unique_ptr<TDBLogonTunnel> FTunnel;
    std::unique_ptr<TDBLogonOption> FOption;
    std::unique_ptr<TDBConnection> FConnection;
};

}  // namespace trivanta
