#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// File system helpers. Paths are UTF-8 text; failures of operations that
// must succeed raise std::runtime_error with the path in the message.
namespace trivanta {

// A file that could not be read: the message names the file and the
// system's reason ("Cannot read file \"x\": Input/output error").
class TFileReadError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Size in bytes, or -1 when the file does not exist.
std::int64_t GetFileSize(const std::string& path);
// Modification time in nanoseconds since the epoch, or 0 when missing.
std::int64_t GetFileModificationTime(const std::string& path);

// Moves across file systems too (copy, then delete).
void MoveFileTo(const std::string& from, const std::string& to);
void CopyFileTo(const std::string& from, const std::string& to);
// True when the file was there and is gone.
bool DeleteFileIfExists(const std::string& path);
// Creates the folder and its parents; true when it exists afterwards.
bool ForceDirectories(const std::string& path);
// Whether two paths name one file: the same file when both exist (links
// included), else the same absolute path once the existing folders in it
// are resolved, so a file not yet written compares too. An empty path
// names no file.
bool SameFilePath(const std::string& a, const std::string& b);

// Files (not folders) of `folder` whose names match any of the ";"-separated
// shell patterns, sorted by name; `recursive` descends into sub-folders.
std::vector<std::string> ListFiles(const std::string& folder, std::string_view patterns,
                                   bool recursive = false);

// A file opened for reading, closed whatever happens, also when a read
// raises. A file that cannot be opened gives a handle that is not open.
class TFileReadHandle {
  public:
    explicit TFileReadHandle(const std::string& path);
    ~TFileReadHandle();
    TFileReadHandle(const TFileReadHandle&) = delete;
    TFileReadHandle& operator=(const TFileReadHandle&) = delete;

    bool IsOpen() const { return FHandle >= 0; }
    int Get() const { return FHandle; }

  private:
    int FHandle;
};

// The whole file; a file that cannot be opened or read raises (the latter
// TFileReadError), never a shorter text.
std::string ReadFileBytes(const std::string& path);
// Up to `count` bytes from the start of the file: none when it cannot be
// opened, while a failed read raises TFileReadError.
std::string ReadFileHead(const std::string& path, std::size_t count);
// Reads up to `count` bytes at the descriptor's position, retrying
// interrupted reads; fewer only at the end of the file. A failed read raises
// TFileReadError naming `path`: it must never pass for the end of the file.
std::size_t ReadFromDescriptor(int descriptor, const std::string& path, char* into,
                               std::size_t count);
// The same at `offset`, leaving the descriptor's position alone.
std::size_t ReadFromDescriptorAt(int descriptor, const std::string& path, char* into,
                                 std::size_t count, std::int64_t offset);
// Appends up to `count` bytes read as ReadFromDescriptor does; `into` is
// left as it was when the read fails.
std::size_t AppendFromDescriptor(int descriptor, const std::string& path, std::string& into,
                                 std::size_t count);
// Writes every byte to an open descriptor, retrying interrupted writes;
// answers 0, or the errno of the failure (ENOSPC when nothing was taken).
int WriteAllToDescriptor(int descriptor, std::string_view bytes);
void WriteFileBytes(const std::string& path, std::string_view bytes);
void AppendFileBytes(const std::string& path, std::string_view bytes);

std::string ExtractFileName(std::string_view path);
std::string ExtractFilePath(std::string_view path);  // with trailing separator
std::string ExtractFileExt(std::string_view path);   // with the dot, "" when none
std::string ChangeFileExt(std::string_view path, std::string_view ext);
std::string IncludeTrailingPathDelimiter(std::string_view path);
std::string JoinPath(std::string_view folder, std::string_view name);

}  // namespace trivanta
