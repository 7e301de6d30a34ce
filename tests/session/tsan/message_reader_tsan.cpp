// The session's message reader alone under ThreadSanitizer, kept apart from
// the suite's AddressSanitizer build: the main thread hands it large texts
// (some that are no JSON), takes their values a later pass, forgets some
// halfway as a session's end does, and gives it values to let go of, while
// parsing small texts itself meanwhile. Exits 1 on a value gone wrong; the
// sanitizer itself fails the run on a data race.
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "session/message_reader.h"

namespace {

using namespace y3d;

std::vector<uint8_t> text(int n, bool broken) {
  std::string t = "{\"t\":\"text\",\"n\":" + std::to_string(n) + ",\"pad\":[0";
  for (int i = 0; i < 20000; i++) t += ",1";
  t += broken ? "" : "]}";
  return std::vector<uint8_t>(t.begin(), t.end());
}

}  // namespace

int main() {
  int wrong = 0, taken = 0;
  for (int n = 0; n < 200; n++) {
    const bool broken = n % 7 == 3;
    if (reading_message() || !start_reading(text(n, broken))) {
      std::fprintf(stderr, "the reader was busy before text %d\n", n);
      return 1;
    }
    if (start_reading(text(n, false))) wrong++;  // one at a time
    if (n % 5 == 4) {
      // A session that ends while its text is read never takes it.
      forget_read_message();
      while (reading_message()) std::this_thread::yield();
      continue;
    }
    json::VALUE small;
    const std::string other = "{\"t\":\"stats\",\"hp\":3}";
    if (!json::parse(other.data(), other.size(), small) || small.number("hp", 0) != 3) wrong++;
    json::VALUE value;
    bool parsed = false;
    while (!take_read_message(value, parsed)) std::this_thread::yield();
    taken++;
    if (parsed == broken) wrong++;
    if (parsed && (value.number("n", -1) != n || value.get("pad").items.size() != 20001)) wrong++;
    let_go_of(std::move(value));
  }
  if (wrong || taken != 160) {
    std::fprintf(stderr, "%d values wrong, %d taken\n", wrong, taken);
    return 1;
  }
  return 0;
}
