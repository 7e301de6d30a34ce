// libFuzzer target: any bytes from the world, in any split, through the frame
// decoder and the frame-to-message rules, plus the answer check and the
// address parser.
#include "net/websocket.h"

#include <cstdlib>
#include <cstring>
#include <string>

using namespace y3d::net;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks how the rest arrives: in reads of 1 to 256 bytes.
  size_t piece = size_t(data[0]) + 1;
  ++data;
  --size;

  WS_BUFFER in;
  WS_ASSEMBLY assembly;
  WS_FRAME frame;
  std::vector<uint8_t> replies;
  bool ended = false;
  for (size_t at = 0; at < size && !ended; at += piece) {
    size_t n = size - at < piece ? size - at : piece;
    compact_ws_buffer(in);
    in.bytes.insert(in.bytes.end(), data + at, data + at + n);
    for (;;) {
      size_t before = in.start;
      size_t held = in.bytes.size();
      int r = read_ws_frame(in, frame);
      if (r == 0) {
        if (in.start != before || in.bytes.size() != held) std::abort();  // nothing consumed
        break;
      }
      if (r < 0) {
        ended = true;
        break;
      }
      if (frame.payload.size() > WS_MAX_PAYLOAD) std::abort();
      WS_STEP step = apply_ws_frame(assembly, frame, replies);
      if (assembly.bytes.size() > WS_MAX_PAYLOAD) std::abort();
      if (step == WS_STEP_MESSAGE) finish_ws_message(assembly);
      if (step == WS_STEP_CLOSED || step == WS_STEP_BROKEN) {
        ended = true;
        break;
      }
      replies.clear();
    }
  }

  std::string text(reinterpret_cast<const char*>(data), size);
  check_ws_response(text, "dGhlIHNhbXBsZSBub25jZQ==");
  WS_ADDRESS address;
  if (parse_ws_address(text.c_str(), address)) {
    if (address.host[0] == 0 || address.path[0] != '/' || address.port < 1 || address.port > 65535) std::abort();
    if (std::strlen(address.host) > 255 || std::strlen(address.path) > 1023) std::abort();
    ws_request(address, "dGhlIHNhbXBsZSBub25jZQ==");
  }
  return 0;
}
