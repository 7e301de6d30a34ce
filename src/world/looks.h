// Person looks composed from the picture pack and the fittings.
#pragma once

#include <string>

#include "render/render_records.h"
#include "session/world_store.h"

namespace y3d {

// One frame (0..95) of a person's look over the body named, as a picture;
// -1 when nothing is composed.
PICTURE_ID compose_figure_look(const std::string& body, int frame, const APPEARANCE& look);

// Empties every look, fitting and layer cache.
void clear_look_cache();

}  // namespace y3d
