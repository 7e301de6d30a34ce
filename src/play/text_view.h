// The text view: the pane at the foot of the view that the story of what
// the world says scrolls in, one element per log line laid out by its kind,
// and the split between it and the picture. Sizes are UI units.
#pragma once
#include <cstdint>
#include <string>

#include "session/text_log.h"
#include "ui/ui_frame.h"

namespace y3d {

// Opens the pane under id and its story list (both left open); no_picture
// gives the pane the whole view.
void draw_text_split(UI_ID id, bool no_picture);
// The pane's height while the picture shows.
float text_share_height();
// One log line inside the story list.
void draw_story_line(const std::string& text, uint32_t colour, const std::string& kind, uint32_t sequence,
                     const SPEAKER& speaker);
// A floating element (a minimap, the compass) that story lines keep clear
// of from the next frame on.
void add_text_overlay(UI_ID id);
// The room between the foot of the story list and the foot of the pane.
float text_pane_spare_height();
// The story list's height and the room under it, in units, as the pane
// was last laid out; false when it never was at the height it has now.
bool text_story_room(float* story, float* spare);
// Closes the story list once this frame, so the fight bar can follow it.
void close_text_pane_once();
// The pane's foot closes the story list unless that was done already.
void finish_story_list();
void close_text_pane();

}  // namespace y3d
