// Fetch jobs and the budget of bodies in flight alone under ThreadSanitizer,
// against a loopback server of this program's own: small answers come whole
// while big promises are held open, so refusals, forgetting, polling and
// taking all meet the job threads at once. Exits 1 when a body is wrong, a
// job ends wrongly or the budget is not whole again at the end; the
// sanitizer itself fails the run on a data race.
#include "net/fetch_jobs.h"
#include "net/http_client.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

// fetch_jobs.cpp hands addresses to the SDL layer, which is not part of this
// program.
namespace sdl3 {
bool SDL_OpenURL(const char*) { return false; }
}  // namespace sdl3

namespace {

using namespace y3d::net;

std::atomic<bool> released{false};

// A big answer's promise: more than one at a time is within the budget, not
// all of them.
constexpr uint64_t BIG = 209715200;
constexpr int BIGS = 4;
static_assert(HTTP_BODIES_BUDGET / BIG >= 1 && HTTP_BODIES_BUDGET / BIG < BIGS, "some big answers are refused");

// Answers "/small/N" with N bytes (byte i is i % 251) and "/big" with a
// promise of BIG bytes, of which it sends a little until released.
void answer(int fd) {
  std::string head;
  char buffer[4096];
  while (head.find("\r\n\r\n") == std::string::npos) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) {
      close(fd);
      return;
    }
    head.append(buffer, static_cast<size_t>(n));
  }
  std::string path = head.substr(4, head.find(' ', 4) - 4);
  if (path.rfind("/small/", 0) == 0) {
    size_t size = std::strtoul(path.c_str() + 7, nullptr, 10);
    std::string out = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n";
    for (size_t i = 0; i < size; ++i) out += static_cast<char>(i % 251);
    ssize_t ignored = send(fd, out.data(), out.size(), MSG_NOSIGNAL);
    (void)ignored;
  } else {
    std::string out = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(BIG) + "\r\n\r\nbig";
    ssize_t ignored = send(fd, out.data(), out.size(), MSG_NOSIGNAL);
    // A byte now and then, so the held fetch never stalls.
    while (!released.load() && ignored > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ignored = send(fd, "b", 1, MSG_NOSIGNAL);
    }
  }
  close(fd);
}

int listen_loopback() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), size) != 0 || listen(fd, 64) != 0) return -1;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
  int port = ntohs(a.sin_port);
  std::thread([fd] {
    for (;;) {
      int c = accept(fd, nullptr, nullptr);
      if (c >= 0) std::thread(answer, c).detach();
    }
  }).detach();
  return port;
}

// Polls as a frame would until the job is no longer pending; its state then.
int32_t wait_until_ended(int32_t id) {
  for (int waited = 0; waited < 60000; ++waited) {
    int32_t state = fetch_job_state(id);
    if (state != FETCH_PENDING) return state;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return FETCH_PENDING;
}

bool fail(const char* what, long value) {
  std::fprintf(stderr, "yorvane3d: %s (%ld)\n", what, value);
  return false;
}

bool run(int port) {
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  struct SMALL {
    int32_t id;
    size_t size;
  };
  std::vector<int32_t> big, forgotten;
  std::vector<SMALL> small;
  for (int i = 0; i < BIGS; ++i) big.push_back(start_fetch_job(base + "/big"));
  for (size_t i = 0; i < 40; ++i) {
    size_t size = 1000 + 997 * i;
    int32_t id = start_fetch_job(base + "/small/" + std::to_string(size));
    if (i % 3 == 0) {
      forget_fetch_job(id);
      forgotten.push_back(id);
    } else {
      small.push_back({id, size});
    }
  }
  const int let_in = static_cast<int>(HTTP_BODIES_BUDGET / BIG);
  int refused = 0;
  for (int waited = 0; waited < 60000 && refused < BIGS - let_in; ++waited) {
    refused = 0;
    for (int32_t id : big) refused += fetch_job_state(id) == FETCH_FAILED;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (refused != BIGS - let_in) return fail("big promises let in past the budget", BIGS - refused);
  for (size_t i = 0; i < small.size(); ++i) {
    if (wait_until_ended(small[i].id) != FETCH_DONE) return fail("a small answer failed", static_cast<long>(i));
    // Every other one is forgotten once finished instead of taken.
    if (i % 2) {
      forget_fetch_job(small[i].id);
      if (fetch_job_state(small[i].id) != 0) return fail("a forgotten finished job was kept", static_cast<long>(i));
      continue;
    }
    std::vector<uint8_t> bytes;
    if (!take_fetch_job(small[i].id, bytes)) return fail("a small answer could not be taken", static_cast<long>(i));
    if (bytes.size() != small[i].size) return fail("a small answer's size", static_cast<long>(bytes.size()));
    for (size_t b = 0; b < bytes.size(); ++b)
      if (bytes[b] != b % 251) return fail("a small answer's byte", static_cast<long>(b));
  }
  released.store(true);
  for (int32_t id : forgotten)
    if (wait_until_ended(id) != 0) return fail("a forgotten pending job was kept", id);
  for (int32_t id : big) {
    std::vector<uint8_t> bytes;
    if (wait_until_ended(id) != FETCH_FAILED) return fail("a big promise ended well", id);
    take_fetch_job(id, bytes);
  }
  if (http_bytes_in_flight() != 0) return fail("bytes counted after every fetch ended", http_bytes_in_flight());
  return true;
}

}  // namespace

int main() {
  int port = listen_loopback();
  if (port <= 0) {
    fail("no loopback listener", port);
    return 1;
  }
  return run(port) ? 0 : 1;
}
