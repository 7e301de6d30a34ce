// The picture pack's page worker alone under ThreadSanitizer: jobs read
// through the source while the main thread reads it too, sources change
// under running jobs (and the old source's bytes are written over at once,
// which the sanitizer sees should the worker still read them), and decoding
// of blocks handed over. Exits 1 on a wrong result; the sanitizer itself
// fails the run on a data race.
#include "world/page_worker.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "../zlib_zeros.h"

namespace {

struct SOURCE {
  std::vector<uint8_t> bytes;
};

bool read_source(void* argument, uint64_t offset, uint8_t* to, uint32_t length) {
  const SOURCE* s = static_cast<const SOURCE*>(argument);
  if (offset > s->bytes.size() || length > s->bytes.size() - offset) return false;
  std::memcpy(to, s->bytes.data() + offset, length);
  return true;
}

// Waits for the job's end; false when none ended within a minute.
bool wait_for_job(y3d::PAGE_DONE& done, bool& taken) {
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < give_up) {
    taken = y3d::take_page_job(done);
    if (taken || y3d::page_worker_free()) return true;
    std::this_thread::yield();
  }
  return false;
}

}  // namespace

int main() {
  using namespace y3d;
  // A page of 1024 x 1024 RGBA: some marked bytes, then zeros.
  const uint64_t unpacked = 1024 * 1024 * 4;
  std::vector<uint8_t> start(5000);
  for (size_t i = 0; i < start.size(); i++) start[i] = (uint8_t)(i * 7 + 1);
  SOURCE sources[2];
  for (SOURCE& s : sources) {
    s.bytes.assign(64, 0xEE);  // the page lies after some other bytes
    std::vector<uint8_t> stream = test::zlib_zeros(unpacked - start.size(), start);
    s.bytes.insert(s.bytes.end(), stream.begin(), stream.end());
  }
  const uint32_t stored = (uint32_t)(sources[0].bytes.size() - 64);
  int finished = 0, dropped = 0;
  for (int round = 0; round < 60; round++) {
    SOURCE& s = sources[round % 2];
    set_page_source(read_source, &s);
    PAGE_JOB job;
    job.page = (uint32_t)round;
    job.offset = 64;
    job.stored = stored;
    job.format = 1;
    job.width = job.height = 1024;
    job.unpacked = unpacked;
    if (!page_worker_free() || !start_page_job(std::move(job))) {
      std::fprintf(stderr, "yorvane3d: round %d: the worker was not free\n", round);
      return 1;
    }
    // The main thread reads the same source meanwhile.
    uint8_t first[16];
    for (int i = 0; i < 20; i++)
      if (!read_page_source(0, first, sizeof first) || first[0] != 0xEE) {
        std::fprintf(stderr, "yorvane3d: round %d: a read beside the job went wrong\n", round);
        return 1;
      }
    const bool switched = round % 3 == 2;
    if (switched) {
      // Another source under the running job; the old bytes change at once.
      set_page_source(read_source, &sources[(round + 1) % 2]);
      std::memset(s.bytes.data() + 64, 0x55, 4096);
    }
    PAGE_DONE done;
    bool taken = false;
    if (!wait_for_job(done, taken)) {
      std::fprintf(stderr, "yorvane3d: round %d: the job never ended\n", round);
      return 1;
    }
    if (switched) {
      if (taken) {
        std::fprintf(stderr, "yorvane3d: round %d: a job of an old source was handed out\n", round);
        return 1;
      }
      dropped++;
      std::vector<uint8_t> stream = test::zlib_zeros(unpacked - start.size(), start);
      std::memcpy(s.bytes.data() + 64, stream.data(), 4096);
      continue;
    }
    if (!taken || !done.ok || done.page != (uint32_t)round || std::memcmp(done.bytes.get(), start.data(), start.size()) ||
        done.bytes[unpacked - 1] != 0) {
      std::fprintf(stderr, "yorvane3d: round %d: the page did not come back whole\n", round);
      return 1;
    }
    finished++;
  }
  // Blocks handed over are only decoded: void-extent blocks of one colour.
  PAGE_JOB decode;
  decode.width = decode.height = 64;
  decode.format = 3;
  decode.decode = true;
  decode.blocks.reset(new uint8_t[16 * 16 * 16]);
  const uint8_t solid[16] = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  for (int b = 0; b < 256; b++) std::memcpy(decode.blocks.get() + 16 * b, solid, 16);
  if (!start_page_job(std::move(decode))) return 1;
  PAGE_DONE done;
  bool taken = false;
  if (!wait_for_job(done, taken) || !taken || !done.ok || !done.decoded || done.bytes[0] != 0 ||
      done.bytes[64 * 64 * 4 - 2] != 255) {
    std::fprintf(stderr, "yorvane3d: the blocks were not decoded\n");
    return 1;
  }
  set_page_source(nullptr, nullptr);
  std::printf("pages whole %d, dropped with their source %d, blocks decoded\n", finished, dropped);
  return 0;
}
