// The picture filter of the post pass, from the settings.
#pragma once
#include "render/render_records.h"

namespace y3d {

void fill_picture_filter(POST_SETTINGS& settings);

}  // namespace y3d
