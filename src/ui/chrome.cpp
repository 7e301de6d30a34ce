/*
 * Builds windows, panes, cards and pages out of nested ui_open and ui_close calls, so the widgets
 * a caller declares between an open and its close become children of the frame. What a close call
 * must know (the id to give a scroll bar, whether a close button follows) waits in one CHROME
 * record, on stacks where frames may nest. Widths flow downward through the same record: the
 * screen sets the content width, a pane derives its own from it, and a back page derives its body
 * width from the pane. Whether a frame scrolls is known from earlier layout, so room for the bar
 * is decided before the content is declared.
 */
#include "ui/chrome.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/ui_access.h"
#include "ui/ui_input.h"
#include "ui/value_widgets.h"
#include "ui/widget_look.h"

namespace y3d {

namespace {

constexpr uint32_t SALT_BODY = 0x9E3779B9u, SALT_CLOSE = 0x85EBCA6Bu, SALT_TRACK = 0x5BD1E995u,
                   SALT_THUMB = 0x1B873593u;

// Pushed for non-scrolling cards too, so that card_close pops the entry of the card it closes.
struct CARD_ENTRY {
  UI_ID id;
  bool scrolls;
};

// What an open call leaves for its close call, and the scroll bar being
// dragged, which outlives frames.
struct CHROME {
  float screen_content_width = 0;
  float pane_width = 0;
  std::vector<CARD_ENTRY> cards;
  std::vector<UI_ID> windows;  // a titled window's body id (0: none), then its close id
  std::vector<UI_ID> scroll_bodies;
  UI_ID back_body = 0;
  float back_width = 0;
  // Id of the track that owns the current drag, 0 when none does. It is kept by id because many
  // bars run through scroll_bar in one frame.
  UI_ID dragged_track = 0;
  float grab = 0;  // pixels from the thumb's top to the pointer
};

CHROME& chrome() {
  static CHROME* c = new CHROME;
  return *c;
}

// A given size that is no number counts as the limit.
float at_most(float size, float limit) { return std::isnan(size) ? limit : std::min(size, limit); }

// The same half-unit threshold as in scroll_bar, so padding reserved for a bar and the bar itself
// appear together.
bool could_scroll(UI_ID id) { return ui_scroll_max_of(id) > 0.5f; }

bool lit(UI_ID id) { return ui_state(id) & (UI_HOVERED | UI_PRESSED | UI_FOCUSED); }

}  // namespace

UI_ID ui_part_id(UI_ID id, uint32_t salt) {
  // The same id and salt give the same part in each frame, which lets scroll offsets and drags
  // find it again. Zero is replaced by 1 because ui_open takes 0 for elements without an id.
  const uint32_t h = (id ^ salt) * 16777619u;
  return h ? h : 1;
}

UI_ID ui_id_part(UI_ID id) { return ui_part_id(id, SALT_BODY); }
UI_ID window_close_id(UI_ID id) { return ui_part_id(id, SALT_CLOSE); }

// ---- Screen and panes ----

void screen_open(UI_ID id, float width, float height, const char* name) {
  const float vw = ui_view_width(), vh = ui_view_height();
  STYLE backdrop;
  backdrop.width = size_fixed(vw);
  backdrop.height = size_fixed(vh);
  fill(backdrop, 0x020604, 0.86f);
  // The backdrop is declared and closed before the window, in the same layer, so the window is a
  // later sibling and not its child.
  float_in_view(backdrop, 0, 0, UI_WINDOW_LAYER);
  ui_open(0, &backdrop);
  ui_close();

  const bool narrow = ui_narrow();
  const float w = narrow ? vw - 28 : at_most(width, vw - 28);
  const float h = narrow ? vh - 28 : at_most(height, vh - 28);
  STYLE s;
  s.width = size_fixed(w);
  s.height = size_fixed(h);
  s.gap = 14;
  s.direction = narrow ? 1 : 0;
  s.role = ROLE_WINDOW;
  s.name = name;
  float_in_view(s, 1, 1, UI_WINDOW_LAYER);
  ui_open(id, &s);
  // The 14 taken off is the gap between two panes. With w = 1014 the content is 1000, so panes of
  // 0.3 and 0.7 get 300 and 700, and with the gap fill 1014 exactly. pane_open reads this, so it
  // must run after screen_open.
  chrome().screen_content_width = w - 14;
}

void screen_close(UI_ID close_id) {
  close_button(close_id);
  ui_close();
}

void pane_open(bool grow_when_narrow, float fraction) {
  CHROME& ch = chrome();
  STYLE s;
  s.gap = 14;
  if (!ui_narrow()) {
    // Rounded down so that fractions adding up to 1 never exceed the content width.
    const float w = std::floor(fraction * ch.screen_content_width);
    s.width = size_fixed(w);
    s.height = size_grow();
    ch.pane_width = w;
  } else {
    s.width = size_grow();
    s.height = grow_when_narrow ? size_grow() : size_fit();
    // Stacked panes have no gap beside them, so the 14 units go back on and the pane is as wide as
    // the screen window.
    ch.pane_width = ch.screen_content_width + 14;
  }
  ui_open(0, &s);
}

void pane_close() { ui_close(); }

// ---- Card ----

void card_open(UI_ID id, bool grow_height, bool scrolls, float gap, const char* name) {
  STYLE s;
  s.width = size_grow();
  s.height = grow_height ? size_grow() : size_fit();
  pad(s, 14, 14, 14, 14);
  if (scrolls) {
    s.padding[3] = 22;
    if (could_scroll(id)) s.padding[2] = 22;  // room for the bar, from the last frame
  }
  s.gap = gap;
  card_look(s);
  s.scroll = scrolls;
  s.role = ROLE_WINDOW;
  s.name = name;
  ui_open(id, &s);
  // Paired with the pop in card_close; the card stays open for its content until then.
  chrome().cards.push_back(CARD_ENTRY{id, scrolls});
}

void card_close() {
  std::vector<CARD_ENTRY>& cards = chrome().cards;
  if (cards.empty()) return;
  const CARD_ENTRY card = cards.back();
  cards.pop_back();
  // The bar must be declared before ui_close, while the card is still the open element, to become
  // its last child.
  if (card.scrolls) scroll_bar(card.id);
  ui_close();
}

// ---- Titled window ----

namespace {

// Leaves the frame element open and its header closed; the caller opens a body next, and
// window_close later closes both. A height of 0 or less means the view's limit. A fixed window
// takes the limit as its height, while the other kind fits its content up to it.
void open_window_frame(UI_ID id, const char* title, float width, float height, bool fixed) {
  const float vw = ui_view_width(), vh = ui_view_height();
  const float w = ui_narrow() ? vw - 28 : at_most(width, vw - 28);
  const float limit = height > 0 ? std::min(height, vh - 28) : vh - 28;
  STYLE s;
  s.width = size_fixed(w);
  s.height = fixed ? size_fixed(limit) : size_fit(0, limit);
  card_look(s);
  // A window hides what lies under it: the HUD's letters and badges showed
  // through the card's see-through fill.
  s.background.a = s.background_bottom.a = 1;
  s.role = ROLE_WINDOW;
  s.name = title;
  float_in_view(s, 1, 1, UI_WINDOW_LAYER);
  ui_open(id, &s);

  STYLE header;
  header.width = size_grow();
  header.height = size_fixed(48);
  pad(header, 14, 14, 14, 6);
  ui_open(0, &header);
  TEXT_STYLE t = text_look("title", 20, HUE_INK);
  ui_text(title ? title : "", &t);
  ui_close();
}

void open_titled_window(UI_ID id, const char* title, float width, float height, bool closable) {
  open_window_frame(id, title, width, height, false);
  const UI_ID body = ui_id_part(id);
  STYLE b;
  b.width = size_grow();
  b.height = size_grow();
  // The right padding widens from 14 to 22 when the body could scroll, to keep content out from
  // under the bar.
  pad(b, 14, 6, could_scroll(body) ? 22 : 14, 22);
  b.gap = 8;
  b.scroll = 1;
  ui_open(body, &b);
  // Two entries per window, body first and close id second; window_close pops them in reverse, so
  // both must be pushed even when one is 0.
  chrome().windows.push_back(body);
  chrome().windows.push_back(closable ? window_close_id(id) : 0);
}

}  // namespace

void window_open(UI_ID id, const char* title, float width, float height) {
  open_titled_window(id, title, width, height, true);
}

void window_open_without_close(UI_ID id, const char* title, float width, float height) {
  open_titled_window(id, title, width, height, false);
}

void fixed_window_open(UI_ID id, const char* title, float width, float height) {
  open_window_frame(id, title, width, height, true);
  STYLE b;
  b.width = size_grow();
  b.height = size_grow();
  pad(b, 14, 6, 14, 22);
  b.gap = 8;
  ui_open(0, &b);
  // A body id of 0 tells window_close to declare no scroll bar, since this body does not scroll.
  chrome().windows.push_back(0);
  chrome().windows.push_back(window_close_id(id));
}

void window_close() {
  std::vector<UI_ID>& stack = chrome().windows;
  if (stack.size() < 2) return;
  const UI_ID close = stack.back();
  stack.pop_back();
  const UI_ID body = stack.back();
  stack.pop_back();
  // Order matters: the bar belongs inside the body, the first ui_close ends the body, the close
  // button then lands in the outer frame so that it sits on the window's corner, and the second
  // ui_close ends the frame.
  if (body) scroll_bar(body);
  ui_close();
  if (close) close_button(close);
  ui_close();
}

void scroll_body_open(UI_ID id, float gap) {
  STYLE b;
  b.width = size_grow();
  b.height = size_grow();
  b.padding[2] = could_scroll(id) ? 18 : 4;
  b.gap = gap;
  b.scroll = 1;
  ui_open(id, &b);
  chrome().scroll_bodies.push_back(id);
}

void scroll_body_close() {
  std::vector<UI_ID>& stack = chrome().scroll_bodies;
  if (stack.empty()) return;
  scroll_bar(stack.back());
  stack.pop_back();
  ui_close();
}

// ---- Back page ----

void back_page_open(UI_ID id, const char* title, UI_ID back_id) {
  CHROME& ch = chrome();
  STYLE page;
  page.width = size_grow();
  page.height = size_grow();
  pad(page, 14, 14, 14, 14);
  page.gap = 10;
  card_look(page);
  page.role = ROLE_WINDOW;
  page.name = title;
  ui_open(id, &page);

  STYLE header;
  header.width = size_grow();
  header.padding[3] = 8;
  header.gap = 12;
  header.direction = 0;
  header.align_cross = 1;
  ui_open(0, &header);
  STYLE title_box;
  title_box.width = size_grow();
  title_box.clip = 1;
  ui_open(0, &title_box);
  TEXT_STYLE t = text_look("title", 20, HUE_GOLD);
  t.letter_spacing = 2.4f;
  ui_text(upper_ascii(title), &t);
  ui_close();
  STYLE back;
  pad(back, 12, 4, 12, 4);
  fill(back, HUE_ACCENT, lit(back_id) ? 0.12f : 0.1f);
  outline(back, HUE_ACCENT, 0.45f, 1);
  back.radius = 6;
  back.role = ROLE_BUTTON;
  back.name = "Back";
  ui_open(back_id, &back);
  TEXT_STYLE bt = text_look("body", 13, HUE_GOLD);
  ui_text("\xE2\x80\xB9 Back", &bt);
  ui_close();
  ui_close();

  STYLE divider;
  divider.width = size_grow();
  divider.height = size_fixed(1);
  fill(divider, HUE_HEADING, 0.18f);
  ui_open(0, &divider);
  ui_close();

  const UI_ID body = ui_id_part(id);
  const bool scrolls = could_scroll(body);
  STYLE b;
  b.width = size_grow();
  b.height = size_grow();
  b.padding[2] = scrolls ? 12 : 4;
  b.scroll = 1;
  ui_open(body, &b);
  ch.back_body = body;
  // The page's side padding takes 28, and the body's right padding 12 with a bar or 4 without. A
  // pane of 400 thus leaves 360 or 368. It needs the pane_width of the pane_open before it.
  ch.back_width = ch.pane_width - (scrolls ? 40 : 32);
}

void back_page_close() {
  CHROME& ch = chrome();
  // Only one back page is remembered at a time, so pages cannot nest. The two closes end the body
  // and then the page.
  scroll_bar(ch.back_body);
  ui_close();
  ui_close();
  ch.back_body = 0;
}

float back_page_width() { return chrome().back_width; }

// ---- Close button and scroll bar ----

void close_button(UI_ID id) {
  STYLE s;
  s.width = size_fixed(34);
  s.height = size_fixed(34);
  s.align_main = s.align_cross = 1;
  fill(s, HUE_CARD, 1);
  outline(s, HUE_ACCENT, lit(id) ? 1 : 0.45f, 1);
  s.radius = 17;
  s.role = ROLE_BUTTON;
  s.name = "Close";
  // Out over the parent's top-right corner, drawn with the parent.
  s.floating = 1;
  s.anchor_x = s.pivot_x = 2;
  s.offset_x = 10;
  s.offset_y = -10;
  s.layer = 0;
  ui_open(id, &s);
  TEXT_STYLE t = text_look("body", 13, HUE_GOLD);
  ui_text("\xE2\x9C\x95", &t);
  ui_close();
  if (ui_hover_time(id) >= 0.6) tooltip(id, "Close (Escape)");
}

void scroll_bar(UI_ID id) {
  const float max = ui_scroll_max_of(id);
  float area[4];
  if (!(max > 0.5f) || !ui_rect_of(id, area)) return;
  CHROME& ch = chrome();
  const UI_ID track = ui_part_id(id, SALT_TRACK), thumb = ui_part_id(id, SALT_THUMB);
  // Rectangles are in pixels while scroll offsets are in UI units, so the visible height is
  // divided by the scale before the two are compared.
  const float visible = area[3] / ui_scale();
  float offset = std::min(std::max(ui_scroll_of(id), 0.0f), max);

  float px, py, tr[4], th[4];
  if (ui_drag_point(track, &px, &py)) {
    if (ui_rect_of(track, tr) && ui_rect_of(thumb, th)) {
      // The grip is taken once, at the start of a drag; taking it again in later frames would make
      // the thumb jump under the pointer.
      if (ch.dragged_track != track) {
        ch.dragged_track = track;
        // Held on the thumb it keeps its grip; elsewhere its middle jumps there.
        ch.grab = (th[1] <= py && py <= th[1] + th[3]) ? py - th[1] : th[3] / 2;
      }
      if (tr[3] > th[3]) {
        // The thumb's top as a share of its free travel. For a track at 100 of height 200, a thumb
        // of 80 and a grip of 30, a pointer at 190 gives (190 - 30 - 100) / 120 = 0.5, half the
        // maximum offset.
        const float f = (py - ch.grab - tr[1]) / (tr[3] - th[3]);
        offset = std::min(std::max(f, 0.0f), 1.0f) * max;
        ui_set_scroll(id, offset);
      }
    }
  } else if (ch.dragged_track == track) {
    // Only the owning track clears the drag; other bars pass through here in the same frame and
    // must leave it alone.
    ch.dragged_track = 0;
  }

  STYLE s;
  s.width = size_fixed(11);
  s.height = size_fixed(std::max(20.0f, visible - 12));
  s.padding[0] = s.padding[2] = 4;
  s.role = ROLE_SLIDER;
  s.name = "Scroll";
  s.no_key_focus = 1;
  s.floating = 1;
  s.anchor_x = s.pivot_x = 2;
  s.offset_x = 0.5f;
  s.offset_y = 6;
  s.layer = 0;
  ui_open(track, &s);
  STYLE above;
  // Spacer, thumb and spacer grow in the ratio offset : visible : max - offset. With 200 visible,
  // a maximum of 300 and an offset of 100 that is 100 : 200 : 200, so the thumb fills two fifths
  // of the track. The tiny floor keeps a spacer's weight above zero at either end.
  above.height = size_grow(std::max(offset, 0.001f));
  ui_open(0, &above);
  ui_close();
  STYLE t;
  t.width = size_grow();
  t.height = size_grow(visible, 20);
  fill(t, 0x2F6A4C, 1);
  t.radius = 1.5f;
  ui_open(thumb, &t);
  ui_close();
  STYLE below;
  below.height = size_grow(std::max(max - offset, 0.001f));
  ui_open(0, &below);
  ui_close();
  ui_close();
}

}  // namespace y3d
