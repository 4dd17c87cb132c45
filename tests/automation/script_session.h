#pragma once

#include <string>
#include <string_view>

// A session the scripts run: examples/people.nt into a SQL script, no
// database needed.
namespace trivanta::testing {

// A folder name holding what a shell would expand or end a quote at.
inline constexpr std::string_view kHostileFolderName =
    "it's $(touch dollar) `touch tick` \"q\" $HOME 100%";

// Writes the session (paths absolute) and answers its path.
std::string WritePeopleSession(const std::string& session_file, const std::string& output_file);

}  // namespace trivanta::testing
