// The pointer panel: a framed panel beside a point of the window with a
// small arrow at that point; and the child id of an element.
#pragma once
#include "ui/ui_frame.h"

namespace y3d {

// Opens the panel left of the point (x, y in window pixels), or right of it
// when to_right, and leaves it open for the content under its title; width
// in UI units. Every open is matched by one close_vine_panel.
void open_vine_panel(UI_ID id, const char* title, bool to_right, float x, float y, float width);
void close_vine_panel();
// A second, stable id that belongs to the element id.
UI_ID ui_id_child(UI_ID id);

}  // namespace y3d
