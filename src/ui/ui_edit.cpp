/*
 * Collects edit operations for the one field being edited and replays them on the string its
 * widget owns. ui_queue_edit gathers them during a frame, ui_begin_frame moves them to
 * edit_queue_last, and ui_edit_text applies them once the widget calls it with its id. The caret
 * is a byte offset in the shared context; ui_edit_text brings it to the first byte of a UTF-8
 * character before it inserts or deletes. An id of 0 means no field.
 */
#include "ui/ui_edit.h"

#include <algorithm>
#include <cmath>

#include "base/settings.h"
#include "ui/ui_context.h"

namespace y3d {

namespace {

// Bytes after a character's first have 10 as their top bits: 0xA9 & 0xC0 is 0x80, while the lead
// byte 0xC3 gives 0xC0.
inline bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

size_t lead_at_or_before(const std::string& s, size_t p) {
  while (p > 0 && p < s.size() && continuation((unsigned char)s[p])) p--;
  return p;
}

size_t next_char(const std::string& s, size_t p) {
  if (p >= s.size()) return s.size();
  p++;
  while (p < s.size() && continuation((unsigned char)s[p])) p++;
  return p;
}

size_t previous_char(const std::string& s, size_t p) {
  if (p == 0) return 0;
  p--;
  while (p > 0 && continuation((unsigned char)s[p])) p--;
  return p;
}

size_t character_count(const std::string& s) {
  size_t n = 0;
  for (unsigned char b : s)
    if (!continuation(b)) n++;
  return n;
}

// 0 bytes for a code point beyond Unicode.
int encode_utf8(int32_t cp, char out[4]) {
  if (cp < 0) return 0;
  if (cp <= 0x7F) {
    out[0] = (char)cp;
    return 1;
  }
  if (cp <= 0x7FF) {
    // 0xE9 becomes 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    out[0] = (char)(0xC0 | (cp >> 6));
    out[1] = (char)(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp >= 0xD800 && cp <= 0xDFFF) return 0;  // halves of UTF-16 pairs are no characters
  if (cp <= 0xFFFF) {
    out[0] = (char)(0xE0 | (cp >> 12));
    out[1] = (char)(0x80 | ((cp >> 6) & 0x3F));
    out[2] = (char)(0x80 | (cp & 0x3F));
    return 3;
  }
  if (cp <= 0x10FFFF) {
    out[0] = (char)(0xF0 | (cp >> 18));
    out[1] = (char)(0x80 | ((cp >> 12) & 0x3F));
    out[2] = (char)(0x80 | ((cp >> 6) & 0x3F));
    out[3] = (char)(0x80 | (cp & 0x3F));
    return 4;
  }
  return 0;
}

}  // namespace

void ui_queue_edit(UI_CONTEXT& c, int operation, int code_point) {
  // Operations queued for a field that is no longer the edited one are dropped, so they cannot
  // land in its successor.
  if (c.queue_id != c.edited) {
    c.edit_queue.clear();
    c.queue_id = c.edited;
  }
  c.edit_queue.push_back(EDIT_OP{operation, code_point});
  c.blink_start = ui_now();
}

void ui_begin_editing(UI_CONTEXT& c, UI_ID id, bool select_all) {
  c.edited = id;
  c.focused = id;
  // The text is not known here: this value stands for its end, as ui_edit_text clamps it and
  // ui_caret answers the size for it.
  c.caret = UINT64_MAX;
  c.blink_start = ui_now();
  c.select_pending = select_all;
}

void ui_start_editing(UI_ID id) {
  UI_CONTEXT& c = ui_context();
  ui_begin_editing(c, id, c.applying_virtual);
}

void ui_start_editing_selected(UI_ID id) { ui_begin_editing(ui_context(), id, true); }

void ui_stop_editing() {
  UI_CONTEXT& c = ui_context();
  c.edited = 0;
  c.select_pending = false;
}

bool ui_editing_any() { return ui_context().edited != 0; }
bool ui_editing(UI_ID id) { return id && ui_context().edited == id; }

bool ui_edits_waiting(UI_ID id) {
  const UI_CONTEXT& c = ui_context();
  return id && c.queue_id_last == id && !c.edit_queue_last.empty();
}

bool ui_edit_text(UI_ID id, std::string& text, int max_characters, size_t* out_caret) {
  UI_CONTEXT& c = ui_context();
  if (out_caret) *out_caret = text.size();
  // A field whose editing has just stopped still gets the edits queued for it in the last frame.
  if (!id || (id != c.edited && id != c.queue_id_last)) return false;
  // The owner may have changed the text since the caret was stored. In a text of one two-byte
  // character, offset 1 goes back to 0.
  size_t p = lead_at_or_before(text, (size_t)std::min<uint64_t>(c.caret, text.size()));
  bool changed = false;
  if (id == c.queue_id_last) {
    // Example: "ab" with the caret at 2 and the operations 3, 0 with 'x', 1. The caret goes to 1,
    // the text becomes "axb" with the caret at 2, then "ab" with 1. The answer is true although
    // the text ends as it began.
    for (const EDIT_OP& op : c.edit_queue_last) {
      switch (op.operation) {
        case 0: {
          // Compared as signed numbers, so a negative limit refuses every insertion instead of
          // becoming a huge one.
          if ((long long)character_count(text) >= (long long)max_characters) break;
          char bytes[4];
          int n = encode_utf8(op.code_point, bytes);
          if (!n) break;
          text.insert(p, bytes, (size_t)n);
          p += (size_t)n;
          changed = true;
          break;
        }
        case 1:
          if (p > 0) {
            size_t start = previous_char(text, p);
            text.erase(start, p - start);
            p = start;
            changed = true;
          }
          break;
        case 2:
          if (p < text.size()) {
            text.erase(p, next_char(text, p) - p);
            changed = true;
          }
          break;
        case 3: p = previous_char(text, p); break;
        case 4: p = next_char(text, p); break;
        case 5: p = 0; break;
        case 6: p = text.size(); break;
        default: break;
      }
    }
    // A second call in the same frame must not apply the edits again.
    c.edit_queue_last.clear();
  }
  if (id == c.edited) c.caret = p;
  if (out_caret) *out_caret = p;
  return changed;
}

bool ui_submitted(UI_ID id) { return id && ui_context().submitted_last == id; }
bool ui_escaped(UI_ID id) { return id && ui_context().escaped_last == id; }

size_t ui_caret(UI_ID id, const std::string& text) {
  const UI_CONTEXT& c = ui_context();
  if (id && c.edited == id && c.caret <= text.size()) return (size_t)c.caret;
  return text.size();
}

void ui_set_caret(UI_ID id, size_t byte_offset) {
  UI_CONTEXT& c = ui_context();
  if (!id || c.edited != id) return;
  c.caret = byte_offset;
  c.blink_start = ui_now();
}

bool ui_caret_visible() {
  if (reduce_motion()) return true;
  // Shown for the first half of each 1.06 seconds: 0.7 after the start it is hidden, at 1.5 (0.44
  // into the second round) shown. fmod keeps the sign of a negative difference, which a replaced
  // clock can cause, hence the correction below.
  double t = std::fmod(ui_now() - ui_context().blink_start, 1.06);
  if (t < 0) t += 1.06;
  return t < 0.53;
}

bool ui_select_all_pending() {
  const UI_CONTEXT& c = ui_context();
  return c.edited && c.select_pending;
}

void ui_set_key_passthrough(bool flag) { ui_context().passthrough = flag; }

// Hands out each key once, in order, until it answers false. A null out_key still uses the key up.
bool ui_take_edit_key(int* out_key) {
  UI_CONTEXT& c = ui_context();
  if (c.keyboard_taken >= c.keyboard_keys_last.size()) return false;
  if (out_key) *out_key = c.keyboard_keys_last[c.keyboard_taken];
  c.keyboard_taken++;
  return true;
}

}  // namespace y3d
