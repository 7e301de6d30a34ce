/*
 * Holds the one global UI context and takes a frame through it. ui_begin_frame moves the results
 * of the last input into the _last fields and works out the scale, the declaration calls build a
 * tree of elements in reused slots, and ui_end_frame lays it out, draws it, applies input and
 * builds the access list. Queries read the _last fields, the live pointer or the states kept per
 * id, so a click found at the end of one frame is answered while the next is declared. Outside a
 * begin and end pair, declarations do nothing.
 */
#include "ui/ui_frame.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "base/settings.h"
#include "ui/ui_context.h"

namespace y3d {

namespace {

double (*clock_source)() = nullptr;

double steady_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// 0 means no id, so a hash that comes out as 0 is moved to 1.
inline UI_ID never_zero(uint32_t h) { return h ? h : 1; }

// The comparison is false for NaN too, which therefore becomes 0.
float at_least_zero(float v) { return v > 0 ? v : 0; }

// The slot for the next element, its storage reused from earlier frames.
ELEMENT& append_element(UI_CONTEXT& c, int kind, UI_ID id, const STYLE* style = nullptr) {
  // count tells how many slots this frame uses. The vector is not shrunk between frames, so the
  // strings and lines in its slots keep their storage.
  if (c.count == (int)c.elements.size()) c.elements.emplace_back();
  int index = c.count++;
  ELEMENT& e = c.elements[(size_t)index];
  // Read before kind is overwritten below: this and default_style describe what the slot held
  // before.
  const bool was_text = e.kind == 1;
  // Texts and leaves are declared without a style and nothing changes
  // theirs: a slot that held one still holds the default.
  const bool default_style = e.kind != 0;
  e.id = id;
  e.kind = kind;
  e.parent = e.first_child = e.last_child = e.next_sibling = -1;
  if (style)
    e.style = *style;
  else if (!default_style)
    e.style = STYLE{};
  e.name.clear();
  e.description.clear();
  e.text_style = TEXT_STYLE{};
  // A text slot keeps last frame's text and lines: the same text keeps its
  // measurement (ui_text tells). A slot that changes between text and not
  // keeps none.
  if (kind != 1 || !was_text) {
    e.text.clear();
    e.lines.clear();
    if (was_text != (kind == 1) && (size_t)index < c.text_measures.size())
      c.text_measures[(size_t)index].reusable = false;
  }
  e.picture = -1;
  e.uv[0] = e.uv[1] = 0;
  e.uv[2] = e.uv[3] = 1;
  e.tint = UI_WHITE;
  e.draw_fn = nullptr;
  e.user = nullptr;
  e.pref_w = e.pref_h = e.min_w = e.min_h = 0;
  e.content_w = e.content_h = 0;
  e.w = e.h = e.x = e.y = 0;
  // The new element goes to the end of its parent's list through last_child, which keeps siblings
  // in declaration order without a walk. The root is appended while nothing is open and keeps
  // parent -1.
  if (!c.open.empty()) {
    int parent = c.open.back();
    ELEMENT& p = c.elements[(size_t)parent];
    e.parent = parent;
    if (p.last_child >= 0)
      c.elements[(size_t)p.last_child].next_sibling = index;
    else
      p.first_child = index;
    p.last_child = index;
  }
  return e;
}

void scale_sizing(SIZING& s, float scale) {
  if (s.kind == 2) s.value *= scale;
  s.min *= scale;
  s.max *= scale;
}

const ELEMENT_STATE* kept(UI_ID id) { return id ? ui_find_state(id) : nullptr; }

}  // namespace

UI_CONTEXT& ui_context() {
  static UI_CONTEXT* c = new UI_CONTEXT;  // never freed: no static destruction order
  return *c;
}

// The clock given to ui_use_clock lives outside the context and survives this.
void ui_reset_context() { ui_context() = UI_CONTEXT{}; }

ELEMENT_STATE& ui_state_of(UI_ID id) {
  auto it = ui_context().states.try_emplace(id);
  if (it.second) {
    std::memset(&it.first->second, 0, sizeof(ELEMENT_STATE));
    // Queries accept a drawn of this frame or the one before. Even at frame 0 that is 0 or -1, so
    // -2 marks a state that was never drawn.
    it.first->second.drawn = -2;
  }
  return it.first->second;
}

ELEMENT_STATE* ui_find_state(UI_ID id) {
  auto& states = ui_context().states;
  auto it = states.find(id);
  return it == states.end() ? nullptr : &it->second;
}

void ui_use_clock(double (*clock)()) { clock_source = clock; }
double ui_now() { return clock_source ? clock_source() : steady_seconds(); }

// ---- Ids ----

UI_ID ui_id(const char* name) {
  // 32-bit FNV-1a over the name's bytes; a null name hashes like an empty one.
  uint32_t h = 0x811C9DC5u;
  if (name)
    for (const unsigned char* p = (const unsigned char*)name; *p; p++) h = (h ^ *p) * 0x01000193u;
  // Four zero bytes stand for index 0, so ui_id(name) equals ui_id_indexed(name, 0). Use one or
  // the other for a name, or two elements share an id.
  for (int i = 0; i < 4; i++) h = (h ^ 0u) * 0x01000193u;
  return never_zero(h);
}

UI_ID ui_id_indexed(const char* name, uint32_t index) {
  uint32_t h = 0x811C9DC5u;
  if (name)
    for (const unsigned char* p = (const unsigned char*)name; *p; p++) h = (h ^ *p) * 0x01000193u;
  // The index goes in lowest byte first, whatever the machine's byte order: 0x0102 is hashed as
  // 02, 01, 00, 00.
  for (int i = 0; i < 4; i++) h = (h ^ ((index >> (8 * i)) & 0xFFu)) * 0x01000193u;
  return never_zero(h);
}

// For one id, different n give different results, because the xor and the multiplication by an odd
// number can both be undone modulo 2^32. The one exception is a 0 that never_zero moves to 1.
UI_ID ui_id_mix(UI_ID id, uint32_t n) {
  uint32_t h = (id ^ 0x9E3779B9u) * 0x01000193u;
  h = (h ^ (n + 1)) * 0x01000193u;
  return never_zero(h);
}

SIZING size_fit(float min, float max) { return SIZING{0, 0, min, max}; }
SIZING size_grow(float weight, float min, float max) { return SIZING{1, weight, min, max}; }
SIZING size_fixed(float units) { return SIZING{2, units, 0, 0}; }
SIZING size_percent(float fraction, float min, float max) { return SIZING{3, fraction, min, max}; }

// ---- Metrics ----

void ui_set_metrics(float scale_override, float user_scale, float left, float top, float right, float bottom) {
  UI_CONTEXT& c = ui_context();
  c.scale_override = at_least_zero(scale_override);
  c.user_scale = user_scale > 0 ? user_scale : 1;
  c.inset[0] = at_least_zero(left);
  c.inset[1] = at_least_zero(top);
  c.inset[2] = at_least_zero(right);
  c.inset[3] = at_least_zero(bottom);
}

void ui_set_bars(float top, float bottom) {
  UI_CONTEXT& c = ui_context();
  c.bar_top = at_least_zero(top);
  c.bar_bottom = at_least_zero(bottom);
}

float ui_scale() { return ui_context().scale; }

float ui_view_width() {
  const UI_CONTEXT& c = ui_context();
  return std::max(c.width - c.inset[0] - c.inset[2], 1.0f) / c.scale;
}

float ui_view_height() {
  const UI_CONTEXT& c = ui_context();
  // Insets are pixels and bars are UI units, so the bars come off after the division. With 1080
  // pixels, no insets, scale 1.5 and bars of 40 and 20 this is 720 - 60 = 660 units, and
  // ui_view_origin puts the top at 60 pixels.
  return std::max((c.height - c.inset[1] - c.inset[3]) / c.scale - c.bar_top - c.bar_bottom, 1.0f);
}

void ui_view_origin(float* x, float* y) {
  const UI_CONTEXT& c = ui_context();
  if (x) *x = c.inset[0];
  if (y) *y = c.inset[1] + c.bar_top * c.scale;
}

bool ui_narrow(float* out_width) {
  float w = ui_view_width();
  if (out_width) *out_width = w;
  return w < 560;
}

// ---- Frame ----

void ui_begin_frame(int width, int height) {
  UI_CONTEXT& c = ui_context();
  c.frame++;
  c.count = 0;
  c.open.clear();

  // The results are copied before they are cleared, so this frame's declarations see the last
  // frame's input while the live fields start empty.
  c.clicked_last = c.clicked;
  c.click_pointer_last = c.click_pointer;
  c.click_x_last = c.click_x;
  c.click_y_last = c.click_y;
  c.step_id_last = c.step_id;
  c.step_value_last = c.step_value;
  c.escape_last = c.escape;
  c.escape_from_focus_last = c.escape_from_focus;
  c.submitted_last = c.submitted;
  c.escaped_last = c.escaped;
  c.clicked = 0;
  c.click_pointer = false;
  c.step_id = 0;
  c.step_value = 0;
  c.escape = false;
  c.escape_from_focus = false;
  c.submitted = 0;
  c.escaped = 0;
  // The swap lets both queues keep their storage. Edits that no widget took in the last frame come
  // back in edit_queue and are dropped here, so an edit waits for one frame only.
  std::swap(c.edit_queue, c.edit_queue_last);
  c.edit_queue.clear();
  c.queue_id_last = c.queue_id;
  c.queue_id = 0;

  c.width = (float)std::max(width, 1);
  c.height = (float)std::max(height, 1);
  float uw = std::max(c.width - c.inset[0] - c.inset[2], 1.0f);
  float uh = std::max(c.height - c.inset[1] - c.inset[3], 1.0f);
  // Without an override, 1080 pixels of height give 1.5, and anything up to 720 gives 1.
  float base = c.scale_override > 0 ? c.scale_override : std::min(std::max(c.height / 720.0f, 1.0f), 3.0f);
  float s = base * c.user_scale * (float)setting_number("interface_size") / 100.0f;
  // Limits the scale so that the area within the insets stays at least 360 by 300 units. A window
  // of 360 by 1080 without insets or other scaling gets 1.5 from its height, but at most 1 from
  // its width. The floor of 0.25 below wins over this in very small windows.
  s = std::min({s, uw / 360.0f, uh / 300.0f});
  c.scale = std::max(s, 0.25f);

  c.in_frame = true;
  // The root takes slot 0 and has no id. It bypasses ui_open because the insets are already pixels
  // and must not be scaled.
  ELEMENT& root = append_element(c, 0, 0);
  for (int i = 0; i < 4; i++) root.style.padding[i] = c.inset[i];
  c.open.push_back(0);
}

void ui_end_frame() {
  UI_CONTEXT& c = ui_context();
  if (!c.in_frame) return;
  c.in_frame = false;
  // Containers left open do no harm to the tree: each element was linked to its parent when it was
  // appended.
  c.open.clear();
  if (c.count == 0) return;
  ui_layout_and_draw(c);
  ui_apply_input(c);
  ui_build_access_list(c);
  // Every 600 frames, states not seen for more than 600 are dropped, which keeps the map from
  // growing with ids no longer used. At frame 1200 a state last seen at 599 goes and one seen at
  // 600 stays. A dropped id loses its scroll and flags, and pointers to its state become invalid.
  if (c.frame % 600 == 0) {
    for (auto it = c.states.begin(); it != c.states.end();) {
      if (it->second.seen < c.frame - 600)
        it = c.states.erase(it);
      else
        ++it;
    }
  }
}

int64_t ui_frame_number() { return ui_context().frame; }

// ---- Declaration ----

void ui_open(UI_ID id, const STYLE* style) {
  UI_CONTEXT& c = ui_context();
  if (!c.in_frame) return;
  // Taken before the append, which raises count; the slot about to be filled has this index.
  int index = c.count;
  ELEMENT& e = append_element(c, 0, id, style);
  // Only the element's copy is turned into pixels. The caller's STYLE stays in UI units and can be
  // used again.
  STYLE& st = e.style;
  const float s = c.scale;
  scale_sizing(st.width, s);
  scale_sizing(st.height, s);
  for (float& p : st.padding) p = round_px(p * s);
  st.gap = round_px(st.gap * s);
  // A border that was asked for is at least 1 pixel wide, however small the scale.
  st.border_width = st.border_width > 0 ? std::max(round_px(st.border_width * s), 1.0f) : 0;
  st.radius *= s;
  st.shadow_size *= s;
  st.shadow_drop *= s;
  st.frame_corner *= s;
  st.frame_outset *= s;
  st.nine_scale *= s;
  st.offset_x *= s;
  st.offset_y *= s;
  if (st.scroll) st.clip = 1;
  // The texts are copied because the caller's pointers need not outlive this call; the style's own
  // pointers are then cleared so that nothing reads them later.
  if (st.name) e.name.assign(st.name);
  if (st.description) e.description.assign(st.description);
  st.name = nullptr;
  st.description = nullptr;
  c.open.push_back(index);
}

void ui_close() {
  UI_CONTEXT& c = ui_context();
  if (!c.in_frame) return;
  // The root stays open, so a surplus ui_close is ignored and later elements still have a parent.
  if (c.open.size() > 1) c.open.pop_back();
}

void ui_text(const char* text, const TEXT_STYLE* style) {
  UI_CONTEXT& c = ui_context();
  if (!c.in_frame || !text) return;
  ELEMENT& e = append_element(c, 1, 0);
  const size_t n = std::strlen(text);
  // The slot still holds its text from the last frame. If it is the same, the measurement stays
  // reusable. Slots go by declaration order, so an element added earlier in the tree shifts the
  // texts after it, and they are compared with other strings.
  if (e.text.size() != n || std::memcmp(e.text.data(), text, n) != 0) {
    e.text.assign(text, n);
    const size_t index = (size_t)c.count - 1;
    if (index < c.text_measures.size()) c.text_measures[index].reusable = false;
  }
  if (style) e.text_style = *style;
  // With a null style this scales the defaults that append_element put in, a size of 16 among
  // them. shadow_offset is a fraction of the size and is left alone.
  e.text_style.size *= c.scale;
  e.text_style.line_gap *= c.scale;
  e.text_style.letter_spacing *= c.scale;
}

void ui_image(int32_t picture, float w, float h, float u0, float v0, float u1, float v1, const COLOUR& tint) {
  UI_CONTEXT& c = ui_context();
  if (!c.in_frame) return;
  ELEMENT& e = append_element(c, 2, 0);
  e.picture = picture;
  e.uv[0] = u0, e.uv[1] = v0, e.uv[2] = u1, e.uv[3] = v1;
  e.tint = tint;
  e.pref_w = e.min_w = round_px(w * c.scale);
  e.pref_h = e.min_h = round_px(h * c.scale);
}

void ui_custom(UI_DRAW_FN draw_fn, void* user, float w, float h) {
  UI_CONTEXT& c = ui_context();
  if (!c.in_frame) return;
  ELEMENT& e = append_element(c, 2, 0);
  e.draw_fn = draw_fn;
  // Only the pointer is kept, and the tree is drawn in ui_end_frame: what user points to must live
  // until then.
  e.user = user;
  e.pref_w = e.min_w = round_px(w * c.scale);
  e.pref_h = e.min_h = round_px(h * c.scale);
}

// ---- Results ----

bool ui_rect_of(UI_ID id, float out_rect[4]) {
  const ELEMENT_STATE* st = kept(id);
  const int64_t frame = ui_context().frame;
  // While a frame is being declared, the newest rectangle is from frame - 1; after ui_end_frame it
  // can be from frame itself. Both count as current.
  if (!st || st->hidden || (st->drawn != frame && st->drawn != frame - 1)) return false;
  if (out_rect) std::memcpy(out_rect, st->rect, sizeof st->rect);
  return true;
}

uint32_t ui_state(UI_ID id) {
  if (!id) return 0;
  const UI_CONTEXT& c = ui_context();
  const ELEMENT_STATE* st = ui_find_state(id);
  uint32_t flags = st ? st->flags : 0;
  // A disabled element answers its stored flags alone, never hovered, pressed or focused.
  if (flags & UI_DISABLED) return flags;
  if (c.hovered == id) flags |= UI_HOVERED;
  // Pressing and then moving the pointer off the element stops it showing as pressed. With no
  // pointer inside, hovering is not asked for.
  if (c.pressed == id && (!c.pointer_inside || c.hovered == id)) flags |= UI_PRESSED;
  // A field being edited shows focus even while focus_shown is off.
  if ((c.focused == id && c.focus_shown) || c.edited == id) flags |= UI_FOCUSED;
  return flags;
}

void ui_set_flags(UI_ID id, uint32_t flags) {
  if (!id) return;
  ELEMENT_STATE& st = ui_state_of(id);
  // Replaces all stored flags rather than adding to them. Setting seen saves the state from the
  // cleanup in ui_end_frame.
  st.flags = flags;
  st.seen = ui_context().frame;
}

bool ui_laid_out_size(UI_ID id, float out_size[2]) {
  const ELEMENT_STATE* st = kept(id);
  const int64_t frame = ui_context().frame;
  if (!st || (st->drawn != frame && st->drawn != frame - 1)) return false;
  // out_size must not be null here, unlike out_rect in ui_rect_of.
  out_size[0] = st->size[0];
  out_size[1] = st->size[1];
  return true;
}

float ui_scroll_of(UI_ID id) {
  const ELEMENT_STATE* st = kept(id);
  return st ? st->scroll : 0;
}

float ui_scroll_max_of(UI_ID id) {
  const ELEMENT_STATE* st = kept(id);
  return st ? st->scroll_max : 0;
}

void ui_set_scroll(UI_ID id, float units) {
  if (!id) return;
  ELEMENT_STATE& st = ui_state_of(id);
  // Only the lower end is limited here; scroll_max is not consulted.
  st.scroll = units > 0 ? units : 0;  // also for NaN
  st.seen = ui_context().frame;
}

bool ui_clicked(UI_ID id) { return id && ui_context().clicked_last == id; }

void ui_take_escape() { ui_context().escape_last = false; }

bool ui_clicked_by_key(UI_ID id, bool* out_clicked) {
  const UI_CONTEXT& c = ui_context();
  bool clicked = id && c.clicked_last == id;
  if (out_clicked) *out_clicked = clicked;
  return clicked && !c.click_pointer_last;
}

bool ui_clicked_within(UI_ID id, UI_ID area_id) {
  const UI_CONTEXT& c = ui_context();
  // A click by key has no point, so it lies within no area.
  if (!id || c.clicked_last != id || !c.click_pointer_last) return false;
  const ELEMENT_STATE* area = kept(area_id);
  if (!area) return false;
  float px = c.click_x_last, py = c.click_y_last;
  // The left and top edges belong to the area, the right and bottom ones do not: of two areas
  // meeting at x = 100, a click at 100 falls in the second only.
  return area->rect[0] <= px && px < area->rect[0] + area->rect[2] && area->rect[1] <= py &&
         py < area->rect[1] + area->rect[3];
}

bool ui_click_point(UI_ID id, float* x, float* y) {
  const UI_CONTEXT& c = ui_context();
  if (!id || c.clicked_last != id || !c.click_pointer_last) return false;
  if (x) *x = c.click_x_last;
  if (y) *y = c.click_y_last;
  return true;
}

bool ui_drag_point(UI_ID id, float* x, float* y) {
  const UI_CONTEXT& c = ui_context();
  if (!id || c.pressed != id || !c.pointer_down) return false;
  if (x) *x = c.pointer_x;
  if (y) *y = c.pointer_y;
  return true;
}

bool ui_drag_fraction(UI_ID id, UI_ID track_id, float* out_fraction) {
  float px = 0, py = 0;
  if (!ui_drag_point(id, &px, &py)) return false;
  const ELEMENT_STATE* track = kept(track_id);
  // Written as a negation so that a NaN width is refused along with widths under 1, which keeps
  // the division below sound.
  if (!track || !(track->rect[2] >= 1)) return false;
  // On a track that starts at 100 and is 200 wide, a pointer at 150 gives 0.25 and one at 350 is
  // held at 1.
  float f = (px - track->rect[0]) / track->rect[2];
  if (out_fraction) *out_fraction = std::min(std::max(f, 0.0f), 1.0f);
  return true;
}

double ui_hover_time(UI_ID id) {
  const UI_CONTEXT& c = ui_context();
  // -1 tells "not hovered" apart from a hover that began just now, which gives 0.
  if (!id || c.hover_target != id) return -1;
  return ui_now() - c.hover_start;
}

int ui_arrow_step(UI_ID id) {
  const UI_CONTEXT& c = ui_context();
  return id && c.step_id_last == id ? c.step_value_last : 0;
}

int ui_element_count() { return ui_context().count; }

size_t ui_held_bytes() {
  const UI_CONTEXT& c = ui_context();
  size_t n = 0;
  // Runs over all slots, including those this frame does not use, and counts capacity rather than
  // size, since unused storage is held too. The slots themselves and the states map are not
  // counted.
  for (const ELEMENT& e : c.elements)
    n += e.text.capacity() + e.name.capacity() + e.description.capacity() + e.lines.capacity() * sizeof(TEXT_LINE);
  for (const TEXT_MEASURE& tm : c.text_measures) n += tm.words.capacity() * sizeof(TEXT_WORD);
  for (const KEPT_DRAWING& kd : c.kept_drawing)
    n += kd.drawn.letters.capacity() * sizeof(LETTER_INSTANCE) + kd.drawn.vertices.capacity() * sizeof(FLAT_VERTEX) +
         kd.drawn.runs.capacity() * sizeof(FLAT_RUN);
  return n;
}

const ELEMENT* ui_element_at(int index) {
  const UI_CONTEXT& c = ui_context();
  // Checked against count, not the vector's size: slots past count still hold elements of an
  // earlier, larger frame.
  if (index < 0 || index >= c.count) return nullptr;
  return &c.elements[(size_t)index];
}

}  // namespace y3d
