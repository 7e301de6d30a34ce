// The world canvas and its labels through the recording draw list: the level
// order with each fall before its level, the world disc, bridge detail by
// zoom, the build limit of area pieces, block tiles and the city's inset
// and relief, titles with their weather, dungeon banners and names by zoom,
// sky stairs and the sky badge and arc.
#include "livemap/map_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "../ui/ui_harness.h"
#include "canvas.h"
#include "description.h"
#include "livemap/live_data.h"
#include "livemap/live_map.h"
#include "livemap/map_labels.h"
#include "livemap/map_shapes.h"
#include "livemap/zone_pictures.h"
#include "render/recording_ops.h"

using namespace y3d;
using canvas::TRIANGLE;

namespace {

struct MapCanvas : canvas::Canvas {
  void SetUp() override {
    canvas::Canvas::SetUp();
    ASSERT_TRUE(harness::UI_HARNESS::use_built_fonts());
    read_live(R"({"online":0})");
  }
  static void read_live(const std::string& text) {
    json::VALUE v;
    ASSERT_TRUE(json::parse(text.data(), text.size(), v)) << text;
    read_live_reply(v);
  }
  // The canvas as the window would draw it: w × h at the origin, scale 1.
  static void draw(float zoom, float cx, float cy, float w = 736, float h = 402) {
    canvas::set_canvas(0, 0, w, h, zoom, cx, cy);
    draw_begin(canvas::TARGET_W, canvas::TARGET_H);
    const float rect[4] = {0, 0, w, h};
    draw_map_canvas(rect, nullptr);
  }
};

COLOUR rgb(int r, int g, int b, float a = 1) { return {r / 255.f, g / 255.f, b / 255.f, a}; }

size_t count_rgba(const COLOUR& c) {
  size_t n = 0;
  for (const TRIANGLE& t : canvas::triangles()) n += canvas::same_colour(t.c[0], c);
  return n;
}

// The first vertex drawn with the picture, or -1.
int first_vertex_of_picture(PICTURE_ID picture) {
  for (const DRAW_BATCH& b : draw_batches())
    if (b.picture == picture) return b.first;
  return -1;
}

// Zones of 40 × 40 units: two at level 0 and one a level up, whose fall
// pours into the first one's pool; a pool-less fall at level 0; names that
// look like falls or pools but are neither.
const char* const FALLS_WORLD = R"({"zones":[
  {"id":"low","name":"Low","w":40,"h":40,"step":4,"rows":[["gggggggggg","gggggggggg","gggggggggg","gggggggggg",
   "gggggggggg","gggggggggg","gggggggggg","gggggggggg","gggggggggg","gggggggggg"]],
   "places":[{"name":"Amber Plunge Pool","x":20,"y":20},{"name":"The Falls of Fire","x":5,"y":5}]},
  {"id":"near","name":"Near","w":40,"h":40,"step":4,"rows":[["ssssssssss","ssssssssss","ssssssssss","ssssssssss",
   "ssssssssss","ssssssssss","ssssssssss","ssssssssss","ssssssssss","ssssssssss"]],
   "places":[{"name":"The Falls","x":10,"y":10},{"name":"The Falls Pool of Nothing","x":30,"y":30}]},
  {"id":"high","name":"High","w":40,"h":40,"step":4,"rows":[["mmmmmmmmmm","mmmmmmmmmm","mmmmmmmmmm","mmmmmmmmmm",
   "mmmmmmmmmm","mmmmmmmmmm","mmmmmmmmmm","mmmmmmmmmm","mmmmmmmmmm","mmmmmmmmmm"]],
   "places":[{"name":"The Falls of Acid","x":20,"y":20}]}],
 "world":{"name":"Falls","w":300,"h":300,"places":[{"id":"high","x":100,"y":100,"z":0.002},
   {"id":"near","x":20,"y":120,"z":0},{"id":"low","x":100,"y":60,"z":0}]}})";

TEST_F(MapCanvas, LevelsAreDrawnFarToNearWithEachFallBeforeItsLevel) {
  read_description(FALLS_WORLD);
  const WORLD_MAP& m = world_map();
  draw(0.8f, 140, 140);
  // Placements come sorted by level; the canvas orders each level by depth.
  const std::vector<int32_t>& order = map_level_order();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(m.zones[(size_t)m.placements[(size_t)order[2]].zone].id, "high");
  const MAP_POINT a = project(m.placements[(size_t)order[0]].x + 20, m.placements[(size_t)order[0]].y + 20, 0);
  const MAP_POINT b = project(m.placements[(size_t)order[1]].x + 20, m.placements[(size_t)order[1]].y + 20, 0);
  EXPECT_LT(a.y, b.y) << "the farther zone of a level first";

  // "The Falls of Fire" outside a pantheon zone is nothing; "The Falls Pool
  // of Nothing" is a fall, not a pool.
  const std::vector<MAP_FALL>& falls = map_falls();
  ASSERT_EQ(falls.size(), 3u);
  const MAP_FALL* acid = nullptr;
  for (const MAP_FALL& f : falls) {
    if (f.kind == "acid") acid = &f;
    if (f.kind != "acid") {
      EXPECT_EQ(f.pool_placement, -1) << "a pool on its own level is never its pool";
    }
    EXPECT_FALSE(f.fire);
  }
  ASSERT_TRUE(acid);
  ASSERT_GE(acid->pool_placement, 0);
  EXPECT_EQ(m.zones[(size_t)m.placements[(size_t)acid->pool_placement].zone].id, "low");
  EXPECT_FLOAT_EQ(acid->pool_x, 120);
  EXPECT_FLOAT_EQ(acid->pool_y, 80);

  // In the draw list: the pool-less falls before the first zone of level 0,
  // the acid fall after every zone of level 0 and before the zone above.
  auto top_of = [&](int32_t placement) { return zone_pictures(world_map().zones[(size_t)m.placements[(size_t)placement].zone]).top; };
  const int first_low = first_vertex_of_picture(top_of(order[0]));
  const int second_low = first_vertex_of_picture(top_of(order[1]));
  const int high = first_vertex_of_picture(top_of(order[2]));
  ASSERT_TRUE(first_low >= 0 && second_low > first_low && high > second_low) << first_low << " " << second_low << " " << high;
  auto fall_top_at = [&](const MAP_FALL& f) {
    const MAP_POINT t = project(f.x, f.y, m.placements[(size_t)f.placement].z);
    const std::vector<FLAT_VERTEX>& v = draw_vertices();
    for (size_t i = 0; i < v.size(); i++) {
      const float x = (v[i].place[0] + 1) / 2 * canvas::TARGET_W, y = (1 - v[i].place[1]) / 2 * canvas::TARGET_H;
      if (std::fabs(y - t.y) < 0.01f && std::fabs(x - t.x) < 8) return (int)i;
    }
    return -1;
  };
  for (const MAP_FALL& f : falls) {
    const int at = fall_top_at(f);
    if (f.kind == "acid") {
      EXPECT_GT(at, second_low);
      EXPECT_LT(at, high);
    } else {
      EXPECT_GE(at, 0);
      EXPECT_LT(at, first_low);
    }
  }
}

TEST_F(MapCanvas, TheWorldDiscHasItsRimSeaAndGoldenEdge) {
  struct CASE {
    float zoom;
    const char* world;  // sized so that the disc fills about the same canvas
    size_t layers;      // rim layers: t = T, T - 1.5, ... while t > 0
  } cases[] = {{0.001f, R"({"world":{"w":100000,"h":60000}})", 5},
               {0.0001f, R"({"world":{"w":1000000,"h":600000}})", 3},
               {0.01f, R"({"world":{"w":10000,"h":6000}})", 12}};
  for (const CASE& c : cases) {
    read_description(c.world);
    draw(c.zoom, world_map().world_width / 2, world_map().world_height / 2);
    // Each layer is one polygon of 120 points: 118 triangles.
    size_t rim = count_rgba(colour_hex(0x6E4F16, 1)) + count_rgba(colour_hex(0x9A7224, 1)) + count_rgba(colour_hex(0xC39A3A, 1));
    EXPECT_EQ(rim, c.layers * 118) << c.zoom;
    EXPECT_EQ(count_rgba(colour_hex(0xF2CF6E, 1)), 2u * 120) << c.zoom;
    EXPECT_EQ(count_rgba(rgb(255, 240, 190, 0.55f)), 2u * 120) << c.zoom;
    // The sea: five of its six rings start in the inner colour.
    EXPECT_GE(count_rgba(colour_hex(0x1D4A63, 1)), 2u * 120 * 5) << c.zoom;
  }
  // A world of no size draws no disc.
  read_description(R"({"world":{"w":0,"h":600}})");
  draw(0.01f, 0, 0);
  EXPECT_EQ(count_rgba(colour_hex(0xF2CF6E, 1)), 0u);
}

TEST_F(MapCanvas, BridgeDetailGrowsWithZoom) {
  // Bridges are drawn after the last zone of their level.
  read_description(R"({"zones":[{"id":"isle","w":10,"h":10,"rows":[["g"]]}],
    "world":{"w":0,"h":0,"places":[{"id":"isle","x":-5000,"y":0,"z":0}],"bridges":[{"z":0,"pts":[0,0,4000,3000]}]}})");
  const COLOUR seam = rgb(58, 38, 20, 0.75f), post = colour_hex(0x3A2614, 1), rail = rgb(220, 196, 150, 0.85f),
               streak = rgb(255, 226, 170, 0.18f), deck = colour_hex(0xA27A45, 1);
  struct CASE {
    float zoom;
    bool seams, posts, streaks;
  } cases[] = {{0.02f, false, false, false}, {0.025f, true, false, false}, {0.03f, true, true, false},
               {0.04f, true, true, true}};
  for (const CASE& c : cases) {
    draw(c.zoom, 2000, 1500);
    EXPECT_EQ(count_rgba(deck), 2u) << c.zoom;
    EXPECT_EQ(count_rgba({0, 0, 0, 0.35f}), 2u) << c.zoom;
    EXPECT_EQ(count_rgba(seam) > 0, c.seams) << c.zoom;
    EXPECT_EQ(count_rgba(post) > 0, c.posts) << c.zoom;
    EXPECT_EQ(count_rgba(rail) > 0, c.posts) << c.zoom;
    EXPECT_EQ(count_rgba(streak) > 0, c.streaks) << c.zoom;
  }
  // At 0.1 the deck is 12 wide, its upper limit.
  draw(0.1f, 2000, 1500);
  const std::vector<TRIANGLE> d = canvas::of_rgb(deck);
  ASSERT_EQ(d.size(), 2u);
  const float len = std::hypot(d[0].x[1] - d[0].x[0], d[0].y[1] - d[0].y[0]);
  const float area = d[0].area() + d[1].area();
  EXPECT_NEAR(area / len, 12, 0.05);
  // Close in, a deck far longer than the canvas costs what shows of it.
  draw(16, 2000, 1500);
  EXPECT_LT(canvas::triangles().size(), 20000u);
  EXPECT_GT(count_rgba(seam), 0u);
}

TEST_F(MapCanvas, AtMostFourAreaPiecesAreBuiltInADraw) {
  read_description(R"({"zones":[{"id":"field","w":1000,"h":100,"step":10,
    "rows":[["gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg"]],
    "hts":["4444444444"]}],"world":{"w":0,"h":0,"places":[{"id":"field","x":0,"y":0,"z":0}]}})");
  // Ten loaded pieces along the zone, all in view at zoom 1.2.
  for (int i = 0; i < 10; i++) {
    AREA_TILE& t = area_tile_at(area_key(world_map().zones[0], i * 64, 0));
    t.state = AREA_LOADED;
    t.zone = 0;
    t.x = (float)(i * 64), t.y = 0;
    t.zone_record.id = "field@" + std::to_string(i * 64) + ",0";
    t.zone_record.w = t.zone_record.h = 2;
    t.zone_record.rows = {{{'g', 'g'}, {'g', 'g'}}};
  }
  auto built = [] {
    int n = 0;
    for (auto& [key, t] : area_tiles()) n += zone_pictures_cached(t.zone_record.id);
    return n;
  };
  const int expected[3] = {4, 8, 10};
  for (int frame = 0; frame < 3; frame++) {
    draw(1.2f, 320, 32, 736, 402);
    EXPECT_EQ(built(), expected[frame]) << "frame " << frame;
  }
  // No fetch address yet: nothing was asked for.
  EXPECT_EQ(area_tiles().size(), 10u);
}

// A zone of 160 units with a tile of 3 × 2 blocks at its corner (stone two
// levels up to the north of grass), an empty tile of 0 × 5 blocks and a
// city of radius 2 around block (1, 0).
const char* const BLOCKS_WORLD = R"({"zones":[{"id":"town","name":"Town","w":160,"h":160,"step":20,
  "rows":[["gggggggg","gggggggg","gggggggg","gggggggg","gggggggg","gggggggg","gggggggg","gggggggg"]],
  "blocks":{"mats":["stone","grass"],"tiles":[{"x":0,"y":0,"w":3,"h":2,"u":[[0,2,0],[1,0,0]],"c":[3,1,3,2]},
    {"x":64,"y":0,"w":0,"h":5}]},
  "city":{"x":1,"y":0,"r":2}}],
 "world":{"w":0,"h":0,"places":[{"id":"town","x":0,"y":0,"z":0}]}})";

// The corners of every triangle drawn with the picture, in canvas pixels
// (plain triangles that joined its batch left out).
std::vector<MAP_POINT> points_of_picture(PICTURE_ID picture) {
  std::vector<MAP_POINT> out;
  const std::vector<FLAT_VERTEX>& v = draw_vertices();
  for (const DRAW_BATCH& b : draw_batches())
    if (b.picture == picture)
      for (int32_t i = b.first; i < b.first + b.count; i++)
        if (v[(size_t)i].place[2] == FLAT_PICTURE)
          out.push_back({(v[(size_t)i].place[0] + 1) / 2 * canvas::TARGET_W,
                         (1 - v[(size_t)i].place[1]) / 2 * canvas::TARGET_H});
  return out;
}

bool has_point(const std::vector<MAP_POINT>& points, const MAP_POINT& p) {
  for (const MAP_POINT& q : points)
    if (std::fabs(q.x - p.x) < 0.01f && std::fabs(q.y - p.y) < 0.01f) return true;
  return false;
}

// The box around the points: centre and size.
struct BOX {
  float cx, cy, w, h;
};
BOX box_of(const std::vector<MAP_POINT>& points) {
  float lo_x = 1e30f, lo_y = 1e30f, hi_x = -1e30f, hi_y = -1e30f;
  for (const MAP_POINT& p : points)
    lo_x = std::min(lo_x, p.x), hi_x = std::max(hi_x, p.x), lo_y = std::min(lo_y, p.y), hi_y = std::max(hi_y, p.y);
  return {(lo_x + hi_x) / 2, (lo_y + hi_y) / 2, hi_x - lo_x, hi_y - lo_y};
}

std::array<int, 4> pixel_of(PICTURE_ID picture, int x, int y) {
  const RECORDED_PICTURE& p = recording().pictures.at((size_t)picture);
  const uint8_t* at = &p.rgba.at(((size_t)y * (size_t)p.width + (size_t)x) * 4);
  return {at[0], at[1], at[2], at[3]};
}

TEST_F(MapCanvas, BlockTilesArePaintedFromTheirBlocksAndLieOnTheirCells) {
  read_description(BLOCKS_WORLD);
  MAP_ZONE& Z = world_map().zones[0];
  // Too far out: no tile is painted.
  draw(0.11f, 1.5f, 1);
  EXPECT_TRUE(zone_pictures(Z).block_tiles.empty());

  draw(2, 1.5f, 1);
  const std::vector<PICTURE_ID>& tiles = zone_pictures(Z).block_tiles;
  ASSERT_EQ(tiles.size(), 2u);
  EXPECT_EQ(tiles[1], -1) << "a tile without blocks across has no picture";
  ASSERT_GE(tiles[0], 0);
  const RECORDED_PICTURE& picture = recording().pictures.at((size_t)tiles[0]);
  EXPECT_EQ(picture.width, 12);
  EXPECT_EQ(picture.height, 8);
  // Four pixels a block, the north row on top: stone, grass, and grass in
  // the shade of the stone two levels up to its north-west.
  EXPECT_EQ(pixel_of(tiles[0], 1, 1), (std::array<int, 4>{156, 150, 138, 255}));
  EXPECT_EQ(pixel_of(tiles[0], 1, 5), (std::array<int, 4>{92, 146, 66, 255}));
  EXPECT_EQ(pixel_of(tiles[0], 5, 5), (std::array<int, 4>{74, 117, 53, 255}));
  // The picture covers the tile's cells, its corner on their north-west.
  const std::vector<MAP_POINT> drawn = points_of_picture(tiles[0]);
  for (const MAP_POINT& corner : {project(0, 2, 0), project(3, 2, 0), project(3, 0, 0), project(0, 0, 0)})
    EXPECT_TRUE(has_point(drawn, corner)) << corner.x << "," << corner.y;
}

TEST_F(MapCanvas, ASmallCityIsAnInsetAndACloseOneAReliefOfItsHeights) {
  read_description(BLOCKS_WORLD);
  MAP_ZONE& Z = world_map().zones[0];
  // At zoom 2 the city's 5 × 5 blocks are 14 units across: shown
  // magnified to 84, centred on its middle block.
  draw(2, 1.5f, 0.5f);
  const ZONE_PICTURES& G = zone_pictures(Z);
  ASSERT_GE(G.city, 0);
  EXPECT_EQ(recording().pictures.at((size_t)G.city).width, 20);
  EXPECT_EQ(recording().pictures.at((size_t)G.city).height, 20);
  // Blocks (-1, -2) to (3, 2): the tile's stone on the middle row.
  EXPECT_EQ(pixel_of(G.city, 5, 5), (std::array<int, 4>{156, 150, 138, 255}));
  EXPECT_EQ(pixel_of(G.city, 1, 1)[3], 0) << "no block there";
  const MAP_POINT middle = project(1.5f, 0.5f, 0);
  const BOX inset = box_of(points_of_picture(G.city));
  EXPECT_NEAR(inset.w, 84, 0.01f);
  EXPECT_NEAR(inset.cx, middle.x, 0.01f);
  EXPECT_NEAR(inset.cy, middle.y, 0.01f);
  // One relief step a level: grass on the lowest, nothing on the middle,
  // stone on the highest; the sides darkened below each block's own step.
  ASSERT_EQ(G.city_relief.size(), 3u);
  for (const auto& [top, side] : G.city_relief) {
    EXPECT_EQ(recording().pictures.at((size_t)top).width, 10);
    EXPECT_EQ(recording().pictures.at((size_t)side).height, 10);
  }
  const std::array<int, 4> clear = {0, 0, 0, 0};
  EXPECT_EQ(pixel_of(G.city_relief[0].first, 2, 4), (std::array<int, 4>{92, 146, 66, 255}));
  EXPECT_EQ(pixel_of(G.city_relief[0].first, 2, 2), clear);
  EXPECT_EQ(pixel_of(G.city_relief[1].first, 2, 2), clear);
  EXPECT_EQ(pixel_of(G.city_relief[2].first, 2, 2), (std::array<int, 4>{156, 150, 138, 255}));
  EXPECT_EQ(pixel_of(G.city_relief[1].second, 2, 2), (std::array<int, 4>{93, 90, 82, 255}));
  EXPECT_EQ(pixel_of(G.city_relief[1].second, 2, 4), clear);
  EXPECT_TRUE(points_of_picture(G.city_relief[0].first).empty()) << "the inset alone";

  // At zoom 16 the square is 112 units across: the relief at its own size,
  // each step's top lifted a level (0.86 zoom) above the last, its sides
  // stacked every 1.5 units from the step below.
  draw(16, 1.5f, 0.5f);
  const MAP_POINT close = project(1.5f, 0.5f, 0);
  EXPECT_TRUE(points_of_picture(G.city).empty());
  const float level = 0.86f * 16;
  for (size_t k = 0; k < 3; k++) {
    const BOX top = box_of(points_of_picture(G.city_relief[k].first));
    EXPECT_NEAR(top.w, 112, 0.01f) << k;
    EXPECT_NEAR(top.cx, close.x, 0.01f) << k;
    EXPECT_NEAR(top.cy, close.y - level * (float)k, 0.01f) << k;
  }
  const size_t once = points_of_picture(G.city_relief[0].second).size();
  ASSERT_GT(once, 0u);
  EXPECT_EQ(points_of_picture(G.city_relief[1].second).size(), 10 * once) << "lifts 0, 1.5, ... 13.5";
  EXPECT_EQ(points_of_picture(G.city_relief[2].second).size(), 10 * once);
}

// Three zones in a row; titles, weather, a dungeon entrance.
const char* const LABELS_WORLD = R"({"zones":[
  {"id":"mist","name":"The Continent of The Isle of Mist","w":40,"h":40,"step":4,"rows":[["gggggggggg","gggggggggg",
   "gggggggggg","gggggggggg","gggggggggg","gggggggggg","gggggggggg","gggggggggg","gggggggggg","gggggggggg"]],
   "entrances":[{"name":"Barrow Gate","kind":"dungeon","x":20,"y":20},{"name":"Mill Door","kind":"cave","x":10,"y":10}]},
  {"id":"odd","name":"Odd Weather","w":40,"h":40,"step":4,"rows":[["gggggggggg","gggggggggg","gggggggggg","gggggggggg",
   "gggggggggg","gggggggggg","gggggggggg","gggggggggg","gggggggggg","gggggggggg"]]}],
 "world":{"w":0,"h":0,"places":[{"id":"mist","x":0,"y":0,"z":0},{"id":"odd","x":400,"y":0,"z":0}]}})";

// The glyph quads drawn in the colour, and their span across.
struct INK {
  size_t quads = 0;
  float left = 1e30f, right = -1e30f;
};
// Only within 60 units of near_x when given.
INK ink(const COLOUR& c, float near_x = NAN) {
  INK out;
  for (const TRIANGLE& t : canvas::triangles())
    if (canvas::same_colour(t.c[0], c) && !(std::fabs(t.x[0] - near_x) > 60)) {
      out.quads++;
      for (int k = 0; k < 3; k++) out.left = std::min(out.left, t.x[k]), out.right = std::max(out.right, t.x[k]);
    }
  out.quads /= 2;
  return out;
}

TEST_F(MapCanvas, TitlesLoseTheirPrefixesAndShowTheirWeather) {
  read_description(LABELS_WORLD);
  read_live(R"({"weather":{"mist":{"k":"fog"},"odd":{"k":"hail"}}})");
  draw(0.5f, 20, 20);
  float mx, my;
  zone_label_anchor(0, mx, my);
  const int body_bold = font_index("body_bold");
  const INK title = ink(colour_hex(0xF3EAD8, 1), mx);
  EXPECT_EQ(title.quads, 4u) << "Mist";
  // Glyph boxes reach a little beyond the advances.
  EXPECT_NEAR(title.right - title.left, measure_text(body_bold, "Mist", 12), 6);
  // "🌫 Fog" under it; the unknown "hail" shows nothing.
  EXPECT_EQ(ink(colour_hex(0xF3EAD8, 1)).quads, 4u + 10) << "both zones titled";
  const INK weather = ink(colour_hex(0xCFDAF0, 1));
  EXPECT_GE(weather.quads, 3u);
  EXPECT_GT(weather.right - weather.left, measure_text(font_index("body"), "Fog", 10));
  EXPECT_NEAR(weather.left + (weather.right - weather.left) / 2, mx, 3);
  EXPECT_STREQ(weather_label("fog"), "\xF0\x9F\x8C\xAB Fog");
  EXPECT_STREQ(weather_label("Fog"), "");
  EXPECT_STREQ(weather_label("blizzard"), "\xE2\x9D\x84 Blizzard");

  // Anchors 100 apart overlap: the later placement keeps its title. At
  // angle -pi/2 a step along (1, -1) moves straight across the canvas.
  read_description(R"({"zones":[{"id":"a","name":"AAAA","w":40,"h":40,"step":40,"rows":[["g"]]},
    {"id":"b","name":"BB","w":40,"h":40,"step":40,"rows":[["g"]]}],
    "world":{"places":[{"id":"a","x":0,"y":0,"z":0},{"id":"b","x":100,"y":-100,"z":0}]}})");
  for (float apart : {100.0f, 120.5f}) {
    draw(apart / 140, 70, -30);
    float ax, ay, bx, by;
    zone_label_anchor(0, ax, ay);
    zone_label_anchor(1, bx, by);
    ASSERT_NEAR(ay, by, 0.01f);
    ASSERT_NEAR(std::fabs(bx - ax), apart, 0.01f);
    EXPECT_EQ(ink(colour_hex(0xF3EAD8, 1)).quads, apart < 120 ? 2u : 6u) << apart;
  }
}

TEST_F(MapCanvas, DungeonBannersFromZoomTenthAndTheirNamesFromThreeTenths) {
  read_description(LABELS_WORLD);
  const COLOUR banner = colour_hex(0x1E1A26, 1), name = colour_hex(0xF4D28A, 1);
  struct CASE {
    float zoom;
    bool banner, name;
  } cases[] = {{0.09f, false, false}, {0.1f, true, false}, {0.29f, true, false}, {0.3f, true, true}};
  for (const CASE& c : cases) {
    draw(c.zoom, 20, 20);
    // One banner: a triangle and a quad, only for the "dungeon" entrance.
    EXPECT_EQ(count_rgba(banner), c.banner ? 3u : 0u) << c.zoom;
    EXPECT_EQ(ink(name).quads > 0, c.name) << c.zoom;
  }
}

TEST_F(MapCanvas, SkyStairsAreDrawnFromTheirLowerEndOrFromBoth) {
  const std::string stairs = R"({"zones":[
    {"id":"v","name":"The Vale","w":40,"h":40,"step":40,"rows":[["g"]],"places":[{"name":"A Skystair to the Peaks","x":20,"y":20}]},
    {"id":"p","name":"The Peaks","w":40,"h":40,"step":40,"rows":[["g"]],"places":[{"name":"A Skystair to the Vale","x":20,"y":20}]}],
    "world":{"places":[{"id":"v","x":0,"y":0,"z":0},{"id":"p","x":200,"y":0,"z":Z}]}})";
  const COLOUR even = colour_hex(0xD8CCB0, 1), odd = colour_hex(0xB9AD92, 1);
  for (const char* z : {"0", "0.001"}) {
    std::string text = stairs;
    text.replace(text.find("Z}"), 1, z);
    read_description(text);
    draw(0.5f, 120, 20);
    const WORLD_MAP& m = world_map();
    MAP_POINT p0 = project(20, 20, 0), p1 = project(220, 20, m.placements.back().z);
    if (m.placements.back().x == 0) std::swap(p0, p1);
    const size_t n = (size_t)std::max(std::round(std::hypot(p1.x - p0.x, p1.y - p0.y) / 7), 4.0f);
    const size_t steps = count_rgba(even) / 2 + count_rgba(odd) / 2;
    EXPECT_EQ(steps, (z[0] == '0' && z[1] == 0 ? 2 : 1) * (n + 1)) << "z " << z;
    EXPECT_GE(n, 4u);
  }
}

TEST_F(MapCanvas, TheSkyTintsTheNightAndCrossesTheArc) {
  read_description(R"({"zones":[],"world":{"w":0,"h":0}})");
  const COLOUR dash = rgb(255, 236, 190, 0.18f);
  struct CASE {
    const char* sky;
    float tint;    // alpha of the night tint, 0 for none
    bool sun;      // the sun on the arc
  } cases[] = {
      {R"({"sun_up":false,"sun_height":0,"hour":6,"moons":[{"name":"the Pale Moon","phase":0,"up":true}]})", 0.128f, true},
      {R"({"sun_up":false,"sun_height":-1,"hour":18})", 0, false},
      {R"({"sun_up":true,"threefold":true,"hour":12})", 0.32f, true},
  };
  for (const CASE& c : cases) {
    read_live(std::string(R"({"sky":)") + c.sky + "}");
    draw(1, 0, 0);
    EXPECT_EQ(count_rgba(colour_hex(0x060A20, c.tint)) > 0, c.tint > 0) << c.sky;
    EXPECT_GT(count_rgba(dash), 40u) << c.sky;
    const bool threefold = std::string(c.sky).find("threefold") != std::string::npos;
    // The sun's glow, or the dark disc with its orange ring when threefold.
    const size_t sun = threefold ? count_rgba(colour_hex(0xFF9A4A, 1)) : count_rgba(colour_hex(0xFFFBE6, 1));
    EXPECT_EQ(sun > 0, c.sun) << c.sky;
  }
  // Hour 6: the sun at the east end of the arc, the badge's sun in the
  // lower left corner.
  read_live(R"({"sky":{"sun_up":true,"sun_height":0.5,"hour":6}})");
  draw(1, 0, 0);
  const MAP_VIEW& v = map_view();
  const float Rs = std::min(0.44f * v.width, 0.48f * v.height);
  const MAP_POINT e0 = project(0, 0, 0), e1 = project(1, 0, 0);
  const float L = std::hypot(e1.x - e0.x, e1.y - e0.y), ex = (e1.x - e0.x) / L, ey = (e1.y - e0.y) / L;
  const float east_x = v.width / 2 + std::copysign(std::max(std::fabs(ex), 0.55f), ex) * Rs;
  const float east_y = v.height / 2 + 0.4f * ey * Rs;
  auto middle_of = [](const COLOUR& c) {
    const INK i = ink(c);
    float top = 1e30f, bottom = -1e30f;
    for (const TRIANGLE& t : canvas::triangles())
      if (canvas::same_colour(t.c[0], c))
        for (int k = 0; k < 3; k++) top = std::min(top, t.y[k]), bottom = std::max(bottom, t.y[k]);
    return MAP_POINT{(i.left + i.right) / 2, (top + bottom) / 2};
  };
  const MAP_POINT sun = middle_of(colour_hex(0xFFFBE6, 1)), badge = middle_of(colour_hex(0xFFF4C8, 1));
  EXPECT_NEAR(sun.x, east_x, 0.5f);
  EXPECT_NEAR(sun.y, east_y, 0.5f);
  EXPECT_NEAR(badge.x, 24, 0.5f);
  EXPECT_NEAR(badge.y, v.height - 48, 0.5f);
}

}  // namespace
