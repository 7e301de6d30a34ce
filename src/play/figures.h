// The beings of the play view as camera-facing sprites: persons from the
// sprite sheet of their people and gender with their composed look over it,
// creatures from their pictures turned by their way of walking, and a
// placeholder of the program's own when the pack has neither; a person's
// face for the play screen; and two small view-mode helpers. Main thread
// only.
#pragma once
#include <cstdint>
#include <string>

#include "render/render_records.h"
#include "session/creatures.h"
#include "session/text_log.h"
#include "session/world_store.h"

namespace y3d {

// facing: 0 east, counter-clockwise by 45 degrees. look may be null.
void draw_figure(const std::string& people, const std::string& gender, int facing, bool moving,
                 const APPEARANCE* look, float x, float y, float ground, double now, float alpha);
void draw_creature(const MOB& mob, float ground, double now);

// "players/" + people lowered with other bytes as "_", "_", gender
// ("neutral" when empty), "/sheet".
std::string sheet_picture_name(const std::string& people, const std::string& gender);
// The part between the first and the last "/"; the whole name without two.
std::string figure_key(const std::string& picture_name);
// The program's own figure picture, made on first use.
PICTURE_ID placeholder_figure();
// Forgets the placeholder (its picture went with the renderer's).
void forget_placeholder_figure();

// Fills face for the player or a person in view; unchanged for others.
void person_face(const std::string& name, FACE& face);

// True while a battle is in force with the text view shown and no picture.
bool fight_text_only();
// Carries out the bars' pending view action.
void apply_bar_view_action();

}  // namespace y3d
