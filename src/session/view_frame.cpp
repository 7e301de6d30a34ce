#include "session/world_store.h"

#include <cstring>

namespace y3d {
namespace {

uint32_t read_u32(const uint8_t* p) {
  return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

uint64_t round4(uint64_t n) { return (n + 3) & ~(uint64_t)3; }

uint64_t square_side(uint64_t n) {
  uint64_t s = 0;
  while ((s + 1) * (s + 1) <= n) s++;
  return s;
}

// A grid block becomes an array of row texts appended to the head object;
// a member of that name in the head itself is found first and wins.
void append_grid(json::VALUE& head, const char* name, const uint8_t* bytes, uint64_t count) {
  if (head.kind != 5) return;
  uint64_t n = square_side(count);
  json::VALUE texts;
  texts.kind = 4;
  texts.items.resize((size_t)n);
  for (uint64_t i = 0; i < n; i++) {
    texts.items[(size_t)i].kind = 3;
    texts.items[(size_t)i].text_value.assign((const char*)bytes + i * n, (size_t)n);
  }
  head.names.emplace_back(name);
  head.items.push_back(std::move(texts));
}

}  // namespace

int read_view_frame(const uint8_t* bytes, size_t length) {
  if (!bytes || length < 2 || bytes[0] != 1 || bytes[1] != 4) return 0;
  if (length < 8) return 4;
  // Every size from the frame is checked in 64 bits against what arrived.
  uint64_t size = length;
  uint64_t head_length = read_u32(bytes + 4);
  if (8 + head_length > size) return 4;
  json::VALUE head;
  if (!json::parse((const char*)bytes + 8, (size_t)head_length, head)) return 4;
  VIEW_INPUT input;
  input.view = &head;
  int count = bytes[2];
  uint64_t at = round4(8 + head_length);
  for (int b = 0; b < count; b++) {
    if (at > size || size - at < 8) return 4;
    uint8_t id = bytes[at], type = bytes[at + 1];
    uint64_t elements = read_u32(bytes + at + 4);
    uint64_t element_bytes = type == 1 ? elements : elements * 2;
    if (size - at - 8 < element_bytes) return 4;
    const uint8_t* data = bytes + at + 8;
    if (id >= 1 && id <= 10 && type != 1) {
      std::vector<int32_t>& list = input.lists[id];
      list.resize((size_t)elements);
      for (uint64_t i = 0; i < elements; i++) list[(size_t)i] = (int16_t)(data[2 * i] | (data[2 * i + 1] << 8));
      input.supplied[id] = true;
    } else if ((id == 11 || id == 12) && type == 1) {
      append_grid(head, id == 11 ? "rows" : "heights", data, elements);
    }
    at += 8 + round4(element_bytes);
  }
  return read_mini_view(input);
}

}  // namespace y3d
