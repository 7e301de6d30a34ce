// SHA-256 digests through libcrypto, written as 64 lowercase hexadecimal
// digits; the empty text stands for "no digest".
#pragma once
#include <cstddef>
#include <string>

namespace y3d::net {

// An incremental hasher: start, add bytes, finish to hex. Frees its context
// on finish and when it goes away.
struct SHA256 {
  void* context = nullptr;
  SHA256() = default;
  SHA256(const SHA256&) = delete;
  SHA256& operator=(const SHA256&) = delete;
  ~SHA256();
};

// False when this computer has no OpenSSL to hash with.
bool sha256_start(SHA256& hasher);
void sha256_add(SHA256& hasher, const void* data, size_t length);
// The digest of everything added; empty when the hasher was not started or
// libcrypto failed.
std::string sha256_finish(SHA256& hasher);
// Two digests name the same bytes: equal ignoring letter case, and not empty.
bool same_digest(const std::string& a, const std::string& b);

}  // namespace y3d::net
