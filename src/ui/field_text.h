// The two pieces of text editing that every one-line field shares: the
// caret put where the pointer released, and the field's text drawn with
// its caret, or its placeholder.
#pragma once
#include <cstddef>
#include <string>

#include "ui/ui_frame.h"

namespace y3d {

// After a pointer click on the field, the caret goes to the character
// boundary nearest the release point. With a mask (a password's dot) the
// text is measured as that many masks.
void place_caret_at_pointer(UI_ID field, const std::string& text, const char* mask);
// The field's text part (id ui_id_mix (field, 1)) with the caret while the
// field is edited; else the placeholder at the given alpha when the text
// is empty.
void draw_field_text(UI_ID field, const std::string& text, size_t caret, const char* placeholder, float alpha);

}  // namespace y3d
