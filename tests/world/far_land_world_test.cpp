// Far land against the scripted world over a real line: the session logs in
// and takes the meadow, request rounds ask for the land around it and the
// claim chain hands the world's answers back. What the world received is
// read from its record.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../session/world_peer.h"
#include "far_land_clock.h"
#include "base/outbox.h"
#include "base/settings.h"
#include "net/outbox_flush.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "session/receive_loop.h"
#include "session/session.h"
#include "world/far_land.h"
#include "world/scene_state.h"
#include "world/view_distance.h"

namespace y3d {
namespace {

using CHUNK = std::pair<int, int>;

struct REQUEST {
  int step = 0;
  std::vector<CHUNK> chunks;
};

// The meadow's centre cell (40, -20) lies in chunk (2, -2), which its view
// covers whole; at the automatic distance of 4 the rounds reach ring 8.
constexpr int CX = 2, CY = -2, D = 4;

int ring_of(CHUNK c) { return std::max(std::abs(c.first - CX), std::abs(c.second - CY)); }

class FarLandWorld : public ::testing::Test {
 protected:
  static WORLD_PEER world;
  float now = 1;
  double& t = far_land_clock();

  static void SetUpTestSuite() { world = start_world(); }
  static void TearDownTestSuite() { stop_world(world); }

  void SetUp() override {
    ASSERT_GT(world.port, 0) << "the scripted world did not start";
    t += 1000;
    use_renderer_tables(&recording_renderer_ops, nullptr);
    ASSERT_TRUE(open_renderer(nullptr));
    end_session("");
    reset_settings();
    clear_terrain();
    set_kind_layer('g', 0, 0);
    set_kind_layer('s', 1, 0);
    set_kind_layer('w', 2, KIND_LIQUID);
    std::string left;
    while (pop_outbox(left)) {
    }
    while (!world_line(world, 50).empty()) {
    }
  }
  void TearDown() override {
    end_session("");
    clear_terrain();
    stop_renderer();
    use_renderer_tables(nullptr, nullptr);
  }

  bool tick_until(const std::function<bool()>& done, int ms = 5000) { return tick_session_until(now, done, ms); }
  // In the world with the meadow in the terrain grid.
  void enter(const char* query) {
    set_world(("ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws" + query).c_str(), "Wren");
    start_connecting("wren");
    ASSERT_TRUE(tick_until([] {
      const TERRAIN_CHUNK* meadow = find_chunk(terrain_grid(), CX, CY);
      return session_state() == 3 && meadow && meadow->known == 256;
    }, 15000)) << status_sentence();
    ASSERT_EQ(terrain_grid().origin_x >> 4, CX);
    ASSERT_EQ(terrain_grid().origin_y >> 4, CY);
    ASSERT_EQ(view_distance_chunks(), D);
  }
  // One round a quarter second on, its request flushed, and a few frames of
  // the session to take what the world answers.
  void round() {
    t += 0.25;
    request_far_land(terrain_grid(), t);
    flush_outbox();
    tick_until([] { return false; }, 20);
  }
  void rounds_until(double until) {
    while (t + 0.25 <= until) round();
  }
  // The far_land requests the world received since the last call.
  std::vector<REQUEST> requests(int quiet_ms = 1000) {
    std::vector<REQUEST> out;
    for (const std::string& text : received_texts(world, quiet_ms)) {
      json::VALUE v;
      if (!json::parse(text.data(), text.size(), v) || std::string(v.text("t", "")) != "far_land") continue;
      // Written exactly so: no blanks, the step one digit, the chunks a flat list.
      std::string head = "{\"t\":\"far_land\",\"step\":" + std::to_string((int)v.number("step", 0)) + ",\"chunks\":[";
      EXPECT_EQ(text.rfind(head, 0), 0u) << text;
      EXPECT_EQ(text.find(' '), std::string::npos) << text;
      EXPECT_EQ(text.substr(text.size() - 2), "]}");
      REQUEST r;
      r.step = (int)v.number("step", 0);
      const json::VALUE& list = v.get("chunks");
      EXPECT_EQ(list.items.size() % 2, 0u);
      for (size_t i = 0; i + 1 < list.items.size(); i += 2)
        r.chunks.push_back({(int)list.items[i].number_value, (int)list.items[i + 1].number_value});
      out.push_back(std::move(r));
    }
    return out;
  }
  // Rounds until the world was asked for count chunks in all, or until the
  // clock reaches until. Each request is answered (some of it at least)
  // before the next round, so that the rounds' clock does not run ahead of
  // a world slowed down by a loaded machine.
  std::vector<REQUEST> rounds_until_asked(size_t count, double until) {
    std::vector<REQUEST> got;
    size_t asked = 0;
    while (asked < count && t + 0.25 <= until) {
      round();
      for (REQUEST& r : requests(30)) {
        asked += r.chunks.size();
        tick_until([&] {
          for (CHUNK c : r.chunks) {
            auto it = far_chunks().find(chunk_key(c.first, c.second));
            if (it != far_chunks().end() && it->second.step != 0) return true;
          }
          return false;
        }, 15000);
        got.push_back(std::move(r));
      }
    }
    for (REQUEST& r : requests()) got.push_back(std::move(r));
    return got;
  }
  static std::vector<CHUNK> all_chunks(const std::vector<REQUEST>& list) {
    std::vector<CHUNK> out;
    for (const REQUEST& r : list) out.insert(out.end(), r.chunks.begin(), r.chunks.end());
    return out;
  }
  int held_with_data() {
    int n = 0;
    for (const auto& entry : far_chunks()) n += entry.second.step != 0;
    return n;
  }
};

WORLD_PEER FarLandWorld::world;

// Ring by ring, each row from west to east, rows from south to north; the
// centre chunk is the meadow's own.
std::vector<CHUNK> expected_order() {
  std::vector<CHUNK> out;
  for (int i = 0; i <= 2 * D; i++)
    for (int y = CY - i; y <= CY + i; y++)
      for (int x = CX - i; x <= CX + i; x++)
        if (ring_of({x, y}) == i && !(x == CX && y == CY)) out.push_back({x, y});
  return out;
}

int wanted_step(int ring) { return ring <= 4 ? 1 : ring <= 6 ? 2 : 4; }

TEST_F(FarLandWorld, AsksRingByRingAtEachRingsStepAndMeshesTheAnswers) {
  enter("");
  std::vector<REQUEST> got = rounds_until_asked(288, t + 7.5);
  ASSERT_FALSE(got.empty());
  for (const REQUEST& r : got) {
    EXPECT_LE(r.chunks.size(), 48u);
    for (CHUNK c : r.chunks) EXPECT_EQ(r.step, wanted_step(ring_of(c))) << c.first << "," << c.second;
  }
  // Every chunk out to ring 8 once, in ring order, none the meadow covers.
  EXPECT_EQ(all_chunks(got), expected_order());
  // 80 chunks at step 1, 88 at step 2, 120 at step 4: full requests until a step runs out.
  std::vector<size_t> sizes;
  for (const REQUEST& r : got) sizes.push_back(r.chunks.size());
  EXPECT_EQ(sizes, (std::vector<size_t>{48, 32, 48, 40, 48, 48, 24}));

  // Everything is answered and held at the step asked; nothing more is asked.
  ASSERT_TRUE(tick_until([&] { return held_with_data() == 288; }, 15000));
  for (CHUNK c : expected_order()) {
    auto it = far_chunks().find(chunk_key(c.first, c.second));
    ASSERT_NE(it, far_chunks().end());
    EXPECT_EQ(it->second.step, wanted_step(ring_of(c)));
  }
  rounds_until(t + 2);
  EXPECT_TRUE(requests(100).empty());

  // Meshed: the lake's samples (level 2, at step 2) lie 0.12 lower, without sides.
  // However slow the machine, a call meshes one more.
  int left = mesh_far_land(terrain_grid(), 1000);
  for (int calls = 1; left > 0 && calls <= 288; calls++) {
    int now_left = mesh_far_land(terrain_grid(), 1000);
    ASSERT_LT(now_left, left);
    left = now_left;
  }
  EXPECT_EQ(left, 0);
  std::vector<DRAW_SLICE> items;
  add_far_land_draw_items(items);
  EXPECT_EQ(items.size(), 288u);
  const FAR_CHUNK& lake = far_chunks().at(chunk_key(7, 1));
  ASSERT_GE(lake.solid_mesh, 0);
  int liquid = 0;
  for (const WORLD_VERTEX& v : recording().mesh_vertices[(size_t)lake.solid_mesh])
    if ((int)v.flags & 1) {
      liquid++;
      EXPECT_FLOAT_EQ(v.place[1], 2 - 0.12f);
      EXPECT_EQ(v.facing[1], 1);
    }
  EXPECT_GT(liquid, 0);

  // A shorter distance: what lies beyond 2D + 1 chunks goes, meshes and all.
  set_setting_number("view_distance", 2);
  std::set<MESH_ID> beyond;
  for (const auto& entry : far_chunks())
    if (ring_of({entry.second.x, entry.second.y}) > 5 && entry.second.solid_mesh >= 0)
      beyond.insert(entry.second.solid_mesh);
  ASSERT_FALSE(beyond.empty());
  recording().calls.clear();
  round();
  std::set<MESH_ID> freed;
  for (const RECORDED_CALL& c : recording().calls)
    if (c.operation == "free_mesh") freed.insert(c.id);
  EXPECT_EQ(freed, beyond);
  for (const auto& entry : far_chunks()) EXPECT_LE(ring_of({entry.second.x, entry.second.y}), 5);
  EXPECT_EQ(far_chunks().size(), 11u * 11u - 1u);
  // What stays is finer than the shorter distance wants: nothing is asked.
  EXPECT_TRUE(requests(100).empty());
}

TEST_F(FarLandWorld, TwoUnansweredAtMostUntilEightSecondsPass) {
  enter("?far=none");
  double start = t + 0.25;
  rounds_until(start + 8.1);
  std::vector<REQUEST> first = requests();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].chunks.size(), 48u);
  // The second request went out a quarter second later: 8 s after it the
  // two are given up, and the same chunks are asked again, two at a time.
  rounds_until(start + 8.25 + 0.25);
  std::vector<REQUEST> again = requests();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].chunks, first[0].chunks);
  rounds_until(start + 12);
  again = requests();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].chunks, first[1].chunks);
}

TEST_F(FarLandWorld, AWaitPausesRequestsForFiveSeconds) {
  enter("?far=wait");
  round();
  double asked = t;
  std::vector<REQUEST> first = requests();
  ASSERT_EQ(first.size(), 1u);
  // The wait has come once every chunk may be asked again.
  ASSERT_TRUE(tick_until([] {
    for (const auto& entry : far_chunks())
      if (entry.second.asked_at != -1e9) return false;
    return !far_chunks().empty();
  }, 15000));
  rounds_until(asked + 4.9);
  EXPECT_TRUE(requests(100).empty());
  rounds_until(asked + 5.1);
  std::vector<REQUEST> again = requests();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].chunks, first[0].chunks);
  // Then the world answers, and the rounds go on.
  ASSERT_TRUE(tick_until([&] { return held_with_data() == 48; }, 15000));
  rounds_until(t + 1);
  EXPECT_FALSE(requests().empty());
}

TEST_F(FarLandWorld, RoughLandIsAskedAgainAfterTwentySecondsAndRefined) {
  enter("?far=rough");
  double start = t + 0.25;
  std::vector<REQUEST> first = rounds_until_asked(288, start + 7.5);
  ASSERT_EQ(all_chunks(first).size(), 288u);
  ASSERT_TRUE(tick_until([&] { return held_with_data() == 288; }, 15000));
  // Rough chunks come flat, each at one height.
  const FAR_CHUNK& near = far_chunks().at(chunk_key(0, 1));
  EXPECT_EQ(near.rough, 1);
  EXPECT_TRUE(std::all_of(near.heights.begin(), near.heights.end(), [&](int16_t h) { return h == near.heights[0]; }));
  while (mesh_far_land(terrain_grid(), 1000) > 0) {
  }
  MESH_ID id = near.solid_mesh;
  ASSERT_GE(id, 0);

  rounds_until(start + 19.9);
  EXPECT_TRUE(requests(100).empty());
  rounds_until(start + 20.1);  // only the first request's chunks are 20 s old
  std::vector<REQUEST> again = requests();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].chunks, first[0].chunks);
  ASSERT_TRUE(tick_until([&] { return near.rough == 0; }, 15000));
  EXPECT_FALSE(std::all_of(near.heights.begin(), near.heights.end(), [&](int16_t h) { return h == near.heights[0]; }));
  EXPECT_EQ(near.dirty, 1);
  recording().calls.clear();
  while (mesh_far_land(terrain_grid(), 1000) > 0) {
  }
  EXPECT_EQ(near.solid_mesh, id);
  bool updated = false;
  for (const RECORDED_CALL& c : recording().calls) updated |= c.operation == "update_mesh" && c.id == id;
  EXPECT_TRUE(updated);
}

TEST_F(FarLandWorld, UnansweredChunksAreAskedAgainAfterEightSeconds) {
  enter("?far=some");
  double start = t + 0.25;
  std::vector<CHUNK> first = all_chunks(rounds_until_asked(288, start + 7.5));
  ASSERT_EQ(first.size(), 288u);
  double last_asked = t;
  // Columns x = -6..10 around the meadow's chunk: 9 even ones, less the meadow's own.
  ASSERT_TRUE(tick_until([&] { return held_with_data() == 9 * 17 - 1; }, 15000));
  rounds_until(start + 7.9);
  EXPECT_TRUE(requests(100).empty());
  rounds_until(last_asked + 8.5);
  std::vector<CHUNK> again = all_chunks(requests());
  std::vector<CHUNK> odd;
  for (CHUNK c : first)
    if (c.first % 2 != 0) odd.push_back(c);
  EXPECT_EQ(odd.size(), 8u * 17u);
  EXPECT_EQ(again, odd);
}

}  // namespace
}  // namespace y3d
