/*
 * Lays out the one creature card and keeps its state in a single file-level record. Opening copies
 * the clicked creature and notes which map is drawing; draw_creature_card then places the box
 * beside the click, looks the creature's id up in the bestiary, and lets header and body fill it.
 * The open flag is mirrored into the fetch cycle, which starts the bestiary request only while
 * that flag is set, so opening and closing go through the functions here.
 */
#include "livemap/creature_card.h"

#include <algorithm>

#include "launcher/updater.h"
#include "livemap/live_map.h"
#include "net/fetch_jobs.h"
#include "ui/font_pack.h"
#include "ui/widget_look.h"

namespace y3d {
namespace {

CREATURE_CARD card;

// Wrapped text gets a gap of 3 between its lines; a single line needs none.
TEXT_STYLE text_style(const char* font, float size, uint32_t rgb, bool wrap = true) {
  TEXT_STYLE t;
  t.font = font_index(font);
  t.size = size;
  t.colour = colour_hex(rgb, 1);
  t.wrap = wrap ? 1 : 0;
  t.line_gap = wrap ? 3 : 0;
  return t;
}

void text(const std::string& s, const char* font, float size, uint32_t rgb, bool wrap = true) {
  const TEXT_STYLE t = text_style(font, size, rgb, wrap);
  ui_text(s.c_str(), &t);
}

// Changes ASCII letters only. The bytes of a UTF-8 character fall outside A to Z and pass through
// whole.
std::string lowered(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = (char)(c + 32);
  return s;
}

// A section heading in capitals.
void card_heading(const char* words) {
  std::string s = words;
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = (char)(c - 32);
  TEXT_STYLE t = text_style("body_bold", 12, 0xCDBF94, false);
  t.letter_spacing = 0.7f;
  ui_text(s.c_str(), &t);
}

void stat_box(const char* label, const std::string& value) {
  STYLE s;
  s.width = size_grow(1);
  s.height = size_fit();
  s.direction = 1;
  s.padding[0] = s.padding[2] = 6;
  s.padding[1] = s.padding[3] = 4;
  s.border_width = 1;
  s.border_colour = colour_hex(0x2C4A46, 1);
  s.radius = 6;
  ui_open(0, &s);
  text(label, "body", 11, 0xB9B49C);
  text(value, "body_bold", 13, 0xE9E2CF);
  ui_close();
}

// The line under the name comes from the bestiary page when there is one, else from the creature
// as clicked: level 12 with 340 health gives "Level 12 · 340 health now", while a world monster
// shows "World monster" in place of its level.
void header(const BESTIARY_ENTRY* entry, bool embedded) {
  const LIVE_ENTITY& c = card.creature;
  STYLE row;
  row.direction = 0;
  row.width = size_grow(1);
  row.height = size_fit();
  row.gap = 10;
  ui_open(0, &row);
  PICTURE_REF icon;
  // Without an icon the framed box is left out too, so no empty square stands beside the name.
  if (creature_icon(c.id, icon)) {
    STYLE box;
    box.width = box.height = size_fixed(64);
    box.align_main = box.align_cross = 1;
    box.background = box.background_bottom = colour_hex(0x050A08, 1);
    box.border_width = 1;
    box.border_colour = colour_hex(0x2C4A46, 1);
    box.radius = 8;
    ui_open(0, &box);
    ui_image(icon.picture, 62, 62, icon.rect[0], icon.rect[1], icon.rect[2], icon.rect[3], UI_WHITE);
    ui_close();
  }
  STYLE names;
  names.direction = 1;
  names.width = size_grow(1);
  names.height = size_fit();
  names.gap = 2;
  ui_open(0, &names);
  text(c.name, "body_bold", 15, 0xF4D28A);
  const char* dot = " \xC2\xB7 ";
  std::string sub;
  if (entry) {
    sub = "Level " + entry->level + dot + entry->category;
    if (entry->boss) sub += dot + lowered(entry->tag);
    sub += dot + entry->region;
  } else {
    sub = c.world ? std::string("World monster") : "Level " + c.level;
    sub += dot + c.hp + " health now";
  }
  text(sub, "body", 12, 0xB9B49C);
  ui_close();
  // Each map has its own id for the button, so hover and clicks on one map's card do not count for
  // the other's.
  const UI_ID close = ui_id(embedded ? "lmap_card_card_close" : "lmap_card_close");
  STYLE x;
  x.width = x.height = size_fixed(24);
  x.align_main = x.align_cross = 1;
  x.role = 4;
  x.name = "Close";
  ui_open(close, &x);
  text("\xC3\x97", "body", 20, ui_state(close) & UI_HOVERED ? 0xF4D28A : 0xB9B49C, false);
  ui_close();
  // Closing clears flags only. The copied creature stays, so the rest of this frame can still draw
  // from it.
  if (ui_clicked(close)) close_creature_card();
  ui_close();
}

void body(const BESTIARY_ENTRY* entry, bool embedded) {
  // Must come before the test for an entry: until the bestiary is in, every lookup finds nothing
  // and would be shown as a missing page. A failed request counts as done as well, and ends in the
  // second text.
  if (!bestiary_done()) {
    text("Reading the bestiary\xE2\x80\xA6", "body", 13, 0xE9E2CF);
    return;
  }
  if (!entry) {
    text("The bestiary has no page for this one yet.", "body", 13, 0xE9E2CF);
    return;
  }
  text(entry->long_text, "body", 13, 0xE9E2CF);
  STYLE row;
  row.direction = 0;
  row.width = size_grow(1);
  row.height = size_fit();
  row.gap = 6;
  ui_open(0, &row);
  stat_box("Health", entry->hp);
  stat_box("Experience", entry->xp);
  stat_box("Gold", entry->gold);
  ui_close();
  if (!entry->skills.empty()) {
    std::string skills = "Fights with ";
    // The separator goes before each skill but the first: bite and claw give "Fights with bite,
    // claw."
    for (size_t i = 0; i < entry->skills.size(); i++) skills += (i ? ", " : "") + entry->skills[i];
    text(skills + ".", "body", 12, 0xD6CFBB);
  }
  if (!entry->place.empty()) {
    card_heading("Found");
    text(entry->place, "body", 12, 0xD6CFBB);
  }
  card_heading("Drops");
  if (entry->loot_names.empty()) text("Nothing but experience and gold.", "body", 12, 0xD6CFBB);
  // Only the first seven drops are listed.
  for (size_t i = 0; i < entry->loot_names.size() && i < 7; i++) {
    STYLE line;
    line.direction = 0;
    line.width = size_grow(1);
    line.height = size_fit();
    line.padding[3] = 2;
    ui_open(0, &line);
    STYLE name;
    name.width = size_grow(1);
    name.height = size_fit();
    ui_open(0, &name);
    text(entry->loot_names[i], "body", 12, 0xE9E2CF, false);
    ui_close();
    // Chances pair with names by index; the test keeps a shorter chance list from being read past
    // its end.
    const std::string chance = i < entry->loot_chances.size() ? entry->loot_chances[i] : "";
    text(chance + "%", "body_italic", 12, 0xB9B49C, false);
    ui_close();
    STYLE rule;
    rule.width = size_grow(1);
    rule.height = size_fixed(1);
    rule.background = rule.background_bottom = colour_hex(0x1D3230, 1);
    ui_open(0, &rule);
    ui_close();
  }
  const UI_ID more = ui_id(embedded ? "lmap_card_card_more" : "lmap_card_more");
  STYLE link;
  link.width = size_fit();
  link.height = size_fit();
  link.role = 4;
  link.name = "Read it in the bestiary";
  ui_open(more, &link);
  text("Read it in the bestiary", "body", 12, 0x6FE0A8, false);
  ui_close();
  if (ui_clicked(more)) net::open_url(bestiary_page_url(entry->id).c_str());
}

}  // namespace

const CREATURE_CARD& creature_card() { return card; }

// Call it while the owning map is drawing, since embedded_drawing() decides which map the card
// belongs to.
void open_creature_card(const LIVE_ENTITY& creature, float x, float y) {
  card.open = true;
  card.embedded = embedded_drawing();
  card.anchor_x = x, card.anchor_y = y;
  card.creature = creature;
  set_creature_card_open(true);
}

void close_creature_card() {
  card.open = false;
  set_creature_card_open(false);
}

std::string bestiary_page_url(const std::string& id) { return launcher::site_base() + "the-bestiary.html#" + id; }

void draw_creature_card(float W, float H) {
  const bool embedded = embedded_drawing();
  const UI_ID id = ui_id(embedded ? "lmap_card_card" : "lmap_card");
  // At most 300 wide, with 8 units free on each side of a narrow view: a W of 250 gives 234.
  const float cw = std::min(W - 16, 300.0f);
  float ch = 200, r[4];
  const float s = ui_scale();
  // The height comes from the card's last layout, turned from pixels into UI units. Before there
  // is one, 200 stands in.
  if (s > 0 && ui_rect_of(id, r)) ch = r[3] / s;
  // The lower limit last: on a view too small for the card it starts above
  // or left of the margin rather than running off the far side.
  const float px = std::min(std::max(card.anchor_x + 14, 8.0f), W - cw - 8);
  // With H 600, a card 200 high and a click at 500, the wanted top of 480 is pulled up to 392,
  // which leaves 8 units below the card.
  const float py = std::min(std::max(card.anchor_y - 20, 8.0f), H - ch - 8);
  STYLE c;
  c.floating = 1;
  c.offset_x = px, c.offset_y = py;
  c.direction = 1;
  c.width = size_fixed(cw);
  // The card grows with its contents up to 70% of the view's height and scrolls beyond that.
  c.height = size_fit(0, 0.7f * H);
  c.scroll = 1;
  c.padding[0] = 12, c.padding[1] = 10, c.padding[2] = 12, c.padding[3] = 12;
  c.gap = 6;
  c.background = c.background_bottom = colour_hex(0x0B1620, 0.97f);
  c.border_width = 1;
  c.border_colour = colour_hex(0xCDBF94, 1);
  c.radius = 10;
  c.shadow_colour = colour_hex(0x000000, 0.66f);
  c.shadow_size = 28;
  c.shadow_drop = 8;
  vine_frame(c, true);
  c.layer = embedded ? 0 : 6;
  c.role = 1;
  c.name = card.creature.name.c_str();
  ui_open(id, &c);
  const auto& pages = bestiary();
  const auto found = pages.find(card.creature.id);
  // Points into the cycle's own map, so it is looked up at each draw and not kept: a newly placed
  // bestiary sends the old entries off to be freed.
  const BESTIARY_ENTRY* entry = found == pages.end() ? nullptr : &found->second;
  header(entry, embedded);
  body(entry, embedded);
  ui_close();
}

}  // namespace y3d
