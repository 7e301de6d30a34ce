// The card a click on a creature opens in a zone view: its icon, name and
// level, and its bestiary page once the bestiary has arrived, with a link to
// the page on the maker's site. One card, shared by both maps; only the map
// that opened it draws it. Main thread only.
#pragma once
#include "livemap/live_data.h"

namespace y3d {

struct CREATURE_CARD {
  bool open = false;
  bool embedded = false;       // opened by the embedded map
  float anchor_x = 0, anchor_y = 0;  // the click, UI units in the zone view
  LIVE_ENTITY creature;        // as it was when clicked
};

const CREATURE_CARD& creature_card();
// Opens the card on a copy of the creature, owned by the map drawing now.
void open_creature_card(const LIVE_ENTITY& creature, float x, float y);
void close_creature_card();
// Drawn by the zone view of width × height UI units, when that map owns it.
void draw_creature_card(float width, float height);
// The bestiary page of an id on the maker's site.
std::string bestiary_page_url(const std::string& id);

}  // namespace y3d
