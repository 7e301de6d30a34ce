// Sample mode's small self-made world, the backdrop of the UI sample pages
// and of line mode: generated ground textures, a pond, a road and rolling
// ground, a little house of blocks and three walking figures under a sky
// that turns from day to night and back every minute.
#pragma once
#include <cstdint>
#include <vector>

#include "render/render_records.h"
#include "world/terrain_grid.h"

namespace y3d {

// Builds the scene once and selects UI page 1.
void build_sample_scene();
// Makes the scene's ground and figures again on a new renderer.
void remake_sample_scene();
// Poses the scene for time t and runs one frame.
void step_sample_scene(float t);
// A 32 by 64 figure of the given 0xRRGGBB colour as a renderer picture.
PICTURE_ID make_sample_figure(uint32_t colour);

// The scene's parts, as the build step hands them on.
constexpr int SAMPLE_LAYER_SIZE = 32;
constexpr int SAMPLE_LAYERS = 5;
constexpr int SAMPLE_RADIUS = 24;
// 32 by 32 RGBA texels of layer 0..4: grass, stone blocks, water, planks,
// glass pane.
void sample_layer_pixels(int layer, uint8_t* out);
// The 49 by 49 area, northernmost row first: kind letters and heights.
void sample_area(std::vector<uint8_t>& kinds, std::vector<int16_t>& heights);
// The house's blocks around the centre (0, 0, 0).
std::vector<TERRAIN_BLOCK> sample_house();
// 32 by 64 RGBA pixels of a figure.
void sample_figure_pixels(uint32_t colour, uint8_t* out);

}  // namespace y3d
