// The demo people: figure sheets of 32-pixel cells, a fitting for every
// body drawn from the same shapes (so a composed look lies exactly on its
// sheet's figure), and the look layers, all drawn in plain shapes and flat
// shades for the reference body "humans_neutral".
#include <cmath>
#include <string>

#include "demo_art.h"
#include "demo_canvas.h"
#include "look_data_maker.h"

namespace y3d {
namespace {

constexpr int CELL = 32;

struct FIGURE_SHAPE {
  float body_rx, body_ry, head_rx, head_ry;
  int leg_left, leg_right, leg_width;
};

const FIGURE_SHAPE STOCKY = {6, 8, 4, 4.5f, 12, 17, 3};
// Narrower and a little taller in the body: fitted looks must bend to it.
const FIGURE_SHAPE SLIM = {4.5f, 8.5f, 3.6f, 4.5f, 13, 16, 3};

struct FIGURE_COLOURS {
  uint32_t legs, body, head, mark;
};

int facing_of(int n) { return n < 32 ? n / 4 : (n / 8 - 4) & 7; }

// Cell n at (x0, y0): walking cells (from 32 on) move the legs; the face's
// side shows the facing with a mark left, centre or right (none from behind).
void draw_figure_cell(CANVAS& c, int x0, int y0, int n, const FIGURE_SHAPE& s, const FIGURE_COLOURS& k) {
  int step = n >= 32 ? (n % 8 < 4 ? 2 : -2) : 0;
  c.box(x0 + s.leg_left + step, y0 + 24, s.leg_width, 7, k.legs);
  c.box(x0 + s.leg_right - step, y0 + 24, s.leg_width, 7, k.legs);
  c.ellipse(x0 + 16.0f, y0 + 18.0f, s.body_rx, s.body_ry, k.body);
  c.ellipse(x0 + 16.0f, y0 + 8.0f, s.head_rx, s.head_ry, k.head);
  static const int SIDE[8] = {2, 2, 0, -2, -2, -2, 0, 2};
  int facing = facing_of(n);
  if (facing != 2) c.box(x0 + 15 + SIDE[facing], y0 + 7, 2, 2, k.mark);
}

NAMED_PICTURE figure_sheet(const std::string& name, uint32_t colour, int rows, const FIGURE_SHAPE& shape) {
  CANVAS c(6 * CELL, rows * CELL);
  for (int n = 0; n < 6 * rows; n++)
    draw_figure_cell(c, n % 6 * CELL, n / 6 * CELL, n, shape, {shade(colour, 0.5f), colour, 0xE8C39E, 0x302018});
  return c.named(name);
}

// The fitting of a body drawn as draw_figure_cell draws it: each part is
// drawn in a colour that codes its shade (red), whether it is the head
// (green) and its skin or eye part (blue), then read back row by row.
std::vector<uint8_t> figure_fitting(const FIGURE_SHAPE& shape) {
  const uint32_t LEGS = 150u << 16, BODY = 200u << 16, HEAD = 215u << 16 | 1u << 8, EYES = 200u << 16 | 1u << 8 | 1;
  FIT_SOURCE fit;
  fit.size = CELL, fit.skin_shade = 200 << 8, fit.eye_shade = 200 << 8;
  for (int n = 0; n < 96; n++) {
    CANVAS c(CELL, CELL);
    draw_figure_cell(c, 0, 0, n, shape, {LEGS, BODY, HEAD, EYES});
    FIT_FRAME_SOURCE f;
    int box[4] = {CELL, CELL, -1, -1}, head[4] = {CELL, CELL, -1, -1};
    f.spans.resize(CELL);
    for (int y = 0; y < CELL; y++)
      for (int x = 0; x < CELL; x++) {
        const uint8_t* p = c.at(x, y);
        if (!p[3]) continue;
        int* b = p[1] ? head : box;
        for (int* r : {box, b}) r[0] = std::min(r[0], x), r[1] = std::min(r[1], y), r[2] = std::max(r[2], x), r[3] = std::max(r[3], y);
        bool starts = x == 0 || !c.at(x - 1, y)[3];
        if (starts) f.spans[y].insert(f.spans[y].end(), {(uint8_t)x, (uint8_t)x});
        f.spans[y].back() = (uint8_t)x;
        uint8_t part = p[2];
        if (starts || c.at(x - 1, y)[2] != part) f.runs.push_back({(uint8_t)y, (uint8_t)x, (uint8_t)x, part, {}});
        f.runs.back().right = (uint8_t)x;
        f.runs.back().shades.push_back(p[0]);
      }
    uint8_t bytes[10] = {(uint8_t)box[0],  (uint8_t)box[1],  (uint8_t)box[2],  (uint8_t)box[3],  (uint8_t)head[0],
                         (uint8_t)head[1], (uint8_t)head[2], (uint8_t)head[3], (uint8_t)head[0], (uint8_t)head[2]};
    std::copy(bytes, bytes + 10, f.box);
    fit.frames.push_back(std::move(f));
  }
  return fitting_bytes(fit);
}

// ---- Layers, drawn for the reference body (STOCKY) facing d ----

// Which way the face looks in direction d: +1 right, -1 left, 0 at the
// viewer (6) or away (2).
int face_side(int d) { return d == 2 || d == 6 ? 0 : d <= 1 || d == 7 ? 1 : -1; }

using DRAW_LAYER = void (*)(CANVAS& c, int x0, int d);

void plate(CANVAS& c, int x0, int) {
  c.ellipse(x0 + 16.0f, 18.0f, 6.5f, 7.5f, 0xB4B9C3);
  c.box(x0 + 10, 21, 13, 1, 0x80848C);
  c.box(x0 + 12, 12, 2, 7, 0xD8DCE4);
}
void robe(CANVAS& c, int x0, int) {
  c.ellipse(x0 + 16.0f, 18.0f, 6.5f, 8.5f, 0x3C46A0);
  c.box(x0 + 10, 24, 13, 6, 0x3C46A0);
  c.box(x0 + 15, 12, 2, 17, 0x5A64C0);
}
void leathers(CANVAS& c, int x0, int) {
  c.ellipse(x0 + 16.0f, 18.0f, 6.5f, 7.0f, 0x78502F);
  c.box(x0 + 10, 22, 13, 1, 0x4A301C);
}
void furs(CANVAS& c, int x0, int) {
  c.ellipse(x0 + 16.0f, 17.0f, 7.5f, 7.5f, 0x96784F);
  for (int i = 0; i < 12; i++) c.put(x0 + 10 + i, 12 + (i * 5) % 9, 0xC0A070);
}
void greaves(CANVAS& c, int x0, int) { c.box(x0 + 11, 24, 10, 5, 0x8C9098); }
void trousers(CANVAS& c, int x0, int) { c.box(x0 + 11, 23, 10, 6, 0x5A5040); }
void sabatons(CANVAS& c, int x0, int) { c.box(x0 + 11, 29, 10, 2, 0xA0A4AC); }
void boots(CANVAS& c, int x0, int) { c.box(x0 + 11, 28, 10, 3, 0x503220); }
void gloves(CANVAS& c, int x0, int) {
  c.box(x0 + 9, 19, 3, 3, 0x6A4A2A);
  c.box(x0 + 21, 19, 3, 3, 0x6A4A2A);
}
void wizard_hat(CANVAS& c, int x0, int) {
  c.box(x0 + 10, 5, 13, 2, 0x3C46A0);
  for (int row = 0; row < 5; row++) c.box(x0 + 15 - row / 2, row, 2 + row, 1, 0x3C46A0);
}
void hood(CANVAS& c, int x0, int d) {
  c.ellipse(x0 + 16.0f, 8.0f, 5.0f, 5.5f, 0x2F5A34);
  // The face shows through the hood's opening, on the side it looks to.
  if (d != 2) c.ellipse(x0 + 16.0f + 2.0f * face_side(d), 9.0f, 2.6f, 3.0f, 0, 0);
}
// Hair covers the back of the head: all of it from behind, one side when
// the face looks to the other.
void hair_short(CANVAS& c, int x0, int d) {
  c.ellipse(x0 + 16.0f, 6.0f, 4.4f, 3.0f, 0xA0A0A0);
  for (int x = 13; x < 20; x += 2) c.put(x0 + x, 5, 0x787878);
  int back = -face_side(d);
  if (d == 2) c.ellipse(x0 + 16.0f, 8.0f, 4.4f, 4.8f, 0xA0A0A0);
  else if (back) c.box(x0 + (back > 0 ? 18 : 12), 6, 3, 5, 0x8C8C8C);
}
void hair_long(CANVAS& c, int x0, int d) {
  hair_short(c, x0, d);
  int back = -face_side(d);
  if (d == 2) c.box(x0 + 12, 8, 9, 8, 0x969696);
  else if (back) c.box(x0 + (back > 0 ? 19 : 11), 8, 3, 8, 0x969696);
  else c.box(x0 + 11, 7, 2, 8, 0x969696), c.box(x0 + 20, 7, 2, 8, 0x969696);
}
// A sword held at the frame's middle: the grip there, the blade upward.
void sword(CANVAS& c, int x0, int d) {
  int lean = face_side(d);
  for (int j = 0; j < 7; j++) c.put(x0 + 8 + lean * (j / 3), 7 - j, 0xD0D4DC);
  c.box(x0 + 6, 8, 5, 1, 0x806020);
  c.box(x0 + 8, 9, 1, 2, 0x503018);
}

struct LAYER_SHEET {
  const char* name;
  int size;
  DRAW_LAYER draw;
};

NAMED_PICTURE layer_sheet(const LAYER_SHEET& l) {
  CANVAS c(8 * (uint32_t)l.size, (uint32_t)l.size);
  for (int d = 0; d < 8; d++) l.draw(c, d * l.size, d);
  return c.named(l.name);
}

// Held-item icons, drawn upright: the hand sits 78% down the sword and 55%
// down the shield.
NAMED_PICTURE sword_icon() {
  CANVAS c(6, 20);
  c.box(2, 0, 2, 13, 0xD0D4DC);
  c.box(0, 13, 6, 2, 0x806020);
  c.box(2, 15, 2, 4, 0x503018);
  c.box(2, 19, 2, 1, 0x806020);
  return c.named("gear_Sword");
}
NAMED_PICTURE shield_icon() {
  CANVAS c(14, 16);
  c.ellipse(7, 8, 7, 8, 0x7A4A20);
  c.ellipse(7, 8, 5.5f, 6.5f, 0xA03028);
  c.box(6, 2, 2, 12, 0xE0C050);
  return c.named("gear_Shield");
}

// Hand points per direction in the reference frame: [unused, x, y, behind].
std::string weapon_hands() {
  static const int SWORD[8][3] = {{19, 20, 0}, {20, 20, 1}, {22, 20, 0}, {12, 20, 1},
                                  {13, 20, 1}, {11, 20, 0}, {10, 20, 0}, {20, 20, 0}};
  static const int SHIELD[8][3] = {{13, 19, 1}, {12, 19, 1}, {10, 19, 0}, {20, 19, 0},
                                   {19, 19, 0}, {21, 19, 0}, {22, 19, 0}, {12, 19, 1}};
  std::string out = "{";
  for (const auto& [name, table] : {std::pair{"sword", SWORD}, std::pair{"shield", SHIELD}}) {
    out += std::string(out.size() > 1 ? ", " : "") + "\"" + name + "\": [";
    for (int d = 0; d < 8; d++)
      out += (d ? ", [0, " : "[0, ") + std::to_string(table[d][0]) + ", " + std::to_string(table[d][1]) + ", " +
             std::to_string(table[d][2]) + "]";
    out += "]";
  }
  return out + "}";
}

}  // namespace

void add_demo_people(std::vector<NAMED_PICTURE>& out) {
  struct BODY {
    const char* key;
    uint32_t colour;
    int rows;
    const FIGURE_SHAPE* shape;
  };
  static const BODY BODIES[] = {
      {"humans_neutral", 0x4A6FA5, 16, &STOCKY}, {"human_neutral", 0x4A6FA5, 16, &STOCKY},
      {"human_female", 0xA54A6F, 16, &SLIM},     {"human_male", 0x6FA54A, 16, &STOCKY},
      {"dark_elves_feminine", 0x6A3FA0, 26, &STOCKY},
  };
  for (const BODY& b : BODIES) {
    out.push_back(figure_sheet(std::string("players/") + b.key + "/sheet", b.colour, b.rows, *b.shape));
    out.push_back(payload_picture(std::string("data/fits/") + b.key, figure_fitting(*b.shape)));
  }
  static const LAYER_SHEET LAYERS[] = {
      {"sheets/wear_plate", CELL, plate},       {"sheets/wear_robe", CELL, robe},
      {"sheets/wear_leathers", CELL, leathers}, {"sheets/wear_furs", CELL, furs},
      {"sheets/wear_greaves", CELL, greaves},   {"sheets/wear_trousers", CELL, trousers},
      {"sheets/wear_sabatons", CELL, sabatons}, {"sheets/wear_boots", CELL, boots},
      {"sheets/wear_gloves", CELL, gloves},     {"sheets/wear_wizard_hat", CELL, wizard_hat},
      {"sheets/wear_hood", CELL, hood},         {"sheets/hair2_short", CELL, hair_short},
      {"sheets/hair2_long", CELL, hair_long},   {"sheets/weap_sword", 16, sword},
  };
  for (const LAYER_SHEET& l : LAYERS) out.push_back(layer_sheet(l));
  out.push_back(sword_icon());
  out.push_back(shield_icon());
  std::string hands = weapon_hands();
  out.push_back(payload_picture("data/weap_hands", std::vector<uint8_t>(hands.begin(), hands.end())));
}

}  // namespace y3d
