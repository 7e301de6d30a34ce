#include "fight/stage_sparks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "base/settings.h"
#include "fight/fight_stage.h"
#include "ui/draw_list.h"
#include "ui/font_pack.h"
#include "ui/ui_frame.h"

namespace y3d {
namespace {

constexpr float pi = 3.14159265358979f;

struct BURST_PARTICLE {
  double delay;
  float offset_x, offset_y, angle, spin, distance;
  double duration;
  float phase;
  uint32_t colour;
};

struct DEATH_BURST {
  double start = 0;
  float size = 0;
  std::vector<BURST_PARTICLE> particles;
};

std::unordered_map<std::string, DEATH_BURST>& bursts() {
  static auto* b = new std::unordered_map<std::string, DEATH_BURST>();
  return *b;
}

// The platform's unseeded generator, as the sparks need no more.
float random01() { return (float)std::rand() / (float)RAND_MAX; }

const FIGURE_ANCHOR* anchor_of(const std::string& id) {
  for (const FIGURE_ANCHOR& a : stage_anchors())
    if (a.id == id) return &a;
  return nullptr;
}

void draw_particle(const BURST_PARTICLE& p, const FIGURE_ANCHOR& a, float size, float q, float ms, float k) {
  const float b = (0.6f + 0.4f * std::sin(3 * p.phase + ms / 55)) *
                  (q < 0.12f ? q / 0.12f : 1 - std::max(q - 0.45f, 0.0f) / 0.55f);
  const float radius = (1 - 0.35f * q) * std::max(0.09f * size, 1.5f * k);
  auto at = [&](float u, float lag, float& x, float& y) {
    const float angle = p.angle + p.spin * u;
    const float reach = p.distance * (0.35f * (3 - 2 * u) * u * u + 0.65f * u * u);
    const float sway = (1 - u / 2) * 0.1f * size * std::sin((ms - lag) / 140 + p.phase);
    x = a.x + p.offset_x + std::cos(angle) * reach + std::cos(angle + pi / 2) * sway;
    y = a.y - 0.3f * size + p.offset_y + std::sin(angle) * reach + std::sin(angle + pi / 2) * sway;
  };
  float x, y;
  for (int n = 3; n >= 1; n--) {
    at(std::max(q - 0.025f * (float)n, 0.0f), 30.0f * (float)n, x, y);
    draw_glow_dot(p.colour, x, y, radius * (1 - 0.2f * (float)n), b * (0.3f - 0.07f * (float)n));
  }
  at(q, 0, x, y);
  draw_glow_dot(p.colour, x, y, radius, b);
}

}  // namespace

void make_death_burst(const std::string& fighter_id, float size, double now) {
  static const uint32_t colours[3] = {0xffec8c, 0xc8ff8c, 0xffd66e};
  DEATH_BURST burst;
  burst.start = now;
  burst.size = size;
  for (int i = 0; i < 22; i++) {
    BURST_PARTICLE p;
    p.angle = (random01() - 0.5f) * 2.4f - pi / 2;
    p.delay = (double)i / 22 * 0.75 + 0.08 * random01();
    p.offset_x = (random01() - 0.5f) * size / 2;
    p.offset_y = -random01() * size / 2;
    p.spin = (random01() - 0.5f) * 1.6f;
    p.distance = (3 + 3 * random01()) * size;
    p.duration = 1.5 + 1.1 * random01();
    p.phase = 2 * pi * random01();
    p.colour = colours[i % 3];
    burst.particles.push_back(p);
  }
  bursts()[fighter_id] = std::move(burst);
}

void draw_death_bursts(double now) {
  const float k = stage_view().pixel_scale;
  const float speed = reduce_motion() ? 0.3f : 1;
  auto& all = bursts();
  for (auto it = all.begin(); it != all.end();) {
    const DEATH_BURST& b = it->second;
    const double e = now - b.start;
    if (e < 0 || e > 3.55) {
      it = all.erase(it);
      continue;
    }
    const FIGURE_ANCHOR* a = anchor_of(it->first);
    if (a) {
      const float ms = (float)(1000 * e);
      for (const BURST_PARTICLE& p : b.particles) {
        const float q = (float)((e - p.delay) / p.duration * speed);
        if (q < 0 || q >= 1) continue;
        draw_particle(p, *a, b.size, q, ms, k);
      }
    }
    ++it;
  }
}

void draw_act_bubbles(double now) {
  const float k = stage_view().pixel_scale;
  const int font = font_index("title");
  for (const FIGURE_ANCHOR& a : stage_anchors()) {
    const STAGE_ACT* act = find_stage_act(a.name);
    if (!act || act->words.empty()) continue;
    const double age = now - act->start;
    if (age < 0 || age >= 2.2) continue;
    const float o = (float)(age > 1.9 ? (2.2 - age) / 0.3 : std::min(age / 0.12, 1.0));
    const float f = std::max(17 * ui_scale(), 5 * k);
    const float tw = measure_text(font, act->words.c_str(), f);
    const float base = a.bar_top > 0 ? a.bar_top : a.y - a.height;
    const float h = 1.9f * f, w = tw + 1.6f * f;
    const float left = a.x - w / 2, top = base - 4 * k - 0.5f * f - h;
    const float radius = 0.075f * f * 2, tail = 0.32f * f;
    draw_soft_rect(left, top + 0.08f * f, w, h, radius, 0.3f * f, colour_hex(0x000000, 0.35f * o));
    draw_round_rect_outline(left - 1, top - 1, w + 2, h + 2, radius + 1, 2, colour_hex(0x2a2234, o));
    draw_round_rect(left, top, w, h, radius, colour_hex(0xffffff, o), colour_hex(0xe4e8f2, o));
    // The tail points down at the figure.
    const float points[6] = {a.x - tail, top + h - 0.5f, a.x + tail, top + h - 0.5f, a.x, top + h + 0.08f * f * 5};
    const COLOUR tip[3] = {colour_hex(0xe4e8f2, o), colour_hex(0xe4e8f2, o), colour_hex(0xe4e8f2, o)};
    draw_polygon(-1, 3, points, nullptr, tip);
    const float line = font_line_height(font, f);
    draw_text(font, act->words.c_str(), f, a.x - tw / 2, top + (h - line) / 2, colour_hex(act->colour, o));
  }
}

bool has_death_burst(const std::string& fighter_id) { return bursts().count(fighter_id) > 0; }

void clear_death_bursts() { bursts().clear(); }

}  // namespace y3d
