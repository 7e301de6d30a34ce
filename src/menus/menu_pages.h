// The game menu's pages: Items, Equipment, Skills & stats, Hired help and
// Notices, each beside the menu lines. Pages show the sheet the session
// keeps and change nothing themselves: every change leaves as a command.
#pragma once
#include <string>

#include "session/sheet.h"

namespace y3d {

// The page menu_state ().page names, in the menu's screen.
void draw_menu_page();

// The bag category (0 gear .. 8 junk) of a category word; 7 ("other") for
// any word outside the table.
int bag_category(const std::string& cat);
// The atlas image of a thing: its slot's for gear that is worn somewhere,
// else the first name rule that matches, else its category's; -1 when the
// atlas lacks it.
int item_icon(const INVENTORY_ITEM& item);
// Sends verb + " " + argument as a typed command; the world's grammar
// reads the names in it as they stand.
void send_verb(const char* verb, const std::string& argument);
// "+2", "+1.5", "-3", "+0".
std::string signed_text(double value);

// The pages drawn inside the page frame.
void draw_items_page();
// After the frame's window, so that it floats above it.
void draw_bag_menu();
void draw_equipment_page();
// The doll's slot buttons: one column of six under id_name indexed 0-5,
// and one button, chosen when it is the menu's doll slot.
void slot_list(const char* id_name, const char* const slots[6]);
void doll_slot_button(const char* id_name, uint32_t index, const char* slot, bool compact);
void draw_stats_page();
void draw_hires_page();

}  // namespace y3d
