// The demo pack's art beyond the plain pictures: the people (figure sheets,
// their body fittings and the look layers drawn for the reference body) and
// the zone props (data files and a picture for every path a prop takes),
// and the fight's effects.
#pragma once
#include <vector>

#include "picture_pack_maker.h"

namespace y3d {

void add_demo_people(std::vector<NAMED_PICTURE>& out);
void add_demo_props(std::vector<NAMED_PICTURE>& out);
// The effect catalogue and its sheets, the creatures' faces.
void add_demo_fight(std::vector<NAMED_PICTURE>& out);
// The emoji sheet, "emoji/sheet", drawn from a colour emoji font (empty
// cells, and a line on standard error, where the font cannot serve).
NAMED_PICTURE demo_emoji_sheet(const char* font_path);
// Debian's colour emoji font (fonts-noto-color-emoji).
constexpr const char* DEMO_EMOJI_FONT = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
// Box lines of the creature pictures, for "data/boxes".
const char* demo_creature_boxes();

}  // namespace y3d
