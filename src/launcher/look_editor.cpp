#include "launcher/look_editor.h"

#include "ui/ui_access.h"
#include "ui/widget_look.h"

namespace y3d {

bool feature_toggle(UI_ID id, const char* label, bool chosen, bool enabled) {
  const bool narrow = ui_narrow();
  const uint32_t state = ui_state(id);
  STYLE row;
  row.width = size_grow();
  row.height = size_fit(narrow ? 40 : 26);
  row.padding[0] = row.padding[2] = 4;
  row.gap = 8;
  row.direction = 0;
  row.align_cross = 1;
  row.role = ROLE_SWITCH;
  row.name = label;
  row.description = chosen ? "On" : "Off";
  row.chosen = chosen;
  if (state & UI_FOCUSED) {
    outline(row, 0xD4AA55, 0.5f, 1);
    row.radius = 8;
  }
  ui_open(id, &row);

  STYLE box;
  box.width = box.height = size_fixed(16);
  box.align_main = box.align_cross = 1;
  if (chosen)
    fill(box, 0x6FCF9C, 1);
  else
    fill(box, 0x020604, 0.6f);
  outline(box, (state & (UI_HOVERED | UI_FOCUSED)) ? 0xD4AA55 : 0x24402F, 1, 1);
  box.radius = 3;
  ui_open(0, &box);
  if (chosen) {
    TEXT_STYLE tick = text_look("body", 12, 0x050F0A);
    ui_text("\xE2\x9C\x93", &tick);
  }
  ui_close();

  STYLE text;
  text.width = size_grow();
  ui_open(0, &text);
  TEXT_STYLE t = text_look("body", 14, chosen || enabled ? 0xE9E5D8 : 0xA9AE9C);
  t.wrap = 1;
  ui_text(label, &t);
  ui_close();

  ui_close();
  return ui_clicked(id);
}

}  // namespace y3d
