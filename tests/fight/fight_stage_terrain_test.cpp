// The fight stage's ground: cell kinds' colours and "ground2/" pictures
// from a small pack made by the pack maker, and the picture variant and
// third each cell shows, negative positions included.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../world/pack_memory.h"
#include "fight/fight_stage.h"

namespace {

using namespace y3d;

NAMED_PICTURE plain(const std::string& name, uint32_t w, uint32_t h, uint8_t shade) {
  NAMED_PICTURE p{name, w, h, std::vector<uint8_t>((size_t)w * h * 4, shade)};
  for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
  return p;
}

// Texture lists are kept for the whole run, so every test here sees one
// pack: three meadow pictures (the fourth name missing ends the list, a
// fifth after the gap is never reached), one lot picture, and a tiled
// picture that is no plain picture.
void open_ground_pack() {
  static PACK_MEMORY* memory = nullptr;
  if (memory) return;
  memory = new PACK_MEMORY();
  ASSERT_TRUE(open_memory_pack(*memory, {plain("ground2/meadow_0", 30, 30, 10), plain("ground2/meadow_1", 30, 30, 20),
                                         plain("ground2/meadow_2", 30, 30, 30), plain("ground2/meadow_4", 30, 30, 40),
                                         plain("ground2/lot_0", 24, 24, 50), plain("ground2/sand_0", 600, 600, 60)}));
}

PICTURE_REF ref_of(const char* name) {
  PICTURE_REF ref{};
  EXPECT_EQ(picture_by_name(name, &ref), 1) << name;
  return ref;
}

TEST(StageTiles, LetterColoursAndPictureLists) {
  open_ground_pack();
  struct CASE {
    uint8_t letter;
    uint32_t colour;
    size_t pictures;
  } cases[] = {
      {'m', 0x6fae4a, 3}, {'M', 0x6fae4a, 3},   // upper case as lower case; the gap ends the list
      {'k', 0x8c8578, 1}, {'b', 0x7a6650, 1},   // two letters share "lot"
      {'j', 0x3f7e3a, 0}, {'x', 0xd9c48a, 0},   // no textures; a tiled picture is not plain
      {'r', 0xa3845a, 0},                       // "road" is not in the pack
      {0xFC, 0x6a1a1c, 0}, {0xB5, 0xe2ded2, 0}, // bytes above 0x7F as they are
      {'#', 0x6fae4a, 0}, {' ', 0x6fae4a, 0},   // unknown letters
  };
  for (const CASE& c : cases) {
    EXPECT_EQ(tile_letter_colour(c.letter), c.colour) << (int)c.letter;
    EXPECT_EQ(tile_textures_for_letter(c.letter).size(), c.pictures) << (int)c.letter;
  }
  EXPECT_EQ(tile_textures_for_letter('m')[2].picture, ref_of("ground2/meadow_2").picture);
  EXPECT_EQ(std::memcmp(tile_textures_for_letter('b')[0].rect, ref_of("ground2/lot_0").rect, sizeof(float) * 4), 0);
}

TEST(StageTiles, VariantAndThirdByPositionNegativeIncluded) {
  open_ground_pack();
  // Variants of three pictures from the hash of the 3 by 3 super-cell,
  // worked out by hand from the rule; the thirds from the position mod 3.
  struct CASE {
    int32_t a, b;
    int variant, third_a, third_b;
  } cases[] = {
      {0, 0, 0, 0, 0},        {2, 2, 0, 2, 2},          {3, 0, 0, 0, 0},
      {-1, 0, 1, 2, 0},       {-3, 0, 1, 0, 0},         {-4, -5, 2, 2, 1},
      {7, -1, 1, 1, 2},       {-100, 250, 2, 2, 1},     {INT32_MAX, INT32_MIN, 1, 1, 1},
      {INT32_MIN, 5, 0, 1, 2},
  };
  const char* names[3] = {"ground2/meadow_0", "ground2/meadow_1", "ground2/meadow_2"};
  for (const CASE& c : cases) {
    PICTURE_ID picture = -2;
    float rect[4];
    ASSERT_TRUE(tile_variant_rect('m', c.a, c.b, picture, rect)) << c.a << "," << c.b;
    const PICTURE_REF want = ref_of(names[c.variant]);
    EXPECT_EQ(picture, want.picture);
    const float w = want.rect[2] - want.rect[0], h = want.rect[3] - want.rect[1];
    EXPECT_FLOAT_EQ(rect[0], want.rect[0] + w * (float)c.third_a / 3) << c.a << "," << c.b;
    EXPECT_FLOAT_EQ(rect[2], want.rect[0] + w * (float)(c.third_a + 1) / 3) << c.a << "," << c.b;
    EXPECT_FLOAT_EQ(rect[1], want.rect[1] + h * (float)c.third_b / 3) << c.a << "," << c.b;
    EXPECT_FLOAT_EQ(rect[3], want.rect[1] + h * (float)(c.third_b + 1) / 3) << c.a << "," << c.b;
  }
  PICTURE_ID picture;
  float rect[4];
  EXPECT_FALSE(tile_variant_rect('j', 0, 0, picture, rect));
  EXPECT_FALSE(tile_variant_rect('#', -5, 7, picture, rect));
}

TEST(StageTiles, EachGroupOfNineCellsShowsOneWholePicture) {
  open_ground_pack();
  for (int32_t p : {-2, -1, 0, 5}) {
    for (int32_t q : {-1, 0, 3}) {
      PICTURE_ID first = -2;
      float area = 0, union_rect[4] = {1e9f, 1e9f, -1e9f, -1e9f};
      for (int32_t i = 0; i < 3; i++)
        for (int32_t j = 0; j < 3; j++) {
          PICTURE_ID picture;
          float r[4];
          ASSERT_TRUE(tile_variant_rect('m', 3 * p + i, 3 * q + j, picture, r));
          if (first == -2) first = picture;
          EXPECT_EQ(picture, first) << p << "," << q;
          area += (r[2] - r[0]) * (r[3] - r[1]);
          union_rect[0] = std::min(union_rect[0], r[0]), union_rect[1] = std::min(union_rect[1], r[1]);
          union_rect[2] = std::max(union_rect[2], r[2]), union_rect[3] = std::max(union_rect[3], r[3]);
        }
      EXPECT_NEAR(area, (union_rect[2] - union_rect[0]) * (union_rect[3] - union_rect[1]), 1e-7) << p << "," << q;
    }
  }
}

}  // namespace
