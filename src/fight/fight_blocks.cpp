/*
 * Draws the larger pieces of the fight's screen: panels with choices, marks laid over the stage,
 * the banner, the order of turns and the unit frames. Panels come as an opener and a closer that
 * share one stack of scrolling bodies, so they must be closed in the reverse order of opening. A
 * choice grid also shares its columns and count with choice_button, which opens and closes the
 * rows as it goes. Stage marks take window positions and turn them into UI units first.
 * open_unit_frames stores the width from which draw_unit_frame derives its sizes, so it has to run
 * before it.
 */
#include "fight/fight_blocks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ui/chrome.h"
#include "ui/font_pack.h"
#include "ui/ui_input.h"
#include "ui/value_widgets.h"
#include "ui/widget_look.h"

namespace y3d {
namespace {

// Combined with a panel's id to name its scrolling body, which thus keeps the same id, and with it
// its scroll position, from frame to frame.
constexpr uint32_t DOCK_BODY = 0x51DE, CARD_BODY = 0x71B0;
// The least sizes of the unit frames' texts (a name or a title; the health
// line or a count; the BOSS or RAID tag), about their own on a view 1280
// units across: a narrower view shrinks the frames, not their texts.
constexpr float PLATE_NAME_LEAST = 12, PLATE_LINE_LEAST = 11, PLATE_TAG_LEAST = 9;

// An opener and its closer pair up through this, so callers pass nothing back.
struct BLOCKS {
  // Holds the ids of the scrolling bodies, not of the panels around them, because close_panel
  // needs the body's id for its scroll bar.
  std::vector<UI_ID> panel_stack;
  // Must never be 0: the count of choices is taken modulo this.
  int choice_columns = 1;
  // Cells placed in the open grid so far, empty fillers included; it stands still while there is
  // one column.
  int choice_count = 0;
  // True while a row of the grid is still open and so owes one more ui_close.
  bool choice_row_open = false;
  // Found once when a card or grid opens and read by each of its choices, so that they all agree
  // within a frame.
  bool pointer_in_panel = false;
  // Width of one unit frame in UI units, 0 until open_unit_frames has run.
  float frame_width = 0;
};

// One object for the whole program, made at first use and never deleted, so the state lasts
// between frames and no order of shutdown can take it away early.
BLOCKS& blocks() {
  static BLOCKS* b = new BLOCKS();
  return *b;
}

// A point of the window in UI units from the usable view's corner.
void to_units(float x, float y, float& ux, float& uy) {
  float ox = 0, oy = 0;
  ui_view_origin(&ox, &oy);
  // With a view origin of 40 and a scale of 2, a window x of 240 becomes (240 - 40) / 2 = 100
  // units.
  ux = (x - ox) / ui_scale();
  uy = (y - oy) / ui_scale();
}

void panel_look(STYLE& s, float radius) {
  card_look(s);
  s.radius = radius;
}

// Whether the pointer was inside the element's rectangle of the last frame.
bool pointer_inside(UI_ID id) {
  float r[4], px = 0, py = 0;
  if (!ui_rect_of(id, r) || !ui_pointer(&px, &py)) return false;
  // The right and lower edges do not count as inside, so two elements that touch never both claim
  // the pointer.
  return px >= r[0] && py >= r[1] && px < r[0] + r[2] && py < r[1] + r[3];
}

// Fixes the element to the view's corner plus an offset. The pivots say which of its own points
// lands there: 0 is the left or top edge, 1 the middle, 2 the right or bottom edge.
void place_at(STYLE& s, float ux, float uy, int pivot_x, int pivot_y, int layer) {
  s.floating = 1;
  s.float_in_view = 1;
  s.anchor_x = s.anchor_y = 0;
  s.pivot_x = pivot_x;
  s.pivot_y = pivot_y;
  s.offset_x = ux;
  s.offset_y = uy;
  s.layer = layer;
}

void capital_title(const char* title, const char* font, float size, uint32_t colour, float spacing) {
  TEXT_STYLE t = text_look(font, size, colour);
  t.letter_spacing = spacing;
  t.wrap = 1;
  ui_text(upper_ascii(title), &t);
}

// Leaves the body open for the caller's rows and puts its id on the stack. Together with the panel
// around it, two boxes are now open, and close_panel closes both.
void body_open(UI_ID id, float gap, float top) {
  STYLE b;
  b.width = size_grow();
  b.height = size_grow();
  b.gap = gap;
  b.padding[1] = top;
  b.scroll = 1;
  ui_open(id, &b);
  blocks().panel_stack.push_back(id);
}

void empty_cell() {
  STYLE s;
  s.width = size_grow();
  ui_open(0, &s);
  ui_close();
}

// An empty stack returns at once, so a closer without its opener does not close a box that belongs
// to somebody else.
void close_panel() {
  BLOCKS& k = blocks();
  if (k.panel_stack.empty()) return;
  UI_ID body = k.panel_stack.back();
  k.panel_stack.pop_back();
  // Has to come before the first ui_close, while the body is still open. The two closes then end
  // the body and the panel around it.
  scroll_bar(body);
  ui_close();
  ui_close();
}

void unit_text(const char* text, float size, uint32_t colour, float alpha) {
  TEXT_STYLE t = text_look("body", size, colour, alpha);
  t.shadow_colour = colour_hex(0x000000, 0.85f * alpha);
  ui_text(text, &t);
}

}  // namespace

// ---- Panels and choice grids ----

void panel_pointer_glyph(bool right) {
  // Hangs the small arrow just outside the panel's edge: a panel to the right of its point has it
  // on the left edge, pointing left, and the other way round. It must be called while the panel is
  // the open box, since it is anchored to that.
  STYLE g;
  g.floating = 1;
  g.anchor_x = right ? 0 : 2;
  g.pivot_x = right ? 2 : 0;
  g.offset_x = right ? -2.0f : 2.0f;
  g.anchor_y = g.pivot_y = 1;
  g.layer = 1;
  ui_open(0, &g);
  TEXT_STYLE t = text_look("body", 15, HUE_GOLD, 0.9f);
  ui_text(right ? "\xE2\x97\x82" : "\xE2\x96\xB8", &t);
  ui_close();
}

void open_menu_panel(UI_ID id, const char* title, const char* subtitle) {
  STYLE s;
  s.width = size_fixed(std::min(ui_view_width() - 38, 250.0f));
  // The width gives way on a small view: 280 units across leave 280 - 38 = 242, and from 288 on it
  // stays 250. The height fits the rows up to its own cap, beyond which the body scrolls.
  s.height = size_fit(0, std::min(ui_view_height() - 38, 430.0f));
  pad(s, 10, 10, 10, 10);
  s.gap = 4;
  panel_look(s, 7);
  s.role = 1;
  s.name = title;
  s.floating = 1;
  s.float_in_view = 1;
  s.anchor_x = s.pivot_x = 2;
  s.offset_x = -19;
  s.layer = 0;
  // A narrow view hangs the panel 67 units below the top; otherwise it is centred on the height of
  // the view.
  if (ui_narrow()) {
    s.anchor_y = s.pivot_y = 0;
    s.offset_y = 67;
  } else {
    s.anchor_y = s.pivot_y = 1;
  }
  ui_open(id, &s);

  STYLE h;
  h.width = size_grow();
  h.padding[0] = 6;
  h.gap = 2;
  ui_open(0, &h);
  TEXT_STYLE t = text_look("title", 17, HUE_GOLD);
  ui_text(title, &t);
  if (subtitle && *subtitle) {
    TEXT_STYLE st = text_look("mono", 11, HUE_MUTED);
    st.wrap = 1;
    ui_text(subtitle, &st);
  }
  ui_close();

  const UI_ID body = ui_part_id(id, DOCK_BODY);
  STYLE b;
  b.width = size_grow();
  b.height = size_grow();
  b.gap = 2;
  b.scroll = 1;
  // Room for the scroll bar, left only when the body has something to scroll. The extent is known
  // from an earlier layout, as this frame's rows are not there yet; half a unit of overflow is let
  // pass as rounding.
  if (ui_scroll_max_of(body) > 0.5f) b.padding[2] = 8;
  ui_open(body, &b);
  blocks().panel_stack.push_back(body);
}

void close_menu_panel() { close_panel(); }

// Opens a card beside a window point. Like the menu panel it leaves two boxes open and one id on
// the stack, so close_panel's work ends it as well.
void open_popup_card(UI_ID id, const char* title, const char* subtitle, bool right, float x, float y) {
  BLOCKS& k = blocks();
  float ux, uy;
  to_units(x, y, ux, uy);
  STYLE s;
  s.width = size_fixed(216);
  s.height = size_fit(0, std::min(ui_view_height() - 28, 380.0f));
  pad(s, 6, 8, 6, 6);
  s.gap = 2;
  panel_look(s, 12);
  s.role = 1;
  s.name = title;
  // Keeps 14 units between the point and the card's near edge, and centres the card on the point's
  // height. For a point at 300 the left edge lies at 314, or the right edge at 286 when the card
  // goes to the left.
  place_at(s, right ? ux + 14 : ux - 14, uy, right ? 0 : 2, 1, 1);
  // Sets a single column, so choice_button opens no rows of its own inside a card, whatever was
  // drawn before.
  k.choice_columns = 1;
  k.choice_count = 0;
  k.choice_row_open = false;
  k.pointer_in_panel = pointer_inside(id);
  ui_open(id, &s);
  panel_pointer_glyph(right);

  STYLE h;
  h.width = size_grow();
  pad(h, 6, 0, 0, 5);
  h.gap = 2;
  ui_open(0, &h);
  capital_title(title, "body", 12, HUE_HEADING, 1.7f);
  if (subtitle && *subtitle) {
    TEXT_STYLE st = text_look("body", 11, 0xC8EBD7, 0.6f);
    st.wrap = 1;
    ui_text(subtitle, &st);
  }
  ui_close();

  STYLE line;
  line.width = size_grow();
  line.height = size_fixed(1);
  fill(line, HUE_HEADING, 0.16f);
  ui_open(0, &line);
  ui_close();

  body_open(ui_part_id(id, CARD_BODY), 0, 3);
}

// The point is given in window coordinates and marks the middle of the lower edge, so the grid
// grows upwards from it. The width, unlike the point, is already in UI units.
void open_choice_grid(UI_ID id, const char* name, const char* heading, float x, float y, float width) {
  BLOCKS& k = blocks();
  float ux, uy;
  to_units(x, y, ux, uy);
  STYLE s;
  s.width = size_fixed(width);
  s.height = size_fit(0, std::min(ui_view_height() * 0.6f, 330.0f));
  pad(s, 12, 12, 12, 10);
  s.gap = 2;
  panel_look(s, 14);
  // It opens over the fight bar's own buttons and lists: opaque, so their
  // labels do not mix with its rows.
  s.background.a = s.background_bottom.a = 1;
  s.shadow_colour = colour_hex(0x000000, 0.7f);
  s.shadow_size = 0;
  s.shadow_drop = 6;
  s.role = 1;
  s.name = name;
  place_at(s, ux, uy, 1, 2, 6);
  k.choice_columns = ui_narrow() ? 1 : 2;
  k.choice_count = 0;
  k.choice_row_open = false;
  k.pointer_in_panel = pointer_inside(id);
  ui_open(id, &s);

  STYLE h;
  h.width = size_grow();
  pad(h, 8, 0, 0, 6);
  ui_open(0, &h);
  capital_title(heading && *heading ? heading : name, "title", 12.5f, HUE_GOLD, 2.2f);
  ui_close();

  body_open(ui_part_id(id, CARD_BODY), 2, 0);
}

// Ends the last row if it is incomplete, puts the shared state back to one column and closes the
// body and the panel. The row must be closed first, or the closes that follow would hit the wrong
// boxes.
void close_choice_grid() {
  BLOCKS& k = blocks();
  if (k.panel_stack.empty()) return;
  if (k.choice_row_open) {
    // Fills the row so that the last choice keeps its half of the width. Five choices in two
    // columns leave the count at 5; one empty cell makes it 6 and the row can close.
    while (k.choice_count % k.choice_columns != 0) {
      empty_cell();
      k.choice_count++;
    }
    ui_close();
    k.choice_row_open = false;
  }
  k.choice_columns = 1;
  k.pointer_in_panel = false;
  close_panel();
}

bool choice_button(UI_ID id, const char* label, const char* note, bool chosen, const char* description,
                   bool reachable) {
  BLOCKS& k = blocks();
  // Read before the element is opened, so the caller has to set the disabled flag before calling
  // this.
  const uint32_t flags = ui_state(id);
  const bool disabled = flags & UI_DISABLED;
  const float alpha = disabled ? 0.45f : 1.0f;
  // Focus lights a choice only while the pointer is outside the panel. Otherwise the focused row
  // and the hovered one would both be lit.
  const bool lit = !disabled && ((flags & UI_HOVERED) || ((flags & UI_FOCUSED) && !k.pointer_in_panel));
  // An even count means that a new row starts here. Its box stays open after this call, and the
  // next choice or close_choice_grid closes it.
  if (k.choice_columns >= 2 && k.choice_count % 2 == 0) {
    STYLE r;
    r.width = size_grow();
    r.direction = 0;
    r.gap = 12;
    ui_open(0, &r);
    k.choice_row_open = true;
  }
  STYLE c;
  c.width = size_grow();
  // A label with a note is taller than a row of 27: the row grows to hold both.
  c.height = size_fit(ui_narrow() ? 34 : 27);
  pad(c, 8, 0, 10, 0);
  c.direction = 0;
  c.align_cross = 1;
  c.radius = 6;
  if (lit) fill(c, HUE_ACCENT, 0.12f);
  c.role = 4;
  c.name = label;
  c.description = description ? description : note;
  c.focus_when_disabled = reachable;
  ui_open(id, &c);
  // Keeps its 22 units even without the arrow in it, so the label does not jump sideways when the
  // choice lights up.
  STYLE mark;
  mark.width = size_fixed(22);
  ui_open(0, &mark);
  if (lit) {
    TEXT_STYLE t = text_look("body", 15, HUE_GOLD);
    ui_text("\xE2\x96\xB8", &t);
  }
  ui_close();
  STYLE col;
  col.width = size_grow();
  ui_open(0, &col);
  TEXT_STYLE lt = text_look("body", 14, chosen ? HUE_GOLD : 0xECE7D8, alpha);
  ui_text(label, &lt);
  if (note && *note) {
    TEXT_STYLE nt = text_look("body", 12, HUE_MUTED, alpha);
    ui_text(note, &nt);
  }
  ui_close();
  ui_close();
  // Counts only after the cell is closed, so the ui_close below ends the row: the second choice
  // brings the count to 2 and closes the row that the first one opened.
  if (k.choice_columns >= 2) {
    k.choice_count++;
    if (k.choice_count % k.choice_columns == 0 && k.choice_row_open) {
      ui_close();
      k.choice_row_open = false;
    }
  }
  return !disabled && ui_clicked(id);
}

void panel_note(const char* text) {
  STYLE s;
  s.width = size_grow();
  pad(s, 26, 0, 0, 3);
  ui_open(0, &s);
  TEXT_STYLE t = text_look("mono", 11, HUE_MUTED);
  t.wrap = 1;
  ui_text(text, &t);
  ui_close();
}

// ---- Overlays ----

bool draw_fight_tag(UI_ID id, const char* name, bool clickable, float x, float top, float bottom, float health) {
  float ux, uy;
  to_units(x, top, ux, uy);
  // Spans from top to bottom in window coordinates, but is at least 12 units high, so a small or
  // distant figure still has a tag that can be hit.
  const float h = std::max((bottom - top) / ui_scale(), 12.0f);
  STYLE s;
  s.width = size_fixed(64);
  s.height = size_fixed(h);
  s.align_main = 1;
  s.align_cross = 1;
  place_at(s, ux, uy, 1, 0, 0);
  if (clickable) {
    s.role = 4;
    s.name = name;
    if (ui_state(id) & (UI_HOVERED | UI_FOCUSED)) {
      fill(s, HUE_ACCENT, 0.1f);
      outline(s, HUE_GOLD, 0.9f, 1.5f);
      s.radius = 6;
    }
  }
  // Without an id the tag takes part in neither hover nor clicks, and the result is then false
  // whatever the pointer does.
  ui_open(clickable ? id : 0, &s);
  STYLE m;
  m.width = size_fixed(46);
  // Above a half is green, above a quarter amber and the rest red. The limits belong to the lower
  // colour: exactly 0.5 is amber and exactly 0.25 red.
  meter(m, health > 0.5f ? 0x4FD16A : health > 0.25f ? 0xF0B43C : 0xE8473C, health);
  ui_close();
  return clickable && ui_clicked(id);
}

void draw_float_number(const char* text, uint32_t colour, const char* font, float x, float y, float alpha,
                       float size) {
  float ux, uy;
  to_units(x, y, ux, uy);
  STYLE s;
  place_at(s, ux, uy, 1, 1, 0);
  ui_open(0, &s);
  TEXT_STYLE t = text_look(font, size, colour, alpha);
  // The shadow fades along with the number; at a fixed strength it would stay behind as a dark
  // copy of it.
  t.shadow_colour = colour_hex(0x000000, 0.8f * alpha);
  t.shadow_offset = 0.1f;
  ui_text(text, &t);
  ui_close();
}

bool stage_marker(UI_ID id, const char* label, float x, float y) {
  float ux, uy;
  to_units(x, y, ux, uy);
  const bool active = ui_state(id) & (UI_HOVERED | UI_PRESSED | UI_FOCUSED);
  // The marker grows around its point, since it is placed by its middle; the spot it marks does
  // not move.
  const float d = active ? 22 : 16;
  STYLE s;
  s.width = s.height = size_fixed(d);
  fill(s, HUE_ACCENT, active ? 0.85f : 0.4f);
  outline(s, HUE_GOLD, 1, active ? 2 : 1);
  s.radius = 11;
  s.role = 4;
  s.name = label;
  place_at(s, ux, uy, 1, 1, 0);
  ui_open(id, &s);
  ui_close();
  return ui_clicked(id);
}

// An area centred on x and y, with all four measures in window coordinates. Nothing is drawn for a
// hovering pointer; only focus shows an outline, so keyboard users can see which target they are
// on.
bool stage_target_zone(UI_ID id, const char* label, float x, float y, float w, float h) {
  float ux, uy;
  to_units(x, y, ux, uy);
  STYLE s;
  s.width = size_fixed(w / ui_scale());
  s.height = size_fixed(h / ui_scale());
  s.role = 4;
  s.name = label;
  place_at(s, ux, uy, 1, 1, 0);
  if (ui_state(id) & UI_FOCUSED) {
    outline(s, HUE_GOLD, 1, 2);
    s.radius = h / ui_scale() / 2;
  }
  ui_open(id, &s);
  ui_close();
  return ui_clicked(id);
}

void screen_tint(uint32_t colour, float alpha) {
  // Written this way round so that NaN is turned away as well as zero and negative values.
  if (!(alpha > 0)) return;
  float ox = 0, oy = 0;
  ui_view_origin(&ox, &oy);
  const float k = ui_scale();
  STYLE s;
  // The usable view may be smaller than the window, so the margin is added on both sides, with 400
  // units to spare. With a view of 1000, an origin of 40 and a scale of 2 this is 1000 + 40 + 400
  // = 1440 wide, starting at -22.
  s.width = size_fixed(ui_view_width() + 2 * ox / k + 400);
  s.height = size_fixed(ui_view_height() + 2 * oy / k + 400);
  fill(s, colour, std::min(alpha, 1.0f));
  place_at(s, -ox / k - 2, -oy / k - 2, 0, 0, 2);
  ui_open(0, &s);
  ui_close();
}

// Draws a band over the full width. The value at is the share of the view's height where the
// band's middle lies, rule the share of its width that the two rules cover, and alpha fades
// everything together. Both lines and colours must hold count entries.
void fight_banner(const char* title, const char* const* lines, const uint32_t* colours, int count,
                  uint32_t accent, float at, float alpha, float size, float rule) {
  float ox = 0, oy = 0;
  ui_view_origin(&ox, &oy);
  const float k = ui_scale();
  const float band_w = ui_view_width() + 2 * ox / k;
  STYLE s;
  s.width = size_fixed(band_w);
  s.height = size_fit(0.2f * ui_view_height());
  s.gap = 6;
  // The rules lie inside the band's top and bottom edges: the band grows by
  // them and a gap, or they run through its first and last lines.
  s.padding[1] = s.padding[3] = 2 + 6;
  s.align_main = s.align_cross = 1;
  fill(s, 0x07040C, 0.6f * alpha);
  s.role = 2;
  s.name = title;
  place_at(s, -ox / k, at * ui_view_height(), 0, 1, 3);
  ui_open(0, &s);
  const float r = std::min(std::max(rule, 0.0f), 1.0f);
  // The first rule starts at the top left corner and the second at the bottom right, so they grow
  // in opposite directions as rule rises from 0 to 1.
  for (int corner = 0; corner < 2; corner++) {
    STYLE line;
    line.width = size_fixed(r * band_w);
    line.height = size_fixed(2);
    fill(line, accent, 0.9f * alpha);
    line.floating = 1;
    line.anchor_x = line.pivot_x = line.anchor_y = line.pivot_y = corner ? 2 : 0;
    line.layer = 3;
    ui_open(0, &line);
    ui_close();
  }
  TEXT_STYLE t = text_look("title", 46 * size, accent, alpha);
  t.shadow_colour = colour_hex(0x120A1C, alpha);
  t.shadow_offset = 0.05f;
  ui_text(title, &t);
  for (int i = 0; i < count; i++) {
    TEXT_STYLE lt = text_look("body", 16, colours[i], alpha);
    lt.shadow_colour = colour_hex(0x120A1C, alpha);
    lt.shadow_offset = 0.07f;
    ui_text(lines[i], &lt);
  }
  ui_close();
}

// ---- Order of turns ----

void short_turn_name(const char* name, char out[16]) {
  size_t n = std::strlen(name);
  if (n <= 9) {
    std::memcpy(out, name, n + 1);
    return;
  }
  size_t cut = 8;
  // Back to the start of the character the cut would split.
  while (cut > 0 && ((unsigned char)name[cut] & 0xC0) == 0x80) cut--;
  std::memcpy(out, name, cut);
  out[cut] = '.';
  out[cut + 1] = 0;
}

// Leaves two boxes open, the outer column and the row of faces in it. Entries and markers go into
// the row, and bold_label ends both.
void open_turn_order(UI_ID id) {
  STYLE s;
  s.gap = 4;
  s.align_main = 1;
  s.floating = 1;
  s.float_in_view = 1;
  s.anchor_x = s.pivot_x = 1;
  s.anchor_y = s.pivot_y = 0;
  s.offset_y = 6;
  s.layer = 0;
  s.role = 1;
  s.name = "The order of turns";
  ui_open(id, &s);
  STYLE r;
  r.direction = 0;
  r.gap = 7;
  ui_open(0, &r);
}

void turn_order_entry(const char* name, int32_t picture, bool foe, bool current, bool me, float u0, float v0,
                      float u1, float v1) {
  STYLE c;
  c.width = size_fixed(52);
  c.gap = 2;
  c.align_main = 1;
  c.align_cross = 2;
  c.role = 3;
  c.name = name;
  ui_open(0, &c);
  // The larger face of the current fighter still fits the fixed cell of 52, so the spacing of the
  // row stays the same as the turn moves on.
  const float s = current ? 44 : 34;
  STYLE p;
  p.width = p.height = size_fixed(s);
  p.align_main = p.align_cross = 1;
  fill(p, foe ? 0x5E1D1D : 0x1D3D5E, 1);
  // The current turn goes before my own fighter, and that before the side, so my own fighter on
  // turn shows the colour of the turn. Either of the first two also doubles the line.
  outline(p, current ? 0xFFE36A : me ? 0xFFD75A : foe ? 0xFF5446 : 0x5AAAFF, 1, (me || current) ? 2 : 1);
  p.radius = 3;
  p.clip = 1;
  ui_open(0, &p);
  // A negative picture means there is none, and the name's first letter stands in for it.
  if (picture >= 0) {
    ui_image(picture, s - 4, s - 4, u0, v0, u1, v1, UI_WHITE);
  } else {
    char first[2] = {name[0], 0};
    TEXT_STYLE t = text_look("title", 0.55f * s, HUE_INK);
    ui_text(first, &t);
  }
  ui_close();
  char shown[16];
  short_turn_name(name, shown);
  TEXT_STYLE t = text_look("body", 9.5f, me ? 0xFFD75A : foe ? 0xFFC4BC : 0xBCDCFF);
  ui_text(me ? "You" : shown, &t);
  ui_close();
}

void turn_order_marker() {
  STYLE s;
  s.width = size_fixed(2);
  s.height = size_fixed(34);
  fill(s, 0xFFE9A8, 0.55f);
  ui_open(0, &s);
  ui_close();
}

// Also the closer of open_turn_order: the first ui_close ends the row of faces, so the label lands
// below it in the column, and the last one ends the column. Calling it anywhere else would close
// boxes of the caller.
void bold_label(const char* text, uint32_t colour) {
  ui_close();
  TEXT_STYLE t = text_look("body_bold", 13, colour);
  t.shadow_colour = colour_hex(0x120A1C, 0.9f);
  t.shadow_offset = 0.08f;
  ui_text(text, &t);
  ui_close();
}

// ---- Unit frames ----

float unit_column_width() { return std::min(std::max(0.19f * ui_view_width(), 130.0f), 230.0f); }

void open_unit_frames(UI_ID id, const char* title, const char* count, bool right) {
  // The column follows the view within limits: a view of 1000 gives 190, one of 600 would give 114
  // and is raised to 130, and one of 1280 is held at 230.
  const float w = unit_column_width();
  // What is left of the column inside the body's padding of 0.025 on each side. Change one and the
  // other has to follow, or the frames no longer fit.
  blocks().frame_width = 0.95f * w;
  STYLE s;
  s.width = size_fixed(w);
  s.floating = 1;
  s.float_in_view = 1;
  s.anchor_x = s.pivot_x = right ? 2 : 0;
  s.anchor_y = s.pivot_y = 0;
  s.offset_x = right ? -8.0f : 8.0f;
  s.offset_y = 8;
  s.layer = 0;
  s.role = 1;
  s.name = title;
  ui_open(id, &s);
  STYLE h;
  h.width = size_grow();
  h.direction = 0;
  h.align_cross = 2;
  pad(h, 0.035f * w, 0.026f * w, 0.035f * w, 0.026f * w);
  ui_open(0, &h);
  unit_text(title, std::max(0.064f * w, PLATE_NAME_LEAST), 0xFFE9A8, 1);
  STYLE space;
  space.width = size_grow();
  ui_open(0, &space);
  ui_close();
  if (count) unit_text(count, std::max(0.054f * w, PLATE_LINE_LEAST), 0xB8C8E0, 1);
  ui_close();
  STYLE b;
  b.width = size_grow();
  pad(b, 0.025f * w, 0.025f * w, 0.025f * w, 0.025f * w);
  b.gap = 0.02f * w;
  ui_open(0, &b);
}

namespace {

// Stacks two gradients, the upper over 55% of the height and the lower over the rest. Both use the
// middle colour where they meet, so no seam shows.
void gradient_box(SIZING width, const uint32_t colours[3], float height, float alpha) {
  STYLE s;
  s.width = width;
  s.height = size_fixed(height);
  s.clip = 1;
  ui_open(0, &s);
  STYLE top;
  top.width = size_grow();
  top.height = size_fixed(0.55f * height);
  top.background = colour_hex(colours[0], alpha);
  top.background_bottom = colour_hex(colours[1], alpha);
  ui_open(0, &top);
  ui_close();
  STYLE low;
  low.width = size_grow();
  // Taken as the remainder, so that the two parts add up to the height: for 3 units, 1.65 and
  // 1.35.
  low.height = size_fixed(height - 0.55f * height);
  low.background = colour_hex(colours[1], alpha);
  low.background_bottom = colour_hex(colours[2], alpha);
  ui_open(0, &low);
  ui_close();
  ui_close();
}

}  // namespace

void gradient_bar(float width, const uint32_t colours[3], float height, float alpha) {
  gradient_box(size_fixed(width), colours, height, alpha);
}

namespace {

// A text's width and line height as the layout gives them, in UI units.
float text_units_wide(int font, const char* text, float size, float spacing) {
  const float s = ui_scale() > 0 ? ui_scale() : 1;
  // Measures at the real pixel size, rounds up to a whole pixel and goes back to units. At a scale
  // of 2 a width of 61.3 pixels becomes 62, which is 31 units; without the rounding a text could
  // come out slightly wider than the room kept for it.
  return std::ceil(measure_text_n(font, text, std::strlen(text), size * s, spacing * s)) / s;
}
float line_units(int font, float size) {
  const float s = ui_scale() > 0 ? ui_scale() : 1;
  return std::ceil(font_line_height(font, size * s)) / s;
}

}  // namespace

// Draws one fighter's frame and closes every box it opens. The two boxes and the height are
// measured on a plate 208 wide and scaled to the frame. Here sub is the health line, and a
// negative spirit or stamina means that the fighter has no such bar.
void draw_unit_frame(const char* name, const char* sub, const PLATE_PICTURE& plate, const float text_box[4],
                     const float health_box[4], bool down, float height, float health, float spirit, float stamina,
                     bool current, bool dimmed, const char* tag) {
  static const uint32_t low[3] = {0xFF8A80, 0xD02A2A, 0x7A1010}, middle[3] = {0xFFE9A0, 0xE8B23C, 0x8A6418},
                        high[3] = {0xA8F7C0, 0x3CCF74, 0x1B7D44}, spirit_hues[3] = {0xB8DCFF, 0x4A8EE0, 0x22508A},
                        stamina_hues[3] = {0xFFF7A0, 0xF2D81E, 0xA08A08};
  const float fw = blocks().frame_width;
  const float k = fw / 208;
  const float a = dimmed ? 0.5f : 1.0f;
  const int body = font_index("body");
  // For a frame of 218.5 the name comes to 12.2 and the health line to 10.8, which is raised to
  // 11. On narrower frames both soon rest on their least sizes.
  const float t = std::max(0.056f * fw, PLATE_NAME_LEAST);
  const float st = std::max(0.88f * t, PLATE_LINE_LEAST);
  const float unit = fw / 0.95f;
  const float tag_size = std::max(0.038f * unit, PLATE_TAG_LEAST);

  // The texts never lie on a bar: the name (and its tag) stands above the
  // health bar, raised from the plate's text box when that box reaches the
  // bar, and the health figure beside the bar, which gives up the room it
  // needs. A plate too small for that grows below.
  const float name_x = (4 + text_box[0]) * k;
  const float name_h = line_units(body, t);
  const float bar_x = health_box[0] * k;
  // The box edges are both inclusive, hence the 1: from 20 to 119 is a width of 100.
  const float slot_w = (health_box[2] - health_box[0] + 1) * k, track_h = (health_box[3] - health_box[1] + 1) * k;
  // With a factor of 1, a line of 15 and the bar at 22, a text box at 10 is raised to 6. With the
  // bar at 12 the name would start at -4, so it is held at 0 and the next line moves the bar down
  // to 16 instead.
  const float name_y = std::max(std::min(text_box[1] * k, health_box[1] * k - name_h - 1), 0.0f);
  const float bar_y = std::max(health_box[1] * k, name_y + name_h + 1);
  const float value_w = text_units_wide(body, sub, st, 0), value_h = line_units(body, st);
  const float value_gap = 4;
  // The bar takes what remains after the figure, its gap and a margin of 2% of the frame, and
  // never more than its slot. A very long figure can shrink it to nothing but not below zero.
  const float track_w = std::max(std::min(slot_w, fw - 0.02f * fw - value_gap - value_w - bar_x), 0.0f);
  const float value_y = bar_y + track_h / 2 - value_h / 2;
  const float box_h = std::max({height * k, bar_y + track_h, value_y + value_h});

  STYLE f;
  f.width = size_fixed(fw);
  f.gap = 1;
  f.role = 3;
  f.name = name;
  f.description = sub;
  ui_open(0, &f);
  STYLE box;
  box.width = size_fixed(fw);
  box.height = size_fixed(box_h);
  if (current) {
    outline(box, 0xFFE36A, 0.9f * a, 1.5f);
    box.radius = 3;
  }
  ui_open(0, &box);

  STYLE track;
  track.width = size_fixed(track_w);
  track.height = size_fixed(track_h);
  fill(track, 0x0C1210, a);
  track.floating = 1;
  track.offset_x = bar_x;
  track.offset_y = bar_y;
  track.layer = 0;
  ui_open(0, &track);
  const float hr = std::min(std::max(health, 0.0f), 1.0f);
  // A fighter who is down gets the low colours whatever the ratio says. Otherwise they apply below
  // 0.3 and the middle ones below 0.6, limits that differ from those in draw_fight_tag.
  gradient_bar(hr * track_w, down || health < 0.3f ? low : health < 0.6f ? middle : high, track_h, a);
  ui_close();

  // Opened after the bar, so the plate's picture lies over it, and before the texts, which must
  // stay readable on top. Without a picture the bar and texts keep their places.
  if (plate.picture >= 0) {
    STYLE over;
    over.floating = 1;
    over.layer = 0;
    ui_open(0, &over);
    ui_image(plate.picture, fw, height * k, plate.uv[0], plate.uv[1], plate.uv[2], plate.uv[3],
             colour_hex(0xFFFFFF, a));
    ui_close();
  }

  STYLE name_row;
  name_row.floating = 1;
  name_row.offset_x = name_x;
  name_row.offset_y = name_y;
  name_row.height = size_fixed(name_h);
  name_row.direction = 0;
  name_row.gap = 0.025f * fw;
  name_row.align_cross = 1;
  name_row.layer = 0;
  ui_open(0, &name_row);
  TEXT_STYLE nt = text_look("body", t, 0xE8F4FF, a);
  nt.shadow_colour = colour_hex(0x000000, 0.8f * a);
  nt.shadow_offset = 0.06f;
  ui_text(name, &nt);
  if (tag && *tag) {
    // Any tag other than "RAID" gets the amber look. The tag keeps its full strength on a dimmed
    // frame.
    const bool raid = std::strcmp(tag, "RAID") == 0;
    STYLE b;
    pad(b, 0.012f * unit, 0, 0.012f * unit, 0);
    b.radius = 3;
    fill(b, raid ? 0xC0303A : 0xFFB020, 1);
    ui_open(0, &b);
    TEXT_STYLE tt = text_look("body", tag_size, raid ? 0xFFF0E8 : 0x1A1206);
    tt.letter_spacing = 0.06f * tt.size;
    ui_text(tag, &tt);
    ui_close();
  }
  ui_close();

  STYLE value;
  value.floating = 1;
  value.offset_x = bar_x + track_w + value_gap;
  value.offset_y = value_y;
  value.layer = 0;
  ui_open(0, &value);
  TEXT_STYLE vt = text_look("body", st, down ? 0xFFE0D8 : 0x9AF0A8, a);
  vt.shadow_colour = nt.shadow_colour;
  vt.shadow_offset = 0.06f;
  ui_text(sub, &vt);
  ui_close();
  ui_close();

  if (spirit >= 0 || stamina >= 0) {
    STYLE row;
    // The left padding takes up bar_x again, so the small bars run exactly below the health bar
    // and share its width. If only one of them is present it fills the whole row.
    row.width = size_fixed(bar_x + track_w);
    row.padding[0] = bar_x;
    row.direction = 0;
    row.gap = 3;
    ui_open(0, &row);
    const float ratios[2] = {spirit, stamina};
    const uint32_t* hues[2] = {spirit_hues, stamina_hues};
    for (int i = 0; i < 2; i++) {
      if (ratios[i] < 0) continue;
      const float r = std::min(ratios[i], 1.0f);
      STYLE bar;
      bar.width = size_grow();
      bar.height = size_fixed(3);
      bar.direction = 0;
      bar.radius = 2;
      bar.clip = 1;
      fill(bar, 0x040E09, 0.92f * a);
      ui_open(0, &bar);
      // The filled and the empty part share the width by weight: a ratio of 0.25 gives 0.25 to
      // 0.75. The least weight of 0.001 keeps either from reaching zero at an empty or a full bar.
      gradient_box(size_grow(std::max(r, 0.001f)), hues[i], 3, a);
      STYLE empty;
      empty.width = size_grow(std::max(1 - r, 0.001f));
      ui_open(0, &empty);
      ui_close();
      ui_close();
    }
    ui_close();
  }
  ui_close();
}

// Ends the body and then the column that open_unit_frames left open.
void close_unit_frames() {
  ui_close();
  ui_close();
}

}  // namespace y3d
