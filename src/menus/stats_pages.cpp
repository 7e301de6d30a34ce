/*
 * Draws two menu pages, the character's skills and attributes and the roster of hired help, from
 * data held elsewhere. A press sends a verb to the game and leaves the page's data alone, so the
 * numbers shown change only when that data does. What the hires page must remember between frames,
 * the half-typed new names and the dismissal awaiting confirmation, lives in the shared menu
 * state. Widget ids are built from list positions, while the verbs name the attribute or the hire.
 */
#include <cmath>
#include <cstdio>
#include <string>

#include "base/outbox.h"
#include "menus/hire_blocks.h"
#include "menus/menu_pages.h"
#include "menus/menu_windows.h"
#include "menus/sheet_blocks.h"
#include "ui/chrome.h"
#include "ui/lists.h"
#include "ui/widgets.h"

namespace y3d {

namespace {

// The label goes on the button; the value is what the verb sends and what a hire's current stance
// is compared with.
struct STANCE {
  const char* label;
  const char* value;
};
const STANCE stances[3] = {{"Aggressive", "aggressive"}, {"Defensive", "defensive"}, {"Protect", "protect"}};

// "%.0f" when whole, else "%.1f".
std::string number_text(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", std::floor(value) == value ? 0 : 1, value);
  return text;
}

// Goes through the list twice so that known abilities come first and the dimmed ones to come
// follow under their own line. The empty note appears only when there is nothing of the kind at
// all; if everything is still to come, the page goes straight to "Coming next:".
void ability_list(const char* title, const char* kind, const char* empty_text) {
  const std::vector<KNOWN_ABILITY>& known = player_sheet().known;
  sheet_heading(title);
  bool any = false, coming = false;
  for (const KNOWN_ABILITY& k : known) {
    if (k.kind != kind) continue;
    any = true;
    if (k.have)
      ability_card(k.name.c_str(), k.text.c_str(), k.guild.c_str(), false);
    else
      coming = true;
  }
  if (!any) {
    empty_note_box(empty_text);
    return;
  }
  if (!coming) return;
  draw_note("Coming next:");
  for (const KNOWN_ABILITY& k : known) {
    if (k.kind != kind || k.have) continue;
    const std::string tag = k.guild + ", level " + std::to_string(k.level);
    ability_card(k.name.c_str(), k.text.c_str(), tag.c_str(), true);
  }
}

}  // namespace

void draw_stats_page() {
  const SHEET& sheet = player_sheet();
  back_page_open(ui_id("stats"), "Skills & stats", ui_id("page_back"));
  ability_list("Skills", "skill", "None yet. Join a guild to learn some.");
  ability_list("Spells", "spell", "None yet. Join a casting guild.");
  ability_list("Passives", "passive", "None yet.");
  ability_list("Class commands", "command", "None yet.");

  sheet_heading("Attributes");
  const bool points = sheet.points > 0;
  if (points) {
    const std::string note = std::to_string(sheet.points) + (sheet.points == 1 ? " point" : " points") +
                             " to place: press + beside an attribute for one, or All for every one.";
    points_note(note.c_str());
  }
  for (size_t i = 0; i < sheet.attrs.size(); i++) {
    const ATTRIBUTE& a = sheet.attrs[i];
    const std::string value = number_text(a.total);
    std::string detail;
    // Shown only when something alters the base: a total of 12.5 over a base of 10 gives the value
    // "12.5" and a detail of 10 with the signed difference of 2.5.
    if (a.total != a.base) detail = " (" + number_text(a.base) + " " + signed_text(a.total - a.base) + ")";
    const UI_ID id = ui_id_indexed("attribute", (uint32_t)i);
    stat_row(id, a.name.c_str(), value.c_str(), detail.empty() ? nullptr : detail.c_str(), points);
    // Without points the rows carry no buttons, so there are no parts to test.
    if (!points) continue;
    if (part_clicked_a(id)) send_verb("assign", a.key + " 1");
    if (part_clicked_b(id)) send_verb("assign", a.key + " all");
  }

  sheet_heading("Combat");
  for (size_t i = 0; i < sheet.vitals.size(); i++)
    stat_row(ui_id_indexed("vital", (uint32_t)i), sheet.vitals[i].text[0].c_str(), sheet.vitals[i].text[1].c_str(),
             nullptr, false);
  for (size_t i = 0; i < sheet.derived.size(); i++)
    stat_row(ui_id_indexed("combat", (uint32_t)i), sheet.derived[i].text[0].c_str(),
             sheet.derived[i].text[1].c_str(), nullptr, false);
  back_page_close();
}

void draw_hires_page() {
  MENU_STATE& m = menu_state();
  const HIRES& hires = hires_page();
  back_page_open(ui_id("hires"), "Hired help", ui_id("page_back"));
  if (hires.companions.empty()) {
    empty_note_box("You have no hired help. Hire someone at a tavern: the Dragon's Muse in Ridorudu is one.");
    // The early return has to close the page it opened.
    back_page_close();
    return;
  }
  // One text per card, indexed like the companions, so it must be sized before the loop. Resizing
  // keeps what is typed in the slots that remain.
  m.hire_new_names.resize(hires.companions.size());
  const std::string roster = std::to_string(hires.companions.size()) + " on your roster";
  hires_panel_open("Your hired help", roster.c_str());
  const bool narrow = ui_narrow();
  for (size_t i = 0; i < hires.companions.size(); i++) {
    const HIRED& c = hires.companions[i];
    char health[48];
    // Rounds halves up: 62.5 shows as 63, where the format alone would give 62.
    std::snprintf(health, sizeof health, " Health %.0f%%.", std::floor(c.health + 0.5));
    const std::string details = "Level " + std::to_string(c.level) + " " + c.kind +
                                (c.job.empty() ? std::string(".") : ", " + c.job + ".") + health;
    const std::string status = c.waiting ? "Waiting at the tavern" : c.left.empty() ? "" : c.left + " left";
    hire_card_open(c.name.c_str(), details.c_str(), status.c_str());

    // A button the card's row has no room for starts the next row, as the
    // third stance does on a narrow view: its label stays whole.
    const float room = hire_card_room();
    float used = 0;
    // Must be called just before each button, as it may close the row and open another. With a
    // room of 200, widths of 90 and 90 use 186 with the gap of 6; a further 60 would need 252, so
    // it starts a new row with used at 60. A button first in its row is never moved for its width,
    // which would only leave an empty row.
    auto place = [&](const char* label, bool break_before) {
      const float w = hire_button_width(label);
      if (break_before || (used > 0 && used + 6 + w > room)) {
        row_close();
        row_open(6);
        used = 0;
      }
      used += (used > 0 ? 6 : 0) + w;
    };
    row_open(6);
    for (uint32_t s = 0; s < 3; s++) {
      place(stances[s].label, narrow && s == 2);
      // Three ids are set aside for each hire, so the third stance of the hire at index 2 gets 8
      // and none collide.
      if (hire_button(ui_id_indexed("hire_stance", 3 * (uint32_t)i + s), stances[s].label, c.stance != stances[s].value)) {
        send_verb("stance", c.name + " " + stances[s].value);
        send_command("hires");
      }
    }
    // Offered when the gold covers an hour, and a hire marked too high qualifies only while
    // already with you.
    if (hires.gold >= c.per_hour && (c.with_you || !c.too_high)) {
      const std::string label = "+1 hour (" + gold_text(c.per_hour) + " gold)";
      place(label.c_str(), false);
      if (hire_button(ui_id_indexed("hire_more", (uint32_t)i), label.c_str(), false)) {
        send_verb("rehire", c.name + " for 1");
        send_command("hires");
      }
    }
    row_close();

    row_open(6);
    // Starts from the width set aside for the name field, which does not go through place.
    used = narrow ? 100 : 170;
    std::string& new_name = m.hire_new_names[i];
    const bool entered = hire_name_field(ui_id_indexed("hire_new_name", (uint32_t)i), new_name, "New name", 24);
    place("Rename", false);
    const bool rename = hire_button(ui_id_indexed("hire_rename", (uint32_t)i), "Rename", true);
    // Enter and the button do the same. An empty name sends nothing, and clearing the field
    // afterwards prevents a second send.
    if ((entered || rename) && !new_name.empty()) {
      send_verb("hires rename", c.name + " as " + new_name);
      new_name.clear();
    }
    // Dismissing takes two presses: the first stores the name and changes the label, the second
    // sends the verb. Only one name is held, so pressing Dismiss on another hire moves the
    // question there.
    const bool pending = m.dismiss_pending == c.name;
    place(pending ? "Really dismiss?" : "Dismiss", false);
    if (hire_button(ui_id_indexed("hire_dismiss", (uint32_t)i), pending ? "Really dismiss?" : "Dismiss", true)) {
      if (pending) {
        send_verb("hires dismiss", c.name);
        send_command("hires");
        m.dismiss_pending.clear();
      } else {
        m.dismiss_pending = c.name;
      }
    }
    row_close();
    hire_card_close();
  }
  const std::string note = "You carry " + gold_text(hires.gold) + " gold, and can lead " + std::to_string(hires.most) +
                           " at once. Take someone back on at a tavern. In a fight, click a hire to give them an order.";
  hires_panel_close(note.c_str());
  back_page_close();
}

}  // namespace y3d
