#pragma once

#include <cstdint>
#include <string>

// The two steps before a client may send requests: PRELOGIN (no encryption
// offered) and LOGIN7.
namespace trivanta::standin {

struct TLoginRequest {
    std::uint32_t TdsVersion = 0;
    std::uint32_t PacketSize = 4096;
    std::string HostName;
    std::string UserName;
    std::string Password;
    std::string AppName;
    std::string Database;
};

std::string BuildPreloginReply();
TLoginRequest ParseLogin7(const std::string& payload);

}  // namespace trivanta::standin
