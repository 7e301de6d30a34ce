// The entry doors' common pieces: title, subtitle, message line, the grid
// of people cards and the label over a form field. Sizes are UI units.
#pragma once
#include <cstdint>

namespace y3d {

void door_title(const char* text);
void door_subtitle(const char* text);
// Keeps its height when empty, so the door does not jump when it fills.
void door_message(const char* text);
// The cards of the doors' peoples, ids (name, index); chosen -1 for none.
// Answers the card clicked in the last frame, -1 when none.
int32_t people_picker(const char* name, int32_t chosen);
// The label in capitals; note (may be null) follows as it is.
void field_label(const char* label, const char* note = nullptr);

}  // namespace y3d
