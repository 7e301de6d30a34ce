// Drawing the stage effects: missiles from actor to target with their
// impacts, one-shots over a fighter or a side, and the loops around the
// fighters that carry a condition. Frame times come from the frame clock
// only, so an effect needs no update step and survives dropped frames.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/settings.h"
#include "fight/fight_stage.h"
#include "fight/stage_effects.h"
#include "session/world_store.h"
#include "ui/draw_list.h"
#include "world/picture_pack.h"

namespace y3d {
namespace {

constexpr float pi = 3.14159265358979f;

// The condition effects in drawing order: status or aura id, loop effect,
// glow colour (0: none), shield.
struct FIGURE_EFFECT {
  const char* id;
  const char* key;
  uint32_t glow;
  bool shield;
};

// The order is a priority: draw_figure_loops takes the first three rows that match and have a loop
// in the catalogue. With stun, burn, poison and ward on a fighter, the ward gets no ring if the
// other three have loops.
const FIGURE_EFFECT figure_effects[] = {
    {"stun", "stun_status", 0, false},
    {"sleep", "sleep_status", 0, false},
    {"silence", "silence_status", 0, false},
    {"rooted", "rooted_status", 0, false},
    {"burn", "burn_status", 0, false},
    {"poison", "poison_status", 0, false},
    {"bleed", "bleed_status", 0, false},
    {"slow", "slow_status", 0, false},
    {"weaken", "weaken_status", 0, false},
    {"mark", "mark_status", 0, false},
    {"dull", "dull_status", 0, false},
    {"ward", "ward_aura", 0x78C8FF, true},
    {"mshield", "mshield_aura", 0xB496FF, true},
    {"guard", "guard_aura", 0xFFD278, true},
    {"reflect", "reflect_aura", 0xC8F0FF, true},
    {"sanctuary", "sanctuary_aura", 0xFFF0AA, false},
    {"unbreakable", "unbreakable_aura", 0xFFBE5A, false},
    {"avatar", "avatar_aura", 0xFFE18C, false},
    {"rouse", "rouse_aura", 0xFFAA5A, false},
    {"regen", "regen_aura", 0x82FFA0, false},
    {"veil", "veil_aura", 0xAAAAD2, false},
    {"taunt", "taunt_aura", 0xFF6E5A, false},
    {"stillmind", "stillmind_aura", 0x96DCFF, false},
    {"counter", "counter_aura", 0xFF9678, false},
    {"keen", "keen_aura", 0xFFEB96, false},
    {"quicken", "quicken_aura", 0x96FFDC, false},
    {"evade", "evade_aura", 0xC8FFC8, false},
    {"overchannel", "overchannel_aura", 0xDC8CFF, false},
    {"attune", "attune_aura", 0xAAE6FF, false},
    {"brilliance", "brilliance_aura", 0xFFFAC8, false},
};

const float shield_tilts[3] = {0, 0.38f, -0.38f};

// A figure's feet, its height (0: unknown) and the spread of a side (-1:
// one fighter).
struct POINT {
  float x = 0, y = 0, h = 0, spread = -1;
};

// Fails for an empty or unknown name and then leaves out as it was, which lets draw_one_shot try a
// second name into the same point.
bool figure_point(const std::string& name, POINT& out) {
  STAGE_ANCHOR a;
  if (name.empty() || !stage_fighter_anchor_by_name(name, a)) return false;
  out = POINT{a.x, a.foot, a.foot - a.top, -1};
  return true;
}

// How big an effect is drawn beside a figure of height h.
float size_factor(float h, float k) { return h > 0 ? std::clamp(h / k / 36, 0.3f, 2.2f) : 1; }
// Aims at the body instead of the feet: 55 % of the height up, or 22 units when the height is
// unknown. Feet at 400 and a height of 100 give 345.
float aim_y(float y, float h, float k) { return y - (h > 0 ? 0.55f * h : 22 * k); }

// The frame an effect's clock has reached, kept within reach of int64.
int64_t frame_at(float age, float fps) {
  const double f = std::floor((double)age * fps);
  return f > 1e15 ? (int64_t)1e15 : f < -1e15 ? (int64_t)-1e15 : (int64_t)f;
}

void box_corners(float left, float top, float right, float bottom, float out[8]) {
  const float c[8] = {left, top, right, top, right, bottom, left, bottom};
  std::memcpy(out, c, sizeof c);
}

// Step 1: a missile flying, then its impacts. Answers whether it is kept.
bool draw_missile(const STAGE_EFFECT& e, float age, float k) {
  POINT from, to;
  // Without both figures nothing is drawn, but the missile waits up to 3 seconds for them; its
  // clock runs on meanwhile.
  if (!figure_point(e.who, from) || !figure_point(e.target, to)) return age < 3;
  const float s = (size_factor(from.h, k) + size_factor(to.h, k)) / 2;
  const float lx = from.x, ly = aim_y(from.y, from.h, k);
  const float dx = to.x - lx, dy = aim_y(to.y, to.h, k) - ly;
  // The time follows the distance at 300 units a second times the size: 150 units at size 1 take
  // 0.5 seconds. The limits keep short throws visible and long ones brisk.
  const float flight = std::clamp(std::sqrt(dx * dx + dy * dy) / k / (std::max(s, 0.5f) * 300), 0.18f, 0.75f);
  if (age >= flight) return draw_bolt_hits(*e.entry, to.x, to.y, to.h, age - flight, k);
  const VFX_ANIMATION& fly = e.entry->fly;
  const float px = std::round(lx + dx * age / flight), py = std::round(ly + dy * age / flight);
  // The angle is taken as if the flight went right, and m mirrors x for a flight to the left.
  // Turning the picture by the full angle would put it upside down.
  const float a = std::atan2(dy, std::fabs(dx)), m = from.x > to.x ? -1.0f : 1.0f;
  const int64_t frame = fly.frames >= 1 ? frame_at(age, e.entry->fps) % fly.frames : 0;
  const float q = s * k, w = fly.w * q, h = fly.h * q;
  const float uv[4][2] = {{-0.8f * w, -0.5f * h}, {0.2f * w, -0.5f * h}, {0.2f * w, 0.5f * h}, {-0.8f * w, 0.5f * h}};
  float corners[8];
  for (int i = 0; i < 4; i++) {
    const float u = uv[i][0], v = uv[i][1];
    corners[i * 2] = px + m * (u * std::cos(a) - v * std::sin(a));
    corners[i * 2 + 1] = py + u * std::sin(a) + v * std::cos(a);
  }
  draw_vfx_frame(fly, (int32_t)frame, corners);
  return true;
}

// Step 3: a one-shot over a side, its target or its actor.
bool draw_one_shot(const STAGE_EFFECT& e, float age, float k) {
  POINT at;
  bool found = false;
  if (e.shape == "area") {
    SIDE_CENTRE c;
    if (!e.who.empty() && stage_side_centre(e.who, c)) {
      at = POINT{c.x, c.y, c.y - c.top, c.spread};
      found = true;
    }
  }
  if (!found) found = figure_point(e.target, at) || figure_point(e.who, at);
  if (!found) return age < 3;
  const VFX_ANIMATION& a = e.entry->own_animation;
  const int64_t frame = frame_at(age, e.entry->fps);
  if (frame >= a.frames) return false;
  float q = size_factor(at.h, k);
  // For a side, 70 % of the picture's width should span the spread plus 1.6 figure heights. A
  // spread of 200, a height of 90 and a picture 500 wide at scale 1 give 344 / 350, about 0.98.
  if (at.spread >= 0 && a.w > 0)
    q = std::clamp(((at.h > 0 ? at.h / k * 1.6f : 60) + at.spread / k) / (0.7f * a.w), 0.5f, 1.8f);
  q *= k;
  const float left = std::round(at.x) + a.dx * q, top = std::round(at.y) + a.dy * q;
  float corners[8];
  box_corners(left, top, left + a.w * q, top + a.h * q, corners);
  draw_vfx_frame(a, (int32_t)frame, corners);
  return true;
}

// A soft glow of 32 wedges around the figure of size R.
void draw_glow(uint32_t colour, float alpha, float x, float y, float R) {
  const float cy = y - 0.35f * R, r = 0.62f * R;
  const COLOUR inner = colour_hex(colour, alpha), outer = colour_hex(colour, 0);
  const COLOUR colours[4] = {inner, outer, outer, inner};
  for (int i = 0; i < 32; i++) {
    const float t0 = 2 * pi * (float)i / 32, t1 = 2 * pi * (float)(i + 1) / 32;
    // The first and last point are both the centre, which makes each quad a triangle; the colour
    // fades from there to nothing at the rim.
    const float points[8] = {x, cy, x + 0.8f * r * std::cos(t0), cy + r * std::sin(t0),
                             x + 0.8f * r * std::cos(t1), cy + r * std::sin(t1), x, cy};
    draw_quad_points(-1, points, nullptr, colours);
  }
}

}  // namespace

// Draws one frame of an animation spread over several sheets; a frame outside them all draws
// nothing. The corners run clockwise from the top left, the order box_corners writes and the uvs
// below follow.
void draw_vfx_frame(const VFX_ANIMATION& animation, int32_t frame, const float corners[8]) {
  const VFX_SHEET* sheet = nullptr;
  for (const VFX_SHEET& s : animation.sheets)
    if ((int64_t)s.first <= frame && (int64_t)frame < (int64_t)s.first + s.n) {
      sheet = &s;
      break;
    }
  if (!sheet) return;
  // Frames fill a sheet row by row: frame 9 in a sheet that starts at 4 with 3 columns is cell 5,
  // so column 2 of row 1, both counted from 0. At least one column keeps the division from failing
  // on 0.
  const int64_t j = (int64_t)frame - sheet->first, cols = std::max(sheet->cols, 1);
  const int32_t x = trunc32(std::floor((double)(j % cols) * animation.w));
  const int32_t y = trunc32(std::floor((double)(j / cols) * animation.h));
  PICTURE_REF ref;
  // A negative picture must not go on, since -1 makes draw_quad_points fill with plain colour, as
  // the glow and the arcs do.
  if (!picture_part(sheet->picture.c_str(), x, y, trunc32(animation.w), trunc32(animation.h), &ref) ||
      ref.picture < 0)
    return;
  const float uvs[8] = {ref.rect[0], ref.rect[1], ref.rect[2], ref.rect[1],
                        ref.rect[2], ref.rect[3], ref.rect[0], ref.rect[3]};
  const COLOUR white = colour_hex(0xffffff, 1);
  const COLOUR colours[4] = {white, white, white, white};
  draw_quad_points(ref.picture, corners, uvs, colours);
}

bool draw_bolt_hits(const VFX_ENTRY& entry, float x, float y, float h, float age, float k) {
  const int64_t e = frame_at(age, entry.fps);
  bool running = false;
  for (const VFX_ANIMATION& a : entry.hits) {
    const int64_t i = e - a.at;
    // A hit that has not begun has a negative i and counts as running, so the effect is kept
    // through the pauses between hits. With a start at frame 6 and 8 frames, frame 3 gives -3:
    // nothing drawn, yet kept.
    if (i < a.frames) running = true;
    if (i < 0 || i >= a.frames) continue;
    const float q = size_factor(h, k) * k;
    const float left = std::round(x) + a.dx * q, top = std::round(aim_y(y, h, k)) + a.dy * q;
    float corners[8];
    box_corners(left, top, left + a.w * q, top + a.h * q, corners);
    draw_vfx_frame(a, (int32_t)i, corners);
  }
  return running;
}

void draw_stage_bolts(double now, float k) {
  std::vector<STAGE_EFFECT>& list = running_stage_effects();
  for (size_t i = 0; i < list.size();) {
    const STAGE_EFFECT& e = list[i];
    const float age = (float)(now - e.start);
    bool keep;
    if (!e.entry) {
      keep = false;
    } else if (e.entry->kind == "bolt" && e.shape == "bolt") {
      keep = draw_missile(e, age, k);
    } else if (e.entry->kind == "bolt") {
      POINT at;
      keep = figure_point(e.target, at) ? draw_bolt_hits(*e.entry, at.x, at.y, at.h, age, k) : age < 3;
    } else {
      keep = draw_one_shot(e, age, k);
    }
    // Erasing moves the next effect to index i, so i stays; the reference e is dead afterwards, so
    // keep has to be settled before.
    if (keep) i++;
    else list.erase(list.begin() + (ptrdiff_t)i);
  }
}

void draw_arc_band(uint32_t colour, float alpha, float cx, float cy, float rx, float ry, float from, float to,
                   float width) {
  // A full ring takes 32 pieces and a half ring 16; even an empty span gets one, so n can divide.
  const int n = std::max((int)std::ceil((to - from) / (2 * pi) * 32), 1);
  const COLOUR c = colour_hex(colour, alpha);
  const COLOUR colours[4] = {c, c, c, c};
  const float ox = rx + width / 2, oy = ry + width / 2, ix = rx - width / 2, iy = ry - width / 2;
  for (int s = 0; s < n; s++) {
    const float t0 = from + (to - from) * (float)s / (float)n, t1 = from + (to - from) * (float)(s + 1) / (float)n;
    const float points[8] = {cx + ox * std::cos(t0), cy + oy * std::sin(t0), cx + ox * std::cos(t1),
                             cy + oy * std::sin(t1), cx + ix * std::cos(t1), cy + iy * std::sin(t1),
                             cx + ix * std::cos(t0), cy + iy * std::sin(t0)};
    draw_quad_points(-1, points, nullptr, colours);
  }
}

void draw_figure_loops(const std::vector<std::string>& statuses, int layer, float x, float y, float size, double now,
                       float k) {
  load_vfx_catalogue();
  const std::map<std::string, VFX_ENTRY>& catalogue = vfx_catalogue();
  if (catalogue.empty() || statuses.empty()) return;
  const float R = size > 0 ? size : 36 * k;
  const bool reduced = reduce_motion();
  const float unit = std::max(0.04f * R, 1.0f), rel = R / (36 * k);
  // y grows downwards, so pi to 2 pi is the upper, far half of a ring, drawn with layer 1, and 0
  // to pi the near half. It takes a call for each to close the ring around the figure.
  const float from = layer == 1 ? pi : 0, to = layer == 1 ? 2 * pi : pi;
  int n = 0, shields = 0;
  for (const FIGURE_EFFECT& row : figure_effects) {
    if (n >= 3 || std::find(statuses.begin(), statuses.end(), row.id) == statuses.end()) continue;
    auto found = catalogue.find(row.key);
    if (found == catalogue.end() || found->second.kind != "loop") continue;
    const VFX_ENTRY& entry = found->second;
    if (layer == 1 && row.glow) {
      const float alpha = reduced ? 0.256f : (0.7f + 0.3f * (float)std::sin(now * 1000 / 420)) * 0.32f;
      draw_glow(row.glow, alpha, x, y, R);
    }
    float tilt = 0, rate = entry.fps;
    if (row.shield) {
      const float m = (float)n;
      // Each loop already taken makes the next ring wider and higher: at R = 100 the first has rx
      // 46 and lies 42 up, the one after it 52 and 50.
      const float rx = R * (0.46f + 0.06f * m), ry = 0.34f * rx, cy = y - R * (0.42f + 0.08f * m);
      draw_arc_band(row.glow, 0.18f, x, cy, rx, ry, from, to, 2.6f * unit);
      draw_arc_band(row.glow, 0.75f, x, cy, rx, ry, from, to, unit);
      const float t = reduced ? 0 : (float)std::fmod(m + now / 0.9, 2 * (double)pi);
      // The bright piece circles in about 5.7 seconds. Only the layer whose half holds its start
      // draws it, and it is cut off at that half's end.
      if (t >= from && t < to) draw_arc_band(0xFFFFFF, 0.85f, x, cy, rx, ry, t, std::min(t + 0.7f, to), 1.6f * unit);
      tilt = shield_tilts[shields % 3];
      rate /= 2;
      shields++;
    }
    // Counted before the check for frames, so both layers choose the same rows and ring sizes even
    // if one of them has no picture.
    n++;
    const VFX_ANIMATION& a = layer == 1 ? entry.behind : entry.front;
    if (a.frames <= 0) continue;
    // Taken modulo in double, as rate * now may be too large for an int. At 12 frames a second and
    // 8 frames, 10.3 seconds give 123 and so frame 3.
    const int32_t frame = reduced ? 0 : (int32_t)std::fmod(std::floor((double)rate * now), (double)a.frames);
    const float cx = entry.has_mid ? entry.mid_x : a.w / 2 + a.dx, cy = entry.has_mid ? entry.mid_y : a.h / 2 + a.dy;
    const float px = std::round(x + cx * k), py = std::round(y + cy * R / 36);
    // Small figures shrink the picture, large ones do not enlarge it, and 0.4 is the floor: at
    // half size a plain loop gets 0.4 instead of 0.25.
    const float q = std::max((row.shield ? 0.75f : 0.5f) * std::min(rel, 1.0f), 0.4f) * k;
    const float l = (a.dx - cx) * q, r = (a.w + a.dx - cx) * q, t = (a.dy - cy) * q, b = (a.h + a.dy - cy) * q;
    const float box[4][2] = {{l, t}, {r, t}, {r, b}, {l, b}};
    const float c = std::cos(tilt), s = std::sin(tilt);
    float corners[8];
    for (int i = 0; i < 4; i++) {
      corners[i * 2] = px + box[i][0] * c - box[i][1] * s;
      corners[i * 2 + 1] = py + box[i][0] * s + box[i][1] * c;
    }
    draw_vfx_frame(a, frame, corners);
  }
}

}  // namespace y3d
