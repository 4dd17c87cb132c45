/*
 * Runs a loopback TCP server that accepts TDS connections and serves each one on its own thread
 * against one shared database. Start creates the database, binds and listens, then launches
 * AcceptLoop. AcceptLoop records each accepted socket in FConnections, starts Serve on it and
 * reaps entries whose threads have finished. Serve reads messages and allows only prelogin and
 * login until a login succeeds. After that it hands each request to the connection's TSession and
 * writes back the reply. FMutex guards FConnections, FStopping and each Finished flag; Stop sets
 * FStopping before shutting sockets down so that both loops end and can be joined.
 */
#include "server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "login.h"
#include "platform/log.h"
#include "tds_packets.h"

namespace trivanta::standin {

TTdsStandinServer::TTdsStandinServer(TStandinOptions options) : FOptions(std::move(options)) {}

TTdsStandinServer::~TTdsStandinServer() {
    // Stop returns at once when the server was never started, so destroying an idle server does
    // nothing more.
    Stop();
}

void TTdsStandinServer::Start(std::uint16_t port) {
    // Refused while a listener is open; Stop resets FListener to -1, after which Start may run
    // again.
    if (FListener >= 0)
        throw std::logic_error("The TDS stand-in is already running");
    // The database exists before any connection can arrive, since Serve dereferences FDatabase for
    // every session.
    FDatabase = std::make_unique<TSharedDatabase>(FOptions);
    FListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (FListener < 0)
        throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    int yes = 1;
    ::setsockopt(FListener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::bind(FListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(FListener, 16) != 0) {
        // errno is read before close, which may overwrite it.
        const std::string reason = std::strerror(errno);
        ::close(FListener);
        FListener = -1;
        throw std::runtime_error("The TDS stand-in cannot listen on port " + std::to_string(port) +
                                 ": " + reason);
    }
    // With port 0 the system picks a free port; reading it back makes Port() and ConnectionString
    // report the real one.
    socklen_t size = sizeof address;
    ::getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &size);
    FPort = ntohs(address.sin_port);
    // Cleared before the thread starts, so a server restarted after Stop does not see the old flag
    // and quit at once.
    FStopping = false;
    FAcceptThread = std::thread([this] { AcceptLoop(); });
}

void TTdsStandinServer::Stop() {
    if (FListener < 0)
        return;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        // AcceptLoop checks this flag under the same lock after accept4 returns. Shutting down the
        // listener and every client socket makes the blocked accept and reads return, so the
        // threads can then be joined.
        FStopping = true;
        ::shutdown(FListener, SHUT_RDWR);
        for (TConnection& connection : FConnections)
            ::shutdown(connection.Socket, SHUT_RDWR);
    }
    // The accept thread is joined first so that no entry is added while the connection threads are
    // joined without the lock.
    FAcceptThread.join();
    for (TConnection& connection : FConnections) {
        connection.Thread.join();
        ::close(connection.Socket);
    }
    // Sockets are closed only after their threads are joined, so no thread is still using a
    // descriptor whose number could be reused.
    FConnections.clear();
    ::close(FListener);
    FListener = -1;
    // Released last, after every session that referred to it has ended.
    FDatabase.reset();
}

namespace {

// A connection-string value: in braces when ";" or a leading "{" would
// otherwise end or change it. FreeTDS 1.3 keeps a doubled "}" inside braces
// as two characters, so values with "}" stay bare where they can.
std::string Quoted(const std::string& value) {
    // A value with no ';' and no leading '{' stays bare even if it contains '}', e.g. "Driver}" is
    // written as it stands.
    if (value.find(';') == std::string::npos && (value.empty() || value[0] != '{'))
        return value;
    // e.g. "a;b}" becomes "{a;b}}}": the inner '}' is doubled, then the closing brace is added.
    std::string out = "{";
    for (char ch : value) {
        out += ch;
        if (ch == '}')
            out += '}';
    }
    return out + "}";
}

}  // namespace

// User and password fall back to "sa" and "x" when unset, because Login then accepts whatever the
// client sends. e.g. with port 50123 the string contains ";PORT=50123;".
std::string TTdsStandinServer::ConnectionString(const std::string& driver) const {
    return "DRIVER=" + Quoted(driver) + ";SERVER=127.0.0.1;PORT=" + std::to_string(FPort) +
           ";DATABASE=" + Quoted(FOptions.Database) +
           ";UID=" + Quoted(FOptions.User.empty() ? "sa" : FOptions.User) +
           ";PWD=" + Quoted(FOptions.Password.empty() ? "x" : FOptions.Password) +
           ";TDS_Version=7.4;ClientCharset=UTF-8";
}

// Called with FMutex held, the same lock under which Serve sets Finished, so a finished thread has
// only the lock release left and the join returns promptly. std::list keeps the addresses of the
// other entries valid across erase, and running Serve threads hold those addresses.
void TTdsStandinServer::ReapFinished() {
    for (auto it = FConnections.begin(); it != FConnections.end();) {
        if (it->Finished) {
            it->Thread.join();
            ::close(it->Socket);
            it = FConnections.erase(it);
        } else {
            ++it;
        }
    }
}

void TTdsStandinServer::AcceptLoop() {
    // Session ids start after 50: the first connection gets 51, the next 52.
    int spid = 50;
    for (;;) {
        int socket = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
        // Taken after accept4 returns, not around it, so Stop can take the lock while this loop is
        // blocked.
        std::lock_guard<std::mutex> lock(FMutex);
        if (FStopping) {
            if (socket >= 0)
                ::close(socket);
            return;
        }
        // Interrupted or aborted accepts are retried; any other failure ends the loop, and no new
        // connections are taken after that.
        if (socket < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        int yes = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        // Finished entries are cleared on each new accept, so the list holds live connections plus
        // those that finished since the last accept.
        ReapFinished();
        // emplace_back on std::list moves no existing element, so the reference handed to the new
        // thread stays valid until ReapFinished or Stop erases it.
        TConnection& connection = FConnections.emplace_back();
        connection.Socket = socket;
        const int connection_spid = ++spid;
        connection.Thread = std::thread(
            [this, &connection, connection_spid] { Serve(connection, connection_spid); });
    }
}

// Runs on the connection's own thread until the client disconnects, sends something out of order
// or a request throws. A std::exception is logged and not rethrown, since an exception escaping a
// thread function ends the process.
void TTdsStandinServer::Serve(TConnection& connection, int spid) {
    try {
        TTdsChannel channel(connection.Socket);
        TSession session(*FDatabase, spid);
        std::uint8_t type = 0;
        std::string payload;
        bool logged_in = false;
        while (channel.ReadMessage(type, payload)) {
            // Prelogin and Login7 are honoured only before login; after login they fall through to
            // the last else and end the connection.
            if (type == kPacketPrelogin && !logged_in) {
                channel.WriteMessage(kPacketReply, BuildPreloginReply());
            } else if (type == kPacketLogin7 && !logged_in) {
                const TLoginRequest login = ParseLogin7(payload);
                // Login sets logged_in, and a rejected login still gets its error reply before the
                // connection is dropped.
                channel.WriteMessage(kPacketReply, session.Login(login, logged_in));
                if (!logged_in)
                    break;
                // Packet sizes outside 512..32767 fall back to 4096: e.g. a request for 8000 is
                // kept and one for 100 becomes 4096.
                channel.SetPacketSize(
                    login.PacketSize >= 512 && login.PacketSize <= 32767 ? login.PacketSize : 4096);
            } else if (!logged_in) {
                // Any other message before login ends the connection.
                break;
            } else if (type == kPacketSqlBatch) {
                channel.WriteMessage(kPacketReply, session.RunBatch(payload));
            } else if (type == kPacketRpc) {
                channel.WriteMessage(kPacketReply, session.RunRpc(payload));
            } else if (type == kPacketBulkLoad) {
                channel.WriteMessage(kPacketReply, session.RunBulkLoad(payload));
            } else if (type == kPacketTransaction) {
                channel.WriteMessage(kPacketReply, session.RunTransactionRequest(payload));
            } else if (type == kPacketAttention) {
                channel.WriteMessage(kPacketReply, session.Attention());
            } else {
                break;
            }
        }
    } catch (const std::exception& error) {
        GlobalLog().Error(std::string("TDS stand-in connection ended: ") + error.what());
    }
    ::shutdown(connection.Socket, SHUT_RDWR);
    // The socket is only shut down here. The descriptor stays open until ReapFinished or Stop
    // closes it after joining this thread, and Finished is set under the lock they read it under.
    std::lock_guard<std::mutex> lock(FMutex);
    connection.Finished = true;
}

}  // namespace trivanta::standin
