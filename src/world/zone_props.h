// The world store's props and the generated decor, placed each frame as
// sprites, lamp-post shapes, shadows and lights.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/picture_pack.h"

namespace y3d {

// Once a frame in the world, around the focus.
void place_zone_props(int32_t centre_height, bool inside, float focus_x, float focus_y, float yaw, double now);
// Session end (pictures kept) or a new land file (pictures forgotten).
void reset_zone_props(bool forget_pictures);

// The drawn rectangle (x, y, w, h) of a picture; false when it is missing,
// tiled or empty, which is remembered until a reset with pictures.
bool prop_sprite_rect(const char* name, PICTURE_REF* ref, int32_t rect[4]);
// A sprite of the rectangle rect of the picture, feet at (x, y, z).
void add_picture_part(const PICTURE_REF& ref, const int32_t rect[4], float x, float y, float z, float w, float h);

// The pack's "data/boxes", "data/objects8" and "data/decor_rules", read
// anew (the first frame reads them by itself); one whose page is still
// being unpacked is read at the frames after, as it comes.
void load_prop_data();
// The text forms of the first two, replacing what was read.
void read_prop_boxes(const uint8_t* bytes, size_t length);
void read_prop_talls(const uint8_t* bytes, size_t length);
bool prop_box(const char* name, int32_t out[4]);
// 0 when the prop has no eight-direction sprites.
float prop_tall(const char* name);

}  // namespace y3d
