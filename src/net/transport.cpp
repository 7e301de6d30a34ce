#include "net/transport.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <ctime>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace y3d::net {

namespace {

const char NO_OPENSSL[] =
    "This computer has no OpenSSL to reach the world with. Installing the package libssl3 may help.";
const char NOT_FOUND[] = "The world's address could not be found. Is this computer on the internet?";
const char NOT_REACHED[] = "The world could not be reached.";
const char NOT_LOCKED[] = "The line to the world could not be locked.";
const char NOT_TRUSTED[] = "The world's certificate could not be trusted, or the line could not be locked.";

constexpr int CONNECT_WAIT_MS = 10000;
constexpr int NEXT_ADDRESS_MS = 250;
constexpr size_t PIECE = 65536;
constexpr int SSL_ERROR_WANT_READ = 2;
constexpr int SSL_ERROR_WANT_WRITE = 3;
constexpr int SSL_CTRL_SET_TLSEXT_HOSTNAME = 55;
constexpr int SSL_VERIFY_PEER = 1;

// ---- libssl, opened by name ----

struct TLS_LIBRARY {
  int (*OPENSSL_init_ssl)(uint64_t, const void*);
  const void* (*TLS_client_method)();
  void* (*SSL_CTX_new)(const void*);
  int (*SSL_CTX_set_default_verify_paths)(void*);
  void (*SSL_CTX_set_verify)(void*, int, void*);
  void* (*SSL_new)(void*);
  void (*SSL_free)(void*);
  int (*SSL_set_fd)(void*, int);
  long (*SSL_ctrl)(void*, int, long, void*);
  int (*SSL_set1_host)(void*, const char*);
  int (*SSL_connect)(void*);
  int (*SSL_read)(void*, void*, int);
  int (*SSL_write)(void*, const void*, int);
  int (*SSL_pending)(const void*);
  int (*SSL_get_error)(const void*, int);
  long (*SSL_get_verify_result)(const void*);
  int (*SSL_shutdown)(void*);
  DIGEST_CALLS digest;
  bool tried;
  bool available;
  void* context;
};

struct TLS_SYMBOL {
  const char* name;
  size_t offset;
};

// The library's name of a table member: what follows its last ".".
constexpr const char* symbol_name(const char* member) {
  const char* name = member;
  for (const char* c = member; *c; ++c)
    if (*c == '.') name = c + 1;
  return name;
}

#define Y3D_SSL_SYMBOL(name) {symbol_name(#name), offsetof(TLS_LIBRARY, name)}
const TLS_SYMBOL tls_symbols[] = {
    Y3D_SSL_SYMBOL(OPENSSL_init_ssl),      Y3D_SSL_SYMBOL(TLS_client_method),
    Y3D_SSL_SYMBOL(SSL_CTX_new),           Y3D_SSL_SYMBOL(SSL_CTX_set_default_verify_paths),
    Y3D_SSL_SYMBOL(SSL_CTX_set_verify),    Y3D_SSL_SYMBOL(SSL_new),
    Y3D_SSL_SYMBOL(SSL_free),              Y3D_SSL_SYMBOL(SSL_set_fd),
    Y3D_SSL_SYMBOL(SSL_ctrl),              Y3D_SSL_SYMBOL(SSL_set1_host),
    Y3D_SSL_SYMBOL(SSL_connect),           Y3D_SSL_SYMBOL(SSL_read),
    Y3D_SSL_SYMBOL(SSL_write),             Y3D_SSL_SYMBOL(SSL_pending),
    Y3D_SSL_SYMBOL(SSL_get_error),         Y3D_SSL_SYMBOL(SSL_get_verify_result),
    Y3D_SSL_SYMBOL(SSL_shutdown),
    // libcrypto's, found through libssl, which needs it.
    Y3D_SSL_SYMBOL(digest.EVP_MD_CTX_new), Y3D_SSL_SYMBOL(digest.EVP_MD_CTX_free),
    Y3D_SSL_SYMBOL(digest.EVP_sha256),     Y3D_SSL_SYMBOL(digest.EVP_DigestInit_ex),
    Y3D_SSL_SYMBOL(digest.EVP_DigestUpdate), Y3D_SSL_SYMBOL(digest.EVP_DigestFinal_ex),
};
#undef Y3D_SSL_SYMBOL

const char* const tls_library_names[] = {"libssl.so.3", "libssl.so.1.1", "libssl.so"};

// Shared by every transport of the process and never freed: detached line
// threads may still use it while the process ends.
TLS_LIBRARY& tls_library() {
  static TLS_LIBRARY* library = new TLS_LIBRARY();
  return *library;
}

std::mutex& tls_load_lock() {
  static std::mutex* lock = new std::mutex();
  return *lock;
}

// Loads libssl once; a failed load is final for the process.
bool load_tls_library() {
  std::lock_guard<std::mutex> guard(tls_load_lock());
  TLS_LIBRARY& lib = tls_library();
  if (lib.tried) return lib.available;
  lib.tried = true;
  void* handle = nullptr;
  for (const char* name : tls_library_names)
    if ((handle = dlopen(name, RTLD_NOW)) != nullptr) break;
  if (!handle) return false;
  for (const TLS_SYMBOL& symbol : tls_symbols) {
    void* address = dlsym(handle, symbol.name);
    if (!address) {
      dlclose(handle);
      return false;
    }
    *reinterpret_cast<void**>(reinterpret_cast<char*>(&lib) + symbol.offset) = address;
  }
  lib.OPENSSL_init_ssl(0, nullptr);
  lib.context = lib.SSL_CTX_new(lib.TLS_client_method());
  if (!lib.context) return false;
  lib.SSL_CTX_set_default_verify_paths(lib.context);
  lib.SSL_CTX_set_verify(lib.context, SSL_VERIFY_PEER, nullptr);
  lib.available = true;
  return true;
}

// Waits for one descriptor; the poll answer (1 ready, 0 time-out, -1 failed).
int wait_for(int fd, short events, int timeout_ms) {
  pollfd p{fd, events, 0};
  for (;;) {
    int64_t start = monotonic_ms();
    int r = poll(&p, 1, timeout_ms);
    if (r >= 0 || errno != EINTR) return r;
    timeout_ms -= static_cast<int>(monotonic_ms() - start);
    if (timeout_ms < 0) return 0;
  }
}

// A name being looked up on a thread of its own. Whoever wants the same name
// meanwhile waits for this lookup rather than starting another, so a
// resolver that never answers holds one thread a name however often it is
// asked. Whoever lets go last frees it.
struct NAME_LOOKUP {
  std::string host, port;
  bool finished = false;
  addrinfo* found = nullptr;  // set once, as it finishes
  ~NAME_LOOKUP() {
    if (found) freeaddrinfo(found);
  }
};

// The lookups whose threads still run. Made once and never freed: the
// threads may outlive everything else.
struct NAME_LOOKUPS {
  std::mutex mutex;
  std::condition_variable finished;  // one of them has ended
  std::vector<std::shared_ptr<NAME_LOOKUP>> running;
};

NAME_LOOKUPS& name_lookups() {
  static NAME_LOOKUPS* lookups = new NAME_LOOKUPS();
  return *lookups;
}

addrinfo* plain_look_up(const char* host, const std::string& port, const addrinfo& hints) {
  addrinfo* found = nullptr;
  if (getaddrinfo(host, port.c_str(), &hints, &found) == 0) return found;
  if (found) freeaddrinfo(found);
  return nullptr;
}

std::shared_ptr<NAME_LOOKUP> look_up_here(const char* host, const std::string& port, const addrinfo& hints) {
  auto lookup = std::make_shared<NAME_LOOKUP>();
  lookup->found = plain_look_up(host, port, hints);
  lookup->finished = true;
  return lookup;
}

// Called with the lookups' mutex held. The running lookup of host and port,
// else a new one when fewer than the most run; null when they all do.
std::shared_ptr<NAME_LOOKUP> join_or_start(NAME_LOOKUPS& all, const char* host, const std::string& port,
                                           const addrinfo& hints) {
  for (const std::shared_ptr<NAME_LOOKUP>& running : all.running)
    if (running->host == host && running->port == port) return running;
  if (all.running.size() >= NAME_LOOKUPS_MOST) return nullptr;
  auto lookup = std::make_shared<NAME_LOOKUP>();
  lookup->host = host;
  lookup->port = port;
  std::thread([lookup, hints] {
    addrinfo* found = plain_look_up(lookup->host.c_str(), lookup->port, hints);
    NAME_LOOKUPS& all = name_lookups();
    std::lock_guard<std::mutex> hold(all.mutex);
    lookup->found = found;
    lookup->finished = true;
    std::erase(all.running, lookup);
    all.finished.notify_all();
  }).detach();
  all.running.push_back(lookup);
  return lookup;
}

// The addresses of host, or null. getaddrinfo cannot be cut short and a
// resolver whose server never answers holds it for its own time-outs, so
// under a deadline a name (not an address, which asks no resolver) is
// looked up on a thread of its own that the caller leaves behind when its
// time is up. Where no thread can be had, the caller looks it up itself.
std::shared_ptr<NAME_LOOKUP> look_up(const char* host, int port, int64_t deadline_ms) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  std::string port_text = std::to_string(port);
  if (deadline_ms <= 0) return look_up_here(host, port_text, hints);
  hints.ai_flags = AI_NUMERICHOST;
  std::shared_ptr<NAME_LOOKUP> lookup = look_up_here(host, port_text, hints);
  if (lookup->found) return lookup;
  hints.ai_flags = 0;
  NAME_LOOKUPS& all = name_lookups();
  std::unique_lock<std::mutex> hold(all.mutex);
  // Waits for any lookup to end; false once the deadline has passed.
  auto wait = [&] {
    int64_t left = deadline_ms - monotonic_ms();
    if (left <= 0) return false;
    all.finished.wait_for(hold, std::chrono::milliseconds(left));
    return true;
  };
  try {
    // With every thread taken, one may come free in time.
    while (!(lookup = join_or_start(all, host, port_text, hints)))
      if (!wait()) return nullptr;
  } catch (const std::system_error&) {
    hold.unlock();
    return look_up_here(host, port_text, hints);
  }
  while (!lookup->finished)
    if (!wait()) return nullptr;
  return lookup;
}

// One address's connect in progress, and when it may wait no longer.
struct ATTEMPT {
  int fd;
  int64_t ends_ms;
};

// A connected socket to one of host's addresses, tried in the resolver's
// order, each for at most CONNECT_WAIT_MS. An address that neither answers
// nor refuses does not hold up the rest: the next is started NEXT_ADDRESS_MS
// later (or as soon as an earlier one fails) while it waits, and the first to
// connect is taken. Tried one after another, a name standing for a few
// addresses that hang used up the deadline before its world's turn came.
int connect_socket(const char* host, int port, int64_t deadline_ms, std::string& error) {
  std::shared_ptr<NAME_LOOKUP> lookup = look_up(host, port, deadline_ms);
  if (!lookup || !lookup->found) {
    error = NOT_FOUND;
    return -1;
  }
  std::vector<ATTEMPT> waiting;
  std::vector<pollfd> polled;
  const addrinfo* next = lookup->found;
  int64_t next_ms = 0;  // when the next address is due
  int fd = -1;
  for (;;) {
    int64_t now = monotonic_ms();
    if (deadline_ms > 0 && now >= deadline_ms) break;
    if (next && (waiting.empty() || now >= next_ms)) {
      const addrinfo* a = next;
      next = next->ai_next;
      int s = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
      if (s < 0) continue;
      if (connect(s, a->ai_addr, a->ai_addrlen) == 0) {
        fd = s;
        break;
      }
      if (errno != EINPROGRESS) {
        close(s);
        continue;
      }
      int64_t ends = now + CONNECT_WAIT_MS;
      if (deadline_ms > 0 && deadline_ms < ends) ends = deadline_ms;
      waiting.push_back({s, ends});
      next_ms = now + NEXT_ADDRESS_MS;
      continue;
    }
    if (waiting.empty()) break;
    int64_t until = next ? next_ms : waiting.front().ends_ms;
    polled.clear();
    for (const ATTEMPT& w : waiting) {
      until = std::min(until, w.ends_ms);
      polled.push_back({w.fd, POLLOUT, 0});
    }
    if (deadline_ms > 0) until = std::min(until, deadline_ms);
    int ready = poll(polled.data(), polled.size(), static_cast<int>(std::max<int64_t>(until - now, 0)));
    if (ready < 0 && errno != EINTR) break;
    now = monotonic_ms();
    size_t kept = 0;
    for (size_t i = 0; i < waiting.size(); i++) {
      const ATTEMPT w = waiting[i];
      bool done = ready > 0 && polled[i].revents != 0;
      if (done && fd < 0) {
        int pending = -1;
        socklen_t size = sizeof pending;
        if (getsockopt(w.fd, SOL_SOCKET, SO_ERROR, &pending, &size) == 0 && pending == 0) {
          fd = w.fd;
          continue;
        }
      }
      if (done || now >= w.ends_ms || fd >= 0) {
        close(w.fd);
        if (fd < 0) next_ms = now;  // a failure lets the next address start at once
        continue;
      }
      waiting[kept++] = w;
    }
    waiting.resize(kept);
    if (fd >= 0) break;
  }
  for (const ATTEMPT& w : waiting) close(w.fd);
  if (fd < 0) {
    error = NOT_REACHED;
    return -1;
  }
  int flags = fcntl(fd, F_GETFL, 0);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

void free_transport(TRANSPORT* t) {
  if (t->ssl) {
    tls_library().SSL_shutdown(t->ssl);
    tls_library().SSL_free(t->ssl);
  }
  if (t->socket >= 0) close(t->socket);
  if (t->wake >= 0) close(t->wake);
  delete t;
}

// The TLS handshake on a non-blocking socket, so that a server that says
// nothing cannot hold the caller past the deadline. The socket stays
// non-blocking afterwards: records that carry no data (session tickets, key
// updates) make poll report it readable, and a blocking SSL_read would then
// wait in read() for data that may never come, past every time limit.
// 1 done, 0 out of time, -1 refused.
int tls_handshake(TRANSPORT* t, const char* host) {
  TLS_LIBRARY& lib = tls_library();
  lib.SSL_set_fd(t->ssl, t->socket);
  lib.SSL_ctrl(t->ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, 0, const_cast<char*>(host));
  lib.SSL_set1_host(t->ssl, host);
  int flags = fcntl(t->socket, F_GETFL, 0);
  if (flags < 0 || fcntl(t->socket, F_SETFL, flags | O_NONBLOCK) != 0) return -1;
  int outcome = -1;
  for (;;) {
    int r = lib.SSL_connect(t->ssl);
    if (r == 1) {
      outcome = lib.SSL_get_verify_result(t->ssl) == 0 ? 1 : -1;
      break;
    }
    int e = lib.SSL_get_error(t->ssl, r);
    if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) break;
    int64_t left = t->handshake_deadline_ms - monotonic_ms();
    int ready = left <= 0 ? 0 : wait_for(t->socket, e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, static_cast<int>(left));
    if (ready == 0) outcome = 0;
    if (ready != 1) break;
  }
  return outcome;
}

}  // namespace

const DIGEST_CALLS* digest_calls() {
  if (!load_tls_library()) return nullptr;
  return &tls_library().digest;
}

int64_t monotonic_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

TRANSPORT* open_transport(const char* host, int port, bool tls, std::string& error, int handshake_limit_ms,
                          int64_t deadline_ms) {
  std::signal(SIGPIPE, SIG_IGN);
  if (!host) host = "";
  if (tls && !load_tls_library()) {
    error = NO_OPENSSL;
    return nullptr;
  }
  int fd = connect_socket(host, port, deadline_ms, error);
  if (fd < 0) return nullptr;
  TRANSPORT* t = new TRANSPORT();
  t->socket = fd;
  t->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  t->handshake_deadline_ms = monotonic_ms() + handshake_limit_ms;
  if (deadline_ms > 0 && deadline_ms < t->handshake_deadline_ms) t->handshake_deadline_ms = deadline_ms;
  if (!tls) return t;
  t->ssl = tls_library().SSL_new(tls_library().context);
  if (!t->ssl) {
    error = NOT_LOCKED;
    free_transport(t);
    return nullptr;
  }
  int outcome = tls_handshake(t, host);
  if (outcome != 1) {
    error = outcome == 0 ? NOT_REACHED : NOT_TRUSTED;
    free_transport(t);
    return nullptr;
  }
  return t;
}

long transport_read(TRANSPORT* t, void* buffer, size_t size, int timeout_ms) {
  if (!t || size == 0) return -1;
  TLS_LIBRARY& lib = tls_library();
  bool pending = t->ssl && lib.SSL_pending(t->ssl) >= 1;
  if (!pending) {
    pollfd p[2] = {{t->socket, POLLIN, 0}, {t->wake, POLLIN, 0}};
    int r = poll(p, t->wake >= 0 ? 2 : 1, timeout_ms);
    if (r < 0) return errno == EINTR ? 0 : -1;
    if (t->wake >= 0 && (p[1].revents & POLLIN)) {
      uint64_t count;
      ssize_t ignored = read(t->wake, &count, sizeof count);
      (void)ignored;
    }
    if (!(p[0].revents & (POLLIN | POLLERR | POLLHUP))) return 0;
  }
  int piece = static_cast<int>(size < PIECE ? size : PIECE);
  if (t->ssl) {
    std::lock_guard<std::mutex> guard(t->lock);
    int r = lib.SSL_read(t->ssl, buffer, piece);
    if (r >= 1) return r;
    int e = lib.SSL_get_error(t->ssl, r);
    return (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) ? 0 : -1;
  }
  ssize_t r = recv(t->socket, buffer, static_cast<size_t>(piece), 0);
  if (r > 0) return r;
  if (r < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
  return -1;
}

bool transport_write(TRANSPORT* t, const void* data, size_t length) {
  if (!t) return false;
  std::lock_guard<std::mutex> guard(t->lock);
  const int64_t deadline = monotonic_ms() + t->write_limit_ms;
  const char* p = static_cast<const char*>(data);
  TLS_LIBRARY& lib = tls_library();
  while (length > 0) {
    size_t piece = length < PIECE ? length : PIECE;
    long written;
    short wanted = POLLOUT;
    if (t->ssl) {
      int r = lib.SSL_write(t->ssl, p, static_cast<int>(piece));
      if (r > 0) {
        written = r;
      } else {
        // The socket is non-blocking: wait for it, then offer the same
        // piece again, as the library requires.
        int e = lib.SSL_get_error(t->ssl, r);
        if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) return false;
        if (e == SSL_ERROR_WANT_READ) wanted = POLLIN;
        written = 0;
      }
    } else {
      // Never a blocking send: a peer that stops reading would hold it.
      ssize_t r = send(t->socket, p, piece, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (r < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return false;
      if (r == 0) return false;
      written = r < 0 ? 0 : r;
    }
    if (written == 0) {
      int64_t left = deadline - monotonic_ms();
      if (left <= 0 || wait_for(t->socket, wanted, static_cast<int>(left)) < 0) return false;
      continue;
    }
    p += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}

void wake_transport(TRANSPORT* t) {
  if (!t || t->wake < 0) return;
  uint64_t one = 1;
  ssize_t ignored = write(t->wake, &one, sizeof one);
  (void)ignored;
}

void close_transport(TRANSPORT* t) {
  if (t) free_transport(t);
}

}  // namespace y3d::net
