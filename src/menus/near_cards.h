// The person and thing cards: the panel of actions beside a chosen row.
// Every action is one typed command, one profile request or one UI action
// text, and closes the card; the world decides the rest.
#pragma once
#include <string>
#include <vector>

#include "session/sheet.h"
#include "ui/ui_frame.h"

namespace y3d {

// The card for another player, beside the element anchor.
void draw_person_card(UI_ID anchor, const std::string& name);
// The card of a place, thing or creature titled title; the commands name
// target. A far card offers walking there first and no items to use.
void draw_thing_card(UI_ID anchor, const std::string& title, const std::string& target,
                     const std::vector<std::string>& verbs, bool far);
// The words shown for a verb: "take" reads "collect" for gold, else "pick up".
std::string verb_label(const std::string& verb, const std::string& target);
// The spells the person card offers: held abilities of kind "spell", each
// once without a rank in Roman numerals, in the sheet's order.
std::vector<std::string> card_spells(const SHEET& sheet);

}  // namespace y3d
