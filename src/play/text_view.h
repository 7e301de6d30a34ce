// The text view: the window split between the picture and the story pane,
// and the story lines of what the world says.
#pragma once
#include <cstdint>
#include <string>

#include "session/text_log.h"
#include "ui/ui_frame.h"

namespace y3d {

// Opens the story pane under id; no_picture gives it the whole view.
void draw_text_split(UI_ID id, bool no_picture);
void draw_story_line(const std::string& text, uint32_t colour, const std::string& kind, uint32_t sequence,
                     const SPEAKER& speaker);
// Closes the pane's open element once, so the fight bar can follow it.
void close_text_pane_once();
void close_text_pane();
// The height the pane takes at the bottom while the picture shows.
float text_share_height();
// The height left free above the pane's entry.
float text_pane_spare_height();

}  // namespace y3d
