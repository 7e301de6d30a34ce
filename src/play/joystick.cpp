/*
 * Draws a walking pad worked by the pointer and lets a gamepad step the focus through eight HUD
 * regions. draw_joystick rewrites joy from the drag before it declares the pad, so the badges,
 * joystick_vector and joystick_state all go by that reading. draw_gamepad_focus first brings the
 * walk in line with the current focus, then takes the waiting region steps, and last declares the
 * highlight and the hint. The two drawing callbacks are given no data and read the file's shared
 * state instead.
 */
#include "play/joystick.h"

#include <algorithm>
#include <cmath>

#include "base/settings.h"
#include "play/bars.h"
#include "ui/draw_list.h"
#include "ui/font_pack.h"
#include "ui/ui_access.h"
#include "ui/ui_edit.h"
#include "ui/ui_input.h"
#include "ui/widget_look.h"

namespace y3d {

namespace {

constexpr float PAD = 150;
// A share of the pad's radius: on the 150-wide pad, a drag less than 21 units from the centre
// moves the knob but gives no walking vector.
constexpr float DEAD_ZONE = 0.28f;
constexpr float PI = 3.14159265358979f;

JOYSTICK_STATE joy{{0, 0}, {0, 0}, false, -1};

struct FOCUS_ROW {
  const char* id;
  const char* label;
};
// The walk goes down this table and round to its top. gamepad_walk_region hands out the row
// number, so reordering the rows changes what its callers receive.
constexpr FOCUS_ROW FOCUS_REGION[8] = {
    {"hud_skill_bar", "Skill bar"},
    {"play_chat", "Chat"},
    {"hud_target", "Target"},
    {"hud_unit", "You and your party"},
    {"hud_side", "Here, Near and You"},
    {"ground_picture_map_holder", "Minimap"},
    {"top_bar", "The bar along the top"},
    {"bottom_bar", "The bar along the bottom"},
};

bool focus_walk_on = false;
// Can keep an old row after the walk has ended, so it counts only while focus_walk_on is true.
int walk_region = -1;
float walk_region_rect[4] = {0, 0, 0, 0};

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
int round_away(float x) { return (int)(x < 0 ? std::ceil(x - 0.5f) : std::floor(x + 0.5f)); }
// The remainder of a negative number is negative or zero in C++, hence the added 8: -3 becomes 5.
int wrap8(int k) { return ((k % 8) + 8) % 8; }

void draw_pad(const float* r, void*) {
  const float radius = r[2] / 2, cx = r[0] + radius, cy = r[1] + radius;
  const float a = joy.held ? 0.95f : 0.8f;
  const int ring = image_index("joy_ring");
  const float base = 0.75f * radius;
  const COLOUR base_colour = colour_hex(0x06120C, 0.6f * a);
  draw_round_rect(cx - base, cy - base, 2 * base, 2 * base, base, base_colour, base_colour);
  draw_image(ring, r[0], r[1], r[2], r[3], 0, 0, 1, 1, COLOUR{1, 1, 1, a});
  // Half the knob's size, about 26.6 on a pad 150 wide. A full offset shifts the knob 41.25 there,
  // so its ring stays within the pad.
  const float o = r[2] * 0.3548387f * 0.5f;
  const float kx = cx + joy.offset[0] * radius * 0.55f, ky = cy + joy.offset[1] * radius * 0.55f;
  auto disc = [&](float size, uint32_t rgb, float alpha) {
    const COLOUR c = colour_hex(rgb, alpha);
    draw_round_rect(kx - size, ky - size, 2 * size, 2 * size, size, c, c);
  };
  disc(1.3f * o, 0xE6C675, 0.18f * a);
  disc(0.75f * o, 0x0D2419, 0.95f);
  disc(0.48f * o, 0xD4AA55, 0.35f);
  draw_image(ring, kx - o, ky - o, 2 * o, 2 * o, 0, 0, 1, 1, UI_WHITE);
}

// Ignores the rectangle of its own 1 by 1 element and draws around walk_region_rect. The outsets
// of 9 and 4 are UI units, so they are scaled; a scale that is not positive counts as 1.
void draw_walk_highlight(const float*, void*) {
  float s = ui_scale();
  if (!(s > 0)) s = 1;
  const float* r = walk_region_rect;
  draw_round_rect_outline(r[0] - 9 * s, r[1] - 9 * s, r[2] + 18 * s, r[3] + 18 * s, 14 * s, 5 * s,
                          colour_hex(0xFFD76E, 0.18f));
  draw_round_rect_outline(r[0] - 4 * s, r[1] - 4 * s, r[2] + 8 * s, r[3] + 8 * s, 10 * s, 2 * s,
                          colour_hex(0xFFD76E, 0.95f));
}

// i is the compass point, k its place on the screen clockwise from the top. The lit test uses k
// because joy.lit is a screen direction as well.
void badge(int i, int k) {
  const bool lit = k == joy.lit, main_point = i % 2 == 0;
  static const char* const LETTERS[8] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
  const float size = main_point ? 24 : 20;
  STYLE s;
  s.width = size_fixed(size);
  s.height = size_fixed(size);
  s.align_main = s.align_cross = 1;
  s.background = s.background_bottom = colour_hex(0x06120C, 0.95f);
  s.border_colour = colour_hex(0xE6C675, lit ? 1 : 0.55f);
  s.border_width = 1;
  s.radius = size / 2;
  s.shadow_colour = lit ? colour_hex(0xE6C675, 0.6f) : colour_hex(0x000000, 0.6f);
  s.shadow_size = lit ? 10 : 6;
  s.shadow_drop = lit ? 0 : 2;
  s.floating = 1;
  s.pivot_x = s.pivot_y = 1;
  // Places the badge on a circle of 0.38 pad widths around the middle: k = 0 gives (75, 18) and k
  // = 2 gives (132, 75).
  s.offset_x = (std::sin((float)k * PI / 4) * 0.38f + 0.5f) * PAD;
  s.offset_y = (-std::cos((float)k * PI / 4) * 0.38f + 0.5f) * PAD;
  s.layer = 2;
  ui_open(ui_id_indexed("hud_joystick_badge", (uint32_t)i), &s);
  TEXT_STYLE t;
  t.font = font_index("title");
  t.size = main_point ? 14 : 9;
  t.colour = colour_hex(lit ? 0xFFF1C2 : 0xE6C675, 1);
  t.wrap = 0;
  ui_text(LETTERS[i], &t);
  ui_close();
}

// A text pane too short to hold its Ways out compass lets the compass rise
// into the picture; a pad with its right and bottom edges that far (units)
// from the view's would stand on it there, and gives way instead.
bool meets_ways_compass(float right, float bottom) {
  float c[4], ox = 0, oy = 0;
  if (!ui_rect_of(ui_id("ways_compass"), c)) return false;
  ui_view_origin(&ox, &oy);
  const float k = ui_scale();
  // The pad's right and bottom edges, turned from UI units into the coordinates of the compass's
  // rectangle. Edges that merely touch do not count as meeting.
  const float x1 = ox + (ui_view_width() - right) * k, y1 = oy + (ui_view_height() - bottom) * k;
  return x1 - PAD * k < c[0] + c[2] && c[0] < x1 && y1 - PAD * k < c[1] + c[3] && c[1] < y1;
}

}  // namespace

bool joystick_vector(float& x, float& y) {
  x = joy.vector[0];
  y = joy.vector[1];
  return x != 0 || y != 0;
}

JOYSTICK_STATE joystick_state() { return joy; }

void draw_joystick(float yaw) {
  // Reset ahead of the early returns, so that a pad switched off or giving way to the compass
  // leaves no walking vector behind.
  joy = JOYSTICK_STATE{{0, 0}, {0, 0}, false, -1};
  if (!setting_on("joystick")) return;
  // 10 clear of the column and of the 18-wide tab on its edge, which the pad
  // would meet once the text view lifts it to the tab's height.
  const float side = side_column_width();
  const float right = side > 0 ? side + 18 + 10 : 10, bottom = hud_bottom_inset() + 12;
  if (meets_ways_compass(right, bottom)) return;
  const UI_ID id = ui_id("hud_joystick");
  float px = 0, py = 0, r[4];
  if (ui_drag_point(id, &px, &py) && ui_rect_of(id, r) && r[2] > 0) {
    const float radius = r[2] / 2;
    float dx = (px - r[0] - radius) / radius, dy = (py - r[1] - radius) / radius;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Pulls a drag beyond the rim back to it and leaves shorter ones alone: 1.5 radii to the right
    // becomes 1, while 0.5 stays 0.5.
    dx /= std::max(1.0f, length);
    dy /= std::max(1.0f, length);
    joy.held = true;
    joy.offset[0] = dx;
    joy.offset[1] = dy;
    if (length >= DEAD_ZONE) {
      joy.vector[0] = dx;
      // Screen y grows downward and the vector's y upward. The yaw is not applied to the vector,
      // which stays in screen directions.
      joy.vector[1] = -dy;
      // Clockwise from up in eighths of a turn: right is 2, and down-left comes out as -3, which
      // wraps to 5.
      joy.lit = wrap8(round_away(std::atan2(dx, -dy) / (PI / 4)));
    }
  }

  STYLE s;
  s.width = size_fixed(PAD);
  s.height = size_fixed(PAD);
  s.floating = s.float_in_view = 1;
  s.anchor_x = s.pivot_x = s.anchor_y = s.pivot_y = 2;
  s.offset_x = -right;
  s.offset_y = -bottom;
  s.role = ROLE_BUTTON;
  s.name = "Joystick: drag to walk";
  s.no_key_focus = 1;
  ui_open(id, &s);
  ui_custom(draw_pad, nullptr, PAD, PAD);
  // Eighths of a turn by which the badges move round. A yaw of a quarter turn (PI / 2) gives -2,
  // so N lands at place 6, the left.
  const int b = round_away(yaw / (-PI / 4));
  for (int i = 0; i < 8; i++) badge(i, wrap8(i + b));
  ui_close();
}

void draw_gamepad_focus() {
  // Focus lost by any other route ends the walk here, before a new step is taken.
  if (focus_walk_on && !ui_focused_id()) focus_walk_on = false;
  if (focus_walk_on) {
    if (const UI_ID region = ui_focused_region()) {
      int row = -1;
      for (int i = 0; i < 8; i++)
        if (ui_id(FOCUS_REGION[i].id) == region) row = i;
      // A region that is a container of its layer holds the focus when the
      // focused item lies inside it.
      const int f = ui_hit_index(ui_focused_id());
      for (int i = 0; i < 8 && row < 0; i++)
        if (ui_container_holds(ui_id(FOCUS_REGION[i].id), f)) row = i;
      // Follows focus that moved to another region without a step, so the next step goes on from
      // there. With no match the old row stays.
      if (row >= 0) walk_region = row;
    }
  }
  while (ui_take_next_region()) {
    // The step is still taken from the queue while a field is being edited, so it cannot fire
    // later.
    if (ui_editing_any()) continue;
    const int start = focus_walk_on && walk_region >= 0 ? walk_region + 1 : 0;
    bool found = false;
    // Tries the rows after the current one and, last of all, the current one itself, passing over
    // regions that do not take the focus. From row 7 the search begins at row 0. If all eight
    // refuse, the walk ends.
    for (int n = 0; n < 8 && !found; n++) {
      const int row = (start + n) % 8;
      if (ui_focus_region(ui_id(FOCUS_REGION[row].id))) {
        walk_region = row;
        found = true;
      }
    }
    focus_walk_on = found;
  }
  // The last test also fills walk_region_rect for the highlight. A region without a rectangle
  // draws nothing this time but leaves the walk on.
  if (!focus_walk_on || walk_region < 0 || !ui_rect_of(ui_id(FOCUS_REGION[walk_region].id), walk_region_rect))
    return;

  STYLE glow;
  glow.width = size_fixed(1);
  glow.height = size_fixed(1);
  glow.floating = glow.float_in_view = 1;
  glow.layer = 3;
  ui_open(ui_id("hud_focus_walk_glow"), &glow);
  ui_custom(draw_walk_highlight, nullptr, 1, 1);
  ui_close();

  STYLE card;
  card.width = size_fit();
  card.height = size_fit();
  card.direction = 0;
  card.padding[0] = card.padding[2] = 14;
  card.padding[1] = card.padding[3] = 5;
  card.gap = 10;
  card.align_cross = 1;
  card.background = card.background_bottom = colour_hex(0x0C1512, 0.92f);
  card.border_colour = colour_hex(0xFFD76E, 0.55f);
  card.border_width = 1;
  card.radius = 10;
  card.floating = card.float_in_view = 1;
  card.anchor_x = card.pivot_x = 1;
  card.anchor_y = card.pivot_y = 2;
  card.offset_y = -(hud_bottom_inset() + 76);
  card.layer = 3;
  ui_open(ui_id("hud_focus_walk_hint"), &card);
  TEXT_STYLE t;
  t.font = font_index("title");
  t.size = 12;
  t.colour = colour_hex(0xFFD76E, 1);
  t.letter_spacing = 1.2f;
  t.wrap = 0;
  ui_text(upper_ascii(FOCUS_REGION[walk_region].label), &t);
  TEXT_STYLE hint;
  hint.font = font_index("body");
  hint.size = 12;
  hint.colour = colour_hex(0xE9E5D8, 0.85f);
  hint.wrap = 0;
  ui_text("Select: next \xC2\xB7 A: press \xC2\xB7 B: back to the world", &hint);
  ui_close();
}

// Both are asked because the focus can vanish before draw_gamepad_focus next runs and switches the
// walk off.
bool gamepad_focus_active() { return focus_walk_on && ui_focused_id() != 0; }

int gamepad_walk_region() { return focus_walk_on ? walk_region : -1; }

bool leave_gamepad_focus() {
  const bool was = focus_walk_on;
  // The focus is hidden only when the walk was on, so focus gained in another way is left alone.
  if (was) {
    focus_walk_on = false;
    walk_region = -1;
    ui_hide_focus();
  }
  return was;
}

void focus_text_entry(UI_ID id) {
  if (ui_editing_any()) return;
  focus_walk_on = false;
  ui_start_editing_selected(id);
}

}  // namespace y3d
