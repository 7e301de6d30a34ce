#include "world/page_worker.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "world/astc_decode.h"
#include "world/inflate.h"

namespace y3d {
namespace {

// A worker's reads come in small pieces, so that a read of the main thread
// waits for one piece at most.
constexpr uint32_t WORKER_READ_PIECE = 1u << 20;

struct PAGE_SOURCE {
  std::mutex lock;  // held around every call of the reader
  PAGE_READER read = nullptr;
  void* argument = nullptr;
  uint32_t serial = 0;  // changes with every reader
};

enum PAGE_JOB_STATE { PAGE_JOB_NONE, PAGE_JOB_WAITING, PAGE_JOB_RUNNING, PAGE_JOB_DONE };

struct PAGE_WORKER {
  std::mutex mutex;
  std::condition_variable wake;
  bool started = false;
  PAGE_JOB_STATE state = PAGE_JOB_NONE;
  uint32_t serial = 0;  // the source the job reads
  PAGE_JOB job;
  PAGE_DONE done;
};

// The worker is detached and may still wait when the process ends: both
// records are made once and never destroyed.
PAGE_SOURCE& page_source() {
  static PAGE_SOURCE* source = new PAGE_SOURCE();
  return *source;
}

PAGE_WORKER& page_worker() {
  static PAGE_WORKER* worker = new PAGE_WORKER();
  return *worker;
}

std::unique_ptr<uint8_t[]> page_job_bytes(uint64_t n) {
  if (n == 0 || n > SIZE_MAX) return nullptr;
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[(size_t)n]);
}

// The stored bytes, read piece by piece while the source is still the one
// the job was given.
std::unique_ptr<uint8_t[]> read_job_bytes(const PAGE_JOB& job, uint32_t serial) {
  PAGE_SOURCE& s = page_source();
  if (job.stored == 0 || job.offset > UINT64_MAX - job.stored) return nullptr;
  // The last byte first, so that a page promising more than the file holds
  // costs no allocation of its promised size.
  {
    uint8_t last;
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.serial != serial || !s.read || !s.read(s.argument, job.offset + job.stored - 1, &last, 1)) return nullptr;
  }
  std::unique_ptr<uint8_t[]> bytes = page_job_bytes(job.stored);
  if (!bytes) return nullptr;
  for (uint64_t done = 0; done < job.stored;) {
    uint32_t piece = (uint32_t)std::min<uint64_t>(WORKER_READ_PIECE, job.stored - done);
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.serial != serial || !s.read || !s.read(s.argument, job.offset + done, bytes.get() + done, piece))
      return nullptr;
    done += piece;
  }
  return bytes;
}

// Blocks of 4 x 4 texels, rows of blocks from the top, to RGBA.
std::unique_ptr<uint8_t[]> decode_page_blocks(const uint8_t* blocks, uint32_t width, uint32_t height) {
  std::unique_ptr<uint8_t[]> rgba = page_job_bytes((uint64_t)width * height * 4);
  if (!rgba) return nullptr;
  const uint32_t across = width / 4;
  uint8_t texels[64];
  for (uint32_t by = 0; by < height / 4; by++)
    for (uint32_t bx = 0; bx < across; bx++) {
      decode_astc_block(blocks + ((size_t)by * across + bx) * 16, texels);
      for (int row = 0; row < 4; row++)
        std::memcpy(rgba.get() + (((size_t)by * 4 + row) * width + (size_t)bx * 4) * 4, texels + row * 16, 16);
    }
  return rgba;
}

void run_page_job(PAGE_JOB& job, uint32_t serial, PAGE_DONE& done) {
  done.page = job.page;
  std::unique_ptr<uint8_t[]> unpacked = std::move(job.blocks);
  if (!unpacked) {
    std::unique_ptr<uint8_t[]> stored = read_job_bytes(job, serial);
    if (!stored) return;
    if (job.format == 0) {
      if (job.stored != job.unpacked) return;
      unpacked = std::move(stored);
    } else {
      unpacked = page_job_bytes(job.unpacked);
      if (!unpacked || !inflate_zlib(stored.get(), job.stored, unpacked.get(), (size_t)job.unpacked)) return;
    }
  }
  if (job.decode) {
    unpacked = decode_page_blocks(unpacked.get(), job.width, job.height);
    if (!unpacked) return;
    done.decoded = true;
  }
  done.bytes = std::move(unpacked);
  done.ok = true;
}

void page_worker_loop() {
  PAGE_WORKER& w = page_worker();
  for (;;) {
    PAGE_JOB job;
    uint32_t serial;
    {
      std::unique_lock<std::mutex> hold(w.mutex);
      w.wake.wait(hold, [&] { return w.state == PAGE_JOB_WAITING; });
      job = std::move(w.job);
      serial = w.serial;
      w.state = PAGE_JOB_RUNNING;
    }
    PAGE_DONE done;
    run_page_job(job, serial, done);
    std::lock_guard<std::mutex> hold(w.mutex);
    w.done = std::move(done);
    w.state = PAGE_JOB_DONE;
  }
}

uint32_t source_serial() {
  PAGE_SOURCE& s = page_source();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.serial;
}

}  // namespace

void set_page_source(PAGE_READER read, void* argument) {
  PAGE_SOURCE& s = page_source();
  std::lock_guard<std::mutex> hold(s.lock);
  s.read = read;
  s.argument = argument;
  s.serial++;
}

bool read_page_source(uint64_t offset, uint8_t* destination, uint32_t length) {
  PAGE_SOURCE& s = page_source();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.read && s.read(s.argument, offset, destination, length);
}

bool page_worker_free() {
  const uint32_t current = source_serial();
  PAGE_WORKER& w = page_worker();
  std::lock_guard<std::mutex> hold(w.mutex);
  // A finished job of a reader before is nobody's.
  if (w.state == PAGE_JOB_DONE && w.serial != current) {
    w.done = PAGE_DONE();
    w.state = PAGE_JOB_NONE;
  }
  return w.state == PAGE_JOB_NONE;
}

bool start_page_job(PAGE_JOB&& job) {
  const uint32_t serial = source_serial();
  PAGE_WORKER& w = page_worker();
  std::lock_guard<std::mutex> hold(w.mutex);
  if (w.state != PAGE_JOB_NONE) return false;
  if (!w.started) {
    try {
      std::thread(page_worker_loop).detach();
    } catch (const std::system_error&) {
      return false;
    }
    w.started = true;
  }
  w.job = std::move(job);
  w.serial = serial;
  w.state = PAGE_JOB_WAITING;
  w.wake.notify_one();
  return true;
}

bool take_page_job(PAGE_DONE& done) {
  const uint32_t current = source_serial();
  PAGE_WORKER& w = page_worker();
  std::lock_guard<std::mutex> hold(w.mutex);
  if (w.state != PAGE_JOB_DONE) return false;
  w.state = PAGE_JOB_NONE;
  if (w.serial != current) {
    w.done = PAGE_DONE();
    return false;
  }
  done = std::move(w.done);
  w.done = PAGE_DONE();
  return true;
}

}  // namespace y3d
