/*
 * Checks the grid of 16 by 16 cell chunks that holds the terrain: how coordinates split into
 * chunks and pack into keys, how patches, sharp cells and blocks are written, which chunks a
 * change marks dirty, and when chunks and their meshes go. The tests share the one object behind
 * terrain_grid(), so the fixture empties it before each. Applying a patch sets the origin and
 * radius from which later sharp cells and blocks are measured. The marking tests clear the dirty
 * flags, make a change and compare the marked chunks as a set.
 */
#include <gtest/gtest.h>

#include "render/recording_ops.h"
#include "terrain_fixture.h"

using namespace y3d;
using namespace terrain_test;

namespace {

// A patch of radius r around (x, y, z) with every cell of one kind and the
// given relative heights (all 0 unless set).
struct PATCH {
  int32_t x, y, z, r;
  // Must stay declared before heights, whose size the constructor takes from kinds.size(): members
  // are initialised in declaration order. Both hold (2r + 1) squared entries, so radius 1 gives 9
  // and radius 0 a single cell.
  std::vector<uint8_t> kinds;
  std::vector<int16_t> heights;
  PATCH(int32_t cx, int32_t cy, int32_t cz, int32_t radius, uint8_t kind = 'g')
      : x(cx), y(cy), z(cz), r(radius), kinds((size_t)(2 * radius + 1) * (2 * radius + 1), kind),
        heights(kinds.size(), 0) {}
  // Index of world cell (wx, wy): row 0 is the northernmost.
  size_t at(int32_t wx, int32_t wy) const { return (size_t)((y + r - wy) * (2 * r + 1) + (wx - x + r)); }
  // The pointers carry no length, so both arrays must keep the size that r implies.
  void apply() const { apply_terrain_patch(x, y, z, r, kinds.data(), heights.data()); }
};

// Run just before the change under test, so that dirty_chunks() afterwards shows only the marks of
// that change and not those of the setup.
void clean_all() {
  for (auto& [key, c] : terrain_grid().chunks) c->dirty = 0;
}

// Collects chunk coordinates into an ordered set, so a comparison does not depend on the order in
// which the grid stores its chunks.
std::set<std::pair<int, int>> dirty_chunks() {
  std::set<std::pair<int, int>> out;
  for (auto& [key, c] : terrain_grid().chunks)
    if (c->dirty) out.insert({c->cx, c->cy});
  return out;
}

// The chunk and its eight neighbours, the marks expected when a change also concerns the chunks
// around it.
std::set<std::pair<int, int>> square_of(int cx, int cy) {
  std::set<std::pair<int, int>> out;
  for (int b = -1; b <= 1; b++)
    for (int a = -1; a <= 1; a++) out.insert({cx + a, cy + b});
  return out;
}

class TerrainGrid : public ::testing::Test {
 protected:
  void SetUp() override { reset_grid(); }
};

TEST_F(TerrainGrid, FloorDivisionPlacesNegativeCells) {
  // Division must round down, not toward zero, or cells -15 to 15 would all share chunk 0. For -17
  // the chunk is -2, which starts at -32, so the local part is -17 + 32 = 15.
  struct CASE {
    int32_t v, chunk, local;
  } cases[] = {{-1, -1, 15}, {-16, -1, 0}, {-17, -2, 15}, {0, 0, 0}, {15, 0, 15}, {16, 1, 0}, {-32768, -2048, 0}};
  for (const CASE& c : cases) {
    EXPECT_EQ(chunk_of(c.v), c.chunk) << c.v;
    EXPECT_EQ(local_of(c.v), c.local) << c.v;
  }
  put_cell(-1, -17, 'g', 4);
  const TERRAIN_CHUNK* ch = chunk_at(-1, -17, false);
  ASSERT_NE(ch, nullptr);
  EXPECT_EQ(ch->cx, -1);
  EXPECT_EQ(ch->cy, -2);
  // Both local parts are 15 here, so this is the last of the chunk's 256 cells, index 255.
  EXPECT_EQ(ch->height[15 + 16 * 15], 4);
  EXPECT_EQ(cell_height(-1, -17), 4);
}

TEST_F(TerrainGrid, KeysPackNegativeCoordinatesApart) {
  // The chunk's x fills the upper 32 bits and its y the lower 32. A negative y must not extend its
  // sign into the upper half: (1, -1) still has 1 there.
  EXPECT_EQ(chunk_key(-1, -2), 0xFFFFFFFFFFFFFFFEull);
  EXPECT_EQ(chunk_key(1, -1), 0x00000001FFFFFFFFull);
  EXPECT_EQ(chunk_key(-1, 1), 0xFFFFFFFF00000001ull);
  EXPECT_NE(chunk_key(-1, 0), chunk_key(0, -1));
  // Block keys: three 21-bit fields side by side, z sign-extended from 16 bits.
  EXPECT_EQ(block_key(0, 0, 0), (1048576ull << 42) ^ (1048576ull << 21) ^ 1048576ull);
  // Each field holds the coordinate plus 2^20 = 1048576, so -1 is stored as 1048575 and small
  // negative values do not borrow from the field beside them.
  EXPECT_EQ(block_key(-1, 0, 0) >> 42, 1048575ull);
  EXPECT_EQ(block_key(0, 0, 0xFFFF), block_key(0, 0, -1));
  std::set<uint64_t> keys;
  for (int x = -2; x <= 2; x++)
    for (int y = -2; y <= 2; y++)
      for (int z = -2; z <= 2; z++) keys.insert(block_key(x, y, z));
  // 5 * 5 * 5 places on both sides of zero; a smaller set would mean that two of them share a key.
  EXPECT_EQ(keys.size(), 125u);
}

TEST_F(TerrainGrid, QueriesOfMissingChunksAnswerUnknown) {
  EXPECT_EQ(cell_height(100, -100), HEIGHT_UNKNOWN);
  EXPECT_EQ(cell_kind(100, -100), 0);
  EXPECT_FALSE(cell_sharp(100, -100));
  EXPECT_EQ(block_kind_at(100, -100, 3), -1);
  EXPECT_EQ(block_kind_row(-1), nullptr);
  // Row 0 is missing too, because reset_grid() left the table empty.
  EXPECT_EQ(block_kind_row(0), nullptr);
  EXPECT_TRUE(terrain_grid().chunks.empty());  // queries never create
}

TEST_F(TerrainGrid, PatchWritesRowsNorthFirstAddsCentreHeightAndCountsKnown) {
  PATCH p(3, 5, 10, 1);
  p.kinds[p.at(2, 6)] = 'a';  // north-west corner: first row, first column
  p.heights[p.at(2, 6)] = -3;
  p.kinds[p.at(4, 4)] = 's';  // south-east corner: last
  p.heights[p.at(4, 4)] = 2;
  p.apply();
  EXPECT_EQ(p.at(2, 6), 0u);
  EXPECT_EQ(cell_kind(2, 6), 'a');
  // Patch heights are relative to the centre's z: 10 - 3 = 7 here, and 10 + 2 = 12 in the opposite
  // corner.
  EXPECT_EQ(cell_height(2, 6), 7);
  EXPECT_EQ(cell_kind(4, 4), 's');
  EXPECT_EQ(cell_height(4, 4), 12);
  EXPECT_EQ(cell_height(3, 5), 10);
  const TERRAIN_CHUNK* c = chunk_at(3, 5, false);
  ASSERT_NE(c, nullptr);
  // The patch covers x 2 to 4 and y 4 to 6, which all lies in chunk (0, 0), so its 9 cells are
  // counted there.
  EXPECT_EQ(c->known, 9);
  EXPECT_EQ(terrain_grid().origin_z, 10);
  EXPECT_EQ(terrain_grid().radius, 1);

  // Heights wrap in 16 bits.
  PATCH w(3, 5, 32767, 0);
  w.heights[0] = 1;
  w.apply();
  EXPECT_EQ(cell_height(3, 5), -32768);
}

TEST_F(TerrainGrid, SpaceOrZeroKindLeavesTheCellAsItWas) {
  PATCH p(8, 8, 0, 1);
  p.heights[p.at(8, 8)] = 3;
  p.apply();
  clean_all();
  PATCH q(8, 8, 0, 1);
  // The height 9 beside each skipped kind shows that the height is ignored as well. The other
  // seven cells repeat what the grid holds, so no chunk may become dirty.
  q.kinds[q.at(8, 8)] = ' ';
  q.heights[q.at(8, 8)] = 9;
  q.kinds[q.at(7, 7)] = 0;
  q.heights[q.at(7, 7)] = 9;
  q.apply();
  EXPECT_EQ(cell_height(8, 8), 3);
  EXPECT_EQ(cell_kind(8, 8), 'g');
  EXPECT_EQ(cell_height(7, 7), 0);
  EXPECT_TRUE(dirty_chunks().empty());
}

TEST_F(TerrainGrid, SamePatchTwiceChangesNothing) {
  PATCH p(8, 8, 0, 20);
  p.apply();
  const TERRAIN_CHUNK* c = chunk_at(8, 8, false);
  ASSERT_NE(c, nullptr);
  int known = c->known;
  // Radius 20 around 8 reaches from -12 to 28 and so covers the whole of chunk (0, 0), all 16 * 16
  // cells. The second patch must not count them again.
  EXPECT_EQ(known, 256);
  clean_all();
  p.apply();
  EXPECT_TRUE(dirty_chunks().empty());
  EXPECT_EQ(c->known, known);
}

TEST_F(TerrainGrid, ChangedCellMarksNineChunksOnABorderAndOneInside) {
  // A 5 by 5 block of chunks, all made and cleaned.
  PATCH p(8, 8, 0, 40);
  p.apply();
  // A cell is on a border when either local coordinate is 0 or 15. Cell -16 is local 0 and so a
  // border, while -9 is local 7 and lies inside.
  struct CASE {
    int32_t x, y;
    bool border;
  } cases[] = {{0, 7, true}, {15, 7, true}, {7, 0, true}, {7, 15, true}, {7, 7, false}, {1, 14, false},
               {-16, -9, true}, {-9, -9, false}};
  for (const CASE& c : cases) {
    clean_all();
    PATCH q = p;
    q.heights[q.at(c.x, c.y)] = 1;
    q.apply();
    auto want = c.border ? square_of(chunk_of(c.x), chunk_of(c.y))
                         : std::set<std::pair<int, int>>{{chunk_of(c.x), chunk_of(c.y)}};
    EXPECT_EQ(dirty_chunks(), want) << c.x << "," << c.y;
    // Puts the height back so that the next case again differs from the grid in one cell; the
    // marks this leaves are wiped at the top of the loop.
    q.heights[q.at(c.x, c.y)] = 0;
    q.apply();
  }
}

TEST_F(TerrainGrid, SharpCellsAreWrittenOnlyInsideTheAreaAndOnlyIntoChunksThatExist) {
  PATCH p(8, 8, 0, 3);
  p.apply();
  clean_all();
  // Pairs of offsets from the patch's centre (8, 8): (0, 0) is cell (8, 8) and (3, -3) is cell
  // (11, 5), just within radius 3, while (4, 0) and (-100, 2) fall outside.
  const int32_t cells[] = {0, 0, 3, -3, 4, 0, -100, 2};
  apply_sharp_cells(4, cells);
  EXPECT_TRUE(cell_sharp(8, 8));
  EXPECT_TRUE(cell_sharp(11, 5));
  EXPECT_FALSE(cell_sharp(12, 8));  // outside the radius
  EXPECT_EQ(dirty_chunks(), (std::set<std::pair<int, int>>{{0, 0}}));
  // The next list clears what it does not name; an unchanged list marks nothing.
  apply_sharp_cells(1, cells + 2);
  // Starting at cells + 2 skips the first pair, so the list names only (3, -3) and cell (8, 8)
  // loses its mark.
  EXPECT_FALSE(cell_sharp(8, 8));
  clean_all();
  apply_sharp_cells(1, cells + 2);
  EXPECT_TRUE(dirty_chunks().empty());
  // No chunk is made for a sharp cell.
  reset_grid();
  // Set by hand because no patch was applied since the reset; the cell at offset (0, 0) is then
  // inside the area, and only its missing chunk keeps it from being written.
  terrain_grid().radius = 2;
  apply_sharp_cells(1, cells);
  EXPECT_TRUE(terrain_grid().chunks.empty());
}

TEST_F(TerrainGrid, BlocksReplaceTheAreaKeepOlderOnesOutsideAndMarkNeighbours) {
  PATCH p(8, 8, 5, 40);
  p.apply();
  clean_all();
  // Offsets from the patch's centre (8, 8, 5), then the kind: {0, 0, 1, 3} puts kind 3 at (8, 8,
  // 6).
  const TERRAIN_BLOCK blocks[] = {{0, 0, 1, 3}, {-1, 0, 0, 2}, {0, 0, 0, 7}};
  apply_terrain_blocks(3, blocks);
  EXPECT_EQ(block_kind_at(8, 8, 6), 3);
  EXPECT_EQ(block_kind_at(7, 8, 5), 2);
  EXPECT_EQ(block_kind_at(8, 8, 5), 7);
  const TERRAIN_CHUNK* c = chunk_at(8, 8, false);
  ASSERT_EQ(c->blocks.size(), 3u);
  // Sorted by local y, local x, z.
  EXPECT_EQ(entry_local_x(c->blocks[0]), 7);
  EXPECT_EQ(entry_z(c->blocks[1]), 5);
  EXPECT_EQ(entry_z(c->blocks[2]), 6);
  // Blocks at local 7 and 8 are well inside the chunk, yet all nine chunks are marked, unlike a
  // changed ground cell in the same place.
  EXPECT_EQ(dirty_chunks(), square_of(0, 0));

  // The same blocks again: nothing changes.
  clean_all();
  apply_terrain_blocks(3, blocks);
  EXPECT_TRUE(dirty_chunks().empty());

  // One block moved by one cell: the nine chunks around.
  const TERRAIN_BLOCK moved[] = {{0, 0, 1, 3}, {-2, 0, 0, 2}, {0, 0, 0, 7}};
  apply_terrain_blocks(3, moved);
  EXPECT_EQ(dirty_chunks(), square_of(0, 0));
  EXPECT_EQ(block_kind_at(7, 8, 5), -1);
  EXPECT_EQ(block_kind_at(6, 8, 5), 2);

  // A new, smaller view elsewhere keeps the blocks it does not cover.
  PATCH far(100, 8, 5, 4);
  // This view covers x from 96 to 104, so the empty block list that follows does not reach the
  // blocks near x 8.
  far.apply();
  apply_terrain_blocks(0, nullptr);
  EXPECT_EQ(block_kind_at(8, 8, 6), 3);
  // A view that covers them with no blocks removes them.
  PATCH back(8, 8, 5, 4);
  back.apply();
  apply_terrain_blocks(0, nullptr);
  EXPECT_EQ(block_kind_at(8, 8, 6), -1);
  EXPECT_TRUE(chunk_at(8, 8, false)->blocks.empty());
  // Blocks are kept twice, in the chunk's sorted list and in the grid's map by cell, and a removal
  // has to clear both.
  EXPECT_TRUE(terrain_grid().block_cells.empty());
}

TEST_F(TerrainGrid, LaterBlockOfTheSameCellWinsInTheMap) {
  PATCH p(0, 0, 0, 2);
  p.apply();
  const TERRAIN_BLOCK twice[] = {{1, 1, 0, 4}, {1, 1, 0, 9}};
  apply_terrain_blocks(2, twice);
  EXPECT_EQ(block_kind_at(1, 1, 0), 9);
}

TEST_F(TerrainGrid, EvictionDropsFarChunksButKeepsThoseWithMeshes) {
  PATCH p(0, 0, 0, 2);
  p.apply();
  put_cell(200, 0, 'g', 0);
  put_cell(-200, 0, 'g', 0);
  put_cell(40, 40, 'g', 0);
  put_block(200, 0, 1, 1);
  // A slice is enough to hold the chunk back from eviction, however far away it is.
  chunk_at(-200, 0, false)->slices.push_back(CHUNK_SLICE{0, 3, -1, 0, 1});
  evict_far_chunks(26);
  EXPECT_EQ(chunk_at(200, 0, false), nullptr);
  // Dropping the chunk must also take its blocks out of the grid's map, or lookups would still
  // find them.
  EXPECT_EQ(block_kind_at(200, 0, 1), -1);
  EXPECT_NE(chunk_at(-200, 0, false), nullptr);  // still holds a mesh
  EXPECT_NE(chunk_at(0, 0, false), nullptr);
  // Chunk (2, 2) has its centre at 40, 40: beyond 26.
  EXPECT_EQ(chunk_at(40, 40, false), nullptr);
  // Chunk (1, 0) has its centre at 24: within 26.
  put_cell(16, 0, 'g', 0);
  evict_far_chunks(26);
  EXPECT_NE(chunk_at(16, 0, false), nullptr);
}

TEST_F(TerrainGrid, FarMeshesAreFreedSoEvictionCanDropTheirChunks) {
  use_renderer_tables(&recording_renderer_ops, nullptr);
  ASSERT_TRUE(start_renderer());
  WORLD_VERTEX v[3] = {};
  auto give_meshes = [&](int32_t x, int32_t y) {
    put_cell(x, y, 'g', 0);
    // Created one straight after the other, so the clear mesh has the id after the solid one; the
    // checks on far + 1 rely on it.
    MESH_ID solid = create_mesh(v, 3), clear = create_mesh(v, 3);
    chunk_at(x, y, false)->slices.push_back(CHUNK_SLICE{0, solid, clear, 0, 1});
    // A slice without any mesh: its ids are -1, and freeing has to cope with that.
    chunk_at(x, y, false)->slices.push_back(CHUNK_SLICE{1, -1, -1, 16, 17});
    return solid;
  };
  MESH_ID near = give_meshes(0, 0), far = give_meshes(100, 0);
  free_far_chunk_meshes(30);
  // The recording keeps a vertex count for each mesh id, and -1 once the mesh is freed.
  EXPECT_EQ(recording().mesh_counts[(size_t)far], -1);
  EXPECT_EQ(recording().mesh_counts[(size_t)far + 1], -1);
  EXPECT_EQ(recording().mesh_counts[(size_t)near], 3);
  EXPECT_TRUE(chunk_at(100, 0, false)->slices.empty());
  evict_far_chunks(30);
  EXPECT_EQ(chunk_at(100, 0, false), nullptr);
  EXPECT_NE(chunk_at(0, 0, false), nullptr);
  free_all_chunk_meshes();
  EXPECT_EQ(recording().mesh_counts[(size_t)near], -1);
  stop_renderer();
  use_renderer_tables(nullptr, nullptr);
}

TEST_F(TerrainGrid, ClearGridKeepsTablesAndOrigin) {
  PATCH p(3, 4, 5, 2);
  p.apply();
  store_kind_row('g', 2, 16);
  block_kind(1, 3, 0, 1);
  put_block(3, 4, 6, 1);
  clear_grid();
  EXPECT_TRUE(terrain_grid().chunks.empty());
  EXPECT_EQ(block_kind_at(3, 4, 6), -1);
  EXPECT_EQ(terrain_grid().kinds['g'].layer, 2);
  ASSERT_NE(block_kind_row(1), nullptr);
  EXPECT_EQ(terrain_grid().origin_x, 3);
}

TEST_F(TerrainGrid, SolidBlockMeansSolidAndNotThin) {
  // Bit 1 makes a block solid and bit 8, thin, takes that away: 9 has both and does not count.
  // Bits 4 and 16 in 5 and 17 make no difference.
  struct CASE {
    int flags;
    bool solid;
  } cases[] = {{1, true}, {5, true}, {17, true}, {8, false}, {9, false}, {2, false}, {0, false}};
  put_cell(0, 0, 'g', 0);
  for (const CASE& c : cases) {
    terrain_grid().block_kinds.clear();
    block_kind(1, 0, 0, c.flags);
    put_block(0, 0, 0, 1);
    EXPECT_EQ(solid_block_at(0, 0, 0), c.solid) << c.flags;
  }
  put_block(0, 0, 1, 40);  // a kind past the table
  EXPECT_FALSE(solid_block_at(0, 0, 1));
}

TEST_F(TerrainGrid, TableChangesMarkOnlyTheChunksTheyConcern) {
  // The three cells lie in chunks 0, 2 and 5 along x, so each table change can be traced to the
  // one chunk that uses the kind.
  put_cell(0, 0, 'g', 0);
  put_cell(40, 0, 's', 0);
  put_block(80, 0, 0, 2);
  clean_all();
  EXPECT_TRUE(store_kind_row('s', 1, 0));
  EXPECT_EQ(dirty_chunks(), (std::set<std::pair<int, int>>{{2, 0}}));
  clean_all();
  EXPECT_FALSE(store_kind_row('s', 1, 0));
  // Cell kinds are bytes, so 300 has no row; the call answers false and marks nothing.
  EXPECT_FALSE(store_kind_row(300, 1, 0));
  EXPECT_TRUE(dirty_chunks().empty());

  EXPECT_TRUE(store_block_kind_row(2, 4, 3, 1));
  EXPECT_EQ(dirty_chunks(), (std::set<std::pair<int, int>>{{5, 0}}));
  clean_all();
  EXPECT_FALSE(store_block_kind_row(2, 4, 3, 1));
  EXPECT_FALSE(store_block_kind_row(70000, 4, 3, 1));
  EXPECT_TRUE(dirty_chunks().empty());
  // Storing row 2 in an empty table grows it to three rows; those below exist but stay unset.
  EXPECT_EQ(terrain_grid().block_kinds.size(), 3u);
  EXPECT_EQ(block_kind_row(0)->set, 0);

  // A light reaches 8 cells; an equal list marks nothing.
  store_lights({LIGHT{41, 3, 0, 1, 1, 1}});
  EXPECT_EQ(dirty_chunks(), (std::set<std::pair<int, int>>{{2, 0}}));
  clean_all();
  store_lights({LIGHT{41, 3, 0, 1, 1, 1}});
  EXPECT_TRUE(dirty_chunks().empty());
  store_lights({});
  // Taking the light away marks the chunk it used to reach, just as adding it did.
  EXPECT_EQ(dirty_chunks(), (std::set<std::pair<int, int>>{{2, 0}}));
}

TEST_F(TerrainGrid, GlowColoursGrowWithWhiteAndDefaultToWarmLight) {
  float c[3];
  glow_colour(terrain_grid(), 3, c);
  EXPECT_FLOAT_EQ(c[0], 1.0f);
  EXPECT_FLOAT_EQ(c[1], 0.7f);
  EXPECT_FLOAT_EQ(c[2], 0.35f);
  const float blue[3] = {0, 0, 1};
  store_glow_colour(7, blue);
  // Three floats for each index from 0 to 7, so storing index 7 gives 8 * 3 = 24.
  EXPECT_EQ(terrain_grid().glow.size(), 24u);
  glow_colour(terrain_grid(), 3, c);
  // Index 3 now lies inside the table and reads the white filler, where it was 0.7 while the table
  // was too short.
  EXPECT_FLOAT_EQ(c[1], 1.0f);
  glow_colour(terrain_grid(), 7, c);
  EXPECT_FLOAT_EQ(c[2], 1.0f);
  EXPECT_FLOAT_EQ(c[0], 0.0f);
}

}  // namespace
