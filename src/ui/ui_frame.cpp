#include "ui/ui_frame.h"

namespace y3d {
namespace {
UI_METRICS metrics = {1, 1, 0, 0, 0, 0};
float at_least_zero(float v) { return v > 0 ? v : 0; }
}  // namespace

void ui_set_metrics(float display_scale, float user_scale, float left, float top, float right, float bottom) {
  metrics.display_scale = at_least_zero(display_scale);
  metrics.user_scale = user_scale > 0 ? user_scale : 1;
  metrics.inset_left = at_least_zero(left);
  metrics.inset_top = at_least_zero(top);
  metrics.inset_right = at_least_zero(right);
  metrics.inset_bottom = at_least_zero(bottom);
}

const UI_METRICS& ui_metrics() { return metrics; }

// The element tree, layout and input are not built yet: a frame declares
// nothing.
void ui_begin_frame(int, int) {}
void ui_end_frame() {}

}  // namespace y3d
