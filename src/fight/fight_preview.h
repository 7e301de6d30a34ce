// The preview panel: the world's odds for a planned act beside its target,
// with the button that carries it out and Back.
#pragma once

namespace y3d {

// Called by the fight screen in mode 7; now is the frame time.
void draw_preview(double now);
// A small label over its value.
void preview_stat_row(const char* label, const char* value);

}  // namespace y3d
