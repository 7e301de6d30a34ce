// Marks an element carries for assistive technology beside its STYLE's
// role and name, given while the element is declared and kept for that
// frame's accessibility list.
#pragma once
#include <cstdint>

#include "ui/ui_frame.h"

namespace y3d {

// ACCESS_ITEM::state bits beside focused (4), disabled (8) and chosen (0x10).
constexpr uint32_t ACCESS_SECRET = 0x20;
constexpr uint32_t ACCESS_LIVE = 0x40;
constexpr uint32_t ACCESS_OPTIONS = 0x80;

// What is added inside the element is read as it comes (a story, a chat,
// a fight's course).
void ui_mark_live(UI_ID id);
// A box to type in whose characters are never told (a password).
void ui_mark_secret(UI_ID id);
// A choice whose options stand inside it as items of their own, so that
// readers hear it as a group of radio buttons named by its label.
void ui_mark_options(UI_ID id);

}  // namespace y3d
