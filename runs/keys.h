#pragma once

#include <string>

// A name's key: 32 random bytes from the system's generator (OpenSSL's
// RAND_bytes), in URL-safe base64. Stored as its SHA-256: a key is random, not
// a password a person chose, so no salt or slow hash adds anything; whoever
// reads the database still cannot submit under the name.
std::string newKey();
bool looksLikeKey(const std::string& key);
std::string keyHash(const std::string& key);
// Compares two hashes in time that does not depend on where they differ.
bool sameHash(const std::string& a, const std::string& b);

std::string sha256Hex(const std::string& bytes);
