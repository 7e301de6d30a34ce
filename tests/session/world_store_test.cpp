/*
 * Feeds view messages as JSON text to the world store and reads the result back through its
 * accessors. A full view replaces what is known, and a delta changes it only when its base and
 * zone match the view held, so most tests send a full view first. Positions in the messages are
 * mostly offsets from "at" and come back as world coordinates. The store is shared by the whole
 * process and therefore emptied before each test. Where a message must change nothing, the tests
 * compare the store's hash before and after.
 */
#include "session/world_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace y3d;

namespace {

// The result tells what became of the message: 1 a full view taken, 2 a delta applied, 3 a delta
// that needs a full view first, 4 a view refused as malformed, 0 not a view message at all.
int view(const std::string& text) { return on_view_message(text.data(), text.size()); }

// A full view around (100, 200, 10) of radius 1 with a little of everything.
std::string full_view(int vseq = 5) {
  // Radius 1 makes an area of 3 by 3 cells. A block is dx, dy, dz and an index into "kinds", so
  // [1,0,2,0] is "stone:full" at (101, 200, 12). Some entries are broken or sparse on purpose: the
  // second row is a letter too long, the last heights a letter too short, two interior entries are
  // no pairs, and Cy has only a name.
  return R"({"t":"mini","vseq":)" + std::to_string(vseq) + R"(,"blockview":true,"at":[100,200,10],
    "zone_id":"vale","radius":1,
    "rows":["ab\u00e9","d\u4e00ef","ghi"],
    "heights":["0h~","hi\"","gh"],
    "kinds":["stone:full","wood:slab"],
    "blocks":[[1,0,2,0],[0,-1,1,1]],
    "sharp":[1,1],"solid":[[-1,0]],
    "props":[{"k":"tree","dx":2,"dy":-3,"dh":1,"walls":"nw","up":0.5,"f":"e"}],
    "zone":"Vale","level":"3",
    "edges":[{"dx":4,"dy":5,"s":"e"},{"dx":1,"dy":1,"s":"","p":"gate","m":"wood"}],
    "givers":[{"name":"Ada","quest":"Eggs","dx":1,"dy":2}],
    "marks":[{"name":"Well","dx":-1,"dy":0}],
    "interior":[[1,2],[3],"x",[4,5]],
    "others":[{"name":"Bo","people":"elf","dx":-2.7,"dy":1,"dh":0,"hp":5,"mhp":9,
               "app":{"gender":"female","features":["scar","freckles"]},"eq":{"b":"boots","ly":{"b":"2"}}},
              {"name":"Cy"}],
    "me":{"name":"Me","people":"human","app":{"animal":true}}})";
}

struct WorldStoreTest : ::testing::Test {
  void SetUp() override { reset_world_store(); }
};

TEST_F(WorldStoreTest, FullViewFillsTheStore) {
  // Read before the view and compared as a difference, so the test does not depend on where the
  // counter stands after a reset.
  uint32_t g = view_generation();
  ASSERT_EQ(view(full_view()), 1);
  EXPECT_TRUE(have_view());
  EXPECT_EQ(view_generation(), g + 1);
  EXPECT_EQ(view_seq(), 5);
  EXPECT_STREQ(current_zone_id(), "vale");
  int32_t x, y, z;
  view_centre(x, y, z);
  EXPECT_EQ(std::make_tuple(x, y, z), std::make_tuple(100, 200, 10));
  ASSERT_EQ(view_radius(), 1);
  // Latin-1 letters survive as one byte; wider characters give 0 and the
  // letters after them keep their own cells.
  std::vector<uint8_t> rows = {'a', 'b', 0xE9, 'd', 0, 'e', 'g', 'h', 'i'};
  // The "f" of the second row is gone: it is the fourth letter of a row three cells wide.
  EXPECT_EQ(view_rows(), rows);
  std::vector<int16_t> heights = {-43, 0, 46, 0, 1, 0, -1, 0, 0};
  // The letter "h" stands for 0, "g" for -1 and "i" for 1, with "0" at -43 and "~" at 46. The
  // quote mark and the missing ninth letter both read as 0.
  EXPECT_EQ(view_heights(), heights);
  EXPECT_EQ(block_count(), 2u);
  BLOCK b[4];
  ASSERT_EQ(copy_blocks(b, 4), 2u);
  // Collected in a set, so the order in which the store hands out its blocks does not matter.
  std::set<std::tuple<int, int, int, std::string>> got;
  for (int i = 0; i < 2; i++) got.insert({b[i].x, b[i].y, b[i].z, block_kind_name(b[i].kind)});
  EXPECT_EQ(got, (std::set<std::tuple<int, int, int, std::string>>{{101, 200, 12, "stone:full"},
                                                                    {100, 199, 11, "wood:slab"}}));
  EXPECT_TRUE(is_sharp_cell(101, 201));
  EXPECT_TRUE(is_solid_cell(99, 200));
  EXPECT_EQ(sharp_count(), 1u);
  ASSERT_EQ(prop_count(), 1u);
  PROP seen;
  // The callback is a plain function pointer and cannot capture, so the target travels through the
  // void pointer and the prop is copied into it.
  for_each_prop([](const PROP& p, void* out) { *(PROP*)out = p; }, &seen);
  EXPECT_EQ(seen.k, "tree");
  EXPECT_EQ(std::make_tuple(seen.x, seen.y, seen.z), std::make_tuple(102, 197, 11));
  EXPECT_EQ(seen.walls, "nw");
  EXPECT_EQ(seen.facing, 'e');
  EXPECT_EQ(zone_title(), "Vale");
  EXPECT_EQ(zone_level(), "3");
  ASSERT_EQ(zone_edges().size(), 2u);
  EXPECT_EQ(zone_edges()[0].side, 'e');
  // The first edge names no piece and gets "wall"; the second has an empty side and gets 'n'.
  EXPECT_EQ(zone_edges()[0].piece, "wall");
  EXPECT_EQ(zone_edges()[1].side, 'n');
  EXPECT_EQ(zone_edges()[1].material, "wood");
  ASSERT_EQ(zone_givers().size(), 1u);
  EXPECT_EQ(zone_givers()[0].quest, "Eggs");
  ASSERT_EQ(zone_marks().size(), 1u);
  // [3] and "x" are dropped, which makes [4,5] the second cell. Its x stays 4, not 104: interior
  // cells are not moved by the view's centre.
  ASSERT_EQ(interior_cells().size(), 2u);
  EXPECT_EQ(interior_cells()[1].x, 4);
}

TEST_F(WorldStoreTest, PeopleInView) {
  ASSERT_EQ(view(full_view()), 1);
  ASSERT_EQ(other_persons().size(), 2u);
  const PERSON& bo = other_persons()[0];
  EXPECT_EQ(bo.x, 98);  // -2.7 truncates toward zero
  EXPECT_EQ(bo.y, 201);
  EXPECT_EQ(bo.gender, "female");
  EXPECT_EQ(bo.facing, "south");
  EXPECT_EQ(bo.mhp, 9.f);
  // Features are joined with a comma at both ends, so a whole word can be looked for as ",scar,";
  // with no features a single comma is left.
  EXPECT_EQ(bo.look.features, ",scar,freckles,");
  EXPECT_EQ(bo.look.item[0], "boots");
  EXPECT_EQ(bo.look.ly[0], "2");
  const PERSON& cy = other_persons()[1];
  EXPECT_EQ(cy.gender, "neutral");
  EXPECT_EQ(cy.look.gender, "neutral");
  EXPECT_EQ(cy.look.features, ",");
  EXPECT_EQ(own_people(), "human");
  EXPECT_TRUE(own_look().animal);
  EXPECT_EQ(own_look().name, "Me");

  // A later view without "me" keeps who I am; without "others", nobody.
  std::string delta = R"({"t":"mini","vseq":6,"blockview":true,"at":[100,200,10],"zone_id":"vale","radius":1,
                          "vd":{"base":5}})";
  // This delta holds no edits, only its base, and still counts as applied.
  ASSERT_EQ(view(delta), 2);
  EXPECT_TRUE(other_persons().empty());
  EXPECT_EQ(own_people(), "human");

  json::VALUE folk;
  std::string text = R"({"t":"folk","at":[10,10,0],"others":[{"name":"Di","dx":1}]})";
  ASSERT_TRUE(json::parse(text.data(), text.size(), folk));
  apply_folk(folk);
  ASSERT_EQ(other_persons().size(), 1u);
  // A folk message is placed by its own "at", 10 + 1, and not by the view's centre at 100.
  EXPECT_EQ(other_persons()[0].x, 11);
  reset_world_store();
  apply_folk(folk);  // before any view: nothing
  EXPECT_TRUE(other_persons().empty());
  EXPECT_EQ(own_people(), "");
  EXPECT_FALSE(own_look().animal);
}

TEST_F(WorldStoreTest, DeltasApplyOnlyOnTheirBase) {
  // The kind index counts in this message's own list, so 0 means "glass:pane" here and not the
  // full view's "stone:full"; -1 gives a block without a kind name.
  std::string delta = R"({"t":"mini","vseq":6,"blockview":true,"at":[100,200,10],"zone_id":"vale","radius":1,
    "kinds":["glass:pane"],
    "vd":{"base":5,"del":[1,0,2],"set":[[0,0,0,0],[2,2,2,-1]],"sharp_add":[0,0],"sharp_del":[1,1],
          "solid_del":[-1,0],"solid_add":[[5,5]],
          "props_del":[{"k":"tree","dx":2,"dy":-3,"dh":1,"walls":"nw"}],
          "props_add":[{"k":"rock","dx":0,"dy":0,"up":1},{"k":"rock","dx":0,"dy":0,"up":2}]}})";
  // Before any full view a delta needs one.
  EXPECT_EQ(view(delta), 3);
  EXPECT_FALSE(have_view());
  ASSERT_EQ(view(full_view()), 1);
  // The hash and the generation are taken before the two refused deltas, to show that neither
  // leaves a trace.
  uint32_t hash = world_store_hash();
  uint32_t g = view_generation();
  // Wrong base, wrong zone: a full view is needed and nothing changes.
  std::string wrong_base = delta;
  wrong_base.replace(wrong_base.find("\"base\":5"), 8, "\"base\":4");
  EXPECT_EQ(view(wrong_base), 3);
  std::string wrong_zone = delta;
  wrong_zone.replace(wrong_zone.find("\"vale\""), 6, "\"moor\"");
  EXPECT_EQ(view(wrong_zone), 3);
  EXPECT_EQ(world_store_hash(), hash);
  EXPECT_EQ(view_generation(), g);

  ASSERT_EQ(view(delta), 2);
  EXPECT_EQ(view_seq(), 6);
  // The view's 2 blocks, less the one deleted at (101, 200, 12), plus the 2 set.
  EXPECT_EQ(block_count(), 3u);  // one removed, two added
  BLOCK b[8];
  size_t n = copy_blocks(b, 8);
  std::set<std::string> kinds;
  for (size_t i = 0; i < n; i++) kinds.insert(block_kind_name(b[i].kind));
  EXPECT_EQ(kinds, (std::set<std::string>{"wood:slab", "glass:pane", ""}));
  EXPECT_TRUE(is_sharp_cell(100, 200));
  EXPECT_FALSE(is_sharp_cell(101, 201));
  EXPECT_FALSE(is_solid_cell(99, 200));
  // Offset 5 lies outside the radius of 1, and the solid cell is kept all the same.
  EXPECT_TRUE(is_solid_cell(105, 205));
  // Two props differing only in "up" are one prop; the later wins.
  ASSERT_EQ(prop_count(), 1u);
  PROP seen;
  for_each_prop([](const PROP& p, void* out) { *(PROP*)out = p; }, &seen);
  EXPECT_EQ(seen.k, "rock");
  EXPECT_EQ(seen.up, 2);
}

// A wrong or absent "t" and text that is no JSON give 0. A "mini" gives 4 when vseq is 0,
// blockview is not exactly true, or "at" is not a list of three.
TEST_F(WorldStoreTest, RefusedAndForeignMessages) {
  struct {
    const char* text;
    int result;
  } cases[] = {
      {R"({"t":"text","vseq":3})", 0},
      {R"({"vseq":3})", 0},
      {R"({"t":"mini","vseq":0,"blockview":true,"at":[1,2,3]})", 4},
      {R"({"t":"mini","vseq":2,"at":[1,2,3]})", 4},
      {R"({"t":"mini","vseq":2,"blockview":1,"at":[1,2,3]})", 4},
      {R"({"t":"mini","vseq":2,"blockview":true,"at":[1,2]})", 4},
      {R"({"t":"mini","vseq":2,"blockview":true,"at":"1,2,3"})", 4},
      {"not json", 0},
  };
  for (auto& c : cases) EXPECT_EQ(view(c.text), c.result) << c.text;
  EXPECT_FALSE(have_view());
  // Too wide an area is a one-cell area.
  ASSERT_EQ(view(R"({"t":"mini","vseq":2,"blockview":true,"at":[1,2,3],"radius":600,"rows":["abc"]})"), 1);
  // Radius 600 becomes 0, so only the first letter of the row has a cell.
  EXPECT_EQ(view_radius(), 0);
  EXPECT_EQ(view_rows(), std::vector<uint8_t>{'a'});
}

TEST_F(WorldStoreTest, GroupedAndFlatListsReadAlike) {
  ASSERT_EQ(view(R"({"t":"mini","vseq":1,"blockview":true,"at":[0,0,0],"kinds":["a","b"],
                     "blocks":[[1,2,3,0],[4,5,6,1]]})"), 1);
  // The second view has another vseq and must still give the same hash, so the hash covers the
  // content and not the sequence number.
  uint32_t grouped = world_store_hash();
  ASSERT_EQ(view(R"({"t":"mini","vseq":2,"blockview":true,"at":[0,0,0],"kinds":["a","b"],
                     "blocks":[1,2,3,0,4,5,6,1,9]})"), 1);
  EXPECT_EQ(world_store_hash(), grouped);
  EXPECT_EQ(block_count(), 2u);  // the incomplete trailing group is ignored
}

TEST_F(WorldStoreTest, RegroundingShiftsTheKnownArea) {
  // Radius 2; heights all "i" (1) but the corner "~" (46, not carried).
  ASSERT_EQ(view(R"({"t":"mini","vseq":1,"blockview":true,"at":[10,10,5],"zone_id":7,"radius":2,
    "rows":["abcde","fghij","klmno","pqrst","uvwxy"],"heights":["iiii~","iiiii","iiiii","iiiii","iiiii"]})"), 1);
  EXPECT_STREQ(current_zone_id(), "7");
  // One cell east and one step up; the ground list fills one new cell.
  ASSERT_EQ(view(R"({"t":"mini","vseq":2,"blockview":true,"at":[11,10,6],"zone_id":7,"radius":2,
    "vd":{"base":1,"ground":[[2,0,90,50]]}})"), 2);
  // The area is 5 by 5, stored row by row, so a cell's index is (dy + 2) * 5 + (dx + 2).
  const std::vector<uint8_t>& rows = view_rows();
  const std::vector<int16_t>& h = view_heights();
  // New column j is old column j + 1.
  EXPECT_EQ(std::string(rows.begin(), rows.begin() + 5), "bcde ");
  // The ground entry [2,0,90,50] lands at index 2 * 5 + 4 = 14, and 90 is the code of "Z".
  EXPECT_EQ(std::string(rows.begin() + 10, rows.begin() + 15), "lmnoZ");
  EXPECT_EQ(h[0], 0);     // 1 moved down by one step
  EXPECT_EQ(h[3], -43);   // the old 46 is not carried
  EXPECT_EQ(h[4], -43);   // nothing known east of the old area
  EXPECT_EQ(h[14], 7);    // from the ground list: 50 - 43
  // A ground delta whose radius differs is refused whole.
  uint32_t hash = world_store_hash();
  // Radius 3 does not fit the 5 by 5 area held, so the sequence number, the hash and the letters
  // must stay as they were.
  EXPECT_EQ(view(R"({"t":"mini","vseq":3,"blockview":true,"at":[11,10,6],"zone_id":7,"radius":3,
    "vd":{"base":2,"ground":[]}})"), 3);
  EXPECT_EQ(view_seq(), 2);
  EXPECT_EQ(world_store_hash(), hash);
  EXPECT_EQ(std::string(view_rows().begin(), view_rows().begin() + 5), "bcde ");
}

// Kind numbers keep their names across a reset, so a number copied out earlier can still be looked
// up; numbers never given out read as an empty name.
TEST_F(WorldStoreTest, ResetKeepsKindNames) {
  ASSERT_EQ(view(full_view()), 1);
  BLOCK b[2];
  copy_blocks(b, 2);
  std::string name = block_kind_name(b[0].kind);
  reset_world_store();
  EXPECT_FALSE(have_view());
  EXPECT_EQ(block_count(), 0u);
  EXPECT_EQ(view_rows().size(), 0u);
  EXPECT_EQ(block_kind_name(b[0].kind), name);
  EXPECT_STREQ(block_kind_name(60000), "");
  EXPECT_STREQ(block_kind_name(-1), "");
}

}  // namespace
