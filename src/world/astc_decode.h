// ASTC blocks of 4 x 4 texels, decoded on the CPU with the LDR profile to
// 8 bits a channel, for picture pages the renderer cannot take.
#pragma once
#include <cstdint>

namespace y3d {

// 16 texels, 4 rows of 4 from the top left, each R, G, B, A. A block that
// cannot be decoded gives magenta (255, 0, 255, 255) everywhere.
void decode_astc_block(const uint8_t block[16], uint8_t texels[64]);

}  // namespace y3d
