/*
 * Draws the launcher's page afresh each frame from one shared model, view, and passes the user's
 * choices back as words in a queue. Page messages come in through on_launcher_event, which parses
 * the JSON and fills in the part of view that the message's kind names. draw_launcher_window then
 * paints the background and declares the title bar, two columns and update strip from that model.
 * Clicks push words such as "play" or "retry" onto actions, and pop_launcher_action hands them out
 * oldest first. Neither view nor actions has a lock, so messages, drawing and popping belong on
 * one thread.
 */
#include "launcher/launcher_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>

#include "base/json.h"
#include "base/settings.h"
#include "launcher/launcher_mode.h"
#include "menus/menu_windows.h"
#include "session/world_store.h"
#include "ui/draw_list.h"
#include "ui/font_pack.h"
#include "ui/ui_access.h"
#include "ui/ui_input.h"
#include "ui/value_widgets.h"
#include "ui/widget_look.h"
#include "ui/widgets.h"

namespace y3d {
namespace {

LAUNCHER_VIEW view;
std::deque<std::string> actions;

constexpr double PI = 3.14159265358979323846;
constexpr int MOTE_COUNT = 46;
const uint32_t MOTE_COLOURS[3] = {0x8FF2C0, 0xE0A050, 0xEFECE2};

// Being "offline" still allows playing the version at hand. The Play button and the focus rule in
// read_state have to agree on this, so both ask here.
bool play_usable() { return view.state == "ready" || view.state == "offline"; }

// ---- Reading page messages ----

void read_state(const json::VALUE& m) {
  bool was_settled = play_usable();
  // Each state message replaces all four fields. A member left out takes the default given here
  // and does not keep its former value.
  view.state = m.text("state", "checking");
  view.doing = m.text("doing", "");
  view.done = m.number("done", 0);
  view.total = m.number("total", 0);
  // Only on entering a playable state, so a repeated message does not
  // pull the focus away from where the user put it.
  if (play_usable() && !was_settled) ui_set_focus(ui_id("launcher_play"));
}

void read_notes(const json::VALUE& m) {
  view.notes.clear();
  // Set even when the list is empty, so that declare_notes can tell "none" from "still fetching".
  view.notes_loaded = true;
  for (const json::VALUE& element : m.get("notes").items) {
    PATCH_NOTE note;
    note.title = element.text("title", "");
    for (const json::VALUE& item : element.get("items").items)
      note.items.push_back(item.kind == 3 ? std::string(item.text_value) : std::string());
    view.notes.push_back(std::move(note));
  }
}

void read_world_status(const json::VALUE& m) {
  const json::VALUE& s = m.get("status");
  view.status_known = true;
  view.world_ok = s.get("ok").truthy();
  view.online = trunc32(s.number("online", 0));
  view.uptime_s = s.number("uptime_s", 0);
}

// ---- Text looks ----

TEXT_STYLE look(const char* font, float size, uint32_t rgb, bool wrap) {
  TEXT_STYLE t;
  t.font = font_index(font);
  t.size = size;
  t.colour = colour_hex(rgb, 1);
  t.wrap = wrap ? 1 : 0;
  if (wrap) t.line_gap = 3;
  return t;
}

STYLE grow_box(int direction) {
  STYLE s;
  s.width = size_grow();
  s.height = size_grow();
  s.direction = direction;
  return s;
}

// ---- The background ----

void rebuild_motes(float w, float h) {
  view.motes.clear();
  // A fixed seed makes the layout repeat: the same w and h give the same motes on every run. Each
  // mote takes seven draws, so an extra draw would shift all that follow.
  uint32_t g = 12345;
  auto draw = [&g]() {
    g = g * 1103515245u + 12345u;
    // Takes 16 middle bits of the generator and scales them to 0..1, both ends included; the low
    // bits of such a generator repeat quickly.
    return (float)((g >> 8) & 0xFFFF) / 65535.0f;
  };
  for (int i = 0; i < MOTE_COUNT; i++) {
    LAUNCHER_MOTE m;
    m.x = draw() * w;
    m.y = draw() * h;
    m.drift_x = (draw() - 0.5f) * 0.25f;
    m.rise = -(draw() * 0.2f + 0.05f);
    m.size = draw() * 1.8f + 0.8f;
    m.phase = draw() * (float)(2 * PI);
    m.twinkle = draw() * 0.025f + 0.01f;
    m.colour = MOTE_COLOURS[i % 3];
    view.motes.push_back(m);
  }
  view.last_w = w;
  view.last_h = h;
}

// The sway follows the twinkle's phase, so a mote swings as it brightens and fades. One that
// leaves by the top or a side comes back 10 units beyond the opposite edge. The bottom needs no
// test because rise is below zero.
void step_mote(LAUNCHER_MOTE& m, float w, float h) {
  m.phase += m.twinkle;
  m.x += m.drift_x + 0.15f * std::sin(0.7f * m.phase);
  m.y += m.rise;
  if (m.y < -10) m.y = h + 10;
  if (m.x < -10)
    m.x = w + 10;
  else if (m.x > w + 10)
    m.x = -10;
}

void draw_glow(float ox, float oy, float vw, float vh, float cx, float cy, float gw, float gh, uint32_t rgb,
               float alpha) {
  // The centre and size are shares of the view. The solid part is the middle 0.4 of the glow, and
  // the blur spreads from it: in a view 1000 px wide, the first glow has w = 600 about x = 320, so
  // its rectangle runs from 200 to 440.
  float w = gw * vw, h = gh * vh;
  float x = ox + cx * vw - w / 2 + 0.3f * w, y = oy + cy * vh - h / 2 + 0.3f * h;
  draw_soft_rect(x, y, 0.4f * w, 0.4f * h, 0.2f * h, 0.35f * w, colour_hex(rgb, alpha));
}

void draw_background(float t) {
  float s = ui_scale() > 0 ? ui_scale() : 1;
  float ox = 0, oy = 0;
  ui_view_origin(&ox, &oy);
  float w = ui_view_width(), h = ui_view_height();
  float pw = w * s, ph = h * s;
  draw_rect(ox, oy, pw, ph, colour_hex(0x07110C, 1));
  draw_glow(ox, oy, pw, ph, 0.32f, 0.48f, 0.60f, 0.55f, 0x1E5A3A, 0.55f);
  draw_glow(ox, oy, pw, ph, 0.78f, 0.30f, 0.55f, 0.60f, 0x123C28, 0.45f);

  if (view.motes.empty() || std::fabs(w - view.last_w) > 1 || std::fabs(h - view.last_h) > 1) rebuild_motes(w, h);
  double steps = std::floor(((double)t - view.last_t) * 60 + 0.5);
  // At most 30 steps at once, so a long pause does not make the motes leap; a clock that went
  // backwards gives none.
  int n = steps > 30 ? 30 : steps > 0 ? (int)steps : 0;
  // last_t starts at -1, so the first frame merely notes the time. It is noted under reduced
  // motion too, and the motes therefore do not catch up when that setting is turned off.
  bool first = view.last_t < 0;
  view.last_t = t;
  if (n > 0 && !first && !reduce_motion())
    for (LAUNCHER_MOTE& m : view.motes)
      for (int i = 0; i < n; i++) step_mote(m, w, h);

  for (const LAUNCHER_MOTE& m : view.motes) {
    float b = (std::sin(m.phase) + 1) / 2;
    // Brightness runs from 0.25 to 1, and squaring keeps it low for longer: a sine of 0 gives 0.5,
    // then 0.25 * 0.75 + 0.25 = 0.4375.
    b = b * b * 0.75f + 0.25f;
    float r = 0.6f * m.size * s;
    float px = ox + m.x * s - r, py = oy + m.y * s - r;
    draw_soft_rect(px, py, 2 * r, 2 * r, r, 6 * m.size * s, colour_hex(m.colour, 0.55f * b));
    COLOUR dot = colour_hex(m.colour, b);
    draw_round_rect(px, py, 2 * r, 2 * r, r, dot, dot);
  }

  // Asks again a minute after the last timed request. The first falls at 60 because
  // start_launcher_page has already sent one. "Check now" does not move this timer.
  if (t >= view.next_status_t) {
    view.next_status_t = t + 60;
    actions.push_back("status");
  }
}

// ---- Custom drawings ----

float scale_or_one() { return ui_scale() > 0 ? ui_scale() : 1; }

void draw_title_glyph(const float* rect, void* user) {
  // user serves as a flag: non-null draws the cross, null the minimise bar. Both are laid out on a
  // 16 by 16 unit grid centred in the rectangle, whose values are pixels.
  bool close_style = user != nullptr;
  float s = scale_or_one();
  float x0 = rect[0] + (rect[2] - 16 * s) / 2, y0 = rect[1] + (rect[3] - 16 * s) / 2;
  COLOUR gold = colour_hex(0xE6C675, 1);
  if (!close_style) {
    draw_rect(x0 + 3 * s, y0 + (11 - 0.9f) * s, 10 * s, 1.8f * s, gold);
    return;
  }
  const float ends[2][4] = {{3.5f, 3.5f, 12.5f, 12.5f}, {12.5f, 3.5f, 3.5f, 12.5f}};
  const COLOUR colours[4] = {gold, gold, gold, gold};
  for (const auto& e : ends) {
    float dx = e[2] - e[0], dy = e[3] - e[1];
    float length = std::sqrt(dx * dx + dy * dy);
    // The stroke's normal, 0.9 long, is added on one side and taken off on the other, for a stroke
    // 1.8 wide like the minimise bar. For the first diagonal dx = dy = 9, length is about 12.73
    // and the normal about (-0.64, 0.64).
    float nx = -dy / length * 0.9f, ny = dx / length * 0.9f;
    float points[8] = {x0 + (e[0] + nx) * s, y0 + (e[1] + ny) * s, x0 + (e[2] + nx) * s, y0 + (e[3] + ny) * s,
                       x0 + (e[2] - nx) * s, y0 + (e[3] - ny) * s, x0 + (e[0] - nx) * s, y0 + (e[1] - ny) * s};
    draw_quad_points(-1, points, nullptr, colours);
  }
}

void draw_status_dot(const float* rect, void*) {
  float s = scale_or_one();
  float d = 9 * s;
  float x = rect[0] + (rect[2] - d) / 2, y = rect[1] + (rect[3] - d) / 2;
  uint32_t disc = 0xA9AE9C;
  if (view.status_known) {
    uint32_t glow = view.world_ok ? 0x8FF2C0 : 0xD96B6B;
    disc = view.world_ok ? 0x4FBF8A : 0xD96B6B;
    draw_soft_rect(x, y, d, d, 4.5f * s, 8 * s, colour_hex(glow, 0.8f));
  }
  COLOUR c = colour_hex(disc, 1);
  draw_round_rect(x, y, d, d, d / 2, c, c);
}

void draw_progress_well(const float* rect, void*) {
  float s = scale_or_one();
  // Without a total, the bar is full when "ready" and empty in other states. With 30 done of 40, f
  // is 0.75: three quarters of the well are filled, ending in gold because f is above 0.7.
  double f = view.total > 0 ? std::min(view.done / view.total, 1.0) : view.state == "ready" ? 1 : 0;
  // Written as a negated test so that a NaN also becomes 0, along with negative values.
  if (!(f > 0)) f = 0;
  COLOUR track = colour_hex(0x06120C, 0.85f);
  draw_round_rect(rect[0], rect[1], rect[2], rect[3], 4 * s, track, track);
  draw_round_rect_outline(rect[0], rect[1], rect[2], rect[3], 4 * s, s, colour_hex(0xE6C675, 0.3f));
  if (f <= 0) return;
  float w = (float)f * rect[2];
  draw_soft_rect(rect[0], rect[1], w, rect[3], 4 * s, 10 * s, colour_hex(0x8FF2C0, 0.35f));
  COLOUR left = colour_hex(0x2F8F63, 1), right = colour_hex(f > 0.7 ? 0xE6C675 : 0x4FBF8A, 1);
  float points[8] = {rect[0], rect[1], rect[0] + w, rect[1], rect[0] + w, rect[1] + rect[3], rect[0], rect[1] + rect[3]};
  const COLOUR colours[4] = {left, right, right, left};
  draw_quad_points(-1, points, nullptr, colours);
}

// ---- Parts of the tree ----

bool title_button(const char* name, const char* label, bool close_style) {
  UI_ID id = ui_id(name);
  STYLE s;
  s.width = size_fixed(34);
  s.height = size_fixed(30);
  s.role = ROLE_BUTTON;
  s.name = label;
  if (ui_state(id) & (UI_HOVERED | UI_FOCUSED)) {
    s.shadow_colour = colour_hex(close_style ? 0xFF785A : 0xFFDC8C, 0.35f);
    s.shadow_size = 6;
    s.radius = 4;
  }
  ui_open(id, &s);
  // Static, so that the pointer stays valid however late the drawing is carried out; its value is
  // not used.
  static int close_mark = 1;
  ui_custom(draw_title_glyph, close_style ? &close_mark : nullptr, 34, 30);
  ui_close();
  return ui_clicked(id);
}

void box_heading(const char* text) {
  STYLE s;
  s.width = size_grow();
  s.padding[3] = 8;
  s.role = ROLE_HEADING;
  s.name = text;
  ui_open(0, &s);
  TEXT_STYLE t = look("title", 22, 0xF6F1E2, false);
  t.letter_spacing = 0.88f;
  ui_text(text, &t);
  ui_close();
}

std::string status_line() {
  if (!view.status_known) return "Asking the world how it is\xE2\x80\xA6";
  if (!view.world_ok) return "World not answering";
  return "World online \xC2\xB7 " + std::to_string(view.online) + " playing now";
}

std::string detail_line() {
  std::string line;
  if (view.state == "updating" && view.total > 0) {
    // Rounds to the nearest whole percent: 1572864 of 4194304 bytes is 37.5, plus 0.5 and cut off
    // gives 38, shown as "1.5 MB of 4.0 MB (38%)". More done than total still shows 100.
    double p = std::trunc(std::min(view.done / view.total, 1.0) * 100 + 0.5);
    line = format_download_size(view.done) + " of " + format_download_size(view.total) + " (" +
           std::to_string(trunc32(p)) + "%)";
  }
  if (view.state == "offline") line = "You can still play the version you have.";
  if (!view.build.empty()) line += (line.empty() ? "" : " ") + std::string("Version ") + view.build + ".";
  return line;
}

void declare_title_bar() {
  STYLE bar;
  bar.width = size_grow();
  bar.height = size_fixed(40);
  bar.direction = 0;
  bar.align_cross = 1;
  bar.padding[0] = 22, bar.padding[1] = 2, bar.padding[2] = 4;
  ui_open(ui_id("launcher_top"), &bar);
  TEXT_STYLE name = look("title", 13, 0xE6C675, false);
  name.colour.a = 0.7f;
  name.letter_spacing = 4.16f;
  ui_text("YORVANE", &name);
  STYLE push;
  push.width = size_grow();
  ui_open(0, &push);
  ui_close();
  if (title_button("launcher_minimise", "Minimise", false)) actions.push_back("minimise");
  if (title_button("launcher_close", "Close", true)) actions.push_back("close");
  ui_close();
}

void declare_left_column() {
  STYLE col = grow_box(1);
  col.align_cross = 1;
  col.gap = 14;
  col.padding[3] = 30;
  ui_open(0, &col);
  if (view.logo >= 0 && view.logo_w > 0) {
    // The logo fills its column at most. 106 is the page's side padding (40 + 40) plus the gap of
    // 26 between the columns, and 20/41 is this column's share, 1 / (1 + 1.05). A view 1000 wide
    // gives 894 * 20 / 41, about 436; from about 1008 on, the cap of 440 holds. Changes to those
    // numbers in draw_launcher_window or declare_right_column must be made here too.
    float w = std::max(0.0f, std::min(440.0f, (ui_view_width() - 106) * 20 / 41));
    STYLE picture;
    picture.role = ROLE_PICTURE;
    picture.name = "Yorvane";
    ui_open(0, &picture);
    ui_image(view.logo, w, w * view.logo_h / view.logo_w, 0, 0, 1, 1, UI_WHITE);
    ui_close();
  } else {
    TEXT_STYLE t = look("title", 56, 0xF6F1E2, false);
    ui_text("Yorvane", &t);
  }
  STYLE tag;
  tag.padding[0] = 4;
  tag.padding[3] = 6;
  ui_open(0, &tag);
  TEXT_STYLE tagline = look("title", 18, 0xF6F1E2, false);
  tagline.letter_spacing = 0.72f;
  tagline.shadow_colour = colour_hex(0, 0.8f);
  ui_text("A world that goes on while you are away", &tagline);
  ui_close();
  row_open(12);
  if (small_button(ui_id("launcher_discord"), "Join the Discord", false)) actions.push_back("discord");
  if (small_button(ui_id("launcher_support"), "Support", false)) actions.push_back("support");
  row_close();
  std::string line = status_line();
  STYLE status;
  status.direction = 0;
  status.gap = 8;
  status.align_cross = 1;
  status.padding[0] = 4;
  status.role = ROLE_TEXT;
  status.name = line.c_str();
  ui_open(0, &status);
  ui_custom(draw_status_dot, nullptr, 9, 9);
  TEXT_STYLE t = look("body", 13.5f, 0xA9AE9C, false);
  ui_text(line.c_str(), &t);
  ui_close();
  ui_close();
}

void declare_options() {
  box_heading("Options");
  STYLE list = grow_box(1);
  list.scroll = 1;
  list.padding[2] = 8;
  ui_open(ui_id("launcher_options"), &list);
  draw_login_settings(view.keeps_passwords);
  group_heading("Server status");
  if (small_button(ui_id("launcher_status_again"), "Check now", false)) {
    // Forgetting the status hides the note below in this same frame. The line in the left column,
    // declared earlier, goes back to asking from the next frame.
    view.status_known = false;
    actions.push_back("status");
  }
  if (view.status_known) {
    std::string note;
    if (view.world_ok)
      note = "The world is up and answering. It has run for " + uptime_text(view.uptime_s) + "; " +
             std::to_string(view.online) + (view.online == 1 ? " person is" : " people are") + " in it.";
    else
      note = "The world's server did not answer. It may be restarting after an update; try again in a minute, "
             "or ask on the Discord.";
    note_text(note.c_str());
  }
  ui_close();
}

void declare_notes() {
  box_heading("Recent updates");
  STYLE list = grow_box(1);
  list.scroll = 1;
  list.padding[2] = 8;
  list.gap = 3;
  list.role = ROLE_LIST;
  list.name = "Recent updates";
  ui_open(ui_id("launcher_notes"), &list);
  if (!view.notes_loaded) {
    TEXT_STYLE t = look("body", 15, 0xA9AE9C, true);
    ui_text("Fetching the patch notes\xE2\x80\xA6", &t);
  } else if (view.notes.empty()) {
    TEXT_STYLE t = look("body", 15, 0xE9E5D8, true);
    ui_text("No patch notes yet.", &t);
  }
  const TEXT_STYLE title = look("title", 17, 0xE6C675, true), body = look("body", 15, 0xE9E5D8, true),
                   bullet = look("body", 15, 0xE9E5D8, false);
  for (size_t n = 0; n < view.notes.size(); n++) {
    const PATCH_NOTE& note = view.notes[n];
    STYLE head;
    head.width = size_grow();
    head.padding[1] = n == 0 ? 0 : 14;
    head.padding[3] = 4;
    head.role = ROLE_HEADING;
    head.name = note.title.c_str();
    ui_open(0, &head);
    ui_text(note.title.c_str(), &title);
    ui_close();
    for (const std::string& item : note.items) {
      STYLE row;
      row.width = size_grow();
      row.direction = 0;
      row.gap = 8;
      row.padding[0] = 6;
      row.role = ROLE_TEXT;
      row.name = item.c_str();
      ui_open(0, &row);
      ui_text("\xE2\x80\xA2", &bullet);
      STYLE text;
      text.width = size_grow();
      ui_open(0, &text);
      ui_text(item.c_str(), &body);
      ui_close();
      ui_close();
    }
  }
  ui_close();
}

void declare_right_column() {
  STYLE col;
  col.width = size_grow(1.05f);
  col.height = size_grow();
  col.direction = 1;
  col.padding[1] = 6;
  col.padding[3] = 18;
  ui_open(0, &col);
  STYLE box = grow_box(1);
  box.padding[0] = 20, box.padding[1] = 16, box.padding[2] = 20, box.padding[3] = 16;
  box.clip = 1;
  box.background = colour_hex(0x0E2A1D, 0.86f);
  box.background_bottom = colour_hex(0x050F0A, 0.9f);
  box.radius = 7;
  box.shadow_colour = colour_hex(0x6FCF9C, 0.25f);
  box.shadow_size = 26;
  box.shadow_drop = 0;
  vine_frame(box);
  ui_open(ui_id("launcher_box"), &box);
  // The button that flips this is declared later, in the update strip, so the box changes on the
  // next frame.
  if (view.options_shown)
    declare_options();
  else
    declare_notes();
  ui_close();
  ui_close();
}

void declare_update_strip() {
  STYLE strip;
  strip.width = size_grow();
  strip.direction = 0;
  strip.gap = 28;
  strip.align_cross = 1;
  strip.padding[0] = 22, strip.padding[1] = 14, strip.padding[2] = 22, strip.padding[3] = 14;
  strip.background = colour_hex(0x050F0A, 0.55f);
  strip.background_bottom = colour_hex(0x050F0A, 0.85f);
  strip.border_colour = colour_hex(0xE6C675, 0.25f);
  strip.border_width = 1;
  strip.radius = 8;
  ui_open(0, &strip);

  STYLE left;
  left.width = size_grow();
  left.direction = 1;
  left.gap = 7;
  ui_open(0, &left);
  STYLE doing;
  doing.width = size_grow();
  doing.role = ROLE_TEXT;
  doing.name = view.doing.c_str();
  ui_open(0, &doing);
  TEXT_STYLE dt = look("title", 19, view.state == "failed" ? 0xD96B6B : 0xF6F1E2, true);
  ui_text(view.doing.c_str(), &dt);
  ui_close();
  UI_ID well = ui_id("launcher_well");
  STYLE well_style;
  well_style.width = size_grow();
  well_style.height = size_fixed(8);
  ui_open(well, &well_style);
  // ui_custom needs a width in numbers, but the well's own width comes out of the layout. So the
  // last known rectangle is used, turned from pixels into UI units: 600 px at a scale of 1.5 is
  // 400. Until there is one, the width is 0.
  float r[4] = {0, 0, 0, 0};
  float well_w = ui_rect_of(well, r) ? r[2] / scale_or_one() : 0;
  // Floating over the well, so that last frame's width does not widen the
  // well it was taken from.
  STYLE over;
  over.floating = 1;
  over.layer = 0;
  ui_open(0, &over);
  ui_custom(draw_progress_well, nullptr, well_w, 8);
  ui_close();
  ui_close();
  std::string detail = detail_line();
  TEXT_STYLE detail_style = look("body", 12.5f, 0xA9AE9C, false);
  ui_text(detail.c_str(), &detail_style);
  ui_close();

  row_open(14);
  if ((view.state == "failed" || view.state == "offline") && small_button(ui_id("launcher_retry"), "Try again", false))
    actions.push_back("retry");
  if (small_button(ui_id("launcher_show_options"), view.options_shown ? "Updates" : "Options", false))
    view.options_shown = !view.options_shown;
  UI_ID play = ui_id("launcher_play");
  bool usable = play_usable();
  // The flag is set before the button is declared. The click is tested against usable as well, so
  // "play" cannot be queued in a state that does not allow it.
  ui_set_flags(play, usable ? 0 : UI_DISABLED);
  if (small_button(play, "Play / Log in", true) && usable) actions.push_back("play");
  row_close();
  ui_close();
}

}  // namespace

void set_launcher_open(bool open) { view.open = open; }
bool launcher_is_open() { return view.open; }

void set_launcher_logo(int32_t picture, float width, float height) {
  view.logo = picture;
  view.logo_w = width;
  view.logo_h = height;
}

void on_launcher_event(const char* json_text) {
  if (!json_text) return;
  json::VALUE m;
  // view is not touched until the whole text has parsed. Each kind then fills its own fields and
  // leaves the rest, so the kinds may come in any order.
  if (!json::parse(json_text, std::char_traits<char>::length(json_text), m)) return;
  std::string kind = m.text("t", "");
  if (kind == "state") {
    read_state(m);
  } else if (kind == "notes") {
    read_notes(m);
  } else if (kind == "build") {
    view.build = m.text("build", "");
  } else if (kind == "status") {
    read_world_status(m);
  } else if (kind == "hello") {
    view.keeps_passwords = m.get("keeps_passwords").truthy();
  }
}

bool pop_launcher_action(std::string& out) {
  if (actions.empty()) return false;
  out = std::move(actions.front());
  actions.pop_front();
  return true;
}

std::string format_download_size(double bytes) {
  if (!(bytes >= 0)) bytes = 0;
  char text[32];
  // Units step by 1024. A size just under a limit keeps the smaller unit: 1048575 bytes shows as
  // "1024 KB", and 1536 bytes as "2 KB".
  if (bytes >= 1073741824.0)
    std::snprintf(text, sizeof text, "%.1f GB", bytes / 1073741824.0);
  else if (bytes >= 1048576.0)
    std::snprintf(text, sizeof text, "%.1f MB", bytes / 1048576.0);
  else
    std::snprintf(text, sizeof text, "%d KB", (int)std::floor(bytes / 1024 + 0.5));
  return text;
}

std::string uptime_text(double seconds) {
  if (!(seconds == seconds)) seconds = 0;
  double h = std::trunc(seconds / 3600);
  char text[400];
  // Part units are cut off, not rounded: 7199 s is "1 hour" and 172800 s is "2 days". Days start
  // at 48 hours, so they need no singular.
  if (h >= 48) {
    std::snprintf(text, sizeof text, "%.0f days", std::trunc(h / 24));
  } else if (h >= 1) {
    std::snprintf(text, sizeof text, "%.0f %s", h, h == 1 ? "hour" : "hours");
  } else {
    double m = std::max(1.0, std::trunc(seconds / 60));
    std::snprintf(text, sizeof text, "%.0f %s", m, m == 1 ? "minute" : "minutes");
  }
  return text;
}

void draw_launcher_window(float t) {
  // The background goes first so that the page lies over it. Each ui_open below must keep its
  // ui_close, or the parts that follow end up inside an earlier one.
  draw_background(t);
  STYLE root;
  root.width = size_fixed(ui_view_width());
  root.height = size_fixed(ui_view_height());
  root.direction = 1;
  root.padding[0] = 40, root.padding[1] = 6, root.padding[2] = 40, root.padding[3] = 34;
  ui_open(ui_id("launcher"), &root);
  declare_title_bar();
  STYLE body = grow_box(0);
  body.gap = 26;
  ui_open(0, &body);
  declare_left_column();
  declare_right_column();
  ui_close();
  declare_update_strip();
  ui_close();
}

void draw_gold_vine() {
  int image = image_index("vine_gold");
  if (image < 0) return;
  float s = scale_or_one();
  float ox = 0, oy = 0;
  ui_view_origin(&ox, &oy);
  // Set in by one unit on each side, hence the 2 * s taken off the width and height.
  draw_image_frame(image, ox + s, oy + s, ui_view_width() * s - 2 * s, ui_view_height() * s - 2 * s, 64 * s, 0,
                   UI_WHITE);
}

const LAUNCHER_VIEW& launcher_view() { return view; }

void reset_launcher_view() {
  view = LAUNCHER_VIEW{};
  actions.clear();
}

}  // namespace y3d
