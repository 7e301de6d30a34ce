// The WebSocket pieces of the world line: address parsing, the opening
// handshake, frame encoding and decoding, and the rules that turn frames into
// messages. Nothing here does input or output or takes a lock.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace y3d::net {

struct WS_ADDRESS {
  bool tls;
  char host[256];
  int32_t port;
  char path[1024];  // always begins with "/"; carries the query too
};

struct WS_FRAME {
  int opcode = 0;
  bool fin = false;
  std::vector<uint8_t> payload;  // already unmasked
};

// Received bytes; frames are consumed from `start` on so that taking many
// small frames never shifts the rest of the buffer.
struct WS_BUFFER {
  std::vector<uint8_t> bytes;
  size_t start = 0;
};

// The largest frame payload the decoder accepts, and so the largest message.
constexpr uint64_t WS_MAX_PAYLOAD = 16u * 1024 * 1024;
// An answer head that has not ended by this many bytes is refused.
constexpr size_t WS_MAX_HEAD = 16385;

bool parse_ws_address(const char* text, WS_ADDRESS& address);
void random_bytes(uint8_t* buffer, size_t count);
std::string base64(const uint8_t* bytes, size_t count);
void sha1(const uint8_t* data, size_t length, uint8_t digest[20]);
std::string make_ws_key();
std::string ws_accept(const std::string& key);
std::string ws_request(const WS_ADDRESS& address, const std::string& key);
bool check_ws_response(const std::string& head, const std::string& key);

// Where the answer's head ends in the received bytes: the length of the head
// with one "\r\n" kept (what check_ws_response takes); the blank line's
// second "\r\n" follows it. -1 while the blank line has not arrived.
long find_ws_head_end(const WS_BUFFER& buffer);

void write_ws_frame(std::vector<uint8_t>& buffer, int opcode, const void* data, size_t length);
// 1 a frame was taken, 0 not complete yet (nothing consumed), -1 broken
// (a control frame of more than 125 bytes among them).
int read_ws_frame(WS_BUFFER& buffer, WS_FRAME& frame);
// Drops the consumed bytes at the front.
void compact_ws_buffer(WS_BUFFER& buffer);

// A message being put together from frames.
struct WS_ASSEMBLY {
  bool under_way = false;
  int32_t kind = 0;  // 1 text, 0 binary
  std::vector<uint8_t> bytes;
};

enum WS_STEP {
  WS_STEP_NOTHING,   // frame absorbed (part of a message, pong)
  WS_STEP_MESSAGE,   // a message is complete: its kind and bytes are in the assembly
  WS_STEP_REPLY,     // a control frame to send back was appended to the replies
  WS_STEP_CLOSED,    // the world closed the line; the answering close was appended
  WS_STEP_BROKEN,    // protocol error
};

// Applies one frame to the assembly. After WS_STEP_MESSAGE the caller takes
// assembly.bytes and calls finish_ws_message.
WS_STEP apply_ws_frame(WS_ASSEMBLY& assembly, WS_FRAME& frame, std::vector<uint8_t>& replies);
void finish_ws_message(WS_ASSEMBLY& assembly);

}  // namespace y3d::net
