/*
 * Hashes with the libcrypto functions that digest_calls loads at run time. The context lives from
 * sha256_start to sha256_finish or the destructor. While it is null, adding does nothing and
 * finishing gives the empty text.
 */
#include "net/sha256.h"

#include <strings.h>

#include "net/transport.h"

namespace y3d::net {

SHA256::~SHA256() {
  if (context) digest_calls()->EVP_MD_CTX_free(context);
}

bool sha256_start(SHA256& hasher) {
  const DIGEST_CALLS* calls = digest_calls();
  if (!calls) return false;
  // A context left by an unfinished hash is reused, and the init below restarts it.
  if (!hasher.context) hasher.context = calls->EVP_MD_CTX_new();
  if (!hasher.context) return false;
  if (calls->EVP_DigestInit_ex(hasher.context, calls->EVP_sha256(), nullptr) == 1) return true;
  calls->EVP_MD_CTX_free(hasher.context);
  hasher.context = nullptr;
  return false;
}

void sha256_add(SHA256& hasher, const void* data, size_t length) {
  if (hasher.context && length > 0) digest_calls()->EVP_DigestUpdate(hasher.context, data, length);
}

std::string sha256_finish(SHA256& hasher) {
  if (!hasher.context) return {};
  const DIGEST_CALLS* calls = digest_calls();
  unsigned char digest[32];
  unsigned int size = 0;
  bool ok = calls->EVP_DigestFinal_ex(hasher.context, digest, &size) == 1 && size == sizeof digest;
  calls->EVP_MD_CTX_free(hasher.context);
  hasher.context = nullptr;
  if (!ok) return {};
  static const char hex[] = "0123456789abcdef";
  std::string text(64, '0');
  for (int i = 0; i < 32; ++i) {
    // The high half comes first: byte 0x3f gives "3f".
    text[2 * i] = hex[digest[i] >> 4];
    text[2 * i + 1] = hex[digest[i] & 15];
  }
  return text;
}

// Equal sizes are checked first, so strncasecmp stays within both texts.
bool same_digest(const std::string& a, const std::string& b) {
  return !a.empty() && a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace y3d::net
