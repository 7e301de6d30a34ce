/*
 * Draws the equipment page afresh each frame from the player's sheet: advice on better gear, a
 * figure surrounded by slot buttons, and details of the chosen slot. Clicking a slot only stores
 * its name in the menu state, and the detail part looks that name up again in the sheet. Changes
 * of gear are sent out as commands and never written to the sheet here. Slot names tie it
 * together, with their trailing digits removed wherever only the sort of slot matters.
 */
#include <string>

#include "base/outbox.h"
#include "menus/bag_blocks.h"
#include "menus/menu_pages.h"
#include "menus/menu_windows.h"
#include "menus/sheet_blocks.h"
#include "ui/chrome.h"
#include "ui/font_pack.h"
#include "ui/widgets.h"

namespace y3d {

namespace {

const char* const left_slots[6] = {"head", "neck", "shoulders", "back", "chest", "belt"};
const char* const right_slots[6] = {"hands", "legs", "feet", "trinket", "trinket2", "trinket3"};
const char* const ring_slots[10] = {"ring", "ring2", "ring3", "ring4", "ring5",
                                    "ring6", "ring7", "ring8", "ring9", "ring10"};

// "ring7" fits what fits "ring".
std::string base_slot(const std::string& slot) {
  // Cuts digits from the end only: "trinket3" gives "trinket", "head" stays whole, and a name made
  // of digits alone gives an empty string.
  size_t n = slot.size();
  while (n > 0 && slot[n - 1] >= '0' && slot[n - 1] <= '9') n--;
  return slot.substr(0, n);
}

// The pointer leads into the sheet's own list, so it must not be kept once that list may change.
// Null means the sheet has no such slot.
const EQUIPMENT_SLOT* equipment_entry(const std::string& slot) {
  for (const EQUIPMENT_SLOT& e : player_sheet().equipment)
    if (e.slot == slot) return &e;
  return nullptr;
}

bool recommended(const EQUIPMENT_SLOT& e) {
  for (const RECOMMENDATION& r : player_sheet().recommend) {
    // A filled slot is matched by the name of the item to be replaced. An empty one has no item
    // name, so it is matched by its label, and only against advice that replaces nothing.
    if (e.has_item ? r.current == e.item.name : r.current.empty() && r.slot_name == e.label) return true;
  }
  return false;
}

}  // namespace

void doll_slot_button(const char* id_name, uint32_t index, const char* slot, bool compact) {
  MENU_STATE& m = menu_state();
  const EQUIPMENT_SLOT* e = equipment_entry(slot);
  // Numbered slots share one picture: "ring7" asks for "slot_ring".
  const int icon = image_index(("slot_" + base_slot(slot)).c_str());
  const UI_ID id = ui_id_indexed(id_name, index);
  // A slot the sheet does not list still gets a button, showing the raw slot name and drawn as
  // empty.
  slot_button(id, e ? e->label.c_str() : slot, icon, e && e->has_item, m.doll_slot == slot, e && recommended(*e),
              compact);
  if (ui_clicked(id)) m.doll_slot = slot;
}

// The index in the list becomes part of each button's id, so each list on the page needs an
// id_name of its own.
void slot_list(const char* id_name, const char* const slots[6]) {
  slot_column_open();
  for (uint32_t i = 0; i < 6; i++) doll_slot_button(id_name, i, slots[i], false);
  slot_column_close();
}

void draw_equipment_page() {
  MENU_STATE& m = menu_state();
  const SHEET& sheet = player_sheet();
  back_page_open(ui_id("equipment"), "Equipment", ui_id("page_back"));
  if (!sheet.recommend.empty()) {
    advice_card_open("Recommended gear");
    for (size_t i = 0; i < sheet.recommend.size(); i++) {
      const RECOMMENDATION& r = sheet.recommend[i];
      const std::string text = r.current.empty() ? r.item + " (empty slot)" : r.item + " instead of " + r.current;
      const UI_ID id = ui_id_indexed("advice", (uint32_t)i);
      advice_row(id, r.slot_name.c_str(), text.c_str(), signed_text(r.gain).c_str());
      if (ui_clicked(id)) send_verb("equip", r.item);
    }
    row_open(8);
    if (large_pill_button(ui_id("advice_all"), "Equip all recommended")) send_command("recommend equip");
    row_close();
    advice_card_close();
  }

  doll_open();
  column_open(10);
  doll_row_open();
  slot_list("place_left", left_slots);
  doll_figure(image_index("figure_1"));
  slot_list("place_right", right_slots);
  doll_row_close();
  doll_band_open(10, 0);
  doll_slot_button("place_foot", 0, "weapon", false);
  doll_slot_button("place_foot", 1, "offhand", false);
  doll_band_close();
  doll_band_open(18, 390);
  for (int hand = 0; hand < 2; hand++) {
    ring_column_open(hand ? "Right hand" : "Left hand");
    // Ids run from 1 to 10 while the array starts at 0: the right hand's first ring has id 6 and
    // slot ring_slots[5], "ring6".
    for (int i = 0; i < 5; i++) doll_slot_button("place_ring", (uint32_t)(hand * 5 + i + 1), ring_slots[hand * 5 + i], true);
    ring_column_close();
  }
  doll_band_close();
  column_close();

  // A copy: a click below may change the chosen slot.
  const std::string chosen = m.doll_slot;
  const EQUIPMENT_SLOT* e = equipment_entry(chosen);
  // No slot chosen, or one the sheet lacks. The doll and the page are already open and have to be
  // closed on this path as well.
  if (!e) {
    doll_close();
    back_page_close();
    return;
  }
  const UI_ID off = ui_id("place_off");
  slot_detail_open(e->label.c_str(), e->has_item ? e->item.name.c_str() : nullptr, off);
  if (e->has_item && ui_clicked(off)) send_verb("remove", chosen);
  const std::string base = base_slot(chosen);
  for (size_t i = 0; i < sheet.inventory.size(); i++) {
    const INVENTORY_ITEM& item = sheet.inventory[i];
    // Items carry the plain slot name, so with "ring7" chosen every unworn "ring" item is offered.
    if (item.worn || item.slot != base) continue;
    const UI_ID id = ui_id_indexed("place_fits", (uint32_t)i);
    // The text made by signed_text lives until the end of this whole statement, so its pointer is
    // good for the call but not beyond it.
    fit_row(id, item_icon(item), item.name.c_str(), item.gain != 0 ? signed_text(item.gain).c_str() : nullptr);
    // The slot goes first and keeps its number: an item called "Iron Band" for "ring7" is sent as
    // "ring7 Iron Band".
    if (ui_clicked(id)) send_verb("equipat", chosen + " " + item.name);
  }
  slot_detail_close();
  doll_close();
  back_page_close();
}

}  // namespace y3d
