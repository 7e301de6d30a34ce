/*
 * Declares the bag and paper doll page as nested boxes of an immediate UI: a block opens elements
 * with ui_open, puts text or images in them and closes them with ui_close. Blocks whose names end
 * in open leave one or more elements open, so the caller declares the contents next and then calls
 * the matching close, which ends exactly as many. Tiles share the column count, cell size and tile
 * counter that bag_grid_open sets, so they go between it and bag_group_close. Hover, press and
 * focus looks come from ui_state by id, read before the element is declared. The menu places
 * itself by rectangles that ui_rect_of already knows.
 */
#include "menus/bag_blocks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "base/text_start.h"
#include "menus/sheet_blocks.h"
#include "ui/chrome.h"
#include "ui/font_pack.h"
#include "ui/ui_access.h"
#include "ui/widget_look.h"

namespace y3d {

namespace {

// The tile grid being filled: the only state of the blocks.
int grid_columns = 1;
float grid_cell = 48;
// Tiles declared since bag_grid_open. Above zero it also means that a row element is still open
// and has to be closed.
int grid_count = 0;

inline const char* or_empty(const char* text) { return text ? text : ""; }

// The most of a thing's info the menu hands the toolkit, in bytes: pages
// more than its box can show, which ends it in "…" all the same, so that a
// frame reads no more of an info than this, however long the world made it.
constexpr size_t INFO_MOST = 16384;

// The info, or its start ended in "…" when it is longer than INFO_MOST.
const char* info_start(const char* info) {
  // Looking one byte past the limit is enough to tell a text that just fits from a longer one,
  // without walking the rest of it.
  const size_t n = strnlen(info, INFO_MOST + 1);
  if (n <= INFO_MOST) return info;
  // One string is reused for each shortened info, so the returned pointer holds only until the
  // next long info is passed in. A short info is returned as the caller's own pointer.
  static std::string* start = new std::string;
  start->assign(info, cut_at(std::string_view(info, n), INFO_MOST - UI_ELLIPSIS_BYTES));
  start->append(UI_ELLIPSIS, UI_ELLIPSIS_BYTES);
  return start->c_str();
}

// Keyboard focus counts like hover or press, so a focused element shows the same highlight.
bool lit(UI_ID id) { return ui_state(id) & (UI_HOVERED | UI_PRESSED | UI_FOCUSED); }

// The width the doll lays out in.
float doll_width() { return std::min(back_page_width(), 460.0f); }

// An atlas image as a leaf of the given size.
void atlas_image(int image, float w, float h, uint32_t tint, float alpha) {
  STYLE s;
  s.width = size_fixed(w);
  s.height = size_fixed(h);
  s.image = image;
  s.image_tint = colour_hex(tint, alpha);
  ui_open(0, &s);
  ui_close();
}

// A text floating over a corner of its parent (anchor 0 start, 2 end).
void corner_text(const char* text, const TEXT_STYLE& look, int anchor_x, int anchor_y, float dx, float dy) {
  // The pivot equals the anchor, so the text's own corner lies on the same corner of the parent
  // and the offsets move it inwards. The tile count, for example, has anchor 2, 2 with -3, -2: 3
  // in from the right edge and 2 up from the bottom.
  STYLE s;
  s.floating = 1;
  s.anchor_x = s.pivot_x = anchor_x;
  s.anchor_y = s.pivot_y = anchor_y;
  s.offset_x = dx;
  s.offset_y = dy;
  s.layer = 0;
  ui_open(0, &s);
  ui_text(text, &look);
  ui_close();
}

}  // namespace

// ---- The bag ----

void bag_group_heading(const char* text) {
  STYLE s;
  s.width = size_grow();
  // A unit in from the page's clipping edge: a first letter that reaches
  // left of its pen (the J of JUNK) is not cut.
  s.padding[0] = 1;
  s.padding[3] = 6;
  s.role = ROLE_HEADING;
  // The element's name keeps the text's own case; only the drawn text is put in capitals.
  s.name = or_empty(text);
  ui_open(0, &s);
  TEXT_STYLE t = text_look("body_bold", 11, HUE_MUTED);
  t.letter_spacing = 0.88f;
  ui_text(upper_ascii(text), &t);
  ui_close();
}

void bag_grid_open() {
  const float width = std::max(back_page_width(), 48.0f);
  // n tiles of 48 with gaps of 6 take 54n - 6, hence the 6 added before dividing. A width of 460
  // gives 466 / 54, so 8 columns.
  grid_columns = std::max((int)std::floor((6 + width) / 54), 1);
  // The width left after the gaps is shared out evenly, so the tiles fill the row: at 460 with 8
  // columns, (460 - 42) / 8 = 52.25. The lower bound on the width keeps a cell from falling below
  // 48.
  grid_cell = (width - 6.0f * (float)(grid_columns - 1)) / (float)grid_columns;
  grid_count = 0;
  STYLE s;
  s.width = size_grow();
  s.gap = 6;
  s.padding[3] = 14;
  ui_open(0, &s);
}

void bag_tile(UI_ID id, const char* name, int icon, uint32_t accent, int count, bool upgrade, bool kept, bool junk) {
  // Rows are opened on demand. With 8 columns, tiles 0, 8 and 16 each start one, and tiles 8 and
  // 16 first close the row before. The last row stays open for bag_group_close.
  if (grid_count % grid_columns == 0) {
    if (grid_count > 0) ui_close();
    STYLE row;
    row.direction = 0;
    row.gap = 6;
    ui_open(0, &row);
  }
  grid_count++;
  // Junk fades the background and the icon only; the outline and the corner marks keep their full
  // strength.
  const float alpha = junk ? 0.8f : 1;
  const bool hot = lit(id);
  STYLE s;
  s.width = size_fixed(grid_cell);
  s.height = size_fixed(grid_cell);
  s.align_main = s.align_cross = 1;
  s.radius = 10;
  s.background = colour_hex(0x0D2419, alpha);
  s.background_bottom = colour_hex(SHEET_GROUND, alpha);
  if (hot)
    outline(s, accent, 1, 2);
  else
    outline(s, SHEET_GREEN_DARK, 1, 1);
  s.role = ROLE_BUTTON;
  s.name = or_empty(name);
  ui_open(id, &s);
  if (icon >= 0) atlas_image(icon, 0.6f * grid_cell, 0.6f * grid_cell, accent, alpha);
  if (count > 1) {
    TEXT_STYLE t = text_look("body_bold", 11, HUE_INK);
    t.shadow_colour = colour_hex(0x000000, 1);
    t.shadow_offset = 1.0f / 11;
    corner_text(std::to_string(count).c_str(), t, 2, 2, -3, -2);
  }
  if (upgrade) corner_text("\xE2\x96\xB4", text_look("body", 12, SHEET_GREEN), 0, 0, 4, 2);
  if (kept) corner_text("\xE2\x98\x85", text_look("body", 10, 0xFFD36B), 2, 0, -4, 2);
  ui_close();
}

void bag_group_close() {
  // Ends the last row, which exists only if a tile was declared; an empty group has just the grid
  // element to close.
  if (grid_count > 0) ui_close();
  grid_count = 0;
  ui_close();
}

int bag_grid_columns() { return grid_columns; }
float bag_grid_cell() { return grid_cell; }

bool bag_menu_open(UI_ID menu, UI_ID anchor, const char* title, const char* info) {
  float a[4], own[4];
  // Leaves before anything is opened, so bag_menu_close belongs only after a true result;
  // otherwise it would close an element of the caller's.
  if (!ui_rect_of(anchor, a)) return false;
  float ox, oy;
  ui_view_origin(&ox, &oy);
  const float s = ui_scale(), vw = ui_view_width(), vh = ui_view_height();
  // Rectangles are scaled and count from outside the view, so the view's origin is taken off and
  // the scale divided out. With origin 0 and scale 2, an anchor at x 100, 96 wide, has its centre
  // at 74.
  const float top = (a[1] - oy) / s, bottom = (a[1] + a[3] - oy) / s, centre = (a[0] + a[2] / 2 - ox) / s;
  const bool known = ui_rect_of(menu, own);
  // Until the menu has a rectangle of its own it is centred as if it were 240 wide, the most its
  // style allows.
  const float half = known ? own[2] / s / 2 : 120;
  // The menu stays within the view, 15.5 from its edges, with its buttons
  // in sight: the info has what the title and the buttons leave it, as
  // last laid out (until then the menu's bound takes the excess from it),
  // and ends in "…" where it holds more.
  const float tallest = std::max(vh - 2 * 15.5f, 1.0f);
  float y = bottom + 6;
  // With a view 600 high, an anchor from 500 to 548 and a menu 120 high, 554 + 120 passes the
  // edge, so the menu goes to 500 - 6 - 120 = 374. It never goes higher than 15.5, even if it then
  // covers the anchor.
  if (known && y + own[3] / s > vh) y = std::max(top - 6 - own[3] / s, 15.5f);
  float x = centre - half;
  // The left margin is applied last, so it wins when the view is too narrow for both margins.
  x = std::max(std::min(x, vw - 15.5f - 2 * half), 15.5f);
  // The info box has its own id, derived from the menu's, so that its laid-out size can be looked
  // up.
  const UI_ID info_id = ui_id_mix(menu, 1);
  float info_room = tallest, info_size[2];
  // The menu's height less the info's is what the title, buttons and padding take. At scale 1,
  // with tallest 300, a menu of 260 and an info of 200 leave 60 for those and 240 for the info.
  if (known && ui_laid_out_size(info_id, info_size)) info_room = tallest - (own[3] - info_size[1]) / s;

  STYLE p;
  p.width = size_fit(160, 240);
  p.height = size_fit(0, tallest);
  p.clip = 1;
  pad(p, 8, 8, 8, 8);
  p.gap = 4;
  card_look(p);
  fill(p, HUE_CARD, 1);
  float_in_view(p, 0, 0, 5);
  p.offset_x = x;
  p.offset_y = y;
  p.role = ROLE_WINDOW;
  p.name = or_empty(title);
  ui_open(menu, &p);
  STYLE head;
  head.width = size_grow();
  pad(head, 2, 2, 2, 2);
  ui_open(0, &head);
  TEXT_STYLE t = text_look("body_bold", 14, HUE_INK);
  t.wrap = 1;
  ui_text(or_empty(title), &t);
  ui_close();
  if (info && *info) {
    TEXT_STYLE it = text_look("body", 12, HUE_MUTED);
    it.wrap = 1;
    STYLE box;
    box.width = size_grow();
    // The 8 is the box's own padding, 2 and 6, on top of one line of text.
    box.height = size_fit(0, std::max(info_room, 8 + font_line_height(it.font, it.size)));  // a line at least
    box.clip = 1;
    pad(box, 2, 2, 2, 6);
    ui_open(info_id, &box);
    ui_text(info_start(info), &it);
    ui_close();
  }
  // The menu element is still open here, so the caller's buttons land under the info.
  return true;
}

void bag_menu_close() { ui_close(); }

// ---- Recommended gear ----

void advice_card_open(const char* title) {
  // The outer box only holds the space around the card; its padding lies outside the card's
  // outline.
  STYLE outer;
  outer.width = size_grow();
  outer.padding[1] = 10;
  outer.padding[3] = 14;
  ui_open(0, &outer);
  STYLE card;
  card.width = size_grow();
  pad(card, 12, 10, 12, 10);
  outline(card, SHEET_GREEN_DEEP, 1, 1);
  card.radius = 12;
  fill(card, SHEET_GREEN_MID, 0.07f);
  ui_open(0, &card);
  STYLE heading;
  heading.width = size_grow();
  heading.padding[3] = 6;
  heading.role = ROLE_HEADING;
  heading.name = or_empty(title);
  ui_open(0, &heading);
  TEXT_STYLE t = text_look("body_bold", 11, SHEET_GREEN_MID);
  t.letter_spacing = 1.76f;
  ui_text(upper_ascii(title), &t);
  ui_close();
}

void advice_row(UI_ID id, const char* slot_name, const char* text, const char* gain) {
  STYLE row;
  row.width = size_grow();
  row.padding[1] = row.padding[3] = 4;
  row.gap = 8;
  row.direction = 0;
  row.align_cross = 1;
  ui_open(0, &row);
  // The texts and the chip share a growing, clipped box, so a long text is cut there and does not
  // run into the Equip pill.
  STYLE box;
  box.width = size_grow();
  box.direction = 0;
  box.align_cross = 1;
  box.clip = 1;
  ui_open(0, &box);
  if (slot_name && *slot_name) {
    const TEXT_STYLE st = text_look("body_bold", 14, HUE_TEXT);
    ui_text((std::string(slot_name) + ": ").c_str(), &st);
  }
  const TEXT_STYLE tt = text_look("body", 14, HUE_TEXT);
  ui_text(or_empty(text), &tt);
  STYLE spacer;
  spacer.width = size_fixed(8);
  ui_open(0, &spacer);
  ui_close();
  gain_chip(gain);
  ui_close();
  pill_button(id, "Equip", false, 13, 18, 10);
  ui_close();
}

void advice_card_close() {
  ui_close();
  ui_close();
}

// ---- The paper doll ----

void doll_open() {
  // The outer box takes the page's width and the inner one the doll's, at most 460, so a wide page
  // does not pull the slots apart.
  STYLE outer;
  outer.width = size_grow();
  outer.padding[1] = 8;
  outer.padding[3] = 14;
  ui_open(0, &outer);
  STYLE inner;
  inner.width = size_fixed(doll_width());
  inner.gap = 12;
  ui_open(0, &inner);
}

void doll_close() {
  ui_close();
  ui_close();
}

void doll_row_open() {
  STYLE s;
  s.width = size_grow();
  s.direction = 0;
  s.gap = 16;
  ui_open(0, &s);
}
void doll_row_close() { ui_close(); }

void slot_column_open() {
  STYLE s;
  s.gap = 6;
  ui_open(0, &s);
}
void slot_column_close() { ui_close(); }

void doll_figure(int image) {
  STYLE s;
  s.width = size_grow();
  s.height = size_fixed(294);
  s.align_main = s.align_cross = 1;
  s.role = ROLE_PICTURE;
  ui_open(0, &s);
  STYLE glow;
  // The glow is the wide shadow of a tiny floating square, centred by anchor and pivot 1, so it
  // takes no place beside the figure.
  glow.width = size_fixed(2);
  glow.height = size_fixed(2);
  glow.shadow_colour = colour_hex(SHEET_GREEN_MID, 0.16f);
  glow.shadow_size = 70;  // 140 across
  glow.floating = 1;
  glow.anchor_x = glow.pivot_x = glow.anchor_y = glow.pivot_y = 1;
  glow.layer = 0;
  ui_open(0, &glow);
  ui_close();
  // The figure shrinks in proportion on a narrow doll: 290 or wider gives the full 170 × 290, and
  // 205 gives k = 0.5, so 85 × 145.
  if (image >= 0) {
    // A doll narrower than 120 would give a negative size: none instead.
    const float k = std::max(0.0f, std::min(1.0f, (doll_width() - 120) / 170));
    atlas_image(image, 170 * k, 290 * k, 0xFFFFFF, 1);
  }
  ui_close();
}

void doll_band_open(float gap, float min_width) {
  STYLE outer;
  outer.width = size_grow();
  outer.direction = 0;
  outer.align_cross = 1;
  ui_open(0, &outer);
  STYLE box;
  box.gap = gap;
  // Direction 1 stacks the slots. A min_width equal to the doll's width still fits and stays a
  // row.
  box.direction = min_width > doll_width() ? 1 : 0;
  ui_open(0, &box);
}

void doll_band_close() {
  ui_close();
  ui_close();
}

void ring_column_open(const char* label) {
  STYLE column;
  column.gap = 4;
  ui_open(0, &column);
  TEXT_STYLE t = text_look("body", 11, HUE_MUTED);
  t.letter_spacing = 0.66f;
  ui_text(upper_ascii(label), &t);
  STYLE row;
  row.direction = 0;
  row.gap = 4;
  ui_open(0, &row);
}

void ring_column_close() {
  ui_close();
  ui_close();
}

void slot_button(UI_ID id, const char* label, int icon, bool filled, bool chosen, bool recommended, bool compact) {
  const float side = compact ? 34 : 44;
  // Used only for the outline of a slot that is neither lit nor chosen; a filled slot's outline is
  // solid, an empty one's fainter.
  const float alpha = filled ? 1 : 0.6f;
  STYLE s;
  s.width = size_fixed(side);
  s.height = size_fixed(side);
  s.align_main = s.align_cross = 1;
  s.radius = 8;
  if (filled)
    fill(s, 0x143424, 0.7f);
  else
    fill(s, SHEET_GROUND, 0.6f);
  if (lit(id) || chosen)
    outline(s, SHEET_GREEN, 1, 2);
  else
    outline(s, filled ? SHEET_GREEN_DEEP : SHEET_GREEN_DARK, alpha, 1);
  s.chosen = chosen;
  s.role = ROLE_BUTTON;
  s.name = or_empty(label);
  ui_open(id, &s);
  if (icon >= 0) {
    const float k = compact ? 20 : 26;
    atlas_image(icon, k, k, filled ? SHEET_GREEN : HUE_MUTED, 1);
  }
  if (recommended) corner_text("\xE2\x96\xB4", text_look("body", 11, SHEET_GREEN_MID), 2, 0, -3, 3);
  ui_close();
}

// ---- The chosen slot ----

void slot_detail_open(const char* label, const char* worn, UI_ID unequip) {
  STYLE card;
  card.width = size_grow();
  pad(card, 10, 8, 10, 8);
  fill(card, SHEET_GROUND, 0.55f);
  outline(card, SHEET_GREEN_DEEP, 1, 1);
  card.radius = 10;
  ui_open(0, &card);
  STYLE row;
  row.width = size_grow();
  row.direction = 0;
  row.gap = 8;
  row.align_cross = 1;
  ui_open(0, &row);
  TEXT_STYLE lt = text_look("body_bold", 11, SHEET_GREEN);
  lt.letter_spacing = 1.76f;
  ui_text(upper_ascii(label), &lt);
  // Only null means an empty slot; an empty string still gets the name box and the Unequip button.
  // The unequip id is not declared for an empty slot, so nothing can be clicked there.
  if (worn) {
    STYLE name_box;
    name_box.width = size_grow();
    name_box.clip = 1;
    ui_open(0, &name_box);
    const TEXT_STYLE nt = text_look("body", 14, HUE_TEXT);
    ui_text(worn, &nt);
    ui_close();
    const bool hot = lit(unequip);
    STYLE b;
    b.width = size_fixed(30);
    b.height = size_fixed(30);
    b.radius = 15;
    b.align_main = b.align_cross = 1;
    outline(b, hot ? SHEET_RED : SHEET_GREEN_DARK, 1, 1);
    b.role = ROLE_BUTTON;
    b.name = "Unequip";
    ui_open(unequip, &b);
    atlas_image(image_index("remove"), 20, 20, hot ? SHEET_RED : HUE_MUTED, 1);
    ui_close();
  } else {
    const TEXT_STYLE et = text_look("body_italic", 14, HUE_MUTED);
    ui_text("Empty", &et);
  }
  ui_close();
  // The heading row is closed by now; this column and the card around it stay open for
  // slot_detail_close.
  STYLE fits;
  fits.width = size_grow();
  ui_open(0, &fits);
}

void fit_row(UI_ID id, int icon, const char* name, const char* gain) {
  STYLE s;
  s.width = size_grow();
  pad(s, 8, 4, 8, 4);
  s.gap = 8;
  s.direction = 0;
  s.align_cross = 1;
  fill(s, 0x143424, 0.35f);
  s.radius = 8;
  if (lit(id)) outline(s, SHEET_GREEN, 1, 1);
  s.role = ROLE_BUTTON;
  s.name = or_empty(name);
  ui_open(id, &s);
  if (icon >= 0) atlas_image(icon, 20, 20, SHEET_GREEN, 1);
  // The growing name box pushes the chip to the right end and clips a long name before it.
  STYLE name_box;
  name_box.width = size_grow();
  name_box.clip = 1;
  ui_open(0, &name_box);
  const TEXT_STYLE t = text_look("body", 14, HUE_TEXT);
  ui_text(or_empty(name), &t);
  ui_close();
  if (gain && *gain) gain_chip(gain);
  ui_close();
}

void slot_detail_close() {
  ui_close();
  ui_close();
}

}  // namespace y3d
