/*
 * Checks an SSH server's host key against the program's known_hosts file and, for a key the file
 * does not hold, lets a policy decide before the key is written to it. VerifyHostKey first
 * describes the server's key (type, SHA-256 fingerprint, size in bits), then asks libssh for the
 * session's known-hosts state. When that state is not a plain match, it rereads the file line by
 * line and compares fingerprints itself. A matching fingerprint passes, a differing stored key
 * raises the changed-key warning, and only a host with nothing stored reaches the policy. The
 * message functions build the texts shown to people and written to the log.
 */
#include "mssql/ssh_host_keys.h"

#include <nettle/base64.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/log.h"
#include "platform/strings.h"

namespace trivanta {
namespace {

using TKeyPtr = std::unique_ptr<ssh_key_struct, decltype(&ssh_key_free)>;

// Both the server's key and every stored key go through this function, so VerifyHostKey can
// compare the two as plain strings; a failed hash gives the placeholder text instead of raising.
std::string Fingerprint(ssh_key key) {
    unsigned char* hash = nullptr;
    std::size_t length = 0;
    if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) != SSH_OK) {
        return "(no fingerprint)";
    }
    // The hash buffer and the text are freed by libssh's own functions on this path; a null text
    // also falls back to the placeholder.
    char* text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length);
    ssh_clean_pubkey_hash(&hash);
    std::string fingerprint = text != nullptr ? text : "(no fingerprint)";
    ssh_string_free_char(text);
    return fingerprint;
}

// The buffer is sized to the decoder's upper bound and shrunk to the count actually written.
// Malformed input or leftover bits at the end give an empty string, which makes every NextField
// return empty and RsaModulusBits return 0.
std::string DecodeBase64(std::string_view text) {
    std::string bytes(BASE64_DECODE_LENGTH(text.size()), '\0');
    base64_decode_ctx context;
    base64_decode_init(&context);
    std::size_t length = bytes.size();
    if (base64_decode_update(&context, &length, reinterpret_cast<std::uint8_t*>(bytes.data()),
                             text.size(), text.data()) == 0 ||
        base64_decode_final(&context) == 0) {
        return {};
    }
    bytes.resize(length);
    return bytes;
}

// The next length-prefixed field of an SSH wire-format blob.
std::string_view NextField(std::string_view& blob) {
    // Fewer than four bytes cannot hold a length prefix; the blob is emptied so that any later
    // call also returns an empty field.
    if (blob.size() < 4) {
        blob = {};
        return {};
    }
    const auto byte = [&](int index) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(blob[index]));
    };
    // The prefix is a big-endian 32-bit count: bytes 00 00 01 01 give 257.
    const std::uint32_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    blob.remove_prefix(4);
    // A length larger than what remains is clipped, so a truncated blob yields a shorter field and
    // never reads past its end.
    const std::string_view field = blob.substr(0, std::min<std::size_t>(length, blob.size()));
    blob.remove_prefix(field.size());
    return field;
}

// An RSA key's size is that of its modulus, the third field of the key
// blob: "ssh-rsa", e, n.
int RsaModulusBits(ssh_key key) {
    char* text = nullptr;
    if (ssh_pki_export_pubkey_base64(key, &text) != SSH_OK) {
        return 0;
    }
    // The exported text is the base64 of the key blob, decoded here into its raw bytes.
    const std::string blob_bytes = DecodeBase64(text);
    ssh_string_free_char(text);
    std::string_view blob = blob_bytes;
    // Skips the type name and then the public exponent.
    NextField(blob);
    NextField(blob);
    std::string_view modulus = NextField(blob);
    // The modulus is a signed big-endian integer, so a zero byte is put in front when its top bit
    // is set; stripping zeros leaves only the bytes that count.
    while (!modulus.empty() && modulus.front() == '\0') {
        modulus.remove_prefix(1);
    }
    if (modulus.empty()) {
        return 0;
    }
    // A 257-byte field starting with 00 is cut to 256 bytes; a first byte of 0xC3 keeps 2048 bits,
    // one of 0x7F drops one bit to 2047. The loop ends because the stripped first byte is never
    // zero.
    int bits = static_cast<int>(modulus.size()) * 8;
    for (auto top = static_cast<unsigned char>(modulus.front()); (top & 0x80) == 0; top <<= 1) {
        --bits;
    }
    return bits;
}

// Curve keys have fixed sizes; any other type gives 0, which the question then shows as 0 bits.
int KeyBits(ssh_key key) {
    switch (ssh_key_type(key)) {
        case SSH_KEYTYPE_RSA:
            return RsaModulusBits(key);
        case SSH_KEYTYPE_ED25519:
        case SSH_KEYTYPE_ECDSA_P256:
            return 256;
        case SSH_KEYTYPE_ECDSA_P384:
            return 384;
        case SSH_KEYTYPE_ECDSA_P521:
            return 521;
        default:
            return 0;
    }
}

// The key is held by TKeyPtr from here on, so it is freed on return and when a later step raises.
TSSHHostKey DescribeServerKey(ssh_session session, const std::string& host, int port) {
    ssh_key raw_key = nullptr;
    if (ssh_get_server_publickey(session, &raw_key) != SSH_OK) {
        throw std::runtime_error("The SSH server sent no host key.");
    }
    const TKeyPtr key(raw_key, &ssh_key_free);
    TSSHHostKey description;
    description.Host = host;
    description.Port = port;
    const char* type = ssh_key_type_to_char(ssh_key_type(key.get()));
    description.KeyType = type != nullptr ? type : "unknown";
    description.Fingerprint = Fingerprint(key.get());
    description.Bits = KeyBits(key.get());
    description.KnownHostsFile = KnownHostsFileName();
    return description;
}

// The known_hosts file's text; none when there is no file. A file that
// fails to read, or whose presence cannot be told, raises: read as empty, it
// would make a known server's key look new.
std::string ReadKnownHosts(const std::string& file_name) {
    // An absent file counts as empty only when exists reports false without an error; when the
    // check itself fails, the read is attempted anyway.
    if (std::error_code error; !std::filesystem::exists(file_name, error) && !error) {
        return {};
    }
    return ReadFileBytes(file_name);
}

// The fingerprints the file holds for the server, read line by line so a
// line the library cannot read hides no other.
std::vector<std::string> StoredFingerprints(const TSSHHostKey& key) {
    std::vector<std::string> fingerprints;
    // Built in the same "host" or "[host]:port" form as the file's lines, so the library matches
    // each line against this server.
    const std::string name = KnownHostName(key.Host, key.Port);
    for (const std::string& line : SplitText(ReadKnownHosts(key.KnownHostsFile), "\n")) {
        const std::string_view text = TrimView(line);
        // Blank and comment lines are skipped before parsing.
        if (text.empty() || text.front() == '#') {
            continue;
        }
        ssh_knownhosts_entry* entry = nullptr;
        // Lines for other hosts, and lines the library cannot read, give no entry and add nothing.
        if (ssh_known_hosts_parse_line(name.c_str(), std::string(text).c_str(), &entry) == SSH_OK &&
            entry != nullptr) {
            fingerprints.push_back(Fingerprint(entry->publickey));
        }
        // Freed on every pass, also when parsing failed and entry is still null.
        ssh_knownhosts_entry_free(entry);
    }
    return fingerprints;
}

// The session's known-hosts option is set to KnownHostsFileName, so libssh writes to the same file
// that key.KnownHostsFile names.
void AddToKnownHosts(ssh_session session, const TSSHHostKey& key) {
    if (ssh_session_update_known_hosts(session) != SSH_OK) {
        throw std::runtime_error("Can not add the SSH host key to \"" + key.KnownHostsFile +
                                 "\": " + ssh_get_error(session));
    }
    GlobalLog().Info("Added the SSH host key " + key.Fingerprint + " of " +
                     KnownHostName(key.Host, key.Port) + " to " + key.KnownHostsFile);
}

}  // namespace

std::string KnownHostsFileName() {
    return GetDataFolder() + "known_hosts";
}

// The host is lowercased: ("Gate", 2222) gives "[gate]:2222", and ("Gate", 22) gives "gate".
std::string KnownHostName(const std::string& host, int port) {
    const std::string name = LowerCase(host);
    return port == 22 ? name : "[" + name + "]:" + std::to_string(port);
}

std::string UnknownHostKeyQuestion(const TSSHHostKey& key) {
    return "The authenticity of server can not be verified.\r\nFingerprint for the key received "
           "from server: " +
           key.Fingerprint + ".\r\n" + "Key length: " + std::to_string(key.Bits) + " bits.\r\n" +
           "Are you sure you want to continue connecting?";
}

std::string UnknownHostKeyMessage(const TSSHHostKey& key) {
    return "The SSH host key of " + KnownHostName(key.Host, key.Port) +
           " is not known: " + key.KeyType + " key " + key.Fingerprint +
           ". If that is the server's key, add it to \"" + key.KnownHostsFile +
           "\", for example with: ssh-keyscan -p " + std::to_string(key.Port) + " " + key.Host +
           " >> \"" + key.KnownHostsFile + "\"";
}

std::string ChangedHostKeyMessage(const TSSHHostKey& key,
                                  const std::vector<std::string>& stored_fingerprints) {
    // When the state is changed but no stored line could be read, the message says "another key"
    // rather than listing nothing.
    return "WARNING: the SSH host key of " + KnownHostName(key.Host, key.Port) +
           " has CHANGED. The server sent " + key.KeyType + " key " + key.Fingerprint + "; \"" +
           key.KnownHostsFile + "\" holds " +
           (stored_fingerprints.empty() ? "another key" : JoinText(stored_fingerprints, ", ")) +
           ". Someone may be intercepting the connection. If the server's key was replaced on "
           "purpose, remove the old line from that file.";
}

void VerifyHostKey(ssh_session session, const std::string& host, int port,
                   TSSHHostKeyPolicy& policy) {
    const TSSHHostKey key = DescribeServerKey(session, host, port);
    // The state libssh reports from the file set on the session.
    const ssh_known_hosts_e state = ssh_session_is_known_server(session);
    // A plain match returns before the file is read again.
    if (state == SSH_KNOWN_HOSTS_OK) {
        return;
    }
    if (state == SSH_KNOWN_HOSTS_ERROR) {
        throw std::runtime_error("Can not check the SSH host key: " +
                                 std::string(ssh_get_error(session)));
    }
    // Any other state is checked against the file's lines directly, since a line libssh could not
    // read may stand between the key and a match.
    const std::vector<std::string> stored = StoredFingerprints(key);
    if (std::find(stored.begin(), stored.end(), key.Fingerprint) != stored.end()) {
        return;  // known, though another line of the file was unreadable
    }
    // A changed or other-type state, or any stored key for this host, means the key differs. The
    // warning is logged, shown through the policy, and raised whatever the policy would have said.
    if (state == SSH_KNOWN_HOSTS_CHANGED || state == SSH_KNOWN_HOSTS_OTHER || !stored.empty()) {
        const std::string message = ChangedHostKeyMessage(key, stored);
        GlobalLog().Warn(message);
        policy.WarnChangedKey(message);
        throw std::runtime_error(message);
    }
    // Only reached when nothing at all is stored for the host.
    if (!policy.AcceptUnknownKey(key)) {
        throw std::runtime_error(UnknownHostKeyMessage(key));
    }
    // Written to the file, so the next logon to this server matches at the first check.
    AddToKnownHosts(session, key);
}

}  // namespace trivanta
