// The worker pool alone under ThreadSanitizer, kept apart from the suite's
// AddressSanitizer build. Exits 1 on a wrong batch; the sanitizer itself
// fails the run on a data race.
#include "world/worker_pool.h"

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

int main() {
  using namespace y3d;
  constexpr int most = 33;
  std::atomic<int> hits[most];
  std::vector<long> slots(most);
  for (int batch = 0; batch < 2000; batch++) {
    int count = batch % most;
    for (auto& h : hits) h.store(0);
    for (long& s : slots) s = -1;
    parallel_for(count, [&](int i) {
      hits[i].fetch_add(1);
      // Unlocked writes to each job's own slot, read by the caller below.
      slots[i] = (long)i * batch;
      if (batch % 97 == 0) std::this_thread::yield();
    });
    for (int i = 0; i < most; i++) {
      bool ran = hits[i].load() == 1 && slots[i] == (long)i * batch;
      bool idle = hits[i].load() == 0 && slots[i] == -1;
      if (i < count ? !ran : !idle) {
        std::fprintf(stderr, "yorvane3d: batch %d index %d went wrong\n", batch, i);
        return 1;
      }
    }
  }
  std::printf("workers %d, batches fine\n", mesh_worker_count());
  return 0;
}
