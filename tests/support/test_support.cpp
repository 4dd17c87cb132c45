/*
 * Implements the shared test helpers: a temporary folder that removes itself, a substring counter,
 * and the source and conformance tree lookups, where an environment variable wins over the
 * built-in default.
 */
#include "support/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/files.h"

namespace trivanta::testing {

TTempDir::TTempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "trivanta-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern must sit in a writable string,
    // which then becomes the path.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("Cannot create a temporary folder");
    }
    FPath = pattern;
}

TTempDir::~TTempDir() {
    std::error_code error;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(FPath, error);
}

std::string TTempDir::File(std::string_view name) const {
    return FPath + "/" + std::string(name);
}

std::string TTempDir::Write(std::string_view name, std::string_view bytes) const {
    const std::string path = File(name);
    ForceDirectories(ExtractFilePath(path));
    WriteFileBytes(path, bytes);
    return path;
}

std::size_t CountOccurrences(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    // Searching again from pos + 1 counts overlapping matches, so "aa" occurs twice in "aaa".
    for (auto pos = text.find(part); pos != std::string_view::npos;
         pos = text.find(part, pos + 1)) {
        ++count;
    }
    return count;
}

std::string SourceDir() {
    const char* dir = std::getenv("TRIVANTA_SOURCE_DIR");
    return dir != nullptr ? dir : TRIVANTA_SOURCE_DIR_DEFAULT;
}

std::string ConformanceDir() {
    if (const char* dir = std::getenv("TRIVANTA_CONFORMANCE_DIR")) {
        return dir;
    }
    return SourceDir() + "/../shared/conformance";
}

}  // namespace trivanta::testing
