// Asynchronous GETs for screens that must not block the frame: each job runs
// http_get on a thread of its own and is polled by id until its bytes are
// taken. Also the hand-over of web addresses to the desktop's browser.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace y3d::net {

// Job states; 0 answers for an id that is unknown or already taken.
constexpr int32_t FETCH_PENDING = 1;
constexpr int32_t FETCH_DONE = 2;
constexpr int32_t FETCH_FAILED = 3;

// Finished jobs nobody took are kept up to this many; beyond it the oldest
// of them is dropped.
constexpr size_t FETCH_JOBS_KEPT = 128;

// url: an absolute "http://" or "https://" address. Returns the new job's id
// (the first is 1; ids are never reused) at once.
int32_t start_fetch_job(const std::string& url);
int32_t fetch_job_state(int32_t id);
// For a finished job: its body replaces bytes, the job is removed, and the
// answer is whether it succeeded. A pending or unknown job: false, nothing
// changes.
bool take_fetch_job(int32_t id, std::vector<uint8_t>& bytes);
// Asks the desktop to open the address in the browser; false for a null or
// empty text or when the desktop could not be asked.
bool open_url(const char* text);

}  // namespace y3d::net
