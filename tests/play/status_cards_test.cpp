// The status column and the compass, declared through the real toolkit and
// read back from its element tree, accessibility list and draw list.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "base/settings.h"
#include "play/hud_model.h"
#include "play/status_cards.h"
#include "session/sheet.h"
#include "ui/font_pack.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

// The sheet and the HUD model each read the message. A field left out is not always cleared: later
// tests send stats without a name and still expect "Wren" on the card, while stats without "fx"
// leave no cards.
void hear(const std::string& text) {
  json::VALUE v;
  ASSERT_TRUE(json::parse(text.data(), text.size(), v)) << text;
  on_sheet_message(v);
  hud_read_message(v);
}

// n cards, all good or all bad, labelled by letter and number.
std::string fx(int n, bool good) {
  // Returns bare list items without brackets, so a run of good cards and a run of bad ones can be
  // joined in one array. For n = 0 it is empty, and the caller must then leave out the joining
  // comma.
  std::string out;
  for (int i = 0; i < n; i++)
    out += std::string(out.empty() ? "" : ",") + R"({"name":")" + (good ? "g" : "b") + std::to_string(i) +
           R"(","good":)" + (good ? "true" : "false") + "}";
  return out;
}

// Gives the first text found below the element, or null if there is none, so callers check before
// reading it.
const ELEMENT* text_of_element(const ELEMENT* e) {
  for (const ELEMENT* t : h::below(e))
    if (t->kind == 1) return t;
  return nullptr;
}

// Starts each test with Wren at level 7. The maximum of sp is 0, so that bar is absent until a
// test sends another value.
class StatusCards : public ::testing::Test {
 protected:
  h::UI_HARNESS ui{1280, 720};
  void SetUp() override {
    ASSERT_TRUE(ui.use_built_fonts());
    reset_sheet();
    hear(R"({"t":"stats","name":"Wren","level":7,"hp":30,"max_hp":40,"mp":5,"max_mp":20,"sp":0,"max_sp":0})");
  }
  void TearDown() override {
    reset_sheet();
    // Stats without cards or party clear those rows from the HUD model, which reset_sheet is not
    // relied on to do.
    hear(R"({"t":"stats"})");
  }
  void frames(int n = 2) {
    ui.frames(n, [] { draw_status_cards(); });
  }
};

TEST_F(StatusCards, BuffsRowFolds) {
  // By the sums noted here, n cards take 22n - 2 units, plus 6 for the gap, in a row of 250. So 11
  // cards need 246 and fit, and 12 need 268. With 6 and 6 the sum is 130 + 130 + 6 = 266 and one
  // group must fold. With 12 and 11, folding the buffs still leaves 240 + 6 for the debuffs, too
  // little room for a badge beside them.
  const struct {
    int good, bad;
    const char* good_badge;  // null: not folded
    const char* bad_badge;
  } cases[] = {
      {11, 0, nullptr, nullptr},  // 246 fits
      {12, 0, "12", nullptr},     // 268 folds
      {5, 6, nullptr, nullptr},   // 108 + 130 + 6 fits
      {6, 6, "6", nullptr},       // a tie folds the buffs
      {4, 9, nullptr, "9"},       // the larger group folds
      {12, 11, "12", "11"},       // still too wide: both
      {0, 3, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.good) + " buffs, " + std::to_string(c.bad) + " debuffs";
    // The comma goes in only when both groups have cards; otherwise the list would not parse.
    hear(R"({"t":"stats","fx":[)" + fx(c.good, true) + (c.good && c.bad ? "," : "") + fx(c.bad, false) + "]}");
    frames();
    const struct {
      const char* prefix;
      int count;
      const char* badge;
      const char* title;
    } groups[2] = {{"hud_my_status_good", c.good, c.good_badge, "Buffs"},
                   {"hud_my_status_bad", c.bad, c.bad_badge, "Debuffs"}};
    for (const auto& g : groups) {
      const ELEMENT* folded = h::element(ui_id((std::string(g.prefix) + "_group").c_str()));
      // Chips are numbered without gaps, so counting up to the first missing id gives their
      // number. A folded group has none.
      int chips = 0;
      while (h::element(ui_id_indexed(g.prefix, (uint32_t)chips))) chips++;
      if (g.badge) {
        ASSERT_NE(folded, nullptr) << what << " " << g.prefix;
        EXPECT_EQ(chips, 0) << what;
        std::vector<std::string> texts;
        for (const ELEMENT* t : h::below(folded))
          if (t->kind == 1) texts.push_back(t->text);
        EXPECT_EQ(texts.back(), g.badge) << what;
        // Searching back from position 0 finds the text only at the very start, so this is a
        // prefix test; the card names that follow are left open.
        EXPECT_EQ(folded->name.rfind(std::string(g.title) + ": " + g.badge + ". ", 0), 0u) << folded->name;
      } else {
        EXPECT_EQ(folded, nullptr) << what << " " << g.prefix;
        EXPECT_EQ(chips, g.count) << what;
      }
    }
    const ELEMENT* row = h::named("Buffs and debuffs");
    ASSERT_NE(row, nullptr) << what;
    // The row keeps its full width whatever it holds, which is what lets the debuffs stand against
    // its right edge.
    EXPECT_FLOAT_EQ(row->w, 250) << what;
    // Buffs from the left edge, debuffs flush with the right one.
    if (c.bad && !c.bad_badge) {
      const ELEMENT* last = h::element(ui_id_indexed("hud_my_status_bad", (uint32_t)c.bad - 1));
      EXPECT_NEAR(last->x + last->w, row->x + row->w, 0.01f) << what;
    }
  }
  hear(R"({"t":"stats"})");
  frames();
  EXPECT_EQ(h::named("Buffs and debuffs"), nullptr) << "no cards: no row at all";
  const ELEMENT* unit = h::element(ui_id("hud_unit"));
  ASSERT_NE(unit, nullptr);
  // first_child is an index into the element list, and subtracting the address of element 0 turns
  // the pointer into the same kind of index.
  EXPECT_EQ(ui_element_at(unit->parent)->first_child, (int32_t)(unit - ui_element_at(0)))
      << "the unit card is the column's first child";
  EXPECT_NEAR(unit->x, 8, 0.01f);
  EXPECT_NEAR(unit->y, 8, 0.01f);
}

TEST_F(StatusCards, ChipNamesLettersAndBubbles) {
  // Good and bad cards are numbered apart: the first and third become row_good 0 and 1, the second
  // and fourth row_bad 0 and 1.
  const std::vector<EFFECT_CARD> cards = {
      {"warm", "Cosy.", "status/fx_sun", true, false},
      {"", "", "status/fx_", false, false},
      {"\xC3\xA9lan", "", "status/fx_", true, false},
      {"Stunned", "In this fight", "status/stun", false, true},
  };
  auto declare = [&] { draw_buffs("row", cards); };
  ui.frames(2, declare);
  // The name joins the card's name and note with a full stop, or is the name alone when there is
  // no note. The letter is the first character, raised to a capital if it is a plain letter and
  // kept whole if it takes several bytes; a nameless card shows "?".
  const struct {
    UI_ID id;
    const char* name;
    const char* letter;
  } want[] = {
      {ui_id_indexed("row_good", 0), "warm. Cosy.", "W"},
      {ui_id_indexed("row_bad", 0), "", "?"},
      {ui_id_indexed("row_good", 1), "\xC3\xA9lan", "\xC3\xA9"},
      {ui_id_indexed("row_bad", 1), "Stunned. In this fight", "S"},
  };
  for (const auto& w : want) {
    const ELEMENT* chip = h::element(w.id);
    ASSERT_NE(chip, nullptr) << w.name;
    EXPECT_EQ(chip->name, w.name);
    EXPECT_EQ(h::access_with_id(w.id).role, 4) << w.name;
    const ELEMENT* letter = text_of_element(chip);
    ASSERT_NE(letter, nullptr) << "no picture pack: the letter shows for " << w.name;
    EXPECT_EQ(letter->text, w.letter);
  }

  const UI_ID warm = want[0].id, stun = want[3].id;
  auto bubbles = [] {
    std::vector<std::string> out;
    for (int i = 0; i < ui_element_count(); i++)
      if (ui_element_at(i)->style.role == 12) out.push_back(ui_element_at(i)->name);
    return out;
  };
  h::click(warm);
  ui.frames(2, declare);
  EXPECT_EQ(bubbles(), std::vector<std::string>{"warm\nCosy."}) << "a click pins the bubble";
  // The pointer leaves the chip, so what still shows can only come from the pin.
  h::move(2, 700);
  ui.frames(3, declare);
  EXPECT_EQ(bubbles(), std::vector<std::string>{"warm\nCosy."}) << "pinned: shown without hover";
  h::click(stun);
  ui.frames(3, declare);
  EXPECT_EQ(bubbles(), std::vector<std::string>{"Stunned\nIn this fight"}) << "the pin moves";
  // Gone from the row: no bubble, but still pinned when it comes back.
  const std::vector<EFFECT_CARD> fewer(cards.begin(), cards.begin() + 3);
  ui.frames(2, [&] { draw_buffs("row", fewer); });
  EXPECT_TRUE(bubbles().empty());
  // The pointer is moved away again, so the bubble that returns with the card is the pinned one
  // and not a hover.
  h::move(2, 700);
  ui.frames(2, declare);
  EXPECT_EQ(bubbles(), std::vector<std::string>{"Stunned\nIn this fight"});
  h::click(stun);
  ui.frames(2, declare);
  EXPECT_TRUE(bubbles().empty()) << "a second click clears the pin";

  // Hovered long enough, a chip offers its bubble without a pin.
  const h::RECT r = h::rect(warm);
  h::move(r.cx(), r.cy());
  ui.frames(2, declare);
  EXPECT_TRUE(bubbles().empty());
  // Pushes the clock past the hover delay without drawing the frames between; the two frames just
  // before were too soon.
  h::fake_time() += 0.7;
  ui.frames(2, declare);
  EXPECT_EQ(bubbles(), std::vector<std::string>{"warm\nCosy."});
}

TEST_F(StatusCards, GroupBubbleListsEveryCard) {
  std::vector<EFFECT_CARD> cards;
  // Twelve cards need 268 units and so fold into one group. Only B1 has a note, which tells the
  // two texts apart: the group's name lists bare names, while the bubble gives each card a line
  // with its note.
  for (int i = 0; i < 12; i++) cards.push_back({"B" + std::to_string(i), i == 1 ? "note" : "", "status/fx_", false, false});
  auto declare = [&] { draw_buffs("row", cards); };
  ui.frames(2, declare);
  const UI_ID group = ui_id("row_bad_group");
  ASSERT_TRUE(h::shown(group));
  EXPECT_EQ(h::element(group)->name, "Debuffs: 12. B0, B1, B2, B3, B4, B5, B6, B7, B8, B9, B10, B11");
  h::click(group);
  ui.frames(2, declare);
  // Guards the loop: without it the test would pass if no bubble were declared at all.
  bool found = false;
  for (int i = 0; i < ui_element_count(); i++)
    if (ui_element_at(i)->style.role == 12) {
      EXPECT_EQ(ui_element_at(i)->name,
                "Debuffs (12)\nWhat hinders\nB0\nB1: note\nB2\nB3\nB4\nB5\nB6\nB7\nB8\nB9\nB10\nB11");
      found = true;
    }
  EXPECT_TRUE(found);
  // A second click takes the pin off, so none is left behind by this test.
  h::click(group);
  ui.frames(2, declare);
}

TEST_F(StatusCards, UnitCardBarsAndNumbers) {
  // The colour follows the exact share of health: a quarter, exactly half, and just over half each
  // have their own. 20.4 of 40 is 0.51 and takes the upper colour although its number reads 20/40.
  // The number is not held to the maximum, so 90/40 stays, and a maximum of 0 drops both bar and
  // number.
  const struct {
    const char* stats;
    uint32_t health_main;  // 0: no health fill
    std::vector<std::string> numbers;
  } cases[] = {
      {R"("hp":10,"max_hp":40,"mp":5,"max_mp":20,"sp":3,"max_sp":6)", 0xE0443A, {"10/40", "5/20", "3/6"}},
      {R"("hp":20,"max_hp":40,"mp":0,"max_mp":0,"sp":0,"max_sp":0)", 0xE8B23C, {"20/40"}},
      {R"("hp":20.4,"max_hp":40,"mp":0,"max_mp":0,"sp":1,"max_sp":1)", 0x3CCF74, {"20/40", "1/1"}},
      {R"("hp":21,"max_hp":40,"mp":0,"max_mp":0,"sp":0,"max_sp":0)", 0x3CCF74, {"21/40"}},
      {R"("hp":90,"max_hp":40,"mp":3,"max_mp":9,"sp":0,"max_sp":0)", 0x3CCF74, {"90/40", "3/9"}},
      {R"("hp":5,"max_hp":0,"mp":4,"max_mp":8,"sp":0,"max_sp":0)", 0, {"4/8"}},
  };
  const uint32_t health_mains[3] = {0xE0443A, 0xE8B23C, 0x3CCF74};
  for (const auto& c : cases) {
    hear(std::string(R"({"t":"stats",)") + c.stats + "}");
    frames();
    std::vector<std::string> texts;
    for (const ELEMENT* t : h::texts_below(ui_id("hud_unit"))) texts.push_back(t->text);
    std::vector<std::string> want = {"Wren", "Lv 7"};
    want.insert(want.end(), c.numbers.begin(), c.numbers.end());
    EXPECT_EQ(texts, want) << c.stats;
    // Each of the three colours is checked both ways, so a second health fill left in an old
    // colour fails too.
    for (uint32_t main : health_mains) EXPECT_EQ(ui.drew_colour(main), main == c.health_main) << c.stats << " " << main;
    // The opening quote in the search matters: it keeps "max_mp":0 from matching, so only an mp of
    // exactly 0 expects no fill.
    EXPECT_EQ(ui.drew_colour(0x4A8EE0), std::string(c.stats).find("\"mp\":0") == std::string::npos) << c.stats;
  }
  EXPECT_EQ(h::access_named("You").role, 11);
}

// The name and the level stand on the leaf picture of the built pack:
// every pixel of the leaf under the name row (208 x 72 grid: x 35..171,
// y 11..23) lets both colours read, at a contrast of 4.5 or more.
TEST_F(StatusCards, NameAndLevelReadOnTheLeaf) {
  frames();
  const ELEMENT* name = nullptr;
  for (const ELEMENT* t : h::texts_below(ui_id("hud_unit")))
    if (t->text == "Wren") name = t;
  ASSERT_NE(name, nullptr);
  const int leaf = image_index("panel_leaf");
  ASSERT_GE(leaf, 0);
  const IMAGE* image = image_at(leaf);
  int aw = 0, ah = 0;
  const uint8_t* atlas = image_atlas_pixels(&aw, &ah);
  ASSERT_NE(atlas, nullptr);
  // Relative luminance as WCAG defines it: each channel is made linear first, then weighted, with
  // green counting most.
  auto luminance = [](float r, float g, float b) {
    auto lin = [](float c) { return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * lin(r) + 0.7152f * lin(g) + 0.0722f * lin(b);
  };
  auto hex_luminance = [&](uint32_t rgb) {
    return luminance((rgb >> 16 & 255) / 255.0f, (rgb >> 8 & 255) / 255.0f, (rgb & 255) / 255.0f);
  };
  const float name_l = hex_luminance(0xE9E5D8), level_l = hex_luminance(0xE6C675);
  // Starts above 21, the highest contrast there can be, so the first pixel always replaces it.
  float worst = 100;
  for (int gy = 11; gy <= 23; gy++)
    for (int gx = 35; gx <= 171; gx++) {
      // The grid pixel's place in the atlas, the picture stretched to the grid.
      const float u = image->u0 + (image->u1 - image->u0) * (gx + 0.5f) / 208;
      // The half steps to the middle of the grid pixel: for gy = 11 it is 11.5 / 72, about 0.16 of
      // the way down the picture.
      const float v = image->v0 + (image->v1 - image->v0) * (gy + 0.5f) / 72;
      // Atlas pixels are four bytes each, row by row, with alpha last. The cast to size_t cuts u
      // and v down to the one pixel they fall in, without blending neighbours.
      const uint8_t* px = atlas + ((size_t)(v * ah) * aw + (size_t)(u * aw)) * 4;
      // Over the darkest world the pack stands on (black), straight colour.
      const float a = px[3] / 255.0f;
      ASSERT_GT(a, 0.9f) << "the leaf is solid under the name at " << gx << "," << gy;
      // Multiplying by alpha alone is enough for a black background, which adds nothing of its
      // own.
      const float ground = luminance(px[0] / 255.0f * a, px[1] / 255.0f * a, px[2] / 255.0f * a);
      // Contrast is the lighter luminance plus 0.05 over the darker plus 0.05, so max and min are
      // needed whichever of text and leaf is brighter. The lowest value over all pixels and both
      // colours is kept.
      for (float text : {name_l, level_l})
        worst = std::min(worst, (std::max(text, ground) + 0.05f) / (std::min(text, ground) + 0.05f));
    }
  EXPECT_GE(worst, 4.5f);
}

TEST_F(StatusCards, PartyMates) {
  // A mate's hp is a share of the whole, not points: 0.25 is a quarter, and 3 is out of range and
  // has to be held to a full bar.
  hear(R"({"t":"stats","party":[{"name":"Ann","hp":0.25,"fx":[{"name":"Warm","good":true}]},{"name":"Bo","hp":3}]})");
  frames();
  const ELEMENT* ann = h::named("Warm");
  ASSERT_NE(ann, nullptr);
  // The 0 inside the id is the mate's place in the party and the index after it is the card's, so
  // two mates with the same card do not share an id.
  EXPECT_EQ(ann->id, ui_id_indexed("hud_mate_status_0_good", 0));
  std::vector<const ELEMENT*> names;
  for (int i = 0; i < ui_element_count(); i++)
    if (ui_element_at(i)->kind == 1 && (ui_element_at(i)->text == "Ann" || ui_element_at(i)->text == "Bo"))
      names.push_back(ui_element_at(i));
  ASSERT_EQ(names.size(), 2u);
  EXPECT_LT(names[0]->y, names[1]->y);
  // The fills: a quarter of 70 for Ann, and Bo's clamped to the whole bar.
  std::vector<float> fills;
  // The coloured element is found by its background, but its parent's width is measured. Ann's
  // should be 17.5; Bo's may lie anywhere from 65.9 to 70.1, full but not past the bar.
  for (int i = 0; i < ui_element_count(); i++) {
    const ELEMENT* e = ui_element_at(i);
    if (e->style.background.a > 0 && h::same_colour(e->style.background, 0x7AF07A, 1))
      fills.push_back(ui_element_at(e->parent)->w);
  }
  EXPECT_EQ(fills.size(), 2u);
  if (fills.size() == 2) {
    EXPECT_NEAR(fills[0], 70 * 0.25f, 0.6f);
    EXPECT_NEAR(fills[1], 70 - 2, 2.1f);
  }
}

TEST_F(StatusCards, CompassLabelsByYaw) {
  const float pi = 3.14159265f;
  // Yaw grows clockwise from north, and the strip shows 90 degrees to either side. Labels come in
  // compass order from N, not from left to right, so facing NW gives N, W, NW. The last case has
  // the side column set as shown, but in a view of 700 the strip stays in the middle at 350.
  const struct {
    float yaw;
    int view_width;
    bool side;
    std::vector<std::string> labels;  // declared, in order
    const char* centred;
    float strip_centre;
  } cases[] = {
      {0, 1280, false, {"N", "NE", "NW"}, "N", 640},
      {pi / 2, 1280, false, {"NE", "E", "SE"}, "E", 640},
      {pi, 1280, true, {"SE", "S", "SW"}, "S", 640 - 165},
      {-pi / 4, 700, true, {"N", "W", "NW"}, "NW", 350},
  };
  for (const auto& c : cases) {
    ui.width = c.view_width;
    set_setting_number("side_shown", c.side ? 1 : 0);
    ui.frames(2, [&] { draw_hud_compass(c.yaw); });
    EXPECT_FLOAT_EQ(compass_yaw(), c.yaw);
    const ELEMENT* strip = h::element(ui_id("hud_compass"));
    ASSERT_NE(strip, nullptr);
    EXPECT_NEAR(strip->x + strip->w / 2, c.strip_centre, 0.01f) << c.yaw;
    EXPECT_NEAR(strip->y, 44, 0.01f);
    std::vector<std::string> labels;
    for (const ELEMENT* t : h::texts_below(ui_id("hud_compass"))) {
      // The diagonals at exactly 90 degrees sit on the edge; leave them out.
      const float off = t->x + t->w / 2 - (strip->x + 66);
      // The strip's middle is 66 units from its edge. A label within 2 units of either edge could
      // be declared or not by rounding alone, so it is not counted.
      if (std::fabs(std::fabs(off) - 66) < 2) continue;
      labels.push_back(t->text);
      if (t->text == c.centred) {
        EXPECT_NEAR(off, 0, 1) << c.yaw;
      }
    }
    EXPECT_EQ(labels, c.labels) << c.yaw;
  }
  // Puts back the wide view and hides the side column, which the last case had changed.
  ui.width = 1280;
  set_setting_number("side_shown", 0);
  // Just inside 90 degrees, "N" sits on the strip's left edge.
  ui.frames(2, [] { draw_hud_compass(1.57f); });
  const ELEMENT* north = nullptr;
  for (const ELEMENT* t : h::texts_below(ui_id("hud_compass")))
    if (t->text == "N") north = t;
  ASSERT_NE(north, nullptr);
  // 1.57 is a little under half of pi, about 89.95 degrees, so N is still declared and stands 66
  // units left of the middle, on the edge itself.
  EXPECT_NEAR(north->x + north->w / 2, h::element(ui_id("hud_compass"))->x, 1);
}

}  // namespace
