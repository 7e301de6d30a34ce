// A picture pack in memory for the door screens' tests: a 300 x 300 sheet
// "players/humans_neutral/sheet" whose every 50-pixel frame has its own
// colour, and no look layers, so only the base frame draws.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "picture_pack_maker.h"
#include "world/picture_pack.h"

namespace y3d::test {

// Frame n's colour, 0xRRGGBB; every frame of the sheet differs.
inline uint32_t frame_colour(int n) {
  return (uint32_t)(40 + 6 * n) << 16 | (uint32_t)(230 - 5 * n) << 8 | (uint32_t)(20 + (n * 37) % 200);
}

inline NAMED_PICTURE coloured_sheet(const std::string& name) {
  NAMED_PICTURE p{name, 300, 300, {}};
  for (int y = 0; y < 300; y++)
    for (int x = 0; x < 300; x++) {
      const uint32_t c = frame_colour(x / 50 + 6 * (y / 50));
      p.rgba.insert(p.rgba.end(), {(uint8_t)(c >> 16), (uint8_t)(c >> 8), (uint8_t)c, 255});
    }
  return p;
}

struct DOOR_PACK {
  std::vector<uint8_t> bytes;
};

inline bool read_door_pack(void* a, uint64_t offset, uint8_t* to, uint32_t length) {
  auto* m = static_cast<DOOR_PACK*>(a);
  if (offset > m->bytes.size() || length > m->bytes.size() - offset) return false;
  std::memcpy(to, m->bytes.data() + offset, length);
  return true;
}

// Opens a pack of these sheets (the humans' one first); the pack must
// outlive its use.
inline bool open_door_pack(DOOR_PACK& pack, const std::vector<std::string>& more_sheets = {}) {
  std::vector<NAMED_PICTURE> pictures = {coloured_sheet("players/humans_neutral/sheet")};
  for (const std::string& name : more_sheets) pictures.push_back(coloured_sheet(name));
  pack.bytes = write_picture_pack(lay_out_pictures(pictures, 1024, 0, 256)).bytes;
  return open_picture_pack(read_door_pack, &pack);
}

}  // namespace y3d::test
