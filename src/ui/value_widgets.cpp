/*
 * Builds a set of interactive and read-only widgets in immediate style: a call opens its elements,
 * fills them, closes them in reverse order and then, for the interactive ones, reads the input for
 * the same id. Current values come in as arguments and a change goes back as the return value or
 * through a pointer, so the caller has to store it and pass it in again next frame. Sizes are in
 * unscaled units, and measured screen sizes are divided by the UI scale before use. Tab strips and
 * chip rows are split into an open and a close call, with their entries declared between the two.
 */
#include "ui/value_widgets.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "ui/font_pack.h"
#include "ui/ui_access.h"
#include "ui/ui_input.h"
#include "ui/ui_marks.h"
#include "ui/widget_look.h"
#include "ui/widgets.h"

namespace y3d {

namespace {

// Direction of the strip opened last, written by tabs_open and read by tab to choose its width.
// Opening a second strip before the first one's tabs are all declared would change the width of
// those remaining.
bool vertical_tabs = true;

inline float clamp01(float f) { return f > 0 ? (f < 1 ? f : 1) : 0; }  // NaN reads as 0

// Works on a style still being filled, so it has to run before that style goes to ui_open. It
// replaces the outline and radius set earlier, and without focus it leaves both alone.
void focus_border(STYLE& s, UI_ID id) {
  if (!(ui_state(id) & UI_FOCUSED)) return;
  outline(s, HUE_ACCENT, 0.5f, 1);
  s.radius = 8;
}

void spacer_across(float weight) {
  STYLE s;
  s.width = size_grow(weight);
  ui_open(0, &s);
  ui_close();
}

// A box at least width wide, as wide as its text, whose text stands at its
// end: a long value ("0.25 seconds") takes room from the track, never
// runs out of the row.
void value_box(float width, const char* text, const TEXT_STYLE& look) {
  STYLE s;
  s.width = size_fit(width);
  s.align_cross = 2;
  ui_open(0, &s);
  ui_text(text ? text : "", &look);
  ui_close();
}

}  // namespace

// ---- Choices ----

namespace {

// Used both to add up the widths that decide on stacking and to lay the segments out. A number
// changed in only one of those places would make rows stack too early or too late.
constexpr float SEGMENT_PAD = 10, CHOICE_GAP = 8, CHOICE_PAD = 8;

// Width on one unwrapped line, rounded up so that the sums built on it do not fall short of the
// text; null counts as 0.
float text_width(const char* text, const TEXT_STYLE& look) {
  return text ? std::ceil(measure_text_n(look.font, text, std::strlen(text), look.size, look.letter_spacing)) : 0;
}

// One option's segment; a segment wider than its line grows across it and
// wraps its text. As an item it is a radio button, chosen while current.
void choice_segment(UI_ID segment, const char* text, bool is_current, bool alone_and_wide, bool as_item) {
  STYLE seg;
  if (as_item) {
    seg.role = ROLE_OPTION;
    seg.name = text;
    seg.chosen = is_current;
  }
  // A segment with a line to itself treats 26 as its least height, so wrapped text can make it
  // taller; the others stay at exactly 26.
  seg.height = alone_and_wide ? size_fit(26) : size_fixed(26);
  if (alone_and_wide) {
    seg.width = size_grow();
    seg.padding[1] = seg.padding[3] = 4;
  }
  seg.padding[0] = seg.padding[2] = SEGMENT_PAD;
  seg.align_main = seg.align_cross = 1;
  seg.radius = 6;
  if (is_current) {
    fill(seg, HUE_ACCENT, 0.12f);
    outline(seg, HUE_ACCENT, 0.35f, 1);
  } else {
    outline(seg, HUE_GREEN, 1, 1);
  }
  ui_open(segment, &seg);
  TEXT_STYLE t = text_look("title", 13, is_current ? HUE_GOLD : HUE_MUTED);
  t.wrap = alone_and_wide;
  t.align = 1;
  ui_text(text ? text : "", &t);
  ui_close();
}

// options_as_items: each option stands as an item of its own; an On/Off
// switch is one check box and has none.
int segmented_choice(UI_ID id, const char* label, const char* const* options, int count, int current,
                     bool options_as_items) {
  const bool narrow = ui_narrow();
  // Guards the read of options[current] for the description; an index out of range leaves the row
  // without one and no segment drawn as current.
  const bool valid = count > 0 && current >= 0 && current < count;
  const TEXT_STYLE lt = text_look("body", 14, HUE_TEXT), st = text_look("title", 13, HUE_MUTED);
  // The segments stand beside the label while the row has room for them
  // all and the whole label; else the label goes above them and they wrap
  // onto as many lines as they need. The room is the row's width in the
  // last frame: the row clips, so that width is what its parent gives it.
  float room[2] = {0, 0};
  // Screen size back to units, less the padding at both ends: 632 at scale 2 gives 316 - 16 = 300.
  // Before the row has a laid-out size this is 0, which means unknown and keeps the row unstacked.
  const float width = ui_laid_out_size(id, room) ? room[0] / ui_scale() - 2 * CHOICE_PAD : 0;
  float wide = text_width(label, lt);
  for (int i = 0; i < count; i++) wide += CHOICE_GAP + text_width(options[i], st) + 2 * SEGMENT_PAD;
  // With a label of 80 and options of 30 and 40, the need is 80 + (8 + 30 + 20) + (8 + 40 + 20) =
  // 206, so a width of 205 stacks and 206 does not. The half unit absorbs rounding.
  const bool stacked = width > 0 && wide > width + 0.5f;
  STYLE s;
  s.width = size_grow();
  s.height = size_fit(narrow ? 40 : 34);
  s.padding[0] = s.padding[2] = CHOICE_PAD;
  s.direction = stacked ? 1 : 0;
  if (stacked) s.padding[1] = s.padding[3] = 6;
  s.gap = stacked ? 6 : CHOICE_GAP;
  s.align_cross = stacked ? 0 : 1;
  s.clip = 1;
  s.role = ROLE_SWITCH;
  s.name = label;
  s.description = valid ? options[current] : nullptr;
  // A row of two options counts as switched on while the first is current, which is why
  // on_off_choice has to list "On" first.
  s.chosen = count == 2 && current == 0;
  focus_border(s, id);
  ui_open(id, &s);
  if (options_as_items && count > 0) ui_mark_options(id);
  STYLE label_box;
  label_box.width = size_grow();
  label_box.clip = !stacked;
  ui_open(0, &label_box);
  TEXT_STYLE wrapped = lt;
  wrapped.wrap = stacked;
  ui_text(label ? label : "", &wrapped);
  ui_close();
  // The row is already open and must be closed before leaving. Returning here also keeps the
  // modulo by count further down from dividing by zero.
  if (count <= 0) {
    ui_close();
    return -1;
  }
  int picked = -1;
  float line = 0;  // the width taken on the open line of segments; 0: none open
  for (int i = 0; i < count; i++) {
    // Derived from the index, so a segment keeps its id from frame to frame as long as its option
    // keeps its place in the list.
    const UI_ID segment = ui_id_mix(id, (uint32_t)i);
    const float w = text_width(options[i], st) + 2 * SEGMENT_PAD;
    if (stacked) {
      // Starts a new line when the next segment would overrun. With width 200 and segments of 90,
      // 80 and 70, the first two take 90 + 8 + 80 = 178; adding 8 + 70 makes 256, so the third
      // begins a line of its own.
      if (line > 0 && line + CHOICE_GAP + w > width + 0.5f) {
        ui_close();
        line = 0;
      }
      // Zero can stand for "no open line" because a segment is at least its two paddings, 20
      // units, wide.
      if (line == 0) {
        STYLE row;
        row.width = size_grow();
        row.direction = 0;
        row.gap = CHOICE_GAP;
        ui_open(0, &row);
        line = w;
      } else {
        line += CHOICE_GAP + w;
      }
    }
    choice_segment(segment, options[i], i == current, stacked && w > width + 0.5f, options_as_items);
    // The loop runs on after a match, since the remaining segments still have to be declared for
    // this frame.
    if (ui_clicked_within(id, segment)) picked = i;  // the last match wins
  }
  // Closes the last line of segments, which the wrapping step leaves open; it has to go before the
  // row itself.
  if (stacked && line > 0) ui_close();
  ui_close();
  // Keys count only when no segment was clicked. They move one place whatever the size of the
  // arrow step, and wrap: with three options, forward from 2 gives 0 and back from 0 gives 2.
  if (picked < 0) {
    bool clicked = false;
    const bool by_key = ui_clicked_by_key(id, &clicked);
    const int step = ui_arrow_step(id);
    if (by_key || step > 0)
      picked = (current + 1) % count;
    else if (step < 0)
      picked = (count + current - 1) % count;
  }
  // A current index out of range wraps like any other.
  if (picked >= 0) picked = ((picked % count) + count) % count;
  // Picking the current option again reports -1, so a result of 0 or more is a real change.
  return picked >= 0 && picked != current ? picked : -1;
}

}  // namespace

int choice(UI_ID id, const char* label, const char* const* options, int count, int current) {
  return segmented_choice(id, label, options, count, current, true);
}

// Returns true when the switch was flipped, not its new state; the caller inverts its own value.
bool on_off_choice(UI_ID id, const char* label, bool on) {
  static const char* const options[] = {"On", "Off"};
  return segmented_choice(id, label, options, 2, on ? 0 : 1, false) >= 0;
}

// ---- Slider ----

bool slider(UI_ID id, const char* label, const char* value, float* out, float fraction, const ACCESS_RANGE* range) {
  // Works on a copy, so the caller's range stays as it was. A step of 0 becomes a twentieth of the
  // span, matching the 0.05 that an arrow key moves below: a range of 0 to 200 gets a step of 10.
  if (range) {
    ACCESS_RANGE r = *range;
    if (r.step == 0) r.step = 0.05 * (r.maximum - r.minimum);
    ui_mark_range(id, r);
  }
  const bool narrow = ui_narrow();
  // The clamped value drives the drawing and the arrow keys, while the raw fraction is kept for
  // the comparison at the end.
  const float f = clamp01(fraction);
  const UI_ID track = ui_id_mix(id, 0);
  STYLE s;
  s.width = size_grow();
  s.height = size_fit(narrow ? 40 : 34);
  s.padding[0] = s.padding[2] = 8;
  // A narrow view puts the label and value on one line with the track below; otherwise label,
  // track and value share a single row.
  if (narrow) {
    s.direction = 1;
    s.gap = 6;
    s.align_main = 1;
  } else {
    s.direction = 0;
    s.gap = 10;
    s.align_cross = 1;
  }
  s.role = ROLE_SLIDER;
  s.name = label;
  s.description = value;
  focus_border(s, id);
  ui_open(id, &s);
  const TEXT_STYLE lt = text_look("body", 14, HUE_TEXT), vt = text_look("mono", 12, HUE_GOLD);
  if (!narrow) {
    STYLE label_box;
    label_box.width = size_percent(0.4f);
    ui_open(0, &label_box);
    TEXT_STYLE wrapped = lt;
    wrapped.wrap = 1;  // a long label takes a second line, never the track's room
    ui_text(label ? label : "", &wrapped);
    ui_close();
  } else {
    STYLE row;
    row.width = size_grow();
    row.direction = 0;
    row.gap = 10;
    row.align_cross = 1;
    ui_open(0, &row);
    STYLE label_box;
    label_box.width = size_grow();
    label_box.clip = 1;
    ui_open(0, &label_box);
    ui_text(label ? label : "", &lt);
    ui_close();
    ui_text(value ? value : "", &vt);
    ui_close();
  }
  STYLE t;
  t.width = size_grow();
  t.height = size_fixed(14);
  t.direction = 0;
  t.align_cross = 1;
  ui_open(track, &t);
  STYLE bar;
  // Floating takes the bar out of the row's flow, so it lies along the whole track while the
  // spacers and knob are placed as if it were absent. Anchor and pivot 1 centre it vertically.
  bar.floating = 1;
  bar.layer = 0;
  bar.anchor_y = bar.pivot_y = 1;
  bar.width = size_percent(1);
  meter(bar, HUE_GOLD, f);
  // The two spacers share what the knob leaves, so it stays inside the track: with a track of 214
  // and f = 0.25, 200 units remain, the left spacer takes 50 and the knob's centre is at 57. The
  // floor keeps both weights above zero at the ends.
  spacer_across(std::max(f, 0.001f));
  STYLE knob;
  knob.width = size_fixed(14);
  knob.height = size_fixed(14);
  fill(knob, HUE_CARD, 1);
  outline(knob, HUE_GOLD, 1, 1.5f);
  knob.radius = 7;
  ui_open(0, &knob);
  ui_close();
  spacer_across(std::max(1 - f, 0.001f));
  ui_close();
  if (!narrow) value_box(52, value, vt);
  ui_close();

  float next;
  // A drag takes precedence; arrow keys are asked only when there is none, and without either the
  // call returns false and leaves out untouched.
  if (!ui_drag_fraction(id, track, &next)) {
    const int step = ui_arrow_step(id);
    if (!step) return false;
    next = clamp01(f + 0.05f * (float)step);
  }
  // Compared with the raw fraction, so at exactly 1 a further step up reports nothing, while an
  // incoming 1.2 is reported as a change to 1.
  if (next == fraction) return false;
  if (out) *out = next;
  return true;
}

// ---- Meters ----

void meter(STYLE style, uint32_t colour, float fraction) {
  const float f = clamp01(fraction);
  // The style is the caller's by value: its width and placement are kept, while height, direction,
  // background, border width and radius are overwritten here.
  style.height = size_fixed(5);
  style.direction = 0;
  fill(style, 0x000000, 0.45f);
  style.border_width = 0;
  style.radius = 3;
  ui_open(0, &style);
  // Filled and empty parts grow by weight, 0.3 against 0.7 for a fraction of 0.3. A part with no
  // share is left out, so a full or empty meter has a single child.
  if (f > 0) {
    STYLE bar;
    bar.width = size_grow(f);
    bar.height = size_grow();
    fill(bar, colour, 1);
    bar.radius = 3;
    ui_open(0, &bar);
    ui_close();
  }
  if (f < 1) spacer_across(1 - f);
  ui_close();
}

void meter_row(UI_ID id, const char* label, uint32_t colour, const char* value, float fraction) {
  STYLE s;
  s.width = size_grow();
  s.direction = 0;
  s.gap = 8;
  s.align_cross = 1;
  s.role = ROLE_METER;
  s.name = label;
  s.description = value;
  ui_open(id, &s);
  const TEXT_STYLE look = text_look("mono", 11, HUE_MUTED);
  STYLE label_box;
  // The fixed label width, with the least width of the value box, lines up the bars of rows
  // stacked together until a value needs more than 64 units.
  label_box.width = size_fixed(70);
  ui_open(0, &label_box);
  ui_text(label ? label : "", &look);
  ui_close();
  STYLE bar;
  bar.width = size_grow();
  meter(bar, colour, fraction);
  value_box(64, value, look);
  ui_close();
}

void member_card(UI_ID id, const char* name, const char* second_line, int image, bool chosen,
                 const char* const values[3], const float fractions[3]) {
  // Same order as values and fractions, which need three entries each when given. Either array may
  // be null: the meters then stand empty or the value texts blank.
  static const char* const labels[3] = {"HP", "SP", "ST"};
  static const uint32_t colours[3] = {0xC9463C, 0x6FB6FF, 0xD8C06A};
  STYLE card;
  card.width = size_grow();
  pad(card, 8, 6, 8, 6);
  card.direction = 0;
  card.gap = 10;
  card.align_cross = 1;
  card.role = ROLE_ITEM;
  card.name = name;
  if (chosen) {
    fill(card, HUE_ACCENT, 0.12f);
    outline(card, HUE_ACCENT, 0.3f, 1);
    card.radius = 12;
  }
  ui_open(id, &card);

  STYLE portrait;
  portrait.width = size_fixed(46);
  portrait.height = size_fixed(46);
  pad(portrait, 1, 1, 1, 1);
  portrait.align_main = portrait.align_cross = 1;
  portrait.background = colour_hex(0x1F4A35, 1);
  portrait.background_bottom = colour_hex(0x0D2419, 1);
  outline(portrait, HUE_ACCENT, 0.35f, 1);
  // Half of 46, which makes the square a circle.
  portrait.radius = 23;
  portrait.role = ROLE_PICTURE;
  ui_open(0, &portrait);
  // Image 0 is a real image; only a negative number falls back to the initial.
  if (image >= 0) {
    STYLE picture;
    picture.width = size_grow();
    picture.height = size_grow();
    picture.image = image;
    ui_open(0, &picture);
    ui_close();
  } else {
    // The whole first character, so that a name starting beyond ASCII
    // shows its letter rather than a broken byte.
    char initial[5] = "?";
    if (name && *name) {
      // UTF-8 continuation bytes have the form 10xxxxxx, so a two-byte letter such as C3 89 gives
      // n = 2. The terminator fails the test and ends the loop in a short name, and the limit of 4
      // leaves room in initial for the closing zero.
      size_t n = 1;
      while (n < 4 && ((unsigned char)name[n] & 0xC0) == 0x80) n++;
      std::copy(name, name + n, initial);
      initial[n] = 0;
    }
    TEXT_STYLE t = text_look("title", 18, HUE_INK);
    ui_text(initial, &t);
  }
  ui_close();

  STYLE column;
  column.width = size_grow();
  column.gap = 1;
  ui_open(0, &column);
  STYLE head;
  head.width = size_grow();
  head.padding[3] = 3;
  head.direction = 0;
  head.gap = 8;
  head.align_cross = 2;
  ui_open(0, &head);
  // Where the row lacks room, the second line (a role from the world) gives
  // way first, down to SECOND_KEEP units, and the name keeps NAME_KEEP of
  // itself: a long role covered the name.
  constexpr float NAME_KEEP = 120, SECOND_KEEP = 200;
  const TEXT_STYLE nt = text_look("title", 16, HUE_INK);
  STYLE name_box;
  // The least width is the name's own when that is shorter: a name of 80 units keeps 80, one of
  // 300 keeps 120 and is clipped if no more room is left.
  name_box.width = size_grow(1, std::min(line_units(name, nt), NAME_KEEP));
  name_box.clip = 1;
  ui_open(0, &name_box);
  ui_text(name ? name : "", &nt);
  ui_close();
  const TEXT_STYLE st = text_look("mono", 11, HUE_MUTED);
  kept_line(second_line, st, SECOND_KEEP);
  ui_close();
  const TEXT_STYLE small = text_look("mono", 10, HUE_MUTED);
  for (int i = 0; i < 3; i++) {
    STYLE line;
    line.width = size_grow();
    line.direction = 0;
    line.gap = 6;
    line.align_cross = 1;
    ui_open(0, &line);
    STYLE label_box;
    label_box.width = size_fixed(22);
    ui_open(0, &label_box);
    ui_text(labels[i], &small);
    ui_close();
    STYLE bar;
    bar.width = size_grow();
    meter(bar, colours[i], fractions ? fractions[i] : 0);
    value_box(38, values ? values[i] : nullptr, small);
    ui_close();
  }
  ui_close();
  ui_close();
}

// ---- Tabs ----

void tabs_open(UI_ID id, bool vertical) {
  // Stored before any tab is declared, because tab takes no direction of its own. The strip stays
  // open until tabs_close.
  vertical_tabs = vertical;
  STYLE s;
  if (vertical) {
    s.width = size_fixed(150);
    s.gap = 1;
  } else {
    s.width = size_grow();
    // A clipping strip may shrink to nothing in a crowded column; one
    // tab's height keeps it readable.
    s.height = size_fit(ui_narrow() ? 34 : 29);
    s.direction = 0;
    s.gap = 4;
    s.clip = 1;
  }
  s.role = ROLE_LIST;
  s.name = "Tabs";
  ui_open(id, &s);
}

bool tab(UI_ID id, const char* label, bool chosen) {
  const uint32_t state = ui_state(id);
  STYLE s;
  s.width = vertical_tabs ? size_grow() : size_fit();
  // The same heights as the least height of a horizontal strip in tabs_open; change them together
  // or the strip may clip its tabs.
  s.height = size_fixed(ui_narrow() ? 34 : 29);
  s.padding[0] = s.padding[2] = 10;
  s.direction = 0;
  s.align_cross = 1;
  s.role = ROLE_TAB;
  s.name = label;
  s.chosen = chosen;
  if (chosen) {
    fill(s, HUE_ACCENT, 0.12f);
    s.radius = 8;
  }
  focus_border(s, id);
  ui_open(id, &s);
  // The whole "or" is the condition: a chosen, hovered or pressed tab is gold, and the rest use
  // ink.
  TEXT_STYLE t = text_look("title", 16, chosen || (state & (UI_HOVERED | UI_PRESSED)) ? HUE_GOLD : HUE_INK);
  t.letter_spacing = 0.32f;
  ui_text(label ? label : "", &t);
  ui_close();
  return ui_clicked(id);
}

void tabs_close() { ui_close(); }

// ---- Hint bubble ----

void tooltip(UI_ID id, const char* text) {
  float r[4];
  // Without a known rectangle for the element there is nothing to hang the bubble on, so none is
  // drawn.
  if (!ui_rect_of(id, r)) return;
  float ox, oy;
  ui_view_origin(&ox, &oy);
  const float s = ui_scale();
  STYLE b;
  b.width = size_fit(0, 240);
  pad(b, 13, 9, 13, 9);
  card_look(b);
  b.frame_corner = 16;
  b.frame_outset = 5;
  b.floating = 1;
  b.float_in_view = 1;
  b.layer = 3;
  b.pivot_x = 1;  // its top centre
  // From screen to view units: the middle of the element's lower edge, then 11 units down. A
  // rectangle at 100, 40 sized 60 by 20, with origin 0 and scale 2, gives x = 130 / 2 = 65 and y =
  // 60 / 2 + 11 = 41.
  b.offset_x = (r[0] + r[2] / 2 - ox) / s;
  b.offset_y = (r[1] + r[3] - oy) / s + 11;
  b.role = ROLE_TOOL_TIP;
  b.name = text;
  ui_open(0, &b);
  TEXT_STYLE t = text_look("body", 13, HUE_TEXT);
  t.wrap = 1;
  ui_text(text ? text : "", &t);
  ui_close();
}

// ---- Filter chips ----

void chip_row_open() {
  // Left open on return; the chips declared next become its children until chip_row_close.
  STYLE s;
  s.width = size_grow();
  s.padding[3] = 6;
  s.direction = 0;
  s.gap = 4;
  ui_open(0, &s);
}

// Returns true on a click and does not flip on itself. The label is given only as the accessible
// name, so what shows is the icon: its tint and the outline tell on from off, and the fill tells
// hover, press or focus.
bool filter_chip(UI_ID id, const char* label, int image, bool on) {
  const bool lit = ui_state(id) & (UI_HOVERED | UI_PRESSED | UI_FOCUSED);
  STYLE s;
  pad(s, 8, 3, 8, 3);
  if (lit) fill(s, HUE_ACCENT, 0.12f);
  outline(s, on ? HUE_GOLD : HUE_GREEN, 1, 1);
  s.radius = 4;
  s.role = ROLE_BUTTON;
  s.name = label;
  ui_open(id, &s);
  STYLE icon;
  icon.width = size_fixed(16);
  icon.height = size_fixed(16);
  icon.image = image;
  icon.image_tint = colour_hex(on ? HUE_INK : HUE_MUTED, 1);
  ui_open(0, &icon);
  ui_close();
  ui_close();
  return ui_clicked(id);
}

void chip_row_close() { ui_close(); }

}  // namespace y3d
