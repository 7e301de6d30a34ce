// Zone props through the recording back end, from a small pack made by the
// maker and a view with props: the three data files, each path a prop can
// take, the nearest 260, the inside rule, lights and their glows, and the
// decor scatter.
#include "world/zone_props.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/json.h"
#include "base/settings.h"
#include "land_file_maker.h"
#include "picture_pack_maker.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "session/sheet.h"
#include "session/world_store.h"
#include "world/decor_scatter.h"
#include "world/frame_sprites.h"
#include "world/land_file.h"
#include "world/prop_lights.h"
#include "world/prop_shapes.h"
#include "world/scene_state.h"
#include "world/terrain_grid.h"
#include "zlib_zeros.h"

namespace y3d {
namespace {

constexpr float k = prop_pixel;

NAMED_PICTURE plain(const std::string& name, int w, int h) {
  return {name, (uint32_t)w, (uint32_t)h, std::vector<uint8_t>((size_t)w * h * 4, 200)};
}
std::vector<uint8_t> bytes(const char* s) { return std::vector<uint8_t>(s, s + std::strlen(s)); }

struct MEMORY_PACK {
  std::vector<uint8_t> bytes;
};
bool read_memory(void* a, uint64_t offset, uint8_t* to, uint32_t length) {
  auto* m = static_cast<MEMORY_PACK*>(a);
  if (offset > m->bytes.size() || length > m->bytes.size() - offset) return false;
  std::memcpy(to, m->bytes.data() + offset, length);
  return true;
}

void clock_at(const char* phase, int hour, int minute) {
  std::string text = std::string("{\"t\":\"clock\",\"phase\":\"") + phase + "\",\"hour\":" + std::to_string(hour) +
                     ",\"minute\":" + std::to_string(minute) + "}";
  json::VALUE v;
  ASSERT_TRUE(json::parse(text.data(), text.size(), v));
  ASSERT_EQ(on_sheet_message(v), 7);
}

// A view around at (the cell 0, 0, 0 unless given) whose props stand at the given cells.
void view_with(const std::string& props, const char* zone = "vale", int seq = 1, const char* letters = nullptr,
               const std::string& at = "0,0,0") {
  int r = 3;
  std::string rows, heights;
  for (int i = 0; i < 2 * r + 1; i++) {
    rows += std::string(i ? "," : "") + "\"" + (letters ? std::string(letters + i * 7, 7) : std::string(7, 'g')) + "\"";
    heights += std::string(i ? "," : "") + "\"" + std::string(7, '0') + "\"";
  }
  std::string text = R"({"t":"mini","blockview":true,"vseq":)" + std::to_string(seq) + R"(,"at":[)" + at +
                     R"(],"zone_id":")" + zone + R"(","radius":3,"rows":[)" + rows + "],\"heights\":[" + heights +
                     "],\"props\":[" + props + "]}";
  ASSERT_NE(on_view_message(text.data(), text.size()), 4) << text;
}

struct SPRITE {
  float x, y, z, w, h, u0, v0, u1, v1;
  int picture;
};

class ZoneProps : public ::testing::Test {
 protected:
  MEMORY_PACK pack;
  void open_pack(std::vector<NAMED_PICTURE> pictures) {
    pack.bytes = write_picture_pack(lay_out_pictures(pictures, 512, 1, 512)).bytes;
    ASSERT_TRUE(open_picture_pack(read_memory, &pack));
    load_prop_data();
  }
  void SetUp() override {
    use_renderer_tables(&recording_renderer_ops, nullptr);
    ASSERT_TRUE(open_renderer(nullptr));
    reset_world_store();
    reset_sheet();
    reset_zone_props(true);
    clear_shapes();
    // No land, as at the start of a run: one another test left loaded may
    // not match the terrain layers made since, and lamp posts paint both.
    const uint8_t no_land[16] = {'Y', '3', 'D', 'L', 2, 0, 0, 0, 8, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_FALSE(load_land_file(no_land, sizeof no_land));
    ASSERT_FALSE(land_loaded());
    open_pack({plain("objects8/cart8/east", 20, 40), plain("objects8/cart8/north", 10, 40),
               plain("decor/well", 40, 60), plain("decor/red_lantern", 16, 32), plain("obj_barrel", 24, 28),
               plain("old_art/prop_stall_c", 30, 20), plain("furniture/long_table_e", 20, 40),
               plain("furniture/long_table", 40, 20), plain("furniture/wall_torch", 10, 20),
               plain("obj_tree_lantern", 34, 46), plain("old_art/prop_fountain_f1", 8, 8),
               payload_picture("data/boxes", bytes("decor/well 4 6 20 30\n")),
               payload_picture("data/objects8", bytes(R"({"cart8":{"tall":2}})"))});
    begin_world_sprites();
  }
  void TearDown() override {
    close_picture_pack();
    stop_renderer();
    use_renderer_tables(nullptr, nullptr);
  }
  static std::vector<SPRITE> sprites() {
    recording().sprite_vertices.clear();
    draw_opaque_sprites();
    float eye[3] = {0, 50, 50};
    draw_blended_sprites(eye);
    begin_world_sprites();
    std::vector<SPRITE> out;
    for (const SPRITE_VERTEX& v : recording().sprite_vertices)
      out.push_back({v.feet[0], v.feet[1], v.feet[2], v.size[0], v.size[1], v.part[0], v.part[1], v.part[2],
                     v.part[3], 0});
    return out;
  }
  // The sprite whose feet stand at cell x (3D x = x + 0.5).
  static const SPRITE* at(const std::vector<SPRITE>& all, int x, int y) {
    for (const SPRITE& s : all)
      if (std::fabs(s.x - (x + 0.5f)) < 1e-4 && std::fabs(s.z - (-0.5f - y)) < 1e-4) return &s;
    return nullptr;
  }
};

TEST_F(ZoneProps, TheDataFilesReadGoodLinesAndMembersAndSkipBrokenOnes) {
  struct BOX_CASE {
    const char* text;
    const char* name;
    bool found;
    int32_t box[4];
  } boxes[] = {
      {"a 1 2 3 4\na 5 6 7 8\n", "a", true, {5, 6, 7, 8}},  // the later line wins
      {"a 1 2 3\n", "a", false, {}},
      {"a 1 2 3 4 trailing words", "a", true, {1, 2, 3, 4}},
      {"a -1  +2 3 4\r\n", "a", true, {-1, 2, 3, 4}},
      {"a 1 2 3 2147483648\n", "a", false, {}},  // beyond int: no box
      {"a 1 2 3 -2147483648\n", "a", true, {1, 2, 3, INT32_MIN}},
      {"a 99999999999999999999 2 3 4\n", "a", false, {}},
      {"noblank\n", "noblank", false, {}},
      {"a x 2 3 4\n", "a", false, {}},
  };
  for (const BOX_CASE& c : boxes) {
    read_prop_boxes((const uint8_t*)c.text, std::strlen(c.text));
    int32_t got[4] = {};
    ASSERT_EQ(prop_box(c.name, got), c.found) << c.text;
    if (c.found) {
      for (int i = 0; i < 4; i++) EXPECT_EQ(got[i], c.box[i]) << c.text;
    }
  }
  const char* talls = R"({"a":{"tall":2.5},"b":{"tall":"x"},"c":3,"d":{}})";
  read_prop_talls((const uint8_t*)talls, std::strlen(talls));
  EXPECT_FLOAT_EQ(prop_tall("a"), 2.5f);
  EXPECT_FLOAT_EQ(prop_tall("b"), 1);
  EXPECT_FLOAT_EQ(prop_tall("c"), 1);
  EXPECT_FLOAT_EQ(prop_tall("d"), 1);
  EXPECT_FLOAT_EQ(prop_tall("e"), 0);
  read_prop_talls((const uint8_t*)"[1]", 3);
  EXPECT_FLOAT_EQ(prop_tall("a"), 0);

  const char* rules = R"({"rules":{"e":[[0.5,[["willow",2,1.5,3],["short",1,2]]],[0.1]],"M":3},
                          "shore":[0.2,[["reed",1,0,1]]],"pond":[1]})";
  read_decor_rules((const uint8_t*)rules, std::strlen(rules));
  const std::vector<DECOR_RULE>* e = decor_rules_of('e');
  ASSERT_TRUE(e);
  ASSERT_EQ(e->size(), 2u);
  EXPECT_FLOAT_EQ((*e)[0].chance, 0.5f);
  ASSERT_EQ((*e)[0].entries.size(), 1u);  // an entry of three elements is skipped
  EXPECT_EQ((*e)[0].entries[0].name, "willow");
  EXPECT_FLOAT_EQ((*e)[0].entries[0].sway, 1.5f);
  EXPECT_FLOAT_EQ((*e)[0].entries[0].size, 3);
  EXPECT_FLOAT_EQ((*e)[1].chance, 0);
  ASSERT_TRUE(decor_rules_of('m'));
  EXPECT_TRUE(decor_rules_of('m')->empty()) << "a letter whose rules are not an array is present and empty";
  EXPECT_FALSE(decor_rules_of('x'));
  EXPECT_EQ(shore_rule().entries.at(0).name, "reed");
  EXPECT_TRUE(pond_rule().entries.empty());
  read_decor_rules((const uint8_t*)"[]", 2);
  EXPECT_FALSE(decor_rules_of('e'));
}

TEST_F(ZoneProps, EachPathDrawsItsPictureAtItsSize) {
  clock_at("day", 12, 0);
  view_with(R"({"k":"cart8_e","dx":1,"dy":0},{"k":"well","dx":2,"dy":0},{"k":"obj_none","dx":3,"dy":0},
               {"k":"barrel","dx":4,"dy":0},{"k":"stall_c","dx":5,"dy":0},
               {"k":"furn:long_table:e","dx":6,"dy":0},{"k":"furn:long_table:n","dx":7,"dy":0},
               {"k":"bldg:hall","dx":8,"dy":0},{"k":"red_lantern","dx":-1,"dy":0},
               {"k":"tree_lantern","dx":-2,"dy":0},{"k":"fountain","dx":-3,"dy":0})");
  place_zone_props(0, false, 0, 0, 0, 0.5);  // 2.5 x 0.5 s: the fountain's frame 1
  std::vector<SPRITE> all = sprites();

  const SPRITE* cart = at(all, 1, 0);  // facing e from the name, yaw 0: the east picture
  ASSERT_TRUE(cart);
  EXPECT_FLOAT_EQ(cart->h, 2);
  EXPECT_FLOAT_EQ(cart->w, 1) << "the east picture is 20 x 40";
  place_zone_props(0, false, 0, 0, (float)M_PI / 2, 0.5);
  std::vector<SPRITE> turned = sprites();
  cart = at(turned, 1, 0);
  ASSERT_TRUE(cart);
  EXPECT_FLOAT_EQ(cart->w, 0.5f) << "seen from yaw 90 degrees the north picture, 10 x 40";

  const SPRITE* well = at(all, 2, 0);  // its box: 20 x 30 from (4, 6) of 40 x 60
  ASSERT_TRUE(well);
  EXPECT_FLOAT_EQ(well->w, 1.5f * 20 * 0.5f * k);
  EXPECT_FLOAT_EQ(well->h, 1.5f * 30 * 0.5f * k);
  float du = (well->u1 - well->u0) / 20, dv = (well->v1 - well->v0) / 30;
  EXPECT_NEAR(du * 40, 40.0f / 512 * 1, 1e-5) << "the box maps onto the picture's part of the page";
  EXPECT_GT(dv, 0);

  EXPECT_FALSE(at(all, 3, 0)) << "no picture: nothing drawn";
  EXPECT_FALSE(at(all, 8, 0)) << "buildings are not drawn here";

  const SPRITE* barrel = at(all, 4, 0);  // fitted into 12 x 14: f = 0.5
  ASSERT_TRUE(barrel);
  EXPECT_FLOAT_EQ(barrel->w, 12 * k);
  EXPECT_FLOAT_EQ(barrel->h, 14 * k);

  const SPRITE* stall = at(all, 5, 0);  // the fallback, scaled as "stall"
  ASSERT_TRUE(stall);
  EXPECT_FLOAT_EQ(stall->w, 30 * 1.5f * k);

  float c = 0.95f * 0.55f * 2.1f * 80;  // "table" is a furniture word; long_table is large
  const SPRITE* east = at(all, 6, 0);
  ASSERT_TRUE(east);
  EXPECT_FLOAT_EQ(east->h, c * k) << "facing east, taller than wide: fitted by height";
  EXPECT_FLOAT_EQ(east->w, c * 20 / 40 * k);
  const SPRITE* north = at(all, 7, 0);
  ASSERT_TRUE(north);
  EXPECT_FLOAT_EQ(north->w, c * k) << "facing north: fitted by width";
  EXPECT_FLOAT_EQ(north->h, c * 20 / 40 * k);

  const SPRITE* fountain = at(all, -3, 0);
  ASSERT_TRUE(fountain);
  EXPECT_FLOAT_EQ(fountain->w, 8 * 1.5f * k);

  // The lit decor object and the tree lantern light; at noon no glow sprites.
  const std::vector<LIGHT_SOURCE>& lights = light_sources();
  ASSERT_EQ(lights.size(), 2u);
  EXPECT_FLOAT_EQ(lights[0].reach, 34);  // red_lantern, one cell away, sorted first
  EXPECT_FALSE(lights[0].cool);
  EXPECT_FLOAT_EQ(lights[1].reach, 37.5f * 1.5f);
  const SPRITE* lantern = at(all, -2, 0);
  ASSERT_TRUE(lantern);
  EXPECT_NEAR(lights[1].y - lantern->y, 22 * 1.5f * k, 1e-5) << "22 x 1.5 x k above the ground";
  EXPECT_NEAR(lights[1].x, -2 + 0.5f, 1e-5) << "no sideways offset for a 34-wide lantern";
  EXPECT_EQ(all.size(), 9u) << "no glow sprites at noon";
  EXPECT_EQ(terrain_grid().lights.size(), 2u);
}

TEST_F(ZoneProps, LampsFollowTheClockAndLightsGlowOnlyInTheDark) {
  struct CASE {
    const char* kind;
    int hour, minute;
    bool lit;
  } cases[] = {{"lamp@50", 5, 30, true},  {"lamp@50", 6, 0, false},  {"lamp@50", 16, 44, false},
               {"lamp@50", 16, 45, true}, {"lamp@0", 4, 59, true},   {"lamp@0", 5, 0, false},
               {"lamp@0", 13, 59, false}, {"lamp@0", 14, 0, true},   {"lamp@-900", 10, 0, false},
               {"lamp@-900", 15, 0, true}, {"lamp", 12, 0, true},    {"lamp@nan", 20, 0, true}};
  for (const CASE& c : cases) {
    clock_at("night", c.hour, c.minute);
    view_with(std::string("{\"k\":\"") + c.kind + "\",\"dx\":1,\"dy\":1}");
    place_zone_props(0, false, 0, 0, 0, 1);
    EXPECT_EQ(light_sources().size(), c.lit ? 1u : 0u) << c.kind << " at " << c.hour << ":" << c.minute;
    sprites();
  }
  reset_sheet();  // without a valid clock a staggered lamp is dark
  view_with(R"({"k":"lamp@50","dx":1,"dy":1})");
  place_zone_props(0, false, 0, 0, 0, 1);
  EXPECT_TRUE(light_sources().empty());

  // 60 lit decor lights: the 48 nearest reach the terrain, colour scaled by reach.
  clock_at("night", 22, 0);
  std::string props;
  for (int i = 0; i < 60; i++)
    props += std::string(i ? "," : "") + "{\"k\":\"red_lantern\",\"dx\":" + std::to_string(i % 8 - 4) +
             ",\"dy\":" + std::to_string(i / 8 - 4) + "}";
  view_with(props, "vale", 2);
  place_zone_props(0, false, 0, 0, 0, 1);
  EXPECT_EQ(light_sources().size(), 60u);
  ASSERT_EQ(terrain_grid().lights.size(), 48u);
  for (size_t i = 1; i < light_sources().size(); i++)
    EXPECT_LE(light_sources()[i - 1].distance, light_sources()[i].distance);
  EXPECT_NEAR(terrain_grid().lights[0].r, 1 * 0.425f, 1e-5) << "reach 34 of 80";
  std::vector<SPRITE> all = sprites();
  int glows = 0;
  for (const SPRITE& s : all)
    if (std::fabs(s.w - 34 * k) < 1e-4 && std::fabs(s.h - 34 * k) < 1e-4) glows++;
  EXPECT_EQ(glows, 60) << "each lit source with glow gets its sprite at night";
}

TEST_F(ZoneProps, OnlyTheNearest260AndInsideOnlyNearLevelsAreDrawn) {
  std::string props;
  for (int i = 0; i < 300; i++)
    props += std::string(i ? "," : "") + "{\"k\":\"barrel\",\"dx\":" + std::to_string(i % 20 - 10) +
             ",\"dy\":" + std::to_string(i / 20 - 7) + "}";
  view_with(props);
  place_zone_props(0, false, 0, 0, 0, 1);
  std::vector<SPRITE> all = sprites();
  ASSERT_EQ(all.size(), 260u);
  float farthest_drawn = 0;
  for (const SPRITE& s : all) farthest_drawn = std::fmax(farthest_drawn, std::hypot(s.x - 0.5f, s.z + 0.5f));
  EXPECT_LE(farthest_drawn, std::hypot(10.0f, 7.0f) + 1e-3);

  view_with(R"({"k":"barrel","dx":1,"dy":0,"dh":3},{"k":"barrel","dx":2,"dy":0,"dh":2},
               {"k":"barrel","dx":3,"dy":0,"dh":-3})", "vale", 2);
  place_zone_props(0, true, 0, 0, 0, 1);
  all = sprites();
  EXPECT_FALSE(at(all, 1, 0));
  EXPECT_TRUE(at(all, 2, 0));
  EXPECT_FALSE(at(all, 3, 0));
}

TEST_F(ZoneProps, AMissingPictureIsAskedOnceUntilAResetWithPictures) {
  PICTURE_REF ref;
  int32_t rect[4];
  EXPECT_FALSE(prop_sprite_rect("decor/late", &ref, rect));
  close_picture_pack();
  open_pack({plain("decor/late", 8, 8)});
  EXPECT_FALSE(prop_sprite_rect("decor/late", &ref, rect)) << "remembered as missing";
  reset_zone_props(false);
  EXPECT_FALSE(prop_sprite_rect("decor/late", &ref, rect));
  reset_zone_props(true);
  ASSERT_TRUE(prop_sprite_rect("decor/late", &ref, rect));
  EXPECT_EQ(rect[2], 8);
  EXPECT_EQ(rect[3], 8);
}

TEST_F(ZoneProps, LampPostsStandOnLayersPaintedOncePerLandGeneration) {
  LAND_SOURCE land;
  land.layer_size = 8;
  land.layers = {plain_layer(8, 0, 200, 0)};
  LAND_BYTES file = write_land_file(land);
  ASSERT_TRUE(load_land_file(file.bytes.data(), file.bytes.size()));
  clock_at("night", 22, 0);
  view_with(R"({"k":"lamp","dx":1,"dy":1},{"k":"lamp@0","dx":2,"dy":1})");
  // At 22:00 both are lit; at noon the staggered one is dark.
  place_zone_props(0, false, 0, 0, 0, 1);
  int32_t iron = spare_layer(0), lit_glass = spare_layer(1), dark_glass = spare_layer(2);
  ASSERT_GE(iron, 0);
  ASSERT_GT(recording().layers.size(), (size_t)dark_glass);
  std::vector<uint8_t> glass(8 * 8 * 4);
  paint_lamp_glass(glass.data(), 8, true);
  EXPECT_EQ(recording().layers[(size_t)lit_glass], glass);
  paint_lamp_glass(glass.data(), 8, false);
  EXPECT_EQ(recording().layers[(size_t)dark_glass], glass);
  ASSERT_TRUE(shapes_changed());
  const std::vector<WORLD_VERTEX>& posts = build_shape_triangles();
  EXPECT_FALSE(posts.empty());
  int glowing = 0;
  for (const WORLD_VERTEX& v : posts) {
    EXPECT_TRUE(v.layer == (float)iron || v.layer == (float)lit_glass) << v.layer;
    glowing += v.flags == 2 && v.layer == (float)lit_glass;
  }
  EXPECT_GT(glowing, 0) << "the lit lamp's glass glows";
  EXPECT_EQ(light_sources().size(), 2u);
  std::vector<SPRITE> all = sprites();
  int lamp_glows = 0;
  for (const SPRITE& s : all) lamp_glows += s.w == 2.4f && s.h == 2.4f;
  EXPECT_EQ(lamp_glows, 2);

  // The same scene again: no rebuild, no repaint.
  recording().layers[(size_t)iron].clear();
  place_zone_props(0, false, 0, 0, 0, 1);
  EXPECT_FALSE(shapes_changed());
  EXPECT_TRUE(recording().layers[(size_t)iron].empty());
  clock_at("day", 12, 0);
  place_zone_props(0, false, 0, 0, 0, 1);
  EXPECT_TRUE(shapes_changed()) << "the staggered lamp went dark: another kind";
  EXPECT_EQ(light_sources().size(), 1u);
  // Another zone clears the terrain and its shapes: the posts come back.
  clear_terrain();
  place_zone_props(0, false, 0, 0, 0, 1);
  EXPECT_FALSE(build_shape_triangles().empty());
  // A new land is a new generation: painted again before the next post.
  ASSERT_TRUE(load_land_file(file.bytes.data(), file.bytes.size()));
  place_zone_props(0, false, 0, 0, 0, 1);
  EXPECT_FALSE(recording().layers[(size_t)spare_layer(0)].empty());
}

TEST_F(ZoneProps, DecorGrowsByRulesTheSameEachBuildOnShoreAndPondAndNotAtSea) {
  const char* rules = R"({"rules":{"m":[]},"shore":[1,[["reed",1,0,1]]],"pond":[1,[["lily",1,0,1]]]})";
  close_picture_pack();
  open_pack({plain("decor/reed", 8, 16), plain("decor/lily", 8, 8),
             payload_picture("data/decor_rules", std::vector<uint8_t>(rules, rules + std::strlen(rules)))});
  // Water down the middle column (cell x 0), 'm' ground on either side.
  std::string letters;
  for (int i = 0; i < 7; i++) letters += "mmmommm";
  view_with("", "vale", 1, letters.c_str());
  place_zone_props(0, false, 0, 0, 0, 1);
  std::vector<DECOR_SPRITE> first = decor_sprites();
  ASSERT_FALSE(first.empty());
  int reeds = 0, lilies = 0, open_lilies = 0;
  for (const DECOR_SPRITE& d : first) {
    float sub = d.cell_x * 5;  // the sub-cell's x, give or take its jitter
    if (d.name == "decor/reed") {
      reeds++;
      EXPECT_NEAR(std::fabs(sub), 3, 0.36f) << "reeds only beside the water";
    } else {
      ASSERT_EQ(d.name, "decor/lily");
      lilies++;
      EXPECT_LE(std::fabs(sub), 2.36f);
      open_lilies += std::fabs(sub) < 1.5f;
    }
  }
  EXPECT_EQ(reeds, 2 * 7 * 5) << "chance 1 on every shore sub-cell of the seven rows";
  EXPECT_GE(lilies - open_lilies, 2 * 7 * 5 - 2) << "every water edge sub-cell (the rows at the view's end aside)";
  EXPECT_LT(open_lilies, 20) << "open water grows lilies at 0.04";

  // A new sequence number rebuilds to the same decor; a sea grows none.
  view_with("", "vale", 2, letters.c_str());
  place_zone_props(0, false, 0, 0, 0, 1);
  ASSERT_EQ(decor_sprites().size(), first.size());
  for (size_t i = 0; i < first.size(); i++) {
    EXPECT_EQ(decor_sprites()[i].name, first[i].name);
    EXPECT_EQ(decor_sprites()[i].x3d, first[i].x3d);
    EXPECT_EQ(decor_sprites()[i].phase, first[i].phase);
  }
  view_with("", "sea", 3, letters.c_str());
  place_zone_props(0, false, 0, 0, 0, 1);
  EXPECT_TRUE(decor_sprites().empty());
  view_with("", "cube:7", 4, letters.c_str());
  place_zone_props(0, false, 0, 0, 0, 1);
  size_t quarter = decor_sprites().size();
  EXPECT_GT(quarter, first.size() / 8);
  EXPECT_LT(quarter, first.size() / 2);
}

// Sub-cells are five times the cell coordinates the world chooses: views
// centred where that leaves 32 bits (or the cells themselves do, at the
// edges) still grow on every sub-cell of the view, the same each build.
TEST_F(ZoneProps, DecorGrowsInsideViewsAtTheEdgesOfTheCoordinates) {
  const char* rules = R"({"rules":{"f":[[1,[["f",1,0,1]]]]}})";
  close_picture_pack();
  open_pack({plain("decor/f", 8, 8),
             payload_picture("data/decor_rules", std::vector<uint8_t>(rules, rules + std::strlen(rules)))});
  const std::string letters(49, 'f');
  struct CASE {
    int64_t x, y, z;
  };
  const CASE cases[] = {
      {0, 0, 0},
      {INT32_MAX / 5, -(INT32_MAX / 5), 7},  // the view's east half beyond 32 bits once times five
      {INT32_MAX / 5 + 1000, INT32_MIN / 5 - 1000, 0},
      {INT32_MAX, INT32_MAX, INT32_MAX},  // the view's cells past the centre are beyond 32 bits
      {INT32_MIN, INT32_MIN, INT32_MIN},
      {INT32_MIN + 1, INT32_MAX - 1, -5},
  };
  int seq = 1;
  for (const CASE& c : cases) {
    const std::string at = std::to_string(c.x) + "," + std::to_string(c.y) + "," + std::to_string(c.z);
    view_with("", "vale", seq++, letters.c_str(), at);
    place_zone_props(0, false, 0, 0, 0, 1);
    const std::vector<DECOR_SPRITE> first = decor_sprites();
    // Chance 1 on every sub-cell of the 7 x 7 cells, none outside them.
    ASSERT_EQ(first.size(), 35u * 35u) << at;
    // Sub-cell (X, Y) covers X - 0.5 to X + 0.5 across and Y to Y + 1 up,
    // so the view's 35 x 35 of them cover these cells; floats keep 24 bits,
    // so the edges are given or taken that step.
    auto step = [](int64_t v) { return std::ldexp(1.0, std::ilogb((double)std::llabs(v) + 1) - 23); };
    const double x0 = (double)c.x - 3.5 - step(c.x), x1 = (double)c.x + 3.5 + step(c.x);
    const double y0 = (double)c.y - 3.4 - step(c.y), y1 = (double)c.y + 3.6 + step(c.y);
    const int32_t ground = (int32_t)std::clamp<int64_t>(c.z - 43, INT32_MIN, INT32_MAX);  // height '0'
    for (const DECOR_SPRITE& d : first) {
      ASSERT_TRUE(d.cell_x >= x0 && d.cell_x <= x1) << at << " x " << d.cell_x;
      ASSERT_TRUE(d.cell_y >= y0 && d.cell_y <= y1) << at << " y " << d.cell_y;
      ASSERT_TRUE(std::isfinite(d.x3d) && std::isfinite(d.z3d) && d.phase >= 0 && d.phase < 6.3f) << at;
      ASSERT_EQ(d.ground, ground) << at;
    }
    view_with("", "vale", seq++, letters.c_str(), at);
    place_zone_props(0, false, 0, 0, 0, 1);
    ASSERT_EQ(decor_sprites().size(), first.size()) << at;
    for (size_t i = 0; i < first.size(); i++) {
      const DECOR_SPRITE &a = first[i], &b = decor_sprites()[i];
      ASSERT_TRUE(a.name == b.name && a.x3d == b.x3d && a.z3d == b.z3d && a.cell_x == b.cell_x &&
                  a.cell_y == b.cell_y && a.phase == b.phase && a.ground == b.ground)
          << at << " item " << i;
    }
  }
}

// A decor picture whose page is past the frame's share is unpacked apart:
// not found when the decor is scattered, it grows once its page has come,
// in the same view.
TEST_F(ZoneProps, DecorWhosePictureIsUnpackedApartGrowsWhenItComes) {
  const std::string rules = R"({"rules":{"f":[[1,[["f",1,0,1]]]]}})";
  const NAMED_PICTURE data = payload_picture("data/decor_rules", std::vector<uint8_t>(rules.begin(), rules.end()));
  // The picture at the top left of a page of 4096 by 1040, a little more
  // than a frame's share, the rest of it zeros.
  constexpr uint32_t W = 4096, H = 1040;
  std::vector<uint8_t> rows((size_t)8 * W * 4, 0);
  for (size_t y = 0; y < 8; y++)
    for (size_t x = 0; x < 8; x++) rows[(y * W + x) * 4] = 200, rows[(y * W + x) * 4 + 3] = 255;
  PACK_SOURCE s;
  s.pages = {PACK_PAGE{data.width, data.height, 1, data.rgba},
             PACK_PAGE{W, H, 1, test::zlib_zeros((uint64_t)W * H * 4 - rows.size(), rows), true, 0}};
  s.entries = {{"data/decor_rules", 0, 0, 0, (uint16_t)data.width, (uint16_t)data.height, 0},
               {"decor/f", 1, 0, 0, 8, 8, 0}};
  close_picture_pack();
  pack.bytes = write_picture_pack(s).bytes;
  ASSERT_TRUE(open_picture_pack(read_memory, &pack));
  load_prop_data();
  view_with("", "vale", 1, std::string(49, 'f').c_str());
  place_zone_props(0, false, 0, 0, 0, 1);
  EXPECT_TRUE(decor_sprites().empty()) << "the page came at once";
  for (auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       decor_sprites().empty() && std::chrono::steady_clock::now() < give_up;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    picture_pack_frame();
    place_zone_props(0, false, 0, 0, 0, 1);
  }
  EXPECT_EQ(decor_sprites().size(), 35u * 35u) << "chance 1 on every sub-cell of the view";
}

// Pass one's letters, read back from what grows: every decor letter grows
// its own picture on every sub-cell, so each item names its sub-cell's letter.
TEST_F(ZoneProps, SubCellsTakeTheirLettersFromTheCellAndItsNeighbours) {
  const char* rules = R"({"rules":{"f":[[1,[["f",1,0,1]]]],"m":[[1,[["m",1,0,1]]]],"z":[[1,[["z",1,0,1]]]]}})";
  close_picture_pack();
  open_pack({plain("decor/f", 8, 8), plain("decor/m", 8, 8), plain("decor/z", 8, 8),
             payload_picture("data/decor_rules", std::vector<uint8_t>(rules, rules + std::strlen(rules)))});
  // The letters of the 25 sub-cells of cell (0, 0), north row first; '.'
  // where nothing grows.
  auto centre_cell = [] {
    std::vector<std::string> grid(5, std::string(5, '.'));
    for (const DECOR_SPRITE& d : decor_sprites()) {
      long x = std::lround(d.cell_x * 5), y = (long)std::floor(d.cell_y * 5);
      if (x >= -2 && x <= 2 && y >= -2 && y <= 2) {
        char& c = grid[(size_t)(2 - y)][(size_t)(x + 2)];
        EXPECT_EQ(c, '.') << "two items on sub-cell " << x << "," << y;
        c = d.name.back();
      }
    }
    return grid;
  };
  struct CASE {
    const char* what;
    const char* around;  // the 3 x 3 cells around (0, 0), north row first
    std::vector<std::string> want;
  };
  const CASE cases[] = {
      // An isolated t: off its centre, the east neighbour's letter east of
      // the middle column and on it, the west neighbour's west of it.
      {"isolated t", "czc" "mtf" "czc", {"mmfff", "mmfff", "mm.ff", "mmfff", "mmfff"}},
      // A t among t cells stays t: nothing grows.
      {"t among t", "ctc" "mtt" "czc", {".....", ".....", ".....", ".....", "....."}},
      // Rounded corners: the north-east one takes the m that both its side
      // neighbours share; the south-west keeps f, its neighbours' shared z
      // not being a rounded letter; the others have neighbours that differ.
      {"rounded corner", "cmc" "zfm" "czc", {"fffmm", "ffffm", "fffff", "fffff", "fffff"}},
  };
  int seq = 1;
  for (const CASE& c : cases) {
    std::string letters;
    for (int row = 0; row < 7; row++)
      for (int col = 0; col < 7; col++)
        letters += row >= 2 && row <= 4 && col >= 2 && col <= 4 ? c.around[(row - 2) * 3 + col - 2] : 'c';
    view_with("", "vale", seq++, letters.c_str());
    place_zone_props(0, false, 0, 0, 0, 1);
    EXPECT_EQ(centre_cell(), c.want) << c.what;
  }
}

TEST_F(ZoneProps, SwayingDecorKeepsItsFootStillAndStopsWithReducedMotion) {
  close_picture_pack();
  open_pack({plain("decor/willow", 16, 32)});
  // phase 1.7 at time 0: step 3 of 12, the sway at its full amplitude.
  DECOR_SPRITE willow{"decor/willow", 2, 2, 3, 1.7f, true, 4.5f, -2.5f, 4, 2, 0};
  draw_decor_sprite(willow, 0);
  std::vector<SPRITE> slices = sprites();
  ASSERT_EQ(slices.size(), 8u);
  float f = 2.0f / 2 * k, lowest = 1e9f, foot_shift = -1, top_shift = 0;
  for (const SPRITE& s : slices) {
    EXPECT_FLOAT_EQ(s.h, 4 * f);
    float shift = std::hypot(s.x - 4.5f, s.z + 2.5f);
    if (s.y < lowest) lowest = s.y, foot_shift = shift;
    top_shift = std::fmax(top_shift, shift);
  }
  EXPECT_FLOAT_EQ(foot_shift, 0) << "the foot stays";
  EXPECT_NEAR(top_shift, std::floor(std::pow(1 - 2.0 / 32, 1.6) * 3 * 1.8 + 0.5) * f, 1e-4);
  set_system_reduced_motion(true);
  draw_decor_sprite(willow, 0);
  slices = sprites();
  set_system_reduced_motion(false);
  ASSERT_EQ(slices.size(), 1u);
  EXPECT_FLOAT_EQ(slices[0].h, 32 * f);
}

}  // namespace
}  // namespace y3d
