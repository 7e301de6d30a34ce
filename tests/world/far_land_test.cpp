// Far land without a line: the request round's skip rule and ring steps,
// the world's replies (hostile ones too), and the meshes handed to the
// recording back end: terraced tops, sides down to lower neighbours only,
// liquid, holes under known terrain, the meshing budget and the draw list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "base/outbox.h"
#include "base/settings.h"
#include "far_land_clock.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "session/world_store.h"
#include "terrain_fixture.h"
#include "world/far_land.h"
#include "world/scene_state.h"
#include "world/view_distance.h"

namespace y3d {
namespace {

constexpr float FULL_SKY = 8.0f * (65536 + 15);

class FarLand : public ::testing::Test {
 protected:
  double& now = far_land_clock();

  void SetUp() override {
    now += 1000;
    use_renderer_tables(&recording_renderer_ops, nullptr);
    ASSERT_TRUE(open_renderer(nullptr));
    reset_settings();
    clear_terrain();
    terrain_test::reset_grid();
    set_kind_layer('g', 3, 0);
    set_kind_layer('w', 5, KIND_LIQUID);
    set_kind_layer('l', 7, KIND_GLOWS);
    drain();
    // Rounds ask only while a world's view is held.
    std::string view = R"({"t":"mini","vseq":1,"blockview":true,"at":[8,8,0],"radius":1,)"
                       R"("rows":["ggg","ggg","ggg"],"heights":["+++","+++","+++"]})";
    ASSERT_EQ(on_view_message(view.data(), view.size()), 1);
    // Replies count only near a round's centre: one round at chunk (0, 0).
    place_area(8, 8);
  }
  void TearDown() override {
    reset_world_store();
    clear_terrain();
    terrain_test::reset_grid();
    drain();
    stop_renderer();
    use_renderer_tables(nullptr, nullptr);
  }

  std::vector<std::string> drain() {
    std::vector<std::string> out;
    std::string text;
    while (pop_outbox(text)) out.push_back(text);
    return out;
  }
  // A round with the terrain's area around cell (x, y); answers what it sent.
  std::vector<std::string> place_area(int32_t x, int32_t y) {
    TERRAIN_GRID& g = terrain_grid();
    g.origin_x = x;
    g.origin_y = y;
    g.radius = 4;
    now += 0.25;
    request_far_land(g, now);
    return drain();
  }
  bool reply(const std::string& text) {
    json::VALUE v;
    EXPECT_TRUE(json::parse(text.data(), text.size(), v)) << text;
    return on_far_land_message(v);
  }
  const FAR_CHUNK* held(int32_t x, int32_t y) {
    auto it = far_chunks().find(chunk_key(x, y));
    return it == far_chunks().end() ? nullptr : &it->second;
  }
  const std::vector<WORLD_VERTEX>& mesh_of(int32_t x, int32_t y) {
    static const std::vector<WORLD_VERTEX> none;
    const FAR_CHUNK* f = held(x, y);
    if (!f || f->solid_mesh < 0) return none;
    return recording().mesh_vertices.at((size_t)f->solid_mesh);
  }
  // Meshes until nothing waits, however slow the machine.
  void mesh_all() {
    for (int i = 0; i < 100 && mesh_far_land(terrain_grid(), 1000) > 0; i++) {
    }
  }
};

// One element of a reply: every sample of the chunk at height h (split into
// base and sample as given) and kind letter, unless letters/heights say more.
std::string element(int32_t x, int32_t y, int step, int h, char letter = 'g', int base = 0) {
  int n = (16 / step) * (16 / step);
  std::string e = "{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + ",\"l\":\"" +
                  std::string((size_t)n, letter) + "\",\"b\":" + std::to_string(base) + ",\"h\":[";
  for (int i = 0; i < n; i++) e += (i ? "," : "") + std::to_string(h - base);
  return e + "]}";
}
std::string element_of(int32_t x, int32_t y, const std::string& letters, const std::vector<int>& heights) {
  std::string e = "{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + ",\"l\":\"" + letters +
                  "\",\"b\":0,\"h\":[";
  for (size_t i = 0; i < heights.size(); i++) e += (i ? "," : "") + std::to_string(heights[i]);
  return e + "]}";
}
std::string message(int step, const std::vector<std::string>& elements, int rough = 0) {
  std::string m = "{\"t\":\"far_land\",\"step\":" + std::to_string(step) + ",\"rough\":" + std::to_string(rough) +
                  ",\"chunks\":[";
  for (size_t i = 0; i < elements.size(); i++) m += (i ? "," : "") + elements[i];
  return m + "]}";
}

// ---- The round's rules ----

TEST(FarLandRules, RingStepsFallWithDistance) {
  struct CASE {
    int distance, ring, step;
  } cases[] = {{4, 0, 1}, {4, 4, 1}, {4, 5, 2}, {4, 6, 2}, {4, 7, 4}, {4, 8, 4},
               {3, 3, 1}, {3, 4, 2}, {3, 5, 4}, {1, 1, 1}, {1, 2, 4}, {16, 24, 2}, {16, 25, 4}};
  for (const CASE& c : cases) EXPECT_EQ(far_ring_step(c.ring, c.distance), c.step) << c.distance << " " << c.ring;
}

TEST(FarLandRules, SkipRuleAsATable) {
  const double now = 1000;
  struct CASE {
    const char* what;
    bool held;
    int32_t step, asked_step;
    uint8_t rough;
    double age;  // seconds since asked
    int32_t terrain_known, wanted;
    bool skipped;
  } cases[] = {
      {"nothing held or asked", false, 0, 0, 0, 0, 0, 1, false},
      {"terrain covers it", false, 0, 0, 0, 0, 256, 1, true},
      {"terrain knows only part", false, 0, 0, 0, 0, 255, 1, false},
      {"terrain covers held data too", true, 4, 4, 0, 100, 256, 1, true},
      {"asked at this step 7 s ago", true, 0, 1, 0, 7, 0, 1, true},
      {"asked at this step 9 s ago", true, 0, 1, 0, 9, 0, 1, false},
      {"asked at another step 1 s ago", true, 0, 2, 0, 1, 0, 1, false},
      {"held finer than wanted", true, 1, 1, 0, 500, 0, 4, true},
      {"held at the wanted step", true, 2, 2, 0, 500, 0, 2, true},
      {"held coarser than wanted", true, 4, 4, 0, 500, 0, 2, false},
      {"held coarser, just asked finer", true, 4, 2, 0, 3, 0, 2, true},
      {"held coarser, asked finer 9 s ago", true, 4, 2, 0, 9, 0, 2, false},
      {"rough, asked 19 s ago", true, 1, 1, 1, 19, 0, 1, true},
      {"rough, asked 21 s ago", true, 1, 1, 1, 21, 0, 1, false},
      {"rough, asked 9 s ago", true, 2, 2, 1, 9, 0, 2, true},
      {"rough finer data, asked at another step 21 s ago", true, 1, 2, 1, 21, 0, 4, false},
  };
  for (const CASE& c : cases) {
    FAR_CHUNK f;
    f.step = c.step;
    f.asked_step = c.asked_step;
    f.rough = c.rough;
    f.asked_at = now - c.age;
    EXPECT_EQ(skip_far_chunk(c.held ? &f : nullptr, c.terrain_known, c.wanted, now), c.skipped) << c.what;
  }
}

TEST_F(FarLand, RoundsComeAtMostFiveTimesASecond) {
  // The set-up round's request is unanswered; one more may go out.
  std::vector<std::string> sent = place_area(8, 8);
  ASSERT_EQ(sent.size(), 1u);
  request_far_land(terrain_grid(), now + 0.1);
  EXPECT_TRUE(drain().empty());
  // Two unanswered: no third, however long the rounds go on within 8 s.
  for (int i = 1; i <= 20; i++) request_far_land(terrain_grid(), now + 0.25 * i);
  EXPECT_TRUE(drain().empty());
}

TEST_F(FarLand, NothingIsAskedWithoutAWorldsView) {
  // The sample scene's ground, or the ground of a session that ended.
  reset_world_store();
  for (int i = 0; i < 100; i++) request_far_land(terrain_grid(), now += 9);
  EXPECT_TRUE(drain().empty());
}

// ---- Replies ----

TEST_F(FarLand, OnlyFarLandIsClaimedAndEveryFormOfIt) {
  EXPECT_FALSE(reply("{\"t\":\"text\",\"text\":\"far_land\"}"));
  EXPECT_FALSE(reply("{\"t\":[\"far_land\"]}"));
  EXPECT_FALSE(reply("[\"far_land\"]"));
  EXPECT_TRUE(reply("{\"t\":\"far_land\"}"));
  EXPECT_TRUE(reply("{\"t\":\"far_land\",\"step\":3,\"chunks\":[]}"));
  EXPECT_TRUE(reply("{\"t\":\"far_land\",\"chunks\":{\"x\":1}}"));
  for (const auto& entry : far_chunks()) EXPECT_EQ(entry.second.step, 0);
}

TEST_F(FarLand, UnknownStepsAreDroppedAndStillAnswerARequest) {
  for (const char* step : {"0", "3", "8", "-1", "1.5", "16"}) {
    EXPECT_TRUE(reply("{\"t\":\"far_land\",\"step\":" + std::string(step) + ",\"chunks\":[" + element(1, 0, 1, 5) +
                      "]}"));
    const FAR_CHUNK* f = held(1, 0);
    EXPECT_TRUE(!f || f->step == 0) << step;
  }
  // Without a step the reply is at step 1.
  reply("{\"t\":\"far_land\",\"chunks\":[" + element(1, 0, 1, 5) + "]}");
  ASSERT_NE(held(1, 0), nullptr);
  EXPECT_EQ(held(1, 0)->step, 1);
}

TEST_F(FarLand, MalformedElementsAreSkippedAndTheRestTaken) {
  std::string letters16(16, 'g'), letters15(15, 'g'), letters17(17, 'g');
  std::vector<int> h16(16, 3), h15(15, 3);
  std::vector<std::string> elements = {
      "7",
      "\"chunk\"",
      element_of(1, 0, letters15, h16),
      element_of(2, 0, letters17, h16),
      element_of(3, 0, letters16, h15),
      "{\"x\":4,\"y\":0,\"l\":\"" + letters16 + "\",\"h\":\"3333333333333333\"}",
      "{\"x\":\"5\",\"y\":0,\"l\":\"" + letters16 + "\",\"h\":[3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3]}",
      "{\"y\":0,\"l\":\"" + letters16 + "\",\"h\":[3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3]}",
      element_of(1000000000, 0, letters16, h16),    // beyond any cell the terrain can hold
      element_of(-1000000000, 0, letters16, h16),
      element_of(30, 0, letters16, h16),     // beyond the reach of the round at (0, 0)
      element_of(-1, 1, letters16, h16),     // the one good element
  };
  reply(message(4, elements));
  int with_data = 0;
  for (const auto& entry : far_chunks()) with_data += entry.second.step != 0;
  EXPECT_EQ(with_data, 1);
  ASSERT_NE(held(-1, 1), nullptr);
  EXPECT_EQ(held(-1, 1)->step, 4);
  EXPECT_EQ(held(-1, 1)->heights[15], 3);
}

TEST_F(FarLand, HeightsAreWholePartsOfSampleAndBaseInSixteenBits) {
  std::vector<std::string> hs = {"1.9", "-1.9", "40000", "-40000", "1e300", "-1e300", "true", "0.5"};
  std::string h;
  for (size_t i = 0; i < 16; i++) h += (i ? "," : "") + (i < hs.size() ? hs[i] : std::string("0"));
  reply("{\"t\":\"far_land\",\"step\":4,\"chunks\":[{\"x\":0,\"y\":0,\"l\":\"gggggggggggggggg\",\"b\":2.7,\"h\":[" + h +
        "]}]}");
  const FAR_CHUNK* f = held(0, 0);
  ASSERT_NE(f, nullptr);
  const int16_t want[8] = {3, 1, (int16_t)(40002 - 65536), (int16_t)(65536 - 39998), 1, 2, 2, 2};
  for (int i = 0; i < 8; i++) EXPECT_EQ(f->heights[i], want[i]) << hs[(size_t)i];
}

TEST_F(FarLand, CoarserDataReplacesFinerOnlyWhenItSettlesRoughData) {
  struct CASE {
    int held_step, held_rough, new_step, new_rough;
    bool taken;
  } cases[] = {
      {1, 0, 4, 0, false}, {1, 1, 4, 0, true},  {1, 1, 4, 1, false}, {1, 0, 2, 1, false}, {2, 0, 1, 0, true},
      {4, 0, 1, 1, true},  {2, 0, 2, 1, true},  {2, 1, 2, 0, true},
  };
  for (const CASE& c : cases) {
    reply(message(c.held_step, {element(0, 0, c.held_step, 8)}, c.held_rough));
    ASSERT_EQ(held(0, 0)->step, c.held_step);
    reply(message(c.new_step, {element(0, 0, c.new_step, 12)}, c.new_rough));
    const FAR_CHUNK* f = held(0, 0);
    EXPECT_EQ(f->step, c.taken ? c.new_step : c.held_step) << c.held_step << c.held_rough << c.new_step << c.new_rough;
    EXPECT_EQ(f->heights[0], c.taken ? 12 : 8);
    EXPECT_EQ(f->rough, c.taken ? c.new_rough : c.held_rough);
    // A clean start for the next case.
    clear_far_land();
    place_area(8, 8);
  }
}

TEST_F(FarLand, NewDataDirtiesTheNeighboursThatHaveData) {
  reply(message(2, {element(0, 0, 2, 4), element(1, 1, 2, 4), element(2, 0, 2, 4), element(3, 0, 2, 4),
                    element(-1, -1, 2, 4)}));
  // The set-up round asked for (1, 0) among others: held without data.
  ASSERT_NE(held(1, 0), nullptr);
  ASSERT_EQ(held(1, 0)->step, 0);
  mesh_all();
  for (const auto& entry : far_chunks()) ASSERT_EQ(entry.second.dirty, 0);

  reply(message(2, {element(1, 0, 2, 9)}));
  std::map<std::pair<int, int>, bool> dirty;
  for (const auto& entry : far_chunks())
    if (entry.second.step != 0) dirty[{entry.second.x, entry.second.y}] = entry.second.dirty;
  std::map<std::pair<int, int>, bool> want = {{{0, 0}, true},  {{1, 1}, true},  {{2, 0}, true},
                                              {{1, 0}, true},  {{3, 0}, false}, {{-1, -1}, false}};
  EXPECT_EQ(dirty, want);
}

TEST_F(FarLand, AWaitPausesRoundsForFiveSecondsAndForgetsWhenThingsWereAsked) {
  reply(message(1, {element(0, 0, 1, 2)}));
  ASSERT_EQ(held(0, 0)->step, 1);
  double asked = now;
  reply("{\"t\":\"far_land\",\"wait\":3}");
  for (const auto& entry : far_chunks()) EXPECT_EQ(entry.second.asked_at, -1e9);
  // Counted from the last round, on the rounds' clock.
  request_far_land(terrain_grid(), asked + 4.8);
  EXPECT_TRUE(drain().empty());
  // Then everything asked before is asked again at once, except what came.
  request_far_land(terrain_grid(), asked + 5.05);
  std::vector<std::string> again = drain();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].find("{\"t\":\"far_land\",\"step\":1,\"chunks\":[-1,-1,0,-1,1,-1,-1,0,1,0,"), 0u) << again[0];
  EXPECT_EQ(std::count(again[0].begin(), again[0].end(), ','), 2 + 2 * 48 - 1);
  // A wait of zero is no wait.
  reply("{\"t\":\"far_land\",\"wait\":0}");
  request_far_land(terrain_grid(), asked + 5.3);
  EXPECT_EQ(drain().size(), 1u);
}

// ---- Meshing ----

struct SIDE_SPAN {
  float bottom, top;
};
// Side quads by (first cell x, first cell y, dx, dy) of their sample.
std::map<std::tuple<int, int, int, int>, SIDE_SPAN> sides_of(const std::vector<WORLD_VERTEX>& list, int step) {
  std::map<std::tuple<int, int, int, int>, SIDE_SPAN> out;
  for (size_t q = 0; q + 6 <= list.size(); q += 6) {
    const WORLD_VERTEX* v = &list[q];
    if (v->facing[1] != 0) continue;
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (int i = 0; i < 6; i++)
      for (int k = 0; k < 3; k++) {
        lo[k] = std::min(lo[k], v[i].place[k]);
        hi[k] = std::max(hi[k], v[i].place[k]);
      }
    int dx = (int)v->facing[0], dy = (int)-v->facing[2];
    int x0 = dx > 0 ? (int)lo[0] - step : (int)lo[0];
    int y0 = dx != 0 ? (int)-hi[2] : dy > 0 ? (int)-lo[2] - step : (int)-lo[2];
    out[{x0, y0, dx, dy}] = {lo[1], hi[1]};
  }
  return out;
}

// Every triangle turns its front along its own normal.
void expect_wound_along_normals(const std::vector<WORLD_VERTEX>& list) {
  ASSERT_EQ(list.size() % 6, 0u);
  for (size_t t = 0; t + 3 <= list.size(); t += 3) {
    const float* a = list[t].place;
    const float* b = list[t + 1].place;
    const float* c = list[t + 2].place;
    float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    float n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    const float* f = list[t].facing;
    ASSERT_GT(n[0] * f[0] + n[1] * f[1] + n[2] * f[2], 0) << "triangle " << t / 3;
  }
}

TEST_F(FarLand, TopsSitAtTheHeightFlooredToTheStep) {
  struct CASE {
    int step, h, base, top;
  } cases[] = {{1, 5, 0, 5},   {2, 5, 0, 4},   {2, -3, 0, -4},  {4, -1, 0, -4},
               {4, 7, 3, 4},   {4, -4, -9, -4}, {2, -32765, 0, -32766}, {1, -6, 2, -6}};
  for (const CASE& c : cases) {
    reply(message(c.step, {element(0, 0, c.step, c.h, 'g', c.base)}));
    mesh_all();
    const std::vector<WORLD_VERTEX>& list = mesh_of(0, 0);
    int g = 16 / c.step, tops = 0;
    for (const WORLD_VERTEX& v : list)
      if (v.facing[1] == 1) {
        tops++;
        ASSERT_EQ(v.place[1], (float)c.top) << c.step << " " << c.h;
        ASSERT_EQ(v.texture[0], v.place[0] / 2);
        ASSERT_EQ(v.texture[1], -v.place[2] / 2);
        ASSERT_EQ(v.openness, 1);
        ASSERT_EQ(v.layer, 3);
        ASSERT_EQ(v.flags, FULL_SKY);
      }
    EXPECT_EQ(tops, 6 * g * g);
    // With nothing around, the border samples step down twice their step.
    auto sides = sides_of(list, c.step);
    EXPECT_EQ(sides.size(), 4u * (size_t)g) << c.step << " " << c.h;
    for (const auto& s : sides) {
      EXPECT_EQ(s.second.top, (float)c.top);
      EXPECT_EQ(s.second.bottom, (float)(c.top - 2 * c.step));
    }
    expect_wound_along_normals(list);
    std::vector<DRAW_SLICE> items;
    add_far_land_draw_items(items);
    ASSERT_EQ(items.size(), 1u);
    const float box[6] = {0, (float)(c.top - 2 * c.step), -16, 16, (float)c.top, 0};
    for (int k = 0; k < 6; k++) EXPECT_EQ(items[0].box[k], box[k]) << k;
    EXPECT_EQ(items[0].clear, -1);
    clear_far_land();
    place_area(8, 8);
  }
}

TEST_F(FarLand, SidesReachDownOnlyToLowerNeighbours) {
  // Chunk (0, 0) at step 1, height 8, with a tower of 16 at cell (5, 5).
  std::vector<int> heights(256, 8);
  heights[5 * 16 + 5] = 16;
  // East: the terrain knows cells x = 16 at height 3, but 9 at y = 2 and nothing at y = 3.
  for (int y = 0; y < 16; y++)
    if (y != 3) terrain_test::put_cell(16, y, 'g', y == 2 ? 9 : 3);
  // North: far land at step 2 and height 5, which counts as 4.
  // South: far land at step 4 whose samples the world does not know.
  reply(message(1, {element_of(0, 0, std::string(256, 'g'), heights)}));
  reply(message(2, {element(0, 1, 2, 5)}));
  reply(message(4, {element(0, -1, 4, -32768)}));
  mesh_all();
  const std::vector<WORLD_VERTEX>& list = mesh_of(0, 0);
  expect_wound_along_normals(list);
  auto sides = sides_of(list, 1);
  auto side = [&](int x, int y, int dx, int dy) -> SIDE_SPAN {
    auto it = sides.find({x, y, dx, dy});
    return it == sides.end() ? SIDE_SPAN{NAN, NAN} : it->second;
  };
  // The tower: four sides 8 high.
  for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
    EXPECT_EQ(side(5, 5, dx, dy).bottom, 8) << dx << dy;
    EXPECT_EQ(side(5, 5, dx, dy).top, 16);
  }
  for (int y = 0; y < 16; y++) {
    SIDE_SPAN east = side(15, y, 1, 0);
    if (y == 2) {
      EXPECT_TRUE(std::isnan(east.bottom)) << "higher terrain: no side";
    } else {
      // Terrain heights as they are; an unknown cell with no far land there: twice the step.
      EXPECT_EQ(east.bottom, y == 3 ? 6 : 3) << y;
    }
    EXPECT_EQ(side(0, y, -1, 0).bottom, 6) << "west, nothing there";
    EXPECT_EQ(side(y, 15, 0, 1).bottom, 4) << "north, far land counted at its own step";
    EXPECT_EQ(side(y, 0, 0, -1).bottom, 6) << "south, unknown far samples";
  }
  // Inside the chunk only the tower has sides: 4 + the border's 64 less one.
  EXPECT_EQ(sides.size(), 4u + 63u);
  // Sides: openness 0.85, texture along the edge and down from the top.
  for (size_t q = 0; q + 6 <= list.size(); q += 6) {
    if (list[q].facing[1] != 0) continue;
    float top = -1e9f;
    for (int i = 0; i < 6; i++) top = std::max(top, list[q + i].place[1]);
    for (int i = 0; i < 6; i++) {
      const WORLD_VERTEX& v = list[q + i];
      ASSERT_EQ(v.openness, 0.85f);
      ASSERT_TRUE(v.texture[0] == 0 || v.texture[0] == 1);
      ASSERT_EQ(v.texture[1], top - v.place[1]);
    }
  }
  EXPECT_FALSE(mesh_of(0, 1).empty());
  EXPECT_TRUE(mesh_of(0, -1).empty()) << "unknown samples draw nothing";
}

TEST_F(FarLand, LiquidSitsLowWithoutSidesAndGlowsAreMarked) {
  struct CASE {
    char letter;
    float drop, flags;
    bool sides;
    int layer;
  } cases[] = {{'g', 0, FULL_SKY, true, 3}, {'w', 0.12f, 1 + FULL_SKY, false, 5}, {'l', 0, 2 + FULL_SKY, true, 7}};
  for (const CASE& c : cases) {
    reply(message(2, {element(0, 0, 2, 5, c.letter)}));
    mesh_all();
    const std::vector<WORLD_VERTEX>& list = mesh_of(0, 0);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(sides_of(list, 2).empty(), !c.sides) << c.letter;
    for (const WORLD_VERTEX& v : list) {
      if (v.facing[1] == 1) {
        ASSERT_FLOAT_EQ(v.place[1], 4 - c.drop) << c.letter;
      }
      ASSERT_EQ(v.flags, c.flags) << c.letter;
      ASSERT_EQ(v.layer, (float)c.layer);
    }
    std::vector<DRAW_SLICE> items;
    add_far_land_draw_items(items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].box[1], 0);  // 4 - 2 x 2, liquid or not
    EXPECT_EQ(items[0].box[4], 4);
    clear_far_land();
    place_area(8, 8);
  }
}

TEST_F(FarLand, HolesWhereTheTerrainKnowsCellsAndANewMeshWhenItLearnsMore) {
  reply(message(2, {element(0, 0, 2, 4)}));
  // The terrain knows cells 1..5 by 1..5 of chunk (0, 0), at height 1.
  std::vector<uint8_t> kinds(25, 'g');
  std::vector<int16_t> heights(25, 1);
  apply_terrain_patch(3, 3, 0, 2, kinds.data(), heights.data());
  mesh_all();
  auto tops = [&] {
    std::vector<std::pair<int, int>> out;
    const std::vector<WORLD_VERTEX>& list = mesh_of(0, 0);
    for (size_t q = 0; q + 6 <= list.size(); q += 6)
      if (list[q].facing[1] == 1) {
        float x = 1e9f, y = 1e9f;
        for (int i = 0; i < 6; i++) x = std::min(x, list[q + i].place[0]), y = std::min(y, -list[q + i].place[2]);
        out.push_back({(int)x, (int)y});
      }
    std::sort(out.begin(), out.end());
    return out;
  };
  auto first = tops();
  ASSERT_EQ(first.size(), 64u - 9u);
  for (int x : {0, 2, 4})
    for (int y : {0, 2, 4}) EXPECT_FALSE(std::binary_search(first.begin(), first.end(), std::pair{x, y}));
  EXPECT_TRUE(std::binary_search(first.begin(), first.end(), std::pair{6, 4}));
  // The terrain lies lower: the samples beside the hole step down to it.
  auto sides = sides_of(mesh_of(0, 0), 2);
  EXPECT_EQ(sides[std::make_tuple(6, 2, -1, 0)].bottom, 1);
  EXPECT_EQ(sides[std::make_tuple(2, 6, 0, -1)].bottom, 1);
  MESH_ID id = held(0, 0)->solid_mesh;

  // It learns cells around (8, 8): the chunk is meshed again in place.
  apply_terrain_patch(8, 8, 0, 1, kinds.data(), heights.data());  // the first 9 of them
  recording().calls.clear();
  EXPECT_EQ(mesh_far_land(terrain_grid(), 1000), 0);
  auto second = tops();
  EXPECT_EQ(second.size(), 64u - 9u - 4u);
  EXPECT_EQ(held(0, 0)->solid_mesh, id);
  ASSERT_EQ(recording().calls.size(), 1u);
  EXPECT_EQ(recording().calls[0].operation, "update_mesh");
  // Nothing learnt, nothing meshed.
  recording().calls.clear();
  EXPECT_EQ(mesh_far_land(terrain_grid(), 1000), 0);
  EXPECT_TRUE(recording().calls.empty());

  // All of it known: the mesh is freed.
  std::vector<uint8_t> all(17 * 17, 'g');
  std::vector<int16_t> flat(17 * 17, 1);
  apply_terrain_patch(8, 8, 0, 8, all.data(), flat.data());
  mesh_all();
  EXPECT_EQ(held(0, 0)->solid_mesh, -1);
  std::vector<DRAW_SLICE> items;
  add_far_land_draw_items(items);
  EXPECT_TRUE(items.empty());
}

TEST_F(FarLand, TheBudgetAlwaysMeshesOneAndNearestFirst) {
  // Chunks at Chebyshev distances 3, 1, 2, 0 and 4 from the centre (0, 0).
  std::vector<std::pair<int, int>> at = {{3, -1}, {1, 1}, {-2, 0}, {0, 0}, {0, 4}};
  std::vector<std::string> elements;
  for (auto [x, y] : at) elements.push_back(element(x, y, 4, 2));
  reply(message(4, elements));
  std::vector<std::pair<int, int>> order;
  for (int left = 4; left >= 0; left--) {
    ASSERT_EQ(mesh_far_land(terrain_grid(), 0), left);
    for (auto [x, y] : at)
      if (held(x, y)->dirty == 0 && std::find(order.begin(), order.end(), std::pair{x, y}) == order.end())
        order.push_back({x, y});
    ASSERT_EQ(order.size(), (size_t)(5 - left));
  }
  std::vector<std::pair<int, int>> want = {{0, 0}, {1, 1}, {-2, 0}, {3, -1}, {0, 4}};
  EXPECT_EQ(order, want);
  EXPECT_EQ(mesh_far_land(terrain_grid(), 0), 0);
}

TEST_F(FarLand, ClearingFreesEveryMeshAndEveryWait) {
  reply(message(4, {element(0, 0, 4, 2), element(1, 0, 4, 2)}));
  mesh_all();
  std::vector<MESH_ID> ids = {held(0, 0)->solid_mesh, held(1, 0)->solid_mesh};
  reply("{\"t\":\"far_land\",\"wait\":1}");
  recording().calls.clear();
  clear_terrain();
  std::vector<MESH_ID> freed;
  for (const RECORDED_CALL& c : recording().calls)
    if (c.operation == "free_mesh") freed.push_back(c.id);
  std::sort(freed.begin(), freed.end());
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(freed, ids);
  EXPECT_TRUE(far_chunks().empty());
  // The wait is gone: the next round asks at once.
  EXPECT_EQ(place_area(8, 8).size(), 1u);
}

}  // namespace
}  // namespace y3d
