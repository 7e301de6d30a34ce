// The live map window on the real toolkit: its chips, menus, status line and
// canvas size; a click on a zone, "Zoom out" at the fitted size, Escape and
// the frame's close button. And, against the scripted world, the canvas's
// area requests: visible cells of zones with heights, at most eight in
// flight, never for a pantheon zone, never again after a 404.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "../session/world_peer.h"
#include "../ui/ui_harness.h"
#include "description.h"
#include "livemap/live_data.h"
#include "livemap/live_map.h"
#include "livemap/map_canvas.h"
#include "livemap/map_view.h"
#include "livemap/map_controls.h"
#include "net/http_client.h"
#include "ui/chrome.h"
#include "ui/ui_input.h"

using namespace y3d;
namespace h = y3d::harness;

namespace {

const char* const WORLD = R"({"zones":[
  {"id":"meadow","name":"Amber Meadow","group":"continent","w":80,"h":80,"step":8,
   "rows":[["gggggggggg","gggggggggg","gggggggggg","gggggggggg","gggggggggg","gggggggggg","gggggggggg","gggggggggg",
   "gggggggggg","gggggggggg"]]},
  {"id":"mire","name":"The Grey Mire","group":"elsewhere","w":80,"h":80,"step":8,
   "levels":["Top","Bottom"],"rows":[["mmmmmmmmmm","mmmmmmmmmm","mmmmmmmmmm","mmmmmmmmmm","mmmmmmmmmm","mmmmmmmmmm",
   "mmmmmmmmmm","mmmmmmmmmm","mmmmmmmmmm","mmmmmmmmmm"],["mm","mm"]]},
  {"id":"high","name":"Highcrag","group":"firstlight","w":40,"h":40,"step":8,"rows":[["sssss","sssss","sssss","sssss","sssss"]]}],
 "world":{"name":"Yorvane","w":600,"h":600,"places":[{"id":"meadow","x":200,"y":200,"z":0},
   {"id":"mire","x":320,"y":200,"z":0},{"id":"high","x":200,"y":320,"z":0}]}})";

const char* const LIVE = R"({"online":1,"players":[{"zone":"meadow","x":10,"y":10}],
  "creatures":[{"zone":"meadow","id":"wolf"},{"zone":"meadow","id":"wolf"},{"zone":"mire","id":"lurker"},
  {"zone":"high","id":"titan","world":true}]})";

struct MapWindow : ::testing::Test {
  // 1200 × 900 pixels at scale 1.5: a usable view of 800 × 600 UI units.
  h::UI_HARNESS ui{1200, 900};
  double now = 10;

  void SetUp() override {
    ASSERT_TRUE(h::UI_HARNESS::use_built_fonts());
    ui_set_metrics(1.5f, 1, 0, 0, 0, 0);
    // The window keeps its views for the run: each test starts from a fresh run's.
    reset_live_map();
    read_description(WORLD);
    json::VALUE v;
    ASSERT_TRUE(json::parse(LIVE, std::strlen(LIVE), v));
    read_live_reply(v);
    set_map_position("meadow", 10, 10, 0);
    set_live_map_open(true);
  }
  void TearDown() override {
    set_live_map_open(false);
    drop_live_map_data();
  }
  void frames(int n) {
    for (int i = 0; i < n; i++) {
      now += 0.016;
      ui.frame([&] { draw_live_map("", now); });
    }
  }
  // The last text in the status line's colour.
  static std::string status() {
    std::string last;
    for (const ELEMENT* e : h::UI_HARNESS::texts())
      if (h::same_colour(e->text_style.colour, 0xB9B49C, 1)) last = e->text;
    return last;
  }
};

TEST_F(MapWindow, OpensOnThePlayersZoneWithChipsMenusAndTheStatusLine) {
  frames(2);
  const LIVE_MAP_WINDOW& w = live_map_window();
  EXPECT_FALSE(w.world_view);
  EXPECT_EQ(w.view.selected_zone, 0);
  EXPECT_TRUE(h::shown(ui_id("lmap_stage")));
  for (const char* chip : {"Yorvane", "Continents \xE2\x96\xBE", "Show \xE2\x96\xBE"})
    EXPECT_GE(h::access_index(chip), 0) << chip;
  EXPECT_EQ(status(), "One character is walking the world \xC2\xB7 3 monsters \xC2\xB7 1 world monster.");
  // One level: no level chips.
  EXPECT_FALSE(h::shown(ui_id_indexed("lmap_level", 0)));

  // The lands menu lists the groups in their order.
  h::click_named("Continents \xE2\x96\xBE");
  frames(2);
  std::vector<std::string> lands;
  for (int i = 0; i < ui_access_count(); i++)
    for (uint32_t k = 0; k < 3; k++)
      if (ui_access_item(i).id == ui_id_indexed("lmap_land", k)) lands.push_back(ui_access_item(i).name);
  EXPECT_EQ(lands, (std::vector<std::string>{"Highcrag", "Amber Meadow", "The Grey Mire"}));
  // A land with two levels shows its level chips.
  h::click(ui_id_indexed("lmap_land", 1));
  frames(3);
  EXPECT_EQ(w.view.selected_zone, 1);
  EXPECT_FALSE(w.lands_menu_open);
  EXPECT_FALSE(w.view.follow);
  EXPECT_TRUE(h::shown(ui_id_indexed("lmap_level", 1)));

  // With one event the count comes before the full stop.
  json::VALUE v;
  const std::string one_event = std::string(LIVE).insert(1, R"("events":[{"zone":"meadow"}],)");
  ASSERT_TRUE(json::parse(one_event.data(), one_event.size(), v));
  read_live_reply(v);
  frames(1);
  EXPECT_EQ(status(), "One character is walking the world \xC2\xB7 3 monsters \xC2\xB7 1 world monster \xC2\xB7 1 events.");
}

TEST_F(MapWindow, TheWorldViewItsSizeAClickOnAZoneAndZoomingOutAgain) {
  frames(2);
  h::click_named("Yorvane");
  frames(2);
  const LIVE_MAP_WINDOW& w = live_map_window();
  ASSERT_TRUE(w.world_view);
  EXPECT_FALSE(w.view.follow);
  // W × H of an 800 × 600 view, times the scale.
  const h::RECT globe = h::access_rect("The world");
  EXPECT_FLOAT_EQ(globe.w, 736 * 1.5f);
  EXPECT_FLOAT_EQ(globe.h, 402 * 1.5f);
  EXPECT_FLOAT_EQ(map_view().width, 736);
  EXPECT_FLOAT_EQ(map_view().height, 402);
  EXPECT_GT(map_view().zoom, 0) << "fitted";

  // A press that moves 5 units or less is a click: the zone under it opens
  // at its first level.
  const MAP_POINT at = project(320 + 40, 200 + 40, 0);
  const float x = globe.x + at.x * 1.5f, y = globe.y + at.y * 1.5f;
  h::move(x, y);
  h::press(x, y);
  frames(1);
  h::move(x + 4, y + 3);
  frames(1);
  h::release(x + 4, y + 3);
  frames(2);
  EXPECT_FALSE(w.world_view);
  EXPECT_EQ(w.view.selected_zone, 1);
  EXPECT_EQ(w.view.level, 0);

  // "Zoom out" at the fitted size goes back to the world view, centred on
  // the zone.
  h::click_named("Zoom out");
  frames(2);
  EXPECT_TRUE(w.world_view);
  const MAP_POINT centre = project(360, 240, 0);
  EXPECT_NEAR(centre.x, 368, 0.5f);
  EXPECT_NEAR(centre.y, 201, 0.5f);

  // A press that moves further pans and never becomes a click.
  const float cx = map_view().centre_x;
  h::move(x, y);
  h::press(x, y);
  frames(1);
  h::move(x + 60, y);
  frames(1);
  h::move(x + 120, y);
  frames(1);
  h::release(x + 120, y);
  frames(2);
  EXPECT_TRUE(w.world_view);
  EXPECT_NE(map_view().centre_x, cx);

  // Pressed and released between two frames: still a click on the zone.
  h::click_named("Fit");
  frames(2);
  const MAP_POINT high = project(200 + 20, 320 + 20, 0);
  h::click_at(globe.x + high.x * 1.5f, globe.y + high.y * 1.5f);
  frames(2);
  EXPECT_FALSE(w.world_view);
  EXPECT_EQ(w.view.selected_zone, 2);
}

TEST_F(MapWindow, BoundKeysPressTheRoundButtons) {
  frames(2);
  LIVE_MAP_WINDOW& w = live_map_window();
  ASSERT_FALSE(w.world_view);
  const float zone_zoom = w.view.zoom;
  press_map_control(3);
  frames(1);
  EXPECT_NEAR(w.view.zoom, zone_zoom * 0.6666667f, 1e-3f) << "zoomed out as the button does";
  // The zone view has no turn buttons: the press is dropped.
  press_map_control(0);
  frames(1);
  EXPECT_EQ(w.spin, 0);
  frames(1);
  EXPECT_EQ(w.spin, 0) << "a dropped press does not wait for the next drawing";

  h::click_named("Yorvane");
  frames(2);
  ASSERT_TRUE(w.world_view);
  press_map_control(1);
  frames(1);
  EXPECT_FLOAT_EQ(w.spin, 0.035f);
  const float zoom = map_view().zoom;
  press_map_control(2);
  frames(1);
  EXPECT_NEAR(map_view().zoom, zoom * 1.4f, 1e-4f);
}

TEST_F(MapWindow, EscapeAndTheCloseButtonCloseItInTheSameFrame) {
  // A frame takes the key in; in the next the window reads it, closes and
  // declares nothing of itself.
  frames(2);
  ui_push_key(UI_KEY_ESCAPE);
  frames(1);
  ASSERT_TRUE(live_map_is_open());
  frames(1);
  EXPECT_FALSE(live_map_is_open());
  EXPECT_EQ(h::element(ui_id("lmap_window")), nullptr);
  EXPECT_EQ(h::element(ui_id("lmap_stage")), nullptr);
  // The frame's "✕" closes it too.
  set_live_map_open(true);
  frames(2);
  ASSERT_TRUE(h::shown(window_close_id(ui_id("lmap_window"))));
  h::click(window_close_id(ui_id("lmap_window")));
  frames(2);
  EXPECT_FALSE(live_map_is_open());
  EXPECT_EQ(h::element(ui_id("lmap_window")), nullptr);
}

// The canvas against the scripted world's larger map: every visible cell
// of the meadow and Highcrag is asked for, eight at a time, in the order
// the canvas visits them; the Grey Mire's cells are answered 404 and never
// asked again; the pantheon zone's never.
TEST(AreaRequests, AtMostEightInFlightNoneForPantheonZonesNoneAgainAfterA404) {
  reset_live_map();
  h::UI_HARNESS ui(800, 600);
  WORLD_PEER world = start_world();
  ASSERT_GT(world.port, 0);
  const std::string address = "ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws";
  std::vector<uint8_t> body;
  std::string type;
  ASSERT_TRUE(net::http_get("http://127.0.0.1:" + std::to_string(world.port) + "/play/livemap/atlas", body, type));
  double now = 1;
  for (int i = 0; i < 3000 && !world_map().loaded; i++) {
    refresh_live_map(address.c_str(), now);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(world_map().loaded);
  const int32_t meadow = zone_by_id("meadow");
  ASSERT_GE(meadow, 0);
  const ZONE_PLACEMENT* p = nullptr;
  for (const ZONE_PLACEMENT& q : world_map().placements)
    if (q.zone == meadow) p = &q;
  ASSERT_TRUE(p);
  MAP_VIEW& v = map_view();
  v.width = 736, v.height = 402, v.zoom = 1.3f;
  v.centre_x = p->x + 200, v.centre_y = p->y + 160;
  const float rect[4] = {0, 0, 736, 402};
  auto draw = [&] {
    draw_begin(800, 600);
    draw_map_canvas(rect, nullptr);
  };
  draw();
  size_t asked = 0;
  for (const auto& [key, t] : area_tiles()) asked += t.state == AREA_ASKED && t.job != 0;
  EXPECT_EQ(asked, 8u) << "at most eight in flight";
  EXPECT_EQ(area_tiles().size(), 8u);
  // Frames until no cell is left to ask and every answer is in.
  for (int i = 0; i < 5000; i++) {
    now += 0.016;
    refresh_live_map(address.c_str(), now);
    draw();
    size_t in_flight = 0;
    for (const auto& [key, t] : area_tiles()) in_flight += t.state == AREA_ASKED;
    ASSERT_LE(in_flight, 8u);
    if (i > 50 && in_flight == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The pantheon zone (it has heights) in the middle of the canvas.
  const int32_t sanctum = zone_by_id("pantheon_aurel");
  for (const ZONE_PLACEMENT& q : world_map().placements)
    if (q.zone == sanctum) p = &q;
  ASSERT_EQ(world_map().zones[(size_t)p->zone].id, "pantheon_aurel");
  v.centre_x = p->x + 120, v.centre_y = p->y + 96;
  const MAP_POINT c = project(v.centre_x, v.centre_y, p->z);
  shift_world_view(v.width / 2 - c.x, v.height / 2 - c.y);
  for (int i = 0; i < 5; i++) draw();
  ASSERT_EQ(world_map().placements[(size_t)placement_at(v.width / 2, v.height / 2)].zone, sanctum);
  std::set<std::string> zones;
  size_t failed = 0, loaded = 0;
  for (const auto& [key, t] : area_tiles()) {
    zones.insert(key.substr(0, key.find(':')));
    failed += t.state == AREA_FAILED;
    loaded += t.state == AREA_LOADED;
  }
  EXPECT_EQ(zones.count("pantheon_aurel"), 0u);
  EXPECT_GT(loaded, 8u);
  EXPECT_GT(failed, 0u) << "the Grey Mire beside the meadow";
  // The host's log: each area path once.
  std::map<std::string, int> paths;
  for (std::string line; !(line = world_line(world, 300)).empty();) {
    json::VALUE e;
    if (!json::parse(line.data(), line.size(), e)) continue;
    const std::string path = e.text("path", "");
    if (path.find("/api/map/area") != std::string::npos) paths[path]++;
  }
  EXPECT_EQ(paths.size(), area_tiles().size());
  for (const auto& [path, n] : paths) {
    EXPECT_EQ(n, 1) << path;
    EXPECT_EQ(path.find("pantheon_"), std::string::npos) << path;
  }
  drop_live_map_data();
  stop_world(world);
}

}  // namespace
