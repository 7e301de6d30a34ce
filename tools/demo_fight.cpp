// The demo fight art: the effect catalogue with plainly drawn sheets (a
// fire bolt with its impact, a heal, an area of shadow, a slash, a ward
// that orbits as a shield and a slowing swirl), the creatures' faces, and
// the box lines that crop the creatures' empty margins.
#include <cmath>
#include <string>

#include "demo_art.h"
#include "demo_canvas.h"

namespace y3d {
namespace {

constexpr float PI = 3.14159265f;

// Each effect word and shape names its sheets; frames lie in one row.
const char* CATALOGUE = R"({
  "fire_bolt": {"kind": "bolt", "fps": 12,
    "fly": {"w": 24, "h": 12, "frames": 4, "sheets": [{"file": "fire_bolt_fly.png", "n": 4, "cols": 4}]},
    "hit": [{"w": 32, "h": 32, "dx": -16, "dy": -16, "frames": 5,
             "sheets": [{"file": "fire_bolt_hit.png", "n": 5, "cols": 5}]}]},
  "holy_heal": {"fps": 10, "w": 32, "h": 48, "dx": -16, "dy": -46, "frames": 6,
    "sheets": [{"file": "holy_heal.png", "n": 6, "cols": 6}]},
  "shadow_area": {"kind": "area", "fps": 10, "w": 64, "h": 32, "dx": -32, "dy": -26, "frames": 6,
    "sheets": [{"file": "shadow_area.png", "n": 6, "cols": 6}]},
  "phys_hit": {"fps": 14, "w": 32, "h": 32, "dx": -16, "dy": -34, "frames": 4,
    "sheets": [{"file": "phys_hit.png", "n": 4, "cols": 4}]},
  "ward_aura": {"kind": "loop", "fps": 8,
    "behind": {"w": 16, "h": 16, "dx": -8, "dy": -28, "frames": 4, "sheets": [{"file": "ward_aura.png", "n": 4, "cols": 4}]},
    "front": {"w": 16, "h": 16, "dx": -8, "dy": -28, "frames": 4, "sheets": [{"file": "ward_aura.png", "n": 4, "cols": 4}]}},
  "slow_status": {"kind": "loop", "fps": 6,
    "front": {"w": 16, "h": 16, "dx": -8, "dy": -52, "frames": 4, "sheets": [{"file": "slow_status.png", "n": 4, "cols": 4}]}}
})";

// The drawn parts of the creature pictures (name x y w h).
const char* CREATURE_BOXES =
    "creatures2/wolf 8 6 38 26\n"
    "creatures2/warden 8 12 38 36\n";

std::vector<uint8_t> bytes_of(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

void ring(CANVAS& c, float cx, float cy, float r, float width, uint32_t rgb, uint8_t a) {
  for (int y = (int)(cy - r - width); y <= (int)(cy + r + width); y++)
    for (int x = (int)(cx - r - width); x <= (int)(cx + r + width); x++) {
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      if (std::fabs(d - r) <= width / 2) c.put(x, y, rgb, a);
    }
}

// A ball of fire with its tail streaming left; the head flickers.
NAMED_PICTURE fire_bolt_fly() {
  CANVAS c(96, 12);
  for (int f = 0; f < 4; f++) {
    const float x0 = (float)f * 24;
    for (int t = 0; t < 6; t++) c.ellipse(x0 + 4 + (float)t * 2, 6, 1.5f + 0.4f * (float)t, 1 + 0.35f * (float)t, 0xC8401A, 170);
    c.ellipse(x0 + 18, 6, 4.5f + 0.5f * (float)(f % 2), 4.5f, 0xFF8A1E);
    c.ellipse(x0 + 19, 6, 2.5f, 2.5f, 0xFFE27A);
  }
  return c.named("vfx/fire_bolt_fly");
}

// A burst that grows and fades.
NAMED_PICTURE fire_bolt_hit() {
  CANVAS c(160, 32);
  for (int f = 0; f < 5; f++) {
    const float cx = (float)f * 32 + 16, r = 4 + 2.6f * (float)f;
    const uint8_t a = (uint8_t)(255 - 40 * f);
    if (f < 3) c.ellipse(cx, 16, r * 0.7f, r * 0.7f, 0xFFD060, a);
    ring(c, cx, 16, r, 3, 0xFF6A1A, a);
  }
  return c.named("vfx/fire_bolt_hit");
}

// Golden motes rising around a cross of light.
NAMED_PICTURE holy_heal() {
  CANVAS c(192, 48);
  for (int f = 0; f < 6; f++) {
    const int x0 = f * 32;
    const uint8_t a = (uint8_t)(f < 4 ? 230 : 230 - 70 * (f - 3));
    c.box(x0 + 14, 20 - f * 2, 4, 16, 0xFFF2B0, a);
    c.box(x0 + 9, 25 - f * 2, 14, 4, 0xFFF2B0, a);
    for (int m = 0; m < 5; m++) {
      const int mx = x0 + 4 + (m * 7) % 24, my = 44 - ((m * 11 + f * 7) % 40);
      c.box(mx, my, 2, 2, m % 2 ? 0x9CFF9C : 0xFFE27A, a);
    }
  }
  return c.named("vfx/holy_heal");
}

// A cloud of shadow that swells over a side, then thins.
NAMED_PICTURE shadow_area() {
  CANVAS c(384, 32);
  for (int f = 0; f < 6; f++) {
    const float cx = (float)f * 64 + 32, grow = 0.5f + 0.1f * (float)f;
    const uint8_t a = (uint8_t)(f < 4 ? 150 : 150 - 50 * (f - 3));
    for (int b = 0; b < 5; b++)
      c.ellipse(cx - 20 * grow + (float)b * 10 * grow, 20 - (float)(b % 2) * 4, 11 * grow, 8 * grow, 0x4A2A6A, a);
    c.ellipse(cx, 18, 16 * grow, 5 * grow, 0x8A5AC8, (uint8_t)(a / 2));
  }
  return c.named("vfx/shadow_area");
}

// Three claw marks drawn stroke by stroke.
NAMED_PICTURE phys_hit() {
  CANVAS c(128, 32);
  for (int f = 0; f < 4; f++)
    for (int s = 0; s < 3; s++)
      for (int t = 0; t < 8 + f * 6 && t < 24; t++) {
        const int x = f * 32 + 6 + s * 7 + t / 2, y = 4 + t;
        c.box(x, y, 2, 1, f == 3 ? 0xB0B0B0 : 0xFFFFFF, (uint8_t)(f == 3 ? 120 : 255));
      }
  return c.named("vfx/phys_hit");
}

// A small blue rune that turns, carried round the figure by its shield.
NAMED_PICTURE ward_aura() {
  CANVAS c(64, 16);
  for (int f = 0; f < 4; f++) {
    const float cx = (float)f * 16 + 8, a = (float)f * PI / 8;
    ring(c, cx, 8, 5, 1.5f, 0x78C8FF, 220);
    for (int s = 0; s < 2; s++) {
      const float t = a + (float)s * PI / 2;
      for (int r = -4; r <= 4; r++) c.put((int)(cx + std::cos(t) * (float)r), (int)(8 + std::sin(t) * (float)r), 0xE0F4FF);
    }
  }
  return c.named("vfx/ward_aura");
}

// A swirl over the head whose hand goes round.
NAMED_PICTURE slow_status() {
  CANVAS c(64, 16);
  for (int f = 0; f < 4; f++) {
    const float cx = (float)f * 16 + 8, t = (float)f * PI / 2 - PI / 2;
    ring(c, cx, 8, 6, 1.5f, 0x6AA0E0, 230);
    for (int r = 0; r <= 5; r++) c.put((int)(cx + std::cos(t) * (float)r), (int)(8 + std::sin(t) * (float)r), 0xFFFFFF);
  }
  return c.named("vfx/slow_status");
}

// A creature's head for the order of turns.
NAMED_PICTURE face(const std::string& name, uint32_t colour) {
  CANVAS c(16, 16);
  c.ellipse(8, 8, 7, 7, shade(colour, 1.2f));
  c.box(10, 6, 2, 2, 0x101010);
  c.box(4, 2, 3, 3, shade(colour, 0.8f));
  return c.named(name);
}

}  // namespace

void add_demo_fight(std::vector<NAMED_PICTURE>& out) {
  out.push_back(payload_picture("data/vfx", bytes_of(CATALOGUE)));
  out.push_back(fire_bolt_fly());
  out.push_back(fire_bolt_hit());
  out.push_back(holy_heal());
  out.push_back(shadow_area());
  out.push_back(phys_hit());
  out.push_back(ward_aura());
  out.push_back(slow_status());
  out.push_back(face("creatures2/wolf_face", 0x8A8A90));
  out.push_back(face("creatures2/warden_face", 0x5A7A6A));
}

const char* demo_creature_boxes() { return CREATURE_BOXES; }

}  // namespace y3d
