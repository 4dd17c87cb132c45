#pragma once

#include <string>
#include <vector>

// Running a helper program (crontab) and collecting what it says.
namespace trivanta {

struct TProcessResult {
    int ExitCode = -1;  // 128 + signal number when a signal ended it
    std::string Output;
    std::string Errors;
};

// Runs `arguments[0]`, looked up in PATH, with standard input from
// /dev/null; raises when it cannot be started.
TProcessResult RunProcess(const std::vector<std::string>& arguments);

// A file only its owner can read, removed with the object; for handing
// text to a program that reads a file.
class TPrivateTempFile {
  public:
    explicit TPrivateTempFile(std::string_view bytes);
    ~TPrivateTempFile();
    TPrivateTempFile(const TPrivateTempFile&) = delete;
    TPrivateTempFile& operator=(const TPrivateTempFile&) = delete;

    const std::string& Path() const { return FPath; }

  private:
    std::string FPath;
};

}  // namespace trivanta
