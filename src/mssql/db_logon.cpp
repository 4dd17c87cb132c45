#include "mssql/db_logon.h"

#include <stdexcept>

#include "mssql/db_object_factory.h"
#include "mssql/db_query.h"
#include "platform/log.h"

namespace trivanta {
namespace {

constexpr std::string_view kTestSql = "select getdate()";

}  // namespace

TDBLogon::TDBLogon(std::string db_kind)
    : FDBKind(std::move(db_kind)),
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
        FOption->ApplyToConnection(*FConnection);
    } catch (const std::exception& error) {
        throw std::runtime_error(head + DatabaseName() + ". " + error.what());
    }
    if (FOption->UseSSH()) {
        try {
            if (!FTunnel) {
                throw std::runtime_error("No SSH tunnel is available.");
            }
            const int local_port = FTunnel->Open(FConnection->Settings().Port);
            FConnection->Settings().Server = "127.0.0.1";
            FConnection->Settings().Port = local_port;
        } catch (const std::exception& error) {
            throw std::runtime_error(head + DatabaseName() + ". At SSH connect: " + error.what());
        }
    }
    try {
        FConnection->Connect();
    } catch (const std::exception& error) {
        throw std::runtime_error(head + DatabaseName() + ". " + error.what());
    }
    FOption->AfterConnect(*FConnection);
    return FConnection->Connected();
}

bool TDBLogon::LogonByCmd(const TCmdLineParams& params) {
    try {
        FOption->ReadFromCmdLine(params);
        FOption->ApplyToConnection(*FConnection);
        FConnection->Connect();
    } catch (const std::exception& error) {
        throw std::runtime_error("Can not via cmd login database " + DatabaseName() + ". " +
                                 error.what());
    }
    FOption->AfterConnect(*FConnection);
    return FConnection->Connected();
}

void TDBLogon::Logoff() {
    FConnection->Disconnect();
    if (FTunnel) {
        FTunnel->Close();
    }
}

bool TDBLogon::CheckConnection() {
    try {
        TDBQuery query(FConnection.get());
        query.SetSql(kTestSql);
        query.Execute();
        return FConnection->Connected();
    } catch (const std::exception& error) {
        GlobalLog().Debug("CheckConnection: " + std::string(error.what()));
    }
    try {
        FConnection->Disconnect();
        FConnection->Connect();
    } catch (const std::exception& error) {
        GlobalLog().Error(error.what());
    }
    return FConnection->Connected();
}

std::string TDBLogon::GetConnectionName() const {
    return FOption->GetConnectionName(*FConnection);
}

}  // namespace trivanta
