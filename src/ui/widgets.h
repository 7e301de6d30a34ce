// The small building blocks screens declare inside the chrome: rows and
// columns, the text roles, the menu, small and drop-down buttons, and the
// one-line text and password fields. Buttons answer true when clicked in
// the last frame (pointer, Enter or Space with focus, or assistive
// technology); fields when Enter was pressed in them. A caller disables a
// widget with ui_set_flags (id, 8) before declaring it. Sizes are UI units.
#pragma once
#include <cstdint>
#include <string>

#include "ui/ui_frame.h"

namespace y3d {

// The field being edited, as it shows (a password as one dot per
// character), for the on-screen keyboard. It keeps its last values when
// no field is edited.
struct EDIT_ECHO {
  UI_ID id = 0;
  std::string text;
  uint64_t caret = 0;  // byte offset in text
};
EDIT_ECHO& edit_echo();

// ---- Layout ----
void row_open(float gap);  // across the width, children centred across
void row_close();
void column_open(float gap);
void column_close();
void button_row_open();  // buttons at the right end, 10 apart
void button_row_close();

// ---- Texts ----
void caption(const char* text);
void group_heading(const char* text);  // shown in capitals
void paragraph(const char* text);
void note_text(const char* text);
// A text on one line from elsewhere (the world's): wider than keep units,
// it stands in a box of the given look that clips it, so that a row
// without room for it takes it down to keep units before its neighbours,
// and no wider than the box's own width maximum when it has one;
// otherwise it is the plain text. The text's style gives its font and
// size in units, as ui_text takes them.
void kept_line(const char* text, const TEXT_STYLE& look, float keep, STYLE box = STYLE());
// The width in units of the text's widest line at its style, measured at
// the scale the layout uses; past its first 1 KiB a text counts as
// infinitely wide.
float line_units(const char* text, const TEXT_STYLE& look);
// Two label and value pairs on one line, each value flush right in its
// half; where the first value is the world's (a place), it gives way
// first, cut at its box, so that the other pair keeps its place.
void label_value_row(const char* label1, const char* value1, const char* label2, const char* value2,
                     bool first_gives_way = false);
void divider();

// ---- Buttons ----
// The full-width menu button; active marks the current entry. A reader
// hears the description after the label; a disabled button that stays
// reachable is still found by keys and readers.
bool button(UI_ID id, const char* label, bool active, const char* description = nullptr, bool reachable = false);
bool small_button(UI_ID id, const char* label, bool primary);
bool small_button_muted(UI_ID id, const char* label);
// The small button in its ordinary look, across the whole width.
bool small_button_wide(UI_ID id, const char* label);
// A drop-down opener; the caller reads ui_clicked itself.
void dropdown_button(UI_ID id, const char* label);

// ---- Fields (limit in characters) ----
bool text_field(UI_ID id, std::string& text, const char* placeholder, int limit);
// The password shows as dots, also to assistive technology and the
// on-screen keyboard; it never leaves the caller's string in clear.
bool password_field(UI_ID id, std::string& text, const char* placeholder, int limit);

}  // namespace y3d
