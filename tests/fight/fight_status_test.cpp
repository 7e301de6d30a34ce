// Status effects in a fight through the real toolkit: the strip's folding,
// its chips and groups as assistive technology names them, dead fighters,
// the cards' fallbacks, the icons over a fighter, and the detail bubble's
// side and pin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "fight/fight_status.h"
#include "ui/ui_access.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

FIGHTER with_status(const char* id, std::vector<std::string> status) {
  FIGHTER f;
  f.id = id;
  f.name = id;
  f.alive = true;
  f.status = std::move(status);
  return f;
}

class FightStatus : public ::testing::Test {
 protected:
  h::UI_HARNESS ui{1280, 720};
  void SetUp() override {
    ASSERT_TRUE(ui.use_built_fonts());
    ui.frame([] { draw_status_detail(); });  // no pin from an earlier test
  }
  // The strip inside a column of the given width, its top at y.
  void strip(const FIGHTER& f, float width, float y, bool detail = true) {
    ui.frame([&] {
      STYLE s;
      s.width = size_fixed(width);
      s.floating = 1;
      s.float_in_view = 1;
      s.offset_x = 300;
      s.offset_y = y;
      ui_open(ui_id("column"), &s);
      draw_status_strip(f, width);
      ui_close();
      if (detail) draw_status_detail();
    });
  }
};

TEST_F(FightStatus, FoldingAsATable) {
  const struct {
    int buffs, debuffs;
    float width;
    bool fold_buffs, fold_debuffs;
  } cases[] = {
      {9, 0, 206, false, false},  // 196 + 6 fits
      {9, 0, 202, false, false},  // exactly fits
      {9, 0, 200, true, false},
      {3, 5, 170, false, true},  // the larger group folds
      {4, 4, 170, true, false},  // a tie folds the buffs
      {12, 11, 100, true, true},
      {0, 0, 0, true, true},  // nothing to show: the caller draws nothing
  };
  for (const auto& c : cases) {
    bool b = false, d = false;
    status_folds(c.buffs, c.debuffs, c.width, b, d);
    EXPECT_EQ(b, c.fold_buffs) << c.buffs << " " << c.debuffs << " " << c.width;
    EXPECT_EQ(d, c.fold_debuffs) << c.buffs << " " << c.debuffs << " " << c.width;
  }
  EXPECT_EQ(status_effect_count(), 46);
  EXPECT_EQ(find_status_effect("stun")->buff, 0);
  EXPECT_EQ(find_status_effect("afk")->buff, 1);
  EXPECT_EQ(find_status_effect("Stun"), nullptr) << "ids are compared exactly";
}

TEST_F(FightStatus, ChipsGroupsAndDeadFighters) {
  const UI_ID s = ui_id("status_strip_m1");
  strip(with_status("m1", {"stun", "haste", "no_such_effect", "stun"}), 200, 100);
  EXPECT_EQ(h::access_with_id(ui_id_mix(s, 500)).name, "Stunned. In this fight");
  EXPECT_EQ(h::access_with_id(ui_id_mix(s, 501)).name, "Stunned. In this fight");
  EXPECT_EQ(h::access_with_id(ui_id_mix(s, 0)).name, "Hasted. In this fight");
  EXPECT_EQ(h::access_with_id(ui_id_mix(s, 502)).role, 0) << "the unknown id is skipped";
  EXPECT_EQ(h::access_with_id(ui_id_mix(s, 0)).role, ROLE_BUTTON);
  // Buffs on the left, debuffs at the right end.
  EXPECT_LT(h::rect(ui_id_mix(s, 0)).x, h::rect(ui_id_mix(s, 500)).x);
  EXPECT_EQ(h::rect(ui_id_mix(s, 501)).x + 20, 300 + 200);

  const UI_ID g = ui_id("status_strip_m2");
  strip(with_status("m2", {"guard", "ward"}), 30, 100);
  EXPECT_EQ(h::access_with_id(ui_id_mix(g, 1000)).name, "Buffs: 2. Guarding, Warded");
  EXPECT_TRUE(ui.drew_colour(0x2f6d43)) << "the count badge";
  EXPECT_TRUE(h::heard_anywhere("Buffs: 2")) << "no group picture: the letter box";

  FIGHTER dead = with_status("m3", {"stun", "haste"});
  dead.alive = false;
  strip(dead, 200, 100);
  EXPECT_EQ(h::access_named("Buffs and debuffs").role, 0);
  EXPECT_FALSE(h::shown(ui_id_mix(ui_id("status_strip_m3"), 0)));
}

TEST_F(FightStatus, CardsWithoutPictures) {
  // poison: its icon as squares; guard: its letter.
  strip(with_status("m1", {"guard", "poison"}), 200, 100);
  EXPECT_TRUE(ui.drew_colour(0x9be85a)) << "the poison icon's squares";
  // The icon's squares as drawn: a run of set bits in a row is one quad of
  // six vertices; the top row (3c) is four squares in the middle.
  float top = 1e9f, left = 1e9f, right = -1e9f;
  int vertices = 0;
  const COLOUR green = colour_hex(0x9be85a, 1);
  auto is_green = [&](const FLAT_VERTEX& v) {
    return std::fabs(v.tint[0] - green.r) < 0.004f && std::fabs(v.tint[1] - green.g) < 0.004f &&
           std::fabs(v.tint[2] - green.b) < 0.004f;
  };
  // Vertices are in clip space: back to pixels of the 1280x720 window.
  auto px = [](const FLAT_VERTEX& v) { return (v.place[0] + 1) / 2 * 1280; };
  auto py = [](const FLAT_VERTEX& v) { return (1 - v.place[1]) / 2 * 720; };
  for (const FLAT_VERTEX& v : ui.vertices)
    if (is_green(v)) {
      vertices++;
      top = std::min(top, py(v));
    }
  for (const FLAT_VERTEX& v : ui.vertices)
    if (is_green(v) && py(v) < top + 0.01f) {
      left = std::min(left, px(v));
      right = std::max(right, px(v));
    }
  int runs = 0;
  for (uint8_t row : find_status_effect("poison")->icon)
    for (int j = 0; j < 8; j++) runs += (row >> (7 - j) & 1) && (j == 0 || !(row >> (8 - j) & 1));
  EXPECT_EQ(vertices, runs * 6);
  const float p = 0.72f * 20 / 8;  // the icon fills 0.72 of the 20-unit card
  const h::RECT chip = h::rect(ui_id_mix(ui_id("status_strip_m1"), 500));
  EXPECT_NEAR(right - left, 4 * p, 0.5f) << "the box is whole pixels";
  EXPECT_NEAR(left - chip.x, (20 - 8 * p) / 2 + 2 * p, 1.01f);
  bool letter = false;
  for (const ELEMENT* e : h::texts_below(ui_id_mix(ui_id("status_strip_m1"), 0)))
    letter = letter || (e->text == "G" && h::same_colour(e->text_style.colour, 0xf2e2a0, 1));
  EXPECT_TRUE(letter);
}

TEST_F(FightStatus, BubbleSideAndPin) {
  const FIGHTER f = with_status("m1", {"stun"});
  const UI_ID chip = ui_id_mix(ui_id("status_strip_m1"), 500);
  auto bubble = [] {
    for (int i = 0; i < ui_element_count(); i++) {
      const ELEMENT* e = ui_element_at(i);
      if (e->kind == 0 && h::same_colour(e->style.background, 0x0c1610, 0.96f)) return h::RECT{e->x, e->y, e->w, e->h};
    }
    return h::RECT{};
  };
  // Hovered near the top: the bubble stands 6 below the chip.
  strip(f, 200, 100);
  h::RECT c = h::rect(chip);
  h::move(c.cx(), c.cy());
  strip(f, 200, 100);
  strip(f, 200, 100);
  EXPECT_TRUE(h::heard_anywhere("In this fight"));
  EXPECT_EQ(bubble().y, c.y + c.h + 6);
  // Near the bottom it goes above.
  strip(f, 200, 650);
  c = h::rect(chip);
  h::move(c.cx(), c.cy());
  strip(f, 200, 650);
  strip(f, 200, 650);
  EXPECT_EQ(bubble().y + bubble().h, c.y - 6);

  // A click pins it: it stays with the pointer away, a second click unpins.
  h::click(chip);
  strip(f, 200, 650);
  strip(f, 200, 650);
  EXPECT_EQ(pinned_status_chip(), chip);
  h::move(5, 5);
  strip(f, 200, 650);
  strip(f, 200, 650);
  EXPECT_GT(bubble().w, 0) << "pinned, without the pointer";
  h::click(chip);
  strip(f, 200, 650);
  h::move(5, 5);
  strip(f, 200, 650);
  strip(f, 200, 650);
  EXPECT_EQ(pinned_status_chip(), 0u);
  EXPECT_EQ(bubble().w, 0);
  // A pinned chip that is not declared drops its pin.
  h::click(chip);
  strip(f, 200, 650);
  strip(f, 200, 650);
  ASSERT_EQ(pinned_status_chip(), chip);
  ui.frame([] { draw_status_detail(); });
  EXPECT_EQ(pinned_status_chip(), 0u);
}

TEST_F(FightStatus, IconsOverAFighter) {
  auto icons = [&](std::vector<std::string> status) {
    const FIGHTER f = with_status("m1", std::move(status));
    ui.frame([&] { draw_fighter_status_icons(f, 640, 300, 90, 1); });
    std::vector<const ELEMENT*> cards;
    for (int i = 0; i < ui_element_count(); i++)
      if (ui_element_at(i)->style.radius > 0 && ui_element_at(i)->w == 12) cards.push_back(ui_element_at(i));
    return cards;
  };
  // Five ids, one unknown: three icons and "+1"; height 90 gives s = 1.2.
  std::vector<const ELEMENT*> cards = icons({"stun", "slow", "no_such_effect", "guard", "poison"});
  EXPECT_EQ(cards.size(), 3u);
  bool more = false;
  for (const ELEMENT* e : h::UI_HARNESS::texts()) more = more || e->text == "+1";
  EXPECT_TRUE(more);
  // Centred with the label's extra 10: left = 640 - (3 * 14 - 2 + 10) / 2.
  EXPECT_EQ(cards[0]->x, 640 - 25);
  cards = icons({"stun", "slow", "guard"});
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(cards[0]->x, 640 - 20) << "three: no label, no extra";
  for (const ELEMENT* e : h::UI_HARNESS::texts()) EXPECT_NE(e->text, "+0");
}

}  // namespace
