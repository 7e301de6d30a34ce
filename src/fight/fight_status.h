// Status effects in a fight: the table of the known effects, the strip of
// chips under a plate (folding into group chips when space runs short),
// the card every piece draws, the compact row of the fight bar, the icons
// over a fighter and the detail bubble of a hovered, focused or pinned
// chip. Main thread only, inside the UI frame; sizes in UI units.
#pragma once
#include <cstdint>
#include <vector>

#include "fight/battle.h"
#include "ui/ui_frame.h"

namespace y3d {

struct STATUS_EFFECT {
  const char* id;
  const char* label;
  uint8_t buff;  // 1 helpful, 0 harmful
  uint8_t has_icon;
  uint32_t colour;  // the icon's, 0xRRGGBB
  uint8_t icon[8];  // rows top first, the high bit leftmost
};

// The row with exactly this id; null for an id the fight does not show.
const STATUS_EFFECT* find_status_effect(const std::string& id);
int status_effect_count();

// The detail offered this frame, shown by draw_status_detail.
struct STATUS_DETAIL {
  bool shown = false;
  UI_ID chip = 0;
  bool folded = false, buff = false;
  std::vector<const STATUS_EFFECT*> rows;
};
const STATUS_DETAIL& status_detail();
UI_ID pinned_status_chip();

// A chip offers its detail: a click pins or unpins it; hovered, focused or
// pinned it becomes this frame's detail (the last one offered wins).
void offer_status_detail(UI_ID chip, bool folded, bool buff, const std::vector<const STATUS_EFFECT*>& rows);

// The strip under a fighter's plate, width the room it has.
void draw_status_strip(const FIGHTER& fighter, float width);
void draw_status_chip(UI_ID id, const STATUS_EFFECT& row);
void draw_status_group(UI_ID id, bool buff, const std::vector<const STATUS_EFFECT*>& rows);
// The card as floating layers at (x, y) of size w by h: against the
// parent inside chips, the row and the bubble, else against the view.
void draw_status_card(const STATUS_EFFECT& row, float x, float y, float w, float h);
// The fight bar's compact row of cards of size z.
void draw_status_row(const FIGHTER& fighter, float size);
// The bubble, once a frame after the plates.
void draw_status_detail();
// At most three icons centred over a window point (pixels), and "+n" for
// the rest; height the figure's, zoom a factor.
void draw_fighter_status_icons(const FIGHTER& fighter, float x, float y, float height, float zoom);

// Which strip chips fold: the buffs, the debuffs, or both, for b buffs and
// d debuffs in the width a.
void status_folds(int b, int d, float a, bool& fold_buffs, bool& fold_debuffs);

}  // namespace y3d
