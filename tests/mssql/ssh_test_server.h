#pragma once

#include <string>

// An OpenSSH server on a loopback port for the tunnel tests and benchmarks:
// its own configuration, a throwaway host key and user key, and, when run as
// root, a throwaway user that logs on by password.
namespace trivanta::testing {

class TSshTestServer {
  public:
    static constexpr const char* kPassword = "Tunnel;pass 1";
    static constexpr const char* kKeyPassphrase = "key phrase";

    // Keeps its keys, configuration and log in `folder`, which the caller
    // provides and removes. `host_key_type` is ssh-keygen's choice of key
    // ("-t ed25519", "-t rsa -b 3072", ...).
    explicit TSshTestServer(std::string folder, std::string host_key_type = "-t ed25519");
    ~TSshTestServer();
    TSshTestServer(const TSshTestServer&) = delete;
    TSshTestServer& operator=(const TSshTestServer&) = delete;

    bool Available() const { return FSkipReason.empty(); }
    const std::string& SkipReason() const { return FSkipReason; }
    int Port() const { return FPort; }
    // The user the server runs as, who logs on by key.
    const std::string& KeyUser() const { return FKeyUser; }
    std::string KeyFile() const { return File("user_key"); }
    // The same key locked with kKeyPassphrase.
    std::string LockedKeyFile() const { return File("user_key_locked"); }
    // Empty when the password user could not be made (not root).
    const std::string& PasswordUser() const { return FPasswordUser; }
    // "SHA256:..." of the host key, as ssh-keygen prints it.
    std::string HostFingerprint() const;
    // Adds the server's key to the program's known_hosts the way a user would:
    // ssh-keyscan -p PORT 127.0.0.1 >> known_hosts.
    void TrustHostKey() const;
    // Puts a key other than the server's into known_hosts under its name;
    // answers that key's fingerprint.
    std::string StoreOtherHostKey() const;

  private:
    std::string File(const std::string& name) const { return FFolder + "/" + name; }
    bool Prepare();
    bool Launch();

    std::string FFolder;
    std::string FHostKeyType;
    int FPort = 0;
    int FPid = -1;
    std::string FKeyUser;
    std::string FPasswordUser;
    std::string FSkipReason;
};

// The output of a shell command; an empty text when it fails.
std::string CommandOutput(const std::string& command);
// Removes the program's known_hosts file, so every test starts from none.
void ForgetHostKeys();

}  // namespace trivanta::testing
