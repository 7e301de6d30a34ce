#include "world/view_distance.h"

#include <cstring>

#include "render/renderer.h"

// The distance does not adapt to the frame time yet: it stays at the
// back end's own choice.
namespace y3d {

int auto_view_distance() { return std::strstr(renderer_name(), "Vulkan") ? 6 : 4; }

int view_distance_chunks() { return auto_view_distance(); }

float far_view_cells() { return (float)view_distance_chunks() * 32.0f; }

void adapt_view_distance(double) {}

}  // namespace y3d
