// The still of a GIF: the first image of a GIF87a/GIF89a file composed onto
// its logical screen as RGBA, for the picker's tiles. Reads only inside the
// bytes it is given; allocates the canvas once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace y3d {

// True when the bytes are a GIF with an image. width and height are the
// screen's (1..4096), written once the header is read; pixels then holds
// width x height RGBA rows from the top, transparent black where the image
// put nothing. On false the outputs may hold partial values.
bool decode_gif(const uint8_t* bytes, size_t count, int& width, int& height, std::vector<uint8_t>& pixels);

// The logical screen size from the header alone, without decoding; false
// when the bytes do not start like a GIF.
bool gif_screen_size(const uint8_t* bytes, size_t count, int& width, int& height);

}  // namespace y3d
