// The demo pack's emoji sheet as the picker and the text show it: each
// emoji of the set in its cell, drawn from the system's colour emoji font.
#include <gtest/gtest.h>

#include <string>

#include "demo_art.h"
#include "ui/emoji.h"

namespace {

using namespace y3d;

struct CELL_LOOK {
  int inked;              // pixels not see-through
  float red, green, blue;  // mean straight colour of those pixels
  int colours;            // distinct colours, to 1/16 a channel
};

CELL_LOOK look_of(const NAMED_PICTURE& sheet, uint32_t index) {
  CELL_LOOK look{0, 0, 0, 0, 0};
  std::vector<bool> seen(4096, false);
  const uint32_t x0 = index % 40 * 32, y0 = index / 40 * 32;
  for (uint32_t y = y0; y < y0 + 32; y++)
    for (uint32_t x = x0; x < x0 + 32; x++) {
      const uint8_t* p = &sheet.rgba[((size_t)y * sheet.width + x) * 4];
      if (p[3] < 128) continue;
      look.inked++;
      const float r = p[0] * 255.0f / p[3], g = p[1] * 255.0f / p[3], b = p[2] * 255.0f / p[3];
      look.red += r, look.green += g, look.blue += b;
      const size_t key = (size_t)r / 16 * 256 + (size_t)g / 16 * 16 + (size_t)b / 16;
      if (key < seen.size() && !seen[key]) seen[key] = true, look.colours++;
    }
  if (look.inked > 0) look.red /= look.inked, look.green /= look.inked, look.blue /= look.inked;
  return look;
}

uint32_t index_named(const char* name) {
  for (uint32_t i = 0; i < emoji_count(); i++)
    if (std::string(emoji_name(i)) == name) return i;
  ADD_FAILURE() << name << " is not in the set";
  return 0;
}

TEST(EmojiSheet, EachEmojiIsDrawnInItsOwnColoursFromTheColourFont) {
  const NAMED_PICTURE sheet = demo_emoji_sheet(DEMO_EMOJI_FONT);
  ASSERT_EQ(sheet.name, "emoji/sheet");
  ASSERT_EQ(sheet.width, 40u * 32);
  ASSERT_EQ(sheet.height, 29u * 32);
  // Every emoji of the set has a picture in its cell (the small squares and
  // diamonds of the font cover least).
  for (uint32_t i = 0; i < emoji_count(); i++)
    EXPECT_GE(look_of(sheet, i).inked, 30) << i << " " << emoji_name(i);
  // Each in the colours it is known by, drawn with shading, not flat.
  const struct {
    const char* name;
    bool (*colour)(const CELL_LOOK&);
  } cases[] = {
      {"red_apple", [](const CELL_LOOK& l) { return l.red > 1.5f * l.green && l.red > 1.5f * l.blue; }},
      {"green_apple", [](const CELL_LOOK& l) { return l.green > l.red && l.green > 1.3f * l.blue; }},
      {"snowflake", [](const CELL_LOOK& l) { return l.blue > l.red; }},
      {"sunflower", [](const CELL_LOOK& l) { return l.red > l.blue * 1.5f && l.green > l.blue * 1.2f; }},
  };
  for (const auto& c : cases) {
    const CELL_LOOK look = look_of(sheet, index_named(c.name));
    EXPECT_TRUE(c.colour(look)) << c.name << ": " << look.red << " " << look.green << " " << look.blue;
    EXPECT_GE(look.colours, 12) << c.name;
  }
  // Cells past the set stay clear.
  EXPECT_EQ(look_of(sheet, emoji_count()).inked, 0);
}

// A font that cannot be read leaves every cell clear rather than failing.
TEST(EmojiSheet, WithoutTheFontTheSheetIsClear) {
  const NAMED_PICTURE sheet = demo_emoji_sheet("/nonexistent/emoji.ttf");
  ASSERT_EQ(sheet.width, 40u * 32);
  for (uint32_t i = 0; i < emoji_count(); i += 97) EXPECT_EQ(look_of(sheet, i).inked, 0) << i;
}

}  // namespace
