// The material picture built from small hand-made grids: which cells the
// map holds, the square flags from the 5 x 5 squares around each (across
// the map's wrapping edges), and the rows of kinds, materials and named
// kinds with their two-byte numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "terrain_fixture.h"
#include "world/land_file.h"

namespace y3d {
namespace {

using terrain_test::fill_cells;
using terrain_test::put_cell;

const float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
const float INFINITE = std::numeric_limits<float>::infinity();

// Kinds g (grass), s (sand) and f (woods) are natural 1, 2, 3; p is paved 4.
void set_tables(int32_t woods = 2) {
  uint8_t kinds[256 * 3] = {};
  kinds['g' * 3] = 1;
  kinds['s' * 3] = 2;
  kinds['f' * 3] = 3;
  kinds['p' * 3 + 1] = 4;
  kinds['p' * 3 + 2] = 7;
  kinds['x' * 3] = 9;  // beyond the count: none
  float materials[4 * 4] = {-8, 0, 3, 5, 0, 8, 4, 4, 8, 20, 300, 5, NOT_A_NUMBER, -INFINITE, NOT_A_NUMBER, 2.9f};
  int32_t named[6] = {-1, woods, 0, 1, 3, 5};
  float border[4] = {0.02f, 0.05f, 0.7f, 0.9f};
  set_terrain_materials(kinds, 4, materials, named, border);
}

struct PICTURE {
  std::vector<uint8_t> px;
  PICTURE() : px((size_t)MATERIAL_PICTURE_WIDTH * MATERIAL_PICTURE_HEIGHT * 4, 0x55) {
    build_material_picture(terrain_grid(), px.data());
  }
  const uint8_t* at(int column, int row) const { return &px[((size_t)row * MATERIAL_PICTURE_WIDTH + column) * 4]; }
  // The map's pixel of a world square.
  const uint8_t* square(int32_t x, int32_t y) const { return at(x & 255, y & 255); }
  int two_bytes(int column, int row, int first) const { return at(column, row)[first] * 256 + at(column, row)[first + 1]; }
};

class MaterialPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    terrain_test::reset_grid();
    set_tables();
  }
  void TearDown() override { terrain_test::reset_grid(); }
};

TEST_F(MaterialPicture, TheMapHoldsKnownCellsWithin125OfTheOrigin) {
  TERRAIN_GRID& g = terrain_grid();
  g.origin_x = 1000, g.origin_y = -3000;
  put_cell(1125, -3000, 'g', 0);
  put_cell(1126, -3000, 's', 0);
  put_cell(1000, -3125, 'p', 0);
  put_cell(1000, -3126, 's', 0);
  put_cell(875, -2875, 'x', 0);
  put_cell(1001, -3001, 'g', HEIGHT_UNKNOWN);
  PICTURE p;
  const uint8_t* east = p.square(1125, -3000);
  EXPECT_EQ(east[0], 'g');
  EXPECT_EQ(east[1], 1);
  EXPECT_EQ(east[2], 0);
  EXPECT_EQ(east[3] & SQUARE_KNOWN, SQUARE_KNOWN);
  EXPECT_EQ(p.square(1126, -3000)[3], 0) << "126 east is outside";
  const uint8_t* south = p.square(1000, -3125);
  EXPECT_EQ(south[0], 'p');
  EXPECT_EQ(south[2], 4);
  EXPECT_EQ(p.square(1000, -3126)[3], 0) << "126 south is outside";
  EXPECT_EQ(p.square(875, -2875)[0], 'x');
  EXPECT_EQ(p.square(875, -2875)[1], 0) << "a natural number beyond the count is none";
  EXPECT_EQ(p.square(1001, -3001)[3], 0) << "an unknown height is not on the map";
  // Nothing of the 0x55 the buffer held survives.
  EXPECT_EQ(p.square(1010, -3010)[0], 0);
}

TEST_F(MaterialPicture, SquareFlagsLookAtTheFiveByFiveAroundAcrossTheEdges) {
  // The square at the origin: its 5 x 5 spans map columns and rows 254..2.
  struct CASE {
    const char* name;
    std::function<void()> change;
    int flags;
  } cases[] = {
      {"all grass", [] {}, SQUARE_KNOWN | SQUARE_SAME | SQUARE_ALONE},
      {"sand in the far corner", [] { put_cell(-2, 2, 's', 0); }, SQUARE_KNOWN},
      {"sand one beyond the square", [] { put_cell(3, -2, 's', 0); }, SQUARE_KNOWN | SQUARE_SAME | SQUARE_ALONE},
      {"paving has no natural kind", [] { put_cell(2, -2, 'p', 0); }, SQUARE_KNOWN | SQUARE_SAME},
      {"unknown squares do not count", [] { put_cell(-2, -1, 's', HEIGHT_UNKNOWN); },
       SQUARE_KNOWN | SQUARE_SAME | SQUARE_ALONE},
      {"woods below the edge", [] { put_cell(1, -2, 'f', 0); }, SQUARE_KNOWN | SQUARE_WOODS_NEAR},
      {"woods itself", [] { put_cell(0, 0, 'f', 0); }, SQUARE_KNOWN | SQUARE_WOODS_NEAR},
      {"paving in grass", [] { put_cell(0, 0, 'p', 0); }, SQUARE_KNOWN},
      {"no woods named, paving near",
       [] {
         set_tables(-1);
         put_cell(-2, 0, 'p', 0);
       },
       SQUARE_KNOWN | SQUARE_SAME},
  };
  for (const CASE& c : cases) {
    terrain_test::reset_grid();
    set_tables();
    fill_cells(-4, -4, 4, 4, 'g', 0);
    c.change();
    PICTURE p;
    EXPECT_EQ(p.square(0, 0)[3], c.flags) << c.name;
  }
  // A square that sees only its own letter, and one beside a border.
  terrain_test::reset_grid();
  set_tables();
  fill_cells(-10, -10, 10, 10, 'g', 0);
  fill_cells(3, -10, 10, 10, 's', 0);
  PICTURE p;
  EXPECT_EQ(p.square(-5, 7)[3], SQUARE_KNOWN | SQUARE_SAME | SQUARE_ALONE);
  EXPECT_EQ(p.square(1, 7)[3], SQUARE_KNOWN);
  EXPECT_EQ(p.square(3, 0)[3], SQUARE_KNOWN);
  EXPECT_EQ(p.square(5, 0)[3], SQUARE_KNOWN | SQUARE_SAME | SQUARE_ALONE);
  EXPECT_EQ(p.square(-10, -10)[3], SQUARE_KNOWN | SQUARE_SAME | SQUARE_ALONE) << "unknown beyond the area";
}

TEST_F(MaterialPicture, RowsHoldKindsMaterialsNamedKindsAndTheBorderLine) {
  PICTURE p;
  const uint8_t* pave = p.at('p', ROW_LETTERS);
  EXPECT_EQ(pave[0], 0);
  EXPECT_EQ(pave[1], 4);
  EXPECT_EQ(pave[2], 7);
  EXPECT_EQ(pave[3], 255);
  EXPECT_EQ(p.at('x', ROW_LETTERS)[0], 0);
  // reach and lean: -8, 0, 8 and beyond, and what is not a number.
  EXPECT_EQ(p.two_bytes(0, ROW_KIND_WANDER, 0), 0x0000);
  EXPECT_EQ(p.two_bytes(0, ROW_KIND_WANDER, 2), 0x8000);
  EXPECT_EQ(p.two_bytes(1, ROW_KIND_WANDER, 0), 0x8000);
  EXPECT_EQ(p.two_bytes(1, ROW_KIND_WANDER, 2), 0xFFFF);
  EXPECT_EQ(p.two_bytes(2, ROW_KIND_WANDER, 2), 0xFFFF);
  EXPECT_EQ(p.two_bytes(3, ROW_KIND_WANDER, 0), 0x8000);
  EXPECT_EQ(p.two_bytes(3, ROW_KIND_WANDER, 2), 0x0000);
  EXPECT_EQ(p.at(4, ROW_KIND_WANDER)[3], 0) << "only four materials";
  // Texture layer and name length, whole numbers clamped to a byte.
  const uint8_t expected_looks[4][2] = {{3, 5}, {4, 4}, {255, 5}, {0, 2}};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(p.at(i, ROW_KIND_LOOKS)[0], expected_looks[i][0]) << i;
    EXPECT_EQ(p.at(i, ROW_KIND_LOOKS)[1], expected_looks[i][1]) << i;
    EXPECT_EQ(p.at(i, ROW_KIND_LOOKS)[3], 255) << i;
  }
  // Water none, woods 2, beach 0, sand 1, lane 3, road 5 (beyond the count).
  const uint8_t named[8] = {0, 3, 1, 2, 4, 0, 0, 255};
  for (int i = 0; i < 8; i++) EXPECT_EQ(p.at(i / 4, ROW_SPECIAL)[i % 4], named[i]) << i;
  // The border line reads back within half a step of what was set.
  const float border[4] = {0.02f, 0.05f, 0.7f, 0.9f};
  for (int i = 0; i < 4; i++) {
    double read = p.two_bytes(2 + i / 2, ROW_SPECIAL, 2 * (i % 2)) / 65535.0 * 16 - 8;
    EXPECT_NEAR(read, border[i], 8.0 / 65535) << i;
  }
}

TEST_F(MaterialPicture, WithoutTablesTheMapHoldsLettersAlone) {
  set_terrain_materials(nullptr, 0, nullptr, nullptr, nullptr);
  fill_cells(-3, -3, 3, 3, 'g', 0);
  PICTURE p;
  EXPECT_FALSE(kind_blends_materials('g'));
  EXPECT_EQ(p.square(0, 0)[0], 'g');
  EXPECT_EQ(p.square(0, 0)[1], 0);
  EXPECT_EQ(p.square(0, 0)[3], SQUARE_KNOWN | SQUARE_ALONE);
  EXPECT_NEAR(p.two_bytes(3, ROW_SPECIAL, 0) / 65535.0 * 16 - 8, 1.0, 8.0 / 65535) << "dark 1: no darkening";
  EXPECT_EQ(p.at(0, ROW_SPECIAL)[1], 0) << "no woods";
}

}  // namespace
}  // namespace y3d
