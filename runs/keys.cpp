/*
 * Makes the keys that claim names and hashes them for storage: random bytes become 43 URL-safe
 * characters, whose form can be checked cheaply before the SHA-256 of the text is compared in
 * constant time.
 */
#include "keys.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>

namespace {

const char urlSafe[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::size_t keyBytes = 32;
constexpr std::size_t keyChars = (keyBytes * 8 + 5) / 6;  // 43, no padding

}  // namespace

std::string newKey() {
    unsigned char bytes[keyBytes];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("the random generator failed");
    std::string key;
    unsigned bits = 0, held = 0;
    for (unsigned char b : bytes) {
        // At most 4 bits are left over from the previous byte, so only the low 12 bits of `held`
        // matter and older ones may shift out.
        held = (held << 8) | b;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            key += urlSafe[(held >> bits) & 63];
        }
    }
    // 256 bits fill 42 characters and leave 4 bits; two zero bits complete the 43rd, matching
    // keyChars.
    if (bits > 0) key += urlSafe[(held << (6 - bits)) & 63];
    OPENSSL_cleanse(bytes, sizeof bytes);
    return key;
}

bool looksLikeKey(const std::string& key) {
    if (key.size() != keyChars) return false;
    for (char c : key)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}

std::string sha256Hex(const std::string& bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char d : digest) {
        out += hex[d >> 4];
        out += hex[d & 15];
    }
    return out;
}

std::string keyHash(const std::string& key) { return sha256Hex(key); }

bool sameHash(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}
