#include "session/message_reader.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace y3d {
namespace {

// Shared with the reader's thread; allocated once and never freed, as the
// detached thread waits on it to the end of the process.
struct READER {
  std::mutex mutex;
  std::condition_variable posted;
  bool started = false;
  // The text handed out, until its value is taken (or forgotten).
  bool busy = false;
  bool has_text = false;
  std::vector<uint8_t> text;
  bool done = false, parsed = false, forgotten = false;
  json::VALUE value;
  std::deque<json::VALUE> to_let_go;
};

READER& reader() {
  static READER* r = new READER();
  return *r;
}

void run_reader() {
  READER& r = reader();
  std::unique_lock<std::mutex> hold(r.mutex);
  for (;;) {
    r.posted.wait(hold, [&] { return r.has_text || !r.to_let_go.empty(); });
    if (!r.to_let_go.empty()) {
      json::VALUE old = std::move(r.to_let_go.front());
      r.to_let_go.pop_front();
      hold.unlock();
      old = json::VALUE();
      hold.lock();
      continue;
    }
    std::vector<uint8_t> text = std::move(r.text);
    r.has_text = false;
    hold.unlock();
    json::VALUE value;
    const bool parsed = json::parse((const char*)text.data(), text.size(), value);
    text = std::vector<uint8_t>();
    hold.lock();
    if (r.forgotten) {
      r.forgotten = false;
      r.busy = false;
      hold.unlock();
      value = json::VALUE();
      hold.lock();
      continue;
    }
    r.value = std::move(value);
    r.parsed = parsed;
    r.done = true;
  }
}

// Starts the thread once; false when the system has none to give.
bool started(READER& r) {
  if (r.started) return true;
  try {
    std::thread(run_reader).detach();
  } catch (const std::system_error&) {
    return false;
  }
  r.started = true;
  return true;
}

}  // namespace

bool start_reading(std::vector<uint8_t>&& text) {
  READER& r = reader();
  std::lock_guard<std::mutex> hold(r.mutex);
  if (r.busy || !started(r)) return false;
  r.busy = true;
  r.has_text = true;
  r.done = r.parsed = r.forgotten = false;
  r.text = std::move(text);
  r.posted.notify_one();
  return true;
}

bool reading_message() {
  READER& r = reader();
  std::lock_guard<std::mutex> hold(r.mutex);
  return r.busy;
}

bool take_read_message(json::VALUE& out, bool& parsed) {
  READER& r = reader();
  std::lock_guard<std::mutex> hold(r.mutex);
  if (!r.busy || !r.done) return false;
  // The top value hands its arena over whole.
  out = std::move(r.value);
  parsed = r.parsed;
  r.busy = r.done = false;
  return true;
}

void let_go_of(json::VALUE&& value) {
  READER& r = reader();
  std::lock_guard<std::mutex> hold(r.mutex);
  if (!started(r)) {
    value = json::VALUE();
    return;
  }
  r.to_let_go.push_back(std::move(value));
  r.posted.notify_one();
}

void forget_read_message() {
  READER& r = reader();
  json::VALUE old;
  {
    std::lock_guard<std::mutex> hold(r.mutex);
    if (!r.busy) return;
    if (r.done) {
      old = std::move(r.value);
      r.busy = r.done = false;
    } else if (r.has_text) {
      // Not begun: taken back unread.
      r.has_text = false;
      r.text = std::vector<uint8_t>();
      r.busy = false;
    } else {
      r.forgotten = true;
    }
  }
  if (old.kind != 0) let_go_of(std::move(old));
}

}  // namespace y3d
