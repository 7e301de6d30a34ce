// The blocks of the bag and the paper doll: category groups and the tile
// grid, the floating action menu of a tile, the recommended-gear card, the
// doll with its slot buttons, and the card of the chosen slot. They lay
// out against the page body width the open back page records; only the
// tile grid keeps state, reset by bag_grid_open. Pages choose the ids and
// test the clicks. Sizes are UI units; colours 0xRRGGBB.
#pragma once
#include <cstdint>

#include "ui/ui_frame.h"

namespace y3d {

// ---- The bag ----
void bag_group_heading(const char* text);
// Columns of tiles at least 48 wide, 6 apart, across the page body.
void bag_grid_open();
// One tile; icon -1 for none. Marks: the count above 1, "▴" for an
// upgrade, "★" when kept; junk tiles are faded.
void bag_tile(UI_ID id, const char* name, int icon, uint32_t accent, int count, bool upgrade, bool kept, bool junk);
void bag_group_close();
// The tile grid's layout as bag_grid_open set it, for tests.
int bag_grid_columns();
float bag_grid_cell();

// A menu floating under the anchor (above it when there is no room below),
// titled by the title with the info under it (null or empty: none); false,
// with nothing declared, while the anchor has no rectangle.
bool bag_menu_open(UI_ID menu, UI_ID anchor, const char* title, const char* info);
void bag_menu_close();

// ---- Recommended gear ----
void advice_card_open(const char* title);
// A recommendation with its gain chip and an Equip pill under id.
void advice_row(UI_ID id, const char* slot_name, const char* text, const char* gain);
void advice_card_close();

// ---- The paper doll ----
void doll_open();
void doll_close();
void doll_row_open();
void doll_row_close();
void slot_column_open();
void slot_column_close();
// The figure in the middle, image -1 for none.
void doll_figure(int image);
// A band of slots, stacked when min_width does not fit the doll.
void doll_band_open(float gap, float min_width);
void doll_band_close();
void ring_column_open(const char* label);
void ring_column_close();
void slot_button(UI_ID id, const char* label, int icon, bool filled, bool chosen, bool recommended, bool compact);

// ---- The chosen slot ----
// worn null: the slot is empty. Leaves a column open for fit_rows.
void slot_detail_open(const char* label, const char* worn, UI_ID unequip);
// A bag thing that fits; gain null or empty: no chip.
void fit_row(UI_ID id, int icon, const char* name, const char* gain);
void slot_detail_close();

}  // namespace y3d
