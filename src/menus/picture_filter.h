// The picture filter of the post pass, from the settings: brightness,
// gamma, contrast, sharpening, the colour-vision filter and the windows to
// blur behind.
#pragma once
#include "render/render_records.h"

namespace y3d {

// Once a frame, before the scene is drawn; every field the filter uses is
// written.
void fill_picture_filter(POST_SETTINGS& settings);

}  // namespace y3d
