// Props drawn as real 3D objects: shape kinds made of tapered boxes, this
// frame's placed instances, and the one triangle list built from them.
// Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/render_records.h"

namespace y3d {

struct SHAPE_BOX {
  float offset_x, bottom, offset_z;
  float bottom_width, bottom_depth, top_width, top_depth;
  float height;
  float layer;  // a texture-array layer
  float glow;   // 2 when the box glows, else 0
  uint8_t glass;  // 1: the texture is stretched once over each face
};

void clear_shape_kind(int32_t kind);
// 0 for a kind never made or emptied since.
size_t shape_box_count(int32_t kind);
void add_shape_box(int32_t kind, const SHAPE_BOX& box);
void clear_shape_instances();
void add_shape_instance(int32_t kind, float x, float y, float z, float angle);
// True when the boxes or the instances changed since the last build.
bool shapes_changed();
// The triangles of every instance; the list lives until the next build.
const std::vector<WORLD_VERTEX>& build_shape_triangles();
// Forgets every kind, instance and built triangle.
void clear_shapes();

}  // namespace y3d
