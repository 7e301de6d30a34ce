// Fight effects: the "fx" of a fight line holds the fight screen back for a
// moment, tells the stage what to animate and floats a number or a word
// over a fighter.
#pragma once
#include <cstdint>
#include <string>

#include "base/json.h"

namespace y3d {

struct FLOAT_TEXT {
  std::string anchor;  // the fighter it floats over
  std::string source;  // where the act came from when that is another fighter
  std::string text;    // "-12", "+40", "Miss", "+Poison"
  std::string label;   // "CRITICAL!" and the like, or empty
  uint32_t colour = 0xffffff;
  double born = 0;
  int32_t kind = 0;  // 0 damage, 1 heavy damage, 2 heal, 3 over time, 4 status, 5 miss or block
  int32_t severity = 0;  // 0..3
  float jitter = 0;      // -1..1 in steps of 0.001
};

// One "fx" of a fight line with the line's own text.
void on_fight_effect(const json::VALUE& fx, const std::string& line, double now);

}  // namespace y3d
