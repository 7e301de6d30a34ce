#include "frame/api.h"
#include "net/connection.h"
#include "voice/speech_client.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The last message taken by api_receive_line, with a NUL after its bytes.
struct RECEIVE_BUFFER {
  std::vector<char> bytes{'\0'};
  int kind = 0;
};

RECEIVE_BUFFER& receive_buffer() {
  static RECEIVE_BUFFER* buffer = new RECEIVE_BUFFER();
  return *buffer;
}

}  // namespace

extern "C" {

void api_open_line(const char* address) {
  y3d::set_tts_base(address);
  y3d::net::open_line(address ? address : "");
}

int api_line_state() { return y3d::net::line_state(); }

// The line's own copy is shared with the session, which reads it too.
const char* api_line_error() {
  static std::string kept;
  kept = y3d::net::line_error();
  return kept.c_str();
}

int api_send_line_text(const char* text) {
  if (!text) return 0;
  return y3d::net::send_line(text, std::strlen(text), true) ? 1 : 0;
}

int api_receive_line() {
  y3d::net::LINE_MESSAGE message;
  if (!y3d::net::receive_line(message)) return 0;
  RECEIVE_BUFFER& buffer = receive_buffer();
  buffer.bytes.assign(message.bytes.begin(), message.bytes.end());
  buffer.bytes.push_back('\0');
  buffer.kind = message.kind;
  return message.kind == 1 ? 1 : 2;
}

const char* api_received_text() { return receive_buffer().bytes.data(); }

int api_received_length() {
  size_t length = receive_buffer().bytes.size() - 1;
  return length > 0x7fffffff ? 0x7fffffff : static_cast<int>(length);
}

void api_close_line() { y3d::net::close_line(); }

}  // extern "C"
