#include "menus/picture_filter.h"

#include <string>

#include "base/settings.h"
#include "ui/ui_frame.h"
#include "ui/ui_input.h"

namespace y3d {
namespace {

using MATRIX = float[9];

// How a viewer with each colour-vision deficiency sees linear RGB, at full
// severity: G. M. Machado, M. M. Oliveira and L. A. F. Fernandes, "A
// Physiologically-based Model for Simulation of Color Vision Deficiency",
// IEEE TVCG 15(6), 2009, Table 1, severity 1.0.
const MATRIX protanopia = {0.152286f, 1.052583f,  -0.204868f, 0.114503f, 0.786281f,
                           0.099216f, -0.003882f, -0.048116f, 1.051998f};
const MATRIX deuteranopia = {0.367322f, 0.860646f, -0.227968f, 0.280085f, 0.672501f,
                             0.047413f, -0.011820f, 0.042940f, 0.968881f};
const MATRIX tritanopia = {1.255528f, -0.076749f, -0.178779f, -0.078411f, 0.930809f,
                           0.147602f, 0.004733f,  0.691367f,  0.303900f};

// Where correction moves the colour difference a deficiency loses: red-green
// losses into green and blue, blue-yellow losses into red and green.
const MATRIX red_green_shift = {0, 0, 0, 0.7f, 1, 0, 0.7f, 0, 1};
const MATRIX blue_yellow_shift = {1, 0, 0.7f, 0, 1, 0.7f, 0, 0, 0};

const MATRIX identity = {1, 0, 0, 0, 1, 0, 0, 0, 1};

void colour_matrix(float out[9]) {
  for (int i = 0; i < 9; i++) out[i] = identity[i];
  const std::string& filter = setting_text("colour_filter");
  const float* deficiency = filter == "protan"   ? protanopia
                            : filter == "deutan" ? deuteranopia
                            : filter == "tritan" ? tritanopia
                                                 : nullptr;
  const float s = (float)(setting_number("filter_strength") / 100);
  if (!deficiency || !(s > 0)) return;
  if (setting_text("filter_mode") == "simulate") {
    for (int i = 0; i < 9; i++) out[i] = identity[i] + s * (deficiency[i] - identity[i]);
    return;
  }
  const float* shift = filter == "tritan" ? blue_yellow_shift : red_green_shift;
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) {
      float lost = 0;
      for (int k = 0; k < 3; k++) lost += shift[r * 3 + k] * (identity[k * 3 + c] - deficiency[k * 3 + c]);
      out[r * 3 + c] = identity[r * 3 + c] + s * lost;
    }
}

}  // namespace

void fill_picture_filter(POST_SETTINGS& settings) {
  settings.render_scale = 1;
  settings.adjust[0] = (float)(setting_number("brightness") / 100);
  settings.adjust[1] = (float)(setting_number("gamma") / 100);
  settings.adjust[2] = setting_on("high_contrast") ? 1.0f : 0.0f;
  settings.adjust[3] = (float)(setting_number("sharpen") / 100);
  colour_matrix(settings.colour_matrix);
  float rects[POST_BLUR_BOXES * 4];
  const int count = ui_window_rects(rects, POST_BLUR_BOXES);
  for (int i = 0; i < POST_BLUR_BOXES; i++)
    for (int j = 0; j < 4; j++) settings.blur_boxes[i][j] = i < count ? rects[i * 4 + j] : 0;
  settings.blur_count = count;
  settings.blur_reach = 3 * ui_scale();
}

}  // namespace y3d
