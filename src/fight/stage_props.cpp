#include "fight/stage_props.h"

#include <algorithm>
#include <cmath>

#include "fight/fight_stage.h"
#include "world/scene_state.h"

namespace y3d {
namespace {

struct PROP_RECT {
  std::string id;
  float x0, y0, x1, y1;
};

// Renderer pictures painted here, -1 until made.
struct PROP_PICTURES {
  PICTURE_ID tree[4] = {-1, -1, -1, -1}, bush[4] = {-1, -1, -1, -1};
  PICTURE_ID rock = -1, stone = -1, glow = -1;
};

struct PROPS {
  std::vector<PROP_RECT> rects;
  PROP_PICTURES pictures;
};

PROPS& props() {
  static PROPS* p = new PROPS();
  return *p;
}

constexpr float pi = 3.14159265358979f;

const uint32_t ramp_a[12] = {0x0e2a1e, 0x143f26, 0x1c5a2c, 0x277a36, 0x389a44, 0x52b856,
                             0x78d06c, 0xa8e890, 0x2a1a1e, 0x43282a, 0x5e3a32, 0x7c5240};
const uint32_t ramp_b[8] = {0x14302a, 0x1c4a2c, 0x276a30, 0x348a38, 0x48a844, 0x66c254, 0x8cd86a, 0xb8ec92};

const int bayer[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

const int tree_shifts[4][3] = {{0, 0, 0}, {1, -1, 1}, {-1, 1, -1}, {0, 2, 1}};

uint32_t noise(uint32_t j, uint32_t i, uint32_t add) {
  uint32_t n = j * 374761393u + i * 668265263u + add;
  n = (n ^ (n >> 13)) * 1274126177u;
  return n ^ (n >> 16);
}

void put(std::vector<uint8_t>& rgba, size_t at, uint32_t colour) {
  rgba[at * 4] = (uint8_t)(colour >> 16);
  rgba[at * 4 + 1] = (uint8_t)(colour >> 8);
  rgba[at * 4 + 2] = (uint8_t)colour;
  rgba[at * 4 + 3] = 255;
}

std::vector<PLANT_BLOB> tree_blobs(int variant) {
  const float a = (float)tree_shifts[variant][0], b = (float)tree_shifts[variant][1], c = (float)tree_shifts[variant][2];
  return {{a + 16, 12, 11}, {b + 9, 15, 7}, {c + 23, 15, 7}, {16, a != 0 ? 7.0f : 6.0f, 7}, {12, 20, 6}, {21, 20, 6}};
}

PICTURE_ID made(PICTURE_ID& cached, int32_t w, int32_t h, const std::vector<uint8_t>& rgba) {
  if (cached < 0) cached = api_create_picture(w, h, rgba.data());
  return cached;
}

PICTURE_ID tree_picture(int variant) {
  PICTURE_ID& p = props().pictures.tree[variant];
  if (p >= 0) return p;
  return made(p, 32, 40, paint_plant_pixels(32, 40, tree_blobs(variant), PLANT_TRUNK{14, 4, 22}, ramp_a, ramp_a + 8));
}

PICTURE_ID bush_picture(int variant) {
  PICTURE_ID& p = props().pictures.bush[variant];
  if (p >= 0) return p;
  const std::vector<PLANT_BLOB> blobs = {{9, 8, 6}, {5, 9, 5}, {13, 9, 5}, {9, 5, 4}};
  return made(p, 18, 14, paint_plant_pixels(18, 14, blobs, PLANT_TRUNK{}, variant & 1 ? ramp_a : ramp_b, nullptr));
}

// A filled ellipse as 12 fan quads of 30 degrees.
void fan_ellipse(float x, float y, float rx, float ry, const COLOUR& colour) {
  const COLOUR colours[4] = {colour, colour, colour, colour};
  for (int s = 0; s < 12; s++) {
    float points[8] = {x, y};
    for (int k = 0; k < 3; k++) {
      const float a = (float)(s * 30 + k * 15) * pi / 180;
      points[2 + k * 2] = x + rx * std::cos(a);
      points[3 + k * 2] = y + ry * std::sin(a);
    }
    draw_quad_points(-1, points, nullptr, colours);
  }
}

}  // namespace

std::vector<uint8_t> paint_plant_pixels(int32_t width, int32_t height, const std::vector<PLANT_BLOB>& blobs,
                                        const PLANT_TRUNK& trunk, const uint32_t* leaves, const uint32_t* bark) {
  const size_t w = (size_t)std::max(width, 0), h = (size_t)std::max(height, 0);
  std::vector<uint8_t> rgba(w * h * 4, 0);
  for (size_t i = 0; i < h; i++)
    for (size_t j = 0; j < w; j++) {
      const float px = (float)j + 0.5f, py = (float)i + 0.5f;
      const PLANT_BLOB* best = nullptr;
      float g = 1;
      for (const PLANT_BLOB& e : blobs) {
        const float dx = (px - e.cx) / e.r, dy = (py - e.cy) / e.r, d = dx * dx + dy * dy;
        if (d < 1 && d < g) g = d, best = &e;
      }
      const size_t at = i * w + j;
      if (best) {
        const float hx = (px - best->cx) / best->r, hy = (py - best->cy) / best->r;
        const float r = (float)((double)noise((uint32_t)j, (uint32_t)i, 1599742622u) / 4294967296.0);
        float shade = (r - 0.5f) * 1.2f + (0.55f * std::sqrt(std::max(1 - g, 0.0f)) - 0.7f * hy - 0.55f * hx) * 3.4f +
                      3 + ((float)bayer[(j % 4) + 4 * (i % 4)] / 16 - 0.5f) * 1.8f;
        if (g > 0.82f) shade -= 1.2f;
        put(rgba, at, leaves[(int)std::clamp(std::floor(shade + 0.5f), 0.0f, 7.0f)]);
        continue;
      }
      const int64_t col = (int64_t)j, row = (int64_t)i;
      if (!bark || trunk.width <= 0 || col < trunk.column || col >= (int64_t)trunk.column + trunk.width ||
          row < trunk.top)
        continue;
      int tone;
      if (col == trunk.column) tone = 3;
      else if (col == (int64_t)trunk.column + trunk.width - 1) tone = 0;
      else tone = (double)noise((uint32_t)j, (uint32_t)i, 0u - 1347612337u) / 4294967296.0 < 0.2 ? 1 : 2;
      put(rgba, at, bark[tone]);
    }
  // The outline, judged on the pixels before it.
  const std::vector<uint8_t> before = rgba;
  auto opaque = [&](int64_t j, int64_t i) {
    return j >= 0 && i >= 0 && j < (int64_t)w && i < (int64_t)h && before[((size_t)i * w + (size_t)j) * 4 + 3];
  };
  for (int64_t i = 0; i < (int64_t)h; i++)
    for (int64_t j = 0; j < (int64_t)w; j++)
      if (!opaque(j, i) && (opaque(j - 1, i) || opaque(j + 1, i) || opaque(j, i - 1) || opaque(j, i + 1)))
        put(rgba, (size_t)i * w + (size_t)j, 0x0e2a1e);
  return rgba;
}

PICTURE_ID rock_sprite(bool stone) {
  PICTURE_ID& cached = stone ? props().pictures.stone : props().pictures.rock;
  if (cached >= 0) return cached;
  const int32_t w = 16, h = stone ? 24 : 12;
  std::vector<uint8_t> rgba((size_t)(w * h * 4), 0);
  for (int32_t row = 0; row < h; row++)
    for (int32_t col = 0; col < w; col++) {
      const size_t at = (size_t)(row * w + col);
      if (stone) {
        if (row >= 20 && col >= 2 && col <= 13) put(rgba, at, 0x6c6a65);
        else if (row >= 2 && row <= 19 && col >= 4 && col <= 6) put(rgba, at, 0xa9a7a0);
        else if (row >= 2 && row <= 19 && col >= 7 && col <= 11) put(rgba, at, 0x8c8a84);
        continue;
      }
      const float a = (float)row + 0.5f, b = (float)col + 0.5f;
      const float e = ((b - 8) / 7) * ((b - 8) / 7) + ((a - 8) / 4.5f) * ((a - 8) / 4.5f);
      const float l = ((b - 6) / 3) * ((b - 6) / 3) + ((a - 6) / 2) * ((a - 6) / 2);
      if (a <= 8 && e <= 1) put(rgba, at, l <= 1 ? 0x9c9991 : 0x7d7a74);
      else if (row >= 8 && col >= 1 && col <= 14) put(rgba, at, 0x7d7a74);
    }
  return made(cached, w, h, rgba);
}

void forget_prop_pictures() { props().pictures = PROP_PICTURES(); }

void clear_stage_prop_rects() { props().rects.clear(); }

bool stage_prop_rect(const std::string& id, float out[4]) {
  for (const PROP_RECT& r : props().rects) {
    if (r.id != id) continue;
    out[0] = r.x0;
    out[1] = r.y0;
    out[2] = r.x1 - r.x0;
    out[3] = r.y1 - r.y0;
    return true;
  }
  return false;
}

void make_plant_sprite(const FIGHT_OBJECT& object, float x, float y, const PROP_COVER* covers, size_t n,
                       double now) {
  const STAGE_VIEW& s = stage_view();
  const float k = s.pixel_scale, tile = s.tile_w * s.zoom * k;
  PICTURE_ID picture;
  float sprite_w, sprite_h, factor;
  if (object.look == "tree") {
    picture = tree_picture((int)((0u - (uint32_t)object.x - (uint32_t)object.y) & 3));
    sprite_w = 32, sprite_h = 40, factor = 1.05f;
  } else if (object.look == "bush") {
    picture = bush_picture((int)(((uint32_t)object.x + (uint32_t)object.y) & 3));
    sprite_w = 18, sprite_h = 14, factor = 0.4f;
  } else if (object.look == "stone") {
    picture = rock_sprite(true);
    sprite_w = 16, sprite_h = 24, factor = 0.8f;
  } else {
    picture = rock_sprite(false);
    sprite_w = 16, sprite_h = 12, factor = 0.34f;
  }
  const float g = std::round(factor * tile), w = std::round(sprite_w * g / sprite_h);
  const float left = std::round(x - w / 2), top = std::round(y - g + 0.08f * tile);

  float alpha = 1;
  for (size_t i = 0; i < n; i++) {
    const PROP_COVER& c = covers[i];
    if (!c.alive || !(c.height > 0) || !(c.y < y)) continue;
    const float ox = std::min(c.x + c.width / 2, left + w) - std::max(c.x - c.width / 2, left);
    const float oy = std::min(c.y, top + g) - std::max(c.y - c.height, top);
    if (ox > 0 && oy > 0 && ox * oy > 0.2f * std::max(c.width * c.height, 1.0f)) alpha = 0.45f;
  }

  fan_ellipse(x, y, 0.3f * tile, 0.13f * tile, colour_hex(0x000000, 0.25f));
  if (picture >= 0) draw_texture(picture, left, top, w, g, 0, 0, 1, 1, colour_hex(0xffffff, alpha));

  if (object.burning) {
    for (int j = 0; j < 5; j++) {
      const float fx = left + (0.2f + 0.15f * (float)j) * w, fy = top + (0.35f + 0.1f * (float)j) * g;
      const float tall = (0.25f + 0.2f * std::fabs((float)std::sin(1.7 * j + now * 1000 / 140))) * g;
      const float half = 0.04f * w;
      const float points[8] = {fx - half, fy, fx, fy - tall, fx + half, fy, fx, fy + 0.2f * half};
      const COLOUR c = j & 1 ? colour_hex(0xffbe3c, 0.85f) : colour_hex(0xff5a1e, 0.8f);
      const COLOUR colours[4] = {c, c, c, c};
      draw_quad_points(-1, points, nullptr, colours);
    }
  }
  if (object.pct <= 99)
    draw_stage_health_bar(x, top - 3 * k, std::clamp(g / k * 0.6f, 8.0f, 24.0f), (float)object.pct / 100);
  props().rects.push_back({object.id, left, top, left + w, top + g});
}

void fill_stage_ellipse(float x, float y, float rx, float ry, const COLOUR& colour) { fan_ellipse(x, y, rx, ry, colour); }

void draw_ellipse_ring(float x, float y, float rx, float ry, float width, const COLOUR& colour) {
  const COLOUR colours[4] = {colour, colour, colour, colour};
  const float ox = rx + width / 2, oy = ry + width / 2, ix = rx - width / 2, iy = ry - width / 2;
  for (int s = 0; s < 24; s++) {
    const float a0 = (float)s * 15 * pi / 180, a1 = (float)(s + 1) * 15 * pi / 180;
    const float points[8] = {x + ox * std::cos(a0), y + oy * std::sin(a0), x + ox * std::cos(a1),
                             y + oy * std::sin(a1), x + ix * std::cos(a1), y + iy * std::sin(a1),
                             x + ix * std::cos(a0), y + iy * std::sin(a0)};
    draw_quad_points(-1, points, nullptr, colours);
  }
}

void draw_stage_sprite(PICTURE_ID picture, float left, float top, float width, float height, const float uv[4],
                       const COLOUR& tint, float sink, float figure_height, float pivot_x, float pivot_y, float angle,
                       float lift) {
  if (angle == 0 && lift == 0) {
    if (sink <= 0) {
      draw_texture(picture, left, top, width, height, uv[0], uv[1], uv[2], uv[3], tint);
      return;
    }
    const float line = std::round(sink * figure_height);
    const float f = height > 0 ? std::clamp((pivot_y - line - top) / height, 0.0f, 1.0f) : 0;
    const float v_split = uv[1] + (uv[3] - uv[1]) * f;
    draw_texture(picture, left, top, width, f * height, uv[0], uv[1], uv[2], v_split, tint);
    const COLOUR under{tint.r * 0.55f, tint.g * 0.75f, tint.b * 0.95f, 0.3f};
    draw_texture(picture, left, top + line + f * height, width, (1 - f) * height, uv[0], v_split, uv[2], uv[3],
                 under);
    return;
  }
  const float c = std::cos(angle), s = std::sin(angle);
  const float corners[4][2] = {{left, top}, {left + width, top}, {left + width, top + height}, {left, top + height}};
  float points[8];
  for (int i = 0; i < 4; i++) {
    const float dx = corners[i][0] - pivot_x, dy = corners[i][1] - pivot_y;
    points[i * 2] = pivot_x + dx * c - dy * s + lift * s;
    points[i * 2 + 1] = pivot_y + dx * s + dy * c - lift * c;
  }
  const float uvs[8] = {uv[0], uv[1], uv[2], uv[1], uv[2], uv[3], uv[0], uv[3]};
  const COLOUR colours[4] = {tint, tint, tint, tint};
  draw_quad_points(picture, points, uvs, colours);
}

void draw_water_ripple(float x, float y, float radius, double now) {
  const float r = radius * (1 + 0.06f * (float)std::sin(now * 1000 / 380));
  fan_ellipse(x, y, r, 0.32f * r, colour_hex(0x9ad8ff, 0.28f));
  draw_ellipse_ring(x, y, r, 0.32f * r, std::max(0.06f * r, 1.0f), colour_hex(0xffffff, 0.55f));
}

void draw_stage_health_bar(float x, float top, float width, float ratio) {
  const float k = stage_view().pixel_scale;
  const float t = width > 24 ? 2 : 1.5f;
  const float left = std::round(x - k * width / 2);
  const COLOUR back = colour_hex(0x08060e, 0.6f);
  draw_round_rect(left - 0.5f * k, top - 0.5f * k, (width + 1) * k, (t + 1) * k, (0.5f + t / 2) * k, back, back);
  ratio = std::clamp(ratio, 0.0f, 1.0f);
  if (!(ratio > 0)) return;
  const COLOUR fill = colour_hex(ratio > 0.5f ? 0x4fd16a : ratio > 0.25f ? 0xf0b43c : 0xe8473c, 1);
  draw_round_rect(left, top, std::max(width * ratio, t) * k, t * k, t / 2 * k, fill, fill);
  draw_rect(left + t / 2 * k, top, std::max(width * ratio - t, 0.0f) * k, 0.5f * k, colour_hex(0xffffff, 0.35f));
}

void draw_glow_dot(uint32_t colour, float x, float y, float radius, float alpha) {
  PICTURE_ID& glow = props().pictures.glow;
  if (glow < 0) {
    std::vector<uint8_t> rgba(32 * 32 * 4);
    for (int i = 0; i < 32; i++)
      for (int j = 0; j < 32; j++) {
        const float u = 2 * ((float)j + 0.5f) / 32 - 1, v = 2 * ((float)i + 0.5f) / 32 - 1;
        const float d = std::sqrt(u * u + v * v);
        const float value = d < 0.35f ? 1 - 0.2f * d / 0.35f : d < 1 ? 0.8f * (1 - (d - 0.35f) / 0.65f) : 0;
        const uint8_t b = (uint8_t)std::min(std::floor(255 * value + 0.5f), 255.0f);
        for (int c = 0; c < 4; c++) rgba[(size_t)((i * 32 + j) * 4 + c)] = b;
      }
    glow = api_create_picture(32, 32, rgba.data());
  }
  if (!(radius > 0) || !(alpha > 0) || glow < 0) return;
  draw_set_blend(1);
  draw_texture(glow, x - radius, y - radius, 2 * radius, 2 * radius, 0, 0, 1, 1, colour_hex(colour, alpha));
  draw_texture(glow, x - 0.45f * radius, y - 0.45f * radius, 0.9f * radius, 0.9f * radius, 0, 0, 1, 1,
               colour_hex(0xffffe6, alpha));
  draw_set_blend(0);
}

}  // namespace y3d
