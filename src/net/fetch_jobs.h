// Asynchronous GETs for screens that must not block the frame: each job runs
// http_get on a thread of its own and is polled by id until its bytes are
// taken. Also the hand-over of web addresses to the desktop's browser.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "net/http_client.h"

namespace y3d::net {

// Job states; 0 answers for an id that is unknown or already taken.
constexpr int32_t FETCH_PENDING = 1;
constexpr int32_t FETCH_DONE = 2;
constexpr int32_t FETCH_FAILED = 3;

// Finished jobs nobody took are kept up to this many; beyond it the oldest
// of them is dropped.
constexpr size_t FETCH_JOBS_KEPT = 128;

// url: an absolute "http://" or "https://" address; limit bounds what the
// answer may hold, as http_get's. Returns the new job's id (the first is 1;
// ids are never reused) at once.
int32_t start_fetch_job(const std::string& url, uint64_t limit = HTTP_GET_LIMIT);
int32_t fetch_job_state(int32_t id);
// For a finished job: its body replaces bytes, the job is removed, and the
// answer is whether it succeeded. A pending or unknown job: false, nothing
// changes.
bool take_fetch_job(int32_t id, std::vector<uint8_t>& bytes);
// The caller no longer wants the job: a finished job is removed now, a
// pending one as soon as it finishes, so its body is never kept.
void forget_fetch_job(int32_t id);
// Asks the desktop to open the address in the browser; false for a null or
// empty text or when the desktop could not be asked.
bool open_url(const char* text);

}  // namespace y3d::net
