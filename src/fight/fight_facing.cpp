// The facing compass: a ring of eight buttons around a fighter's figure on
// the stage, turned with the stage camera so that each button lies the way
// its direction points on screen.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/outbox.h"
#include "fight/fight_answers.h"
#include "fight/fight_menu.h"
#include "fight/fight_stage.h"
#include "ui/font_pack.h"
#include "ui/ui_access.h"
#include "ui/widget_look.h"

namespace y3d {
namespace {

constexpr float PI = 3.14159265358979f;

// Clockwise on screen from north; facing numbers run counter-clockwise
// from east.
constexpr int32_t RING_ORDER[8] = {2, 1, 0, 7, 6, 5, 4, 3};

// The mean of the stage's own directions, each taken back by its place on
// the ring; 0 when the stage gives none.
float ring_turn() {
  float sx = 0, sy = 0;
  for (int i = 0; i < 8; i++) {
    float vx, vy;
    if (!stage_compass_vector((uint32_t)RING_ORDER[i], vx, vy)) continue;
    const float a = std::atan2(vy, vx) - (float)i * PI / 4;
    sx += std::cos(a);
    sy += std::sin(a);
  }
  return sx == 0 && sy == 0 ? 0.0f : std::atan2(sy, sx);
}

void way_button(const FIGHTER& fighter, int32_t index, bool display_only, float alpha, float cx, float cy,
                double now, std::string& spoken) {
  const UI_ID id = display_only ? 0 : ui_id_indexed("fight_way", (uint32_t)index);
  const bool current = display_only && index == fighter.facing;
  const bool hot = !display_only && (ui_state(id) & (UI_HOVERED | UI_PRESSED | UI_FOCUSED));
  STYLE s;
  // Drawn with the ring, in its region, so that keys move among the eight.
  s.floating = 1;
  s.layer = 0;
  s.pivot_x = s.pivot_y = 1;
  s.offset_x = cx;
  s.offset_y = cy;
  s.width = s.height = size_fixed(28);
  s.radius = 14;
  s.align_main = s.align_cross = 1;
  fill(s, current ? 0x46100E : hot ? 0x2A2210 : 0x06120C, 0.96f * alpha);
  if (current || hot) {
    outline(s, current ? 0xFFCF6A : 0xE6C675, alpha, current ? 2.0f : 1.0f);
    s.shadow_colour = colour_hex(current ? 0xFF9646 : 0xE6C675, 0.7f * alpha);
    s.shadow_size = 12;
    s.shadow_drop = 2;
  } else {
    if (index == fighter.facing)
      outline(s, 0xE6C675, alpha, 2);
    else
      outline(s, 0xD4AA55, 0.6f * alpha, 1);
    s.shadow_colour = colour_hex(0x000000, 0.6f * alpha);
    s.shadow_size = 6;
    s.shadow_drop = 2;
  }
  if (!display_only) {
    spoken.assign("Face ").append(FACING_WORDS[index]);
    s.role = ROLE_BUTTON;
    s.name = spoken.c_str();
    // Lit when focused: the pointer beside it would lie on its neighbour.
    s.no_focus_pointer = 1;
  }
  ui_open(id, &s);
  const bool bright = (display_only && index == fighter.facing) || (!display_only && hot);
  TEXT_STYLE t = text_look("title", FACING_SHORT_WORDS[index][1] ? 10.5f : 13.0f, bright ? 0xFFF1C2 : 0xE6C675, alpha);
  t.wrap = 0;
  ui_text(FACING_SHORT_WORDS[index], &t);
  ui_close();
  if (!display_only && ui_clicked(id)) {
    send_command((std::string("face ") + FACING_WORDS[index]).c_str());
    command_bookkeeping(now);
  }
}

}  // namespace

void choose_facing(const FIGHTER& fighter, bool display_only, float alpha, double now) {
  STAGE_ANCHOR a;
  if (!stage_fighter_anchor(fighter, a)) return;
  const float k = ui_scale();
  const float w = std::max(1.7f * (6 * a.scale + a.foot - a.top) / k, 132.0f);
  float ox = 0, oy = 0;
  ui_view_origin(&ox, &oy);
  STYLE ring;
  ring.floating = 1;
  ring.float_in_view = 1;
  ring.layer = 1;
  ring.pivot_x = ring.pivot_y = 1;
  ring.offset_x = std::round((a.x - ox) / k);
  ring.offset_y = std::round(((a.top + a.foot + 6 * a.scale) / 2 - oy) / k);
  ring.width = ring.height = size_fixed(w);
  ring.radius = w / 2;
  ring.shadow_colour = colour_hex(0x000000, 0.55f * alpha);
  ring.shadow_size = 10;
  ring.shadow_drop = 4;
  if (!display_only) {
    ring.role = ROLE_WINDOW;
    ring.name = "Face which way?";
    // The question holds the keys until it is answered: the arrows and Tab
    // go round the eight ways, never off to the status icons beside it.
    ring.keys_go_round = 1;
  }
  ui_open(0, &ring);
  // The picture as the ring's first child, so the buttons draw over it.
  STYLE picture;
  picture.floating = 1;
  picture.layer = 0;
  picture.width = picture.height = size_fixed(w);
  picture.image = image_index("compass_ring");
  picture.image_tint = colour_hex(0xFFFFFF, alpha);
  ui_open(0, &picture);
  ui_close();
  const float turn = ring_turn(), r = w / 2 - 16;
  std::string spoken;
  for (int i = 0; i < 8; i++) {
    const float angle = turn + (float)i * PI / 4;
    way_button(fighter, RING_ORDER[i], display_only, alpha, w / 2 + r * std::cos(angle), w / 2 + r * std::sin(angle),
               now, spoken);
  }
  ui_close();
}

}  // namespace y3d
