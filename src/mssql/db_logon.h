#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "mssql/db_connection.h"
#include "mssql/logon_option.h"
#include "mssql/ssh_tunnel.h"

// The logon of one side: its connection, its logon option, the SSH tunnel
// when the option asks for one, and the ways to log on.
namespace trivanta {

class TDBLogon {
  public:
    explicit TDBLogon(std::string db_kind = "MsSql");

    const std::string& DBKind() const { return FDBKind; }
    TDBConnection& Connection() { return *FConnection; }
    TDBLogonOption& Option() { return *FOption; }
    TSSHConnection& SSH() { return *FSSH; }

    // Raise "Can not via ini login database ..." / "Can not via cmd login
    // database ..." with the reason; answer whether the connection is open.
    bool LogonByIni(const std::string& file_name, std::string_view section);
    bool LogonByCmd(const TCmdLineParams& params);
    // The option applied, the tunnel opened when the option asks for one (the
    // connection then points at its local port) and the connection opened:
    // the last steps of every logon, the logon form's included. Raises "At SSH
    // connect: " + the reason when the tunnel fails, else the connection's
    // error; a failed connection leaves no tunnel open.
    void ConnectByOption();
    void Logoff();
    // Runs the test statement; a failure reopens the connection once.
    bool CheckConnection();
    std::string GetConnectionName() const;

  private:
    std::string DatabaseName() const;
    void OpenTunnel();
    bool ConnectOrRaise(const std::string& head);

    std::string FDBKind;
    // Declared before the connection, so the connection closes first.
    std::unique_ptr<TSSHConnection> FSSH;
    std::unique_ptr<TDBLogonOption> FOption;
    std::unique_ptr<TDBConnection> FConnection;
};

}  // namespace trivanta
