// The UI toolkit's frame: its metrics, and the start and end of a frame.
#pragma once

namespace y3d {

struct UI_METRICS {
  float display_scale;  // at least 0
  float user_scale;     // above 0
  float inset_left, inset_top, inset_right, inset_bottom;  // pixels, at least 0
};

void ui_set_metrics(float display_scale, float user_scale, float left, float top, float right, float bottom);
const UI_METRICS& ui_metrics();
void ui_begin_frame(int width, int height);
void ui_end_frame();

}  // namespace y3d
