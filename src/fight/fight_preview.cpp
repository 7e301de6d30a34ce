/*
 * Draws the panel for the planned act held in b.preview and carries the act out or goes back.
 * draw_preview finds the living target, places the panel on the side with room, and has odds fill
 * in the chances, the reasons, the health bar and the counter. Confirming sends the stored
 * preview_command and then does the command bookkeeping; Back and Escape return to the mode kept
 * by fight_rules. When no preview is present the panel still opens, with its title and buttons but
 * no odds.
 */
#include "fight/fight_preview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/outbox.h"
#include "base/settings.h"
#include "fight/battle.h"
#include "fight/fight_answers.h"
#include "fight/fight_blocks.h"
#include "fight/fight_menu.h"
#include "fight/fight_screen.h"
#include "fight/fight_stage.h"
#include "fight/fight_text.h"
#include "menus/pointer_panel.h"
#include "ui/ui_input.h"
#include "ui/widget_look.h"

namespace y3d {
namespace {

void wrapped(const char* text, float size, uint32_t colour) {
  TEXT_STYLE t = text_look("body", size, colour);
  t.wrap = 1;
  ui_text(text, &t);
}

void reason_row(const PREVIEW_REASON& r) {
  std::string what = r.what == "from above"   ? "Elevation: higher ground"
                     : r.what == "from below" ? "Elevation: lower ground"
                                              : r.what;
  // Only a plain ASCII small letter is raised, by the 32 between the two cases, so the first byte
  // of a multi-byte character stays intact.
  if (!what.empty() && what[0] >= 'a' && what[0] <= 'z') what[0] = (char)(what[0] - 32);
  STYLE row;
  row.width = size_grow();
  row.direction = 0;
  row.gap = 6;
  ui_open(0, &row);
  STYLE left;
  left.width = size_grow();
  ui_open(0, &left);
  wrapped(what.c_str(), 13, 0xECE7D8);
  ui_close();
  char pct[24];
  // The sign is written apart from the absolute value so that a loss gets a true minus sign in
  // place of a hyphen.
  std::snprintf(pct, sizeof pct, "%s%d%%", r.pct > 0 ? "+" : "\xE2\x88\x92", std::abs(r.pct));
  TEXT_STYLE t = text_look("body", 13, r.pct > 0 ? 0x8EE6A0 : 0xFF9A8A);
  ui_text(pct, &t);
  ui_close();
}

// Green is the share of health kept at left[0], red the share lost from hp. With max_hp 40, hp 30
// and left[0] 18, green takes 0.45 and red 0.30, and the dark bar shows through the last 0.25.
void health_bar(const PREVIEW& p, double now) {
  // A maximum of 0 would divide by zero below, so anything under 2 counts as 1.
  const float d = p.max_hp >= 2 ? (float)p.max_hp : 1.0f;
  const float kept = std::clamp(std::round((float)p.left[0] * 100 / d) / 100, 0.0f, 1.0f);
  // Capped at what green leaves, so the two parts together never exceed the bar, and held at 0
  // when left[0] is above hp.
  const float lost = std::clamp(std::round((float)(p.hp - p.left[0]) * 100 / d) / 100, 0.0f, 1 - kept);
  // Swings between 0.45 and 1 and back every 2.2 seconds; with reduced motion it stays at 1.
  const float pulse =
      reduce_motion() ? 1.0f : 0.45f + 0.55f * (0.5f - 0.5f * (float)std::cos(M_PI * now / 1.1));
  STYLE box;
  box.width = size_grow();
  box.padding[1] = 3;
  box.padding[3] = 6;
  ui_open(0, &box);
  STYLE bar;
  bar.width = size_grow();
  bar.height = size_fixed(6);
  bar.direction = 0;
  fill(bar, 0x08060E, 0.6f);
  ui_open(0, &bar);
  STYLE k;
  k.width = size_percent(kept);
  k.height = size_grow();
  fill(k, 0x4FD16A, 1);
  ui_open(0, &k);
  ui_close();
  STYLE l;
  l.width = size_percent(lost);
  l.height = size_grow();
  fill(l, 0xE8473C, pulse);
  ui_open(0, &l);
  ui_close();
  ui_close();
  ui_close();
}

// The outer column opened here is closed by the last ui_close, so each block between must close
// exactly what it opens.
void odds(const PREVIEW& p, double now) {
  char text[128];
  STYLE col;
  col.width = size_grow();
  pad(col, 6, 4, 6, 0);
  ui_open(0, &col);

  STYLE cells;
  cells.direction = 0;
  cells.gap = 16;
  cells.padding[3] = 6;
  ui_open(0, &cells);
  if (p.has_hit) {
    std::snprintf(text, sizeof text, "%d%%", p.hit);
    preview_stat_row("To hit", text);
  }
  preview_stat_row("Damage", range_text(p.least, p.most).c_str());
  std::snprintf(text, sizeof text, "%d%%", p.crit);
  preview_stat_row("Crit", text);
  ui_close();

  if (!p.reasons.empty()) {
    STYLE reasons;
    reasons.width = size_grow();
    reasons.padding[3] = 6;
    ui_open(0, &reasons);
    for (const PREVIEW_REASON& r : p.reasons) reason_row(r);
    ui_close();
  }

  std::string health = "Health " + std::to_string(p.hp) + " / " + std::to_string(p.max_hp) + " \xE2\x86\x92 " +
                       range_text(p.left[0], p.left[1]);
  wrapped(health.c_str(), 12, 0xA9AE9C);
  health_bar(p, now);

  STYLE rule;
  rule.width = size_grow();
  rule.height = size_fixed(1);
  fill(rule, 0x6FCF9C, 0.25f);
  ui_open(0, &rule);
  ui_close();

  STYLE foot;
  foot.width = size_grow();
  foot.padding[1] = 5;
  ui_open(0, &foot);
  if (p.has_counter)
    std::snprintf(text, sizeof text, "Counter: they strike back, %d\xE2\x80\x93%d (%d%% to hit)", p.counter_least,
                  p.counter_most, p.counter_hit);
  else
    std::snprintf(text, sizeof text, "No counter");
  wrapped(text, 12, 0xE6C675);
  ui_close();
  ui_close();
}

}  // namespace

void preview_stat_row(const char* label, const char* value) {
  STYLE s;
  ui_open(0, &s);
  TEXT_STYLE l = text_look("body", 11, 0xA9AE9C);
  l.wrap = 1;
  ui_text(label, &l);
  TEXT_STYLE v = text_look("title", 24, 0xFFE9A8);
  v.wrap = 1;
  ui_text(value, &v);
  ui_close();
}

void draw_preview(double now) {
  BATTLE& b = battle();
  const FIGHTER* target = nullptr;
  for (const FIGHTER& f : b.fighters)
    if (f.id == b.preview_target) target = &f;
  // The target can fall or leave while the panel is open. Nothing is drawn in this frame then, and
  // the earlier menu shows from the next one.
  if (!target || !target->alive) {
    b.menu_mode = preview_return_mode();
    return;
  }
  float ox = 0, oy = 0;
  ui_view_origin(&ox, &oy);
  const float k = ui_scale(), vw = ui_view_width() * k;
  // The middle of the view serves when the target has neither a stage anchor nor a place on the
  // screen. Positions are in screen pixels, so view sizes are multiplied by the scale.
  float x = ox + vw / 2, y = oy + ui_view_height() * k / 2, hw = 0;
  STAGE_ANCHOR a;
  float p[2];
  if (stage_fighter_anchor(*target, a)) {
    x = a.x;
    y = (a.top + a.foot) / 2;
    // Half the figure's width, taken as at least 24 stage units in full; an anchor whose width is
    // not a number gets just that minimum.
    hw = std::isnan(a.width) ? 24 * a.scale / 2 : std::max(a.width, 24 * a.scale) / 2;
  } else if (project_on_screen((float)target->x + 0.5f, fighter_ground_z(*target) + 0.9f, -0.5f - (float)target->y,
                               p)) {
    x = p[0];
    y = p[1];
  }

  const PREVIEW& pv = b.preview;
  // A preview marked none is treated like one that has not come, so the title falls back on the
  // stored name and the target's own.
  const bool present = pv.present && !pv.none;
  std::string title = (present ? pv.name : b.preview_name) + " \xE2\x86\x92 " +
                      (present && !pv.target_name.empty() ? pv.target_name : target->name);
  // The right side is used when 300 scaled units fit there, or when they do not fit on the left
  // either. In a view 1000 wide at scale 1, a target at 800 with hw 20 would need 1120, so the
  // panel goes left.
  const bool right = x + hw + 300 * k <= ox + vw || x - hw - 300 * k < ox;
  open_vine_panel(ui_id("fight_preview"), title.c_str(), right, right ? x + hw : x - hw, y, 280);
  if (present) odds(pv, now);
  STYLE space;
  space.height = size_fixed(6);
  ui_open(0, &space);
  ui_close();
  // Cast needs a present preview without a hit chance; until one is present the button reads
  // Attack even for a skill.
  const char* go = present && !pv.has_hit && b.preview_act != "attack" ? "Cast" : "Attack";
  if (choice_button(ui_id("fight_preview_go"), go, nullptr, false)) {
    send_command(b.preview_command.c_str());
    // The same bookkeeping as every other command: left at 7, a snapshot
    // within the turn would offer the armed preview again.
    command_bookkeeping(now);
    close_vine_panel();
    // The panel is closed before leaving, which keeps open and close paired and skips Back, so one
    // frame cannot both send the act and return.
    return;
  }
  // The button comes first in the condition, so it is drawn whether or not Escape was pressed.
  if (choice_button(ui_id("fight_back"), "Back", nullptr, true) || ui_escape_pressed()) {
    b.menu_mode = preview_return_mode();
    show_target_squares();
  }
  close_vine_panel();
}

}  // namespace y3d
