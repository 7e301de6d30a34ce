// PNG pictures for the profile's uploaded avatar: the non-interlaced subset
// of every colour type and depth, up to 1024 pixels a side, into RGBA.
// Reads only inside the bytes it is given; the CRCs are not checked.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace y3d {

// True when the bytes are such a PNG: width and height (1..1024) and
// width x height RGBA rows from the top in pixels. On false the outputs
// may hold partial values.
bool decode_png(const uint8_t* bytes, size_t count, int& width, int& height, std::vector<uint8_t>& pixels);

}  // namespace y3d
