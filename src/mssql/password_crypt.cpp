/*
 * Turns a password into lower-case hex of its DES-encrypted bytes and back. Each call builds the
 * cipher from a key derived by MD5 over a fixed phrase, so only text written under the same phrase
 * decrypts. Encryption takes code points up to U+00FF as one byte each and pads with zero bytes to
 * whole eight-byte blocks; decryption strips trailing zeros and writes each byte back as UTF-8.
 */
#include "mssql/password_crypt.h"

#include <nettle/des.h>
#include <nettle/md5.h>

#include <array>
#include <stdexcept>

#include "platform/strings.h"
#include "platform/text_encoding.h"

namespace trivanta {
namespace {

// Any fixed five characters serve; files written by another build with a
// different phrase cannot be read back.
constexpr std::u16string_view kKeyPhrase = u"Tv#8q";
constexpr std::size_t kBlockSize = DES_BLOCK_SIZE;

// The digest covers as many bytes of the UTF-16LE phrase as it has
// characters; the DES key is the first eight upper-case hex digits as bytes.
std::array<std::uint8_t, DES_KEY_SIZE> DeriveKey() {
    std::string utf16;
    for (char16_t unit : kKeyPhrase) {
        utf16.push_back(static_cast<char>(unit & 0xFF));
        utf16.push_back(static_cast<char>(unit >> 8));
    }
    md5_ctx md5;
    md5_init(&md5);
    // Example: a five-character phrase gives ten UTF-16LE bytes, of which only the first five
    // enter the digest.
    md5_update(&md5, kKeyPhrase.size(), reinterpret_cast<const std::uint8_t*>(utf16.data()));
    std::array<std::uint8_t, MD5_DIGEST_SIZE> digest{};
    md5_digest(&md5, digest.size(), digest.data());
    static constexpr char kUpperHex[] = "0123456789ABCDEF";
    std::array<std::uint8_t, DES_KEY_SIZE> key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        const std::uint8_t byte = digest[i / 2];
        // Digest bytes 0 to 3 give the eight key bytes; a digest byte 0x3A becomes the characters
        // '3' and 'A', that is bytes 0x33 and 0x41.
        key[i] = static_cast<std::uint8_t>(kUpperHex[i % 2 == 0 ? byte >> 4 : byte & 0x0F]);
    }
    return key;
}

des_ctx MakeCipher() {
    des_ctx ctx;
    const auto key = DeriveKey();
    // des_set_key reports a rejected key with zero; the key never depends on input, so this is
    // raised as a logic error.
    if (des_set_key(&ctx, key.data()) == 0) {
        throw std::logic_error("The password key phrase gives a weak DES key.");
    }
    return ctx;
}

// Decodes UTF-8 into code points; the stored format keeps one byte each.
std::u32string DecodeCodePoints(std::string_view text) {
    std::u32string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto lead = static_cast<unsigned char>(text[pos]);
        const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        // The lead byte sets how many continuation bytes follow and which of its bits count.
        // Example: C3 A9 gives extra 1 and 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = U+00E9; a
        // sequence cut off at the end keeps the bits read so far.
        char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int i = 1; i <= extra && pos + i < text.size(); ++i) {
            cp = (cp << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
        }
        out.push_back(cp);
        pos += extra + 1;
    }
    return out;
}

}  // namespace

std::string EncryptPassword(std::string_view password) {
    if (password.empty()) {
        return {};
    }
    const std::u32string chars = DecodeCodePoints(DecodeUtf8OrWindows1252(password));
    // Decryption strips trailing zero bytes as padding, so a final U+0000 would not come back.
    if (chars.back() == U'\0') {
        throw std::runtime_error("Error: the last char is NULL char.");
    }
    std::string plain;
    for (char32_t cp : chars) {
        if (cp > 0xFF) {
            throw std::runtime_error(
                "A password can only hold characters up to U+00FF; it cannot be stored.");
        }
        plain.push_back(static_cast<char>(cp));
    }
    // Zero padding to whole blocks: 5 bytes become 8, 8 stay 8, 9 become 16.
    plain.resize((plain.size() + kBlockSize - 1) / kBlockSize * kBlockSize, '\0');
    des_ctx ctx = MakeCipher();
    std::string cipher(plain.size(), '\0');
    des_encrypt(&ctx, plain.size(), reinterpret_cast<std::uint8_t*>(cipher.data()),
                reinterpret_cast<const std::uint8_t*>(plain.data()));
    static constexpr char kLowerHex[] = "0123456789abcdef";
    std::string hex;
    // Two digits per byte: a five-character password gives 16 hex digits.
    for (unsigned char byte : cipher) {
        hex.push_back(kLowerHex[byte >> 4]);
        hex.push_back(kLowerHex[byte & 0x0F]);
    }
    return hex;
}

std::string DecryptPassword(std::string_view hex_text) {
    std::string bytes;
    for (std::size_t pos = 0; pos < hex_text.size(); pos += 2) {
        const int high = HexDigitValue(hex_text[pos]);
        // An odd digit count leaves the last digit without a partner, which raises like any
        // non-hex character.
        const int low = pos + 1 < hex_text.size() ? HexDigitValue(hex_text[pos + 1]) : -1;
        if (high < 0 || low < 0) {
            throw std::runtime_error("Error: not a Hex String");
        }
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    // A trailing partial block is dropped: 20 hex digits give 10 bytes, of which 8 are decrypted.
    bytes.resize(bytes.size() / kBlockSize * kBlockSize);
    des_ctx ctx = MakeCipher();
    std::string plain(bytes.size(), '\0');
    des_decrypt(&ctx, bytes.size(), reinterpret_cast<std::uint8_t*>(plain.data()),
                reinterpret_cast<const std::uint8_t*>(bytes.data()));
    while (!plain.empty() && plain.back() == '\0') {
        plain.pop_back();
    }
    // Each byte is one character from U+0000 to U+00FF.
    std::string text;
    for (unsigned char byte : plain) {
        // Bytes above 0x7F become two UTF-8 bytes.
        AppendUtf8(text, byte);
    }
    return text;
}

}  // namespace trivanta
