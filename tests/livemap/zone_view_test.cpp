// The zone view on the real toolkit, as the play screen embeds it: following
// the player, place labels, which creatures show and which one a click
// picks, the creature card, the travel menu from a held press and what it
// sends, the zoom limits, the level picture, and the embedded map keeping
// out of the window's way.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "../world/pack_memory.h"
#include "base/outbox.h"
#include "launcher/updater.h"
#include "description.h"
#include "livemap/creature_card.h"
#include "livemap/live_data.h"
#include "livemap/live_map.h"
#include "livemap/travel_menu.h"
#include "livemap/zone_view.h"
#include "play/target_panel.h"

using namespace y3d;
namespace h = y3d::harness;

namespace {

void read_json(const std::string& text, void (*reader)(const json::VALUE&)) {
  json::VALUE v;
  ASSERT_TRUE(json::parse(text.data(), text.size(), v)) << text;
  reader(v);
}

std::vector<std::string> outbox() {
  std::vector<std::string> out;
  for (std::string m; pop_outbox(m);) out.push_back(m);
  return out;
}

// Floating boxes of a background colour inside the stage: the markers.
std::vector<const ELEMENT*> boxes_of(uint32_t rgb, float alpha = 1) {
  std::vector<const ELEMENT*> out;
  for (int i = 0; i < ui_element_count(); i++) {
    const ELEMENT* e = ui_element_at(i);
    if (e->kind == 0 && e->style.floating && h::same_colour(e->style.background, rgb, alpha)) out.push_back(e);
  }
  return out;
}

// The frame of the text leaf with these words: its floating box.
const ELEMENT* label(const std::string& words) {
  for (const ELEMENT* t : h::UI_HARNESS::texts())
    if (t->text == words) return ui_element_at(t->parent);
  return nullptr;
}

struct ZoneView : ::testing::Test {
  h::UI_HARNESS ui{800, 600};
  PACK_MEMORY pack;
  double now = 50;
  float W = 410, H = 320;

  void SetUp() override {
    // The window's map and the embedded one keep their views for the run:
    // each test starts from a fresh run's.
    reset_live_map();
    ASSERT_TRUE(h::UI_HARNESS::use_built_fonts());
    // Icons for the wolf and the drake; none for the rat.
    pack.bytes = write_picture_pack(lay_out_pictures({{"creatures2/wolf", 8, 8, std::vector<uint8_t>(256, 200)},
                                                      {"creatures2/drake", 8, 8, std::vector<uint8_t>(256, 90)}},
                                                     512, 1, 512))
                     .bytes;
    ASSERT_TRUE(open_picture_pack(read_pack_memory, &pack));
    for (std::string m; pop_outbox(m);) {
    }
  }
  void TearDown() override {
    close_creature_card();
    close_travel_menu();
    drop_live_map_data();
    close_picture_pack();
  }
  // The embedded map at the top left of the window.
  void frames(int n, double dt = 0.016) {
    for (int i = 0; i < n; i++) {
      now += dt;
      h::fake_time() += dt;
      set_live_map_world("", now);
      ui.frame([&] { draw_embedded_live_map(W, H); });
    }
  }
  static ZONE_VIEW& view() { return embedded_zone_view(); }
  // A fixed view: zoom UI units per cell, the first cell at the corner.
  static void hold_view(float zoom) {
    ZONE_VIEW& v = view();
    v.selected_zone = 0;
    v.level = 0;
    v.follow = false;
    v.zoom = zoom;
    v.offset_x = v.offset_y = 0;
  }
  static h::RECT stage() { return h::rect(ui_id("lmap_card_stage")); }
  void hold_at(float x, float y, double seconds, int steps) {
    const h::RECT s = stage();
    h::move(s.x + x, s.y + y);
    h::press(s.x + x, s.y + y);
    frames(steps, seconds / steps);
  }
  void release_at(float x, float y) {
    const h::RECT s = stage();
    h::release(s.x + x, s.y + y);
    frames(2);
  }
};

TEST_F(ZoneView, FollowingCentresThePlayersCellAtTheDefaultScale) {
  read_description(R"({"zones":[{"id":"meadow","w":80,"h":64,"step":2,"rows":[["gggggggggg","gggggggggg"]]}]})");
  set_map_position("meadow", 21, 30, 0);
  view() = ZONE_VIEW{};
  frames(2);
  EXPECT_FLOAT_EQ(view().follow_scale, 10);
  EXPECT_FLOAT_EQ(view().zoom, 20);
  const h::RECT s = stage();
  EXPECT_FLOAT_EQ(s.w, 410);
  EXPECT_FLOAT_EQ(s.h, 320);
  const std::vector<const ELEMENT*> you = boxes_of(0xFFFFFF);
  ASSERT_EQ(you.size(), 1u);
  EXPECT_NEAR(you[0]->x + you[0]->w / 2 - s.x, 205, 0.01);
  EXPECT_NEAR(you[0]->y + you[0]->h / 2 - s.y, 160, 0.01);
  const ELEMENT* words = label("You");
  ASSERT_TRUE(words);
  EXPECT_NEAR(words->x + words->w / 2 - s.x, 205, 0.5) << "laid out on whole pixels";
  // The stage's ground is the first cell's grass.
  EXPECT_TRUE(h::same_colour(h::element(ui_id("lmap_card_stage"))->style.background, 0xB08A45, 1));
  // The window's own view is untouched by the embedded map.
  EXPECT_FLOAT_EQ(live_map_window().view.zoom, 0);
}

TEST_F(ZoneView, PlaceLabelsTryAboveBelowRightLeftThenGoWithout) {
  // Zoom 1, step 1, h 300: a place at (x, y) shows at (x, 300 - y). The
  // narrow "I"s block the spots beside "Barn" one by one.
  read_description(R"({"zones":[{"id":"fields","w":400,"h":300,"step":1,"rows":[["g"]],"places":[
    {"name":"I","x":200,"y":200},{"name":"I","x":200,"y":160},{"name":"I","x":216,"y":180},
    {"name":"I","x":184,"y":180},{"name":"Old Mill","x":100,"y":200},{"name":"Barn","x":100,"y":186},
    {"name":"Hay","x":200,"y":180}]}]})");
  ASSERT_LT(measure_text(font_index("body"), "I", 13) + 6, 14.0f) << "blockers narrower than the side gap";
  set_map_position("", 0, 0, 0);
  hold_view(1);
  frames(2);
  const h::RECT s = stage();
  struct CASE {
    const char* name;
    float x, y;          // the dot
    const char* side;    // where its label went
  };
  const CASE cases[] = {{"Old Mill", 100, 100, "above"}, {"Barn", 100, 114, "below"}};
  for (const CASE& c : cases) {
    const ELEMENT* e = label(c.name);
    ASSERT_TRUE(e) << c.name;
    const float bw = measure_text(font_index("body"), c.name, 13) + 6;
    const float top = std::string(c.side) == "above" ? c.y - 22 : c.y + 6;
    // Laid out on whole pixels.
    EXPECT_NEAR(e->x - s.x, c.x - bw / 2, 0.5) << c.name;
    EXPECT_NEAR(e->y - s.y, top + 8 - 0.7f * 13, 0.5) << c.name;
  }
  // Hay at (200, 120): above is the upper I's dot, below the lower I's label,
  // right the right I's dot, left the left I's dot: no label, only its dot.
  EXPECT_EQ(label("Hay"), nullptr);
  EXPECT_EQ(boxes_of(0xD08A3C).size(), 7u);

  // Without the left blocker, the left side; without the right one, right.
  struct SIDE {
    const char* drop;  // the blocker taken out
    float left;        // where the label's box starts, from the dot
  };
  const float bw = measure_text(font_index("body"), "Hay", 13) + 6;
  for (const SIDE& side : {SIDE{R"({"name":"I","x":184,"y":180},)", -7 - bw}, SIDE{R"({"name":"I","x":216,"y":180},)", 7}}) {
    std::string d = R"({"zones":[{"id":"fields","w":400,"h":300,"step":1,"rows":[["g"]],"places":[
    {"name":"I","x":200,"y":200},{"name":"I","x":200,"y":160},{"name":"I","x":216,"y":180},
    {"name":"I","x":184,"y":180},{"name":"Hay","x":200,"y":180}]}]})";
    d.erase(d.find(side.drop), std::strlen(side.drop));
    read_description(d);
    frames(2);
    const ELEMENT* e = label("Hay");
    ASSERT_TRUE(e) << side.drop;
    EXPECT_NEAR(e->x - s.x, 200 + side.left, 0.5) << side.drop;
    EXPECT_NEAR(e->y - s.y, 120 - 8 + 8 - 0.7f * 13, 0.5) << side.drop;
  }
}

TEST_F(ZoneView, CreaturesShowInCavesOrCloseInAsIconsFromZoom22) {
  set_map_position("", 0, 0, 0);
  struct CASE {
    const char* zone;
    int step;
    float zoom;
    size_t dots, icons;  // red dots; icons in a red ring
  };
  const CASE cases[] = {
      {"fields", 2, 25.5f, 0, 0},  // 12.75 units per world unit: too far out
      {"fields", 2, 25.6f, 1, 1},  // 12.8: the wolf's icon, the rat's dot
      {"dg_den", 1, 2.1f, 2, 0},   // a cave at any zoom; dots below 2.2
      {"dg_den", 1, 2.2f, 1, 1},
  };
  for (const CASE& c : cases) {
    std::string d = R"({"zones":[{"id":"ZONE","w":40,"h":40,"step":STEP,"rows":[["gggg"]]}]})";
    d.replace(d.find("ZONE"), 4, c.zone);
    d.replace(d.find("STEP"), 4, std::to_string(c.step));
    read_description(d);
    read_json(std::string(R"({"creatures":[{"zone":")") + c.zone + R"(","x":10,"y":10,"id":"wolf","name":"Grey Wolf"},
                             {"zone":")" + c.zone + R"(","x":11,"y":10,"id":"rat","name":"Rat"}]})",
              read_live_reply);
    hold_view(c.zoom);
    // The wolf in the middle of the stage.
    view().offset_x = W / 2 - c.zoom * 10 / (float)c.step;
    view().offset_y = H / 2 - c.zoom * 30 / (float)c.step;
    frames(2);
    size_t dots = 0, icons = 0;
    for (const ELEMENT* e : boxes_of(0xC85A5A)) dots += e->w == 8;
    for (int i = 0; i < ui_element_count(); i++) {
      const ELEMENT* e = ui_element_at(i);
      icons += e->kind == 0 && e->style.floating && h::same_colour(e->style.border_colour, 0xC85A5A, 1);
    }
    EXPECT_EQ(dots, c.dots) << c.zone << " " << c.zoom;
    EXPECT_EQ(icons, c.icons) << c.zone << " " << c.zoom;
    // A click on the wolf opens its card only where creatures show.
    const h::RECT s = stage();
    h::click_at(s.x + W / 2, s.y + H / 2);
    frames(3);
    EXPECT_EQ(creature_card().open, c.dots + c.icons > 0) << c.zone << " " << c.zoom;
    close_creature_card();
  }
}

// A creature's icon is looked up in the pack open now: one missing from an
// earlier pack, or found there, is looked up again in the next.
TEST_F(ZoneView, CreatureIconsFollowThePictureOpenNow) {
  PICTURE_REF ref{};
  ASSERT_TRUE(creature_icon("wolf", ref));
  close_picture_pack();
  PACK_MEMORY bare;
  bare.bytes = write_picture_pack(lay_out_pictures({{"creatures2/rat", 4, 4, std::vector<uint8_t>(64, 30)}}, 512, 1,
                                                   512))
                   .bytes;
  ASSERT_TRUE(open_picture_pack(read_pack_memory, &bare));
  EXPECT_FALSE(creature_icon("wolf", ref)) << "the wolf's icon went with its pack";
  ASSERT_TRUE(creature_icon("rat", ref));
  EXPECT_FLOAT_EQ(ref.size[0], 4);
  close_picture_pack();
  ASSERT_TRUE(open_picture_pack(read_pack_memory, &pack));
  EXPECT_FALSE(creature_icon("rat", ref));
  ASSERT_TRUE(creature_icon("wolf", ref)) << "found again once its pack is back";
  EXPECT_FLOAT_EQ(ref.size[0], 8);
}

TEST_F(ZoneView, AWorldMonsterBeatsANearerCreatureAndEmptyGroundClosesTheCard) {
  read_description(R"({"zones":[{"id":"dg_cave","w":40,"h":40,"step":1,"rows":[["vvvv"]]}]})");
  // Zoom 4: the rat 5 units from the click, the drake 18.
  read_json(R"({"creatures":[{"zone":"dg_cave","x":11.25,"y":30,"id":"rat","name":"Rat","level":2,"hp":"4/4"},
                             {"zone":"dg_cave","x":14.5,"y":30,"id":"drake","name":"Old Drake","world":true,"hp":900}]})",
            read_live_reply);
  set_map_position("", 0, 0, 0);
  hold_view(4);
  frames(2);
  const h::RECT s = stage();
  h::click_at(s.x + 40, s.y + 40);
  frames(3);
  ASSERT_TRUE(creature_card().open);
  EXPECT_EQ(creature_card().creature.id, "drake");
  EXPECT_TRUE(creature_card().embedded);
  // No bestiary yet: the sub-line from the live data.
  EXPECT_NE(label("World monster \xC2\xB7 900 health now"), nullptr);
  EXPECT_NE(label("Reading the bestiary\xE2\x80\xA6"), nullptr);
  // A screen reader hears the card's lines as lines of their own.
  EXPECT_GE(h::access_index("World monster \xC2\xB7 900 health now"), 0);
  // The world monster's own reach is 20: at 21 the rat wins.
  close_creature_card();
  h::click_at(s.x + 37, s.y + 40);
  frames(3);
  EXPECT_EQ(creature_card().creature.id, "rat");
  EXPECT_NE(label("Level 2 \xC2\xB7 4/4 health now"), nullptr);
  // Empty ground, below the card, closes it.
  h::click_at(s.x + 30, s.y + 280);
  frames(3);
  EXPECT_FALSE(creature_card().open);
  EXPECT_EQ(h::element(ui_id("lmap_card_card")), nullptr);
}

TEST_F(ZoneView, TheCardKeepsToTheViewAndShowsTheBestiaryPage) {
  read_description(R"({"zones":[{"id":"dg_cave","w":41,"h":32,"step":1,"rows":[["vvvv"]]}]})");
  read_json(R"({"creatures":[{"zone":"dg_cave","x":40,"y":31,"id":"drake","name":"Old Drake","world":true,"hp":900}]})",
            read_live_reply);
  set_map_position("", 0, 0, 0);
  hold_view(10);
  frames(2);
  const h::RECT s = stage();
  // A click at (400, 10): anchor + (14, -20) is (414, -10), raised to 8,
  // then held at (410 - 300 - 8, 320 - 200 - 8) = (102, 112) per axis.
  h::click_at(s.x + 400, s.y + 10);
  frames(3);
  ASSERT_TRUE(creature_card().open);
  h::RECT card = h::rect(ui_id("lmap_card_card"));
  EXPECT_FLOAT_EQ(card.x - s.x, 102);
  EXPECT_FLOAT_EQ(card.y - s.y, 8);
  EXPECT_FLOAT_EQ(card.w, 300);

  std::string loot;
  for (int i = 1; i <= 9; i++) loot += std::string(i > 1 ? "," : "") + R"({"name":"Scale )" + std::to_string(i) + R"(","chance":)" + std::to_string(i) + "}";
  read_json(R"([{"id":"drake","level":40,"category":"dragon","boss":true,"tag":"ANCIENT Terror","region":"The Deeps",
                 "long":"It sleeps on the gold of three kingdoms.","hp":900,"xp":5000,"gold":"300-400",
                 "skills":["Fire Breath","Tail Sweep"],"places":["The Barrow"],"loot":[)" + loot + "]}]",
            read_bestiary_reply);
  frames(2);
  EXPECT_NE(label("Level 40 \xC2\xB7 dragon \xC2\xB7 ancient terror \xC2\xB7 The Deeps"), nullptr);
  EXPECT_NE(label("It sleeps on the gold of three kingdoms."), nullptr);
  for (const char* box : {"Health", "Experience", "Gold", "900", "5000", "300-400"}) EXPECT_NE(label(box), nullptr) << box;
  EXPECT_NE(label("Fights with Fire Breath, Tail Sweep."), nullptr);
  EXPECT_NE(label("FOUND"), nullptr);
  EXPECT_NE(label("DROPS"), nullptr);
  int rows = 0;
  for (int i = 1; i <= 9; i++) rows += label("Scale " + std::to_string(i)) != nullptr;
  EXPECT_EQ(rows, 7);
  EXPECT_NE(label("7%"), nullptr);
  EXPECT_EQ(label("8%"), nullptr);
  // The link closes the card's list, scrolled below the fold of a card held
  // to 0.7 of the view.
  const ELEMENT* more = h::element(ui_id("lmap_card_card_more"));
  ASSERT_TRUE(more);
  EXPECT_EQ(more->name, "Read it in the bestiary");
  // Taller than the first guess of 200: it now keeps 8 from the bottom or
  // stays at the top, within 0.7 of the view's height and scrolling.
  card = h::rect(ui_id("lmap_card_card"));
  EXPECT_LE(card.h, 0.7f * 320 + 0.01f);
  EXPECT_FLOAT_EQ(card.y - s.y, std::min(std::max(-10.0f, 8.0f), 320 - card.h - 8));
  EXPECT_EQ(bestiary_page_url("drake"), launcher::site_base() + "the-bestiary.html#drake");

  // The close button closes it.
  h::click(ui_id("lmap_card_card_close"));
  frames(2);
  EXPECT_FALSE(creature_card().open);
}

TEST_F(ZoneView, AHeldPressOpensTheTravelMenuOnceAndItsReleaseIsNoClick) {
  read_description(R"({"zones":[{"id":"dg_cave","w":40,"h":40,"step":4,"rows":[["vvvvvvvvvv"]],
    "places":[{"name":"Mill House","x":100,"y":100}]}]})");
  read_json(R"({"creatures":[{"zone":"dg_cave","x":20,"y":20,"id":"rat","name":"Rat"}]})", read_live_reply);
  set_map_position("dg_cave", 60, 60, 0);
  hold_view(2);
  frames(2);
  // The rat at (10, 10) of the view; held on it for 0.45 s: nothing yet.
  hold_at(10, 10, 0.45, 9);
  EXPECT_FALSE(travel_menu().open);
  frames(6, 0.05);
  ASSERT_TRUE(travel_menu().open);
  EXPECT_TRUE(h::shown(ui_id("lmap_card_menu")));
  EXPECT_GE(h::access_index("Where you can go"), 0);
  // Closed while still held: it does not come back however long it is held.
  close_travel_menu();
  frames(10, 0.1);
  EXPECT_FALSE(travel_menu().open);
  // Moving now pans, and the release on the rat is no click.
  const float ox = view().offset_x;
  const h::RECT s = stage();
  h::move(s.x + 30, s.y + 10);
  frames(2);
  EXPECT_FLOAT_EQ(view().offset_x, ox + 20);
  EXPECT_FALSE(view().follow);
  h::move(s.x + 10, s.y + 10);
  frames(2);
  release_at(10, 10);
  EXPECT_FALSE(creature_card().open);
  EXPECT_FALSE(travel_menu().open);
}

TEST_F(ZoneView, TravelLinesAndWhatTheySend) {
  // Step 4, zoom 2: a world point (x, y) shows at (x / 2, (160 - y) / 2).
  read_description(R"({"zones":[{"id":"dg_cave","w":160,"h":160,"step":4,"rows":[["vvvvvvvvvv"]],
    "places":[{"name":"Mill House","x":100,"y":60}]},{"id":"elsewhere","w":4,"h":4}]})");
  read_json(R"({"creatures":[{"zone":"dg_cave","x":103.7,"y":52.2,"id":"rat","name":"Rat"}]})", read_live_reply);
  hold_view(2);
  struct CASE {
    const char* where;      // the player's zone
    float x, y;             // the press
    std::vector<std::string> labels;
    std::string first_sends;
  };
  // The rat shows at (51.85, 53.9), the mill at (50, 50).
  const CASE cases[] = {
      {"dg_cave", 61.85f, 53.9f, {"Travel to Rat", "Travel here"}, R"({"t":"goto","x":103,"y":52,"z":0,"r":4})"},
      {"elsewhere", 52, 44, {"Travel to Mill House"}, R"({"t":"cmd","text":"walk to Mill House"})"},
      {"elsewhere", 61.85f, 53.9f, {}, ""},  // only the rat near, in a zone the player is not in
      {"dg_cave", 150, 150, {"Travel here"}, R"({"t":"goto","x":300,"y":-140,"z":0,"r":2})"},
  };
  for (const CASE& c : cases) {
    set_map_position(c.where, 1, 1, 0);
    frames(2);
    // Held 0.6 s after the frame that first sees the press.
    hold_at(c.x, c.y, 0.8, 8);
    release_at(c.x, c.y);
    std::vector<std::string> labels;
    for (const TRAVEL_ITEM& item : travel_menu().items) labels.push_back(item.label);
    EXPECT_EQ(labels, c.labels) << c.where << " " << c.x;
    EXPECT_EQ(travel_menu().open, !c.labels.empty());
    if (c.labels.empty()) continue;
    h::click(ui_id_indexed("lmap_card_menu_line", 0));
    frames(2);
    EXPECT_FALSE(travel_menu().open);
    EXPECT_EQ(outbox(), std::vector<std::string>{c.first_sends}) << c.where << " " << c.x;
  }
  // At exactly 14 units the rat is not offered; just inside, it is.
  set_map_position("dg_cave", 1, 1, 0);
  read_json(R"({"creatures":[{"zone":"dg_cave","x":104,"y":52,"id":"rat","name":"Rat"}]})", read_live_reply);
  set_embedded_drawing(true);
  open_travel_menu(view(), world_map().zones[0], 52 + 14, 54);
  EXPECT_EQ(travel_menu().items.size(), 1u);
  open_travel_menu(view(), world_map().zones[0], 52 + 13.9f, 54);
  EXPECT_EQ(travel_menu().items.size(), 2u);
  // The menu keeps to the view: its anchor at most (W - 170, H - 90).
  open_travel_menu(view(), world_map().zones[0], 400, 300);
  set_embedded_drawing(false);
  frames(2);
  const h::RECT menu = h::rect(ui_id("lmap_card_menu"));
  EXPECT_FLOAT_EQ(menu.x - stage().x, W - 170);
  EXPECT_FLOAT_EQ(menu.y - stage().y, H - 90);
}

TEST_F(ZoneView, TheHostsLongPressOpensTheMenuWhereItWasAndClosesTheCard) {
  read_description(R"({"zones":[{"id":"dg_cave","w":160,"h":160,"step":4,"rows":[["vvvvvvvvvv"]]}]})");
  read_json(R"({"creatures":[{"zone":"dg_cave","x":40,"y":140,"id":"rat","name":"Rat"}]})", read_live_reply);
  set_map_position("dg_cave", 1, 1, 0);
  hold_view(2);
  frames(2);
  const h::RECT s = stage();
  // The rat at (20, 10): a click opens its card.
  h::click_at(s.x + 20, s.y + 10);
  frames(3);
  ASSERT_TRUE(creature_card().open);
  // A touch held still, as the host reports it, at (100, 200) of the stage.
  note_long_press(s.x + 100, s.y + 200);
  frames(2);
  EXPECT_FALSE(creature_card().open);
  ASSERT_TRUE(travel_menu().open);
  EXPECT_FLOAT_EQ(travel_menu().anchor_x, 100);
  EXPECT_FLOAT_EQ(travel_menu().anchor_y, 200);
  ASSERT_EQ(travel_menu().items.size(), 1u);
  EXPECT_EQ(travel_menu().items[0].message, R"({"t":"goto","x":200,"y":-240,"z":0,"r":2})");
  // Taken once: the next frames leave the menu as it is.
  close_travel_menu();
  frames(2);
  EXPECT_FALSE(travel_menu().open);
}

TEST(TravelMessage, NumbersBeyond32BitsAreClampedNotWrittenUndefined) {
  struct CASE {
    double x, y, r;
    const char* text;
  };
  const CASE cases[] = {
      {103, 52, 4, R"({"t":"goto","x":103,"y":52,"z":-1,"r":4})"},
      {3e9, -3e9, 1e300, R"({"t":"goto","x":2147483647,"y":-2147483648,"z":-1,"r":2147483647})"},
      {NAN, INFINITY, -INFINITY, R"({"t":"goto","x":0,"y":2147483647,"z":-1,"r":-2147483648})"},
  };
  for (const CASE& c : cases) EXPECT_EQ(travel_message(c.x, c.y, -1, c.r), c.text);
}

TEST_F(ZoneView, ZoomStopsAtTheZonesLimitsAndTheEmbeddedMapNeverLeavesForTheWorld) {
  struct CASE {
    const char* zone;
    int step;
    float high;
  };
  // 10 × 8 cells in 410 × 320: fitted at min(41, 40) × 0.96 = 38.4.
  for (const CASE& c : {CASE{"fields", 4, 64}, CASE{"dg_pit", 4, 640}, CASE{"dg_hole", 1, 160}}) {
    std::string d = R"({"zones":[{"id":"ZONE","w":40,"h":32,"step":STEP,"rows":[["gggggggggg","g","g","g","g","g","g","g"]]}],
      "world":{"places":[{"id":"ZONE","x":0,"y":0}]}})";
    for (int k = 0; k < 2; k++) d.replace(d.find("ZONE"), 4, c.zone);
    d.replace(d.find("STEP"), 4, std::to_string(c.step));
    read_description(d);
    set_map_position("", 0, 0, 0);
    view() = ZONE_VIEW{};
    view().follow = false;
    frames(2);
    EXPECT_FLOAT_EQ(view().zoom, 38.4f) << c.zone;
    for (int i = 0; i < 12; i++) {
      h::click(ui_id_indexed("lmap_card_zoom", 2));
      frames(2);
    }
    EXPECT_FLOAT_EQ(view().zoom, c.high) << c.zone;
    for (int i = 0; i < 20; i++) {
      h::click(ui_id_indexed("lmap_card_zoom", 3));
      frames(2);
    }
    EXPECT_FLOAT_EQ(view().zoom, 38.4f * 0.8f) << c.zone;
    EXPECT_FALSE(live_map_window().world_view) << "the embedded map stays a zone view";
  }
}

// Where the last frame drew the level picture, in the stage's units (the
// harness draws at scale 1), with the part of the picture it shows.
struct DRAWN {
  bool found = false;
  float l = 1e9f, t = 1e9f, r = -1e9f, b = -1e9f, u0 = 1e9f, v0 = 1e9f, u1 = -1e9f, v1 = -1e9f;
};

DRAWN drawn_level_picture(const h::UI_HARNESS& ui, const h::RECT& stage) {
  DRAWN d;
  const auto kept = level_pictures().find(0);
  if (kept == level_pictures().end() || kept->second < 0) return d;
  for (const DRAW_BATCH& batch : ui.batches) {
    if (batch.picture != kept->second) continue;
    for (int i = batch.first; i < batch.first + batch.count; i++) {
      const FLAT_VERTEX& v = ui.vertices[(size_t)i];
      // Untextured shapes drawn after it may share its batch.
      if (v.place[2] != FLAT_PICTURE) continue;
      const float x = (v.place[0] + 1) / 2 * (float)ui.width - stage.x;
      const float y = (1 - v.place[1]) / 2 * (float)ui.height - stage.y;
      d.found = true;
      d.l = std::min(d.l, x), d.r = std::max(d.r, x), d.t = std::min(d.t, y), d.b = std::max(d.b, y);
      d.u0 = std::min(d.u0, v.texture[0]), d.u1 = std::max(d.u1, v.texture[0]);
      d.v0 = std::min(d.v0, v.texture[1]), d.v1 = std::max(d.v1, v.texture[1]);
    }
  }
  return d;
}

TEST_F(ZoneView, TheLevelPictureCoversItsCellsWhereOffsetAndZoomPutThemCutToTheStage) {
  struct CASE {
    const char* what;
    const char* zone;
    float W, H;
    int px, py;  // the player, following; otherwise a held view
    float zoom, ox, oy;
    bool drawn;
    float l, t, r, b, u0, v0, u1, v1;
  };
  // 25 × 10 cells of a zone of step 1, or the scripted world's small meadow:
  // 12 × 8 cells of step 2.
  const std::string wide = R"({"zones":[{"id":"wide","w":25,"h":10,"step":1,"rows":[[)" + [] {
    std::string rows;
    for (int i = 0; i < 10; i++) rows += std::string(i ? "," : "") + "\"" + std::string(25, 'g') + "\"";
    return rows;
  }() + "]]}]}";
  const char* meadow = R"({"zones":[{"id":"meadow","w":24,"h":16,"step":2,"rows":[["gggggggggggg","gggggggggggg",
    "gggggggggggg","gggggggggggg","gggggggggggg","gggggggggggg","gggggggggggg","gggggggggggg"]]}]})";
  // Followed at 320 / 41 UI units per world unit, 2 × 320 / 41 per cell.
  const float cell = 640.0f / 41;
  const CASE cases[] = {
      // Fitted: 15.36 a cell, the grid centred.
      {"fitted", wide.c_str(), 400, 300, 0, 0, 0, 0, 0, true, 8, 73.2f, 392, 226.8f, 0, 0, 1, 1},
      {"past the top left", wide.c_str(), 400, 300, 0, 0, 10, -35, -20, true, 0, 0, 215, 80, 0.14f, 0.2f, 1, 1},
      {"past the bottom right", wide.c_str(), 400, 300, 0, 0, 20, 100, 150, true, 100, 150, 400, 300, 0, 0, 0.6f,
       0.75f},
      {"beside the stage", wide.c_str(), 400, 300, 0, 0, 10, 400, 0, false, 0, 0, 0, 0, 0, 0, 0, 0},
      // The player's cell (12, 8) lies on the plan: all of it shows around them.
      {"the player on the plan", meadow, 274, 320, 12, 8, 0, 0, 0, true, 137 - 6.25f * cell, 160 - 3.75f * cell,
       137 + 5.75f * cell, 160 + 4.25f * cell, 0, 0, 1, 1},
      // The scripted world's player at (40, -20), south-east of the plan:
      // only its south-east corner shows, at the stage's top left.
      {"the player off the plan", meadow, 274, 320, 40, -20, 0, 0, 0, true, 0, 0, 137 - 8.25f * cell,
       160 - 9.75f * cell, (20.25f - 137 / cell) / 12, 0.9375f, 1, 1},
      {"the player far off", meadow, 274, 320, 80, -40, 0, 0, 0, false, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    drop_live_map_data();
    read_description(c.zone);
    W = c.W, H = c.H;
    view() = ZONE_VIEW{};
    if (c.px || c.py) {
      set_map_position("meadow", c.px, c.py, 0);
    } else {
      set_map_position("", 0, 0, 0);
      view().follow = false;
      view().zoom = c.zoom, view().offset_x = c.ox, view().offset_y = c.oy;
    }
    frames(2);
    const DRAWN d = drawn_level_picture(ui, stage());
    ASSERT_EQ(d.found, c.drawn);
    if (!c.drawn) continue;
    // Laid out on whole pixels: the corner and the size each rounded.
    EXPECT_NEAR(d.l, c.l, 1);
    EXPECT_NEAR(d.t, c.t, 1);
    EXPECT_NEAR(d.r, c.r, 1);
    EXPECT_NEAR(d.b, c.b, 1);
    EXPECT_NEAR(d.u0, c.u0, 1e-4f);
    EXPECT_NEAR(d.v0, c.v0, 1e-4f);
    EXPECT_NEAR(d.u1, c.u1, 1e-4f);
    EXPECT_NEAR(d.v1, c.v1, 1e-4f);
  }
}

TEST_F(ZoneView, TheEmbeddedMapAndTheWindowKeepTheirOwnViewsCardsAndMenus) {
  read_description(R"({"zones":[{"id":"dg_a","w":40,"h":40,"step":1,"rows":[["vvvv"]]},
                                {"id":"dg_b","w":40,"h":40,"step":1,"rows":[["vvvv"]]}]})");
  read_json(R"({"creatures":[{"zone":"dg_a","x":5,"y":35,"id":"rat","name":"Rat"}]})", read_live_reply);
  set_map_position("dg_a", 20, 20, 0);
  set_live_map_open(true);
  live_map_window().view.selected_zone = 1;
  live_map_window().view.follow = false;
  view() = ZONE_VIEW{};
  // The window over the whole view, the embedded map floating on top at the corner.
  auto both = [&](int n) {
    for (int i = 0; i < n; i++) {
      now += 0.016;
      h::fake_time() += 0.016;
      set_live_map_world("", now);
      ui.frame([&] {
        draw_live_map("", now);
        STYLE f;
        f.floating = 1;
        f.float_in_view = 1;
        f.layer = UI_WINDOW_LAYER + 1;
        ui_open(ui_id("corner"), &f);
        draw_embedded_live_map(W, H);
        ui_close();
      });
    }
  };
  both(2);
  EXPECT_EQ(view().selected_zone, 0) << "the embedded map follows the player";
  EXPECT_EQ(live_map_window().view.selected_zone, 1);
  const ZONE_VIEW window_view = live_map_window().view;
  // Panning the embedded map moves only its own view.
  const h::RECT s = stage();
  h::move(s.x + 100, s.y + 100);
  h::press(s.x + 100, s.y + 100);
  both(1);
  h::move(s.x + 140, s.y + 120);
  both(2);
  h::release(s.x + 140, s.y + 120);
  both(2);
  EXPECT_FALSE(view().follow);
  EXPECT_EQ(live_map_window().view.offset_x, window_view.offset_x);
  EXPECT_EQ(live_map_window().view.zoom, window_view.zoom);
  // A card opened in the embedded map is drawn there only.
  const float rx = view().offset_x + view().zoom * 5, ry = view().offset_y + view().zoom * 5;
  h::click_at(stage().x + rx, stage().y + ry);
  both(3);
  ASSERT_TRUE(creature_card().open);
  EXPECT_TRUE(h::shown(ui_id("lmap_card_card")));
  EXPECT_FALSE(h::shown(ui_id("lmap_card")));
  set_live_map_open(false);
}

TEST(LevelPicture, ShadedOnTheFirstLevelOnlySpacesDarkAndVastGridsRefused) {
  // Heights rise eastwards by 1 a cell: K = 1 - 0.06 × (0 + 6) = 0.64 where
  // three cells lie each side; grass 0xB08A45 becomes (112, 88, 44).
  read_description(R"({"zones":[{"id":"hills","w":10,"h":2,"step":1,"levels":["Top","Under"],
    "rows":[["gggggggggg","gg gggggg?"],["gggggggggg","gggggggggg"]],
    "hts":["0123456789","0123456789"]}]})");
  MAP_ZONE& z = world_map().zones[0];
  struct CASE {
    int level, row, col;
    uint8_t r, g, b;
  };
  const CASE cases[] = {
      {0, 0, 5, 112, 88, 44},      // shaded
      {0, 1, 2, 0x08, 0x10, 0x0D},  // a space
      {0, 1, 9, 0x55, 0x55, 0x55},  // a code without a colour, then shaded by the clamped reads
      {1, 0, 5, 0xB0, 0x8A, 0x45},  // the second level is flat
  };
  for (const CASE& c : cases) {
    std::vector<uint8_t> px;
    int32_t cols = 0, rows = 0;
    ASSERT_TRUE(level_picture_pixels(z, c.level, px, cols, rows));
    ASSERT_EQ(cols, 10);
    ASSERT_EQ(rows, 2);
    const uint8_t* p = &px[((size_t)c.row * 10 + (size_t)c.col) * 4];
    if (c.col == 9) {
      // Column 9: h(r, 12) and h(r, 6) clamp to 9 and 6: K = 1 - 0.06 × 3.
      EXPECT_EQ(p[0], (uint8_t)(0x55 * (1 - 0.06f * 3))) << c.level << c.row << c.col;
      continue;
    }
    EXPECT_EQ((int)p[0], c.r) << c.level << " " << c.row << " " << c.col;
    EXPECT_EQ((int)p[1], c.g);
    EXPECT_EQ((int)p[2], c.b);
    EXPECT_EQ(p[3], 255);
  }
  // Heights scaled past a float's range: where both reads are infinite the
  // rise is no number, and the cell is drawn flat, not cast from NaN.
  read_description(R"({"zones":[{"id":"steep","w":10,"h":1,"step":1,"rows":[["gggggggggg"]],
    "hts":["0123456789"],"hs":1e38}]})");
  {
    std::vector<uint8_t> px;
    int32_t cols = 0, rows = 0;
    ASSERT_TRUE(level_picture_pixels(world_map().zones[0], 0, px, cols, rows));
    EXPECT_EQ((int)px[7 * 4], 0xB0) << "column 7: infinity less infinity";
    EXPECT_EQ((int)px[1 * 4], (int)(0xB0 * 0.5f)) << "column 1: an infinite rise, held at 0.5";
  }
  // A first row of 5000 cells over 5000 short rows bounds 25 million cells:
  // the reader drops such a plan, and the level draws as one dark cell.
  std::string rows = "\"" + std::string(5000, 'g') + "\"";
  for (int i = 0; i < 4999; i++) rows += ",\"g\"";
  read_description(R"({"zones":[{"id":"tall","w":5000,"h":5000,"step":1,"rows":[[)" + rows + "]]}]}");
  std::vector<uint8_t> px;
  int32_t cols = 0, r = 0;
  ASSERT_TRUE(level_picture_pixels(world_map().zones[0], 0, px, cols, r));
  EXPECT_EQ(cols * r, 1);
  EXPECT_EQ(px, (std::vector<uint8_t>{0x08, 0x10, 0x0D, 255}));
  // Handed such a grid all the same, the picture is refused unmade.
  MAP_ZONE vast;
  vast.id = "vast";
  vast.rows.push_back(PLAN_LEVEL(5000, PLAN_ROW(1, 'g')));
  vast.rows[0][0].assign(5000, 'g');
  EXPECT_FALSE(level_picture_pixels(vast, 0, px, cols, r));
}

}  // namespace
