/*
 * Gathers the lights that props give off into one shared list, draws glows for them and hands the
 * nearest ones to the renderer. The list is cleared first, then filled by prop_lights,
 * place_lamp_post or add_light_source, and finish_prop_lights reads it last. Finishing sorts the
 * list but does not empty it, so without a clear the old lights would be handed over again. Lamp
 * posts are shapes built on demand from boxes and three painted terrain layers, and are built anew
 * when the land changes or their boxes are gone.
 */
#include "world/prop_lights.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "world/camera.h"
#include "world/frame_sprites.h"
#include "world/land_file.h"
#include "world/prop_shapes.h"
#include "world/scene_state.h"

namespace y3d {
namespace {

std::vector<LIGHT_SOURCE> sources;
// The glows: lamp, warm, cool; -1 until made.
PICTURE_ID glows[3] = {-1, -1, -1};
int32_t posts_generation = 0;

// The second value is where a box starts above the ground and the eighth its height: the glass
// starts at 2.74 and is 0.4 high, so the next box starts at 3.14. A last value other than 0 marks
// glass.
const float lamp_post_boxes[13][9] = {
    {0, 0, 0, 0.36f, 0.36f, 0.32f, 0.32f, 0.16f, 0},    {0, 0.16f, 0, 0.26f, 0.26f, 0.14f, 0.14f, 0.4f, 0},
    {0, 0.56f, 0, 0.11f, 0.11f, 0.09f, 0.09f, 2.1f, 0}, {0, 0.56f, 0, 0.18f, 0.18f, 0.18f, 0.18f, 0.06f, 0},
    {0, 1.5f, 0, 0.16f, 0.16f, 0.16f, 0.16f, 0.05f, 0}, {0, 2.42f, 0, 0.56f, 0.06f, 0.56f, 0.06f, 0.05f, 0},
    {0, 2.6f, 0, 0.12f, 0.12f, 0.26f, 0.26f, 0.1f, 0},  {0, 2.7f, 0, 0.3f, 0.3f, 0.3f, 0.3f, 0.04f, 0},
    {0, 2.74f, 0, 0.22f, 0.22f, 0.34f, 0.34f, 0.4f, 1}, {0, 3.14f, 0, 0.42f, 0.42f, 0.42f, 0.42f, 0.04f, 0},
    {0, 3.18f, 0, 0.38f, 0.38f, 0.1f, 0.1f, 0.2f, 0},   {0, 3.38f, 0, 0.12f, 0.12f, 0.12f, 0.12f, 0.05f, 0},
    {0, 3.43f, 0, 0.06f, 0.06f, 0, 0, 0.14f, 0}};

const float warm[3] = {1, 0.71f, 0.35f}, cool_colour[3] = {0.35f, 1, 0.67f};

// Rounds half up and caps at 255. There is no lower cap, so callers must not pass negative
// colours.
uint8_t channel(double v) { return (uint8_t)std::min(std::floor(v + 0.5), 255.0); }

// Painted at first use and kept. A failed creation leaves a negative id, so the next call paints
// and tries again.
PICTURE_ID glow_picture(int which) {
  if (glows[which] >= 0) return glows[which];
  std::vector<uint8_t> px(64 * 64 * 4);
  for (int j = 0; j < 64; j++)
    for (int i = 0; i < 64; i++) {
      uint8_t* p = &px[((size_t)j * 64 + i) * 4];
      double r = std::hypot(i + 0.5 - 32, j + 0.5 - 32);
      if (which == 0) {
        double d = std::min(r / 32, 1.0), a, g, b;
        // Both ramps meet at d = 0.35 with a = 0.22, g = 190 and b = 90, which stores 56, 42, 20;
        // at the rim a is 0, so the square's edge does not show.
        if (d <= 0.35) {
          double t = d / 0.35;
          a = 0.6 + (0.22 - 0.6) * t, g = 226 + (190 - 226) * t, b = 150 + (90 - 150) * t;
        } else {
          double t = (d - 0.35) / 0.65;
          a = 0.22 - 0.22 * t, g = 190 + (170 - 190) * t, b = 90 + (60 - 90) * t;
        }
        p[0] = channel(255 * a), p[1] = channel(g * a), p[2] = channel(b * a);
      } else {
        double d = std::clamp((r - 1) / 31, 0.0, 1.0);
        // Falls from 1 to 0.35 at half way (1 - 1.3 * 0.5), then to 0 at the rim.
        double q = d <= 0.5 ? 1 - 1.3 * d : 0.35 * (1 - 2 * (d - 0.5));
        const double* c = nullptr;
        static const double w[3] = {255, 180, 90}, k[3] = {90, 255, 170};
        c = which == 1 ? w : k;
        for (int n = 0; n < 3; n++) p[n] = channel(q * c[n]);
      }
      p[3] = 0;  // the glow adds light: colour premultiplied, nothing covered
    }
  glows[which] = api_create_picture(64, 64, px.data());
  return glows[which];
}

void paint_iron(uint8_t* px, int s) {
  for (int r = 0; r < s; r++)
    for (int c = 0; c < s; c++) {
      // Cells of 4 by 4 pixels share one shade, which gives the iron a coarse grain.
      int cb = c & ~3, rb = r & ~3;
      double base = std::max(1 - 3.2 * std::fabs((double)cb / s - 0.3), 0.0) * 0.5 + 0.75;
      // The fraction of a large sine serves as noise from 0 to 1: it varies the shade by a tenth
      // either way and comes out the same at every repaint.
      double w = std::sin(cb * 12.9898 + rb * 78.233) * 43758.5453;
      double v = (0.2 * (w - std::floor(w)) + 0.9) * base;
      uint8_t* p = &px[((size_t)r * s + c) * 4];
      p[0] = channel(40 * v), p[1] = channel(45 * v), p[2] = channel(62 * v), p[3] = 255;
    }
}

// Paints the three layers and both post kinds; false without spare layers.
bool make_lamp_posts() {
  int s = terrain_layer_size();
  int32_t layers[3] = {spare_layer(0), spare_layer(1), spare_layer(2)};
  if (layers[0] < 0 || layers[1] < 0 || layers[2] < 0) return false;
  std::vector<uint8_t> px((size_t)s * (size_t)s * 4);
  // One buffer serves the three layers, so each is uploaded before the next is painted over it.
  paint_iron(px.data(), s);
  upload_terrain_layer(layers[0], px.data());
  paint_lamp_glass(px.data(), s, true);
  upload_terrain_layer(layers[1], px.data());
  paint_lamp_glass(px.data(), s, false);
  upload_terrain_layer(layers[2], px.data());
  for (int kind = 1; kind <= 2; kind++) {
    clear_shape_kind(kind);
    for (const float* b : lamp_post_boxes) {
      bool glass = b[8] != 0;
      // Kind 1 takes the lit glass and kind 2 the unlit; place_lamp_post chooses between them by
      // the same numbers.
      int32_t layer = glass ? layers[kind] : layers[0];
      uint8_t flags = glass ? (kind == 1 ? 10 : 8) : 0;
      api_add_shape_box(kind, layer, flags, b);
    }
  }
  return true;
}

// The level unit vector at right angles to the line from the point to the camera: an eye at dx =
// 0, dz = 5 gives (1, 0). An eye straight above has no such direction and gets (1, 0) too, which
// avoids a division by zero.
void side_of_view(float x, float z, float& sx, float& sz) {
  float ex, ey, ez;
  camera_eye(&ex, &ey, &ez);
  float dx = ex - x, dz = ez - z, d = std::hypot(dx, dz);
  if (d < 0.0001f) {
    sx = 1, sz = 0;
  } else {
    sx = dz / d, sz = -dx / d;
  }
}

}  // namespace

void clear_light_sources() { sources.clear(); }

void add_light_source(bool cool, bool glow, float x, float y, float z, float reach, float strength, float distance) {
  sources.push_back({x, y, z, reach, strength, (uint8_t)cool, (uint8_t)glow, distance});
}

const std::vector<LIGHT_SOURCE>& light_sources() { return sources; }

void prop_lights(const char* name, float x, float ground, float z, float width, float height, float scale,
                 float distance) {
  float notch, drop, reach, strength;
  if (std::strcmp(name, "tree_lantern") == 0) {
    notch = 17, drop = 24, reach = 37.5f, strength = 0.7f;
  } else if (std::strcmp(name, "forge") == 0) {
    notch = 14, drop = 18, reach = 50, strength = 0.6f;
  } else {
    return;
  }
  float sx, sz;
  side_of_view(x, z, sx, sz);
  // The flame's place is measured in picture pixels: notch from the left edge, drop from the top.
  // With width 40 and notch 17 it lies 3 pixels off the middle, against the side vector, so the
  // light follows the picture as the camera moves.
  float r = (notch - width / 2) * scale * prop_pixel;
  add_light_source(false, true, x + sx * r, ground + (height - drop) * scale * prop_pixel, z + sz * r,
                   reach * scale, strength, distance);
}

void place_lamp_post(bool lit, float x, float ground, float z, float distance, double time) {
  bool posts = land_loaded() && terrain_layer_size() > 0;
  // A zone change clears the terrain and every shape with it: the posts
  // are made again then too, not only for a new land.
  if (posts && (land_generation() != posts_generation || shape_box_count(1) == 0)) {
    // A failure leaves posts_generation as it was, so the next call tries again; this post is not
    // drawn, but its light is still added below.
    posts = make_lamp_posts();
    if (posts) posts_generation = land_generation();
  }
  if (posts) {
    api_add_shape_instance(lit ? 1 : 2, x, ground, z, 0);
    add_shadow(x, ground, z, 0.3f);
    if (lit) {
      PICTURE_ID glow = glow_picture(0);
      // Swings around 0.82 by at most 0.16; x and z shift the phase, so that neighbouring lamps do
      // not flicker together.
      float opacity = (float)std::min(std::sin(1.7 * z + 3.1 * x + time * 1000 / 130) * 0.1 + 0.82 +
                                          std::sin(time * 1000 / 47 + x) * 0.06,
                                      0.98);
      // 2.94 is the middle of the glass (2.74 + 0.2); half the sprite's height is taken off
      // because it is placed by its foot.
      if (glow >= 0) add_sprite(glow, 0xFFFFFF, x, ground + 2.94f - 1.2f, z, 2.4f, 2.4f, 0, 0, 1, 1, opacity);
    }
  }
  // Added without a glow, since the post has drawn its own sprite above.
  if (lit) add_light_source(false, false, x, ground + 2.94f, z, 34, 0.75f, distance);
}

void finish_prop_lights(float lantern, double time) {
  if (lantern > 0)
    for (const LIGHT_SOURCE& l : sources) {
      if (!l.glow) continue;
      float size = std::clamp(l.reach * prop_pixel, 0.8f, 4.0f);
      float flicker = (float)(std::sin(16.0 * l.x + 7 * time) * 0.1 + 0.9);
      // A tree_lantern of strength 0.7 peaks at 0.385 when lantern is 1.
      float opacity = std::min(lantern * 0.55f * l.strength * flicker, 1.0f);
      PICTURE_ID glow = glow_picture(l.cool ? 2 : 1);
      if (glow >= 0) add_sprite(glow, 0xFFFFFF, l.x, l.y - size / 2, l.z, size, size, 0, 0, 1, 1, opacity);
    }
  // Nearest first, so the cut at 48 drops the farthest; equal distances keep the order they were
  // added in.
  std::stable_sort(sources.begin(), sources.end(),
                   [](const LIGHT_SOURCE& a, const LIGHT_SOURCE& b) { return a.distance < b.distance; });
  size_t n = std::min<size_t>(sources.size(), 48);
  float items[48 * 6];
  for (size_t i = 0; i < n; i++) {
    const LIGHT_SOURCE& l = sources[i];
    const float* c = l.cool ? cool_colour : warm;
    // Reach also dims the colour: 34 gives 0.425, 80 or more the full colour, and 32 or less 0.4.
    float share = std::clamp(l.reach / 80, 0.4f, 1.0f);
    float* o = &items[i * 6];
    o[0] = std::floor(l.x), o[1] = std::floor(-l.z), o[2] = l.y;
    for (int k = 0; k < 3; k++) o[3 + k] = c[k] * share;
  }
  set_lights(n, n ? items : nullptr);
}

void reset_prop_lights(bool forget_pictures) {
  posts_generation = 0;
  // The renderer that held the glows is gone: forget them without freeing.
  if (forget_pictures) glows[0] = glows[1] = glows[2] = -1;
}

void paint_lamp_glass(uint8_t* pixels, int s, bool lit) {
  if (s < 1) return;
  // The dark frame is 9 percent of the side: 6 pixels of 64.
  int e = (int)std::floor(0.09 * s + 0.5);
  for (int r = 0; r < s; r++)
    for (int c = 0; c < s; c++) {
      uint8_t* p = &pixels[((size_t)r * s + c) * 4];
      p[3] = 255;
      if (c < e || r < e || c >= s - e || r >= s - e) {
        p[0] = 27, p[1] = 31, p[2] = 44;
        continue;
      }
      double u = (c + 0.5) / s, v = (r + 0.5) / s;
      // 0 around a point slightly past the middle row, 1 from 0.7 of the side away.
      double rho = std::clamp((std::hypot(c + 0.5 - 0.5 * s, r + 0.5 - 0.565 * s) - 0.04 * s) / (0.66 * s), 0.0, 1.0);
      double col[3];
      if (lit) {
        static const double a[3] = {255, 251, 224}, b[3] = {255, 215, 116}, d[3] = {232, 137, 31};
        for (int k = 0; k < 3; k++)
          col[k] = rho <= 0.3 ? a[k] + (b[k] - a[k]) * rho / 0.3 : b[k] + (d[k] - b[k]) * (rho - 0.3) / 0.7;
      } else {
        col[0] = 119 - 61 * rho, col[1] = 133 - 63 * rho, col[2] = 143 - 61 * rho;
        // A slanted band 0.15 wide: u runs from 0.55 to 0.70 at v = 0.15, and from 0.20 to 0.35
        // near v = 0.75.
        if (v >= 0.15 && v < 0.75 && u >= 0.55 - 0.35 * (v - 0.15) / 0.6 && u < 0.35 - 0.35 * (v - 0.75) / 0.6) {
          static const double shine[3] = {220, 235, 245};
          for (int k = 0; k < 3; k++) col[k] += (shine[k] - col[k]) / 4;
        }
      }
      for (int k = 0; k < 3; k++) p[k] = channel(col[k]);
    }
}

}  // namespace y3d
