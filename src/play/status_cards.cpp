/*
 * Declares the player's status column and the compass strip anew for each frame from the HUD
 * model, the player's stats and the view's yaw. The column stacks a row of effect chips, the unit
 * card and one small card for each party mate; own and mates' effects go through the same row
 * code, which folds a group into one chip when the row gets too wide. Between frames it keeps only
 * the pinned chip, the last yaw with its label angles, and reused strings and lists. Those scratch
 * buffers are shared, so rows must be drawn one after the other. On the unit card, later layers
 * cover earlier ones, so the order of the calls matters.
 */
#include "play/status_cards.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/settings.h"
#include "play/bars.h"
#include "session/sheet.h"
#include "ui/font_pack.h"
#include "ui/lists.h"
#include "ui/ui_access.h"
#include "ui/value_widgets.h"
#include "ui/widget_look.h"
#include "ui/widgets.h"
#include "world/picture_pack.h"

namespace y3d {
namespace {

// The unit card is laid out on its leaf frame's 208 by 72 pixel grid.
constexpr float LEAF = 250.0f / 208.0f;
constexpr float CARD_W = 250, CARD_H = 72 * LEAF;
constexpr float PI = 3.14159265358979f;

// Corners in grid pixels, both ends included, so a width is x1 - x0 + 1: 32 to 173 is 142 pixels,
// about 170.7 units.
struct BAR_RECT {
  int x0, y0, x1, y1;
};
// In the order of the bar index: health, mana, stamina. The bars and their numbers both take their
// place from here.
constexpr BAR_RECT unit_bars[3] = {{32, 31, 173, 36}, {32, 44, 173, 50}, {35, 57, 170, 61}};

// 0 while nothing is pinned. It outlives the frame, since a click in one frame must hold the
// bubble open in the next.
UI_ID pinned_status_chip = 0;
float last_compass_yaw = 0;

void text(const char* s, const char* font, float size, uint32_t rgb, float alpha = 1) {
  TEXT_STYLE t = text_look(font, size, rgb, alpha);
  ui_text(s, &t);
}

void shadowed_text(const char* s, const char* font, float size, uint32_t rgb, float shadow_alpha,
                   float shadow_offset = 0.1f) {
  TEXT_STYLE t = text_look(font, size, rgb);
  t.shadow_colour = colour_hex(0x000000, shadow_alpha);
  t.shadow_offset = shadow_offset;
  ui_text(s, &t);
}

// A layer over the whole of its parent, from the parent's top left.
STYLE layer_at(float x, float y, float w, float h) {
  STYLE s;
  s.floating = 1;
  s.offset_x = x;
  s.offset_y = y;
  s.layer = 0;
  s.width = size_fixed(w);
  s.height = size_fixed(h);
  return s;
}

// A picture of the pack counts only when found whole with a real size.
bool pack_picture(const char* name, PICTURE_REF& ref) {
  return picture_by_name(name, &ref) == 1 && ref.size[0] > 0 && ref.size[1] > 0;
}

// Draws only the part of the picture named by ref.rect, stretched to w by h; a caller that wants
// the proportions kept must scale both sides alike. ref must have been filled by pack_picture
// first.
void picture_leaf(const PICTURE_REF& ref, float w, float h) {
  ui_image(ref.picture, w, h, ref.rect[0], ref.rect[1], ref.rect[2], ref.rect[3], UI_WHITE);
}

// The label's first character, upper-cased when it is a-z; "?" for none.
// A whole UTF-8 sequence is kept, so a non-ASCII initial shows as itself.
std::string chip_letter(const std::string& label) {
  if (label.empty()) return "?";
  const unsigned char c = (unsigned char)label[0];
  // The lead byte tells the length of the sequence: "é" is C3 A9, and C3 lies below 0xE0, so n is
  // 2.
  size_t n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  n = std::min(n, label.size());
  // Cuts the sequence before the first byte that is not a continuation byte, so a broken label
  // never drags the next character in. Setting n to i also ends the loop.
  for (size_t i = 1; i < n; i++)
    if (((unsigned char)label[i] & 0xC0) != 0x80) n = i;
  std::string out = label.substr(0, n);
  if (out[0] >= 'a' && out[0] <= 'z') out[0] = (char)(out[0] - 'a' + 'A');
  return out;
}

// Stands in for a missing icon. It is a floating layer the size of a chip, so on a known status it
// covers the card frame already drawn there.
void letter_layer(const std::string& label, bool good) {
  STYLE s = layer_at(0, 0, 20, 24);
  s.align_main = s.align_cross = 1;
  fill(s, good ? 0x283C2E : 0x50221E, 0.85f);
  s.radius = 3;
  ui_open(0, &s);
  text(chip_letter(label).c_str(), "body_bold", 11, 0xF3EAD2);
  ui_close();
}

// Kept between frames, so a steady frame builds no new strings for the
// chips (the rows are drawn one after the other, never inside another).
struct SCRATCH {
  std::vector<const EFFECT_CARD*> good, bad;
  std::string prefix, side, group, name, bubble;
};
// Made on first use and never deleted, so the strings keep their capacity from frame to frame and
// no destructor runs at exit.
SCRATCH& scratch() {
  static auto* s = new SCRATCH();
  return *s;
}

// The pin is one id for every row; the bubble follows it. Its text is
// written by write only when it shows, pinned or hovered long enough.
template <typename WRITE>
void chip_bubble(UI_ID id, WRITE write) {
  // A click on the pinned chip lets it go; a click on another chip moves the pin there, so at most
  // one chip is pinned.
  if (ui_clicked(id)) pinned_status_chip = pinned_status_chip == id ? 0 : id;
  const bool pinned = pinned_status_chip == id;
  // The negated test also leaves when the hover time is not a number.
  if (!pinned && !(ui_hover_time(id) >= 0.6)) return;
  std::string& bubble = scratch().bubble;
  bubble.clear();
  write(bubble);
  if (pinned || !bubble.empty()) tooltip(id, bubble.c_str());
}

// Draws one effect as a button. A known status gets a frame by its good or bad side with the icon
// fitted inside; another effect's icon fills the whole chip; without an icon the label's initial
// is shown. The bubble is handled after the chip is closed, under the same id.
void card_chip(UI_ID id, const EFFECT_CARD& card) {
  std::string& name = scratch().name;
  name.assign(card.label);
  if (!card.note.empty()) name.append(". ").append(card.note);
  STYLE s;
  s.width = size_fixed(20);
  s.height = size_fixed(24);
  s.align_main = s.align_cross = 1;
  s.role = ROLE_BUTTON;
  s.name = name.c_str();
  ui_open(id, &s);
  PICTURE_REF icon;
  const bool has_icon = pack_picture(card.icon.c_str(), icon);
  if (card.known_status) {
    STYLE frame = layer_at(0, 0, 20, 24);
    ui_open(0, &frame);
    PICTURE_REF ref;
    if (pack_picture(card.good ? "status/card_good" : "status/card_bad", ref)) picture_leaf(ref, 20, 24);
    ui_close();
    if (has_icon) {
      STYLE over = layer_at(0, 0, 20, 24);
      over.align_main = over.align_cross = 1;
      ui_open(0, &over);
      // Fits the icon into a 14.4 unit square with its proportions kept: 48 by 32 gives k =
      // min(0.3, 0.45) = 0.3, so 14.4 by 9.6. pack_picture has already refused sizes of zero, so
      // the division holds.
      const float k = std::min(14.4f / icon.size[0], 14.4f / icon.size[1]);
      picture_leaf(icon, icon.size[0] * k, icon.size[1] * k);
      ui_close();
    }
  } else if (has_icon) {
    picture_leaf(icon, 20, 24);
  }
  if (!has_icon) letter_layer(card.label, card.good);
  ui_close();

  chip_bubble(id, [&card](std::string& bubble) {
    bubble.assign(card.label);
    if (!card.note.empty()) bubble.append("\n").append(card.note);
  });
}

// One chip in place of a whole folded group, with the number of cards on a badge. Its name lists
// the labels, as in "Buffs: 2. Haste, Shield.", while the bubble gives each card a line with its
// note.
void group_chip(UI_ID id, bool good, const std::vector<const EFFECT_CARD*>& cards) {
  const char* title = good ? "Buffs" : "Debuffs";
  const std::string count = std::to_string(cards.size());
  std::string& name = scratch().name;
  name.assign(title).append(": ").append(count).append(".");
  for (size_t i = 0; i < cards.size(); i++) name.append(i ? ", " : " ").append(cards[i]->label);
  STYLE s;
  s.width = size_fixed(22);
  s.height = size_fixed(24);
  s.align_main = s.align_cross = 1;
  s.role = ROLE_BUTTON;
  s.name = name.c_str();
  ui_open(id, &s);
  PICTURE_REF ref;
  if (pack_picture(good ? "status/group_buffs" : "status/group_debuffs", ref))
    picture_leaf(ref, 22, 22);
  else
    text(good ? "B" : "D", "body_bold", 11, 0xF3EAD2);
  STYLE badge;
  badge.floating = 1;
  badge.anchor_x = badge.anchor_y = badge.pivot_x = badge.pivot_y = 2;
  badge.offset_x = badge.offset_y = 3;
  badge.layer = 0;
  badge.width = size_fit(12);
  badge.height = size_fixed(12);
  pad(badge, 2, 0, 2, 0);
  badge.align_main = badge.align_cross = 1;
  fill(badge, good ? 0x2F6D43 : 0x8A2F27, 1);
  outline(badge, 0x000000, 0.6f, 1);
  badge.radius = 6;
  ui_open(0, &badge);
  text(count.c_str(), "body_bold", 10, 0xFFFFFF);
  ui_close();
  ui_close();

  // Capturing by reference works because chip_bubble calls this before it returns, if at all.
  chip_bubble(id, [&](std::string& bubble) {
    bubble.assign(title).append(" (").append(count).append(")\n").append(good ? "What helps" : "What hinders");
    for (const EFFECT_CARD* c : cards) {
      bubble.append("\n").append(c->label);
      if (!c->note.empty()) bubble.append(": ").append(c->note);
    }
  });
}

// Opens its box even for an empty group, so that the row keeps its three parts: good chips,
// spacer, bad chips.
void chip_group(const std::string& prefix, bool good, bool folded, const std::vector<const EFFECT_CARD*>& cards) {
  STYLE s;
  s.direction = 0;
  s.gap = 2;
  s.align_cross = 2;
  ui_open(0, &s);
  if (folded && !cards.empty()) {
    std::string& group = scratch().group;
    group.assign(prefix).append("_group");
    group_chip(ui_id(group.c_str()), good, cards);
  } else {
    // A chip's id comes from the prefix and its place in the group, not from the effect. When the
    // cards shift, the pin therefore stays with the place.
    for (size_t i = 0; i < cards.size(); i++) card_chip(ui_id_indexed(prefix.c_str(), (uint32_t)i), *cards[i]);
  }
  ui_close();
}

// Chips of 20 units with gaps of 2, the sizes used by card_chip and chip_group, which must change
// together with this. Eleven chips take 220 + 20 = 240. Zero is answered apart, as n - 1 would
// wrap round for an unsigned n.
float group_width(size_t n) { return n ? 20.0f * n + 2.0f * (n - 1) : 0; }

float fraction_of(double value, double maximum) {
  // Also catches a maximum that is not a number. Without this test an unset maximum of 0 would be
  // divided by.
  if (!(maximum > 0)) return 0;
  return (float)std::clamp(value / maximum, 0.0, 1.0);
}

void band(SIZING width, SIZING height, uint32_t top, uint32_t bottom) {
  STYLE s;
  s.width = width;
  s.height = height;
  s.background = colour_hex(top, 1);
  s.background_bottom = colour_hex(bottom, 1);
  ui_open(0, &s);
  ui_close();
}

// The card's layers are declared from back to front: leaf, bars, name row, numbers. Moving the
// numbers before the bars would hide them.
void unit_card() {
  const STATS& stats = player_stats();
  STYLE card;
  card.width = size_fixed(CARD_W);
  card.height = size_fixed(CARD_H);
  card.direction = 1;
  card.role = ROLE_PICTURE;
  card.name = "You";
  ui_open(ui_id("hud_unit"), &card);

  // The bars are declared after the leaf picture, beside it rather than in
  // it, so that they are drawn over it.
  STYLE leaf = layer_at(0, 0, CARD_W, CARD_H);
  leaf.image = image_index("panel_leaf");
  ui_open(0, &leaf);
  ui_close();
  const float health = fraction_of(stats.hp, stats.max_hp);
  // Both limits belong to the lower colour: 30 of 120 is exactly 0.25 and red, 60 of 120 is amber,
  // 61 is green. A maximum of 0 gives 0 and leaves an empty track.
  if (health <= 0.25f)
    draw_unit_bar(0, 0xFFB0A8, 0xE0443A, 0x86201C, health);
  else if (health <= 0.5f)
    draw_unit_bar(0, 0xFFE9A0, 0xE8B23C, 0x8A6418, health);
  else
    draw_unit_bar(0, 0xA8F7C0, 0x3CCF74, 0x1B7D44, health);
  draw_unit_bar(1, 0xB8DCFF, 0x4A8EE0, 0x22508A, fraction_of(stats.mp, stats.max_mp));
  draw_unit_bar(2, 0xFFF7A0, 0xF2D81E, 0xA08A08, fraction_of(stats.sp, stats.max_sp));

  // Placed in grid pixels like the bars: 137 by 13 pixels become about 164.7 by 15.6 units, ending
  // above the health bar at pixel 31.
  STYLE name_row = layer_at(35 * LEAF, 11 * LEAF, 137 * LEAF, 13 * LEAF);
  name_row.direction = 0;
  name_row.gap = 6;
  name_row.align_cross = 1;
  name_row.clip = 1;
  ui_open(0, &name_row);
  // A long name gives way, cut at a box of its own as high as the row, so
  // that the level keeps its room at the row's end.
  STYLE name_box;
  name_box.height = size_grow();
  name_box.direction = 0;
  name_box.align_cross = 1;
  kept_line(stats.name.c_str(), text_look("body_bold", 13, 0xE9E5D8), 0, name_box);
  if (stats.level > 0) text(("Lv " + std::to_string(stats.level)).c_str(), "body", 10, 0xE6C675);
  ui_close();

  // A stat without a maximum shows its empty track but no numbers, so "0/0" is not written.
  if (stats.max_hp > 0) draw_unit_numbers(0, stats.hp, stats.max_hp);
  if (stats.max_mp > 0) draw_unit_numbers(1, stats.mp, stats.max_mp);
  if (stats.max_sp > 0) draw_unit_numbers(2, stats.sp, stats.max_sp);
  ui_close();
}

void mate_card(size_t i, const PARTY_MATE& mate) {
  STYLE column;
  column.width = size_grow();
  column.direction = 1;
  column.gap = 2;
  ui_open(0, &column);
  // draw_buffs reads this text through a pointer while it fills the other scratch strings, so none
  // of the code below it may write to prefix. The mate's index keeps the chip ids of different
  // mates apart.
  std::string& prefix = scratch().prefix;
  prefix.assign("hud_mate_status_").append(std::to_string(i));
  draw_buffs(prefix.c_str(), mate.effects);

  STYLE row;
  row.width = size_grow();
  row.direction = 0;
  row.gap = 6;
  row.align_cross = 1;
  ui_open(0, &row);
  STYLE name_box;
  name_box.width = size_grow();
  name_box.clip = 1;
  ui_open(0, &name_box);
  shadowed_text(mate.name.c_str(), "body_bold", 9, 0xE9E5D8, 0.8f);
  ui_close();

  STYLE bar;
  bar.width = size_fixed(70);
  bar.height = size_fixed(7);
  bar.clip = 1;
  fill(bar, 0x2A1A28, 1);
  outline(bar, 0x0C0A10, 1, 1);
  bar.radius = 2;
  bar.direction = 1;
  ui_open(0, &bar);
  STYLE fill_box;
  // A mate's hp is already a fraction, unlike the player's, which is divided by its maximum first.
  // The clamp keeps odd values inside the bar.
  fill_box.width = size_percent(std::clamp(mate.hp, 0.0f, 1.0f));
  fill_box.height = size_grow();
  fill_box.direction = 1;
  ui_open(0, &fill_box);
  band(size_grow(), size_percent(0.55f), 0x7AF07A, 0x3CBF4C);
  band(size_grow(), size_grow(), 0x3CBF4C, 0x1E7A34);
  ui_close();
  ui_close();
  ui_close();
  ui_close();
}

}  // namespace

void draw_buffs(const char* prefix, const std::vector<EFFECT_CARD>& cards) {
  SCRATCH& k = scratch();
  // The lists hold pointers into cards, which must stay unchanged until the row is drawn. They are
  // stale after that, and the next call clears them before use.
  std::vector<const EFFECT_CARD*>& good = k.good;
  std::vector<const EFFECT_CARD*>& bad = k.bad;
  good.clear();
  bad.clear();
  for (const EFFECT_CARD& c : cards) (c.good ? good : bad).push_back(&c);
  if (good.empty() && bad.empty()) return;

  bool fold_good = false, fold_bad = false;
  float wg = group_width(good.size()), wb = group_width(bad.size());
  // The row is 250 wide and wants at least 6 between the groups. 8 good and 4 bad cards need 174 +
  // 86 + 6 = 266, so the larger group folds to its 22 unit chip and 114 is enough. A tie folds the
  // good ones.
  if (wg + wb + 6 > 250) {
    if (good.size() >= bad.size())
      fold_good = true, wg = 22;
    else
      fold_bad = true, wb = 22;
    // One fold may not be enough: with 11 on each side, 22 + 240 + 6 = 268 is still too wide, so
    // both fold.
    if (wg + wb + 6 > 250) fold_good = fold_bad = true;
  }

  STYLE row;
  row.width = size_fixed(250);
  row.direction = 0;
  row.align_cross = 2;
  row.role = ROLE_LIST;
  row.name = "Buffs and debuffs";
  ui_open(0, &row);
  // chip_group is done with this string when it returns, so the same buffer serves the bad side
  // below. A null prefix counts as an empty one.
  k.side.assign(prefix ? prefix : "").append("_good");
  chip_group(k.side, true, fold_good, good);
  STYLE spacer;
  spacer.width = size_grow();
  // The growing spacer takes up the free width and pushes the bad group to the row's far end.
  ui_open(0, &spacer);
  ui_close();
  k.side.assign(prefix ? prefix : "").append("_bad");
  chip_group(k.side, false, fold_bad, bad);
  ui_close();
}

// Must be called while the card is open, as the track is placed from its parent's top left. At a
// fraction of 0.5 the health bar's bands are about 85.3 of 170.7 units wide; at 0 or below only
// the dark track shows.
void draw_unit_bar(int index, uint32_t light, uint32_t main, uint32_t dark, float fraction) {
  if (index < 0 || index > 2) return;
  const BAR_RECT& r = unit_bars[index];
  const float w = (float)(r.x1 - r.x0 + 1) * LEAF, h = (float)(r.y1 - r.y0 + 1) * LEAF;
  STYLE track = layer_at(r.x0 * LEAF, r.y0 * LEAF, w, h);
  fill(track, 0x0C1210, 1);
  track.border_colour = colour_hex(0x0C1210, 0);
  ui_open(0, &track);
  if (fraction > 0) {
    // The bands stand in the track's column as wide as the filled part,
    // where a box of that width around them would draw nothing.
    const SIZING filled = size_fixed(w * std::min(fraction, 1.0f));
    band(filled, size_percent(0.55f), light, main);
    band(filled, size_grow(), main, dark);
  }
  ui_close();
}

void draw_unit_numbers(int index, double value, double maximum) {
  if (index < 0 || index > 2) return;
  const BAR_RECT& r = unit_bars[index];
  char a[320], b[320], text[48];  // "%.0f" of the largest double has 309 digits
  format_whole(a, sizeof a, value);
  format_whole(b, sizeof b, maximum);
  join_texts(text, sizeof text, {a, "/", b});
  // The box reaches 2 units above and below the bar, so it keeps the bar's centre and gives the
  // text height: the stamina bar is only about 6 units high, its box about 10.
  STYLE s = layer_at(r.x0 * LEAF, r.y0 * LEAF - 2, (float)(r.x1 - r.x0 + 1) * LEAF,
                     (float)(r.y1 - r.y0 + 1) * LEAF + 4);
  s.align_main = s.align_cross = 1;
  ui_open(0, &s);
  shadowed_text(text, "body_bold", 9, 0xFFFFFF, 1, 0.12f);
  ui_close();
}

void draw_status_cards() {
  STYLE column;
  column.width = size_fixed(250);
  column.direction = 1;
  column.gap = 2;
  float_in_view(column, 0, 0, 1);
  column.offset_x = column.offset_y = 8;
  // Its id gives the chat strip the column's last rectangle to keep below.
  ui_open(ui_id("hud_status"), &column);
  const HUD_MODEL& m = hud_model();
  // Declares nothing when there are no effects, so the unit card then moves up to the column's
  // top.
  draw_buffs("hud_my_status", m.effects);
  unit_card();
  if (!m.party.empty()) {
    STYLE mates;
    mates.width = size_grow();
    mates.direction = 1;
    mates.padding[1] = 5;
    mates.gap = 4;
    ui_open(0, &mates);
    STYLE line;
    line.width = size_grow();
    line.height = size_fixed(1);
    fill(line, 0xFFFFFF, 0.14f);
    ui_open(0, &line);
    ui_close();
    for (size_t i = 0; i < m.party.size(); i++) mate_card(i, m.party[i]);
    ui_close();
  }
  ui_close();
}

void draw_hud_compass(float yaw) {
  // Stored before anything is drawn, for compass_yaw to hand out.
  last_compass_yaw = yaw;
  static const char* const labels[8] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
  STYLE strip;
  strip.width = size_fixed(132);
  strip.height = size_fixed(22);
  strip.direction = 1;
  strip.clip = 1;
  float_in_view(strip, 1, 0, 1);
  strip.offset_x = -side_column_width() / 2;
  strip.offset_y = 44;
  fill(strip, 0x0E1813, 0.75f);
  outline(strip, 0x2F8E63, 1, 1);
  strip.radius = 11;
  ui_open(ui_id("hud_compass"), &strip);
  // The labels' angles are kept while the yaw holds, as it does while the
  // player stands or walks straight.
  static struct {
    bool known = false;
    uint32_t yaw_bits = 0;
    float angle[8];
  } kept;
  uint32_t yaw_bits;
  // Comparing the bits asks for exactly the same yaw, and a yaw that is not a number still matches
  // itself. The known flag is needed because a yaw of 0 has the same bits as the starting value.
  std::memcpy(&yaw_bits, &yaw, sizeof yaw_bits);
  if (!kept.known || kept.yaw_bits != yaw_bits) {
    kept.known = true;
    kept.yaw_bits = yaw_bits;
    for (int k = 0; k < 8; k++) {
      const float theta = (float)k * PI / 4 - yaw;
      // Wraps the angle into -PI to PI. At yaw 0, NW is 7 * PI / 4, which becomes -PI / 4, so it
      // stands left of N and not far off to the right.
      kept.angle[k] = std::atan2(std::sin(theta), std::cos(theta));
    }
  }
  for (int k = 0; k < 8; k++) {
    const float a = kept.angle[k];
    // Half a turn spans the strip's 132 units, so a label 90 degrees off has its centre right on
    // the edge; those further round are skipped.
    if (std::fabs(a) > PI / 2) continue;
    // The one-letter labels have their end mark at index 1; the two-letter ones do not.
    const bool cardinal = labels[k][1] == 0;
    // 66 is the strip's middle and 15 half the label's box. NW at yaw 0 gets -33 + 66 - 15 = 18,
    // which puts its centre at 33.
    STYLE s = layer_at(a / PI * 132 + 66 - 15, cardinal ? 3.0f : 4.0f, 30, 14);
    s.direction = 0;
    s.align_main = s.align_cross = 1;
    ui_open(0, &s);
    if (cardinal)
      text(labels[k], "title", 12, 0xF1EEE6);
    else
      text(labels[k], "body_bold", 9, 0x9FB8AA);
    ui_close();
  }
  // Two units wide from 65, so it is centred on 66, where the label straight ahead stands.
  STYLE mark = layer_at(65, 0, 2, 5);
  fill(mark, 0xD8B44A, 1);
  ui_open(0, &mark);
  ui_close();
  ui_close();
}

// 0 until the compass is first drawn. Asked before this frame's compass, it still answers with the
// earlier yaw.
float compass_yaw() { return last_compass_yaw; }

}  // namespace y3d
