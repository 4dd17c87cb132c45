#pragma once

#include <string>
#include <string_view>

// Helpers shared by the test programs. Every test program runs with
// $TRIVANTA_HOME pointing at a fresh folder, so no test touches the user's
// settings.
namespace trivanta::testing {

// A folder that exists for the life of the object and is removed after it.
class TTempDir {
  public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::string& Path() const { return FPath; }
    // Path() + "/" + name.
    std::string File(std::string_view name) const;
    // Writes `bytes` to the named file and returns its path.
    std::string Write(std::string_view name, std::string_view bytes) const;

  private:
    std::string FPath;
};

// How often `part` occurs in `text`.
std::size_t CountOccurrences(std::string_view text, std::string_view part);

// The project's source tree (for fixtures) and the W3C suites, which may be
// absent; tests that need them skip themselves then.
std::string SourceDir();
std::string ConformanceDir();

}  // namespace trivanta::testing
