/*
 * Checks how the last accepted view message becomes terrain. A test sends a JSON view to the world
 * store, calls the sync, and reads the shared grid back at absolute coordinates. The sync
 * remembers which view and zone it pushed last and, separately, which block kinds already have
 * rows; that second memory outlives a sync reset. To see whether a push took place, tests write a
 * value of their own into the grid between two syncs and check whether it survives.
 */
#include <gtest/gtest.h>

#include <string>

#include "session/world_store.h"
#include "terrain_fixture.h"
#include "world/terrain_sync.h"

using namespace y3d;
using namespace terrain_test;

namespace {

TEST(SyncBlockKinds, NamesGiveShapesAndFlags) {
  clear_material_layers();
  set_material_layer("stone", 4);
  set_material_layer("glass", 9);
  set_material_layer("lava", 2);
  struct CASE {
    const char* name;
    int layer, shape, flags;
  } cases[] = {
      {"stone:slope_north", 4, 3, 1},
      {"stone", 4, 0, 1},           // no colon: a full block
      {"water", 0, 0, 2},           // liquid, not in the table: layer 0
      {"glowwater:half", 0, 1, 18},
      {"lava:full", 2, 0, 18},
      {"door:full", 0, 0, 8},
      {"ladder:upper", 0, 2, 8},
      {"rope:diag_ne", 0, 22, 8},
      {"chain:full", 0, 0, 8},
      {"rail:stairs", 0, 26, 8},
      {"glass:upper", 9, 2, 5},
      {"stairs:ridge_ns", 0, 26, 1},
      {"moss:twisted", 0, 0, 1},    // unknown shape name
      {"moss:", 0, 0, 1},
      {":valley_sw", 0, 21, 1},
      {"stone:slope_north:x", 4, 0, 1},  // split at the first colon only
      {"Stone:full", 0, 0, 1},      // names match exactly
      {"", 0, 0, 1},
  };
  // The part before the first colon picks layer and flags, the part after it the shape, with 0 for
  // an unknown one. The name stairs differs: it gives shape 26 although ridge_ns follows. Flags
  // add up: lava's 18 is water's 2 plus 16, and glass's 5 is stone's 1 plus 4.
  for (const CASE& c : cases) {
    TERRAIN_BLOCK_KIND row = block_kind_for_name(c.name);
    EXPECT_EQ(row.layer, c.layer) << c.name;
    EXPECT_EQ(row.shape, c.shape) << c.name;
    EXPECT_EQ(row.flags, c.flags) << c.name;
    EXPECT_EQ(row.set, 1) << c.name;
  }
  // A later entry of the same name replaces the earlier.
  set_material_layer("stone", 6);
  EXPECT_EQ(material_layer("stone"), 6);
  clear_material_layers();
  EXPECT_EQ(material_layer("stone"), 0);
}

// A view of radius 2 around (at) in a zone, ground of 'g' at relative
// height 0 except the centre at +1, with blocks given as JSON.
std::string view_text(int vseq, const char* zone, int x, int y, int z, const char* kinds, const char* blocks,
                      const char* sharp = "[]", int radius = 2) {
  std::string rows = "[", heights = "[";
  for (int r = 0; r < 2 * radius + 1; r++) {
    std::string row(2 * radius + 1, 'g'), h(2 * radius + 1, 'h');
    // Heights are letters with h for 0, so the i puts the centre cell one above the height in the
    // view's position.
    if (r == radius) h[radius] = 'i';
    rows += (r ? ",\"" : "\"") + row + "\"";
    heights += (r ? ",\"" : "\"") + h + "\"";
  }
  rows += "]";
  heights += "]";
  // The kinds, blocks and sharp texts go in unchanged, so callers must pass valid JSON arrays.
  return "{\"t\":\"mini\",\"vseq\":" + std::to_string(vseq) + ",\"blockview\":true,\"at\":[" + std::to_string(x) +
         "," + std::to_string(y) + "," + std::to_string(z) + "],\"zone_id\":\"" + zone +
         "\",\"radius\":" + std::to_string(radius) + ",\"rows\":" + rows + ",\"heights\":" + heights +
         ",\"kinds\":" + kinds + ",\"blocks\":" + blocks + ",\"sharp\":" + sharp + "}";
}

int send(const std::string& text) { return on_view_message(text.data(), text.size()); }

int kind_index(const char* name) {
  // Tests look a kind's number up by name, as its place in a message's kinds list need not be its
  // number in the grid.
  for (int i = 0; i < 4096; i++)
    if (std::string(block_kind_name(i)) == name) return i;
  return -1;
}

class SyncTerrain : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_grid();
    reset_world_store();
    reset_terrain_sync();
    forget_pushed_block_kinds();
    clear_material_layers();
    set_material_layer("brick", 7);
  }
};

TEST_F(SyncTerrain, PushesTheAreaSharpCellsAndBlocksRelativeToTheCentre) {
  ASSERT_EQ(send(view_text(1, "vale", 100, 200, 10, R"(["brick:full","water"])", "[[1,0,2,0],[0,-1,-1,1]]",
                           "[[1,1]]")),
            1);
  sync_terrain_from_store();
  EXPECT_EQ(cell_height(100, 200), 11);
  EXPECT_EQ(cell_height(98, 202), 10);
  EXPECT_EQ(cell_kind(102, 198), 'g');
  EXPECT_EQ(cell_height(103, 200), HEIGHT_UNKNOWN);
  EXPECT_TRUE(cell_sharp(101, 201));
  EXPECT_FALSE(cell_sharp(100, 200));
  int brick = kind_index("brick:full"), water = kind_index("water");
  ASSERT_GE(brick, 0);
  ASSERT_GE(water, 0);
  // A block entry is an offset from the centre and an index into the message's kinds: [1,0,2,0]
  // around (100, 200, 10) is brick at (101, 200, 12), and [0,-1,-1,1] is water at (100, 199, 9).
  EXPECT_EQ(block_kind_at(101, 200, 12), brick);
  EXPECT_EQ(block_kind_at(100, 199, 9), water);
  const TERRAIN_BLOCK_KIND* row = block_kind_row(brick);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->layer, 7);
  EXPECT_EQ(row->flags, 1);
  EXPECT_EQ(block_kind_row(water)->flags, 2);
}

TEST_F(SyncTerrain, AnUnchangedViewIsPushedOnce) {
  ASSERT_EQ(send(view_text(1, "vale", 0, 0, 0, "[]", "[]")), 1);
  sync_terrain_from_store();
  ASSERT_EQ(cell_height(0, 0), 1);
  // Something else changes the grid; the same view is not pushed again.
  put_cell(0, 0, 'g', 40);
  sync_terrain_from_store();
  EXPECT_EQ(cell_height(0, 0), 40);
  // A new view is.
  ASSERT_EQ(send(view_text(2, "vale", 0, 0, 0, "[]", "[]")), 1);
  sync_terrain_from_store();
  EXPECT_EQ(cell_height(0, 0), 1);
}

TEST_F(SyncTerrain, ANewZoneClearsTheTerrainFirstAndTheSameZoneDoesNot) {
  ASSERT_EQ(send(view_text(1, "vale", 0, 0, 0, R"(["brick:full"])", "[[2,2,0,0]]")), 1);
  sync_terrain_from_store();
  put_cell(20, 20, 'g', 5);  // outside the area, inside the kept margin
  ASSERT_EQ(send(view_text(2, "vale", 1, 0, 0, R"(["brick:full"])", "[[1,2,0,0]]")), 1);
  sync_terrain_from_store();
  EXPECT_EQ(cell_height(20, 20), 5);
  // The second view is centred one cell further east and names the same place as [1,2,0,0], so the
  // block is still there.
  EXPECT_NE(block_kind_at(2, 2, 0), -1);
  ASSERT_EQ(send(view_text(3, "cave", 1, 0, 0, "[]", "[]")), 1);
  sync_terrain_from_store();
  EXPECT_EQ(cell_height(20, 20), HEIGHT_UNKNOWN);
  EXPECT_EQ(block_kind_at(2, 2, 0), -1);
  // The new zone's own ground is present, so the clearing came before the push and not after it.
  EXPECT_EQ(cell_height(1, 0), 1);

  // After a reset the next view is pushed without a zone check.
  put_cell(20, 20, 'g', 5);
  // The reset forgets the zone, so going from cave to vale clears nothing and the cell at (20, 20)
  // survives.
  reset_terrain_sync();
  ASSERT_EQ(send(view_text(4, "vale", 1, 0, 0, "[]", "[]")), 1);
  sync_terrain_from_store();
  EXPECT_EQ(cell_height(20, 20), 5);
}

TEST_F(SyncTerrain, AKindIsPushedOncePerLandFile) {
  ASSERT_EQ(send(view_text(1, "vale", 0, 0, 0, R"(["brick:half"])", "[[0,0,1,0]]")), 1);
  sync_terrain_from_store();
  int brick = kind_index("brick:half");
  ASSERT_GE(brick, 0);
  EXPECT_EQ(block_kind_row(brick)->shape, 1);
  // Layer 99 marks the row: it stays while the kind counts as pushed and gives way to brick's 7
  // once the row is pushed again.
  store_block_kind_row(brick, 99, 1, 1);
  reset_terrain_sync();  // a session boundary keeps the pushed set
  ASSERT_EQ(send(view_text(2, "vale", 0, 0, 0, R"(["brick:half"])", "[[0,0,1,0]]")), 1);
  sync_terrain_from_store();
  EXPECT_EQ(block_kind_row(brick)->layer, 99);
  forget_pushed_block_kinds();  // a land file was loaded
  ASSERT_EQ(send(view_text(3, "vale", 0, 0, 0, R"(["brick:half"])", "[[0,0,1,0]]")), 1);
  sync_terrain_from_store();
  EXPECT_EQ(block_kind_row(brick)->layer, 7);
}

TEST_F(SyncTerrain, NothingIsPushedWithoutAView) {
  sync_terrain_from_store();
  EXPECT_TRUE(terrain_grid().chunks.empty());
  // A view of radius 0 is accepted by the store, yet the sync treats it like no view at all.
  ASSERT_EQ(send(view_text(1, "vale", 0, 0, 0, "[]", "[]", "[]", 0)), 1);
  EXPECT_EQ(view_radius(), 0);
  sync_terrain_from_store();
  EXPECT_TRUE(terrain_grid().chunks.empty());
}

}  // namespace
