#pragma once

#include <libssh/libssh.h>

#include <string>
#include <vector>

// Host keys of SSH servers: the known_hosts file in the program's data
// folder (OpenSSH's format, so `ssh-keyscan -p PORT HOST >> known_hosts`
// adds a key from a shell), and who decides about a key it does not hold.
namespace trivanta {

// A server's key as a person is shown it.
struct TSSHHostKey {
    std::string Host;
    int Port = 22;
    std::string KeyType;      // "ssh-ed25519", "ssh-rsa", ...
    std::string Fingerprint;  // "SHA256:" + unpadded base64, as OpenSSH prints it
    int Bits = 0;
    std::string KnownHostsFile;
};

// Decides about a key the known_hosts file does not hold. An accepted key is
// added to the file, so each server is asked about once. A key that differs
// from the stored one is not for the policy to accept: that logon always
// fails, and the policy only shows the warning.
class TSSHHostKeyPolicy {
  public:
    virtual ~TSSHHostKeyPolicy() = default;
    virtual bool AcceptUnknownKey(const TSSHHostKey& key) = 0;
    virtual void WarnChangedKey(const std::string& /*warning*/) {}
};

// Command-line runs (sessions, scripts, cron jobs) have nobody to ask: an
// unknown key is refused, and the failed logon's message, which the command
// line writes to standard error and the log, names the fingerprint and the
// file to add the key to.
class TRefuseUnknownHostKeys : public TSSHHostKeyPolicy {
  public:
    bool AcceptUnknownKey(const TSSHHostKey& /*key*/) override { return false; }
};

// "known_hosts" in the program's data folder.
std::string KnownHostsFileName();

// The name known_hosts files give a server: "host", or "[host]:port" when
// the port is not 22.
std::string KnownHostName(const std::string& host, int port);

// The question for a person deciding about an unknown key.
std::string UnknownHostKeyQuestion(const TSSHHostKey& key);
// Why an unknown key was refused and how to trust it.
std::string UnknownHostKeyMessage(const TSSHHostKey& key);
// The warning for a key that differs from the stored ones.
std::string ChangedHostKeyMessage(const TSSHHostKey& key,
                                  const std::vector<std::string>& stored_fingerprints);

// Checks the key of a connected session against the known_hosts file: a
// known key passes, a changed one raises ChangedHostKeyMessage (also logged
// as a warning), an unknown one goes to the policy and raises
// UnknownHostKeyMessage when refused.
void VerifyHostKey(ssh_session session, const std::string& host, int port,
                   TSSHHostKeyPolicy& policy);

}  // namespace trivanta
