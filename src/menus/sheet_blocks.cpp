#include "menus/sheet_blocks.h"

#include "ui/widget_look.h"

namespace y3d {

void draw_note(const char* text) {
  STYLE box;
  box.width = size_grow();
  box.padding[1] = 6;
  box.padding[3] = 8;
  ui_open(0, &box);
  TEXT_STYLE t = text_look("body", 13, HUE_MUTED);
  t.wrap = 1;
  ui_text(text ? text : "", &t);
  ui_close();
}

}  // namespace y3d
