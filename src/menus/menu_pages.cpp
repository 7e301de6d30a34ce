/*
 * Draws the frame around the menu's pages and the Items page, with the menu for a chosen thing.
 * The Items page groups the unworn inventory by category, using categories and icons cached by
 * bag_look. A clicked tile stores the thing's name in the menu state, and while a name is stored
 * draw_bag_menu offers its actions. These leave through send_verb; the inventory is not edited
 * here.
 */
#include "menus/menu_pages.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/outbox.h"
#include "menus/bag_blocks.h"
#include "menus/menu_windows.h"
#include "menus/notices.h"
#include "menus/sheet_blocks.h"
#include "ui/chrome.h"
#include "ui/font_pack.h"
#include "ui/ui_frame.h"

namespace y3d {

namespace {

struct BAG_CATEGORY {
  const char* cat;
  const char* heading;
  uint32_t accent;
  const char* fallback;
};

// A row's position is its category number and also the order in which the groups are drawn.
const BAG_CATEGORY bag_categories[9] = {
    {"gear", "Gear", 0x9EC2FF, "it_pouch"},
    {"tools", "Tools", 0xC9B48A, "it_pick"},
    {"food", "Food", 0xFF8F6B, "it_bread"},
    {"potions", "Potions and remedies", 0xC79BFF, "it_potion"},
    {"materials", "Materials", 0x8FD1A6, "it_ore"},
    {"quest", "For quests", 0xFFD36B, "it_scroll"},
    {"books", "Books and pages", 0xE9D9B0, "it_book"},
    {"other", "Other things", 0xB9C2BD, "it_pouch"},
    {"junk", "Junk (to sell)", 0x8A8F8C, "it_bone"},
};
// Positions in the table above; they must follow if its rows move.
constexpr int CATEGORY_OTHER = 7, CATEGORY_JUNK = 8;

struct ITEM_ICON_RULE {
  const char* patterns;  // each followed by "|"
  const char* icon;
};

// In order: the first pattern found in a name wins.
const ITEM_ICON_RULE icon_rules[19] = {
    {"apple|", "it_apple"},
    {"berr|", "it_berry"},
    {"mushroom|toadstool|", "it_mushroom"},
    {"fish|trout|carp|perch|eel|cod|salmon|bass|pike|", "it_fish"},
    {"meat|steak|jerky|haunch|chop|bacon|sausage|", "it_meat"},
    {"bread|loaf|cake|pie|bun|biscuit|", "it_bread"},
    {"potion|draught|elixir|tonic|philtre|vial|", "it_potion"},
    {"axe|hatchet|", "it_axe"},
    {"pick|shovel|sickle|hammer|chisel|", "it_pick"},
    {"log|wood|plank|branch|timber|bark|", "it_wood"},
    {"ore|ingot|stone|rock|clay|sand|nugget|coal|", "it_ore"},
    {"herb|leaf|flower|root|flax|weed|moss|petal|seed|", "it_herb"},
    {"hide|pelt|leather|fur|wool|cloth|silk|", "it_pelt"},
    {"gem|crystal|amber|pearl|ruby|emerald|sapphire|diamond|opal|", "it_gem"},
    {"key|", "it_key"},
    {"tail|bone|claw|tooth|fang|horn|skull|", "it_bone"},
    {"shell|carapace|scale|", "it_shell"},
    {"scroll|letter|note|deed|", "it_scroll"},
    {"book|tome|page|codex|", "it_book"},
};

// Each thing's category and icon, worked out again only when the world
// sends another sheet or another font pack is read: a bag of hundreds is
// drawn every frame.
struct BAG_LOOK {
  uint32_t sheet = 0;
  uint64_t fonts = 0;
  bool made = false;
  std::vector<int8_t> category;
  std::vector<int32_t> icon;
};

// Returns lists parallel to the inventory: entry i belongs to thing i. Icons are atlas indices, so
// a new font pack makes them stale as well.
const BAG_LOOK& bag_look() {
  static BAG_LOOK* look = new BAG_LOOK;
  const std::vector<INVENTORY_ITEM>& inventory = player_sheet().inventory;
  // The made flag forces the first fill even if both generations are still 0. The size check keeps
  // the page from indexing past the lists.
  if (!look->made || look->sheet != sheet_generation() || look->fonts != font_pack_generation() ||
      look->category.size() != inventory.size()) {
    look->made = true;
    look->sheet = sheet_generation();
    look->fonts = font_pack_generation();
    look->category.resize(inventory.size());
    look->icon.resize(inventory.size());
    for (size_t i = 0; i < inventory.size(); i++) {
      look->category[i] = (int8_t)bag_category(inventory[i].cat);
      look->icon[i] = item_icon(inventory[i]);
    }
  }
  return *look;
}

// The choice is kept as a name, not an index, so it survives a new sheet that reorders the bag.
// The first unworn match wins; with none, out_index is left untouched.
const INVENTORY_ITEM* bag_selection_item(size_t* out_index) {
  const MENU_STATE& m = menu_state();
  const std::vector<INVENTORY_ITEM>& inventory = player_sheet().inventory;
  for (size_t i = 0; i < inventory.size(); i++)
    if (!inventory[i].worn && inventory[i].name == m.bag_selection) {
      *out_index = i;
      return &inventory[i];
    }
  return nullptr;
}

}  // namespace

int bag_category(const std::string& cat) {
  for (int i = 0; i < 9; i++)
    if (cat == bag_categories[i].cat) return i;
  return CATEGORY_OTHER;
}

int item_icon(const INVENTORY_ITEM& item) {
  static std::string* name = new std::string;
  // Gear with a slot never reaches the name rules; gear without one does.
  if (item.cat == "gear" && !item.slot.empty()) {
    name->assign("slot_");
    name->append(item.slot);
    return image_index(name->c_str());
  }
  name->assign(item.name);
  for (char& c : *name)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  // Patterns match anywhere in the lowered name, so rule order decides: "Stone axe" holds both
  // "axe" and "stone" and gets it_axe, the earlier rule.
  for (const ITEM_ICON_RULE& rule : icon_rules) {
    for (const char* p = rule.patterns; *p;) {
      const char* bar = std::strchr(p, '|');
      // Only the characters up to the bar are compared. A pattern list without its closing bar
      // would make strchr return null here.
      if (name->find(p, 0, (size_t)(bar - p)) != std::string::npos) return image_index(rule.icon);
      p = bar + 1;
    }
  }
  return image_index(bag_categories[bag_category(item.cat)].fallback);
}

void send_verb(const char* verb, const std::string& argument) {
  std::string command = verb;
  command += ' ';
  command += argument;
  send_command(command.c_str());
}

std::string signed_text(double value) {
  if (value == 0) return "+0";  // also -0, which printf would sign
  char text[64];
  // Whole values print without decimals, others with one. The format supplies the plus; printf
  // supplies a minus by itself.
  std::snprintf(text, sizeof text, value >= 0 ? "+%.*f" : "%.*f", std::floor(value) == value ? 0 : 1, value);
  return text;
}

// ---- The page frame ----

void draw_menu_page() {
  // Read once: a line clicked in draw_menu_lines can change the page midway, and the page already
  // drawn belongs to the old one.
  const int page = menu_state().page;
  screen_open(ui_id("game_menu"), 1240, 820);
  pane_open(true, 2.0f / 3.0f);
  if (page == 1)
    draw_items_page();
  else if (page == 2)
    draw_equipment_page();
  else if (page == 3)
    draw_stats_page();
  else if (page == 5)
    notices_page(ui_id("notices"), ui_id("page_back"));
  else
    draw_hires_page();
  pane_close();
  if (!ui_narrow()) {
    pane_open(true, 1.0f / 3.0f);
    draw_menu_lines();
    draw_menu_foot();
    pane_close();
  }
  // The chosen thing's menu is the screen's own: drawn and hit over it.
  if (page == 1 && !menu_state().bag_selection.empty()) draw_bag_menu();
  screen_close(ui_id("menu_close"));
}

// ---- Items ----

void draw_items_page() {
  MENU_STATE& m = menu_state();
  const SHEET& sheet = player_sheet();
  back_page_open(ui_id("items"), "Items", ui_id("page_back"));
  int64_t in_bag = 0;  // counts are the world's: summed wide
  for (const INVENTORY_ITEM& item : sheet.inventory)
    if (!item.worn) in_bag += item.count;
  char heading[48];
  std::snprintf(heading, sizeof heading, "Bag (%lld)", (long long)in_bag);
  sheet_heading(heading);
  // An empty bag is only claimed once a valid sheet has come; before that the note says the bag is
  // being looked into.
  if (in_bag == 0) empty_note_box(sheet.valid ? "Your bag is empty." : "Looking in your bag\xE2\x80\xA6");
  const BAG_LOOK& look = bag_look();
  for (int category = 0; category < 9; category++) {
    const BAG_CATEGORY& c = bag_categories[category];
    // The heading and grid open at the category's first thing, so a category without things leaves
    // no trace, and the close below runs only if they opened.
    bool opened = false;
    for (size_t i = 0; i < sheet.inventory.size(); i++) {
      const INVENTORY_ITEM& item = sheet.inventory[i];
      if (item.worn || look.category[i] != category) continue;
      if (!opened) {
        bag_group_heading(c.heading);
        bag_grid_open();
        opened = true;
      }
      // The index is the one in the inventory, not in the group; draw_bag_menu builds the same id
      // to refer to this tile.
      const UI_ID id = ui_id_indexed("bag_thing", (uint32_t)i);
      bag_tile(id, item.name.c_str(), look.icon[i], c.accent, item.count, item.gain > 0, item.kept,
               category == CATEGORY_JUNK);
      if (ui_clicked(id)) {
        if (m.bag_selection == item.name)
          m.bag_selection.clear();
        else
          m.bag_selection = item.name;
        // Otherwise a discard armed for one thing would go through on the first click for the
        // next.
        m.discard_armed = false;
      }
    }
    if (opened) bag_group_close();
  }
  back_page_close();
}

void draw_bag_menu() {
  MENU_STATE& m = menu_state();
  size_t index = 0;
  const INVENTORY_ITEM* found = bag_selection_item(&index);
  // The thing can leave the bag while chosen, for instance when a new sheet shows it worn or gone;
  // the choice is then dropped.
  if (!found) {
    m.bag_selection.clear();
    return;
  }
  if (!bag_menu_open(ui_id("bag_menu"), ui_id_indexed("bag_thing", (uint32_t)index), found->name.c_str(),
                     found->info.empty() ? nullptr : found->info.c_str()))
    return;
  // A copy: the name goes into commands after the buttons are declared.
  // Not of the info, which can be as long as the world makes it.
  INVENTORY_ITEM item;
  item.name = found->name;
  item.slot = found->slot;
  item.count = found->count;
  item.junk = found->junk, item.use = found->use, item.food = found->food;
  bool sent = false;
  // Declares one button and sends its verb on a click. It only notes that something was sent, so
  // the remaining buttons and the close still run before the choice is cleared.
  auto offer = [&](const char* id, const char* label, const char* verb) {
    if (small_pill_button(ui_id(id), label)) {
      send_verb(verb, item.name);
      sent = true;
    }
  };
  if (item.food) offer("bag_eat", "Eat", "eat");
  // Food that can also be used shows Eat alone.
  if (!item.food && item.use) offer("bag_use", "Use", "use");
  if (!item.slot.empty()) offer("bag_equip", "Equip", "equip");
  offer("bag_look", "Look", "look");
  offer("bag_drop", "Drop", "drop");
  if (item.count > 1) offer("bag_drop_all", "Drop all", "drop all");
  offer("bag_junk", item.junk ? "Not junk" : "Mark as junk", item.junk ? "unjunk" : "junk");
  // Discarding takes two clicks: the first only arms it and changes the label, the second sends
  // the command.
  if (small_pill_button(ui_id("bag_discard"), m.discard_armed ? "Really discard?" : "Discard")) {
    if (m.discard_armed) {
      send_verb("discard confirm", item.name);
      sent = true;
    } else {
      m.discard_armed = true;
    }
  }
  bag_menu_close();
  // Any sent command ends the choice and so closes the menu; arming the discard does not count as
  // sent and leaves it open.
  if (sent) {
    m.bag_selection.clear();
    m.discard_armed = false;
  }
}

}  // namespace y3d
