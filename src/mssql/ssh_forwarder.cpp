/*
 * Forwards connections accepted on a local port through SSH channels to one remote host and port,
 * all on a background thread that the constructor starts and Stop ends through a wake pipe. Each
 * pass of Run drains data the session already holds, polls the pipe, listener, SSH socket and
 * clients, pumps ready clients, accepts new ones and closes finished pairs. Failures are queued
 * under a lock for another thread to collect with TakeFailures.
 */
#include "mssql/ssh_forwarder.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <utility>

namespace trivanta {
namespace {

// One SSH packet's worth; libssh splits larger writes anyway.
constexpr std::size_t kChunkSize = 32768;
// Only a safety net: data waiting in the session is drained before each poll.
constexpr int kPollMilliseconds = 1000;

bool SendAll(int socket, const char* data, std::size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL makes a client that closed its end give an error rather than SIGPIPE; an
        // interrupted send is retried.
        const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

}  // namespace

// One accepted connection and its channel. Each direction ends on its own
// (EOF), so a client that half-closes still gets the server's answer.
struct TSSHForwarder::TForward {
    int Socket = -1;
    ssh_channel Channel = nullptr;
    bool ClientDone = false;
    bool ServerDone = false;
    bool Failed = false;

    bool Finished() const { return Failed || (ClientDone && ServerDone); }

    void Close() {
        ::close(Socket);
        if (!ssh_channel_is_closed(Channel)) {
            ssh_channel_close(Channel);
        }
        ssh_channel_free(Channel);
    }

    // Server to client; answers whether any bytes moved.
    bool PumpFromServer(char* buffer) {
        bool moved = false;
        while (!Failed) {
            // Reads until nothing is waiting; a failed send to the client stops the loop and marks
            // the pair failed.
            const int count = ssh_channel_read_nonblocking(
                Channel, buffer, static_cast<std::uint32_t>(kChunkSize), 0);
            if (count <= 0) {
                break;
            }
            moved = true;
            Failed = !SendAll(Socket, buffer, static_cast<std::size_t>(count));
        }
        // ServerDone keeps the shutdown to one call; closing only the write side still lets the
        // client send.
        if (!ServerDone && (ssh_channel_is_eof(Channel) || ssh_channel_is_closed(Channel))) {
            ::shutdown(Socket, SHUT_WR);
            ServerDone = true;
        }
        return moved;
    }

    // Client to server, once the socket is readable. A database busy for
    // longer than the session's timeout leaves a write short; the rest
    // follows once it reads again, unless the tunnel is closing.
    void PumpFromClient(char* buffer, const std::atomic<bool>& running) {
        const ssize_t count = ::recv(Socket, buffer, kChunkSize, 0);
        if (count > 0) {
            // ssh_channel_write may take fewer bytes than given, so the loop writes the rest from
            // where it stopped.
            for (ssize_t done = 0; done < count && !Failed;) {
                const int written = ssh_channel_write(Channel, buffer + done,
                                                      static_cast<std::uint32_t>(count - done));
                Failed = written < 0 || ssh_channel_is_closed(Channel) || !running;
                done += written > 0 ? written : 0;
            }
        } else if (count == 0) {
            // The client closed its sending side: the server gets EOF and the socket is no longer
            // polled for input.
            ssh_channel_send_eof(Channel);
            ClientDone = true;
        } else if (errno != EINTR && errno != EAGAIN) {
            Failed = true;
        }
    }
};

TSSHForwarder::TSSHForwarder(ssh_session session, TLocalListener listener, std::string remote_host,
                             int remote_port)
    : FSession(session),
      FListener(std::move(listener)),
      FRemoteHost(std::move(remote_host)),
      FRemotePort(remote_port) {
    int pipe_ends[2];
    // The pipe exists before the thread starts, since Run polls its read end; non-blocking so
    // Stop's write never waits.
    if (::pipe2(pipe_ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::runtime_error("Can not start the SSH tunnel: no pipe.");
    }
    FWakeRead = pipe_ends[0];
    FWakeWrite = pipe_ends[1];
    FThread = std::thread([this] { Run(); });
}

TSSHForwarder::~TSSHForwarder() {
    Stop();
}

void TSSHForwarder::Stop() {
    // Cleared before the wake byte, so a client write loop still running gives up.
    FRunning = false;
    if (FThread.joinable()) {
        const char wake = 1;
        // If the pipe is full a byte is already waiting, which wakes the thread just as well.
        [[maybe_unused]] const ssize_t written = ::write(FWakeWrite, &wake, 1);
        FThread.join();
    }
    for (int* fd : {&FWakeRead, &FWakeWrite}) {
        // Reset to -1 so a second Stop, as from the destructor after an explicit one, closes
        // nothing twice.
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

std::vector<std::string> TSSHForwarder::TakeFailures() {
    std::lock_guard lock(FFailuresLock);
    return std::exchange(FFailures, {});
}

void TSSHForwarder::Fail(std::string message) {
    std::lock_guard lock(FFailuresLock);
    FFailures.push_back(std::move(message));
}

void TSSHForwarder::Accept(std::vector<TForward>& forwards) {
    const int socket = ::accept4(FListener.Fd(), nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) {
        return;
    }
    // Turning off Nagle's delay sends small database packets at once.
    const int no_delay = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &no_delay, sizeof no_delay);
    ssh_channel channel = ssh_channel_new(FSession);
    if (channel == nullptr || ssh_channel_open_forward(channel, FRemoteHost.c_str(), FRemotePort,
                                                       "127.0.0.1", FListener.Port()) != SSH_OK) {
        Fail("SSH tunnel: can not open a channel to " + FRemoteHost + ":" +
             std::to_string(FRemotePort) + ": " + ssh_get_error(FSession));
        // On failure the client's socket is closed, so it sees its connection end while the loop
        // goes on.
        if (channel != nullptr) {
            ssh_channel_free(channel);
        }
        ::close(socket);
        return;
    }
    forwards.push_back({socket, channel});
}

// Drain what the session holds, then wait for the wake pipe, the local port,
// the SSH socket and the clients; one pass serves every ready client.
void TSSHForwarder::Run() {
    std::vector<TForward> forwards;
    std::vector<char> buffer(kChunkSize);
    while (true) {
        // Data libssh has already read into its buffers does not make the SSH socket readable, so
        // passes repeat until none moves bytes before poll waits.
        bool moved = true;
        while (moved) {
            moved = false;
            for (TForward& forward : forwards) {
                moved = forward.PumpFromServer(buffer.data()) || moved;
            }
        }
        if (ssh_is_connected(FSession) == 0) {
            Fail("SSH tunnel: the SSH session ended: " + std::string(ssh_get_error(FSession)));
            break;
        }
        // Entries 0 to 2 are the pipe, listener and SSH socket; entry i+3 belongs to forwards[i].
        std::vector<pollfd> fds = {
            {FWakeRead, POLLIN, 0}, {FListener.Fd(), POLLIN, 0}, {ssh_get_fd(FSession), POLLIN, 0}};
        for (const TForward& forward : forwards) {
            fds.push_back({forward.Socket, static_cast<short>(forward.ClientDone ? 0 : POLLIN), 0});
        }
        if (::poll(fds.data(), fds.size(), kPollMilliseconds) < 0 && errno != EINTR) {
            break;
        }
        if (fds[0].revents != 0) {
            break;
        }
        // Clients are served before Accept, which appends a forward that has no entry in fds.
        for (std::size_t index = 0; index < forwards.size(); ++index) {
            if (fds[index + 3].revents != 0 && !forwards[index].ClientDone) {
                forwards[index].PumpFromClient(buffer.data(), FRunning);
            }
        }
        if ((fds[1].revents & POLLIN) != 0) {
            Accept(forwards);
        }
        std::erase_if(forwards, [](TForward& forward) {
            if (forward.Finished()) {
                forward.Close();
            }
            return forward.Finished();
        });
    }
    for (TForward& forward : forwards) {
        forward.Close();
    }
    FListener.Close();
    // Cleared here too, so an owner sees the tunnel stopped after the session ended or poll
    // failed.
    FRunning = false;
}

}  // namespace trivanta
