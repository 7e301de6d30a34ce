/*
 * Builds the action cards for a person and for a thing, and the words on their buttons. A click on
 * a button that sends something is only noted while the card is being declared; it is carried out
 * once the panel and any sub-list are closed, and clearing the selection then closes the card. The
 * buttons that unfold a sub-list change the shared card mode instead, so the choice lasts from
 * frame to frame. The person card uses modes 0 to 2 and the thing card mode 3. Spells and items
 * come from the player's sheet.
 */
#include "menus/near_cards.h"

#include "base/outbox.h"
#include "menus/menu_windows.h"
#include "menus/near_window.h"
#include "menus/profiles.h"
#include "ui/lists.h"
#include "world/scene_state.h"

namespace y3d {

namespace {

// Each word is both the command sent and, capitalised, the button's label. The loop that draws the
// buttons repeats the count of 14, so the two must change together.
const char* const emotes[14] = {"wave",  "bow",  "hug",   "kiss",  "smile", "nod",   "salute",
                                "wink",  "thank", "laugh", "cheer", "poke",  "dance", "comfort"};

std::string capitalised(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = (char)(text[0] - 'a' + 'A');
  return text;
}

// ASCII only: a byte of an accented letter counts as a word boundary.
bool alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Every action that sends something ends by closing the card.
void command(const std::string& text) {
  send_command(text.c_str());
  clear_near_selection();
}

// Pressing the button of the unfolded sub-list folds it; pressing another switches straight to
// that one.
void toggle_mode(int m) { set_card_mode(card_mode() == m ? -1 : m); }

}  // namespace

// Only the label changes; the commands still send the verb itself. "Gold" must stand as a whole
// word, in either case: "pile of gold" gives "collect", while "golden ring" gives "pick up".
std::string verb_label(const std::string& verb, const std::string& target) {
  if (verb != "take") return verb;
  std::string lower = target;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  // The search goes on one character after a failed match, so a later whole word is still found,
  // as in "golden box of gold".
  for (size_t at = lower.find("gold"); at != std::string::npos; at = lower.find("gold", at + 1)) {
    const bool before = at > 0 && alnum(lower[at - 1]);
    const bool after = at + 4 < lower.size() && alnum(lower[at + 4]);
    if (!before && !after) return "collect";
  }
  return "pick up";
}

std::vector<std::string> card_spells(const SHEET& sheet) {
  std::vector<std::string> out;
  for (const KNOWN_ABILITY& a : sheet.known) {
    if (!a.have || a.kind != "spell") continue;
    std::string base = a.name;
    const size_t blank = base.rfind(' ');
    // Cuts the last word, with its blank, when it is made only of I, V and X: "Heal II" becomes
    // "Heal", while "Fire Bolt" stays whole. A name of a single word is never cut.
    if (blank != std::string::npos && blank + 1 < base.size() &&
        base.find_first_not_of("IVX", blank + 1) == std::string::npos)
      base.resize(blank);
    // Compared after the cut, so "Heal I" and "Heal II" give one entry, placed where the first of
    // them stood.
    bool known = false;
    for (const std::string& s : out) known = known || s == base;
    if (!known) out.push_back(std::move(base));
  }
  return out;
}

void draw_person_card(UI_ID anchor, const std::string& name) {
  if (!detail_open(ui_id("near_person"), anchor, name.c_str())) return;
  const UI_ID emote_id = ui_id("near_person_emote"), cast_id = ui_id("near_person_cast"),
              give_id = ui_id("near_person_give");
  // Asked once per frame, so the Whisper and Emote buttons and the emote list agree with each
  // other.
  const bool chat = chat_allowed();
  std::string send;
  if (action_button(ui_id("near_person_look"), "Look")) send = "look " + name;
  bool profile = false, whisper = false, report = false;
  if (own_words_allowed()) profile = action_button(ui_id("near_person_profile"), "Profile");
  if (chat) {
    whisper = action_button(ui_id("near_person_whisper"), "Whisper");
    // The mode changes at once, so the sub-list below already opens in this frame.
    if (action_button_active(emote_id, "Emote", card_mode() == 0)) toggle_mode(0);
  }
  if (action_button_active(cast_id, "Cast", card_mode() == 1)) toggle_mode(1);
  if (action_button_active(give_id, "Give", card_mode() == 2)) toggle_mode(2);
  if (action_button(ui_id("near_person_trade"), "Trade")) send = "trade " + name;
  if (action_button(ui_id("near_person_invite"), "Invite to party")) send = "party invite " + name;
  if (action_button(ui_id("near_person_duel"), "Challenge to a duel")) send = "challenge " + name;
  report = action_button(ui_id("near_person_report"), "Report…");
  if (action_button(ui_id("near_person_block"), "Block")) send = "ignore " + name;
  const char* limit = chat_limit_text();
  if (limit && *limit) inline_note(limit);
  detail_close();

  // The sub-lists open only after the card's panel is closed, each beside its own button. Chat is
  // tested again here because mode 0 may still be set when chat stops being allowed.
  if (card_mode() == 0 && chat && grid_list_open(ui_id("near_person_emotes"), emote_id)) {
    for (uint32_t i = 0; i < 14; i++)
      if (action_button(ui_id_indexed("near_person_gesture", i), capitalised(emotes[i]).c_str()))
        send = std::string(emotes[i]) + " " + name;
    grid_list_close();
  } else if (card_mode() == 1 && grid_list_open(ui_id("near_person_spells"), cast_id)) {
    const std::vector<std::string> spells = card_spells(player_sheet());
    if (spells.empty()) inline_note("You know no spells yet");
    for (size_t k = 0; k < spells.size(); k++)
      if (action_button(ui_id_indexed("near_person_spell", (uint32_t)k), spells[k].c_str()))
        send = "skill " + spells[k] + " " + name;
    grid_list_close();
  } else if (card_mode() == 2 && grid_list_open(ui_id("near_person_gifts"), give_id)) {
    bool gold = action_button(ui_id("near_person_gold"), "Gold…");
    const std::vector<INVENTORY_ITEM>& items = player_sheet().inventory;
    for (size_t j = 0; j < items.size(); j++)
      if (action_button(ui_id_indexed("near_person_gift", (uint32_t)j), items[j].name.c_str()))
        send = "give " + items[j].name + " to " + name;
    grid_list_close();
    // "give " is five characters long, which is where the 5 in the action text comes from; the
    // number has to follow any change to the words before the amount.
    if (gold) {
      // The caret goes between the two blanks, where the amount is typed.
      push_ui_action("type@5:give  gold to " + name);
      clear_near_selection();
    }
  }

  if (profile) {
    const std::string who = name;  // the card's name may go with the selection
    clear_near_selection();
    request_profile(who);
  } else if (whisper) {
    push_ui_action("whisper:" + name);
    clear_near_selection();
  } else if (report) {
    push_ui_action("type:report " + name + " ");
    clear_near_selection();
  }
  // Runs after the sub-list is closed, since it clears the selection and the mode.
  if (!send.empty()) command(send);
}

void draw_thing_card(UI_ID anchor, const std::string& title, const std::string& target,
                     const std::vector<std::string>& verbs, bool far) {
  // A thing without verbs can still be looked at.
  static const std::vector<std::string> look_only = {"look"};
  const std::vector<std::string> list = verbs.empty() ? look_only : verbs;
  if (!detail_open(ui_id("near_thing"), anchor, title.c_str())) return;
  std::string send;
  if (far && action_button(ui_id("near_thing_walk"), "Walk there")) send = "walkto " + target;
  for (size_t i = 0; i < list.size(); i++) {
    const std::string& v = list[i];
    const UI_ID id = ui_id_indexed("near_thing_verb", (uint32_t)i);
    if (far) {
      // "Walk there" already stands at the top of a far card. The skipped verb still uses up its
      // index, so the ids follow the positions in the verb list.
      if (v == "walkto") continue;
      // Looking needs no walk, so it is sent as it is even from afar.
      if (v == "look") {
        if (action_button(id, "Look")) send = "look " + target;
      } else if (action_button(id, ("Go and " + verb_label(v, target)).c_str())) {
        // Chains the walk and the verb in one command: "take" on a far "coin" shows "Go and pick
        // up" and sends "walkto coin then take".
        send = "walkto " + target + " then " + v;
      }
    } else if (v == "walkto") {
      if (action_button(id, "Walk there")) send = "walkto " + target;
    } else if (action_button(id, capitalised(verb_label(v, target)).c_str())) {
      send = v + " " + target;
    }
  }
  const UI_ID use_id = ui_id("near_thing_use");
  if (!far && action_button_active(use_id, "Use item on", card_mode() == 3)) set_card_mode(card_mode() == 3 ? -1 : 3);
  detail_close();
  // Distance is tested again, so a list unfolded up close is not drawn once the thing counts as
  // far.
  if (!far && card_mode() == 3 && grid_list_open(ui_id("near_thing_items"), use_id)) {
    const std::vector<INVENTORY_ITEM>& items = player_sheet().inventory;
    if (items.empty()) inline_note("You carry nothing");
    for (size_t i = 0; i < items.size(); i++)
      if (action_button(ui_id_indexed("near_thing_item", (uint32_t)i), items[i].name.c_str()))
        send = "use " + items[i].name + " on " + target;
    grid_list_close();
  }
  if (!send.empty()) command(send);
}

}  // namespace y3d
