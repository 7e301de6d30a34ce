// The UI toolkit's frame: element ids, the declaration of one frame's
// element tree, the UI scale and view metrics, and what screens read back
// of the previous frame (rectangles, states, clicks, scrolling).
// One global context, main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ui/draw_list.h"

namespace y3d {

// 0 is no id: such an element is laid out and drawn, never found by id.
using UI_ID = uint32_t;

UI_ID ui_id(const char* name);
UI_ID ui_id_indexed(const char* name, uint32_t index);
// The id of part n of an element.
UI_ID ui_id_mix(UI_ID id, uint32_t n);

// One axis of a container's size.
struct SIZING {
  int32_t kind = 0;  // 0 fit, 1 grow, 2 fixed, 3 share of the parent
  float value = 0;   // fixed size, grow weight or fraction
  float min = 0;
  float max = 0;  // 0 or less: none
};
SIZING size_fit(float min = 0, float max = 0);
SIZING size_grow(float weight = 1, float min = 0, float max = 0);
SIZING size_fixed(float units);
SIZING size_percent(float fraction, float min = 0, float max = 0);

constexpr COLOUR UI_CLEAR = {0, 0, 0, 0};
constexpr COLOUR UI_WHITE = {1, 1, 1, 1};

// A container's declaration; lengths in UI units.
struct STYLE {
  SIZING width, height;
  float padding[4] = {0, 0, 0, 0};  // left, top, right, bottom
  float gap = 0;
  int32_t direction = 1;  // 0 row, 1 column
  int32_t align_main = 0, align_cross = 0;  // 0 start, 1 centre, 2 end
  COLOUR background = UI_CLEAR, background_bottom = UI_CLEAR;
  COLOUR border_colour = UI_CLEAR;
  float border_width = 0;
  float radius = 0;
  COLOUR shadow_colour = UI_CLEAR;
  float shadow_size = 0, shadow_drop = 0;
  int32_t frame_image = -1;
  float frame_corner = 0, frame_outset = 0;
  int32_t image = -1;
  COLOUR image_tint = UI_WHITE;
  float image_uv[4] = {0, 0, 1, 1};
  int32_t nine_image = -1, nine_overlay = -1;
  float nine_insets[4] = {0, 0, 0, 0};
  float nine_scale = 1;
  COLOUR nine_tint = UI_WHITE;
  uint8_t clip = 0;
  uint8_t scroll = 0;  // vertical; implies clip
  uint8_t floating = 0;
  uint8_t float_in_view = 0;
  int32_t anchor_x = 0, anchor_y = 0;
  int32_t pivot_x = 0, pivot_y = 0;
  float offset_x = 0, offset_y = 0;
  int32_t layer = 1;  // floats of layer 1 and more draw after the tree, below 0 before it
  int32_t role = 0;   // ACCESS_ROLE, 0 none
  const char* name = nullptr;
  const char* description = nullptr;
  uint8_t chosen = 0;
  uint8_t over_bars = 0;
  uint8_t no_key_focus = 0;
  uint8_t keeps_focus = 0;
  // Disabled, yet keys and readers still reach it and hear why it is off
  // (a menu's line that cannot be used now); it is never clicked.
  uint8_t focus_when_disabled = 0;
  // It marks its own focus, so no pointer is drawn beside it.
  uint8_t no_focus_pointer = 0;
  // A ring of choices (a compass): the arrows and Tab step round what it
  // holds, Right, Down and Tab to the next, Left, Up and Shift+Tab to the
  // one before, and never leave it. Only a container with a role is one.
  uint8_t keys_go_round = 0;
};

struct TEXT_STYLE {
  int32_t font = 0;
  float size = 16;
  COLOUR colour = UI_WHITE;
  uint8_t wrap = 1;
  int32_t align = 0;  // 0 left, 1 centre, 2 right
  float line_gap = 0;
  float letter_spacing = 0;
  COLOUR shadow_colour = UI_CLEAR;
  float shadow_offset = 0.1f;  // fraction of the size
};

struct TEXT_LINE {
  uint64_t start, length;
  float width;
};

using UI_DRAW_FN = void (*)(const float* rect, void* user);

// One node of the frame's tree, in declaration order (parents first).
struct ELEMENT {
  UI_ID id;
  int32_t kind;  // 0 container, 1 text, 2 leaf
  int32_t parent, first_child, last_child, next_sibling;
  STYLE style;  // in pixels; name and description cleared
  std::string name, description, text;
  TEXT_STYLE text_style;  // in pixels
  std::vector<TEXT_LINE> lines;
  int32_t picture;
  float uv[4];
  COLOUR tint;
  UI_DRAW_FN draw_fn;
  void* user;
  float pref_w, pref_h, min_w, min_h;
  float content_w, content_h;
  float w, h, x, y;
};

// What survives per id across frames.
struct ELEMENT_STATE {
  float rect[4];       // as last drawn, pixels
  float size[2];       // as laid out, pixels, unrounded
  float scroll;        // UI units
  float scroll_max;    // UI units
  uint32_t flags;      // 8 disabled, 0x10 chosen
  int64_t seen;        // frame number
  // The frame it was last drawn in: setting its scroll or flags marks it
  // seen, but gives it no rectangle.
  int64_t drawn;
  uint8_t hidden;
};

constexpr uint32_t UI_HOVERED = 1, UI_PRESSED = 2, UI_FOCUSED = 4, UI_DISABLED = 8, UI_CHOSEN = 0x10;

// ---- Metrics ----
// override 0 is automatic; the frame passes the display scale.
void ui_set_metrics(float scale_override, float user_scale, float left, float top, float right, float bottom);
void ui_set_bars(float top, float bottom);
float ui_scale();
float ui_view_width();
float ui_view_height();
void ui_view_origin(float* x, float* y);
// Whether the usable view is under 560 units wide; its width in out_width.
bool ui_narrow(float* out_width = nullptr);

// ---- Frame ----
void ui_begin_frame(int width, int height);
void ui_end_frame();
int64_t ui_frame_number();

// ---- Stacking ----
// Floats of a layer below 0 are world-anchored pieces (the ring under a
// figure): drawn and hit-tested before the whole tree, beneath every panel.
constexpr int32_t UI_WORLD_LAYER = -1;
// Windows the player opens (and their dimmed screens) stand over every HUD
// piece, whose floats keep to the layers below. Floats declared inside a
// window (at lower layers) are drawn and hit after it and before any window
// declared later: what belongs to a window is raised with it.
constexpr int32_t UI_WINDOW_LAYER = 10;

// ---- Declaration (UI units) ----
void ui_open(UI_ID id, const STYLE* style);
void ui_close();
void ui_text(const char* text, const TEXT_STYLE* style);
void ui_image(int32_t picture, float w, float h, float u0, float v0, float u1, float v1, const COLOUR& tint);
void ui_custom(UI_DRAW_FN draw_fn, void* user, float w, float h);

// ---- Results of the previous frame ----
// The rectangle it was drawn at in this frame or the last; false when it
// was drawn in neither or its clip hid it.
bool ui_rect_of(UI_ID id, float out_rect[4]);
// Width and height in pixels as laid out in the last frame, unrounded, also
// when the clip hid the element; false when it was not in that frame.
bool ui_laid_out_size(UI_ID id, float out_size[2]);
uint32_t ui_state(UI_ID id);
void ui_set_flags(UI_ID id, uint32_t flags);
float ui_scroll_of(UI_ID id);
float ui_scroll_max_of(UI_ID id);
void ui_set_scroll(UI_ID id, float units);
bool ui_clicked(UI_ID id);
// The last frame's Escape was acted on: nothing declared after this call in
// the frame sees it (ui_escape_pressed answers false).
void ui_take_escape();
// Answers whether it was clicked by a key or assistive technology; whether
// it was clicked at all in out_clicked.
bool ui_clicked_by_key(UI_ID id, bool* out_clicked);
bool ui_clicked_within(UI_ID id, UI_ID area_id);
bool ui_click_point(UI_ID id, float* x, float* y);
bool ui_drag_point(UI_ID id, float* x, float* y);
bool ui_drag_fraction(UI_ID id, UI_ID track_id, float* out_fraction);
double ui_hover_time(UI_ID id);
int ui_arrow_step(UI_ID id);

// ---- The tree of the last frame (for the accessibility list and tests) ----
int ui_element_count();
const ELEMENT* ui_element_at(int index);
// What the toolkit's layout keeps from frame to frame, in bytes: its
// element slots' strings and lines, the words measured and the drawings
// kept. For tests.
size_t ui_held_bytes();

// Forgets every kept state, the input and all results, as at start. For tests.
void ui_reset_context();

// The monotonic clock in seconds that blinking, hover times and gamepad
// repeats read; null puts the real one back. For tests.
void ui_use_clock(double (*clock)());
double ui_now();

}  // namespace y3d
