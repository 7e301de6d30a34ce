// A fresh battle model over a hand-made ground, and snapshots written as
// the world writes them.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "base/json.h"
#include "fight/battle.h"
#include "fight/fight_stage.h"
#include "world/camera.h"

namespace y3d::test {

// Ground whose surface rises 0.25 a square eastward and 0.5 northward,
// with full blocks where a test puts them.
inline std::map<std::tuple<int32_t, int32_t, int32_t>, int> fight_blocks;
inline TERRAIN_BLOCK_KIND fight_block_kind = {1, 0, 1, 1};

inline float slope_surface(float px, float pz) { return 0.25f * std::floor(px) + 0.5f * std::floor(-pz); }
inline int16_t slope_height(int32_t x, int32_t y) { return (int16_t)(x / 4 + y / 2); }
inline int slope_kind_at(int32_t x, int32_t y, int32_t z) { return fight_blocks.count({x, y, z}) ? 0 : -1; }
inline const TERRAIN_BLOCK_KIND* slope_row(int index) { return index == 0 ? &fight_block_kind : nullptr; }
inline bool slope_solid(int32_t x, int32_t y, int32_t z) { return fight_blocks.count({x, y, z}) > 0; }
inline const GROUND_READER slope_ground = {slope_height, slope_surface, slope_kind_at, slope_row, slope_solid, nullptr};

inline json::VALUE parsed(const std::string& text) {
  json::VALUE v;
  EXPECT_TRUE(json::parse(text.data(), text.size(), v)) << text;
  return v;
}

// The model's answer to one message.
inline bool offer(const std::string& text, double now) { return on_battle_message(parsed(text), now); }

// {"id":.., "side":.., "alive":true, "at":[x,y]} after the given members,
// which win, since a reader takes the first member of a name.
inline std::string fighter(const char* id, int side, int x, int y, const std::string& more = "") {
  return "{" + (more.empty() ? "" : more + ",") + "\"id\":\"" + id + "\",\"side\":" + std::to_string(side) +
         ",\"alive\":true,\"at\":[" + std::to_string(x) + "," + std::to_string(y) + "]}";
}

// A snapshot of the given fighters (a JSON list's inside) and "you".
inline std::string snapshot(const std::string& fighters, const std::string& you = "{\"id\":\"me\"}",
                            const std::string& more = "") {
  return "{\"t\":\"battle\",\"fighters\":[" + fighters + "],\"you\":" + you + (more.empty() ? "" : "," + more) +
         "}";
}

class FightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    battle() = BATTLE();
    reset_fight_stage();
    fight_blocks.clear();
    use_ground_reader(&slope_ground);
  }
  void TearDown() override {
    battle() = BATTLE();
    use_ground_reader(nullptr);
  }
};

}  // namespace y3d::test
