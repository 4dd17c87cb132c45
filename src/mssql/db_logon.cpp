/*
 * Logs one database side on and keeps it reachable. A logon option made for the DB kind loads
 * settings from an ini section or from command-line parameters. ConnectByOption applies those
 * settings, opens an SSH tunnel when the option asks for one, and connects. LogonByIni and
 * LogonByCmd rethrow the error of each stage with the route and the database name in front.
 * CheckConnection probes with a test query and reconnects once on failure.
 */
#include "mssql/db_logon.h"

#include <stdexcept>

#include "mssql/db_object_factory.h"
#include "mssql/db_query.h"
#include "platform/log.h"

namespace trivanta {
namespace {

constexpr std::string_view kTestSql = "select getdate()";

}  // namespace

// Members initialise in declaration order, so FDBKind is already filled when FOption is created
// from it.
TDBLogon::TDBLogon(std::string db_kind)
    : FDBKind(std::move(db_kind)),
      FSSH(std::make_unique<TSSHConnection>()),
      FOption(TDBObjectFactory::CreateLogonOption(FDBKind)),
      FConnection(std::make_unique<TDBConnection>()) {
    FConnection->SetLoginPrompt(false);
    FConnection->SetProviderName(ProviderNameOfKind(FDBKind));
    FOption->PrepareConnection(*FConnection);
}

std::string TDBLogon::DatabaseName() const {
    return FConnection->Settings().Database;
}

bool TDBLogon::LogonByIni(const std::string& file_name, std::string_view section) {
    const std::string head = "Can not via ini login database ";
    try {
        FOption->LoadFromFile(file_name, section);
    } catch (const std::exception& error) {
        // For example "Can not via ini login database Sales. " followed by the cause; the name is
        // whatever the settings hold after the failed load.
        throw std::runtime_error(head + DatabaseName() + ". " + error.what());
    }
    return ConnectOrRaise(head);
}

bool TDBLogon::LogonByCmd(const TCmdLineParams& params) {
    const std::string head = "Can not via cmd login database ";
    try {
        FOption->ReadFromCmdLine(params);
    } catch (const std::exception& error) {
        throw std::runtime_error(head + DatabaseName() + ". " + error.what());
    }
    return ConnectOrRaise(head);
}

bool TDBLogon::ConnectOrRaise(const std::string& head) {
    try {
        ConnectByOption();
    } catch (const std::exception& error) {
        throw std::runtime_error(head + DatabaseName() + ". " + error.what());
    }
    // Runs only after a successful connect and outside the try, so its errors pass through without
    // the head prefix.
    FOption->AfterConnect(*FConnection);
    return FConnection->Connected();
}

void TDBLogon::ConnectByOption() {
    FOption->ApplyToConnectionAndSSH(*FConnection, *FSSH);
    if (FOption->UseSSH()) {
        try {
            OpenTunnel();
        } catch (const std::exception& error) {
            throw std::runtime_error(std::string("At SSH connect: ") + error.what());
        }
    }
    try {
        FConnection->Connect();
    } catch (const std::exception& error) {
        // What the tunnel saw tells why the database could not be reached.
        std::string message = error.what();
        // Each failure the tunnel recorded is appended in parentheses after the connect error.
        for (const std::string& failure : FSSH->TakeFailures()) {
            message += " (" + failure + ")";
        }
        FSSH->CloseTunnel();
        throw std::runtime_error(message);
    }
}

// The database server is reached from the SSH server under its own name; a
// named instance cannot be looked up through the tunnel, so its port counts.
void TDBLogon::OpenTunnel() {
    // The connection is closed first so that the next Connect uses the server and port rewritten
    // below.
    FConnection->Disconnect();
    TConnectionSettings& settings = FConnection->Settings();
    FSSH->SetRemote(settings.Server.substr(0, settings.Server.find('\\')), settings.Port);
    FSSH->OpenTunnel();
    settings.Server = "127.0.0.1";
    settings.Port = FSSH->LocalPort();
}

void TDBLogon::Logoff() {
    FConnection->Disconnect();
    FSSH->CloseTunnel();
}

bool TDBLogon::CheckConnection() {
    try {
        TDBQuery query(FConnection.get());
        query.SetSql(kTestSql);
        query.Execute();
        return FConnection->Connected();
    } catch (const std::exception& error) {
        // A failed probe is only logged; control falls through to the reconnect below.
        GlobalLog().Debug("CheckConnection: " + std::string(error.what()));
    }
    try {
        FConnection->Disconnect();
        // A tunnel whose SSH session ended is opened again on its own port
        // search; the connection follows it.
        if (FOption->UseSSH() && FSSH->RemotePort() > 0 && !FSSH->IsActive()) {
            FSSH->OpenTunnel();
            FConnection->Settings().Port = FSSH->LocalPort();
        }
        FConnection->Connect();
    } catch (const std::exception& error) {
        // Errors are logged, not raised; the caller reads the outcome from the returned Connected
        // state.
        GlobalLog().Error(error.what());
    }
    return FConnection->Connected();
}

std::string TDBLogon::GetConnectionName() const {
    return FOption->GetConnectionName(*FConnection);
}

}  // namespace trivanta
