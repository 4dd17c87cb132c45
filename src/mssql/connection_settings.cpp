/*
 * Turns TConnectionSettings into an ODBC connection string, and maps encryption words to
 * TEncryptMode and back. BuildConnectionString decides once whether the driver is FreeTDS and
 * passes that flag to every attribute, so each value is braced by QuoteConnectionValue's rule for
 * that driver. The port and the encryption keywords are also written differently for the two
 * driver kinds. ParseEncryptMode lowercases its text and looks it up in a fixed table, and
 * EncryptModeText answers one of the three canonical words.
 */
#include "mssql/connection_settings.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "mssql/text_util.h"
#include "platform/ini_file.h"
#include "platform/strings.h"

namespace trivanta {
namespace {

struct TEncryptName {
    std::string_view text;
    TEncryptMode mode;
};

// The table is searched in order by exact match after lowercasing. "optional" counts as Off and
// "mandatory" as On, and any word not listed gives no mode.
constexpr TEncryptName kEncryptNames[] = {
    {"off", TEncryptMode::Off},      {"no", TEncryptMode::Off},        {"false", TEncryptMode::Off},
    {"0", TEncryptMode::Off},        {"optional", TEncryptMode::Off},  {"on", TEncryptMode::On},
    {"yes", TEncryptMode::On},       {"true", TEncryptMode::On},       {"1", TEncryptMode::On},
    {"mandatory", TEncryptMode::On}, {"strict", TEncryptMode::Strict},
};

// An instance name is resolved by the driver; a port would override it.
std::string ServerWithPort(const TConnectionSettings& settings, char separator,
                           std::string* port_out) {
    // With a backslash in the name and the default port, the server goes out unchanged, for
    // example "host\\SQLEXPRESS". Any other port is still added.
    const bool named_instance = settings.Server.find('\\') != std::string::npos;
    if (named_instance && settings.Port == kDefaultMsSqlPort) {
        return settings.Server;
    }
    // This is the FreeTDS path: the port comes back separately and the server stays bare. When the
    // early return above is taken, port_out is left empty.
    if (port_out != nullptr) {
        *port_out = std::to_string(settings.Port);
        return settings.Server;
    }
    // A name without a backslash always gets a port, even the default one, so "db1" becomes
    // "db1,1433".
    return settings.Server + separator + std::to_string(settings.Port);
}

void AddAttribute(std::string& out, std::string_view key, std::string_view value, bool freetds) {
    out += key;
    out += '=';
    try {
        // The exception is raised again so that the message names the attribute key; the value
        // itself stays out of the message.
        out += QuoteConnectionValue(value, freetds);
    } catch (const std::invalid_argument&) {
        throw std::invalid_argument("The " + std::string(key) +
                                    " value holds \"};\", which the FreeTDS driver cannot take.");
    }
    out += ';';
}

}  // namespace

// Off falls through to the final return, which also answers "off" for any value outside the three.
std::string_view EncryptModeText(TEncryptMode mode) {
    switch (mode) {
        case TEncryptMode::On:
            return "on";
        case TEncryptMode::Strict:
            return "strict";
        case TEncryptMode::Off:
            break;
    }
    return "off";
}

std::optional<TEncryptMode> ParseEncryptMode(std::string_view text) {
    const std::string key = LowerCase(text);
    for (const auto& name : kEncryptNames) {
        if (name.text == key) {
            return name.mode;
        }
    }
    return std::nullopt;
}

std::string TConnectionSettings::SpecificOption(std::string_view name) const {
    // The map's own ordering is case-sensitive, so the entries are walked and compared case-blind.
    // The first match in map order wins, and a missing name gives an empty string.
    for (const auto& [key, value] : SpecificOptions) {
        if (SameTextIgnoringCase(key, name)) {
            return value;
        }
    }
    return {};
}

bool TConnectionSettings::UsesServerAuthentication() const {
    // The comparison with "auServer" is exact, so any other spelling, or no option at all, means
    // integrated logon.
    return SpecificOption("Authentication") == kAuthServer;
}

bool IsFreeTdsDriver(std::string_view driver) {
    const std::string name = LowerCase(driver);
    // This is a substring test on the lowercased name, so "libtdsodbc.so" and "FreeTDS" both
    // match.
    return name.find("freetds") != std::string::npos || name.find("tdsodbc") != std::string::npos;
}

std::string QuoteConnectionValue(std::string_view value, bool freetds) {
    if (freetds && value.find("};") != std::string_view::npos) {
        throw std::invalid_argument("value holds \"};\"");
    }
    return freetds ? "{" + std::string(value) + "}" : mssql_text::Enclose(value, '{', '}');
}

std::string BuildConnectionString(const TConnectionSettings& settings) {
    const bool freetds = IsFreeTdsDriver(settings.Driver);
    std::string out;
    AddAttribute(out, "DRIVER", settings.Driver, freetds);
    if (freetds) {
        std::string port;
        AddAttribute(out, "SERVER", ServerWithPort(settings, ',', &port), freetds);
        // The port is empty only for a named instance on the default port. With Driver "FreeTDS",
        // Server "db1" and Port 1433, the output begins
        // "DRIVER={FreeTDS};SERVER={db1};PORT=1433;".
        if (!port.empty()) {
            out += "PORT=" + port + ';';
        }
    } else {
        AddAttribute(out, "SERVER", ServerWithPort(settings, ',', nullptr), freetds);
    }
    if (!settings.Database.empty()) {
        AddAttribute(out, "DATABASE", settings.Database, freetds);
    }
    if (settings.UsesServerAuthentication()) {
        AddAttribute(out, "UID", settings.Username, freetds);
        AddAttribute(out, "PWD", settings.Password, freetds);
    } else {
        // Without server authentication, no UID or PWD is sent at all.
        out += "Trusted_Connection=Yes;";
    }
    if (freetds) {
        // Without the client charset the driver reads UTF-8 text as Latin-1.
        out += "TDS_Version=7.4;ClientCharset=UTF-8;";
        // Off adds no Encryption keyword, which leaves the driver's own default in force.
        if (settings.Encrypt == TEncryptMode::On) {
            out += "Encryption=require;";
        } else if (settings.Encrypt == TEncryptMode::Strict) {
            out += "Encryption=strict;";
        }
    } else {
        // The array is indexed by the enum's underlying value (Off 0, On 1, Strict 2), so it
        // depends on the order of the enumerators in the header.
        static constexpr std::string_view kMsEncrypt[] = {"no", "yes", "strict"};
        out += "Encrypt=" + std::string(kMsEncrypt[static_cast<int>(settings.Encrypt)]) + ';';
    }
    return out;
}

}  // namespace trivanta
