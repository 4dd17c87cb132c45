#include "test_database.h"

#include <cstdlib>
#include <vector>

#include "mssql/db_logon.h"
#include "platform/ini_file.h"

#ifdef TRIVANTA_WITH_STANDIN
#include "standin/server.h"
#define TRIVANTA_HAS_STANDIN 1
#endif

namespace trivanta::testing {
namespace {

// Key=value pairs with braced values ("}}" inside braces is one "}").
std::vector<std::pair<std::string, std::string>> SplitAttributes(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Text after the last "=" is ignored.
        const std::size_t equals = text.find('=', pos);
        if (equals == std::string_view::npos) {
            break;
        }
        std::string key(text.substr(pos, equals - pos));
        std::string value;
        pos = equals + 1;
        if (pos < text.size() && text[pos] == '{') {
            for (++pos; pos < text.size(); ++pos) {
                // A "}" closes the braces unless another "}" follows. For "PWD={a}}b};X=1" this
                // gives PWD "a}b" and X "1".
                if (text[pos] == '}' && (pos + 1 >= text.size() || text[pos + 1] != '}')) {
                    ++pos;
                    break;
                }
                value += text[pos];
                pos += text[pos] == '}' ? 1 : 0;
            }
        }
        // Any text up to the next ";" is appended. After a braced value this is usually nothing.
        const std::size_t end = text.find(';', pos);
        value +=
            text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? text.size() : end + 1;
        // Only the key loses its leading blanks; the value keeps them.
        while (!key.empty() && key.front() == ' ') {
            key.erase(0, 1);
        }
        pairs.emplace_back(key, value);
    }
    return pairs;
}

}  // namespace

std::string BackendName(const ::testing::TestParamInfo<TBackend>& info) {
    return info.param == TBackend::Standin ? "Standin" : "RealServer";
}

void PrintTo(TBackend backend, std::ostream* out) {
    *out << (backend == TBackend::Standin ? "Standin" : "RealServer");
}

// Keys match ignoring case, and a later key overwrites an earlier one. "SERVER=host,1433" gives
// Server host and Port 1433, and text that is not a number gives port 0 through atoi.
// Authentication stays server unless Trusted_Connection is true. Encrypt "require", or any value
// ParseEncryptMode rejects, gives On.
TConnectionSettings ParseOdbcConnectionString(std::string_view text) {
    TConnectionSettings settings;
    settings.SpecificOptions["Authentication"] = std::string(kAuthServer);
    for (const auto& [key, value] : SplitAttributes(text)) {
        if (SameTextIgnoringCase(key, "DRIVER")) {
            settings.Driver = value;
        } else if (SameTextIgnoringCase(key, "SERVER")) {
            const std::size_t comma = value.find(',');
            settings.Server = value.substr(0, comma);
            if (comma != std::string::npos) {
                settings.Port = std::atoi(value.c_str() + comma + 1);
            }
        } else if (SameTextIgnoringCase(key, "PORT")) {
            settings.Port = std::atoi(value.c_str());
        } else if (SameTextIgnoringCase(key, "DATABASE")) {
            settings.Database = value;
        } else if (SameTextIgnoringCase(key, "UID")) {
            settings.Username = value;
        } else if (SameTextIgnoringCase(key, "PWD")) {
            settings.Password = value;
        } else if (SameTextIgnoringCase(key, "Trusted_Connection") && ParseBoolText(value, false)) {
            settings.SpecificOptions["Authentication"] = std::string(kAuthWindows);
        } else if (SameTextIgnoringCase(key, "Encrypt") ||
                   SameTextIgnoringCase(key, "Encryption")) {
            const bool strong = SameTextIgnoringCase(value, "require");
            settings.Encrypt =
                strong ? TEncryptMode::On : ParseEncryptMode(value).value_or(TEncryptMode::On);
        }
    }
    return settings;
}

#ifdef TRIVANTA_HAS_STANDIN
struct TTestServer::TStandin {
    explicit TStandin(standin::TStandinOptions options) : server(std::move(options)) {}
    standin::TTdsStandinServer server;
};
#else
struct TTestServer::TStandin {};
#endif

TTestServer::TTestServer(TBackend backend, std::string password) : FBackend(backend) {
    if (backend == TBackend::RealServer) {
        const char* text = std::getenv("TRIVANTA_TEST_MSSQL");
        if (text == nullptr || *text == '\0') {
            FSkipReason = "TRIVANTA_TEST_MSSQL holds no ODBC connection string; no real server";
            return;
        }
        FSettings = ParseOdbcConnectionString(text);
        if (!password.empty()) {
            FSkipReason = "a real server's password cannot be chosen by the test";
        }
        return;
    }
#ifdef TRIVANTA_HAS_STANDIN
    standin::TStandinOptions options;
    options.Database = "master";
    options.Password = password;
    FStandin = std::make_unique<TStandin>(options);
    FStandin->server.Start();
    FSettings.Server = "127.0.0.1";
    FSettings.Port = FStandin->server.Port();
    FSettings.Database = "master";
    FSettings.Username = "sa";
    FSettings.Password = password.empty() ? "any" : password;
    FSettings.SpecificOptions["Authentication"] = std::string(kAuthServer);
#else
    FSkipReason = "the TDS stand-in server is not built";
#endif
}

TTestServer::~TTestServer() {
#ifdef TRIVANTA_HAS_STANDIN
    if (FStandin) {
        FStandin->server.Stop();
    }
#endif
}

// GTEST_SKIP returns from SetUp, so no connection is attempted for an absent server.
void DatabaseFixture::SetUp() {
    FServer = std::make_unique<TTestServer>(Backend());
    if (!FServer->Available()) {
        GTEST_SKIP() << FServer->SkipReason();
    }
    FConnection.Settings() = FServer->Settings();
    FConnection.Connect();
}

// Any failure of the drop is ignored, such as when the table does not exist.
void DatabaseFixture::DropTableIfExists(const std::string& table) {
    try {
        FConnection.ExecSql("drop table " + table);
    } catch (const std::exception&) {
        // Not there.
    }
}

// The password is wrapped in single quotes and the driver argument as a whole, so blanks stay
// inside one argument. mssql_auth is always server, whatever the settings' Authentication holds.
std::string LogonArguments(const TConnectionSettings& s) {
    std::string text = "mssql_server=" + s.Server + " mssql_port=" + std::to_string(s.Port) +
                       " mssql_database=" + s.Database + " mssql_username=" + s.Username +
                       " mssql_password='" + s.Password + "' mssql_auth=server";
    if (!s.Driver.empty()) {
        text += " 'mssql_driver=" + s.Driver + "'";
    }
    return text + " mssql_encrypt=" + std::string(EncryptModeText(s.Encrypt));
}

// rfind with position 0 tests for the prefix. The check on the connection runs whether or not the
// logon threw.
void ExpectCmdLogonFails(TDBLogon& logon, const TCmdLineParams& params, const std::string& reason) {
    try {
        logon.LogonByCmd(params);
        ADD_FAILURE() << "logged on";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        EXPECT_EQ(message.rfind("Can not via cmd login database master. ", 0), 0u) << message;
        EXPECT_NE(message.find(reason), std::string::npos) << message;
    }
    EXPECT_FALSE(logon.Connection().Connected());
}

}  // namespace trivanta::testing
