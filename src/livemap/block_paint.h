// Pictures of a zone's blocks for the canvas's close zoom: each block a 4 × 4
// pixel square coloured from its material word, shaded by its slope and by
// higher blocks towards the north-west, ruled on hard materials, and marked
// with a dot where the block asks. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "livemap/world_map.h"

namespace y3d {

// One block of a tile: an index into the zone's mats, a height in levels,
// and a dot (0 none).
struct MAP_BLOCK {
  int32_t material = 0, height = 0, dot = 0;
};

// Areas of more blocks than this paint an empty image: the tile and city
// sizes are the world's to choose, and this is 64 MiB of pixels already.
constexpr int64_t PAINT_BLOCK_CAP = int64_t(1) << 20;

// The block at world block (x, y), false when there is none.
bool block_at(const MAP_ZONE& zone, int32_t x, int32_t y, MAP_BLOCK& out);

// RGBA of the w × h blocks whose lower-left block is (x0, y0), 4w × 4h pixels,
// the top row the area's highest y; blocks without a kind stay transparent.
// Empty for an area without blocks or above the cap.
void paint_blocks(const MAP_ZONE& zone, int32_t x0, int32_t y0, int32_t w, int32_t h, std::vector<uint8_t>& pixels);

// Lays a disc of the colour over the RGBA image at the opacity, under what is
// already opaque in proportion to its alpha.
void blend_disc(std::vector<uint8_t>& pixels, int32_t width, int32_t height, const int32_t colour[3], float cx,
                float cy, float radius, float opacity);

}  // namespace y3d
