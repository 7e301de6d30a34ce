/*
 * Builds small JSON objects, told apart by their "t" field, and hands finished texts from worker
 * threads to the window. The message builders depend only on their arguments and take no lock;
 * just posting and taking touch the shared queue.
 */
#include "launcher/page_messages.h"

#include <mutex>

namespace y3d::launcher {
namespace {

struct PAGE_QUEUE {
  std::mutex lock;
  std::deque<std::string> messages;
};

// Allocated once and never freed: detached workers may post to it up to the
// moment the process is replaced or ends.
PAGE_QUEUE& page_queue() {
  // C++ runs this initialiser once even when several threads make the first call together, so they
  // all share one queue.
  static PAGE_QUEUE* queue = new PAGE_QUEUE;
  return *queue;
}

}  // namespace

std::string page_escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    // Without the cast, a signed char would make UTF-8 bytes from 0x80 up negative, and they would
    // turn into spaces.
    out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  }
  return out;
}

std::string hello_message(const char* version, bool keeps_passwords) {
  return std::string("{\"t\":\"hello\",\"launcher\":\"") + page_escape(version ? version : "") +
         "\",\"keeps_passwords\":" + (keeps_passwords ? "true" : "false") + "}";
}

std::string status_message(const std::string& body) {
  // The body goes in unquoted, as a JSON value, so it must not be escaped; an empty body or one
  // with a leading space gives null.
  return "{\"t\":\"status\",\"status\":" + (!body.empty() && body[0] == '{' ? body : std::string("null")) + "}";
}

std::string notes_message(const std::string& body) {
  if (body.empty() || body[0] != '[') return {};
  return "{\"t\":\"notes\",\"notes\":" + body + "}";
}

std::string build_message(const std::string& version) {
  return "{\"t\":\"build\",\"build\":\"" + page_escape(version) + "\"}";
}

std::string state_message(const char* word, const std::string& doing, uint64_t done, uint64_t total) {
  return std::string("{\"t\":\"state\",\"state\":\"") + word + "\",\"doing\":\"" + page_escape(doing) +
         "\",\"done\":" + std::to_string(done) + ",\"total\":" + std::to_string(total) + "}";
}

void post_to_page(const std::string& text) {
  PAGE_QUEUE& q = page_queue();
  std::lock_guard<std::mutex> hold(q.lock);
  // Empty text is queued too, so a caller must test the result of notes_message before posting it.
  q.messages.push_back(text);
}

void post_state(const char* word, const std::string& doing, uint64_t done, uint64_t total) {
  post_to_page(state_message(word, doing, done, total));
}

std::deque<std::string> take_page_messages() {
  std::deque<std::string> taken;
  PAGE_QUEUE& q = page_queue();
  {
    std::lock_guard<std::mutex> hold(q.lock);
    // Swapping with an empty deque moves no strings, so posting threads wait only briefly and the
    // caller reads the texts without the lock.
    taken.swap(q.messages);
  }
  return taken;
}

}  // namespace y3d::launcher
