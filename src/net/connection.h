// The program's one line to the world, run by a thread of its own. The main
// thread frames and queues what it sends and takes what arrived each frame.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace y3d::net {

// LINE_STATE: 0 closed, 1 opening, 2 open, 3 failed.
using LINE_STATE = int32_t;

struct LINE_MESSAGE {
  int32_t kind = 0;  // 1 text, 0 binary
  std::vector<uint8_t> bytes;
};

// The received queue keeps at most 4096 messages and at most this many
// bytes, dropping the oldest first: four of the largest messages a line
// takes, far above what ordinary play keeps waiting, yet a flood of large
// messages cannot take the memory of the machine.
constexpr size_t LINE_QUEUE_BYTES = size_t(64) << 20;

void open_line(const char* address);
void close_line();
bool send_line(const void* data, size_t length, bool text);
bool receive_line(LINE_MESSAGE& message);
// How many received messages wait to be taken.
size_t line_waiting();
LINE_STATE line_state();
const char* line_error();

// How long reaching the world may take, from open_line on: the name lookup,
// every address's connect (each still at most 10 s of it), the TLS
// handshake and the upgrade. Past it the line fails with the sentence of
// the step it was in.
constexpr int LINE_OPEN_LIMIT_MS = 30000;
// Lines opened afterwards use it; tests shorten it.
void set_line_open_limit(int milliseconds);

// How long a world may take, from the TCP connection on, to finish the TLS
// and WebSocket handshakes before the line fails as unreachable. Lines opened
// afterwards use it; tests shorten it.
void set_line_handshake_limit(int milliseconds);
// How long one write may wait for a world that does not read before the
// line breaks. Lines opened afterwards use it; tests shorten it.
void set_line_write_limit(int milliseconds);

}  // namespace y3d::net
