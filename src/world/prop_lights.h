// The lights of lamps, lanterns, torches and forges, collected each frame
// while props are placed; their glow sprites at dark hours and the nearest
// handed to the terrain lighting. Street lamps stand as 3D posts of tapered
// boxes with textures painted into the land's spare layers. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

namespace y3d {

struct LIGHT_SOURCE {
  float x, y, z;
  float reach;  // in picture pixels
  float strength;
  uint8_t cool, glow;
  float distance;
};

// Pixels to world units for every prop picture.
constexpr float prop_pixel = 0.052941173f;

void clear_light_sources();
void add_light_source(bool cool, bool glow, float x, float y, float z, float reach, float strength, float distance);
const std::vector<LIGHT_SOURCE>& light_sources();
// The extra lights of a tree lantern or a forge drawn at (x, ground, z).
void prop_lights(const char* name, float x, float ground, float z, float width, float height, float scale,
                 float distance);
// A lit ("lamp") or dark lamp post standing at (x, ground, z).
void place_lamp_post(bool lit, float x, float ground, float z, float distance, double time);
// Glow sprites (when lantern > 0) and the 48 nearest lights to the terrain.
void finish_prop_lights(float lantern, double time);
// Lamp posts are remade at the next use; with pictures the glows are forgotten.
void reset_prop_lights(bool forget_pictures);
// s x s RGBA; nothing for s < 1.
void paint_lamp_glass(uint8_t* pixels, int s, bool lit);

}  // namespace y3d
