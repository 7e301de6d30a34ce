// Decor the program scatters over the view's ground by itself, five
// sub-cells a cell each way, by rules per ground letter and a fixed hash of
// the position: the same view always grows the same decor. Rebuilt when a
// new view arrives; drawn with the props, tall items swaying in the wind.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace y3d {

struct DECOR_ENTRY {
  std::string name;
  float weight, sway, size;
};

struct DECOR_RULE {
  float chance = 0;
  std::vector<DECOR_ENTRY> entries;
};

struct DECOR_SPRITE {
  std::string name;
  float size, divisor, sway, phase;
  bool willow;
  float x3d, z3d;
  float cell_x, cell_y;
  int32_t ground;
};

// "data/decor_rules"; replaces the rules read before.
void read_decor_rules(const uint8_t* bytes, size_t length);
// A letter's rules (null when the letter has none), the shore and pond rule.
const std::vector<DECOR_RULE>* decor_rules_of(char letter);
const DECOR_RULE& shore_rule();
const DECOR_RULE& pond_rule();

// Rebuilds when not built or the view's sequence number changed, or when
// the pack changed after a build that missed a picture.
void update_decor_scatter();
void mark_decor_unbuilt();
const std::vector<DECOR_SPRITE>& decor_sprites();
void draw_decor_sprite(const DECOR_SPRITE& item, double time);
// The hash behind every choice: v / 2^32 after the mixing.
float decor_hash(uint32_t v);

}  // namespace y3d
