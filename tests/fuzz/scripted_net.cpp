// What lies below the session in the world fuzz target, in place of
// connection.cpp, fetch_jobs.cpp and transport.cpp: a line that holds what
// the harness queued, fetch jobs answered at once from the input's HTTP
// answers, and no network at all, so that no input reaches another host.
#include "scripted_net.h"

#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "net/connection.h"
#include "net/fetch_jobs.h"
#include "net/transport.h"

namespace {

struct SCRIPTED_NET {
  y3d::net::LINE_STATE state = 0;
  std::deque<y3d::net::LINE_MESSAGE> received;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> answers;
  std::map<int32_t, std::pair<int32_t, std::vector<uint8_t>>> jobs;
  int32_t last_job = 0;
};

SCRIPTED_NET& scripted() {
  static SCRIPTED_NET* n = new SCRIPTED_NET;
  return *n;
}

// The path of an address without its query.
std::string path_of(const std::string& url) {
  size_t scheme = url.find("://");
  size_t slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  if (slash == std::string::npos) return "/";
  size_t query = url.find('?', slash);
  return url.substr(slash, query == std::string::npos ? std::string::npos : query - slash);
}

}  // namespace

namespace fuzz {

void queue_world_message(int32_t kind, const uint8_t* bytes, size_t length) {
  scripted().received.push_back(y3d::net::LINE_MESSAGE{kind, std::vector<uint8_t>(bytes, bytes + length)});
}

size_t world_messages_waiting() { return scripted().received.size(); }

void add_http_answer(const std::string& path, const uint8_t* body, size_t length) {
  scripted().answers.emplace_back(path, std::vector<uint8_t>(body, body + length));
}

void reset_scripted_net() {
  SCRIPTED_NET& n = scripted();
  n.state = 0;
  n.received.clear();
  n.answers.clear();
  n.jobs.clear();
}

}  // namespace fuzz

namespace y3d::net {

void open_line(const char*) {
  scripted().state = 2;
  scripted().received.clear();
}
void close_line() { scripted().state = 0; }
bool send_line(const void*, size_t, bool) { return scripted().state == 2; }
bool receive_line(LINE_MESSAGE& message) {
  SCRIPTED_NET& n = scripted();
  if (n.received.empty()) return false;
  message = std::move(n.received.front());
  n.received.pop_front();
  return true;
}
LINE_STATE line_state() { return scripted().state; }
const char* line_error() { return ""; }
void set_line_handshake_limit(int) {}

// The last answer whose path ends the address's path serves the fetch;
// without one the fetch fails.
int32_t start_fetch_job(const std::string& url, uint64_t limit) {
  SCRIPTED_NET& n = scripted();
  std::string path = path_of(url);
  std::pair<int32_t, std::vector<uint8_t>> job{FETCH_FAILED, {}};
  for (const auto& a : n.answers)
    if (!a.first.empty() && path.size() >= a.first.size() &&
        path.compare(path.size() - a.first.size(), a.first.size(), a.first) == 0)
      job = a.second.size() <= limit ? std::pair{FETCH_DONE, a.second} : std::pair{FETCH_FAILED, std::vector<uint8_t>{}};
  n.jobs[++n.last_job] = std::move(job);
  return n.last_job;
}
int32_t fetch_job_state(int32_t id) {
  auto it = scripted().jobs.find(id);
  return it == scripted().jobs.end() ? 0 : it->second.first;
}
bool take_fetch_job(int32_t id, std::vector<uint8_t>& bytes) {
  auto it = scripted().jobs.find(id);
  if (it == scripted().jobs.end()) return false;
  bool done = it->second.first == FETCH_DONE;
  bytes = std::move(it->second.second);
  scripted().jobs.erase(it);
  return done;
}
void forget_fetch_job(int32_t id) { scripted().jobs.erase(id); }
bool open_url(const char*) { return false; }

// Sounds and speech fetch with http_get on threads of their own; they find
// no host.
TRANSPORT* open_transport(const char*, int, bool, std::string& error, int, int64_t) {
  error = "The world could not be reached.";
  return nullptr;
}
long transport_read(TRANSPORT*, void*, size_t, int) { return -1; }
bool transport_write(TRANSPORT*, const void*, size_t) { return false; }
void wake_transport(TRANSPORT*) {}
void close_transport(TRANSPORT*) {}
const DIGEST_CALLS* digest_calls() { return nullptr; }
int64_t monotonic_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (int64_t)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

}  // namespace y3d::net
