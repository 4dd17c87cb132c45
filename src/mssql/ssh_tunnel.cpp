/*
 * Opens and owns the SSH tunnel of a database logon. OpenTunnel runs a fixed order: create a
 * session, apply settings, connect, verify the host key, authenticate, listen on a loopback port,
 * then hand the session and listener to a TSSHForwarder. The new session is stored in FSession
 * only after every step has succeeded, so a step that raises leaves the local owner to disconnect
 * and free it. CloseTunnel logs any pending forwarding failures, then destroys the session, whose
 * destructor removes the forwarder before disconnecting.
 */
#include "mssql/ssh_tunnel.h"

#include <stdexcept>

#include "mssql/ssh_forwarder.h"
#include "platform/log.h"

namespace trivanta {
namespace {

// A long, because libssh reads the timeout option as a long.
constexpr long kTimeoutSeconds = 15;

std::string Address(const std::string& host, int port) {
    return host + ":" + std::to_string(port);
}

// Marked noreturn so a failing branch can end with it; libssh's last error text is appended to the
// caller's message.
[[noreturn]] void RaiseSessionError(ssh_session session, const std::string& what) {
    throw std::runtime_error(what + ": " + ssh_get_error(session));
}

void SetOption(ssh_session session, ssh_options_e option, const void* value) {
    if (ssh_options_set(session, option, value) != SSH_OK) {
        RaiseSessionError(session, "Can not set up the SSH session");
    }
}

// The program's known_hosts file alone decides about host keys, and the
// logon's settings alone say where to go: OpenSSH's configuration files and
// the system's known hosts are left out.
void ApplySettings(ssh_session session, const TSSHSettings& settings,
                   const std::string& known_hosts) {
    // Checked before narrowing to the unsigned int that the port option reads.
    if (settings.Port <= 0 || settings.Port > 65535) {
        throw std::runtime_error("Invalid SSH port " + std::to_string(settings.Port) + ".");
    }
    const bool process_config = false;
    SetOption(session, SSH_OPTIONS_PROCESS_CONFIG, &process_config);
    SetOption(session, SSH_OPTIONS_HOST, settings.Host.c_str());
    const unsigned int port = static_cast<unsigned int>(settings.Port);
    SetOption(session, SSH_OPTIONS_PORT, &port);
    // With no user name set, libssh's default user is left in place.
    if (!settings.UserName.empty()) {
        SetOption(session, SSH_OPTIONS_USER, settings.UserName.c_str());
    }
    SetOption(session, SSH_OPTIONS_TIMEOUT, &kTimeoutSeconds);
    // A row-by-row load is a run of small requests, each waiting for its
    // answer; coalescing them would only add delay.
    const int no_delay = 1;
    SetOption(session, SSH_OPTIONS_NODELAY, &no_delay);
    SetOption(session, SSH_OPTIONS_KNOWNHOSTS, known_hosts.c_str());
    SetOption(session, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, "/dev/null");
}

// By key file when one is given, else by password; with neither, by the
// user's agent and default keys.
void Authenticate(ssh_session session, const TSSHSettings& settings) {
    // Stays denied unless one of the three branches gets another answer.
    int result = SSH_AUTH_DENIED;
    // An empty password is passed as null, both to the key import and to the choice between
    // password and automatic logon.
    const char* password = settings.Password.empty() ? nullptr : settings.Password.c_str();
    if (!settings.KeyFile.empty()) {
        ssh_key key = nullptr;
        if (ssh_pki_import_privkey_file(settings.KeyFile.c_str(), password, nullptr, nullptr,
                                        &key) != SSH_OK) {
            throw std::runtime_error("Can not read the SSH key file \"" + settings.KeyFile + "\".");
        }
        result = ssh_userauth_publickey(session, nullptr, key);
        // The key is freed after the attempt whether or not the server accepted it.
        ssh_key_free(key);
    } else if (password != nullptr) {
        result = ssh_userauth_password(session, nullptr, password);
    } else {
        result = ssh_userauth_publickey_auto(session, nullptr, nullptr);
    }
    // Any answer other than success, including a partial one, raises with the user name.
    if (result != SSH_AUTH_SUCCESS) {
        RaiseSessionError(session,
                          "The SSH server refused the logon of user \"" + settings.UserName + "\"");
    }
}

}  // namespace

// The session and its forwarder; the forwarder stops before the session
// it uses is closed.
struct TSSHConnection::TSession {
    // ssh_new can return null; OpenTunnel checks that before the session is used.
    ssh_session Session = ssh_new();
    std::unique_ptr<TSSHForwarder> Forwarder;

    ~TSession() {
        Forwarder.reset();
        // A null session, from a failed ssh_new, is neither disconnected nor freed.
        if (Session != nullptr) {
            ssh_disconnect(Session);
            ssh_free(Session);
        }
    }
};

TSSHConnection::TSSHConnection() : FHostKeyPolicy(std::make_shared<TRefuseUnknownHostKeys>()) {}

TSSHConnection::~TSSHConnection() {
    CloseTunnel();
}

void TSSHConnection::SetRemote(std::string host, int port) {
    FRemoteHost = std::move(host);
    FRemotePort = port;
}

void TSSHConnection::SetHostKeyPolicy(std::shared_ptr<TSSHHostKeyPolicy> policy) {
    // A null policy falls back to refusing, since OpenTunnel dereferences the policy without a
    // check.
    FHostKeyPolicy = policy ? std::move(policy) : std::make_shared<TRefuseUnknownHostKeys>();
}

void TSSHConnection::OpenTunnel() {
    // A tunnel that is already open is closed first, so a reopen never leaves two sessions.
    CloseTunnel();
    if (FSettings.Host.empty()) {
        throw std::runtime_error("No SSH host is given.");
    }
    // Owned locally until it is moved into FSession; any throw before then destroys it, and with
    // it the connection.
    auto session = std::make_unique<TSession>();
    if (session->Session == nullptr) {
        throw std::runtime_error("Can not create an SSH session.");
    }
    ssh_session handle = session->Session;
    ApplySettings(handle, FSettings, KnownHostsFileName());
    if (ssh_connect(handle) != SSH_OK) {
        RaiseSessionError(
            handle, "Can not connect to the SSH server " + Address(FSettings.Host, FSettings.Port));
    }
    VerifyHostKey(handle, FSettings.Host, FSettings.Port, *FHostKeyPolicy);
    Authenticate(handle, FSettings);
    // The search starts at the port the last tunnel used, so a reopened tunnel tends to keep its
    // port; FLocalPort then records the port actually found.
    TLocalListener listener = ListenOnLoopback(FLocalPort > 0 ? FLocalPort : kFirstTunnelPort);
    FLocalPort = listener.Port();
    // With no remote host set, the database is reached at the SSH host's own name, as the SSH
    // server resolves it.
    const std::string remote_host = FRemoteHost.empty() ? FSettings.Host : FRemoteHost;
    session->Forwarder =
        std::make_unique<TSSHForwarder>(handle, std::move(listener), remote_host, FRemotePort);
    FSession = std::move(session);
    GlobalLog().Info("SSH tunnel from 127.0.0.1:" + std::to_string(FLocalPort) + " to " +
                     Address(remote_host, FRemotePort) + " through " +
                     Address(FSettings.Host, FSettings.Port));
}

void TSSHConnection::CloseTunnel() {
    if (!FSession) {
        return;
    }
    // Collected before the reset, because once the session is gone TakeFailures returns nothing.
    for (const std::string& failure : TakeFailures()) {
        GlobalLog().Warn(failure);
    }
    FSession.reset();
    GlobalLog().Debug("SSH tunnel closed.");
}

bool TSSHConnection::IsActive() const {
    // Turns false when the forwarder stops on a session failure, even though FSession stays until
    // CloseTunnel.
    return FSession && FSession->Forwarder && FSession->Forwarder->Running();
}

std::vector<std::string> TSSHConnection::TakeFailures() {
    return FSession && FSession->Forwarder ? FSession->Forwarder->TakeFailures()
                                           : std::vector<std::string>();
}

}  // namespace trivanta
