/*
 * Draws the room's exits as buttons at the lower right of the view and turns presses on them into
 * "go" commands. Each draw reads the current room afresh: named exits go in a column, up and down
 * become two large seals, and the eight compass points sit on a round face that turns with the
 * camera. Icons are only queued here, through a ring of slots, and draw_way_icon strokes them
 * later. The buttons share one hold state, keyed by the exit's word, so that a held button repeats
 * its command.
 */
#include "play/ways_compass.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "base/outbox.h"
#include "play/text_view.h"
#include "session/sheet.h"
#include "ui/draw_list.h"
#include "ui/font_pack.h"
#include "ui/ui_access.h"
#include "ui/widget_look.h"

namespace y3d {
namespace {

constexpr float PI = 3.14159265358979f;

// Icons are drawn from their slots when the tree is drawn later in the
// frame; a ring of 256 keeps each slot until then.
struct ICON_RING {
  ICON_SLOT slots[256];
  int next = 0;
};
// Created on first use and never freed, so the slot addresses handed to ui_custom stay good.
ICON_RING& ring() {
  static auto* r = new ICON_RING();
  return *r;
}

// Words as views, so a comparison with an exit looks at the lengths first.
struct EXIT_ROW {
  std::string_view word;
  int kind;
  float angle;
};
// Angles here run clockwise from straight up, as the arrow icons are drawn pointing up: east is
// 90. The kind picks the case in draw_way_icon; up and down take the broken arrow, kind 2, which
// tells them from north and south.
const EXIT_ROW EXIT_WORDS[12] = {
    {"north", 1, 0},       {"south", 1, 180},     {"east", 1, 90},       {"west", 1, 270},
    {"up", 2, 0},          {"down", 2, 180},      {"northeast", 1, 45},  {"northwest", 1, 315},
    {"southeast", 1, 135}, {"southwest", 1, 225}, {"in", 6, 0},          {"out", 7, 0},
};

struct POINT_ROW {
  std::string_view word;
  const char* letter;
  float angle;
};
// Angles here are screen angles for placing a seal, with 0 to the right and y growing downward, so
// north is -90. They are not interchangeable with those in EXIT_WORDS. The array index is also the
// seal's id index, 0 to 7.
const POINT_ROW COMPASS_POINTS[8] = {
    {"north", "N", -90},    {"northeast", "NE", -45}, {"east", "E", 0},    {"southeast", "SE", 45},
    {"south", "S", 90},     {"southwest", "SW", 135}, {"west", "W", 180},  {"northwest", "NW", -135},
};

// The one press being held: its word, the time the next repeat is due, and whether a repeat has
// already been sent. An empty word means nothing is held.
struct HELD_EXIT {
  std::string word;
  double next = 0;
  bool repeat = false;
};
HELD_EXIT& held() {
  static auto* h = new HELD_EXIT();
  return *h;
}

// Kept between frames, so a steady frame allocates nothing for them.
struct SCRATCH {
  std::vector<const std::string*> others;
  std::string spoken, label;
};
SCRATCH& scratch() {
  static auto* s = new SCRATCH();
  return *s;
}

bool has_exit(const ROOM& room, std::string_view word) {
  for (const std::string& e : room.exits)
    if (e == word) return true;
  return false;
}

// True for the words that have a fixed seal of their own, the eight points and up and down. The
// rest, "in" and "out" among them, land in the column of named exits.
bool is_compass_word(const std::string& word) {
  for (const POINT_ROW& p : COMPASS_POINTS)
    if (word == p.word) return true;
  return word == "up" || word == "down";
}

// ---- Icon strokes on the 24-unit grid ----

struct PEN {
  float cx, cy, u, cos_a, sin_a;
  bool mirror;
  COLOUR colour;
  float thickness;
  // Maps a grid point to the screen: mirror first, then rotate about the grid's middle (12, 12),
  // then scale and move. With an angle of 90 the arrow tip at (12, 2.5) has vx 0 and vy -9.5, and
  // so lands 9.5 units right of the centre.
  void place(float x, float y, float* out) const {
    if (mirror) x = 24 - x;
    const float vx = x - 12, vy = y - 12;
    out[0] = cx + u * (vx * cos_a - vy * sin_a);
    out[1] = cy + u * (vx * sin_a + vy * cos_a);
  }
  // Draws a stroke as a quad, by moving both ends half the thickness to either side along the
  // normal. The thickness is already in screen size, unlike the grid coordinates.
  void line(float x0, float y0, float x1, float y1) const {
    float a[2], b[2];
    place(x0, y0, a);
    place(x1, y1, b);
    const float dx = b[0] - a[0], dy = b[1] - a[1], length = std::sqrt(dx * dx + dy * dy);
    // Two equal ends have no direction, and the division below would be by zero; the negated test
    // also turns away a NaN.
    if (!(length > 0)) return;
    const float nx = -dy / length * thickness / 2, ny = dx / length * thickness / 2;
    const float points[8] = {a[0] + nx, a[1] + ny, b[0] + nx, b[1] + ny, b[0] - nx, b[1] - ny, a[0] - nx, a[1] - ny};
    const COLOUR colours[4] = {colour, colour, colour, colour};
    draw_quad_points(-1, points, nullptr, colours);
  }
  void quad(const float (&grid)[8]) const {
    float points[8];
    for (int i = 0; i < 4; i++) place(grid[i * 2], grid[i * 2 + 1], points + i * 2);
    const COLOUR colours[4] = {colour, colour, colour, colour};
    draw_quad_points(-1, points, nullptr, colours);
  }
  void dot() const {
    float points[48];
    COLOUR colours[24];
    for (int i = 0; i < 24; i++) {
      const float a = (float)i / 24 * 2 * PI;
      points[i * 2] = cx + 4 * u * std::cos(a);
      points[i * 2 + 1] = cy + 4 * u * std::sin(a);
      colours[i] = colour;
    }
    draw_polygon(-1, 24, points, nullptr, colours);
  }
};

void arrow_head(const PEN& p) { p.quad({12, 2.5f, 18.5f, 10.5f, 12, 8.5f, 5.5f, 10.5f}); }

}  // namespace

// Callback run when the queued icon is drawn; user must point to an ICON_SLOT that still holds
// what draw_icon put there.
void draw_way_icon(const float* rect, void* user) {
  if (!rect || !user) return;
  const ICON_SLOT& icon = *(const ICON_SLOT*)user;
  const float theta = icon.angle * PI / 180;
  PEN p;
  p.u = rect[2] / 24;
  p.cx = rect[0] + rect[2] / 2;
  p.cy = rect[1] + rect[3] / 2;
  p.cos_a = std::cos(theta);
  p.sin_a = std::sin(theta);
  p.mirror = icon.mirror != 0;
  p.colour = colour_hex(icon.colour, icon.alpha);
  // Small icons would get strokes thinner than 1, so that is the floor: a stroke of 2.4 in a rect
  // 9 wide gives 2.4 * 9 / 24 = 0.9, raised to 1.
  p.thickness = std::max(icon.stroke * p.u, 1.0f);
  switch (icon.kind) {
    case 0:
      p.quad({9.6f, 9.6f, 12, 0.5f, 14.4f, 9.6f, 12, 12});
      p.quad({14.4f, 9.6f, 23.5f, 12, 14.4f, 14.4f, 12, 12});
      p.quad({14.4f, 14.4f, 12, 23.5f, 9.6f, 14.4f, 12, 12});
      p.quad({9.6f, 14.4f, 0.5f, 12, 9.6f, 9.6f, 12, 12});
      break;
    case 1:
      p.line(12, 21, 12, 7);
      arrow_head(p);
      break;
    case 2:
      p.line(12, 21, 12, 18.5f);
      p.line(12, 15.5f, 12, 13);
      p.line(12, 10, 12, 8);
      arrow_head(p);
      break;
    case 3:
      p.line(5, 12, 19, 12);
      break;
    case 4:
      p.line(5, 12, 19, 12);
      p.line(12, 5, 12, 19);
      break;
    case 5:
      p.line(3, 20, 8, 20);
      p.line(8, 20, 8, 15);
      p.line(8, 15, 13, 15);
      p.line(13, 15, 13, 10);
      p.line(13, 10, 18, 10);
      p.line(18, 10, 18, 5);
      p.line(18, 5, 21, 5);
      break;
    case 6:
      p.line(6, 3, 6, 16);
      p.line(6, 16, 18, 16);
      p.quad({21.5f, 16, 13.5f, 22.5f, 15.5f, 16, 13.5f, 9.5f});
      break;
    case 7:
      p.line(18, 21, 18, 8);
      p.line(18, 8, 6, 8);
      p.quad({2.5f, 8, 10.5f, 1.5f, 8.5f, 8, 10.5f, 14.5f});
      break;
    default:
      p.dot();
  }
}

// Copies the icon into the next slot, so the caller's own may be a local. The slots are reused in
// turn, so one frame can queue at most 256 icons before the earliest is overwritten.
void draw_icon(const ICON_SLOT& icon, float size) {
  ICON_RING& r = ring();
  ICON_SLOT& slot = r.slots[r.next];
  r.next = (r.next + 1) % 256;
  slot = icon;
  ui_custom(draw_way_icon, &slot, size, size);
}

void draw_exit_icon(const std::string& word, float size) {
  ICON_SLOT icon;
  // Kind 8 has no case in draw_way_icon and falls to the dot, which is what an exit with a name
  // outside the table gets.
  icon.kind = 8;
  for (const EXIT_ROW& row : EXIT_WORDS)
    if (word == row.word) icon.kind = row.kind, icon.angle = row.angle;
  icon.colour = 0x6FCF9C;
  draw_icon(icon, size);
}

// Sends "go" on a click, or repeatedly while the button is held. A press starting at 0 sends at
// 0.35, then about every 0.26 after that, at the first frame past each due time. Call it once per
// frame for each live button, since it sees the release by being called with the button no longer
// pressed.
void exit_button_action(UI_ID id, const std::string& word, double now) {
  HELD_EXIT& h = held();
  const bool clicked = ui_clicked(id);
  if (ui_state(id) & UI_PRESSED) {
    if (h.word != word) {
      h.word = word;
      h.next = now + 0.35;
      h.repeat = false;
    } else if (now >= h.next) {
      send_command(("go " + word).c_str());
      h.repeat = true;
      h.next = now + 0.26;
    }
    if (!clicked) return;
  } else if (!clicked) {
    // A button that is neither pressed nor clicked may clear only its own word; otherwise every
    // idle button would wipe the hold of the pressed one.
    if (h.word == word) {
      h.word.clear();
      h.repeat = false;
    }
    return;
  }
  // The click that ends a hold sends nothing if repeats went out already, so letting go does not
  // add one more step.
  if (!h.repeat) send_command(("go " + word).c_str());
  h.repeat = false;
  h.word.clear();
}

// Index must stay clear of 0 to 7, as the compass points use the same "ways_seal" ids; up and down
// pass 8 and 9.
void draw_way_seal(int index, const std::string& word, const char* label, double now) {
  const UI_ID id = ui_id_indexed("ways_seal", (uint32_t)index);
  const bool lit = ui_state(id) & (UI_HOVERED | UI_PRESSED | UI_FOCUSED);
  std::string& spoken = scratch().spoken;
  spoken.assign("Go ").append(word);
  STYLE seal;
  seal.width = size_fixed(40);
  seal.height = size_fixed(40);
  seal.direction = 1;
  seal.align_main = seal.align_cross = 1;
  seal.radius = 20;
  if (lit) {
    seal.shadow_colour = colour_hex(0xE6C675, 0.6f);
    seal.shadow_size = 12;
  }
  seal.role = ROLE_BUTTON;
  seal.name = spoken.c_str();
  ui_open(id, &seal);

  STYLE ring_box;
  ring_box.floating = 1;
  ring_box.layer = 0;
  // The ring reaches 3.6 past the 40-unit seal on each side, 40 + 2 * 3.6 = 47.2, and the disc
  // below is inset by the same amount, 40 - 2 * 3.6 = 32.8.
  ring_box.offset_x = ring_box.offset_y = -3.6f;
  ring_box.width = ring_box.height = size_fixed(47.2f);
  ring_box.image = image_index("compass_ring");
  ui_open(0, &ring_box);
  ui_close();
  STYLE disc;
  disc.floating = 1;
  disc.layer = 0;
  disc.offset_x = disc.offset_y = 3.6f;
  disc.width = disc.height = size_fixed(32.8f);
  fill(disc, lit ? 0x2A2210 : 0x06120C, lit ? 0.98f : 0.96f);
  disc.radius = 16.4f;
  ui_open(0, &disc);
  ui_close();

  draw_exit_icon(word, 12);
  TEXT_STYLE t = text_look("title", 10.5f, lit ? 0xFFF1C2 : 0xE6C675);
  t.wrap = 0;
  ui_text(label, &t);
  ui_close();
  exit_button_action(id, word, now);
}

// right and bottom are the distances kept from the view's edges, yaw is in radians and size is the
// width of the face. Without a valid room nothing is drawn and no overlay is registered.
void draw_ways_compass(float right, float bottom, float yaw, double now, float size) {
  const ROOM& room = current_room();
  if (!room.valid) return;
  const bool has_up = has_exit(room, "up"), has_down = has_exit(room, "down");
  SCRATCH& s = scratch();
  // The list holds pointers into the room's own exit strings, so it is refilled on each draw and
  // must not be read after the room changes.
  s.others.clear();
  for (const std::string& e : room.exits)
    if (!is_compass_word(e)) s.others.push_back(&e);

  const UI_ID root_id = ui_id("ways_compass");
  STYLE root;
  float_in_view(root, 2, 2, 1);
  root.offset_x = -right;
  root.offset_y = -bottom;
  root.direction = 0;
  root.gap = 8;
  root.align_cross = 2;
  root.role = ROLE_LIST;
  root.name = "Ways out";
  ui_open(root_id, &root);

  if (!s.others.empty()) {
    STYLE column;
    column.direction = 1;
    column.gap = 6;
    column.align_cross = 2;
    ui_open(0, &column);
    for (size_t k = 0; k < s.others.size(); k++) {
      const std::string& word = *s.others[k];
      const UI_ID id = ui_id_indexed("ways_other", (uint32_t)k);
      const bool lit = ui_state(id) & (UI_HOVERED | UI_PRESSED | UI_FOCUSED);
      s.spoken.assign("Go ").append(word);
      s.label = word;
      // Capitalises the first letter of each word, "old gate" to "Old Gate". Only plain a to z are
      // changed, and the command still uses the untouched word.
      for (size_t i = 0; i < s.label.size(); i++)
        if ((i == 0 || s.label[i - 1] == ' ') && s.label[i] >= 'a' && s.label[i] <= 'z') s.label[i] -= 32;
      STYLE b;
      b.direction = 0;
      pad(b, 12, 4, 12, 4);
      b.gap = 4;
      b.align_cross = 1;
      fill(b, lit ? 0x2A2210 : 0x06120C, 0.96f);
      outline(b, lit ? 0xE6C675 : 0xD4AA55, lit ? 1 : 0.55f, 1);
      b.radius = 6;
      b.role = ROLE_BUTTON;
      b.name = s.spoken.c_str();
      ui_open(id, &b);
      draw_exit_icon(word, 13);
      TEXT_STYLE t = text_look("title", 13, lit ? 0xFFF1C2 : 0xE6C675);
      t.wrap = 0;
      t.letter_spacing = 0.39f;
      ui_text(s.label.c_str(), &t);
      ui_close();
      exit_button_action(id, word, now);
    }
    ui_close();
  }

  STYLE row;
  row.direction = 0;
  row.gap = 6;
  row.align_cross = 1;
  ui_open(0, &row);
  // Up over down in a column; one of them stands in the row, where the
  // column would put it.
  const bool both = has_up && has_down;
  if (both) {
    STYLE seals;
    seals.direction = 1;
    seals.gap = 8;
    ui_open(0, &seals);
  }
  if (has_up) draw_way_seal(8, "up", "Up", now);
  if (has_down) draw_way_seal(9, "down", "Down", now);
  if (both) ui_close();

  STYLE face;
  face.width = face.height = size_fixed(size);
  ui_open(0, &face);
  STYLE disc;
  disc.floating = 1;
  disc.layer = 0;
  disc.offset_x = disc.offset_y = 0.125f * size;
  disc.width = disc.height = size_fixed(0.75f * size);
  fill(disc, 0x06120C, 0.82f);
  disc.radius = 0.375f * size;
  ui_open(0, &disc);
  ui_close();
  STYLE ring_box;
  ring_box.floating = 1;
  ring_box.layer = 0;
  ring_box.width = ring_box.height = size_fixed(size);
  ring_box.image = image_index("compass_ring");
  ui_open(0, &ring_box);
  ui_close();
  STYLE star;
  star.floating = 1;
  star.layer = 0;
  star.offset_x = star.offset_y = size / 2 - 8;
  star.width = star.height = size_fixed(16);
  ui_open(0, &star);
  ICON_SLOT centre;
  centre.colour = 0xE6C675;
  centre.alpha = 0.75f;
  draw_icon(centre, 16);
  ui_close();

  constexpr float S = 22;
  for (int i = 0; i < 8; i++) {
    const POINT_ROW& point = COMPASS_POINTS[i];
    const UI_ID id = ui_id_indexed("ways_seal", (uint32_t)i);
    // Subtracting the yaw turns the points against the camera: at a yaw of a quarter turn, east
    // goes from 0 to -90, the top of the face.
    const float theta = (point.angle - yaw * 180 / PI) * PI / 180;
    const bool exists = has_exit(room, point.word);
    const bool lit = exists && (ui_state(id) & (UI_HOVERED | UI_PRESSED | UI_FOCUSED));
    // A point with no exit keeps its place but is faded to 0.28, never lights up and sends no
    // command.
    const float a = exists ? 1 : 0.28f;
    const uint32_t tc = lit ? 0xFFF1C2 : 0xE6C675;
    std::string climb;
    // The first climb listed for this way wins. Any text but an empty one earns the stairs badge,
    // while only "up" and "down" add to the spoken name.
    if (exists)
      for (const CLIMB& c : room.climbs)
        if (c.way == point.word) {
          climb = c.text;
          break;
        }
    s.spoken.assign("Go ").append(point.word);
    if (climb == "up") s.spoken += ": climb the stairs";
    if (climb == "down") s.spoken += ": go down the stairs";

    STYLE seal;
    seal.floating = 1;
    seal.layer = 1;
    // Seal centres lie on a circle of 0.383 of the size, and half a seal is taken off to get the
    // corner. At size 120 and yaw 0, north gets x = 60 - 11 = 49 and y = 60 - 45.96 - 11, about 3.
    seal.offset_x = size / 2 + 0.383f * size * std::cos(theta) - S / 2;
    seal.offset_y = size / 2 + 0.383f * size * std::sin(theta) - S / 2;
    seal.width = seal.height = size_fixed(S);
    seal.direction = 1;
    seal.align_main = seal.align_cross = 1;
    fill(seal, lit ? 0x2A2210 : 0x06120C, (lit ? 0.98f : 0.96f) * a);
    // North has a thicker outline, so it can be picked out when the face is turned.
    if (i == 0)
      outline(seal, tc, a, 2.5f);
    else
      outline(seal, lit ? 0xE6C675 : 0xD4AA55, (lit ? 1 : 0.6f) * a, 1);
    seal.radius = S / 2;
    if (lit) {
      seal.shadow_colour = colour_hex(0xE6C675, 0.7f);
      seal.shadow_size = 12;
    } else {
      seal.shadow_colour = colour_hex(0x000000, 0.6f * a);
      seal.shadow_size = 6;
      seal.shadow_drop = 2;
    }
    seal.role = ROLE_BUTTON;
    seal.name = s.spoken.c_str();
    ui_open(id, &seal);
    // The second character is the terminating zero for N, E, S and W, so the two-letter points get
    // the smaller type that fits the seal.
    TEXT_STYLE t = text_look("title", point.letter[1] ? 10.5f : 13, tc, a);
    t.wrap = 0;
    ui_text(point.letter, &t);
    if (!climb.empty()) {
      STYLE badge;
      badge.floating = 1;
      badge.layer = 2;
      // The badge hangs over the seal's upper right corner: 12 + 15 = 27 across, 5 past the
      // 22-unit edge, and 5 above the top.
      badge.offset_x = S - 10;
      badge.offset_y = -5;
      badge.width = badge.height = size_fixed(15);
      badge.align_main = badge.align_cross = 1;
      fill(badge, 0x2A2210, 1);
      outline(badge, 0xD4AA55, 0.75f, 1);
      badge.radius = 7.5f;
      ui_open(0, &badge);
      ICON_SLOT stairs;
      stairs.kind = 5;
      // The stairs are drawn rising to the right; mirrored, they descend to the right for a way
      // down.
      stairs.mirror = climb == "down";
      stairs.colour = 0xE6C675;
      stairs.stroke = 2.4f;
      draw_icon(stairs, 9);
      ui_close();
    }
    ui_close();
    if (exists) exit_button_action(id, std::string(point.word), now);
  }
  ui_close();  // face
  ui_close();  // row
  ui_close();  // root
  // Registered under the root's id, so story lines keep clear of the named exits and seals as well
  // as the face.
  add_text_overlay(root_id);
}

}  // namespace y3d
