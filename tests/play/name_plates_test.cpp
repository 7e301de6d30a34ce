// Name plates drawn through the real draw list with the recording back end
// (no picture pack: the frame is its thin outline), and the bars' easing on
// a frame clock the test moves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "base/settings.h"
#include "play/name_plates.h"
#include "ui/font_pack.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

constexpr float D = 3.75f;  // the plate unit at scale 1

struct BOX {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  int count = 0;
};

PLATE_LABEL label(const char* name, int level, float hp, float mhp, int kind = 2, bool hostile = false) {
  PLATE_LABEL l;
  l.name = name;
  l.level = level;
  l.hp = hp, l.mhp = mhp;
  l.kind = kind;
  l.hostile = hostile;
  l.click_id = std::string(kind == 1 ? "man:" : "mob:7:") + name;
  l.screen_x = 600, l.screen_y = 400;
  return l;
}

class NamePlates : public ::testing::Test {
 protected:
  h::UI_HARNESS ui{1280, 720};
  double now = 50;
  void SetUp() override {
    ASSERT_TRUE(ui.use_built_fonts());
    clear_plate_bars();
  }
  void TearDown() override { clear_plate_bars(); }
  void draw(const PLATE_LABEL& l) {
    ui.frame([&] { name_plates(l, now); });
  }
  // The top of the ink (the fields' inside) of the last frame's letters of
  // this colour: a letter's box holds a margin of its field above its ink.
  float ink_top_of(uint32_t rgb) const {
    int aw = 0, ah = 0;
    const uint8_t* atlas = letter_atlas_pixels(&aw, &ah);
    const COLOUR c = colour_hex(rgb, 1);
    float top = 1e9f;
    for (size_t i = 0; atlas && i + 5 < ui.vertices.size(); i += 6) {
      const FLAT_VERTEX& a = ui.vertices[i];
      const FLAT_VERTEX& b = ui.vertices[i + 2];
      if (a.place[2] != FLAT_LETTER || std::fabs(a.tint[0] - c.r) > 0.004f || std::fabs(a.tint[1] - c.g) > 0.004f ||
          std::fabs(a.tint[2] - c.b) > 0.004f)
        continue;
      const int x0 = (int)std::lround(a.texture[0] * aw), x1 = (int)std::lround(b.texture[0] * aw);
      const int y0 = (int)std::lround(a.texture[1] * ah), y1 = (int)std::lround(b.texture[1] * ah);
      const float py0 = (1 - a.place[1]) / 2 * ui.height, py1 = (1 - b.place[1]) / 2 * ui.height;
      for (int y = y0; y < y1 && py0 + (float)(y - y0) * (py1 - py0) / (float)(y1 - y0) < top; y++)
        for (int x = x0; x < x1; x++)
          if (atlas[((size_t)y * aw + (size_t)x) * 4] >= 128) {
            top = py0 + (float)(y - y0) * (py1 - py0) / (float)(y1 - y0);
            break;
          }
    }
    return top;
  }
  // The pixel box of the last frame's vertices of this colour and alpha.
  BOX box_of(uint32_t rgb, float alpha = 1) const {
    const COLOUR c = colour_hex(rgb, alpha);
    BOX b;
    for (const FLAT_VERTEX& v : ui.vertices) {
      if (std::fabs(v.tint[0] - c.r) > 0.004f || std::fabs(v.tint[1] - c.g) > 0.004f ||
          std::fabs(v.tint[2] - c.b) > 0.004f || std::fabs(v.see_through - c.a) > 0.004f)
        continue;
      const float x = (v.place[0] + 1) / 2 * 1280, y = (1 - v.place[1]) / 2 * 720;
      b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
      b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
      b.count++;
    }
    return b;
  }
};

TEST_F(NamePlates, VariantsSizeTheFrame) {
  const float s = 4.6f * D;
  const int title = font_index("title");
  const float short_line = measure_text(title, "Ox", 6.216f * D) + 2.5f * D + measure_text(title, "Lv 3", 4.292f * D);
  const std::string long_name = "Bartholomew the Unhurried";
  const float long_line =
      measure_text(title, long_name.c_str(), 6.216f * D) + 2.5f * D + measure_text(title, "Lv 3", 4.292f * D);
  ASSERT_LT(short_line + 6 * D, 28 * D);
  ASSERT_GT(long_line + 6 * D, 28 * D);
  const struct {
    const char* style;
    const char* name;
    float width, height;
  } cases[] = {
      {"slim_vine", "Ox", 50 * D, s},
      {"", "Ox", 50 * D, s},
      {"ivy", "Ox", 50 * D, s},
      {"leaf_face", "Ox", 50 * D, s},
      {"slim_vine_notch", "Ox", 50 * D, s},
      {"slim_vine_split", "Ox", 54 * D, s},
      {"slim_vine_name", "Ox", 28 * D, 4.0f * D},
      {"slim_vine_name", long_name.c_str(), long_line + 6 * D, 4.0f * D},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    ASSERT_TRUE(set_setting_text("plate_style", c.style));
    draw(label(c.name, 3, 10, 10));
    const BOX frame = box_of(0x6FCF9C, 0.8f);
    ASSERT_GT(frame.count, 0);
    // The outline lies 0.065 s inside the plate on each side and is 0.87 s high.
    EXPECT_NEAR(frame.x1 - frame.x0, c.width - 0.13f * c.height, 0.6f);
    EXPECT_NEAR((frame.x0 + frame.x1) / 2, 600, 0.6f);
    EXPECT_NEAR(frame.y1 - frame.y0, 0.87f * c.height, 0.6f);
    EXPECT_NEAR(frame.y0, 400 - 3 * D - c.height + 0.065f * c.height, 0.6f);
    // Nine dark marks only in the notched bar.
    const BOX notches = box_of(0x040E09, 0.8f);
    EXPECT_EQ(notches.count > 0, std::string(c.style) == "slim_vine_notch");
  }
}

TEST_F(NamePlates, TextPlacesAndLevel) {
  const int title = font_index("title");
  const float name_size = 5.624f * D, level_size = 4.292f * D;
  const float wn = measure_text(title, "Grey Wolf", name_size), wl = measure_text(title, "Lv 12", level_size);
  const float ty = 400 - 3 * D - 4.6f * D - 4.4f * D;

  // Centred together; the level beside the name after the gap; the text's
  // top 0.72 size above the baseline, its letters' ink below that.
  draw(label("Grey Wolf", 12, 5, 10));
  BOX name = box_of(0xE4E8DC), level = box_of(0xE6C675);
  ASSERT_GT(name.count, 0);
  ASSERT_GT(level.count, 0);
  const BOX with_level = name;
  EXPECT_NEAR(level.x0 - name.x0, wn + 2.5f * D, 3);
  EXPECT_GE(ink_top_of(0xE4E8DC), ty - 0.72f * name_size - 1);
  EXPECT_LT(name.y0, ty);

  // The outline draws each text eight times more in the dark colour.
  const BOX outline = box_of(0x060E0A, 0.9f);
  const BOX all_text = box_of(0xE4E8DC);
  EXPECT_EQ(outline.count, 8 * (all_text.count + level.count));

  // Level 0: no level and no gap, the name alone centred.
  draw(label("Grey Wolf", 0, 5, 10));
  name = box_of(0xE4E8DC);
  EXPECT_EQ(box_of(0xE6C675).count, 0);
  EXPECT_NEAR(name.x0 - with_level.x0, (2.5f * D + wl) / 2, 0.6f);

  // "split": the name at the bar's left end, the level flush with its right.
  ASSERT_TRUE(set_setting_text("plate_style", "slim_vine_split"));
  draw(label("Grey Wolf", 12, 5, 10));
  const float u = 4.6f * D / 30, bx = 600 - 27 * D + 22 * u, bw = 54 * D - 44 * u;
  EXPECT_NEAR(box_of(0xE4E8DC).x0 - with_level.x0, bx - (600 - (wn + 2.5f * D + wl) / 2), 0.6f);
  EXPECT_NEAR(box_of(0xE6C675).x0 - level.x0, bx + bw - wl - (600 - (wn + 2.5f * D + wl) / 2 + wn + 2.5f * D), 0.6f);
  reset_settings();

  // A larger label size doubles the text, never the frame.
  ASSERT_TRUE(set_setting_number("label_size", 200));
  draw(label("Grey Wolf", 12, 5, 10));
  const BOX big = box_of(0xE4E8DC), frame = box_of(0x6FCF9C, 0.8f);
  EXPECT_NEAR(big.x1 - big.x0, 2 * (name.x1 - name.x0), 4);
  EXPECT_NEAR(frame.x1 - frame.x0, 50 * D - 0.13f * 4.6f * D, 0.6f);
}

TEST_F(NamePlates, PalettesShapesAndColours) {
  const struct {
    const char* what;
    PLATE_LABEL label;
    uint32_t bar_dark, name, level, shape;
  } cases[] = {
      {"hostile at full health", label("Wolf", 2, 10, 10, 2, true), 0x7E1C18, 0xFFC0B0, 0xFFB070, 0xFF5A4A},
      {"a creature at 0.6", label("Hare", 2, 6, 10), 0x1B7D44, 0xE4E8DC, 0xE6C675, 0xFFD070},
      {"a creature at 0.5", label("Hare", 2, 5, 10), 0x8A6418, 0xE4E8DC, 0xE6C675, 0xFFD070},
      {"a creature at 0.25", label("Hare", 2, 2.5f, 10), 0x86201C, 0xE4E8DC, 0xE6C675, 0xFFD070},
      {"a person", label("Tobin", 4, 8, 10, 1), 0x1B7D44, 0xF2F4EC, 0xE6C675, 0xA0FFB0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clear_plate_bars();
    draw(c.label);
    EXPECT_TRUE(ui.drew_colour(c.bar_dark));
    EXPECT_GT(box_of(c.name).count, 0);
    EXPECT_GT(box_of(c.level).count, 0);
    EXPECT_FALSE(ui.drew_colour(c.shape)) << "shapes are off by default";
    ASSERT_TRUE(set_setting_number("shapes", 1));
    draw(c.label);
    // An 8 x 8 shape of d-sized cells on its dark backing.
    const BOX shape = box_of(c.shape), backing = box_of(0x0E0A16, 0.85f);
    EXPECT_GT(shape.count, 0);
    EXPECT_NEAR(backing.x1 - backing.x0, 10 * D, 0.01f);
    EXPECT_GE(shape.x0, backing.x0 + D - 0.01f);
    EXPECT_LE(shape.x1, backing.x1 - D + 0.01f);
    reset_settings();
  }
}

TEST_F(NamePlates, BarsTrailsAndThinBars) {
  // No maximum health: no frame, no bar, the name where the frame would
  // put it.
  draw(label("Tobin", 4, 0, 0, 1));
  const float name_top = box_of(0xF2F4EC).y0;
  EXPECT_EQ(box_of(0x6FCF9C, 0.8f).count, 0);
  EXPECT_FALSE(ui.drew_colour(0x040E09, 0.9f));
  draw(label("Tobin", 4, 8, 10, 1));
  EXPECT_NEAR(box_of(0xF2F4EC).y0, name_top, 0.01f);

  // Spirit and stamina raise the plate by 4.2 d; each drops with its
  // maximum, whatever the settings.
  PLATE_LABEL l = label("Tobin", 4, 8, 10, 1);
  l.spirit = 3, l.spirit_max = 6, l.stamina = 6, l.stamina_max = 6;
  draw(l);
  EXPECT_NEAR(box_of(0xF2F4EC).y0, name_top - 4.2f * D, 0.6f);
  // The bars' top colour: the average of the palette's light and mid.
  const BOX spirit = box_of(0x81B5EF), stamina = box_of(0xF8E75F), frame = box_of(0x6FCF9C, 0.8f);
  ASSERT_GT(spirit.count, 0);
  ASSERT_GT(stamina.count, 0);
  const float plate_bottom = frame.y0 - 0.065f * 4.6f * D + 4.6f * D;
  EXPECT_NEAR(spirit.y0, plate_bottom + 0.4f * D, 0.6f);
  EXPECT_NEAR(stamina.y0, spirit.y0 + 2.1f * D, 0.6f);
  ASSERT_TRUE(set_setting_number("plate_stamina", 0));
  draw(l);
  EXPECT_FALSE(ui.drew_colour(0xA08A08));
  EXPECT_NEAR(box_of(0xF2F4EC).y0, name_top - 2.1f * D, 0.6f);
  reset_settings();
  l.spirit_max = 0;
  draw(l);
  EXPECT_FALSE(ui.drew_colour(0x22508A));

  // A sliver of health still shows a round dot as wide as the bar is high;
  // none at 0, where only the track and the trail stay.
  const float u = 4.6f * D / 30, bar_h = 14 * u;
  draw(label("Hare", 2, 0.001f, 10));
  const BOX dot = box_of(0x86201C);
  EXPECT_NEAR(dot.x1 - dot.x0, bar_h, 0.01f);
  draw(label("Vole", 2, 10, 10));
  now += 0.1;  // the fast bar closes the whole gap, the trail 16% of it
  draw(label("Vole", 2, 0, 10));
  EXPECT_FALSE(ui.drew_colour(0x86201C));
  EXPECT_TRUE(ui.drew_colour(0x040E09, 0.9f));
  const BOX trail = box_of(0xFFECBE, 0.55f);
  EXPECT_NEAR(trail.x1 - trail.x0, 0.84f * (50 * D - 44 * u), 0.6f) << "the trail still falls";
}

TEST(NamePlateEasing, FallsRisesAndForgets) {
  clear_plate_bars();
  // Health falls from 1.0 to 0.5 at 60 frames a second.
  double now = 10;
  EXPECT_EQ(ease_plate_value("mob:1:W:hp", true, 1, now), 1) << "first sight shows the true value";
  EXPECT_EQ(ease_plate_value("mob:1:W:hp_slow", false, 1, now), 1);
  float fast = 1, slow = 1;
  const struct {
    int frame;
    float fast, slow;
  } marks[] = {{1, 0.9167f, 0.9867f}, {10, 0.5808f, 0.8816f}, {30, 0.5021f, 0.7222f}, {40, 0.5f, 0.6696f}, {60, 0.5f, 0.5988f}};
  int frame = 0;
  for (const auto& m : marks) {
    for (; frame < m.frame; frame++) {
      now += 1.0 / 60;
      fast = ease_plate_value("mob:1:W:hp", true, 0.5f, now);
      slow = ease_plate_value("mob:1:W:hp_slow", false, 0.5f, now);
    }
    EXPECT_NEAR(fast, m.fast, 0.002f) << "frame " << m.frame;
    EXPECT_NEAR(slow, m.slow, 0.002f) << "frame " << m.frame;
  }
  // A rise moves both at the fast rate.
  now += 1.0 / 60;
  EXPECT_NEAR(ease_plate_value("mob:1:W:hp", true, 1, now), fast + (1 - fast) / 6, 0.001f);
  EXPECT_NEAR(ease_plate_value("mob:1:W:hp_slow", false, 1, now), slow + (1 - slow) / 6, 0.001f);

  // A frame of half a second counts as 0.1 s: the fast bar closes the gap,
  // the trail 16% of it.
  clear_plate_bars();
  ease_plate_value("a", true, 1, 0);
  ease_plate_value("b", false, 1, 0);
  EXPECT_EQ(ease_plate_value("a", true, 0, 0.5), 0);
  EXPECT_NEAR(ease_plate_value("b", false, 0, 0.5), 0.84f, 0.001f);

  // Seen again within a minute: the remembered value, one capped step on.
  clear_plate_bars();
  ease_plate_value("mob:2:X:hp", true, 1, 100);
  EXPECT_NEAR(ease_plate_value("mob:2:X:hp", true, 0, 130), 0, 0.001f);
  ease_plate_value("mob:2:X:hp_slow", false, 1, 100);
  EXPECT_NEAR(ease_plate_value("mob:2:X:hp_slow", false, 0, 159), 0.84f, 0.001f);
  // Not updated for over a minute: forgotten, it starts at its true value
  // like a new one, and so does every other key idle that long.
  ease_plate_value("mob:3:Y:hp", true, 1, 100);
  ease_plate_value("mob:4:Z:hp", true, 1, 100);
  EXPECT_EQ(ease_plate_value("mob:3:Y:hp", true, 0.25f, 161), 0.25f);
  EXPECT_EQ(ease_plate_value("mob:4:Z:hp", true, 0.5f, 175), 0.5f);

  // A new session starts every bar anew.
  ease_plate_value("mob:5:Q:hp", true, 1, 200);
  clear_plate_bars();
  EXPECT_EQ(ease_plate_value("mob:5:Q:hp", true, 0.3f, 200.1), 0.3f);
}

}  // namespace
