// Text editing: which field is edited, its caret and blink, and the edit
// operations collected from one frame's input that the field's widget
// applies to its own string in the next frame.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/ui_frame.h"

namespace y3d {

void ui_start_editing(UI_ID id);
void ui_start_editing_selected(UI_ID id);
void ui_stop_editing();
// True while a text field is being edited.
bool ui_editing_any();
bool ui_editing(UI_ID id);
// Applies the last frame's edits to text, at most max_characters UTF-8
// characters; answers whether it changed. The caret's byte offset in
// out_caret (may be null).
bool ui_edit_text(UI_ID id, std::string& text, int max_characters, size_t* out_caret);
bool ui_submitted(UI_ID id);
// Escape ended the editing of the field in the last frame (Escape then
// sets no Escape of its own).
bool ui_escaped(UI_ID id);
// True while what was typed into the field in the last frame waits for its
// widget to apply it this frame.
bool ui_edits_waiting(UI_ID id);
size_t ui_caret(UI_ID id, const std::string& text);
void ui_set_caret(UI_ID id, size_t byte_offset);
bool ui_caret_visible();
bool ui_select_all_pending();
void ui_set_key_passthrough(bool flag);
bool ui_take_edit_key(int* out_key);

}  // namespace y3d
