// The creature list of the "mobs" message and the name plates of a frame.
#pragma once
#include <cstdint>
#include <string>

#include "base/json.h"

namespace y3d {

struct MOB {
  std::string id;  // the creature's kind key (picture key)
  int32_t x = 0, y = 0;
  float size = 1.8f;
  int32_t u = 0;  // motion id
  float offset_x = 0, offset_y = 0;
  uint8_t walking_away = 0;
  bool ways = false;
  bool nopic = false;
  float ms = 0;
  uint8_t moving = 0;
  int32_t facing = 6;
  int32_t z = 0;
  std::string name;
  int32_t level = 0;
  float hp = 0, mhp = 0;
  bool hostile = false, npc = false, boss = false;
};

struct PLATE_LABEL {
  std::string name;
  int32_t level = 0;
  float hp = 0, mhp = 0;
  int32_t kind = 0;  // 1 person, 2 creature
  uint8_t hostile = 0;
  std::string click_id;
  float x = 0, y = 0, z = 0;
  float height = 0;
  // Where the plate stands on screen, pixels; written by the play screen.
  float screen_x = 0, screen_y = 0;
  // The world sends no spirit or stamina of others: both bars stay hidden.
  float spirit = 0, spirit_max = 0, stamina = 0, stamina_max = 0;
};

// Replaces the creature list from a "mobs" message.
void on_mobs(const json::VALUE& message);
void add_plate_label(const PLATE_LABEL& label);

}  // namespace y3d
