/*
 * Draws a plate over a figure: its name and level, an optional shape, and bars for health, spirit
 * and stamina. name_plates lays the plate out upward from the label's screen point, drops it when
 * it is off the target or under a window, and otherwise records its box, eases the bar values and
 * draws. All of this shares one memory that lasts between frames. hide_plates_under has to come
 * before a frame's plates, since it replaces the window boxes and empties the list of drawn ones.
 */
#include "play/name_plates.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "base/settings.h"
#include "ui/font_pack.h"
#include "ui/ui_frame.h"
#include "world/picture_pack.h"

namespace y3d {

const PLATE_PALETTE PLATE_HOSTILE{0xFFB0A0, 0xE2463A, 0x7E1C18};
const PLATE_PALETTE PLATE_HEALTHY{0xA8F7C0, 0x3CCF74, 0x1B7D44};
const PLATE_PALETTE PLATE_HURT{0xFFE9A0, 0xE8B23C, 0x8A6418};
const PLATE_PALETTE PLATE_LOW{0xFFB0A8, 0xE0443A, 0x86201C};
const PLATE_PALETTE PLATE_SPIRIT{0xB8DCFF, 0x4A8EE0, 0x22508A};
const PLATE_PALETTE PLATE_STAMINA{0xFFF7A0, 0xF2D81E, 0xA08A08};

namespace {

struct BAR_MEMORY {
  float value = 0;
  double time = 0;
};

// Every figure seen adds four keys: entries idle for a minute are dropped,
// so a long session in busy places does not keep them all.
constexpr double FORGET_AFTER = 60;

struct PLATE_MEMORY {
  std::unordered_map<std::string, BAR_MEMORY> bars;
  double last_sweep = 0;
  std::vector<float> covers;  // x, y, w, h of each window over the world
  std::vector<float> drawn;   // x0, y0, x1, y1 of each plate of this frame
};

PLATE_MEMORY& memory() {
  static auto* m = new PLATE_MEMORY();
  return *m;
}

// Runs at most once in ten seconds, or at once if the clock has gone backwards. An entry can
// therefore outlive its minute by some seconds, which is why ease_plate_value checks the age
// again.
void sweep(PLATE_MEMORY& m, double now) {
  if (now >= m.last_sweep && now - m.last_sweep < 10) return;
  m.last_sweep = now;
  for (auto it = m.bars.begin(); it != m.bars.end();)
    if (now - it->second.time > FORGET_AFTER)
      it = m.bars.erase(it);
    else
      ++it;
}

// True on any overlap, however small, so a plate half under a window is hidden whole. Edges that
// only touch do not count.
bool covered(const PLATE_MEMORY& m, float x0, float y0, float x1, float y1) {
  for (size_t i = 0; i + 3 < m.covers.size(); i += 4) {
    const float* r = &m.covers[i];
    if (x1 > r[0] && x0 < r[0] + r[2] && y1 > r[1] && y0 < r[1] + r[3]) return true;
  }
  return false;
}

// Averages each 8-bit channel by itself, rounding down, so no carry runs into the next: 0xA8F7C0
// and 0x3CCF74 give 0x72E39A.
uint32_t average(uint32_t a, uint32_t b) {
  uint32_t out = 0;
  for (int shift : {0, 8, 16}) out |= ((((a >> shift) & 255) + ((b >> shift) & 255)) / 2) << shift;
  return out;
}

struct SHAPE {
  uint32_t colour;
  const char* rows[8];
};
const SHAPE CROSS{0xFF5A4A,
                  {"10000001", "01000010", "00100100", "00011000", "00011000", "00100100", "01000010", "10000001"}};
const SHAPE TRIANGLE{0xFFD070,
                     {"00011000", "00011000", "00100100", "00100100", "01000010", "01000010", "11111111", "00000000"}};
const SHAPE RING{0xA0FFB0,
                 {"00111100", "01000010", "10000001", "10000001", "10000001", "10000001", "01000010", "00111100"}};

// The vine frame: two caps and a middle from the pack's picture, or a thin
// rounded outline without it.
void frame(float x0, float y0, float w, float s, bool ends_only) {
  PICTURE_REF ref;
  if (picture_by_name("plates/ivy_bar", &ref) == 1) {
    const float l = ref.rect[0], t = ref.rect[1], r = ref.rect[2], b = ref.rect[3];
    const float c = (r - l) * 5.0f / 36.0f;
    const COLOUR white = colour_hex(0xFFFFFF, 1);
    draw_texture(ref.picture, x0, y0, s, s, l, t, l + c, b, white);
    if (!ends_only) draw_texture(ref.picture, x0 + s, y0, w - 2 * s, s, l + c, t, r - c, b, white);
    draw_texture(ref.picture, x0 + w - s, y0, s, s, r - c, t, r, b, white);
    return;
  }
  draw_round_rect_outline(x0 + 0.065f * s, y0 + 0.065f * s, w - 0.13f * s, 0.87f * s, 0.435f * s, 0.13f * s,
                          colour_hex(0x6FCF9C, 0.8f));
}

// NaN (an endless value over an endless maximum) counts as empty.
float ratio(float value, float maximum) {
  const float r = value / maximum;
  return r > 0 ? std::min(r, 1.0f) : 0.0f;
}

}  // namespace

// Covers a share of the remaining gap: the rate times the time passed. Only a falling trail takes
// the slow rate: when health drops from 1 to 0.5, a 0.05 s frame brings the bar to 0.75 and the
// trail to 0.96.
float ease_plate_value(const std::string& key, bool fast, float target, double now) {
  PLATE_MEMORY& m = memory();
  sweep(m, now);
  auto it = m.bars.find(key);
  if (it == m.bars.end() || now - it->second.time > FORGET_AFTER) {
    m.bars[key] = BAR_MEMORY{target, now};
    return target;
  }
  BAR_MEMORY& e = it->second;
  // A clock that steps back counts as no time, and a long gap as 0.1 s, so the trail still slides
  // after a pause instead of jumping.
  const double dt = std::clamp(now - e.time, 0.0, 0.1);
  const float rate = fast || e.value <= target ? 10.0f : 1.6f;
  e.value += std::min(rate * (float)dt, 1.0f) * (target - e.value);
  if (std::fabs(target - e.value) < 0.001f) e.value = target;
  e.time = now;
  return e.value;
}

void clear_plate_bars() {
  memory().bars.clear();
  memory().last_sweep = 0;
}

void draw_plate_bar(const PLATE_PALETTE& palette, float x, float y, float w, float h, float fast, float slow) {
  draw_round_rect(x, y, w, h, h / 2, colour_hex(0x040E09, 0.9f), colour_hex(0x040E09, 0.9f));
  if (slow > fast) {
    const COLOUR trail = colour_hex(0xFFECBE, 0.55f);
    draw_round_rect(x, y, std::max(slow * w, h), h, h / 2, trail, trail);
  }
  // A fill above zero is at least as wide as the bar is high, or as the whole bar if that is
  // narrower, so its round ends keep their form: 1% of a 200 by 14 bar is drawn 14 wide, not 2.
  if (fast > 0) {
    draw_round_rect(x, y, std::max(fast * w, std::min(w, h)), h, h / 2,
                    colour_hex(average(palette.light, palette.mid), 1), colour_hex(palette.dark, 1));
    const COLOUR shine = colour_hex(0xFFFFFF, 0.18f);
    draw_round_rect(x + 2 * h / 4.6f, y + 0.13f * h, std::max(fast * w - 4 * h / 4.6f, 0.0f), 0.32f * h, 0.16f * h,
                    shine, shine);
  }
}

void draw_outlined_text(int font, const char* text, float size, float x, float baseline, const COLOUR& colour,
                        float r) {
  const float top = baseline - 0.72f * size;
  const COLOUR dark = colour_hex(0x060E0A, 0.9f);
  for (int i = 0; i < 8; i++) {
    const float a = (float)i * 3.14159265358979f / 4;
    draw_text(font, text, size, x + r * std::cos(a), top + r * std::sin(a), dark);
  }
  draw_text(font, text, size, x, top, colour);
}

void hide_plates_under(const float* rects, int count) {
  std::vector<float>& covers = memory().covers;
  covers.assign(rects, rects + (count > 0 ? 4 * (size_t)count : 0));
  memory().drawn.clear();
}

// Refers to the live list: the next plate drawn adds to it and the next hide_plates_under empties
// it, so copy what must last.
const std::vector<float>& plates_drawn() { return memory().drawn; }

void name_plates(const PLATE_LABEL& label, double now) {
  const std::string& style = setting_text("plate_style");
  // A style such as slim_vine_notch yields the variant after its ten-character prefix; a style
  // without the prefix falls back to vine.
  const std::string variant = style.rfind("slim_vine_", 0) == 0 ? style.substr(10) : "vine";
  const float d = ui_scale() * 3.75f;
  const float v = (float)setting_number("label_size") / 100;
  const bool by_name = variant == "name";
  const float name_size = (by_name ? 6.216f : 5.624f) * d * v, level_size = 4.292f * d * v;
  char level[16] = "";
  if (label.level > 0) std::snprintf(level, sizeof level, "Lv %d", (int)label.level);
  const int font = font_index("title");
  const float wn = measure_text(font, label.name.c_str(), name_size);
  const float wl = level[0] ? measure_text(font, level, level_size) : 0;
  const float g = level[0] ? 2.5f * d : 0;

  const float s = (by_name ? 4.0f : 4.6f) * d;
  const float w = by_name ? std::max(28 * d, wn + g + wl + 6 * d) : variant == "split" ? 54 * d : 50 * d;
  // The frame counts as 30 units high: the health bar starts 9 down, is 14 high, and leaves 22
  // free at each end for the caps.
  const float u = s / 30;
  const bool spirit = setting_on("plate_spirit") && label.spirit_max > 0;
  const bool stamina = setting_on("plate_stamina") && label.stamina_max > 0;
  const int n = (int)spirit + (int)stamina;

  const float x = label.screen_x, y = label.screen_y;
  // Stacked upward from the label's point, so extra bars push the frame up: with both, a frame 4.6
  // d high has its top 3 + 4.2 + 4.6 = 11.8 d above y.
  const float x0 = x - w / 2, y0 = y - 3 * d - 2.1f * d * (float)n - s;
  const float bx = x0 + 22 * u, bw = w - 44 * u;
  const std::string& key = label.click_id;
  const float ty = y0 - 4.4f * d;
  const bool shapes = setting_on("shapes");
  const float half_text = (wn + g + wl) / 2;
  const float left = std::min(x0, x - half_text), top = shapes ? ty - 16 * d : ty - name_size;
  const float right = std::max(x0 + w, x + half_text);
  // Off the target or under a window it cannot be seen.
  float target_w, target_h;
  draw_target_size(&target_w, &target_h);
  // The negated test also rejects a NaN position. Returning before any easing means a hidden
  // plate's bars stand still until it shows again.
  if (!(right > 0 && left < target_w && y > 0 && top < target_h) || covered(memory(), left, top, right, y)) return;
  memory().drawn.insert(memory().drawn.end(), {left, top, right, y});

  if (label.mhp > 0) {
    const float t = ratio(label.hp, label.mhp);
    const float fast = ease_plate_value(key + ":hp", true, t, now);
    const float slow = ease_plate_value(key + ":hp_slow", false, t, now);
    frame(x0, y0, w, s, variant == "ends");
    // Picked from the true ratio, not the eased one, so the colour changes at once; exactly 0.5
    // already counts as hurt and exactly 0.25 as low.
    const PLATE_PALETTE& palette = label.hostile ? PLATE_HOSTILE
                                   : t > 0.5f    ? PLATE_HEALTHY
                                   : t > 0.25f   ? PLATE_HURT
                                                 : PLATE_LOW;
    draw_plate_bar(palette, bx, y0 + 9 * u, bw, 14 * u, fast, slow);
    if (variant == "notch")
      for (int i = 1; i <= 9; i++)
        draw_rect(bx + (float)i * bw / 10 - 0.2f * d, y0 + 9 * u, 0.4f * d, 14 * u, colour_hex(0x040E09, 0.8f));
  }

  float y1 = y0 + s + 0.4f * d;
  if (spirit) {
    const float e = ease_plate_value(key + ":sp", true, ratio(label.spirit, label.spirit_max), now);
    draw_plate_bar(PLATE_SPIRIT, bx, y1, bw, 1.3f * d, e, e);
    // Stamina moves down a row only when spirit is shown; alone it takes the first.
    y1 += 2.1f * d;
  }
  if (stamina) {
    const float e = ease_plate_value(key + ":st", true, ratio(label.stamina, label.stamina_max), now);
    draw_plate_bar(PLATE_STAMINA, bx, y1, bw, 1.3f * d, e, e);
  }

  const float r = std::max(0.7f * d, 1.0f);
  const uint32_t name_colour = label.hostile ? 0xFFC0B0 : label.kind == 2 ? 0xE4E8DC : 0xF2F4EC;
  const uint32_t level_colour = label.hostile ? 0xFFB070 : 0xE6C675;

  if (shapes) {
    const SHAPE& shape = label.hostile ? CROSS : label.kind == 2 ? TRIANGLE : RING;
    const float ox = std::round(x - 4 * d), oy = std::round(ty - 15 * d);
    draw_rect(ox - d, oy - d, 10 * d, 10 * d, colour_hex(0x0E0A16, 0.85f));
    const COLOUR ink = colour_hex(shape.colour, 1);
    for (int i = 0; i < 8; i++)
      for (int j = 0; j < 8; j++)
        if (shape.rows[i][j] == '1') draw_rect(ox + (float)j * d, oy + (float)i * d, d, d, ink);
  }

  float nx = x - (wn + g + wl) / 2, lx = nx + wn + g;
  // Split puts the name at the bar's left end and the level flush with its right end, instead of
  // centring the pair.
  if (variant == "split") nx = bx, lx = bx + bw - wl;
  draw_outlined_text(font, label.name.c_str(), name_size, nx, ty, colour_hex(name_colour, 1), r);
  if (level[0]) draw_outlined_text(font, level, level_size, lx, ty, colour_hex(level_colour, 1), r);
}

}  // namespace y3d
