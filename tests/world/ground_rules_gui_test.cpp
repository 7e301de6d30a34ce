// The ground rules of the world pass on both back ends under Xvfb, read
// back from the X server: a land file from the maker with plain-coloured
// layers, a small area of squares meshed as the program meshes them, and
// the material picture built from both. One top-down picture (64 window
// pixels to a square, as the rules count them) holds every case; a second,
// tilted one shows the flat materials of the isometric view.
#include <cmath>
#include <string>
#include <vector>

#include "../render/gl_fixture.h"
#include "land_file_maker.h"
#include "render/renderer.h"
#include "terrain_fixture.h"
#include "window_shot.h"
#include "world/land_file.h"
#include "world/mesher.h"
#include "world/scene_state.h"
#include "world/terrain_sync.h"

namespace y3d::test {
namespace {

constexpr int W = 1024, H = 768, PX = 64;
// The top-down picture's north-west corner: squares x -8..7, y 5..-6.
constexpr double X0 = -8, Z0 = -6;

enum LAYER { GRASS, SAND, WATER, LANE, LANE_TOO, BUILT, STONE, SMALL, WIDE_FIRST, PLAIN = WIDE_FIRST + 16, DARK, LAYERS };

V3 layer_colour(int layer) {
  static const uint8_t fixed[][3] = {{60, 160, 90},  {200, 180, 120}, {40, 90, 140}, {150, 140, 130},
                                     {120, 120, 170}, {170, 110, 80}, {90, 90, 90},  {220, 60, 60}};
  if (layer < WIDE_FIRST) return {fixed[layer][0] / 255.0, fixed[layer][1] / 255.0, fixed[layer][2] / 255.0};
  if (layer == PLAIN) return {200 / 255.0, 200 / 255.0, 60 / 255.0};
  if (layer == DARK) return {40 / 255.0, 40 / 255.0, 40 / 255.0};
  int t = layer - WIDE_FIRST;
  return {(20 + 14 * t) / 255.0, (t % 4) * 60 / 255.0 + 0.1, (230 - 12 * t) / 255.0};
}

// Natural grass, sand and water; lanes l and m of equal kerb rank; built
// ground b. Stone blocks lay a wide picture in the 2D view and a small one
// in the isometric view; PLAIN blocks have no flat material; DARK ones only
// a small picture.
LAND_SOURCE test_land() {
  LAND_SOURCE land;
  land.layer_size = 8;
  for (int l = 0; l < LAYERS; l++) {
    V3 c = layer_colour(l);
    land.layers.push_back(plain_layer(8, (uint8_t)std::lround(c[0] * 255), (uint8_t)std::lround(c[1] * 255),
                                      (uint8_t)std::lround(c[2] * 255)));
  }
  land.kind_rows = {{'g', 0, GRASS}, {'s', 0, SAND}, {'u', 0, WATER}, {'l', 0, LANE}, {'m', 0, LANE_TOO}, {'b', 0, BUILT}};
  land.materials = {{0.3f, 0, GRASS, 5},   {0.3f, 0, SAND, 4},     {0.25f, 0, WATER, 6},
                    {0, 0, LANE, 4}, {0, 0, LANE_TOO, 5}, {0, 0, BUILT, 5}};
  const uint8_t rows[][4] = {{'g', 1, 0, 0}, {'s', 2, 0, 0}, {'u', 3, 0, 0}, {'l', 0, 4, 1}, {'m', 0, 5, 1}, {'b', 0, 6, 0}};
  for (const auto& r : rows)
    for (int i = 0; i < 3; i++) land.kind_materials[r[0]][i] = r[1 + i];
  const int32_t named[6] = {2, -1, -1, 1, 3, -1};
  std::copy(named, named + 6, land.named);
  land.flat = {{STONE, SMALL, 0}, {DARK, SMALL, LAND_NONE}};
  land.wide = {{WIDE_FIRST, 16, 16}};
  return land;
}

enum : uint16_t { STONE_BLOCK = 1, PLAIN_BLOCK = 2, DARK_BLOCK = 3 };

// The area, square by square (x east, y north), all at height 0.
void build_area() {
  using terrain_test::fill_cells;
  using terrain_test::put_cell;
  // A: a lane square whose 25 around are all lane.
  fill_cells(-8, 1, -4, 5, 'l', 0);
  // Built ground east of it: the lane runs under it without a kerb.
  fill_cells(-3, 1, -3, 5, 'b', 0);
  // B: grass meeting sand along x = 0.
  fill_cells(-2, 1, -1, 5, 'g', 0);
  fill_cells(0, 1, 2, 5, 's', 0);
  // C: grass meeting water along x = -4.5.
  fill_cells(-8, -5, -5, -1, 'g', 0);
  fill_cells(-4, -5, 2, -1, 'u', 0);
  // D: built ground in grass, its west neighbour not known yet.
  fill_cells(4, 1, 7, 5, 'g', 0);
  put_cell(5, 3, 'b', 0);
  put_cell(4, 3, 'g', HEIGHT_UNKNOWN);
  // E: two lanes of one kerb rank meeting along x = 6.
  fill_cells(4, -5, 5, -1, 'l', 0);
  fill_cells(6, -5, 7, -1, 'm', 0);
  // F: blocks standing on grass.
  fill_cells(-8, -6, 7, -6, 'g', 0);
  terrain_test::block_kind(STONE_BLOCK, STONE, 0, BLOCK_SOLID);
  terrain_test::block_kind(PLAIN_BLOCK, PLAIN, 0, BLOCK_SOLID);
  terrain_test::block_kind(DARK_BLOCK, DARK, 0, BLOCK_SOLID);
  terrain_test::put_block(-7, -6, 0, STONE_BLOCK);
  terrain_test::put_block(-5, -6, 0, PLAIN_BLOCK);
  terrain_test::put_block(-3, -6, 0, DARK_BLOCK);
}

// An orthographic view: rows of the matrix for clip x, y and z, each a
// direction and the point that maps to 0.
FRAME_SCENE flat_view(V3 right, V3 up, V3 ahead, V3 centre) {
  FRAME_SCENE s = neutral_scene();
  s.fog_near = 1000, s.fog_far = 2000;
  s.lantern_strength = 0;
  double kx = 2.0 * PX / W, ky = 2.0 * PX / H;
  V3 rows[3] = {right * kx, up * ky, ahead * 0.01};
  M4 m{};
  for (int r = 0; r < 3; r++) {
    for (int c = 0; c < 3; c++) m[c * 4 + r] = (float)rows[r][c];
    m[12 + r] = (float)-dot(rows[r], centre);
  }
  m[14] += 0.5f;
  m[15] = 1;
  M4 undo = invert(m);
  for (int i = 0; i < 16; i++) s.view_and_lens[i] = m[i], s.undo[i] = undo[i];
  V3 eye = centre - ahead * 3.0;
  for (int i = 0; i < 3; i++) s.eye[i] = (float)eye[i];
  return s;
}

FRAME_SCENE top_down() {
  return flat_view({1, 0, 0}, {0, 0, -1}, {0, -1, 0}, {X0 + W / 2.0 / PX, 0, Z0 + H / 2.0 / PX});
}

// Tilted 40 degrees down, looking north: not steep, so isometric.
FRAME_SCENE tilted(V3 centre) {
  double e = 40 * M_PI / 180;
  return flat_view({1, 0, 0}, {0, std::cos(e), -std::sin(e)}, {0, -std::sin(e), -std::cos(e)}, centre);
}

// Where a world point shows in a view, from the top left.
void window_place(const FRAME_SCENE& s, V3 p, int& x, int& y) {
  double c[2] = {0, 0};
  for (int r = 0; r < 2; r++) c[r] = s.view_and_lens[r] * p[0] + s.view_and_lens[4 + r] * p[1] + s.view_and_lens[8 + r] * p[2] + s.view_and_lens[12 + r];
  x = (int)std::floor((c[0] * 0.5 + 0.5) * W);
  y = (int)std::floor((0.5 - c[1] * 0.5) * H);
}

struct PICTURE {
  SHOT shot;
  LOOK look;
  // Pixel px, py (from the north-west corner) of square x, y in the top-down picture.
  uint32_t at(int x, int y, int px, int py) const {
    return shot.at((int)((x - X0) * PX) + px, (int)((-(y + 1) - Z0) * PX) + py);
  }
  // The world place of that pixel's centre.
  static V3 place(int x, int y, int px, int py) { return {x + (px + 0.5) / PX, 0, -(y + 1) + (py + 0.5) / PX}; }
  // A ground colour as it shows, lit from straight above.
  V3 shown(V3 ground, V3 place) const { return finish(look, ground * ground * light_on(look, {0, 1, 0}, 1), place); }
};

bool near(uint32_t got, V3 want, int tolerance) {
  return std::abs(red(got) - want[0] * 255) <= tolerance && std::abs(green(got) - want[1] * 255) <= tolerance &&
         std::abs(blue(got) - want[2] * 255) <= tolerance;
}

std::string describe(uint32_t got, V3 want) {
  char text[96];
  std::snprintf(text, sizeof text, "got %d %d %d, want %.0f %.0f %.0f", red(got), green(got), blue(got), want[0] * 255,
                want[1] * 255, want[2] * 255);
  return text;
}

double left_over(double v, double m) { return v - m * std::floor(v / m); }

V3 kerb_colour(double depth, double along) {
  bool joint = left_over(along, 16) < 1;
  double shade = 0.94 + 0.12 * ground_hash(std::floor(left_over(along, 128) / 16), std::floor(depth), 43);
  double stone = depth < 2 ? 70 : joint ? 120 : depth >= 5 ? 226 : 206;
  return {std::fmin(1, stone / 255 * shade), std::fmin(1, (stone - 4) / 255 * shade), std::fmin(1, (stone - 12) / 255 * shade)};
}

class GroundRules : public ::testing::Test {
 protected:
  sdl3::SDL_Window* window = nullptr;
  std::vector<MESH_ID> meshes;
  std::string title;

  void open(bool vulkan) {
    title = vulkan ? "y3d-ground-vulkan" : "y3d-ground-gles";
    setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 1);
    ASSERT_TRUE(sdl3::SDL_Init(sdl3::SDL_INIT_VIDEO)) << sdl3::SDL_GetError();
    sdl3::SDL_Window* failed = nullptr;
    window = open_game_window(W, H, false, vulkan, &failed);
    ASSERT_NE(window, nullptr) << sdl3::SDL_GetError();
    ASSERT_STREQ(renderer_name(), vulkan ? "Vulkan 1.2" : "OpenGL ES 3");
    sdl3::SDL_SetWindowTitle(window, title.c_str());
    sdl3::SDL_ShowWindow(window);
    int pw = 0, ph = 0;
    sdl3::SDL_GetWindowSizeInPixels(window, &pw, &ph);
    ASSERT_EQ(pw, W);
    ASSERT_EQ(ph, H);
    set_view_size(pw, ph);
    set_post_settings(neutral_post_settings());

    clear_terrain();
    terrain_test::reset_grid();
    LAND_BYTES file = write_land_file(test_land());
    ASSERT_TRUE(load_land_file(file.bytes.data(), file.bytes.size()));
    build_area();
    std::vector<uint8_t> pixels((size_t)MATERIAL_PICTURE_WIDTH * MATERIAL_PICTURE_HEIGHT * 4);
    build_material_picture(terrain_grid(), pixels.data());
    add_block_materials(pixels.data());
    PICTURE_ID picture = create_picture(MATERIAL_PICTURE_WIDTH, MATERIAL_PICTURE_HEIGHT, pixels.data());
    ASSERT_GE(picture, 0);
    set_material_picture(picture);
    for (auto& entry : terrain_grid().chunks) {
      MESH_SLOT slot;
      mesh_chunk(terrain_grid(), *entry.second, slot);
      if (!slot.solid.empty()) meshes.push_back(create_mesh(slot.solid.data(), (int)slot.solid.size()));
    }
    ASSERT_FALSE(meshes.empty());
  }
  void TearDown() override {
    clear_terrain();
    terrain_test::reset_grid();
    stop_renderer();
    if (window) sdl3::SDL_DestroyWindow(window);
    sdl3::SDL_Quit();
  }

  PICTURE draw(const FRAME_SCENE& s) {
    for (int frame = 0; frame < 2; frame++) {
      begin_frame(s);
      for (MESH_ID m : meshes) draw_mesh(m);
      begin_clear_pass();
      run_post_pass();
      end_frame();
    }
    sdl3::SDL_Delay(100);
    PICTURE p;
    p.shot = shoot_window(title, std::string(Y3D_BINARY_DIR) + "/" + title + ".xwd");
    p.look.eye = {s.eye[0], s.eye[1], s.eye[2]};
    return p;
  }

  void check_top_down(const PICTURE& p);
  void check_flat_materials(const PICTURE& top, const PICTURE& tilted, const FRAME_SCENE& view);
  void run_all(bool vulkan);
};

void GroundRules::check_top_down(const PICTURE& p) {
  // A: paving alone shows its own texture to the square's very edges.
  int wrong = 0;
  for (int py = 0; py < PX; py += 7)
    for (int px = 0; px < PX; px += 7) {
      px = px > 56 ? 63 : px;
      V3 want = p.shown(layer_colour(LANE), PICTURE::place(-6, 3, px, py));
      wrong += !near(p.at(-6, 3, px, py), want, 3);
    }
  EXPECT_EQ(wrong, 0) << "lane alone: " << describe(p.at(-6, 3, 0, 0), p.shown(layer_colour(LANE), PICTURE::place(-6, 3, 0, 0)));
  for (int px = 56; px < PX; px++) {
    V3 place = PICTURE::place(-4, 3, px, 32);
    EXPECT_TRUE(near(p.at(-4, 3, px, 32), p.shown(layer_colour(LANE), place), 3))
        << "lane beside built ground at " << px << " " << describe(p.at(-4, 3, px, 32), p.shown(layer_colour(LANE), place));
  }

  // B: grass and sand far from their border are each their own with the
  // broad tint; the border between them wanders.
  for (int py = 4; py < PX; py += 15) {
    V3 place = PICTURE::place(-2, 3, 8, py);
    V3 want = p.shown(broad_tint(layer_colour(GRASS), place[0] * PX, place[2] * PX), place);
    EXPECT_TRUE(near(p.at(-2, 3, 8, py), want, 3)) << "grass " << describe(p.at(-2, 3, 8, py), want);
    place = PICTURE::place(2, 3, 40, py);
    want = p.shown(broad_tint(layer_colour(SAND), place[0] * PX, place[2] * PX), place);
    EXPECT_TRUE(near(p.at(2, 3, 40, py), want, 3)) << "sand " << describe(p.at(2, 3, 40, py), want);
  }
  int first_sand_least = 1 << 20, first_sand_most = -1;
  for (int y = 2; y <= 4; y++)
    for (int py = 0; py < PX; py += 2) {
      int first_sand = -1;
      for (int x = -2; x <= 1 && first_sand < 0; x++)
        for (int px = 0; px < PX; px++)
          if (red(p.at(x, y, px, py)) > green(p.at(x, y, px, py))) {
            first_sand = (x + 2) * PX + px;
            break;
          }
      ASSERT_GE(first_sand, 0) << "no sand in row " << y << " " << py;
      first_sand_least = std::min(first_sand_least, first_sand);
      first_sand_most = std::max(first_sand_most, first_sand);
    }
  EXPECT_GT(first_sand_least, PX / 4) << "sand reaches far into the grass";
  EXPECT_LT(first_sand_most, 4 * PX - PX / 4) << "grass reaches far into the sand";
  EXPECT_GT(first_sand_most - first_sand_least, 10) << "the border runs straight";

  // C: deep water (all 25 around it water) is darkened and rippled by the
  // rule; by the grass there is foam.
  int deep_wrong = 0, deep_seen = 0;
  for (int py = 1; py < PX; py += 6)
    for (int px = 1; px < PX; px += 6) {
      V3 place = PICTURE::place(-1, -3, px, py);
      double x = place[0] * PX, y = place[2] * PX;
      V3 w = layer_colour(WATER);
      V3 g = {w[0] * 0.5 + 0.024, w[1] * 0.62 + 0.118, w[2] * 0.8 + 0.235};
      double ridge = std::fabs(ground_noise(0.045 * x + 1.4, 0.07 * y, 91) - 0.5);
      if (ridge < 0.022) g = g + V3{0.196, 0.216, 0.157};
      else if (ridge < 0.05) g = g + V3{0.063, 0.071, 0.055};
      deep_seen++;
      deep_wrong += !near(p.at(-1, -3, px, py), p.shown(broad_tint(g, x, y), place), 4);
    }
  EXPECT_LE(deep_wrong, deep_seen / 20) << "deep water";
  int foam = 0;
  for (int y = -4; y <= -2; y++)
    for (int x = -6; x <= -3; x++)
      for (int py = 0; py < PX; py++)
        for (int px = 0; px < PX; px++)
          foam += near(p.at(x, y, px, py), p.shown({0.922, 0.961, 0.941}, PICTURE::place(x, y, px, py)), 4);
  EXPECT_GT(foam, 100) << "foam by the shore";

  // D: built ground darkens three pixels in from grass; toward the square
  // not known yet it has no edge.
  V3 stones = layer_colour(BUILT);
  const double rim[4] = {0.45, 0.62, 1.12, 1.0};
  for (int d = 0; d < 4; d++) {
    V3 shade = {std::fmin(1, stones[0] * rim[d]), std::fmin(1, stones[1] * rim[d]), std::fmin(1, stones[2] * rim[d])};
    V3 east = PICTURE::place(5, 3, 63 - d, 32), north = PICTURE::place(5, 3, 32, d);
    EXPECT_TRUE(near(p.at(5, 3, 63 - d, 32), p.shown(shade, east), 3)) << "east rim " << d << " " << describe(p.at(5, 3, 63 - d, 32), p.shown(shade, east));
    EXPECT_TRUE(near(p.at(5, 3, 32, d), p.shown(shade, north), 3)) << "north rim " << d;
    V3 west = PICTURE::place(5, 3, d, 32);
    EXPECT_TRUE(near(p.at(5, 3, d, 32), p.shown(stones, west), 3)) << "west, toward the unknown square, " << d << " " << describe(p.at(5, 3, d, 32), p.shown(stones, west));
  }

  // E: of two lanes of one rank the greater letter, m, keeps the kerb: six
  // pixels of kerb, one darkened, then its stones; l's stones run to the edge.
  for (int px = 0; px < 10; px++) {
    V3 place = PICTURE::place(6, -3, px, 32);
    double depth = px + 0.5;
    V3 want = depth < 6 ? kerb_colour(depth, (place[0] + place[2]) * PX)
              : depth < 7 ? layer_colour(LANE_TOO) * 0.8
                          : layer_colour(LANE_TOO);
    EXPECT_TRUE(near(p.at(6, -3, px, 32), p.shown(want, place), 3)) << "m at " << px << " " << describe(p.at(6, -3, px, 32), p.shown(want, place));
    V3 l_place = PICTURE::place(5, -3, 63 - px, 32);
    EXPECT_TRUE(near(p.at(5, -3, 63 - px, 32), p.shown(layer_colour(LANE), l_place), 3)) << "l at " << 63 - px;
  }
}

// The layer whose lit colour a pixel is nearest to.
int nearest_layer(const PICTURE& p, uint32_t got, V3 place) {
  int best = -1;
  double best_distance = 1e9;
  for (int l = 0; l < LAYERS; l++) {
    V3 c = p.shown(layer_colour(l), place) * 255;
    double d = std::fabs(red(got) - c[0]) + std::fabs(green(got) - c[1]) + std::fabs(blue(got) - c[2]);
    if (d < best_distance) best_distance = d, best = l;
  }
  return best;
}

void GroundRules::check_flat_materials(const PICTURE& top, const PICTURE& tilt, const FRAME_SCENE& view) {
  // 2D: the stone block's top is the wide picture, a quarter of a block to
  // each of its 4 x 4 layers; the plain block keeps its texture; the dark
  // block's small picture spreads over it.
  for (int ty = 0; ty < 4; ty++)
    for (int tx = 0; tx < 4; tx++) {
      int px = tx * 16 + 8, py = ty * 16 + 8;
      EXPECT_EQ(nearest_layer(top, top.at(-7, -6, px, py), PICTURE::place(-7, -6, px, py)), WIDE_FIRST + 4 * ty + tx)
          << "wide tile " << tx << " " << ty;
    }
  EXPECT_EQ(nearest_layer(top, top.at(-5, -6, 32, 32), PICTURE::place(-5, -6, 32, 32)), PLAIN);
  EXPECT_EQ(nearest_layer(top, top.at(-3, -6, 32, 32), PICTURE::place(-3, -6, 32, 32)), SMALL);
  // Isometric: the small picture where there is one.
  const int blocks[3][2] = {{-7, SMALL}, {-5, PLAIN}, {-3, SMALL}};
  for (const auto& b : blocks) {
    V3 top_middle = {b[0] + 0.5, 1, 5.5};
    int x, y;
    window_place(view, top_middle, x, y);
    ASSERT_TRUE(x >= 0 && x < W && y >= 0 && y < H);
    EXPECT_EQ(nearest_layer(tilt, tilt.shot.at(x, y), top_middle), b[1]) << "block at " << b[0];
  }
}

void GroundRules::run_all(bool vulkan) {
  open(vulkan);
  if (HasFatalFailure()) return;
  PICTURE top = draw(top_down());
  ASSERT_EQ(top.shot.width, W) << "no picture of the window";
  FRAME_SCENE view = tilted({-5, 0.5, 5.5});
  PICTURE tilt = draw(view);
  ASSERT_EQ(tilt.shot.width, W);
  check_top_down(top);
  check_flat_materials(top, tilt, view);
}

TEST_F(GroundRules, OnOpenGlEs) { run_all(false); }
TEST_F(GroundRules, OnVulkan) { run_all(true); }

}  // namespace
}  // namespace y3d::test
