/*
 * Starts a helper program with posix_spawnp, sending its standard output and error into two pipes
 * and reading standard input from /dev/null. It then reads both pipes to their end before waiting
 * for the program to exit. TPipe owns both ends of one pipe and closes whichever end is still open
 * when it goes. The parent must close its write ends before Collect, or the read ends never reach
 * end-of-file. TPrivateTempFile writes bytes into a new file made by mkstemp and removes that file
 * in its destructor.
 */
#include "automation/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "platform/files.h"

// The child inherits this process's environment through environ, which is passed to posix_spawnp.
extern char** environ;

namespace trivanta {
namespace {

class TPipe {
  public:
    TPipe() {
        // O_CLOEXEC keeps these descriptors out of the child; the dup2 file actions still give the
        // child copies on 1 and 2 that stay open.
        if (pipe2(FEnds.data(), O_CLOEXEC) != 0) {
            throw std::runtime_error(std::string("Cannot create a pipe: ") + strerror(errno));
        }
    }
    ~TPipe() {
        CloseRead();
        CloseWrite();
    }
    TPipe(const TPipe&) = delete;
    TPipe& operator=(const TPipe&) = delete;

    int ReadEnd() const { return FEnds[0]; }
    int WriteEnd() const { return FEnds[1]; }
    void CloseRead() { Close(FEnds[0]); }
    void CloseWrite() { Close(FEnds[1]); }

  private:
    // Setting the descriptor to -1 makes a second close a no-op, as when the destructor runs after
    // CloseWrite.
    static void Close(int& fd) {
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }
    std::array<int, 2> FEnds{-1, -1};
};

// Reads both pipes until the program has closed them; polling both keeps a
// program that fills one pipe while we wait on the other from stalling.
void Collect(TPipe& out, TPipe& err, TProcessResult& result) {
    std::array<pollfd, 2> fds{pollfd{out.ReadEnd(), POLLIN, 0}, pollfd{err.ReadEnd(), POLLIN, 0}};
    std::array<std::string*, 2> targets{&result.Output, &result.Errors};
    int open_count = 2;
    while (open_count > 0) {
        // A timeout of -1 blocks until a pipe is readable or closed; EINTR just restarts the wait.
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error(std::string("Cannot read from a program: ") + strerror(errno));
        }
        for (std::size_t index = 0; index < fds.size(); ++index) {
            // A finished pipe has fd -1, which poll ignores and this loop skips.
            if (fds[index].fd < 0 || fds[index].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t count = read(fds[index].fd, buffer, sizeof buffer);
            if (count > 0) {
                targets[index]->append(buffer, static_cast<std::size_t>(count));
            } else if (count == 0 || errno != EINTR) {
                fds[index].fd = -1;
                --open_count;
            }
        }
    }
}

int WaitForExit(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    // A program ended by signal 9 reports 137. The value -1 is returned only when the wait itself
    // fails.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

TProcessResult RunProcess(const std::vector<std::string>& arguments) {
    TPipe out;
    TPipe err;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.WriteEnd(), 1);
    posix_spawn_file_actions_adddup2(&actions, err.WriteEnd(), 2);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        // posix_spawnp takes char* const[], hence the cast; the strings in `arguments` outlive the
        // spawn.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns its error number instead of setting errno, so that number goes to
    // strerror.
    const int failure = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failure != 0) {
        throw std::runtime_error("Cannot run " + arguments[0] + ": " + strerror(failure));
    }
    // With the parent's write ends closed, the child is the only writer, so each pipe ends when
    // the child closes it or exits.
    out.CloseWrite();
    err.CloseWrite();
    TProcessResult result;
    Collect(out, err, result);
    result.ExitCode = WaitForExit(pid);
    return result;
}

TPrivateTempFile::TPrivateTempFile(std::string_view bytes) {
    std::string pattern = (std::filesystem::temp_directory_path() / "trivanta-XXXXXX").string();
    // mkstemp fills in the X's in place and creates the file for its owner alone.
    const int fd = mkstemp(pattern.data());  // mode 0600
    if (fd < 0) {
        throw std::runtime_error(std::string("Cannot create a temporary file: ") + strerror(errno));
    }
    FPath = pattern;
    if (const int error_number = WriteAllToDescriptor(fd, bytes); error_number != 0) {
        close(fd);
        // The file is removed here because a constructor that throws never reaches the destructor.
        unlink(FPath.c_str());
        throw std::runtime_error(std::string("Cannot write a temporary file: ") +
                                 strerror(error_number));
    }
    close(fd);
}

TPrivateTempFile::~TPrivateTempFile() {
    unlink(FPath.c_str());
}

}  // namespace trivanta
