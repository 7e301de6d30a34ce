// The launcher's page queue alone under ThreadSanitizer: detached workers
// post while the main thread takes the queue whole, as launcher_frame does
// each pass. Exits 1 when a message is lost, doubled or out of order; the
// sanitizer itself fails the run on a data race.
#include "launcher/page_messages.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

int main() {
  using namespace y3d::launcher;
  constexpr int workers = 4, each = 3000;
  std::atomic<int> finished{0};
  for (int w = 0; w < workers; w++) {
    std::thread([w, &finished] {
      for (int i = 0; i < each; i++) {
        if (w == 0)
          post_state("updating", "worker " + std::to_string(i), (uint64_t)i, each);
        else
          post_to_page(std::to_string(w) + " " + std::to_string(i));
      }
      finished.fetch_add(1);
    }).detach();
  }
  std::vector<int> next(workers, 0);
  int taken = 0;
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (taken < workers * each && std::chrono::steady_clock::now() < give_up) {
    for (const std::string& text : take_page_messages()) {
      int w = 0, i = -1;
      unsigned long long done = 0;
      if (std::sscanf(text.c_str(), "{\"t\":\"state\",\"state\":\"updating\",\"doing\":\"worker %*d\",\"done\":%llu",
                      &done) == 1) {
        i = (int)done;
      } else if (std::sscanf(text.c_str(), "%d %d", &w, &i) != 2) {
        i = -1;
      }
      if (w < 0 || w >= workers || i != next[(size_t)w]) {
        std::fprintf(stderr, "yorvane3d: message out of order: %s\n", text.c_str());
        return 1;
      }
      next[(size_t)w]++;
      taken++;
    }
    std::this_thread::yield();
  }
  if (taken != workers * each || finished.load() != workers) {
    std::fprintf(stderr, "yorvane3d: %d of %d messages arrived\n", taken, workers * each);
    return 1;
  }
  return take_page_messages().empty() ? 0 : 1;
}
