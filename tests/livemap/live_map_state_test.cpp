// The live map's shared state: the projection, fitting the world and zone
// views, the placement under a point, the window's follow rules and a
// reset to a fresh run's state.
#include "livemap/live_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "description.h"
#include "livemap/live_data.h"
#include "livemap/map_view.h"
#include "livemap/map_weather.h"
#include "livemap/zone_view.h"

using namespace y3d;

namespace {


TEST(MapView, ProjectAndUnprojectAreInverse) {
  MAP_VIEW v;
  v.width = 640, v.height = 360, v.zoom = 0.8f, v.centre_x = 120, v.centre_y = -40;
  for (float angle : {-1.5707964f, 0.0f, 0.7f, 2.5f, -3.0f}) {
    v.angle = angle;
    for (float z : {0.0f, 1.0f, -2.5f})
      for (MAP_POINT w : {MAP_POINT{0, 0}, MAP_POINT{120, -40}, MAP_POINT{-300, 75.5f}}) {
        MAP_POINT p = project(v, w.x, w.y, z);
        MAP_POINT back = unproject(v, p.x, p.y, z);
        EXPECT_NEAR(back.x, w.x, 1e-2) << angle << " " << z;
        EXPECT_NEAR(back.y, w.y, 1e-2) << angle << " " << z;
      }
  }
  // The default angle puts +x to the upper right and +y to the upper left.
  v.angle = MAP_VIEW().angle;
  MAP_POINT c = project(v, 120, -40, 0), east = project(v, 130, -40, 0), north = project(v, 120, -30, 0);
  EXPECT_FLOAT_EQ(c.x, 320);
  EXPECT_FLOAT_EQ(c.y, 180);
  EXPECT_GT(east.x, c.x);
  EXPECT_LT(east.y, c.y);
  EXPECT_LT(north.x, c.x);
  EXPECT_LT(north.y, c.y);
  // A level up lifts by 6750 canvas units per unit of zoom.
  EXPECT_FLOAT_EQ(project(v, 120, -40, 1).y, 180 - 6750 * 0.8f);
  v.zoom = 0;
  EXPECT_FLOAT_EQ(project(v, 5000, 9000, 3).x, 320);
  EXPECT_FLOAT_EQ(project(v, 5000, 9000, 3).y, 180);
}

TEST(MapView, FitWorldViewShowsEveryPlacement) {
  MAP_VIEW& v = map_view();
  v = MAP_VIEW{};
  v.width = 500, v.height = 400, v.centre_x = 7, v.centre_y = 9;
  read_description("{}");
  fit_world_view();
  EXPECT_FLOAT_EQ(v.zoom, 0.01f);
  EXPECT_EQ(v.centre_x, 7);
  EXPECT_EQ(v.centre_y, 9);

  read_description(R"({"zones":[{"id":"a","w":100,"h":60},{"id":"b","w":40,"h":40},{"id":"pantheon_c","w":10,"h":10}],
           "world":{"places":[{"id":"a","x":0,"y":0},{"id":"b","x":150,"y":-20,"z":-1},
                              {"id":"pantheon_c","x":60,"y":30,"z":0.5}]}})");
  fit_world_view();
  ASSERT_GT(v.zoom, 0);
  float lo_z = -1, hi_z = 2;
  float min_x = 1e30f, max_x = -1e30f, min_y = 1e30f, max_y = -1e30f;
  for (const ZONE_PLACEMENT& p : world_map().placements) {
    const MAP_ZONE& z = world_map().zones[(size_t)p.zone];
    for (float dx : {0.0f, (float)z.w})
      for (float dy : {0.0f, (float)z.h}) {
        MAP_POINT c = project(p.x + dx, p.y + dy, p.z);
        min_x = std::min(min_x, c.x), max_x = std::max(max_x, c.x);
        min_y = std::min(min_y, c.y), max_y = std::max(max_y, c.y);
      }
  }
  EXPECT_GE(min_x, 0);
  EXPECT_LE(max_x, 500);
  EXPECT_GE(min_y, 0);
  EXPECT_LE(max_y, 400);
  // The world's middle level, not its ground, sits at the canvas centre.
  MAP_POINT mid = project((0 + 190) / 2.0f, (-20 + 60) / 2.0f, (lo_z + hi_z) / 2);
  EXPECT_NEAR(mid.x, 250, 0.05);
  EXPECT_NEAR(mid.y, 200, 0.05);
}

TEST(MapView, PlacementUnderAPoint) {
  // Two zones on the same spot; the second is drawn on top and has a space
  // at its north-west corner cell (row 0, column 0) and a short last row.
  read_description(R"({"zones":[{"id":"low","w":4,"h":4,"rows":[["gggg","gggg","gggg","gggg"]]},
                    {"id":"high","w":4,"h":4,"rows":[[" ggg","gggg","gggg","gg"]]},
                    {"id":"bare","w":4,"h":4}],
           "world":{"places":[{"id":"low"},{"id":"high"},{"id":"bare","x":-10}]}})");
  ASSERT_EQ(world_map().placements.size(), 3u);
  MAP_VIEW& v = map_view();  // after the reader, which asks for a new fit
  v.width = 400, v.height = 400, v.zoom = 10, v.centre_x = 2, v.centre_y = 2;
  int32_t low = -1, high = -1;
  for (size_t i = 0; i < 3; i++) {
    const std::string& id = world_map().zones[(size_t)world_map().placements[i].zone].id;
    if (id == "low") low = (int32_t)i;
    if (id == "high") high = (int32_t)i;
  }
  ASSERT_GT(high, low);
  struct CASE {
    float wx, wy;
    int32_t* expected;
  };
  int32_t nothing = -1;
  const CASE cases[] = {
      {0.5f, 3.5f, &low},       // the space falls through to the zone below
      {1.5f, 3.5f, &high},      // a cell of the upper zone
      {3.5f, 0.5f, &low},       // past the end of the upper zone's short row
      {1.5f, 0.5f, &high},
      {4.5f, 2.0f, &nothing},   // beside both
      {-8.0f, 2.0f, &nothing},  // a zone without rows is never hit
  };
  for (const CASE& c : cases) {
    MAP_POINT p = project(c.wx, c.wy, 0);
    EXPECT_EQ(placement_at(p.x, p.y), *c.expected) << c.wx << "," << c.wy;
  }
}

TEST(ZoneViewState, FitAndLevelGrids) {
  read_description(R"({"zones":[{"id":"hall","levels":["A","B"],"zs":[3],
           "rows":[["0123456789012345678901234","x","x","x","x","x","x","x","x","x"],["ab","abc"],[]]}]})");
  const MAP_ZONE& z = world_map().zones[0];
  ZONE_VIEW view;
  fit_zone_view(view, z, 400, 300);
  EXPECT_FLOAT_EQ(view.zoom, 15.36f);
  EXPECT_FLOAT_EQ(view.offset_x, 8);
  EXPECT_FLOAT_EQ(view.offset_y, 73.2f);
  struct CASE {
    int32_t level, cols, rows, z;
  } cases[] = {
      {0, 25, 10, 3}, {1, 2, 2, 0}, {2, 1, 1, 0}, {3, 25, 10, 0}, {-1, 25, 10, 0},
  };
  for (const CASE& c : cases) {
    int32_t cols = 0, rows = 0;
    level_grid_size(z, c.level, cols, rows);
    EXPECT_EQ(cols, c.cols) << c.level;
    EXPECT_EQ(rows, c.rows) << c.level;
    EXPECT_EQ(level_z(z, c.level), c.z) << c.level;
  }
  MAP_ZONE empty;
  int32_t cols = 0, rows = 0;
  level_grid_size(empty, 0, cols, rows);
  EXPECT_EQ(cols, 1);
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(level_rows(empty, 0), nullptr);
}

TEST(LiveMapWindow, OpeningAndFollowingThePlayer) {
  read_description(R"({"zones":[{"id":"moor"},{"id":"fen"},{"id":"moor"},{"id":"dale"}]})");
  LIVE_MAP_WINDOW& w = live_map_window();
  w = LIVE_MAP_WINDOW{};
  ZONE_VIEW& view = w.view;
  EXPECT_FALSE(live_map_is_open());

  // Opening before the player is known leaves the selection.
  view.selected_zone = 3;
  w.lands_menu_open = w.layers_menu_open = true;
  set_live_map_open(true);
  EXPECT_TRUE(live_map_is_open());
  EXPECT_EQ(view.selected_zone, 3);
  EXPECT_FALSE(w.lands_menu_open || w.layers_menu_open);

  set_map_position("moor", 12, 7, 0);
  EXPECT_TRUE(w.player_known);
  EXPECT_EQ(view.selected_zone, 2);  // the last zone of a repeated id
  EXPECT_EQ(w.player_x, 12);
  view.level = 1;
  set_map_position("moor", 13, 7, 0);  // same zone: the level stays
  EXPECT_EQ(view.level, 1);

  // Not following: the position is kept, the view is left alone.
  view.follow = false;
  set_map_position("fen", 1, 2, 0);
  EXPECT_EQ(view.selected_zone, 2);
  EXPECT_EQ(w.player_zone, "fen");
  set_live_map_open(false);
  EXPECT_FALSE(live_map_is_open());
  EXPECT_FALSE(view.follow);  // closing keeps the view as it was
  view.follow_scale = 3;
  w.layers_menu_open = true;
  set_live_map_open(true);
  EXPECT_TRUE(view.follow);
  EXPECT_EQ(view.follow_scale, 0);
  EXPECT_EQ(view.selected_zone, 1);
  EXPECT_EQ(view.level, 1);  // opening keeps the level
  EXPECT_FALSE(w.layers_menu_open);

  set_map_position("dale", 0, 0, 0);  // following again: a new zone at level 0
  EXPECT_EQ(view.selected_zone, 3);
  EXPECT_EQ(view.level, 0);
  set_map_position("nowhere", 0, 0, 0);  // a zone the description lacks
  EXPECT_EQ(view.selected_zone, 3);
  set_map_position(nullptr, 0, 0, 0);
  EXPECT_FALSE(w.player_known);
  EXPECT_EQ(w.player_zone, "");

  PICTURE_REF ref{};
  EXPECT_FALSE(creature_icon("", ref));
  EXPECT_FALSE(creature_icon("no_such_creature", ref));  // no picture pack here
}

// A reset is a fresh run: the window closed in its zone view, both zone
// views, the layers, the world view and the weather's easing as they are
// at the start.
TEST(LiveMapWindow, AResetPutsEveryViewBackAsAtTheStart) {
  read_description(R"({"zones":[{"id":"moor","w":40,"h":40,"rows":[["gggg"]]}],
    "world":{"places":[{"id":"moor","x":0,"y":0}]}})");
  LIVE_MAP_WINDOW& w = live_map_window();
  set_live_map_open(true);
  set_map_position("moor", 3, 4, 0);
  w.world_view = true;
  w.spin = 0.035f;
  w.lands_menu_open = true;
  w.world_drag.active = true;
  w.view.zoom = 9;
  w.view.follow = false;
  map_layers().monsters = false;
  map_view().zoom = 2;
  map_view().angle = 0.5f;
  embedded_zone_view().zoom = 7;
  embedded_zone_view().selected_zone = 4;
  embedded_zone_drag().active = true;
  set_embedded_drawing(true);
  weather_states()["moor"] = WEATHER_STATE{};

  reset_live_map();
  EXPECT_FALSE(live_map_is_open());
  EXPECT_FALSE(w.world_view);
  EXPECT_EQ(w.spin, 0);
  EXPECT_FALSE(w.lands_menu_open);
  EXPECT_FALSE(w.world_drag.active);
  EXPECT_FALSE(w.player_known);
  EXPECT_EQ(w.player_zone, "");
  EXPECT_EQ(w.view.zoom, 0);
  EXPECT_TRUE(w.view.follow);
  EXPECT_TRUE(map_layers().monsters);
  EXPECT_EQ(map_view().zoom, 0);
  EXPECT_EQ(map_view().angle, MAP_VIEW{}.angle);
  EXPECT_EQ(embedded_zone_view().zoom, 0);
  EXPECT_EQ(embedded_zone_view().selected_zone, 0);
  EXPECT_FALSE(embedded_zone_drag().active);
  EXPECT_FALSE(embedded_drawing());
  EXPECT_TRUE(weather_states().empty());
  EXPECT_FALSE(world_map().loaded);
}

}  // namespace
