// What the program's wiring hands the lower areas, seen from those areas.
#include <gtest/gtest.h>

#include "../world/pack_memory.h"
#include "frame/hooks.h"
#include "ui/emoji.h"

namespace {

using namespace y3d;

NAMED_PICTURE solid(const char* name, uint32_t w, uint32_t h) {
  return {name, w, h, std::vector<uint8_t>((size_t)w * h * 4, 255)};
}

TEST(Hooks, TheToolkitDrawsEmojiFromThePicturePacksSheet) {
  // Four cells: emoji 0, 1, 40 and 41 in rows of 40.
  PACK_MEMORY pack;
  ASSERT_TRUE(open_memory_pack(pack, {solid("emoji/sheet", 64, 64)}));
  install_hooks();
  struct {
    uint32_t index;
    int x, y;  // the cell's corner in the sheet; -1 beyond it
  } cases[] = {{0, 0, 0}, {41, 32, 32}, {40, 0, 32}, {2, -1, -1}, {80, -1, -1}};
  for (const auto& c : cases) {
    int32_t picture = -5;
    float rect[4] = {};
    PICTURE_REF cell{};
    bool in_sheet = c.x >= 0;
    EXPECT_EQ(emoji_sprite(c.index, &picture, rect), in_sheet) << c.index;
    if (!in_sheet) continue;
    ASSERT_TRUE(picture_part("emoji/sheet", c.x, c.y, 32, 32, &cell));
    EXPECT_EQ(picture, cell.picture) << c.index;
    for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ(rect[i], cell.rect[i]) << c.index << " " << i;
  }
  // Without the program's wiring the toolkit reads no pack.
  use_emoji_sheet_lookup(nullptr);
  int32_t picture = -5;
  EXPECT_FALSE(emoji_sprite(0, &picture, nullptr));
  install_hooks();
  close_memory_pack();
}

}  // namespace
