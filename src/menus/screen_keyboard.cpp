/*
 * Draws an on-screen keyboard for the text field being edited and turns pad keys and clicks into
 * input for that field. Each frame draw_screen_keyboard builds the key rows, lets the waiting edit
 * keys move the highlight or press a key, builds the rows again and declares the window. A clicked
 * key takes the same path through act as one pressed from the pad. Characters and editing keys are
 * pushed back into the UI input, while a suggestion is only kept as a number for the caller to
 * take. One KEYBOARD holds the state between frames, and edit_echo supplies the field's id, text
 * and caret.
 */
#include "menus/screen_keyboard.h"

#include <algorithm>

#include "ui/chrome.h"
#include "ui/ui_access.h"
#include "ui/ui_edit.h"
#include "ui/ui_input.h"
#include "ui/widget_look.h"
#include "ui/widgets.h"

namespace y3d {
namespace {

struct KEYBOARD {
  // The field the suggestion rows belong to; 0 means none.
  UI_ID owner = 0;
  std::vector<std::vector<std::string>> rows;
  SCREEN_KEYBOARD_STATE at;
  // Number of the suggestion pressed and not yet taken, or -1.
  int choice = -1;
  std::vector<std::vector<SCREEN_KEY>> keys;  // reused each frame
};

KEYBOARD& keyboard() {
  // Allocated once and not deleted, so it stays valid while other statics are destroyed at exit.
  static KEYBOARD* k = new KEYBOARD();
  return *k;
}

const char* const letter_rows[4] = {"1234567890", "qwertyuiop", "asdfghjkl'", "zxcvbnm,.?"};
constexpr uint32_t key_face = 0x2C342B, suggestion_face = 0x1E3A2B, send_face = 0x4A3C17;
constexpr uint32_t cream = 0xF3EAD2, highlight = 0xFFD76E;

void hide(KEYBOARD& k) {
  ui_set_key_passthrough(false);
  edit_echo().id = 0;
  k.at.shift = false;
  // A row of -1 makes the next draw that shows the keyboard place the highlight afresh.
  k.at.row = -1;
}

void act(KEYBOARD& k, const SCREEN_KEY& key) {
  switch (key.kind) {
    case KEY_CHARACTER:
      ui_push_char_from_keyboard((uint32_t)key.value);
      // Shift lasts for one character; space and backspace leave it on.
      k.at.shift = false;
      break;
    case KEY_SHIFT: k.at.shift = !k.at.shift; break;
    case KEY_SPACE: ui_push_char_from_keyboard(' '); break;
    case KEY_BACKSPACE: ui_push_key(UI_KEY_BACKSPACE); break;
    case KEY_SEND: ui_push_key(UI_KEY_ENTER); break;
    case KEY_SUGGESTION: k.choice = key.value; break;
    default: break;
  }
}

int row_length(const KEYBOARD& k, int row) { return (int)k.keys[(size_t)row].size(); }

// Needs a valid row. The upper bound is applied first, so the column still ends at 0 or more.
void cut_col(KEYBOARD& k) {
  const int n = row_length(k, k.at.row);
  if (k.at.col > n - 1) k.at.col = n - 1;
  if (k.at.col < 0) k.at.col = 0;
}

// Needs k.at to lie on a key in k.keys: the row indexes the vector and its length is a divisor
// below.
void pad_key(KEYBOARD& k, int code) {
  const int rows = (int)k.keys.size();
  const int n = row_length(k, k.at.row);
  switch (code) {
    case UI_KEY_UP:
    case UI_KEY_DOWN: {
      // Adding rows - 1 steps up without going negative: with 5 rows, up from row 0 gives 4 % 5 =
      // 4.
      const int row = (k.at.row + (code == UI_KEY_UP ? rows - 1 : 1)) % rows;
      // Keeps the horizontal place between rows of different length by scaling the key's centre.
      // From column 9 of 10 to a row of 4 it is 4 * 0.95 = 3.8, so column 3.
      k.at.col = (int)((float)row_length(k, row) * (((float)k.at.col + 0.5f) / (float)n));
      k.at.row = row;
      break;
    }
    case UI_KEY_LEFT: k.at.col = (k.at.col + n - 1) % n; break;
    case UI_KEY_RIGHT: k.at.col = (k.at.col + 1) % n; break;
    case UI_KEY_ENTER: act(k, k.keys[(size_t)k.at.row][(size_t)k.at.col]); break;
    // Deletes while there is text; on an empty field the same key is passed on as Escape.
    case UI_KEY_ESCAPE: ui_push_key(edit_echo().text.empty() ? UI_KEY_ESCAPE : UI_KEY_BACKSPACE); break;
    // Left and right already move the highlight, so the two tab keys stand in for them to move the
    // caret in the text.
    case UI_KEY_TAB: ui_push_key(UI_KEY_RIGHT); break;
    case UI_KEY_BACK_TAB: ui_push_key(UI_KEY_LEFT); break;
    case 100: ui_push_char_from_keyboard(' '); break;
    case 101: ui_push_key(UI_KEY_ENTER); break;
    case 102: ui_stop_editing(); break;
    case 103: k.at.shift = !k.at.shift; break;
    default: break;
  }
  cut_col(k);
}

void text_leaf(const char* text, float size, uint32_t colour) {
  TEXT_STYLE t = text_look("body", size, colour);
  ui_text(text, &t);
}

void preview(const EDIT_ECHO& echo) {
  STYLE s;
  s.width = size_grow();
  s.height = size_fit(34);
  pad(s, 10, 6, 10, 6);
  s.direction = 0;
  s.align_cross = 1;
  fill(s, 0x22291F, 1);
  s.radius = 8;
  s.clip = 1;
  ui_open(0, &s);
  // The caret is a byte offset and is held to the text's length: with "abc" and a caret of 9 it
  // becomes 3, and all the text goes before the bar.
  const size_t caret = (size_t)std::min<uint64_t>(echo.caret, echo.text.size());
  if (caret > 0) text_leaf(echo.text.substr(0, caret).c_str(), 15, cream);
  STYLE bar;
  bar.width = size_fixed(2);
  bar.height = size_fixed(16.5f);
  // Only the fill blinks. The bar is declared either way, so the text after it doesn't shift.
  if (ui_caret_visible()) fill(bar, highlight, 1);
  ui_open(0, &bar);
  ui_close();
  if (caret < echo.text.size()) text_leaf(echo.text.substr(caret).c_str(), 15, cream);
  ui_close();
}

// Declares the window; answers the key clicked, as row * 32 + column, or -1.
int declare_window(const KEYBOARD& k) {
  STYLE w;
  // Over the window whose field it types into.
  float_in_view(w, 1, 2, UI_WINDOW_LAYER + 1);
  w.offset_y = -19.5f;
  // The 680 cap takes over from a view about 724 wide; a view of 600 gives 576 - 15 = 561.
  w.width = size_fixed(std::min(ui_view_width() * 0.96f - 15, 680.0f));
  pad(w, 12, 10, 12, 10);
  w.gap = 5;
  card_look(w);
  w.role = ROLE_WINDOW;
  w.name = "Keyboard";
  ui_open(ui_id("screen_keyboard"), &w);
  TEXT_STYLE title = text_look("title", 12, 0x6FCF9C);
  title.letter_spacing = 1.7f;
  ui_text("KEYBOARD", &title);
  preview(edit_echo());
  int clicked = -1;
  for (size_t r = 0; r < k.keys.size(); r++) {
    STYLE row;
    row.width = size_grow();
    row.direction = 0;
    row.gap = 5;
    ui_open(0, &row);
    for (size_t c = 0; c < k.keys[r].size(); c++) {
      const SCREEN_KEY& key = k.keys[r][c];
      // The same row * 32 + column number is used for the id and the answer, so it is unique only
      // while a row holds at most 32 keys.
      const UI_ID id = ui_id_indexed("screen_key", (uint32_t)(r * 32 + c));
      STYLE s;
      s.width = size_grow(key.width, 34);
      s.height = size_fit();
      pad(s, 4, 8, 4, 8);
      s.align_main = s.align_cross = 1;
      s.role = ROLE_BUTTON;
      s.name = key.label.c_str();
      s.keeps_focus = 1;  // a touched key must not end the field's editing
      fill(s, key.colour, 1);
      s.radius = 6;
      if ((int)r == k.at.row && (int)c == k.at.col) {
        outline(s, highlight, 1, 3);
        s.shadow_colour = colour_hex(highlight, 0.6f);
        s.shadow_size = 12;
      } else {
        outline(s, cream, 0.2f, 1);
      }
      ui_open(id, &s);
      text_leaf(key.label.c_str(), 15, cream);
      ui_close();
      if (ui_clicked(id)) clicked = (int)(r * 32 + c);
    }
    ui_close();
  }
  STYLE hint;
  hint.width = size_grow();
  hint.padding[1] = 4;
  ui_open(0, &hint);
  TEXT_STYLE t = text_look("body", 12, 0xB6AB8D);
  t.align = 1;
  t.wrap = 1;
  ui_text("A types \xC2\xB7 B deletes \xC2\xB7 X space \xC2\xB7 Select shift \xC2\xB7 LB RB move the caret \xC2\xB7 "
          "Start sends \xC2\xB7 Y closes",
          &t);
  ui_close();
  ui_close();
  return clicked;
}

}  // namespace

void set_screen_keyboard_rows(UI_ID owner, const std::vector<std::vector<std::string>>& rows) {
  KEYBOARD& k = keyboard();
  k.owner = owner;
  k.rows = rows;
}

// Reading clears the choice, so each press is handed out once; -1 means nothing is waiting.
int take_screen_keyboard_choice() {
  const int choice = keyboard().choice;
  keyboard().choice = -1;
  return choice;
}

const SCREEN_KEYBOARD_STATE& screen_keyboard_state() { return keyboard().at; }

// Depends on the shift state, the suggestion rows and the field in edit_echo, so the result is out
// of date once any of them changes.
std::vector<std::vector<SCREEN_KEY>> build_screen_keys() {
  const KEYBOARD& k = keyboard();
  std::vector<std::vector<SCREEN_KEY>> keys;
  // The test against 0 matters because the echo's id is also 0 when no field is edited, and the
  // two would match.
  const bool owned = k.owner != 0 && k.owner == edit_echo().id;
  if (owned) {
    int n = 0;
    for (const std::vector<std::string>& texts : k.rows) {
      // An empty row would leave pad_key taking a remainder by zero.
      if (texts.empty()) continue;
      std::vector<SCREEN_KEY>& row = keys.emplace_back();
      // Numbers run on across rows: with {"a", "b"} and {"c"}, pressing "c" gives 2.
      for (const std::string& t : texts) row.push_back(SCREEN_KEY{t, 1, suggestion_face, KEY_SUGGESTION, n++});
    }
  }
  for (const char* letters : letter_rows) {
    std::vector<SCREEN_KEY>& row = keys.emplace_back();
    for (const char* p = letters; *p; p++) {
      char c = *p;
      // Only letters have a shifted form here; digits and punctuation stay as they are.
      if (k.at.shift && c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
      row.push_back(SCREEN_KEY{std::string(1, c), 1, key_face, KEY_CHARACTER, (int32_t)(unsigned char)c});
    }
  }
  keys.push_back({SCREEN_KEY{k.at.shift ? "SHIFT" : "Shift", 2, key_face, KEY_SHIFT, 0},
                  SCREEN_KEY{"Space", 5, key_face, KEY_SPACE, 0},
                  SCREEN_KEY{"\xE2\x8C\xAB", 2, key_face, KEY_BACKSPACE, 0},
                  SCREEN_KEY{owned ? "Send" : "Done", 2, send_face, KEY_SEND, 0}});
  return keys;
}

void draw_screen_keyboard() {
  KEYBOARD& k = keyboard();
  EDIT_ECHO& echo = edit_echo();
  if (echo.id == 0 || !ui_select_all_pending()) {
    hide(k);
    return;
  }
  const bool editing = ui_editing(echo.id);
  ui_set_key_passthrough(editing);
  if (!editing) {
    hide(k);
    return;
  }
  k.keys = build_screen_keys();
  int rows = (int)k.keys.size();
  if (k.at.row < 0 || k.at.row >= rows) {
    // Five rows always follow the suggestions, so rows - 4 is the "qwertyuiop" row, whatever
    // number of suggestion rows lies above.
    k.at.row = rows - 4;
    k.at.col = 0;
  }
  for (int code; ui_take_edit_key(&code);) pad_key(k, code);
  // Built again because the keys just handled may have toggled shift, and the labels drawn should
  // show it this frame.
  k.keys = build_screen_keys();
  rows = (int)k.keys.size();
  if (k.at.row >= rows) k.at.row = rows - 4;
  // The highlighted row may now have a different length, so the column is cut before it is drawn.
  cut_col(k);
  const int clicked = declare_window(k);
  if (clicked >= 0) {
    // Undoes the packing: 69 is row 2, column 5. The highlight moves to the clicked key, so the
    // pad carries on from there.
    k.at.row = clicked / 32;
    k.at.col = clicked % 32;
    if (k.at.row < rows && k.at.col < row_length(k, k.at.row)) act(k, k.keys[(size_t)k.at.row][(size_t)k.at.col]);
  }
}

}  // namespace y3d
