#include "world/prop_shapes.h"

// No prop is drawn as a shape yet: kinds and instances are not kept and the
// triangle list stays empty.
namespace y3d {
namespace {
const std::vector<WORLD_VERTEX> no_triangles;
}  // namespace

void clear_shape_kind(int32_t) {}
void add_shape_box(int32_t, const SHAPE_BOX&) {}
void clear_shape_instances() {}
void add_shape_instance(int32_t, float, float, float, float) {}
bool shapes_changed() { return false; }
const std::vector<WORLD_VERTEX>& build_shape_triangles() { return no_triangles; }
void clear_shapes() {}

}  // namespace y3d
