#include "net/fetch_jobs.h"

#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/sdl_open_url.h"
#include "net/http_client.h"

namespace y3d::net {
namespace {

struct FETCH_JOB {
  int32_t state = FETCH_PENDING;
  std::vector<uint8_t> body;
  uint64_t finish_order = 0;  // when it stopped being pending
  bool forgotten = false;     // nobody will take it: dropped on finishing
};

struct FETCH_JOBS {
  std::mutex mutex;
  std::map<int32_t, FETCH_JOB> table;  // by id, so oldest first
  int32_t last_id = 0;
  size_t finished = 0;  // jobs in the table that are no longer pending
  uint64_t finish_count = 0;
};

// Job threads are detached and may outlive everything else: made once,
// never freed.
FETCH_JOBS& jobs() {
  static FETCH_JOBS* j = new FETCH_JOBS;
  return *j;
}

// A caller that stopped polling would otherwise keep every body it asked
// for until the process ends. The job that has waited longest since it
// finished goes first.
void drop_oldest_finished(FETCH_JOBS& j) {
  while (j.finished > FETCH_JOBS_KEPT) {
    auto oldest = j.table.end();
    for (auto it = j.table.begin(); it != j.table.end(); ++it)
      if (it->second.state != FETCH_PENDING &&
          (oldest == j.table.end() || it->second.finish_order < oldest->second.finish_order))
        oldest = it;
    j.table.erase(oldest);
    --j.finished;
  }
}

void finish_job(int32_t id, bool ok, std::vector<uint8_t>&& body) {
  FETCH_JOBS& j = jobs();
  std::lock_guard<std::mutex> hold(j.mutex);
  auto it = j.table.find(id);
  if (it == j.table.end()) return;
  if (it->second.forgotten) {
    j.table.erase(it);
    return;
  }
  it->second.state = ok ? FETCH_DONE : FETCH_FAILED;
  it->second.body = std::move(body);
  it->second.finish_order = ++j.finish_count;
  ++j.finished;
  drop_oldest_finished(j);
}

void run_fetch_job(int32_t id, std::string url, uint64_t limit) {
  std::vector<uint8_t> body;
  std::string content_type;
  bool ok = http_get(url, body, content_type, limit);
  finish_job(id, ok, std::move(body));
}

}  // namespace

int32_t start_fetch_job(const std::string& url, uint64_t limit) {
  FETCH_JOBS& j = jobs();
  int32_t id;
  {
    std::lock_guard<std::mutex> hold(j.mutex);
    id = ++j.last_id;
    j.table[id] = FETCH_JOB{};
  }
  try {
    std::thread(run_fetch_job, id, url, limit).detach();
  } catch (const std::system_error&) {
    finish_job(id, false, {});  // no thread to be had: the job failed
  }
  return id;
}

int32_t fetch_job_state(int32_t id) {
  FETCH_JOBS& j = jobs();
  std::lock_guard<std::mutex> hold(j.mutex);
  auto it = j.table.find(id);
  return it == j.table.end() ? 0 : it->second.state;
}

bool take_fetch_job(int32_t id, std::vector<uint8_t>& bytes) {
  FETCH_JOBS& j = jobs();
  std::lock_guard<std::mutex> hold(j.mutex);
  auto it = j.table.find(id);
  if (it == j.table.end() || it->second.state == FETCH_PENDING) return false;
  bool done = it->second.state == FETCH_DONE;
  bytes = std::move(it->second.body);
  j.table.erase(it);
  --j.finished;
  return done;
}

void forget_fetch_job(int32_t id) {
  FETCH_JOBS& j = jobs();
  std::lock_guard<std::mutex> hold(j.mutex);
  auto it = j.table.find(id);
  if (it == j.table.end()) return;
  if (it->second.state == FETCH_PENDING) {
    it->second.forgotten = true;
    return;
  }
  j.table.erase(it);
  --j.finished;
}

bool open_url(const char* text) {
  if (!text || !*text) return false;
  return sdl3::SDL_OpenURL(text);
}

}  // namespace y3d::net
