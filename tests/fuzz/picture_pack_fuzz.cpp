// The picture pack reader on any bytes as a pack file: open it, then look
// up, cut parts of, read pixels and payloads of every name its blob holds
// (and a few it does not). Allocations above 128 MiB fail here instead of
// succeeding, so a size taken from the file unchecked shows as a crash.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "render/renderer.h"
#include "world/picture_pack.h"

extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=128:allocator_may_return_null=1"; }

// A back end of the least kind: it reads every pixel it is handed, takes
// BC7 and refuses ASTC, so refused pages are decoded by the reader.
namespace y3d {
static int pictures = 0;
static volatile uint8_t sink;
PICTURE_ID create_picture(int width, int height, const uint8_t* rgba) {
  if (width <= 0 || height <= 0) return -1;
  uint8_t x = 0;
  for (size_t i = 0; rgba && i < (size_t)width * (size_t)height * 4; i += 61) x ^= rgba[i];
  sink = x;
  return pictures++;
}
void free_picture(PICTURE_ID) {}
uint64_t compressed_size(int width, int height) { return (uint64_t)(width / 4) * (uint64_t)(height / 4) * 16; }
PICTURE_ID create_compressed_picture(int width, int height, int kind, const uint8_t* data, uint64_t size) {
  if (kind != 1 || !data || size != compressed_size(width, height)) return -1;
  sink = data[size - 1];
  return pictures++;
}
// Pictures made for bands: each band's bytes are read through, its last
// byte at the end of what the picture's row bytes allow.
struct BANDED {
  int id, width, height;
  bool blocks;
};
static std::vector<BANDED> banded;
PICTURE_ID create_picture_for_rows(int width, int height, int kind) {
  if (width <= 0 || height <= 0 || kind < 0 || kind > 1) return -1;
  banded.push_back({pictures, width, height, kind == 1});
  return pictures++;
}
void fill_picture_rows(PICTURE_ID id, int y, int rows, const uint8_t* data) {
  for (const BANDED& b : banded) {
    if (b.id != id) continue;
    if (y < 0 || rows <= 0 || y > b.height - rows) __builtin_trap();
    const size_t bytes = (size_t)b.width * (size_t)rows * (b.blocks ? 1 : 4);
    uint8_t x = data[bytes - 1];
    for (size_t i = 0; i < bytes; i += 61) x ^= data[i];
    sink = x;
    return;
  }
  __builtin_trap();
}
}  // namespace y3d

namespace {
struct INPUT {
  const uint8_t* bytes;
  size_t size;
};
bool read_input(void* argument, uint64_t offset, uint8_t* to, uint32_t length) {
  const INPUT* in = static_cast<const INPUT*>(argument);
  if (offset > in->size || length > in->size - offset) return false;
  std::memcpy(to, in->bytes + offset, length);
  return true;
}
uint32_t u32_at(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace y3d;
  INPUT in{data, size};
  banded.clear();
  if (!open_picture_pack(read_input, &in)) return 0;
  std::vector<std::string> names = {"", "a", "data/boxes"};
  uint64_t blob = 20 + 24ull * u32_at(data + 8) + 16ull * u32_at(data + 12), blob_size = u32_at(data + 16);
  for (uint64_t at = blob; at < blob + blob_size && at < size && names.size() < 64;) {
    std::string name((const char*)data + at, strnlen((const char*)data + at, size - at));
    at += name.size() + 1;
    names.push_back(name);
  }
  for (const std::string& name : names) {
    // A frame a name: its share renewed, and a page unpacked apart taken in.
    picture_pack_frame();
    PICTURE_REF ref;
    if (find_picture(name.c_str(), &ref) != 0) {
      int w = (int)ref.size[0], h = (int)ref.size[1];
      find_picture_part(name.c_str(), w / 3, h / 3, w / 2 + 1, h / 2 + 1, &ref);
    }
    std::vector<uint8_t> out;
    int w, h;
    picture_pixels(name.c_str(), out, w, h);
    read_picture_payload(name.c_str(), out);
  }
  forget_page_pictures();
  close_picture_pack();
  return 0;
}
