// Layer sheets of wear, hair and held things, drawn once for the reference
// body: loaded for work on the CPU in straight alpha, cut by direction,
// tinted, and fitted onto a person's body or scaled by its head.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "session/world_store.h"
#include "world/fittings.h"

namespace y3d {

struct LAYER_PICTURE {
  bool loaded = false;
  bool waiting = false;  // its page was still being unpacked: read again when asked for
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // straight alpha
  float luminance = 128;      // average of the opaque, not dark pixels
};

struct LAYER_FRAME {
  int size = 0;
  std::vector<uint8_t> rgba;
  std::vector<uint64_t> rows;  // bit r: row r has a pixel that is not clear
};

inline bool layer_row_used(const LAYER_FRAME& f, int row) {
  return row >= 0 && row < f.size && (f.rows[(size_t)row >> 6] >> (row & 63) & 1);
}

// A sheet (eight square frames or more side by side) or, whole, a held
// item's icon; cached, a failed one as not loaded, one whose page was still
// being unpacked until it is asked for again.
const LAYER_PICTURE& layer_picture(const std::string& name, bool whole = false);

// Frame d of a sheet, tinted by its luminance when tint (R, G, B) is given.
const LAYER_FRAME& layer_frame(const std::string& sheet, const LAYER_PICTURE& picture, int d, const uint8_t* tint);
const LAYER_FRAME& hair_frame(const std::string& sheet, const LAYER_PICTURE& picture, int d, const APPEARANCE& look);

// Draws frame onto the n x n output, fitted row by row from the reference
// frame (measures b of fitting reference) onto the person's (a).
void warp_layer(uint8_t* out, int n, const FRAME_MEASURES& a, const FITTING& reference, const FRAME_MEASURES& b,
                const LAYER_FRAME& frame);
// Draws frame onto the output scaled and placed by the head.
void scale_layer(uint8_t* out, int n, const FRAME_MEASURES& a, const FRAME_MEASURES& b, int reference_size,
                 const LAYER_FRAME& frame);

void blend_pixel_over(uint8_t* destination, const uint8_t* source);
float pixel_luminance(const uint8_t* p);
// A channel T shaded by v, a luminance over its reference.
uint8_t luminance_tint(int t, double v);
// "#rrggbb" as 0xRRGGBB; texts shorter than two characters are grey.
uint32_t colour_text(const std::string& text);

// Cache keys are built in place, without a temporary text.
void append_decimal(std::string& s, long v);

void clear_layers();

}  // namespace y3d
