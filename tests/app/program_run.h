#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

// Runs the built program as a user does: its arguments, environment and
// standard input, with standard output and standard error kept apart.
namespace trivanta::testing {

struct TProgramResult {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

class TProgramRun {
  public:
    // Starts the program in `folder`; `environment` entries are added to
    // the test's own as "NAME=value".
    TProgramRun(const std::string& folder, const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment = {}, const std::string& input = {});
    ~TProgramRun();
    TProgramRun(const TProgramRun&) = delete;
    TProgramRun& operator=(const TProgramRun&) = delete;

    pid_t Pid() const { return FPid; }
    // Waits for the end; the exit code, or 128 + the signal that ended it.
    TProgramResult Wait();

  private:
    std::string FFolder;
    pid_t FPid = -1;
    bool FWaited = false;
};

TProgramResult RunTrivanta(const std::string& folder, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment = {},
                           const std::string& input = {});

// The session text of an RDF file converted into a SQL script (S-P-O mode,
// columns subject, predicate, object), with more "Key=value" lines added.
std::string ScriptSession(const std::string& source, const std::string& script,
                          const std::string& more_lines = {});

}  // namespace trivanta::testing
