// The one byte stream the program opens to a server: TCP, optionally wrapped
// in TLS, with a wake descriptor so another thread can interrupt a read.
// libssl is loaded by name on the first TLS connection; plain lines never
// load it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace y3d::net {

// How long one write may take before the line counts as lost: as long as a
// read may wait for the peer.
constexpr int WRITE_LIMIT_MS = 15000;

struct TRANSPORT {
  int socket = -1;
  void* ssl = nullptr;  // the library's SSL handle; null for plain TCP
  int wake = -1;        // eventfd; -1 when none could be made
  std::mutex lock;      // serialises TLS reads against writes
  // Monotonic milliseconds by which the whole opening handshake (TLS and what
  // the caller speaks on top) must be done.
  int64_t handshake_deadline_ms = 0;
  // How long one transport_write may take; its owner may change it.
  int write_limit_ms = WRITE_LIMIT_MS;
};

// The time a server gets, from the TCP connection on, to finish its part of
// the opening handshakes before the line counts as unreachable.
constexpr int HANDSHAKE_LIMIT_MS = 15000;

// How many names may be looked up at once on threads of their own. A lookup
// its caller has left behind keeps its thread until the resolver gives up;
// beyond these a new name waits for one of them within its deadline.
constexpr size_t NAME_LOOKUPS_MOST = 8;

// A new transport, or null with error set to the sentence the user sees.
// With a deadline (monotonic milliseconds, 0 for none) the name lookup, the
// connection and its TLS handshake are done by then or not at all, however
// many addresses the host has: a caller with a clock of its own is not held
// past it.
TRANSPORT* open_transport(const char* host, int port, bool tls, std::string& error,
                          int handshake_limit_ms = HANDSHAKE_LIMIT_MS, int64_t deadline_ms = 0);
// > 0 bytes read; 0 nothing yet (time-out, wake, TLS needing more); -1 failed
// or closed by the peer.
long transport_read(TRANSPORT* transport, void* buffer, size_t size, int timeout_ms);
// All bytes within the transport's write limit, or false: a peer that stops
// reading must not hold the writer for ever.
bool transport_write(TRANSPORT* transport, const void* data, size_t length);
void wake_transport(TRANSPORT* transport);
void close_transport(TRANSPORT* transport);

// libcrypto's message digests, reached through the same loaded libssl.
struct DIGEST_CALLS {
  void* (*EVP_MD_CTX_new)();
  void (*EVP_MD_CTX_free)(void*);
  const void* (*EVP_sha256)();
  int (*EVP_DigestInit_ex)(void*, const void*, void*);
  int (*EVP_DigestUpdate)(void*, const void*, size_t);
  int (*EVP_DigestFinal_ex)(void*, unsigned char*, unsigned int*);
};
// Loads libssl when needed; null when this computer has no usable OpenSSL.
const DIGEST_CALLS* digest_calls();

// Monotonic clock in milliseconds.
int64_t monotonic_ms();

}  // namespace y3d::net
