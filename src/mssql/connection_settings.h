#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

// What a connection to SQL Server is opened with, and the ODBC connection
// string made of it.
namespace trivanta {

// Current servers and Azure SQL refuse logons without encryption, so the
// setting reaches the driver even though older sessions never stored it.
enum class TEncryptMode { Off, On, Strict };

std::string_view EncryptModeText(TEncryptMode mode);  // "off", "on", "strict"
// Case-blind; also takes yes/no, true/false, 1/0, mandatory/optional.
std::optional<TEncryptMode> ParseEncryptMode(std::string_view text);

inline constexpr std::string_view kDefaultOdbcDriver = "FreeTDS";
inline constexpr int kDefaultMsSqlPort = 1433;

// Provider option values for the "Authentication" key.
inline constexpr std::string_view kAuthServer = "auServer";
inline constexpr std::string_view kAuthWindows = "auWindows";

struct TConnectionSettings {
    std::string Driver{kDefaultOdbcDriver};
    std::string Server;
    int Port = kDefaultMsSqlPort;
    std::string Database;
    std::string Username;
    std::string Password;
    TEncryptMode Encrypt = TEncryptMode::Off;
    // Provider-specific options by name: "Authentication", "UseUnicode".
    std::map<std::string, std::string> SpecificOptions;

    std::string SpecificOption(std::string_view name) const;
    // Integrated (Kerberos) logon unless "Authentication" says "auServer".
    bool UsesServerAuthentication() const;
};

// FreeTDS is recognised by its driver name or its library file name; every
// other driver is addressed the way Microsoft's driver expects.
bool IsFreeTdsDriver(std::string_view driver);

// A value enclosed in braces, so no value can add attributes of its own
// ("a;Database=master" stays one password). The ODBC rule doubles "}"
// inside; FreeTDS instead ends a braced value at the first "}" followed by
// ";", so for it the value goes in as it stands and one holding "};" is
// refused with std::invalid_argument.
std::string QuoteConnectionValue(std::string_view value, bool freetds = false);

std::string BuildConnectionString(const TConnectionSettings& settings);

}  // namespace trivanta
