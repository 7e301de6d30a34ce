// The toolkit's one context, shared by its frame, layout, input and
// editing files (nothing outside src/ui includes this).
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ui/ui_access.h"
#include "ui/ui_frame.h"
#include "ui/ui_input.h"

namespace y3d {

struct EDIT_OP {
  int32_t operation;  // 0 insert .. 6 caret to the end
  int32_t code_point;
};

// A word of a text element and its width, or (length 0) a line break at
// start.
struct TEXT_WORD {
  uint64_t start, length;
  float width;
};
// The words of the text an element slot holds, measured once: while the
// slot holds the same plain text in the same style, later frames take them
// as they are, and the lines too while the width holds. Texts beyond ASCII
// are measured every frame (their emoji can turn up later).
struct TEXT_MEASURE {
  bool reusable = false;  // cleared when the slot's text changes
  int32_t font = -1;
  float size = 0, spacing = 0;
  uint64_t fonts = 0;  // font_pack_generation() when measured
  float bound = 0;     // how far along a line was measured (infinity: whole)
  // The bytes before the first that lay past the bound: what is heard of a
  // line laid out only in part. The whole text's length when none did.
  uint64_t shown = UINT64_MAX;
  // The lines a wrapped text could show when its words were measured only
  // as far as they need; UINT64_MAX when measured whole.
  uint64_t lines_most = UINT64_MAX;
  float ellipsis = 0;  // the width of "…" in the text's look
  bool cut = false;    // its last line is followed by "…"
  std::vector<TEXT_WORD> words;
  float space = 0, widest_line = 0, widest_word = 0;
  float line_height = 0;  // font_line_height of the font and size
  bool measured = false;  // this frame
  float wrapped_limit = 0;
  int32_t wrapped_wrap = -1;  // the wrap flag the slot's lines were made with; -1 none
  // The room and the line step the lines that could show were found from
  // (text_room, NaN when not asked).
  float wrapped_room = NAN, wrapped_step = 0;
  // The text's accessibility id and the parent id it was made under, kept
  // while the words are.
  bool access_kept = false;
  uint32_t access_parent = 0, access_id = 0;
  bool spacious = false;  // in UI_CONTEXT::spacious
};

// What an element slot drew (a text's lines, a box's shadow, background
// and border), kept from frame to frame: while everything the drawing
// reads is the same bit for bit (the key: place, look, clip, target size),
// drawing again would add the same to the draw list. A text's key leaves
// out its words and lines: measuring or wrapping them again drops what was
// kept. Let go when unused for two frames.
// What every frame reads comes first, in as few cache lines as it can.
struct alignas(64) KEPT_DRAWING {
  int64_t frame = 0;  // the frame it was last drawn in
  int32_t key_size = 0;
  bool kept = false;
  bool held = false;   // in kept_holders
  bool began = false;  // the drawing chose its picture (drew at all)
  uint32_t key[40];
  DRAW_KEPT drawn;
};

// What a text slot keeps of a text, its lines or its words, in bytes, once
// it holds less: a long text a window showed is not kept after it closed.
constexpr size_t SLOT_SPARE_MOST = 64 << 10;

struct UI_CONTEXT {
  // ---- Metrics ----
  float width = 1, height = 1;
  float scale = 1, scale_override = 0, user_scale = 1;
  float inset[4] = {0, 0, 0, 0};  // left, top, right, bottom, pixels
  float bar_top = 0, bar_bottom = 0;  // UI units

  // ---- Tree ----
  int64_t frame = 0;
  bool in_frame = false;
  // Slots past count keep their strings' and line lists' storage, so a
  // steady frame allocates nothing.
  std::vector<ELEMENT> elements;
  int count = 0;
  std::vector<int> open;
  std::unordered_map<UI_ID, ELEMENT_STATE> states;
  // By element slot, kept from frame to frame.
  std::vector<TEXT_MEASURE> text_measures;
  // By element slot, kept from frame to frame; and the slots whose kept
  // drawing holds storage.
  std::vector<KEPT_DRAWING> kept_drawing;
  std::vector<int> kept_holders;
  // The text slots whose text, lines or words grew past SLOT_SPARE_MOST:
  // kept while they hold that much, let go when the slot holds less.
  std::vector<int> spacious;

  // ---- Drawing pass ----
  std::vector<int> deferred;
  std::vector<int> beneath;  // world-anchored floats, drawn before the tree
  std::vector<float> hit_clips;  // x, y, w, h each
  std::vector<int> scroll_stack;
  std::vector<int> ring_stack;
  std::vector<UI_ID> regions;
  int region_index = 0;
  std::vector<HIT_ITEM> hits;
  // Each element's kept state as drawn (null without an id), so that the
  // accessibility list need not look every id up again.
  std::vector<ELEMENT_STATE*> drawn_state;
  int glove = -1;

  // ---- Input ----
  std::vector<INPUT_EVENT> queue;
  // What the keys queued so far leave to the next one: one of them has to
  // be answered by the screens first, or, while each only moves the focus,
  // the hit index they leave it on (-1 before the first such key).
  bool queue_waits = false;
  int queue_focus = -1;
  float pointer_x = 0, pointer_y = 0;
  bool pointer_inside = false, pointer_down = false;
  bool touch_press = false;
  UI_ID pressed = 0, hovered = 0, focused = 0;
  bool focus_shown = false;
  // The player's own keys showed the focus, not an assistive technology's
  // request or the program's placing it.
  bool focus_by_keys = false;
  // The program placed the focus for the player: the first key that would
  // move it lands on it instead, while it is not shown, or not yet drawn.
  bool focus_placed = false;
  // Placed since the last frame took its keys: not drawn nor told yet.
  bool focus_placed_unseen = false;
  // Placed in this frame: scrolled into view once drawn.
  bool focus_placed_now = false;
  UI_ID trail[8] = {};
  int trail_count = 0;
  UI_ID drag_target = 0;
  bool dragging = false;
  float press_y = 0, last_drag_y = 0;
  bool pointer_over = false;

  UI_ID clicked = 0, clicked_last = 0;
  bool click_pointer = false, click_pointer_last = false;
  float click_x = 0, click_y = 0, click_x_last = 0, click_y_last = 0;
  UI_ID step_id = 0, step_id_last = 0;
  int step_value = 0, step_value_last = 0;
  bool escape = false, escape_last = false;
  bool escape_from_focus = false, escape_from_focus_last = false;  // the focus showed when it came

  std::vector<uint32_t> chars, chars_last;
  std::vector<int> keyboard_keys, keyboard_keys_last;
  size_t keyboard_taken = 0;
  int next_region = 0, next_region_last = 0;
  int pad_action = 0, pad_action_last = 0;

  uint32_t pad_held = 0;
  double pad_last_call = -1;
  uint32_t repeat_bit = 0;
  double repeat_at = 0;
  bool applying_virtual = false;

  UI_ID hover_target = 0;
  double hover_start = 0;
  std::vector<UI_ID> focus_regions, focus_regions_last;
  bool input_arrived = false;
  bool keys_last = false;  // a key, not the pointer, was the latest hand on the UI
  bool pointer_last = false;  // a pointer press was, and no key came after it

  // ---- Editing ----
  UI_ID edited = 0;
  uint64_t caret = UINT64_MAX;  // the end marker until a field places it
  double blink_start = 0;
  bool select_pending = false;
  bool passthrough = false;
  std::vector<EDIT_OP> edit_queue, edit_queue_last;
  UI_ID queue_id = 0, queue_id_last = 0;
  UI_ID submitted = 0, submitted_last = 0;
  UI_ID escaped = 0, escaped_last = 0;  // the field Escape stopped editing

  // ---- Accessibility list ----
  // Slots past access_count keep their strings' storage, as elements do.
  std::vector<ACCESS_ITEM> access;
  int access_count = 0;
  // The list of the frame before, to tell whether the signature holds.
  std::vector<ACCESS_ITEM> access_last;
  int access_last_count = 0;
  uint32_t access_signature = 0x811C9DC5u;
  // Ids that stay while their element stays: anonymous items are told
  // apart by their place among items of the same parent, role and name, not
  // by their index in the list; a text whose words change in place keeps
  // the id it had at the same place among its parent's texts.
  std::unordered_map<uint32_t, uint32_t> access_seen;  // base id: items so far
  std::unordered_map<uint32_t, uint32_t> access_text_count;  // parent id: texts so far
  std::unordered_map<uint64_t, uint32_t> access_slots, access_slots_last;  // parent id, place: id
  std::unordered_set<uint32_t> access_used, access_used_last;  // ids given
  // Marks given this frame, by id (ACCESS_LIVE, ACCESS_SECRET).
  std::unordered_map<UI_ID, uint32_t> access_marks;
  std::unordered_map<UI_ID, ACCESS_RANGE> access_ranges;  // sliders' ranges given this frame
  // Windows told by name and on screen ever since, by id: coming on top
  // again when a later one closes tells nothing new.
  std::unordered_map<UI_ID, std::string> told_windows;
  std::vector<std::string> announcements;
  bool access_skipped = false;
};

UI_CONTEXT& ui_context();

// floor and ceil of pixel lengths, taken for every element several times a
// frame: lengths between 0 and 2^23 go through a 32-bit integer (a few
// instructions where the library's rounding takes a dozen); zero, negative,
// huge and NaN lengths take std::floor and std::ceil. Every answer is
// theirs, the sign of zero included.
inline float floor_px(float v) { return v > 0 && v < 8388608.0f ? (float)(int32_t)v : std::floor(v); }
inline float ceil_px(float v) {
  if (!(v > 0 && v < 8388608.0f)) return std::ceil(v);
  const float t = (float)(int32_t)v;
  return t < v ? t + 1 : t;
}
inline float round_px(float v) { return floor_px(v + 0.5f); }

// Shared steps of ui_end_frame.
ELEMENT_STATE& ui_state_of(UI_ID id);        // made, zeroed, when missing
ELEMENT_STATE* ui_find_state(UI_ID id);      // null when missing
void ui_layout_and_draw(UI_CONTEXT& c);      // sizing, wrapping, placing, drawing
void ui_apply_input(UI_CONTEXT& c);          // focus upkeep, queue, hover, rotation
void ui_build_access_list(UI_CONTEXT& c);    // the accessibility list and its signature
// The hit index of the last item with this id; -1 none.
int ui_find_hit(const UI_CONTEXT& c, UI_ID id);
// Scrolls the hit item's scroll parent so that the item shows.
void ui_scroll_into_view(const UI_CONTEXT& c, int hit_index);
// Editing steps the input uses.
void ui_queue_edit(UI_CONTEXT& c, int operation, int code_point);
void ui_begin_editing(UI_CONTEXT& c, UI_ID id, bool select_all);

}  // namespace y3d
