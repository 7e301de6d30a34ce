// Pages of the picture pack unpacked on a thread of their own, one at a
// time, so that a page larger than a frame's share never holds the frame:
// its stored bytes are read, inflated and (for ASTC blocks the renderer
// refuses) decoded there, and the main thread only uploads the result.
// Every read of the pack, on either thread, goes through this module's
// lock, so the pack's reader is never called by two threads at once.
#pragma once
#include <cstdint>
#include <memory>

namespace y3d {

// Reads exactly length bytes at offset into destination; false otherwise.
using PAGE_READER = bool (*)(void* argument, uint64_t offset, uint8_t* destination, uint32_t length);

// One page to unpack. blocks, when given, are the page's ASTC blocks
// inflated already: only their decoding is left.
struct PAGE_JOB {
  uint32_t page = 0;
  uint64_t offset = 0;
  uint32_t stored = 0;
  uint32_t format = 0;  // 0 raw, 1 to 3 one zlib stream
  uint32_t width = 0, height = 0;
  uint64_t unpacked = 0;  // what the stored bytes must unpack to
  bool decode = false;    // ASTC blocks on to RGBA
  std::unique_ptr<uint8_t[]> blocks;
};

// What a job gave: the unpacked bytes, or RGBA when it decoded.
struct PAGE_DONE {
  uint32_t page = 0;
  bool ok = false;
  bool decoded = false;
  std::unique_ptr<uint8_t[]> bytes;
};

// The pack's reader from now on (null: none). A job of the reader before
// stops at its next read, and its result is never handed out; once this
// returns, no thread calls the reader before any more.
void set_page_source(PAGE_READER read, void* argument);
// A read through the current reader, under the lock; false without one.
bool read_page_source(uint64_t offset, uint8_t* destination, uint32_t length);

// True when no job is under way and none waits to be taken.
bool page_worker_free();
// Hands the job to the worker; false when it is not free or no thread could
// be started for it. Main thread only.
bool start_page_job(PAGE_JOB&& job);
// The finished job of the current reader; false while none has finished.
// Main thread only.
bool take_page_job(PAGE_DONE& done);

}  // namespace y3d
