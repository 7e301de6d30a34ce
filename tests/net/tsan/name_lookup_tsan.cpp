// The name lookups of the transport and the line's opening alone under
// ThreadSanitizer: callers on many threads ask for the same names and for
// others at once, some leaving their lookup behind at once, some waiting for
// it, while the main thread opens lines that replace one another before
// their lookups end. Exits 1 when an opening ends wrongly or a lookup's
// thread never ends; the sanitizer itself fails the run on a data race.
#include "net/connection.h"
#include "net/transport.h"
#include "../../support/own_names.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace y3d::net;
using y3d::test::thread_count;

const char NOT_FOUND[] = "The world's address could not be found. Is this computer on the internet?";
const char NOT_REACHED[] = "The world could not be reached.";

// A listener that takes every connection and closes it; its port.
int listen_loopback() {
  int port = 0;
  int fd = y3d::test::bind_loopback(1, port);
  if (fd < 0 || listen(fd, 64) != 0) return -1;
  std::thread([fd] {
    for (;;) {
      int c = accept(fd, nullptr, nullptr);
      if (c >= 0) close(c);
    }
  }).detach();
  return port;
}

// A port nothing listens on.
int refused_port() {
  int port = 0;
  close(y3d::test::bind_loopback(1, port));
  return port;
}

std::atomic<int> wrong{0};

void report(const char* what, const std::string& detail) {
  std::fprintf(stderr, "yorvane3d: %s (%s)\n", what, detail.c_str());
  wrong.fetch_add(1);
}

// "localhost" is a name, so every opening looks it up on a thread of its
// own; its ports make names of their own. Without time the lookup is left
// behind and the address not found; with time a listener is reached and a
// refusing port is not.
void ask(int worker, int listening, int refusing) {
  for (int i = 0; i < 40; i++) {
    bool in_time = (i + worker) % 3 != 0;
    bool to_listener = (i + worker) % 2 == 0;
    int port = to_listener ? listening : refusing + (i % 4);
    std::string error;
    TRANSPORT* t = open_transport("localhost", port, false, error, HANDSHAKE_LIMIT_MS,
                                  monotonic_ms() + (in_time ? 5000 : 0));
    const char* wanted = !in_time ? NOT_FOUND : to_listener ? "" : NOT_REACHED;
    if (error != wanted) report("an opening ended wrongly", error);
    if (t && !to_listener) report("a refusing port was reached", std::to_string(port));
    close_transport(t);
  }
}

}  // namespace

int main() {
  int listening = listen_loopback();
  if (listening <= 0) {
    report("no loopback listener", "");
    return 1;
  }
  // With the listener's thread (and the sanitizer's own, started with it).
  const int threads_before = thread_count();
  int refusing = refused_port();
  std::vector<std::thread> workers;
  for (int w = 0; w < 8; w++) workers.emplace_back(ask, w, listening, refusing);
  // Meanwhile lines replace one another while their lookups run.
  const std::string line = "ws://localhost:" + std::to_string(refusing) + "/";
  for (int i = 0; i < 30; i++) {
    set_line_open_limit(i % 2 ? 3000 : 1);
    open_line(line.c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(i % 5));
  }
  for (int waited = 0; waited < 10000 && line_state() == 1; waited++)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (line_state() != 3) report("the last line did not fail", std::to_string(line_state()));
  std::string error = line_error();
  if (error != NOT_REACHED) report("the last line's sentence", error);
  for (std::thread& w : workers) w.join();
  close_line();
  // Every lookup ends with the resolver's answer.
  for (int waited = 0; waited < 10000 && thread_count() > threads_before; waited++)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (thread_count() > threads_before) report("threads outlived their lookups", std::to_string(thread_count()));
  return wrong.load() ? 1 : 0;
}
