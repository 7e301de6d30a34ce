/*
 * Draws one column of unit frames, either for my side or for the sides against it, from the
 * fighters in battle(). draw_plates goes through the fighters twice: first to count the column for
 * its heading, then to ease each fighter's bar values, kept by id in plate_memory, and pass them
 * to draw_unit_frame. The easing factor is shared by both columns, because fight_screen works it
 * out once a frame before drawing them.
 */
#include "fight/fight_plates.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "fight/battle.h"
#include "fight/fight_blocks.h"
#include "fight/fight_screen.h"
#include "fight/fight_status.h"
#include "ui/widget_look.h"
#include "world/picture_pack.h"

namespace y3d {
namespace {

struct COLUMN {
  const char* id;
  const char* title;
  const char* picture;
  float size;
  float text_box[4], health_box[4];
};

// draw_plates picks the row by its enemies flag, so my side must stay first and the foes second.
const COLUMN columns[2] = {
    {"fight_party", "Party", "plates/card_leaf", 48, {34, 9, 170, 21}, {35, 27, 168, 33}},
    {"fight_foes", "Enemies", "plates/card_thorn", 44, {32, 10, 174, 24}, {50, 26, 160, 34}},
};

bool in_column(const FIGHTER& f, int32_t my_side, bool enemies) { return enemies ? f.side != my_side : f.side == my_side; }

// Whole up to four digits, else thousands with one decimal: 9999 stays 9999, 12345 becomes 12.3k.
void short_into(char* out, size_t size, int32_t n) {
  if (n > -10000 && n < 10000)
    std::snprintf(out, size, "%d", n);
  else
    std::snprintf(out, size, "%.1fk", (double)n / 1000);
}

// Moves shown by the fraction k of the distance left: from 1.0 towards 0.5 with k 0.2 gives 0.9. A
// negative value stands for a resource with nothing to show, so a change to or from it is taken at
// once.
void ease(float& shown, float target, float k) {
  if (target < 0 || shown < 0)
    shown = target;
  else
    shown += (target - shown) * k;
}

void resource_line(const FIGHTER& f) {
  char line[96] = "";
  int at = 0;
  // at keeps the length written, so the stamina part continues there and puts the dot first only
  // when a spirit part precedes it.
  if (!f.pet && f.max_mp > 0) at = std::snprintf(line, sizeof line, "Spirit %d/%d", f.mp, f.max_mp);
  if (f.max_sp > 0)
    std::snprintf(line + at, sizeof line - (size_t)at, "%sStamina %d/%d", at ? " \xC2\xB7 " : "", f.sp, f.max_sp);
  if (!line[0]) return;
  STYLE s;
  s.width = size_grow(1);
  s.padding[0] = 6;
  s.padding[3] = 2;
  ui_open(0, &s);
  TEXT_STYLE t = text_look("body", 11, 0xCFE8D8);
  ui_text(line, &t);
  ui_close();
}

}  // namespace

void draw_plates(bool enemies) {
  BATTLE& b = battle();
  const COLUMN& col = columns[enemies ? 1 : 0];
  PLATE_PICTURE plate;
  PICTURE_REF ref;
  if (picture_by_name(col.picture, &ref) == 1) {
    plate.picture = ref.picture;
    for (int i = 0; i < 4; i++) plate.uv[i] = ref.rect[i];
  }
  // all includes the fallen and decides whether the column opens, so foes who are all down still
  // leave a heading with 0. My side reads 3 / 4 when one of four is down.
  int all = 0, living = 0;
  for (const FIGHTER& f : b.fighters)
    if (in_column(f, b.my_side, enemies)) {
      all++;
      living += f.alive ? 1 : 0;
    }
  if (all == 0) return;
  char count[32];
  if (enemies || living == all)
    std::snprintf(count, sizeof count, "%d", living);
  else
    std::snprintf(count, sizeof count, "%d / %d", living, all);
  open_unit_frames(ui_id(col.id), col.title, count, enemies);
  const float k = fight_plates_ease();
  char value[48];
  for (const FIGHTER& f : b.fighters) {
    // A fallen foe loses its plate, while a fallen fighter of my side keeps one that reads down.
    if (!in_column(f, b.my_side, enemies) || (enemies && !f.alive)) continue;
    if (!f.alive) {
      std::snprintf(value, sizeof value, "down");
    } else if (enemies && !f.known) {
      std::snprintf(value, sizeof value, "%d%%", (int)std::lround(f.hp_ratio * 100));
    } else {
      char hp[20], max[20];
      short_into(hp, sizeof hp, f.hp);
      short_into(max, sizeof max, f.max_hp);
      std::snprintf(value, sizeof value, "%s/%s", hp, max);
    }
    const float health = f.alive ? f.hp_ratio : 0.0f;
    // The maximum is tested before the division, so a fighter without spirit gives -1 and not a
    // division by zero.
    const float spirit = f.alive && !f.pet && f.max_mp > 0 ? (float)f.mp / (float)f.max_mp : -1.0f;
    const float stamina = f.alive && f.max_sp >= 1 ? (float)f.sp / (float)f.max_sp : -1.0f;
    auto found = b.plate_memory.find(f.id);
    // A fighter met for the first time starts at its present values, so its bars do not grow from
    // zero.
    if (found == b.plate_memory.end()) found = b.plate_memory.emplace(f.id, PLATE_MEMORY{health, spirit, stamina}).first;
    PLATE_MEMORY& m = found->second;
    ease(m.shown_hp, health, k);
    ease(m.shown_mp, spirit, k);
    ease(m.shown_sp, stamina, k);
    const char* tag = f.tier.empty() ? nullptr : f.tier == "raid" ? "RAID" : "BOSS";
    draw_status_strip(f, unit_column_width() * 0.95f);
    draw_unit_frame(f.name.c_str(), value, plate, col.text_box, col.health_box, !f.alive, col.size, m.shown_hp,
                    m.shown_mp, m.shown_sp, f.id == b.current_id, !f.alive, tag);
    if (!enemies && f.alive) resource_line(f);
  }
  close_unit_frames();
}

}  // namespace y3d
