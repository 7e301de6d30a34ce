#include "net/websocket.h"

#include <cstring>
#include <random>

namespace y3d::net {

// ---- Address ----

bool parse_ws_address(const char* text, WS_ADDRESS& address) {
  std::memset(&address, 0, sizeof address);
  if (!text) return false;
  const char* p = text;
  if (std::strncmp(p, "wss://", 6) == 0) {
    address.tls = true;
    address.port = 443;
    p += 6;
  } else if (std::strncmp(p, "ws://", 5) == 0) {
    address.port = 80;
    p += 5;
  } else {
    return false;
  }
  // Spaces and control bytes would end up inside the request's lines and
  // could add headers of their own; no valid address holds them.
  for (const char* c = p; *c; ++c) {
    unsigned char b = static_cast<unsigned char>(*c);
    if (b <= 0x20 || b == 0x7f) return false;
  }
  size_t host_length = std::strcspn(p, ":/?");
  if (host_length < 1 || host_length > 255) return false;
  std::memcpy(address.host, p, host_length);
  p += host_length;
  if (*p == ':') {
    ++p;
    long port = 0;
    while (*p >= '0' && *p <= '9') {
      if (port <= 65535) port = port * 10 + (*p - '0');
      ++p;
    }
    if (port < 1 || port > 65535) return false;
    address.port = static_cast<int32_t>(port);
    p += std::strcspn(p, "/?");
  }
  size_t rest = std::strlen(p);
  size_t lead = (*p == '/') ? 0 : 1;
  if (rest + lead > 1023) return false;
  address.path[0] = '/';
  std::memcpy(address.path + lead, p, rest);
  return true;
}

// ---- Randomness, base64, SHA-1 ----

void random_bytes(uint8_t* buffer, size_t count) {
  // Never destroyed: the line thread may still draw while the process ends.
  static std::random_device* device = new std::random_device();
  for (size_t i = 0; i < count; ++i) buffer[i] = static_cast<uint8_t>((*device)() & 0xff);
}

std::string base64(const uint8_t* bytes, size_t count) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((count + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= count; i += 3) {
    uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63];
    out += alphabet[v & 63];
  }
  if (count - i == 1) {
    uint32_t v = uint32_t(bytes[i]) << 16;
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += "==";
  } else if (count - i == 2) {
    uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8);
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

namespace {

uint32_t rotate_left(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

void sha1_block(uint32_t h[5], const uint8_t* block) {
  uint32_t w[80];
  for (int t = 0; t < 16; ++t)
    w[t] = (uint32_t(block[4 * t]) << 24) | (uint32_t(block[4 * t + 1]) << 16) |
           (uint32_t(block[4 * t + 2]) << 8) | block[4 * t + 3];
  for (int t = 16; t < 80; ++t) w[t] = rotate_left(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
  uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
  for (int t = 0; t < 80; ++t) {
    uint32_t f, k;
    if (t < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (t < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (t < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    uint32_t temp = rotate_left(a, 5) + f + e + k + w[t];
    e = d;
    d = c;
    c = rotate_left(b, 30);
    b = a;
    a = temp;
  }
  h[0] += a;
  h[1] += b;
  h[2] += c;
  h[3] += d;
  h[4] += e;
}

}  // namespace

void sha1(const uint8_t* data, size_t length, uint8_t digest[20]) {
  uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  size_t full = length / 64 * 64;
  for (size_t i = 0; i < full; i += 64) sha1_block(h, data + i);
  uint8_t tail[128] = {};
  size_t left = length - full;
  if (left) std::memcpy(tail, data + full, left);
  tail[left] = 0x80;
  size_t tail_length = left + 1 + 8 <= 64 ? 64 : 128;
  uint64_t bits = uint64_t(length) * 8;
  for (int i = 0; i < 8; ++i) tail[tail_length - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
  for (size_t i = 0; i < tail_length; i += 64) sha1_block(h, tail + i);
  for (int i = 0; i < 5; ++i) {
    digest[4 * i] = static_cast<uint8_t>(h[i] >> 24);
    digest[4 * i + 1] = static_cast<uint8_t>(h[i] >> 16);
    digest[4 * i + 2] = static_cast<uint8_t>(h[i] >> 8);
    digest[4 * i + 3] = static_cast<uint8_t>(h[i]);
  }
}

// ---- Opening handshake ----

std::string make_ws_key() {
  uint8_t raw[16];
  random_bytes(raw, sizeof raw);
  return base64(raw, sizeof raw);
}

std::string ws_accept(const std::string& key) {
  std::string text = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  uint8_t digest[20];
  sha1(reinterpret_cast<const uint8_t*>(text.data()), text.size(), digest);
  return base64(digest, sizeof digest);
}

std::string ws_request(const WS_ADDRESS& address, const std::string& key) {
  std::string text = "GET ";
  text += address.path;
  text += " HTTP/1.1\r\nHost: ";
  text += address.host;
  if (address.port != (address.tls ? 443 : 80)) {
    text += ':';
    text += std::to_string(address.port);
  }
  text += "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: ";
  text += key;
  text += "\r\nSec-WebSocket-Version: 13\r\nUser-Agent: Yorvane\r\n\r\n";
  return text;
}

bool check_ws_response(const std::string& head, const std::string& key) {
  if (head.compare(0, 5, "HTTP/") != 0) return false;
  size_t space = head.find(' ');
  if (space == std::string::npos || head.compare(space + 1, 3, "101") != 0 || head.size() < space + 4)
    return false;
  static const char name[] = "sec-websocket-accept";
  std::string value;
  size_t line = head.find("\r\n");
  while (line != std::string::npos && line + 2 < head.size()) {
    line += 2;
    size_t end = head.find("\r\n", line);
    if (end == std::string::npos) end = head.size();
    bool match = end - line >= 21 && head[line + 20] == ':';
    for (size_t i = 0; match && i < 20; ++i) {
      char c = head[line + i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      match = c == name[i];
    }
    if (match) {
      size_t first = line + 21, last = end;
      while (first < last && head[first] == ' ') ++first;
      while (last > first && head[last - 1] == ' ') --last;
      value = head.substr(first, last - first);
      break;
    }
    line = end;
  }
  return !value.empty() && value == ws_accept(key);
}

long find_ws_head_end(const WS_BUFFER& buffer) {
  const uint8_t* p = buffer.bytes.data() + buffer.start;
  size_t n = buffer.bytes.size() - buffer.start;
  for (size_t i = 0; i + 4 <= n; ++i)
    if (p[i] == '\r' && p[i + 1] == '\n' && p[i + 2] == '\r' && p[i + 3] == '\n') return static_cast<long>(i + 2);
  return -1;
}

// ---- Frames ----

void write_ws_frame(std::vector<uint8_t>& buffer, int opcode, const void* data, size_t length) {
  uint8_t head[14];
  size_t n = 0;
  head[n++] = static_cast<uint8_t>(0x80 | (opcode & 0x0f));
  if (length <= 125) {
    head[n++] = static_cast<uint8_t>(0x80 | length);
  } else if (length <= 65535) {
    head[n++] = 0x80 | 126;
    head[n++] = static_cast<uint8_t>(length >> 8);
    head[n++] = static_cast<uint8_t>(length);
  } else {
    head[n++] = 0x80 | 127;
    for (int i = 7; i >= 0; --i) head[n++] = static_cast<uint8_t>(uint64_t(length) >> (8 * i));
  }
  uint8_t* mask = head + n;
  random_bytes(mask, 4);
  n += 4;
  size_t at = buffer.size();
  buffer.resize(at + n + length);
  uint8_t* out = buffer.data() + at;
  std::memcpy(out, head, n);
  out += n;
  const uint8_t* in = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < length; ++i) out[i] = in[i] ^ mask[i & 3];
}

int read_ws_frame(WS_BUFFER& buffer, WS_FRAME& frame) {
  const uint8_t* p = buffer.bytes.data() + buffer.start;
  uint64_t available = buffer.bytes.size() - buffer.start;
  if (available < 2) return 0;
  uint64_t length = p[1] & 0x7f;
  // Control frames carry at most 125 bytes: a larger ping is no ping, and
  // its pong would be as large.
  if ((p[0] & 0x08) && length > 125) return -1;
  uint64_t header = 2;
  if (length == 126) {
    if (available < 4) return 0;
    length = (uint64_t(p[2]) << 8) | p[3];
    header = 4;
  } else if (length == 127) {
    if (available < 10) return 0;
    length = 0;
    for (int i = 0; i < 8; ++i) length = (length << 8) | p[2 + i];
    if (length > WS_MAX_PAYLOAD) return -1;
    header = 10;
  }
  if (p[0] & 0x70) return -1;
  bool masked = (p[1] & 0x80) != 0;
  const uint8_t* mask = p + header;
  if (masked) header += 4;
  if (available < header + length) return 0;
  frame.opcode = p[0] & 0x0f;
  frame.fin = (p[0] & 0x80) != 0;
  const uint8_t* payload = p + header;
  frame.payload.assign(payload, payload + length);
  if (masked)
    for (uint64_t i = 0; i < length; ++i) frame.payload[i] ^= mask[i & 3];
  buffer.start += header + length;
  if (buffer.start == buffer.bytes.size()) {
    buffer.bytes.clear();
    buffer.start = 0;
  }
  return 1;
}

void compact_ws_buffer(WS_BUFFER& buffer) {
  if (buffer.start == 0) return;
  buffer.bytes.erase(buffer.bytes.begin(), buffer.bytes.begin() + static_cast<long>(buffer.start));
  buffer.start = 0;
}

// ---- Frames to messages ----

WS_STEP apply_ws_frame(WS_ASSEMBLY& assembly, WS_FRAME& frame, std::vector<uint8_t>& replies) {
  switch (frame.opcode) {
    case 1:
    case 2:
      // A new data frame replaces a message still under way.
      assembly.under_way = true;
      assembly.kind = frame.opcode == 1 ? 1 : 0;
      assembly.bytes.swap(frame.payload);
      return frame.fin ? WS_STEP_MESSAGE : WS_STEP_NOTHING;
    case 0:
      if (!assembly.under_way) return WS_STEP_BROKEN;
      // Each frame is bounded; the joined message must be too, or a world
      // could fill memory by never ending a message.
      if (uint64_t(assembly.bytes.size()) + frame.payload.size() > WS_MAX_PAYLOAD) return WS_STEP_BROKEN;
      assembly.bytes.insert(assembly.bytes.end(), frame.payload.begin(), frame.payload.end());
      return frame.fin ? WS_STEP_MESSAGE : WS_STEP_NOTHING;
    case 8:
      write_ws_frame(replies, 8, frame.payload.data(), frame.payload.size() >= 2 ? 2 : 0);
      return WS_STEP_CLOSED;
    case 9:
      write_ws_frame(replies, 10, frame.payload.data(), frame.payload.size());
      return WS_STEP_REPLY;
    case 10:
      return WS_STEP_NOTHING;
    default:
      return WS_STEP_BROKEN;
  }
}

void finish_ws_message(WS_ASSEMBLY& assembly) {
  assembly.under_way = false;
  assembly.kind = 0;
  assembly.bytes.clear();
}

}  // namespace y3d::net
