/*
 * Turns the status ids a fighter carries into small cards: chips in a strip, a compact row, icons
 * over the figure and a detail bubble. Ids are looked up in one fixed table, and draw_status_card
 * draws a single effect at whatever size is asked. One shared state holds the pin, the detail on
 * offer, the scratch lists and the flag that tells cards what they float against. Chips offer
 * their detail while they are drawn; draw_status_detail then shows and clears it, so it must run
 * after them in each frame.
 */
#include "fight/fight_status.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "ui/draw_list.h"
#include "ui/font_pack.h"
#include "ui/ui_input.h"
#include "ui/widget_look.h"
#include "world/picture_pack.h"

namespace y3d {
namespace {

// Harmful rows first (0-20), then the helpful ones (21-45).
const STATUS_EFFECT effects[] = {
    {"poison", "Poisoned", 0, 1, 0x9be85a, {0x3c, 0x7e, 0xdb, 0xff, 0x7e, 0x3c, 0x5a, 0x00}},
    {"burn", "Burning", 0, 1, 0xff8a30, {0x10, 0x30, 0x78, 0xfc, 0xfe, 0x7e, 0x3c, 0x00}},
    {"slow", "Slowed", 0, 1, 0x7ac8ff, {0xfe, 0x44, 0x28, 0x10, 0x28, 0x7c, 0xfe, 0x00}},
    {"rooted", "Rooted", 0, 1, 0xb08a58, {0x18, 0x18, 0x3c, 0x5a, 0x99, 0x18, 0xff, 0x00}},
    {"silence", "Silenced", 0, 1, 0xc8c8d8, {0x3c, 0x7e, 0xe7, 0xdb, 0xdb, 0xe7, 0x7e, 0x3c}},
    {"weaken", "Weakened", 0, 1, 0xff6a70, {0x18, 0x18, 0x18, 0xff, 0x7e, 0x3c, 0x18, 0x00}},
    {"mark", "Marked", 0, 1, 0xff4a4a, {0x18, 0x7e, 0x42, 0xdb, 0xdb, 0x42, 0x7e, 0x18}},
    {"sleep", "Asleep", 0, 1, 0xcfd8ff, {0xf8, 0x10, 0x20, 0xf8, 0x07, 0x02, 0x04, 0x07}},
    {"stun", "Stunned", 0, 1, 0xffe27a, {0x24, 0x7e, 0x24, 0x00, 0x92, 0xff, 0x92, 0x00}},
    {"bleed", "Bleeding", 0, 1, 0xff3a4a, {0x10, 0x38, 0x7c, 0x7c, 0x7c, 0x38, 0x00, 0x00}},
    {"frostbite", "Frostbitten", 0, 1, 0xa8e4ff, {0x10, 0x54, 0x38, 0xfe, 0x38, 0x54, 0x10, 0x00}},
    {"shock", "Shocked", 0, 1, 0xfff27a, {0x0c, 0x18, 0x30, 0x7c, 0x18, 0x30, 0x60, 0x00}},
    {"rot", "Rotting", 0, 1, 0x8a9a5a, {0x3c, 0x5a, 0x7e, 0x24, 0x3c, 0x28, 0x14, 0x00}},
    {"holy_fire", "Holy fire", 0, 1, 0xffe9a0, {0x10, 0x38, 0x10, 0x7c, 0xfe, 0x7c, 0x38, 0x00}},
    {"torment", "Tormented", 0, 1, 0xc890ff, {0x3c, 0x42, 0x99, 0xa5, 0x99, 0x42, 0x3c, 0x00}},
    {"thorns", "Thorn-bound", 0, 1, 0x6ab84a, {0x81, 0x5a, 0x3c, 0xe7, 0x3c, 0x5a, 0x81, 0x00}},
    {"confused", "Confused", 0, 0, 0xe0a0ff, {}},
    {"stopped", "Stopped in time", 0, 0, 0xd8c890, {}},
    {"erratum", "Erratum", 0, 0, 0xc0a070, {}},
    {"poly", "Polymorphed", 0, 0, 0xf4efe6, {}},
    {"dull", "Dulled", 0, 0, 0xa8a8b8, {}},
    {"guard", "Guarding", 1, 0, 0xffffff, {}},
    {"ward", "Warded", 1, 0, 0xffffff, {}},
    {"mshield", "Mana Shield", 1, 0, 0xffffff, {}},
    {"regen", "Regenerating", 1, 0, 0xffffff, {}},
    {"rouse", "Roused", 1, 0, 0xffffff, {}},
    {"evade", "Evasive", 1, 0, 0xffffff, {}},
    {"counter", "Countering", 1, 0, 0xffffff, {}},
    {"reflect", "Reflecting", 1, 0, 0xffffff, {}},
    {"sanctuary", "Sanctuary", 1, 0, 0xffffff, {}},
    {"veil", "Veiled", 1, 0, 0xffffff, {}},
    {"keen", "Keen", 1, 0, 0xffffff, {}},
    {"avatar", "Avatar", 1, 0, 0xffffff, {}},
    {"unbreakable", "Unbreakable", 1, 0, 0xffffff, {}},
    {"taunt", "Taunting", 1, 0, 0xffffff, {}},
    {"stillmind", "Still Mind", 1, 0, 0xffffff, {}},
    {"quicken", "Quickened", 1, 0, 0xffffff, {}},
    {"overchannel", "Overchannel", 1, 0, 0xffffff, {}},
    {"attune", "Attuned", 1, 0, 0xffffff, {}},
    {"images", "Mirror Images", 1, 0, 0xffffff, {}},
    {"brilliance", "Brilliance", 1, 0, 0xffffff, {}},
    {"haste", "Hasted", 1, 0, 0xffffff, {}},
    {"unstoppable", "Unstoppable", 1, 0, 0xffffff, {}},
    {"living_text", "Living Text", 1, 0, 0xffffff, {}},
    {"final_draft", "Final Draft", 1, 0, 0xffffff, {}},
    {"afk", "Away (AFK)", 1, 0, 0xffffff, {}},
};
constexpr int effect_count = (int)(sizeof effects / sizeof effects[0]);
static_assert(effect_count == 46, "the fight knows 46 effects");

// Shared by all the drawing here, so a nested call may overwrite the lists or the name:
// draw_status_chip refills both one and name. Read what is needed from them before calling on.
struct STATUS_STATE {
  STATUS_DETAIL detail;
  UI_ID pinned = 0;
  bool pinned_seen = false;
  // True only while a card is drawn inside an open element that should carry it. Whoever sets it
  // must put it back, or later cards would hang from the wrong place.
  bool cards_in_parent = false;
  // Reused between frames, so a steady frame allocates nothing.
  std::vector<const STATUS_EFFECT*> buffs, debuffs, one;
  // Holds the composed names and the key of the strip's id. Styles point straight into it, so it
  // is rewritten only after the element that uses it has closed.
  std::string name;
};

STATUS_STATE& state() {
  static STATUS_STATE* s = new STATUS_STATE();
  return *s;
}

// Chips are 20 wide with gaps of 2 between them: 3 chips take 3 * 20 + 2 * 2 = 64. Zero is split
// off because n - 1 would wrap around for an unsigned n.
float group_width(size_t n) { return n == 0 ? 0.0f : 20.0f * (float)n + 2.0f * (float)(n - 1); }

// Splits the effects by side, keeping their order within each list and a repeated id as a repeated
// row. Ids the table does not have are skipped, so both lists can end up empty although the
// fighter has statuses.
void sort_effects(const FIGHTER& f, std::vector<const STATUS_EFFECT*>& buffs, std::vector<const STATUS_EFFECT*>& debuffs) {
  buffs.clear();
  debuffs.clear();
  for (const std::string& id : f.status)
    if (const STATUS_EFFECT* row = find_status_effect(id)) (row->buff ? buffs : debuffs).push_back(row);
}

// A floating layer of a card, against its parent or the view.
void card_layer(STYLE& s, float x, float y) {
  s.floating = 1;
  s.float_in_view = state().cards_in_parent ? 0 : 1;
  s.anchor_x = s.anchor_y = s.pivot_x = s.pivot_y = 0;
  s.offset_x = x;
  s.offset_y = y;
  s.layer = 0;
}

// An icon's set bits as squares filling the rectangle, a run of them in a
// row as one.
void draw_icon_squares(const float* rect, void* user) {
  const STATUS_EFFECT& row = *(const STATUS_EFFECT*)user;
  const float p = rect[2] / 8;
  const COLOUR colour = colour_hex(row.colour, 1);
  for (int i = 0; i < 8; i++)
    for (int j = 0; j < 8;) {
      if (!(row.icon[i] >> (7 - j) & 1)) {
        j++;
        continue;
      }
      // Ends one past the run: counted from 0 at the left, 0x5a has bits 1, 3, 4 and 6 set, so its
      // row takes three rectangles, the middle one two cells wide.
      int end = j;
      while (end < 8 && (row.icon[i] >> (7 - end) & 1)) end++;
      draw_rect(rect[0] + (float)j * p, rect[1] + (float)i * p, (float)(end - j) * p, p, colour);
      j = end;
    }
}

// Any answer other than 1 counts as no picture, and the callers then fall back to shapes or
// letters drawn in code.
bool picture(const char* name, PICTURE_REF& ref) { return picture_by_name(name, &ref) == 1; }

void bubble_text(const char* text, float size, uint32_t colour) {
  TEXT_STYLE t = text_look("body", size, colour);
  t.wrap = 1;
  ui_text(text, &t);
}

// Leaves the element open: the caller adds the children and closes it with ui_close.
void column(float gap, float bottom) {
  STYLE s;
  s.gap = gap;
  s.padding[3] = bottom;
  ui_open(0, &s);
}

void group_row() {
  STYLE g;
  g.direction = 0;
  g.gap = 2;
  g.align_cross = 2;
  ui_open(0, &g);
}

}  // namespace

// Compares exactly, one row after the other. The pointer leads into the static table, so lists may
// hold it for the whole run.
const STATUS_EFFECT* find_status_effect(const std::string& id) {
  for (const STATUS_EFFECT& e : effects)
    if (id == e.id) return &e;
  return nullptr;
}

int status_effect_count() { return effect_count; }
const STATUS_DETAIL& status_detail() { return state().detail; }
UI_ID pinned_status_chip() { return state().pinned; }

// Has to be called in each frame for each chip drawn, since draw_status_detail forgets the offer
// and any pin that was not confirmed.
void offer_status_detail(UI_ID chip, bool folded, bool buff, const std::vector<const STATUS_EFFECT*>& rows) {
  STATUS_STATE& s = state();
  // The click is handled first, so a new pin shows its bubble in the same frame. Pinning one chip
  // releases another, as there is a single pin; clicking the pinned chip sets it back to 0.
  if (ui_clicked(chip)) s.pinned = s.pinned == chip ? 0 : chip;
  if (s.pinned == chip) s.pinned_seen = true;
  if ((ui_state(chip) & (UI_HOVERED | UI_FOCUSED)) || s.pinned == chip) {
    s.detail.shown = true;
    s.detail.chip = chip;
    s.detail.folded = folded;
    s.detail.buff = buff;
    s.detail.rows.assign(rows.begin(), rows.end());
  }
}

// Folds the side with more chips first, the buffs on a tie, and counts a folded side as 22 wide.
// With 3 buffs and 5 debuffs the need is 64 + 108 + 6 = 178; at a width of 150 the debuffs fold
// and 64 + 22 + 6 = 92 fits. At 80 that is still too wide, so both fold.
void status_folds(int b, int d, float a, bool& fold_buffs, bool& fold_debuffs) {
  fold_buffs = fold_debuffs = false;
  float wb = group_width((size_t)b), wd = group_width((size_t)d);
  if (!(a < wb + wd + 6)) return;
  if (b < d) {
    fold_debuffs = true;
    wd = d ? 22.0f : 0.0f;
  } else {
    fold_buffs = true;
    wb = b ? 22.0f : 0.0f;
  }
  if (a < wb + wd + 6) fold_buffs = fold_debuffs = true;
}

void draw_status_strip(const FIGHTER& fighter, float width) {
  if (!fighter.alive) return;
  STATUS_STATE& s = state();
  std::vector<const STATUS_EFFECT*>& buffs = s.buffs;
  std::vector<const STATUS_EFFECT*>& debuffs = s.debuffs;
  sort_effects(fighter, buffs, debuffs);
  if (buffs.empty() && debuffs.empty()) return;
  bool fold_buffs, fold_debuffs;
  status_folds((int)buffs.size(), (int)debuffs.size(), width, fold_buffs, fold_debuffs);
  // The id is taken at once, since the chips below write their own names into the same string.
  s.name.assign("status_strip_").append(fighter.id);
  const UI_ID strip = ui_id(s.name.c_str());

  STYLE row;
  row.width = size_grow();
  row.direction = 0;
  row.padding[3] = 2;
  row.gap = 6;
  row.align_cross = 2;
  row.name = "Buffs and debuffs";
  ui_open(0, &row);
  group_row();
  if (fold_buffs) {
    // Numbers from 0 for buffs, from 500 for debuffs and 1000 and 1001 for the groups keep the
    // chips apart, as long as a side has fewer than 500 effects. The strip's id, made from the
    // fighter's, separates one fighter from another.
    draw_status_group(ui_id_mix(strip, 1000), true, buffs);
  } else {
    for (size_t i = 0; i < buffs.size(); i++) draw_status_chip(ui_id_mix(strip, (uint32_t)i), *buffs[i]);
  }
  ui_close();
  STYLE space;
  space.width = size_grow();
  ui_open(0, &space);
  ui_close();
  group_row();
  if (fold_debuffs) {
    draw_status_group(ui_id_mix(strip, 1001), false, debuffs);
  } else {
    for (size_t i = 0; i < debuffs.size(); i++) draw_status_chip(ui_id_mix(strip, 500 + (uint32_t)i), *debuffs[i]);
  }
  ui_close();
  ui_close();
}

void draw_status_chip(UI_ID id, const STATUS_EFFECT& row) {
  STATUS_STATE& s = state();
  s.name.assign(row.label).append(". In this fight");
  STYLE c;
  // The width must match the 20 in group_width, or the folding would reckon with wrong sizes.
  c.width = size_fixed(20);
  c.height = size_fixed(24);
  c.role = 4;
  c.name = s.name.c_str();
  ui_open(id, &c);
  s.cards_in_parent = true;
  draw_status_card(row, 0, 0, 20, 24);
  s.cards_in_parent = false;
  ui_close();
  s.one.assign(1, &row);
  offer_status_detail(id, false, row.buff, s.one);
}

void draw_status_group(UI_ID id, bool buff, const std::vector<const STATUS_EFFECT*>& rows) {
  STATUS_STATE& s = state();
  char count[24];
  std::snprintf(count, sizeof count, "%zu", rows.size());
  s.name.assign(buff ? "Buffs: " : "Debuffs: ").append(count).append(".");
  // For two effects this gives "Buffs: 2. Warded, Keen", so the folded chip still names what it
  // hides.
  for (size_t i = 0; i < rows.size(); i++) s.name.append(i ? ", " : " ").append(rows[i]->label);
  STYLE c;
  c.width = size_fixed(20);
  c.height = size_fixed(24);
  c.align_main = c.align_cross = 1;
  c.role = 4;
  c.name = s.name.c_str();
  ui_open(id, &c);
  PICTURE_REF ref;
  if (picture(buff ? "status/group_buffs" : "status/group_debuffs", ref)) {
    ui_image(ref.picture, 22, 22, ref.rect[0], ref.rect[1], ref.rect[2], ref.rect[3], UI_WHITE);
  } else {
    STYLE b;
    b.width = size_fixed(20);
    b.height = size_fixed(24);
    b.align_main = b.align_cross = 1;
    fill(b, buff ? 0x283c2e : 0x50221e, 0.85f);
    b.radius = 3;
    ui_open(0, &b);
    TEXT_STYLE t = text_look("body", 11, 0xf3ead2);
    ui_text(buff ? "B" : "D", &t);
    ui_close();
  }
  STYLE badge;
  badge.floating = 1;
  badge.anchor_x = badge.anchor_y = badge.pivot_x = badge.pivot_y = 2;
  badge.offset_x = badge.offset_y = 3;
  badge.layer = 1;
  badge.width = size_fit(12);
  badge.height = size_fixed(12);
  pad(badge, 2, 0, 2, 0);
  badge.align_main = badge.align_cross = 1;
  fill(badge, buff ? 0x2f6d43 : 0x8a2f27, 1);
  outline(badge, 0x000000, 0.6f, 1);
  badge.radius = 6;
  ui_open(0, &badge);
  TEXT_STYLE t = text_look("body", 10, 0xffffff);
  ui_text(count, &t);
  ui_close();
  ui_close();
  offer_status_detail(id, true, buff, rows);
}

// Draws the body, then one symbol for it: the effect's own picture if there is one, else its bit
// icon, else the first letter of its label. Body and symbol are separate floating layers, so both
// are placed from the same x and y.
void draw_status_card(const STATUS_EFFECT& row, float x, float y, float w, float h) {
  const float u = w / 10, r = row.buff ? 2.5f * u : 2 * u, s = 7.2f * u;
  STYLE body;
  card_layer(body, x, y);
  body.width = size_fixed(w);
  body.height = size_fixed(h);
  fill(body, row.buff ? 0x1a1e18 : 0x1e0a0e, 0.92f);
  body.radius = r;
  PICTURE_REF card;
  const bool has_card = picture(row.buff ? "status/card_good" : "status/card_bad", card);
  if (!has_card) outline(body, row.buff ? 0xe2c15a : 0xd83040, 1, 0.8f * u);
  ui_open(0, &body);
  if (has_card) ui_image(card.picture, w, h, card.rect[0], card.rect[1], card.rect[2], card.rect[3], UI_WHITE);
  ui_close();

  char name[64];
  std::snprintf(name, sizeof name, "status/%s", row.id);
  PICTURE_REF own;
  if (picture(name, own) && own.size[0] > 0) {
    // Fits the picture into a square of side s without distortion: 32 by 64 on a card of 20 by 24
    // gives k = min(0.45, 0.225) = 0.225, so 7.2 by 14.4, centred. With a height of 0 the width
    // alone decides, which avoids a division by zero.
    const float k = std::min(s / own.size[0], own.size[1] > 0 ? s / own.size[1] : s / own.size[0]);
    const float pw = own.size[0] * k, ph = own.size[1] * k;
    STYLE e;
    card_layer(e, x + (w - pw) / 2, y + (h - ph) / 2);
    e.width = size_fixed(pw);
    e.height = size_fixed(ph);
    ui_open(0, &e);
    ui_image(own.picture, pw, ph, own.rect[0], own.rect[1], own.rect[2], own.rect[3], UI_WHITE);
    ui_close();
  } else if (row.has_icon) {
    // The squares are drawn by one leaf: an icon is not worth 64 elements.
    STYLE box;
    card_layer(box, x + (w - s) / 2, y + (h - s) / 2);
    box.width = box.height = size_fixed(s);
    ui_open(0, &box);
    // The leaf is handed just the row's address, so the row must outlive the drawing, as the
    // table's rows do. The callback casts it back to const and writes nothing.
    ui_custom(draw_icon_squares, const_cast<STATUS_EFFECT*>(&row), s, s);
    ui_close();
  } else {
    STYLE e;
    card_layer(e, x, y);
    e.width = size_fixed(w);
    e.height = size_fixed(h);
    ui_open(0, &e);
    STYLE c;
    c.width = c.height = size_grow();
    c.align_main = c.align_cross = 1;
    ui_open(0, &c);
    char first[2] = {row.label[0], 0};
    TEXT_STYLE t = text_look("body", s, row.buff ? 0xf2e2a0 : 0xffb0b0);
    ui_text(first, &t);
    ui_close();
    ui_close();
  }
}

// A plain display: its boxes offer no detail, and nothing folds however many effects there are.
void draw_status_row(const FIGHTER& fighter, float size) {
  STATUS_STATE& s = state();
  sort_effects(fighter, s.buffs, s.debuffs);
  if (s.buffs.empty() && s.debuffs.empty()) return;
  STYLE row;
  row.width = size_grow();
  row.direction = 0;
  row.gap = 3;
  ui_open(0, &row);
  s.cards_in_parent = true;
  for (const std::vector<const STATUS_EFFECT*>* list : {&s.buffs, &s.debuffs})
    for (const STATUS_EFFECT* e : *list) {
      STYLE b;
      b.width = size_fixed(size);
      b.height = size_fixed(1.2f * size);
      b.name = e->label;
      ui_open(0, &b);
      draw_status_card(*e, 0, 0, size, 1.2f * size);
      ui_close();
    }
  s.cards_in_parent = false;
  ui_close();
}

void draw_status_detail() {
  STATUS_STATE& s = state();
  // The pin survives only if its chip was offered since the last call. A dead fighter's strip
  // draws no chips, so a pin on one of them ends here.
  if (!s.pinned_seen) s.pinned = 0;
  s.pinned_seen = false;
  float r[4];
  if (s.detail.shown && ui_rect_of(s.detail.chip, r)) {
    float ox = 0, oy = 0;
    ui_view_origin(&ox, &oy);
    const float k = ui_scale(), view_h = ui_view_height() * k;
    // Opens upwards when fewer than 160 units are left under the chip. At scale 1 in a view 720
    // high from 0, a chip at 600 that is 24 high gives 160 + 600 + 24 = 784, so the bubble's lower
    // edge goes to 594.
    const bool above = 160 * k + r[1] + r[3] > oy + view_h;
    const float px = r[0] + r[2] / 2, py = above ? r[1] - 6 * k : r[1] + r[3] + 6 * k;
    STYLE b;
    b.floating = 1;
    b.float_in_view = 1;
    b.anchor_x = b.anchor_y = 0;
    b.pivot_x = 1;
    b.pivot_y = above ? 2 : 0;
    b.offset_x = (px - ox) / k;
    b.offset_y = (py - oy) / k;
    b.layer = 3;
    b.width = size_fit(0, 260);
    pad(b, 9, 6, 9, 6);
    fill(b, 0x0c1610, 0.96f);
    outline(b, 0x6fcf9c, 0.45f, 1);
    b.radius = 6;
    b.shadow_colour = colour_hex(0x000000, 0.55f);
    b.shadow_size = 14;
    b.shadow_drop = 4;
    ui_open(0, &b);
    if (!s.detail.folded) {
      bubble_text(s.detail.rows.empty() ? "" : s.detail.rows[0]->label, 12, 0xf6e7b0);
      bubble_text("In this fight", 11, 0xa9c3b1);
    } else {
      char title[48];
      std::snprintf(title, sizeof title, "%s (%zu)", s.detail.buff ? "Buffs" : "Debuffs", s.detail.rows.size());
      bubble_text(title, 12, 0xf6e7b0);
      column(0, 4);
      bubble_text(s.detail.buff ? "What helps" : "What hinders", 11, 0xa9c3b1);
      ui_close();
      column(4, 0);
      for (const STATUS_EFFECT* e : s.detail.rows) {
        STYLE line;
        line.direction = 0;
        line.gap = 6;
        ui_open(0, &line);
        STYLE card;
        card.width = size_fixed(20);
        card.height = size_fixed(24);
        ui_open(0, &card);
        s.cards_in_parent = true;
        draw_status_card(*e, 0, 0, 20, 24);
        s.cards_in_parent = false;
        ui_close();
        column(0, 0);
        bubble_text(e->label, 12, 0xf6e7b0);
        bubble_text("In this fight", 11, 0xa9c3b1);
        ui_close();
        ui_close();
      }
      ui_close();
    }
    ui_close();
  }
  // Emptied whether or not a bubble was drawn, so a chip that stops offering loses its bubble in
  // the next frame. Clearing the rows keeps their memory for reuse.
  s.detail.shown = false;
  s.detail.chip = 0;
  s.detail.rows.clear();
}

void draw_fighter_status_icons(const FIGHTER& fighter, float x, float y, float height, float zoom) {
  STATUS_STATE& s = state();
  std::vector<const STATUS_EFFECT*>& rows = s.one;
  rows.clear();
  for (const std::string& id : fighter.status)
    if (const STATUS_EFFECT* row = find_status_effect(id)) rows.push_back(row);
  if (rows.empty()) return;
  // A figure 30 high gets factor 1, and heights under 18 or over 36 change nothing more. Zoom
  // comes after these limits, so it can take the size past them.
  const float sf = std::min(std::max(height / 30, 0.6f), 1.2f) * zoom;
  const float size = 10 * sf, step = size + 2;
  const size_t count = rows.size(), k = std::min<size_t>(count, 3);
  float ox = 0, oy = 0;
  ui_view_origin(&ox, &oy);
  const float scale = ui_scale();
  // Centres the whole group: at factor 1 five effects take 3 * 12 - 2 + 10 = 44, so the first card
  // starts 22 left of the point. The 2 taken off is the gap after the last card.
  const float left = (x - ox) / scale - ((float)k * step - 2 + (count > 3 ? 10.0f : 0.0f)) / 2;
  const float top = (y - oy) / scale - 2 - 12 * sf;
  s.cards_in_parent = false;
  for (size_t i = 0; i < k; i++) draw_status_card(*rows[i], left + (float)i * step, top, size, 12 * sf);
  if (count > 3) {
    char more[24];
    std::snprintf(more, sizeof more, "+%zu", count - 3);
    STYLE b;
    card_layer(b, left + (float)k * step + 1, top);
    b.width = size_fixed(18);
    b.height = size_fixed(12 * sf);
    b.align_main = b.align_cross = 1;
    ui_open(0, &b);
    TEXT_STYLE t = text_look("body", 7.2f * sf, 0xF0EAD8);
    t.shadow_colour = colour_hex(0x000000, 0.8f);
    ui_text(more, &t);
    ui_close();
  }
}

}  // namespace y3d
