// The launcher's page messages: JSON texts that the driver's worker threads
// post for the window, through one mutex-guarded queue that the main thread
// takes whole once a pass. The messages never leave the process, so they
// are written by concatenation with their own escaping rule.
#pragma once
#include <cstdint>
#include <deque>
#include <string>

namespace y3d::launcher {

// A backslash before '"' and '\\'; bytes below 0x20 become spaces; every
// other byte, UTF-8 included, is copied.
std::string page_escape(const std::string& text);

std::string hello_message(const char* version, bool keeps_passwords);
// body is the site's answer as received: kept when it begins with '{',
// "null" otherwise.
std::string status_message(const std::string& body);
// Empty when the body does not begin with '[' (nothing is to be posted).
std::string notes_message(const std::string& body);
std::string build_message(const std::string& version);
// word is one of the fixed state words and is not escaped.
std::string state_message(const char* word, const std::string& doing, uint64_t done, uint64_t total);

// Any thread. The queue and its mutex are never freed, so a detached thread
// may post while the process ends.
void post_to_page(const std::string& text);
void post_state(const char* word, const std::string& doing, uint64_t done, uint64_t total);
// Main thread: every waiting text, oldest first; the queue is left empty.
std::deque<std::string> take_page_messages();

}  // namespace y3d::launcher
