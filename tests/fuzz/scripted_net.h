// The world fuzz target's hold on what its stand-in line and fetches answer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// A message as the line's thread would queue it: kind 1 text, 0 binary.
void queue_world_message(int32_t kind, const uint8_t* bytes, size_t length);
size_t world_messages_waiting();
// Fetches of an address whose path ends with path get the body.
void add_http_answer(const std::string& path, const uint8_t* body, size_t length);
// A closed line, nothing queued, no answers, no jobs.
void reset_scripted_net();

}  // namespace fuzz
