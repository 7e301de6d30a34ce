/*
 * Generates a small world from formulas and animates it as a function of time. Building uploads
 * the texture layers, ties kind letters and block kinds to them, then loads the area and the
 * house, and makes three figure pictures whose ids stay in a static array. Each step sets sky and
 * camera, opens the sprite list, adds shadows and sprites, and runs the frame last. The scene must
 * be built before it is stepped, and made again when the renderer is replaced.
 */
#include "frame/sample_scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/api.h"
#include "world/camera.h"
#include "world/frame_driver.h"
#include "world/frame_sprites.h"
#include "world/picture_pack.h"
#include "world/scene_state.h"

namespace y3d {
namespace {

constexpr float TWO_PI = 6.283185307179586f;
constexpr uint32_t FIGURE_COLOURS[3] = {0x3A6EA5, 0xA53A3A, 0x4A8A3A};
PICTURE_ID figures[3] = {-1, -1, -1};

enum : uint16_t { STONE = 1, ROOF_NORTH = 2, ROOF_SOUTH = 3, GLASS = 4, RIDGE = 5 };

// Hashes layer, row and column with wrapping 32-bit arithmetic, so a texel gets the same value
// whenever the scene is remade. The result is 0 to 27, and the largest base it is added to is 150,
// which keeps the sum at 177 and within a byte.
uint32_t texel_noise(uint32_t k, uint32_t y, uint32_t x) {
  uint32_t h = k * 2246822519u + y * 668265263u + x * 374761393u;
  uint32_t v = (h ^ (h >> 13)) * 1274126177u;
  v ^= v >> 16;
  return (v & 0xFF) % 28;
}

void put(uint8_t* p, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  p[0] = (uint8_t)r, p[1] = (uint8_t)g, p[2] = (uint8_t)b, p[3] = (uint8_t)a;
}

// The terrain's layers, kinds and area.
void build_terrain() {
  create_terrain_layers(SAMPLE_LAYER_SIZE, SAMPLE_LAYERS);
  std::vector<uint8_t> pixels((size_t)SAMPLE_LAYER_SIZE * SAMPLE_LAYER_SIZE * 4);
  for (int layer = 0; layer < SAMPLE_LAYERS; layer++) {
    sample_layer_pixels(layer, pixels.data());
    upload_terrain_layer(layer, pixels.data());
  }
  // These letters must match the ones sample_area writes.
  set_kind_layer('g', 0, 0);
  set_kind_layer('s', 1, 0);
  set_kind_layer('w', 2, KIND_LIQUID);
  set_terrain_block_kind(STONE, 1, 0, BLOCK_SOLID);
  set_terrain_block_kind(ROOF_NORTH, 3, 3, BLOCK_SOLID);
  set_terrain_block_kind(ROOF_SOUTH, 3, 5, BLOCK_SOLID);
  set_terrain_block_kind(GLASS, 4, 0, BLOCK_SOLID | BLOCK_SEE_THROUGH);
  set_terrain_block_kind(RIDGE, 3, 8, BLOCK_SOLID);

  std::vector<uint8_t> kinds;
  std::vector<int16_t> heights;
  sample_area(kinds, heights);
  load_terrain_area(0, 0, 0, SAMPLE_RADIUS, kinds.data(), heights.data());
  std::vector<TERRAIN_BLOCK> house = sample_house();
  set_terrain_blocks(house.size(), house.data());
}

void add_picture_sprite(PICTURE_ID picture, float x, float y, float z, float w, float h, const float* rect) {
  add_sprite(picture, 0xFFFFFF, x, y, z, w, h, rect[0], rect[1], rect[2], rect[3], 1);
}

}  // namespace

void sample_layer_pixels(int layer, uint8_t* out) {
  const int n = SAMPLE_LAYER_SIZE;
  // Starts opaque white, which is what a layer without a case below keeps.
  std::memset(out, 255, (size_t)n * n * 4);
  for (int y = 0; y < n; y++)
    for (int x = 0; x < n; x++) {
      uint32_t d = texel_noise((uint32_t)layer, (uint32_t)y, (uint32_t)x);
      uint8_t* p = out + 4 * ((size_t)y * n + x);
      switch (layer) {
        case 0:
          put(p, d + 70, d + 128, 52, 255);
          break;
        case 1:
          // Joints run along rows 0 and 16, and the upright ones shift by half a stone per course:
          // columns 0 and 16 in the upper course, 8 and 24 in the lower.
          if (y % 16 == 0 || ((y / 16) * 8 + x) % 16 == 0)
            put(p, 92, 90, 86, 255);
          else
            put(p, d + 140, d + 136, d + 128, 255);
          break;
        case 2:
          put(p, 40, d / 2 + 92, d + 140, 255);
          break;
        case 3:
          if (y % 8 == 0)
            put(p, 80, 52, 30, 255);
          else
            put(p, d + 150, d / 2 + 98, 56, 255);
          break;
        case 4:
          if (x < 2 || y < 2 || x > 29 || y > 29)
            put(p, 90, 70, 50, 255);
          else
            put(p, 190, 225, 240, 120);
          break;
        default:
          break;
      }
    }
}

void sample_area(std::vector<uint8_t>& kinds, std::vector<int16_t>& heights) {
  const int n = 2 * SAMPLE_RADIUS + 1;
  kinds.assign((size_t)n * n, 'g');
  heights.assign((size_t)n * n, 0);
  for (int r = 0; r < n; r++)
    for (int c = 0; c < n; c++) {
      size_t at = (size_t)r * n + c;
      // Squared distance from the pond's centre at row 32, column 33. The limit of 30 is a radius
      // of about 5.5: column 38 of that row gives 25 and is water, column 39 gives 36 and is not.
      double p = (32.0 - r) * (32.0 - r) + (c - 33.0) * (c - 33.0);
      bool road = r == 24 || r == 25;
      if (p < 30) {
        kinds[at] = 'w';
        heights[at] = -1;
        continue;
      }
      if (road) {
        kinds[at] = 's';
        continue;
      }
      // Kept level for the house. Taking 24 - r as y, as the height formula does, rows 16 to 22
      // are y 8 to 2, the full depth of the roof.
      bool plot = r >= 16 && r <= 22 && c >= 20 && c <= 28;
      if (plot) continue;
      // Distance to the nearest of pond, house plot and road. Up to 1 the ground stays level, from
      // 5 on the hills have their full height, and 3 gives half, so no step forms at the edges.
      // Row 10, column 24 is 6 from the plot: s is 1 and the height -0.8 rounds to -1.
      double a = std::min({std::sqrt(p) - 5.5, std::max({std::abs(c - 24.0) - 4, 16.0 - r, r - 22.0}),
                           std::abs(24.5 - r) - 0.5});
      double s = std::clamp((a - 1) * 0.25, 0.0, 1.0);
      heights[at] = (int16_t)std::lround(s * (1.4 * std::sin(0.21 * (c - 24)) + 1.1 * std::cos(0.17 * (24 - r))));
    }
}

// Adds one slice across the house per x, with z as height. The roof climbs one block per step from
// y 2 to the ridge at y 5 and falls again to y 8, so it overhangs the walls at y 3 and 7 by one
// block.
std::vector<TERRAIN_BLOCK> sample_house() {
  std::vector<TERRAIN_BLOCK> blocks;
  auto add = [&](int x, int y, int z, uint16_t kind) { blocks.push_back(TERRAIN_BLOCK{x, y, z, kind}); };
  for (int x = -3; x <= 3; x++) {
    // Front wall with the door at x 0 and two windows.
    if (x != 0) {
      add(x, 3, 0, STONE);
      add(x, 3, 1, (x == 2 || x == -2) ? GLASS : STONE);
    }
    add(x, 3, 2, STONE);
    if (x == -3 || x == 3)
      for (int y = 4; y <= 6; y++)
        for (int z = 0; z <= 2; z++) add(x, y, z, STONE);
    for (int z = 0; z <= 2; z++) add(x, 7, z, STONE);
    add(x, 2, 3, ROOF_NORTH);
    add(x, 3, 4, ROOF_NORTH);
    add(x, 4, 5, ROOF_NORTH);
    add(x, 5, 6, RIDGE);
    add(x, 6, 5, ROOF_SOUTH);
    add(x, 7, 4, ROOF_SOUTH);
    add(x, 8, 3, ROOF_SOUTH);
  }
  return blocks;
}

void sample_figure_pixels(uint32_t colour, uint8_t* out) {
  const int w = 32, h = 64;
  std::memset(out, 0, (size_t)w * h * 4);
  for (int i = 0; i < h; i++)
    for (int j = 0; j < w; j++) {
      // Tests pixel centres, with q running from about -1 to 1 across the width. The head ellipse
      // covers rows 3 to 20 and the body starts at row 21, widening downwards; what neither covers
      // stays transparent.
      double b = i + 0.5, q = (j + 0.5 - 16) * 0.0625;
      uint32_t c;
      double head = (b - 12) / 9, body = (b - 42) / 22;
      if (2.2 * q * q + head * head < 1) {
        c = 0xE8C39E;
      } else if (i > 20) {
        double spread = q / ((i - 20) * 0.35 / 44 + 0.55);
        if (spread * spread + 0.3 * body * body >= 1) continue;
        c = colour;
      } else {
        continue;
      }
      put(out + 4 * ((size_t)i * w + j), (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, 255);
    }
}

PICTURE_ID make_sample_figure(uint32_t colour) {
  std::vector<uint8_t> pixels(32 * 64 * 4);
  sample_figure_pixels(colour, pixels.data());
  return api_create_picture(32, 64, pixels.data());
}

void remake_sample_scene() {
  build_terrain();
  for (int n = 0; n < 3; n++) figures[n] = make_sample_figure(FIGURE_COLOURS[n]);
}

// Selects the page here and not in the remake, so replacing the renderer leaves the current page
// alone. At start-up main sets a page given by option after this call, and that one wins.
void build_sample_scene() {
  remake_sample_scene();
  api_set_ui_page(1);
}

void step_sample_scene(float t) {
  // 1 at t 0, 0 at t 30 and 1 again at t 60.
  float day = 0.5f + 0.5f * std::cos(TWO_PI * t / 60);
  set_sky_and_fog(0.52f * day + 0.08f, 0.65f * day + 0.1f, 0.7f * day + 0.2f, day, 10, 22);
  set_camera(0.5f, ground_height(0.5f, -0.5f, 4) + 1.2f, -0.5f, 0.15f * t, 0.42f, 11, 55);
  begin_world_sprites();

  static const float whole[4] = {0, 0, 1, 1};
  for (int n = 0; n < 3; n++) {
    // 2.094 is a third of a turn, which spaces the figures evenly on their ellipse. In these
    // coordinates y is the height.
    float angle = 0.4f * t + (float)n * 2.094f;
    float x = 6 * std::cos(angle) + 0.5f, z = 2.5f * std::sin(angle) + 4;
    float y = ground_height(x, z, 4);
    add_shadow(x, y, z, 0.45f);
    add_picture_sprite(figures[n], x, y, z, 0.8f, 1.6f, whole);
  }

  PICTURE_REF lamp;
  if (picture_by_name("scenery/street_lamp_tall", &lamp) == 1 && lamp.size[1] > 0) {
    // The picture holds ten frames side by side: the first nine play at eight a second while day
    // is below 0.35, and the tenth stands for the rest.
    int frame = day < 0.35f ? (int)(8 * t) % 9 : 9;
    float step = (lamp.rect[2] - lamp.rect[0]) / 10;
    float part[4] = {lamp.rect[0] + step * (float)frame, lamp.rect[1], lamp.rect[0] + step * (float)(frame + 1),
                     lamp.rect[3]};
    float y = ground_height(4.5f, 5.5f, 4);
    add_shadow(4.5f, y, 5.5f, 0.3f);
    add_picture_sprite(lamp.picture, 4.5f, y, 5.5f, 4.3f * (lamp.size[0] / 10) / lamp.size[1], 4.3f, part);
  }

  const char* sheet = "players/dark_elves_feminine/sheet";
  PICTURE_REF whole_sheet, cell_part;
  if (picture_by_name(sheet, &whole_sheet) == 1 && whole_sheet.size[0] >= 6) {
    int cell = (int)whole_sheet.size[0] / 6;
    // Plays cells 144 to 152 of a sheet six cells wide: 144 is column 0 of row 24, 152 is column 2
    // of row 25. The width check above keeps the cell size at least 1.
    int n = 144 + (int)(8 * t) % 9;
    if (picture_part(sheet, cell * (n % 6), cell * (n / 6), cell, cell, &cell_part)) {
      float y = ground_height(3.5f, 4.5f, 4);
      add_shadow(3.5f, y, 4.5f, 0.4f);
      add_picture_sprite(cell_part.picture, 3.5f, y, 4.5f, 2.4f, 2.4f, cell_part.rect);
    }
  }
  run_frame(t, 8);
}

}  // namespace y3d
