// Any byte string must decode or fail cleanly, and agree with zlib: what
// zlib decodes whole, the decoder decodes the same; what the decoder takes,
// zlib takes too, unless zlib refused a code set for leaving room in it,
// which the decoder accepts. An input whose first byte is odd is
// compressed by zlib first (at a level from that byte), so valid streams of
// every level come through as well.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "world/inflate.h"

namespace {

bool code_set_refused(const char* message) {
  return message && (!std::strcmp(message, "invalid code lengths set") ||
                     !std::strcmp(message, "invalid literal/lengths set") ||
                     !std::strcmp(message, "invalid distances set"));
}

void check_valid(const uint8_t* data, size_t size, int level) {
  std::vector<uint8_t> packed(compressBound(size));
  uLongf packed_size = packed.size();
  if (compress2(packed.data(), &packed_size, data, size, level) != Z_OK) __builtin_trap();
  std::vector<uint8_t> out(size + 1);
  if (!y3d::inflate_zlib(packed.data(), packed_size, out.data(), size)) __builtin_trap();
  if (size && std::memcmp(out.data(), data, size)) __builtin_trap();
  if (y3d::inflate_zlib(packed.data(), packed_size, out.data(), size + 1)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1) {
    check_valid(data + 1, size - 1, (data[0] >> 1) % 10);
    return 0;
  }
  const uint8_t* stream = data + 1;
  size_t length = size - 1;

  const size_t most = 1 << 20;
  static uint8_t* theirs = new uint8_t[most];
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return 0;
  z.next_in = const_cast<uint8_t*>(stream);
  z.avail_in = (uInt)length;
  z.next_out = theirs;
  z.avail_out = (uInt)most;
  int result = inflate(&z, Z_FINISH);
  size_t made = z.total_out, used = z.total_in;
  bool refused_a_set = code_set_refused(z.msg);
  inflateEnd(&z);
  if (result != Z_STREAM_END && made == most) return 0;  // more than this check holds

  std::vector<uint8_t> ours(made + 1);
  bool taken = y3d::inflate_zlib(stream, length, ours.data(), made);
  if (result == Z_STREAM_END) {
    bool whole = used == length;
    if (whole && (!taken || (made && std::memcmp(ours.data(), theirs, made)))) __builtin_trap();
    if (!whole && taken) __builtin_trap();  // bytes after the trailer
  } else if (taken && !refused_a_set) {
    __builtin_trap();
  }
  return 0;
}
