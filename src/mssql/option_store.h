#pragma once

#include <map>
#include <string>
#include <string_view>

// Where logon settings come from: command-line arguments by name, and the
// registry keys and session-file sections options are kept in.
namespace trivanta {

// Command-line arguments by name; lookups ignore case.
using TCmdLineParams = std::map<std::string, std::string>;
std::string CmdLineValue(const TCmdLineParams& params, std::string_view name);
// The trimmed value of the long name, or of the short one when the long is
// missing or empty.
std::string ReadCmdLineParam(const TCmdLineParams& params, std::string_view long_name,
                             std::string_view short_name);

// Where option values are read from and written to: a registry key or a
// section of a session or batch file. The two use different value names for
// a few keys, so an option asks which one it writes to.
class TOptionStore {
  public:
    virtual ~TOptionStore() = default;
    virtual bool IsRegistry() const = 0;
    virtual bool Exists(std::string_view name) const = 0;
    virtual std::string ReadString(std::string_view name, std::string_view default_value) const = 0;
    virtual void WriteString(std::string_view name, std::string_view value) = 0;
    bool ReadBool(std::string_view name, bool default_value) const;
    void WriteBool(std::string_view name, bool value);
};

}  // namespace trivanta
