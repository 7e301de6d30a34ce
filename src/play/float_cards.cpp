/*
 * Keeps the places of floating cards in one text setting and draws each card's window frame, with
 * its drag bar and its button for putting it back. The setting is read into a list, changed and
 * written back whole. During a drag the place lives in state shared by all windows, and it is
 * stored only once the drag ends. Drawing handles the button and the drag before it opens any
 * element, then leaves the window open for the caller to fill.
 */
#include "play/float_cards.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/settings.h"
#include "ui/font_pack.h"
#include "ui/lists.h"
#include "ui/ui_access.h"
#include "ui/ui_frame.h"
#include "ui/widget_look.h"

namespace y3d {

namespace {

// An empty key means no drag is under way. One set of values serves all windows, so just one can
// be dragged at a time.
std::string float_drag_key;
float float_grab[2] = {0, 0};
float float_drag_pos[2] = {0, 0};

// The longest decimal number at the start of text (leading spaces skipped);
// 0 when there is none. Only digits, signs, points and exponents are
// offered, so hex, "inf" and "nan" read as 0 too.
float leading_number(const std::string& text) {
  size_t start = 0;
  while (start < text.size() && std::isspace((unsigned char)text[start])) start++;
  // strchr also matches the terminating zero of its list, so a zero byte in the text has to be
  // ruled out separately.
  size_t end = start;
  while (end < text.size() && std::strchr("+-.0123456789eE", text[end]) && text[end] != '\0') end++;
  const std::string digits = text.substr(start, end - start);
  char* stop = nullptr;
  const float x = std::strtof(digits.c_str(), &stop);
  // An unmoved stop means no number was read, as with "--5"; a number too large for a float, such
  // as "1e99", comes back infinite and reads as 0 too.
  return stop == digits.c_str() || !std::isfinite(x) ? 0.0f : x;
}

// Leaves 60 units of the view to the right of the window's corner. In a view narrower than that
// the upper limit becomes 0 rather than negative.
float clamp_x(float x) { return std::min(std::max(x, 0.0f), std::max(ui_view_width() - 60, 0.0f)); }
float clamp_y(float y) { return std::min(std::max(y, 0.0f), std::max(ui_view_height() - 40, 0.0f)); }

TEXT_STYLE look(float size, uint32_t rgb) {
  TEXT_STYLE t;
  t.font = font_index("body");
  t.size = size;
  t.colour = colour_hex(rgb, 1);
  t.wrap = 0;
  return t;
}

}  // namespace

// The form is "key:x,y" with semicolons between: "bag:10,20;map:5,0" gives two cards. A piece
// without a colon, or without a comma after it, is skipped, and the next write drops it for good.
std::vector<FLOAT_CARD> read_card_floats() {
  std::vector<FLOAT_CARD> cards;
  const std::string& text = setting_text("card_float");
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find(';', at);
    if (end == std::string::npos) end = text.size();
    const std::string piece = text.substr(at, end - at);
    at = end + 1;
    const size_t colon = piece.find(':'), comma = piece.find(',');
    if (colon == std::string::npos || comma == std::string::npos || comma < colon) continue;
    cards.push_back(FLOAT_CARD{piece.substr(0, colon), leading_number(piece.substr(colon + 1, comma - colon - 1)),
                               leading_number(piece.substr(comma + 1))});
  }
  return cards;
}

void write_card_floats(const std::vector<FLOAT_CARD>& cards) {
  std::string text;
  for (const FLOAT_CARD& c : cards) {
    char place[96];
    // Places are rounded to whole units, so 10.6 is read back as 11.
    std::snprintf(place, sizeof place, ":%.0f,%.0f", (double)c.x, (double)c.y);
    if (!text.empty()) text += ';';
    text += c.key + place;
  }
  set_setting_text("card_float", text.c_str());
}

void set_card_float(const std::string& key, float x, float y) {
  // NaN is replaced first because it fails every comparison and would pass through the clamp
  // unchanged.
  x = clamp_x(std::isnan(x) ? 0 : x);
  y = clamp_y(std::isnan(y) ? 0 : y);
  std::vector<FLOAT_CARD> cards = read_card_floats();
  bool found = false;
  for (FLOAT_CARD& c : cards)
    if (c.key == key) c.x = x, c.y = y, found = true;
  if (!found) cards.push_back(FLOAT_CARD{key, x, y});
  write_card_floats(cards);
}

// On true the window and its scrolling body are still open, and the caller must close both after
// adding the content. On false nothing was opened, so nothing may be closed.
bool draw_float_window(const FLOAT_CARD& card, const char* title) {
  const std::string& k = card.key;
  const UI_ID bar = ui_id(("hud_float_bar_" + k).c_str());
  const UI_ID back = ui_id(("hud_float_back_" + k).c_str());
  if (ui_clicked(back)) {
    std::vector<FLOAT_CARD> cards = read_card_floats();
    cards.erase(std::remove_if(cards.begin(), cards.end(), [&](const FLOAT_CARD& c) { return c.key == k; }),
                cards.end());
    write_card_floats(cards);
    if (float_drag_key == k) float_drag_key.clear();
    return false;
  }

  float x = card.x, y = card.y;
  float s = ui_scale();
  // Written this way round so that NaN is caught along with zero and negative scales before the
  // division below.
  if (!(s > 0)) s = 1;
  float ox = 0, oy = 0, px = 0, py = 0;
  ui_view_origin(&ox, &oy);
  if (ui_drag_point(bar, &px, &py)) {
    // Brings the pointer into the units of the card's place: at 300 with origin 100 and scale 2 it
    // is at 100.
    const float p[2] = {(px - ox) / s, (py - oy) / s};
    if (float_drag_key != k) {
      float_drag_key = k;
      // The first frame of a drag notes where in the window it was gripped, so the window does not
      // jump. A card at 100 gripped at 130 keeps 30, and moving to 180 puts it at 150.
      float_grab[0] = p[0] - x;
      float_grab[1] = p[1] - y;
    }
    float_drag_pos[0] = clamp_x(p[0] - float_grab[0]);
    float_drag_pos[1] = clamp_y(p[1] - float_grab[1]);
    x = float_drag_pos[0];
    y = float_drag_pos[1];
  } else if (float_drag_key == k) {
    float_drag_key.clear();
    // The drag has ended, so its last place is stored. The card passed in still holds the old
    // place, which is why x and y are taken from the drag for this frame.
    set_card_float(k, float_drag_pos[0], float_drag_pos[1]);
    x = float_drag_pos[0];
    y = float_drag_pos[1];
  }
  // A stored place may lie outside the view if that has shrunk since; this changes the drawing
  // only, not the setting.
  x = clamp_x(x);
  y = clamp_y(y);

  STYLE w;
  w.width = size_fixed(300);
  w.height = size_fit(0, 0.8f * ui_view_height());
  w.background = w.background_bottom = colour_hex(0x0B1F15, 1);
  w.radius = 10;
  w.shadow_colour = colour_hex(0x000000, 0.55f);
  w.shadow_size = 30;
  w.shadow_drop = 10;
  vine_frame(w);
  w.floating = w.float_in_view = w.over_bars = 1;
  w.offset_x = x;
  w.offset_y = y;
  w.layer = 3;
  w.role = ROLE_WINDOW;
  w.name = title;
  ui_open(ui_id(("hud_float_window_" + k).c_str()), &w);

  STYLE row;
  row.width = size_grow(1);
  row.height = size_fit();
  row.direction = 0;
  row.align_cross = 1;
  row.background = row.background_bottom = colour_hex(0x18302F, 1);
  ui_open(0, &row);
  const std::string move_name = "Move the " + std::string(title) + " window";
  STYLE handle;
  handle.width = size_grow(1);
  handle.height = size_fit();
  handle.padding[0] = 12;
  handle.padding[1] = handle.padding[3] = 6;
  handle.role = ROLE_BUTTON;
  handle.no_key_focus = 1;
  handle.name = move_name.c_str();
  // Must be opened with the same id that ui_drag_point was asked about above, or the bar would not
  // move the window; the same goes for back and its click.
  ui_open(bar, &handle);
  TEXT_STYLE t = look(12, 0xF6F1E2);
  t.letter_spacing = 0.96f;
  ui_text(upper_ascii(title), &t);
  ui_close();
  STYLE b;
  b.width = size_fit();
  b.height = size_fit();
  b.padding[0] = b.padding[2] = 8;
  b.padding[1] = b.padding[3] = 6;
  b.role = ROLE_BUTTON;
  b.name = "Put it back in the column";
  ui_open(back, &b);
  const bool lit = (ui_state(back) & (UI_HOVERED | UI_PRESSED | UI_FOCUSED)) != 0;
  const TEXT_STYLE cross = look(14, lit ? 0xF6F1E2 : 0xA9AE9C);
  ui_text("\xE2\x9C\x95", &cross);
  ui_close();
  hover_hint(back, "Put it back in the column");
  ui_close();

  STYLE body;
  body.width = size_grow(1);
  // Takes 30 units off the window's limit for the title row, but lets the body reach at least 60
  // in a low view.
  body.height = size_fit(0, std::max(0.8f * ui_view_height() - 30, 60.0f));
  body.scroll = 1;
  ui_open(ui_id(("hud_float_body_" + k).c_str()), &body);
  return true;
}

}  // namespace y3d
