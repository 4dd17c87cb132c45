/*
 * Provides POSIX file helpers over std::filesystem and raw descriptors for the program. Queries
 * answer with -1, 0 or false when the path is missing, while copy, move and read failures raise.
 * Byte reads go through ReadFully, which loops one system call at a time. ReadFromDescriptor and
 * ReadFromDescriptorAt wrap it, AppendFromDescriptor grows a string around it, and ReadFileBytes
 * and ReadFileHead add the opening through TFileReadHandle. The path text helpers split only on
 * '/' and never touch the disk.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace trivanta {
namespace fs = std::filesystem;

namespace {

// Empty pieces are skipped: "*.txt;;*.csv;" gives two patterns, and "" gives none, so a listing
// with no patterns matches nothing.
std::vector<std::string> SplitPatterns(std::string_view patterns) {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start <= patterns.size()) {
        // A missing ';' maps to the end, so the last piece is taken, and the loop then stops at
        // size + 1.
        const std::size_t end = std::min(patterns.find(';', start), patterns.size());
        if (end > start) {
            result.emplace_back(patterns.substr(start, end - start));
        }
        start = end + 1;
    }
    return result;
}

bool MatchesAny(const std::string& name, const std::vector<std::string>& patterns) {
    return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
        // "*.*" means every file on the platforms session files come from.
        return pattern == "*.*" || fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
    });
}

[[noreturn]] void RaiseFileError(const std::string& what, const std::string& path,
                                 const std::error_code& error) {
    throw std::runtime_error(what + " \"" + path + "\": " + error.message());
}

// Fills `into` with `read_at` (one system read at an offset into the
// request), stopping early only at the end of the file.
template <typename TRead>
std::size_t ReadFully(const std::string& path, char* into, std::size_t count, TRead read_at) {
    // The lambda gets the destination, the bytes still wanted and the bytes already read, so a
    // positioned read can shift its offset.
    std::size_t filled = 0;
    while (filled < count) {
        const ssize_t got = read_at(into + filled, count - filled, filled);
        // A signal that interrupts the call is retried instead of being taken for an error or for
        // the end of the file.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw TFileReadError("Cannot read file \"" + path + "\": " + std::strerror(errno));
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    return filled;
}

}  // namespace

bool FileExists(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool DirectoryExists(const std::string& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

std::int64_t GetFileSize(const std::string& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    // A directory or a missing path both give -1.
    return error ? -1 : static_cast<std::int64_t>(size);
}

std::int64_t GetFileModificationTime(const std::string& path) {
    std::error_code error;
    const auto time = fs::last_write_time(path, error);
    if (error) {
        return 0;
    }
    // The count is taken from the file clock's own epoch, in nanoseconds; only a failed lookup
    // gives 0.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

void MoveFileTo(const std::string& from, const std::string& to) {
    std::error_code error;
    fs::rename(from, to, error);
    if (!error) {
        return;
    }
    // Only a rename across file systems falls back to copying; any other failure raises with the
    // source path.
    if (error != std::errc::cross_device_link) {
        RaiseFileError("Cannot move", from, error);
    }
    CopyFileTo(from, to);
    // Only a failing copy raises; removing the source reports no error.
    fs::remove(from, error);
}

void CopyFileTo(const std::string& from, const std::string& to) {
    std::error_code error;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    if (error) {
        RaiseFileError("Cannot copy", from, error);
    }
}

bool DeleteFileIfExists(const std::string& path) {
    std::error_code error;
    // False when nothing was there or the removal failed; std::filesystem also removes an empty
    // directory here.
    return fs::remove(path, error);
}

bool ForceDirectories(const std::string& path) {
    std::error_code error;
    fs::create_directories(path, error);
    // A creation error is ignored on purpose: the answer is whether a directory exists afterwards,
    // so an existing folder gives true.
    return fs::is_directory(path, error);
}

bool SameFilePath(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) {
        return false;
    }
    std::error_code error;
    if (fs::exists(a, error) && fs::exists(b, error)) {
        return fs::equivalent(a, b, error);
    }
    // Neither path exists in full, so both are compared as text: "out/../a.txt" and "a.txt" both
    // resolve against the working folder and compare equal.
    const fs::path first = fs::weakly_canonical(fs::absolute(a, error), error);
    const fs::path second = fs::weakly_canonical(fs::absolute(b, error), error);
    return first.lexically_normal() == second.lexically_normal();
}

std::vector<std::string> ListFiles(const std::string& folder, std::string_view patterns,
                                   bool recursive) {
    const auto wanted = SplitPatterns(patterns);
    std::vector<std::string> result;
    std::error_code error;
    const auto add = [&](const fs::directory_entry& entry) {
        if (entry.is_regular_file(error) && MatchesAny(entry.path().filename().string(), wanted)) {
            result.push_back(entry.path().string());
        }
    };
    // An iteration error ends the walk, and the files found so far are returned.
    if (recursive) {
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            add(*it);
        }
    } else {
        for (fs::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            add(*it);
        }
    }
    // Full paths are sorted bytewise, so files in a sub-folder sort by their folder name first.
    std::sort(result.begin(), result.end());
    return result;
}

TFileReadHandle::TFileReadHandle(const std::string& path)
    : FHandle(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}

TFileReadHandle::~TFileReadHandle() {
    if (FHandle >= 0) {
        close(FHandle);
    }
}

std::string ReadFileBytes(const std::string& path) {
    const TFileReadHandle handle(path);
    if (!handle.IsOpen()) {
        throw std::runtime_error("Cannot open file \"" + path + "\": " + std::strerror(errno));
    }
    constexpr std::size_t kChunk = 1 << 16;
    std::string bytes;
    // Room for the last, short chunk too: the text is never copied to grow.
    bytes.reserve(static_cast<std::size_t>(std::max<std::int64_t>(GetFileSize(path), 0)) + kChunk);
    // Reading stops at the first short chunk. A 100000-byte file reads 65536 and then 34464 bytes;
    // a 65536-byte file needs a second read that returns 0.
    while (AppendFromDescriptor(handle.Get(), path, bytes, kChunk) == kChunk) {
    }
    return bytes;
}

std::string ReadFileHead(const std::string& path, std::size_t count) {
    std::string head;
    const TFileReadHandle handle(path);
    if (handle.IsOpen()) {
        AppendFromDescriptor(handle.Get(), path, head, count);
    }
    return head;
}

std::size_t ReadFromDescriptor(int descriptor, const std::string& path, char* into,
                               std::size_t count) {
    return ReadFully(path, into, count, [&](char* to, std::size_t size, std::size_t) {
        return read(descriptor, to, size);
    });
}

std::size_t ReadFromDescriptorAt(int descriptor, const std::string& path, char* into,
                                 std::size_t count, std::int64_t offset) {
    return ReadFully(path, into, count, [&](char* to, std::size_t size, std::size_t done) {
        // pread leaves the descriptor's position alone, and each retry continues at offset plus
        // the bytes already read.
        return pread(descriptor, to, size, static_cast<off_t>(offset) + static_cast<off_t>(done));
    });
}

std::size_t AppendFromDescriptor(int descriptor, const std::string& path, std::string& into,
                                 std::size_t count) {
    const std::size_t old_size = into.size();
    // The string is grown to the full request first and then shrunk to the bytes actually read; on
    // a throw it is shrunk back to its old size.
    into.resize(old_size + count);
    try {
        into.resize(old_size + ReadFromDescriptor(descriptor, path, into.data() + old_size, count));
    } catch (...) {
        into.resize(old_size);
        throw;
    }
    return into.size() - old_size;
}

int WriteAllToDescriptor(int descriptor, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            // A write that takes no bytes would loop forever, so it ends the loop as ENOSPC.
            return count < 0 ? errno : ENOSPC;
        }
        done += static_cast<std::size_t>(count);
    }
    return 0;
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
    // The file is truncated first, and flush is checked so that buffered bytes that cannot be
    // written raise.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        throw std::runtime_error("Cannot write file \"" + path + "\"");
    }
}

void AppendFileBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        throw std::runtime_error("Cannot write file \"" + path + "\"");
    }
}

std::string ExtractFileName(std::string_view path) {
    const auto slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtractFilePath(std::string_view path) {
    const auto slash = path.find_last_of('/');
    // "a/b.txt" gives "a/", and a bare name gives "".
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string ExtractFileExt(std::string_view path) {
    const std::string name = ExtractFileName(path);
    // Only the name is searched, so "a.tar.gz" gives ".gz" and ".bashrc" gives the whole name.
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
    const std::size_t name_start = ExtractFilePath(path).size();
    const auto dot = path.find_last_of('.');
    const std::size_t stem_end =
        (dot == std::string_view::npos || dot < name_start) ? path.size() : dot;
    return std::string(path.substr(0, stem_end)) + std::string(ext);
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
    std::string result(path);
    if (result.empty() || result.back() != '/') {
        result.push_back('/');
    }
    return result;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    if (folder.empty()) {
        // An empty folder gives the bare name rather than "/name", which would point at the root.
        return std::string(name);
    }
    return IncludeTrailingPathDelimiter(folder) + std::string(name);
}

}  // namespace trivanta
