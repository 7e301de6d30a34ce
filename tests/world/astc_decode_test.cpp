// ASTC blocks decoded on the CPU: hand-built blocks with exact outputs
// (one colour, a 2 x 2 dual-plane grid infilled, blocks that must give the
// error colour), and a varied picture encoded by Debian's astcenc, compared
// with astcenc's own decoding within 1 per channel (it rounds through half
// floats where the decoder keeps 8-bit endpoints).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "picture_pack_maker.h"
#include "world/astc_decode.h"

namespace y3d {
namespace {

struct BLOCK {
  uint8_t bytes[16] = {};
  void put(int at, int n, uint32_t v) {
    for (int i = 0; i < n; i++)
      if ((v >> i) & 1) bytes[(at + i) >> 3] |= (uint8_t)(1 << ((at + i) & 7));
  }
  // Weights are stored from the top bit down.
  void put_weight(int at, int n, uint32_t v) {
    for (int i = 0; i < n; i++)
      if ((v >> i) & 1) put(127 - (at + i), 1, 1);
  }
};

std::vector<int> texel(const uint8_t* texels, int i) { return {texels[4 * i], texels[4 * i + 1], texels[4 * i + 2], texels[4 * i + 3]}; }

const std::vector<int> MAGENTA = {255, 0, 255, 255};

BLOCK void_extent(bool hdr, uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
  BLOCK k;
  k.put(0, 9, 0x1FC);
  k.put(9, 1, hdr);
  for (int i = 10; i < 64; i++) k.put(i, 1, 1);  // reserved bits and the extent, all ones
  k.put(64, 16, r), k.put(80, 16, g), k.put(96, 16, b), k.put(112, 16, a);
  return k;
}

// Two partitions on a 4 x 4 grid of 2-bit weights; the first partition's
// mode 8 (RGB), the second's given; colour values all 0.
BLOCK two_partitions(int second_mode_low_bits) {
  BLOCK k;
  k.put(0, 11, 0x42);  // 4 x 4 grid, weights of 4 levels
  k.put(11, 2, 1);     // two partitions
  k.put(23, 6, 3);     // both of class 2 (modes 8..11), low mode bits of the first 0
  k.put(128 - 32 - 2, 2, (uint32_t)second_mode_low_bits);
  return k;
}

TEST(AstcDecode, HandBuiltBlocksGiveTheirExactTexels) {
  uint8_t out[64];
  // One colour: the top 8 bits of each stored channel.
  decode_astc_block(void_extent(false, 0xFFFF, 0x8000, 0x00FF, 0xFFFF).bytes, out);
  for (int i = 0; i < 16; i++) ASSERT_EQ(texel(out, i), (std::vector<int>{255, 128, 0, 255})) << i;

  // A 2 x 2 dual-plane grid of 8-level weights, RGBA endpoints black and
  // white, alpha on the second plane: columns of weights 0, 64, infilled.
  BLOCK grid;
  grid.put(0, 11, 0x51F);
  grid.put(13, 4, 12);
  const uint32_t ends[8] = {0, 255, 0, 255, 0, 255, 255, 255};
  for (int i = 0; i < 8; i++) grid.put(17 + 8 * i, 8, ends[i]);
  grid.put(128 - 24 - 2, 2, 3);
  const uint32_t weights[8] = {0, 7, 7, 7, 0, 7, 7, 7};  // (x, y) by rows, each plane 0 then 1
  for (int i = 0; i < 8; i++) grid.put_weight(3 * i, 3, weights[i]);
  decode_astc_block(grid.bytes, out);
  const int column[4] = {0, 80, 175, 255};
  for (int i = 0; i < 16; i++) {
    int c = column[i % 4];
    EXPECT_EQ(texel(out, i), (std::vector<int>{c, c, c, 255})) << "texel " << i;
  }

  // Two partitions of LDR modes decode; black endpoints give black.
  decode_astc_block(two_partitions(0).bytes, out);
  for (int i = 0; i < 16; i++) EXPECT_EQ(texel(out, i), (std::vector<int>{0, 0, 0, 255})) << i;
}

TEST(AstcDecode, BlocksThatCannotBeDecodedGiveTheErrorColour) {
  struct CASE {
    const char* what;
    BLOCK block;
  };
  BLOCK six_by_six, twelve_by_two, dual_four_partitions;
  six_by_six.put(0, 11, 0x104);
  twelve_by_two.put(0, 11, 0x004);
  dual_four_partitions.put(0, 11, 0x51F), dual_four_partitions.put(11, 2, 3);
  const CASE cases[] = {
      {"reserved block mode", BLOCK()},
      {"HDR void extent", void_extent(true, 0xFFFF, 0, 0, 0xFFFF)},
      {"6 x 6 weight grid", six_by_six},
      {"12 x 2 weight grid", twelve_by_two},
      {"dual plane with four partitions", dual_four_partitions},
      {"HDR mode 11 in the second partition", two_partitions(3)},
  };
  for (const CASE& c : cases) {
    uint8_t out[64];
    std::memset(out, 7, sizeof out);
    decode_astc_block(c.block.bytes, out);
    for (int i = 0; i < 16; i++) ASSERT_EQ(texel(out, i), MAGENTA) << c.what << ", texel " << i;
  }
}

std::vector<uint8_t> slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

TEST(AstcDecode, AstcencPicturesDecodeAsAstcencDecodesThemWithinOne) {
  char tmpl[] = "/tmp/y3d-astc.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  // Gradients, hard edges, noise and varying alpha, so the encoder uses
  // many kinds of block.
  const uint32_t w = 64, h = 64;
  std::vector<uint8_t> rgba(w * h * 4);
  uint32_t seed = 12345;
  for (uint32_t y = 0; y < h; y++)
    for (uint32_t x = 0; x < w; x++) {
      seed = seed * 1103515245 + 12345;
      uint8_t* p = rgba.data() + (y * w + x) * 4;
      int region = (x / 16) + 4 * (y / 16);
      p[0] = (uint8_t)(region % 3 == 0 ? x * 4 : (x + y) % 13 < 6 ? 220 : 30);
      p[1] = (uint8_t)(region % 2 ? y * 4 : (seed >> 24));
      p[2] = (uint8_t)(128 + 100 * std::sin((x + 2 * y) * 0.3));
      p[3] = (uint8_t)(region % 5 == 1 ? 255 - x * 3 : region % 7 == 3 ? (x ^ y) * 4 : 255);
    }
  std::string png = dir + "/in.png", astc = dir + "/out.astc", back = dir + "/back.png";
  ASSERT_TRUE(write_png(png, rgba, w, h));
  ASSERT_EQ(std::system(("astcenc -cl '" + png + "' '" + astc + "' 4x4 -thorough -silent >/dev/null 2>&1").c_str()), 0);
  ASSERT_EQ(std::system(("astcenc -dl '" + astc + "' '" + back + "' -silent >/dev/null 2>&1").c_str()), 0);
  std::vector<uint8_t> blocks = slurp(astc), expected;
  uint32_t ew = 0, eh = 0;
  ASSERT_TRUE(read_png(back, expected, ew, eh, false));
  std::system(("rm -rf '" + dir + "'").c_str());
  ASSERT_EQ(blocks.size(), 16 + (w / 4) * (h / 4) * 16u);
  ASSERT_EQ(ew, w);

  int partitioned = 0, dual = 0;
  for (uint32_t b = 0; b < (w / 4) * (h / 4); b++) {
    const uint8_t* block = blocks.data() + 16 + 16 * b;
    int mode = block[0] | (block[1] & 7) << 8;
    bool grid_without_dual = (mode & 3) == 0 && (mode >> 7 & 3) == 2;
    if ((mode & 0x1FF) != 0x1FC) {
      partitioned += (block[1] >> 3 & 3) != 0;
      dual += !grid_without_dual && (mode >> 10 & 1);
    }
    uint8_t out[64];
    decode_astc_block(block, out);
    uint32_t bx = b % (w / 4), by = b / (w / 4);
    for (int i = 0; i < 16; i++)
      for (int c = 0; c < 4; c++) {
        int want = expected[((by * 4 + i / 4) * w + bx * 4 + i % 4) * 4 + c];
        ASSERT_LE(std::abs(want - out[4 * i + c]), 1) << "block " << b << " texel " << i << " channel " << c;
      }
  }
  // The comparison means something only when the encoder used them.
  EXPECT_GT(partitioned, 0);
  EXPECT_GT(dual, 0);
}

}  // namespace
}  // namespace y3d
