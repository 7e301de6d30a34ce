// The world description reader: defaults, decoding of plan and height rows,
// block tiles, placements and bridges, and a hostile description.
#include "livemap/world_map.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "description.h"
#include "livemap/map_view.h"
#include "livemap/zone_pictures.h"
#include "render/recording_ops.h"
#include "render/renderer.h"

// No allocation of this program may pass 64 MiB: a grid sized by a hostile
// description without its check stops the test under the sanitizers.
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=64:allocator_may_return_null=0"; }

using namespace y3d;

namespace {


// A reply of one zone given as the members of its object.
void read_zone(const std::string& members) { read_description(R"({"zones":[{)" + members + "}]}"); }

// The reference points into the shared map, so it is good only until the next read. With no zones,
// at() throws and the test fails instead of reading past the end.
const MAP_ZONE& zone0() { return world_map().zones.at(0); }

// One row of the table below. The members are pasted between the braces of a single zone object,
// so they are written without braces of their own, and check gets the zone that was read from
// them.
struct ZONE_CASE {
  const char* name;
  std::string members;
  std::function<void(const MAP_ZONE&)> check;
};

// Each case is read over the one before it, so no case may lean on an earlier one. An ASSERT
// inside a check returns only from that lambda; the loop goes on with the next case.
TEST(WorldMapReader, ZoneMembersAsTheWorldGivesThem) {
  const ZONE_CASE cases[] = {
      {"name and group default", R"("id":"a")",
       [](const MAP_ZONE& z) {
         // A missing name falls back to the id, not to an empty text.
         EXPECT_EQ(z.name, "a");
         EXPECT_EQ(z.group, "elsewhere");
         EXPECT_EQ(z.w, 1);
         EXPECT_EQ(z.h, 1);
       }},
      {"wrong kinds read as defaults", R"("id":"a","name":7,"group":["x"],"w":"9","levels":{"l":3})",
       [](const MAP_ZONE& z) {
         // The number 7 is not turned into a text: a member of the wrong kind counts as missing,
         // so the name is the id again, and the "9" given for w reads as 1, not 9.
         EXPECT_EQ(z.name, "a");
         EXPECT_EQ(z.group, "elsewhere");
         EXPECT_EQ(z.w, 1);
         ASSERT_EQ(z.levels.size(), 1u);  // a list given as an object: its values
         EXPECT_EQ(z.levels[0], "");      // a number in a list of texts
       }},
      {"step 0", R"("step":0)", [](const MAP_ZONE& z) { EXPECT_EQ(z.step, 1); }},
      {"step 1", R"("step":1)", [](const MAP_ZONE& z) { EXPECT_EQ(z.step, 1); }},
      {"step -5", R"("step":-5)", [](const MAP_ZONE& z) { EXPECT_EQ(z.step, 1); }},
      {"step missing", R"("id":"s")", [](const MAP_ZONE& z) { EXPECT_EQ(z.step, 1); }},
      {"step 3", R"("step":3.9)", [](const MAP_ZONE& z) { EXPECT_EQ(z.step, 3); }},
      {"numbers past i32 saturate", R"("w":1e300,"h":-1e300,"step":1e20,"band":-1e20)",
       [](const MAP_ZONE& z) {
         // Converting a double outside the int32 range is undefined in C++, so the reader has to
         // clamp first. Only step is also raised to at least 1; h keeps its negative limit, and
         // code that uses it must expect that.
         EXPECT_EQ(z.w, INT32_MAX);
         EXPECT_EQ(z.h, INT32_MIN);
         EXPECT_EQ(z.step, INT32_MAX);
         EXPECT_EQ(z.band, INT32_MIN);
       }},
      {"zs missing", R"("id":"z")", [](const MAP_ZONE& z) { EXPECT_EQ(z.zs, std::vector<int32_t>({0})); }},
      {"zs given", R"("zs":[4,8])", [](const MAP_ZONE& z) { EXPECT_EQ(z.zs, std::vector<int32_t>({4, 8})); }},
      {"level names padded", R"("levels":["Top"],"rows":[["a"],[],["b"]])",
       [](const MAP_ZONE& z) {
         // The names are filled up to the number of plan levels, counting from 1: one name for
         // three levels gives "Level 2" and "Level 3".
         EXPECT_EQ(z.levels, std::vector<std::string>({"Top", "Level 2", "Level 3"}));
         ASSERT_EQ(z.rows.size(), 3u);
         EXPECT_TRUE(z.rows[1].empty());  // an empty level still counts
       }},
      {"height digits", R"("hts":["0A","~"],"hz":0,"hs":0.5)",
       [](const MAP_ZONE& z) {
         // The width is that of the longest row; the shorter row "~" is filled up with 0.
         EXPECT_EQ(z.hw, 2);
         EXPECT_EQ(z.hh, 2);
         // A height is (digit - hz) * hs. Here A is digit 10, giving 10 * 0.5 = 5, and ~ is digit
         // 89, giving 44.5. Digits below hz give negative heights, which are not raised to 0.
         EXPECT_EQ(z.heights, std::vector<float>({0, 5, 44.5f, 0}));
       }},
      {"height at its zero", R"("hts":["5"],"hz":5)", [](const MAP_ZONE& z) { EXPECT_EQ(z.heights[0], 0); }},
      {"negative heights stay", R"("hts":["5"],"hz":10,"hs":1)",
       [](const MAP_ZONE& z) { EXPECT_EQ(z.heights[0], -5); }},
      {"bytes outside the alphabet", R"("hts":["1 \"\u0000'2", 7])",
       [](const MAP_ZONE& z) {
         EXPECT_EQ(z.hw, 6);
         // The 7 is no text, yet it still takes up a row, so the rows after such an entry would
         // keep their places.
         EXPECT_EQ(z.hh, 2);
         EXPECT_EQ(z.heights, std::vector<float>({1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0}));
       }},
      {"UTF-8 rows", "\"rows\":[[\"\xC3\xA9" "a\", \"a\xC3\", \"\xE2\x82\xAC\xF0\x9F\x90\xBA\"]]",
       [](const MAP_ZONE& z) {
         // Plan cells are code points, not bytes: C3 A9 gives 3 * 64 + 41 = 233 in one cell. The
         // literal is split before the "a" because a hex escape would otherwise take that letter
         // as another digit.
         EXPECT_EQ(z.rows[0][0], PLAN_ROW({233, 'a'}));
         EXPECT_EQ(z.rows[0][1], PLAN_ROW({'a', 195}));  // cut short at the end
         EXPECT_EQ(z.rows[0][2], PLAN_ROW({0x20AC, 0x1F43A}));
       }},
      {"tile cells from runs", R"("blocks":{"mats":["stone"],"tiles":[{"x":-10,"y":70,"w":2,"h":2,"u":[[1,2,3]],"c":[3,1,5,2]}]})",
       [](const MAP_ZONE& z) {
         EXPECT_EQ(z.mats, std::vector<std::string>({"stone"}));
         ASSERT_EQ(z.tiles.size(), 1u);
         EXPECT_EQ(tile_key(-10, 70), 1);
         ASSERT_NE(block_tile_at(z, 1), nullptr);
         EXPECT_EQ(block_tile_at(z, 1)->kinds, std::vector<int32_t>({1, 2, 3}));
         // The list holds pairs of run length and value. Three cells of 1 come first, then a run
         // of five 2s, of which only one fits the 2 by 2 tile. Cells that no run reaches stay 0,
         // and a run of zero or negative length writes nothing.
         EXPECT_EQ(block_tile_at(z, 1)->cells, std::vector<int32_t>({1, 1, 1, 2}));
       }},
      {"tile kinds padded to threes", R"("blocks":{"tiles":[{"w":1,"h":1,"u":[[4],[5,6,7,8],"x"],"c":[1,2]}]})",
       [](const MAP_ZONE& z) {
         // Each kind takes exactly three numbers, so kind n starts at 3 * n. [4] is filled with
         // zeros, the 8 is dropped, and the "x" becomes three zeros rather than shifting the kinds
         // after it.
         EXPECT_EQ(z.tiles[0].kinds, std::vector<int32_t>({4, 0, 0, 5, 6, 7, 0, 0, 0}));
         EXPECT_EQ(z.tiles[0].cells, std::vector<int32_t>({2}));
       }},
      {"a single run number", R"("blocks":{"tiles":[{"w":2,"h":2,"c":[3]}]})",
       [](const MAP_ZONE& z) { EXPECT_EQ(z.tiles[0].cells, std::vector<int32_t>({0, 0, 0, 0})); }},
      {"an empty run skipped", R"("blocks":{"tiles":[{"w":2,"h":2,"c":[0,9,2,7,-4,1]}]})",
       [](const MAP_ZONE& z) { EXPECT_EQ(z.tiles[0].cells, std::vector<int32_t>({7, 7, 0, 0})); }},
      {"tiles sharing a key", R"("blocks":{"tiles":[{"x":1,"w":1,"h":1,"c":[1,5]},{"x":63,"w":1,"h":1,"c":[1,6]}]})",
       [](const MAP_ZONE& z) {
         // Both tiles stay in the list, but the lookup by key finds the later one.
         EXPECT_EQ(z.tiles.size(), 2u);
         EXPECT_EQ(block_tile_at(z, 0)->cells[0], 6);
         // A key without a tile gives null, so callers must test the result before using it.
         EXPECT_EQ(block_tile_at(z, 100000), nullptr);
       }},
      {"sky layers", R"("sky":[{"name":"none"},{"name":"isle","z":2,"step":0,"rows":["bw","c"],"deep":["2"]}])",
       [](const MAP_ZONE& z) {
         // The layer named "none" has no rows and is left out, so positions here can differ from
         // those in the reply.
         ASSERT_EQ(z.sky.size(), 1u);
         EXPECT_EQ(z.sky[0].name, "isle");
         EXPECT_EQ(z.sky[0].z, 2);
         EXPECT_EQ(z.sky[0].step, 1);
         EXPECT_EQ(z.sky[0].rows, std::vector<std::string>({"bw", "c"}));
         EXPECT_EQ(z.sky[0].deep, std::vector<std::string>({"2"}));
       }},
      {"float as an array", R"("float":[1,2,3])", [](const MAP_ZONE& z) { EXPECT_FALSE(z.floating.present); }},
      {"float as an object", R"("float":{"x":3,"r":2.5,"middle":4})",
       [](const MAP_ZONE& z) {
         // Being an object is what makes it present; the members left out of it read as 0.
         EXPECT_TRUE(z.floating.present);
         EXPECT_EQ(z.floating.x, 3);
         EXPECT_EQ(z.floating.r, 2.5f);
         EXPECT_EQ(z.floating.middle, 4);
         EXPECT_EQ(z.floating.reach, 0);
       }},
      {"places by kind, reply order kept", R"("places":[{"name":"Well"},{"name":"Fish Stall"},{"name":"Old Keep"},
                {"name":"Ann","person":1},{"name":"Ridorudu Gate"},{"name":"Inn"},{"name":"Big Town","person":true}])",
       [](const MAP_ZONE& z) {
         std::vector<std::string> names;
         for (const ZONE_PLACE& p : z.places) names.push_back(p.name);
         // Places are ordered by kind, and the order within a kind must be stable: Well stays
         // before Inn, and Ann before Big Town, as in the reply.
         EXPECT_EQ(names, std::vector<std::string>(
                              {"Ridorudu Gate", "Old Keep", "Well", "Inn", "Fish Stall", "Ann", "Big Town"}));
         EXPECT_EQ(z.places[0].kind, PLACE_CITY);
         // The person member decides the kind whatever the name says, and 1 counts as much as
         // true.
         EXPECT_EQ(z.places[6].kind, PLACE_PERSON);
       }},
      {"city, entrances and lifts", R"("city":{"x":4},"entrances":[{"name":"Gate"}],"sky_lifts":[{"x":1,"z1":9}])",
       [](const MAP_ZONE& z) {
         EXPECT_TRUE(z.city.present);
         EXPECT_EQ(z.city.name, "Ridorudu");
         EXPECT_EQ(z.city.x, 4);
         ASSERT_EQ(z.entrances.size(), 1u);
         EXPECT_EQ(z.entrances[0].kind, "place");
         ASSERT_EQ(z.sky_lifts.size(), 1u);
         EXPECT_EQ(z.sky_lifts[0].x, 1);
         EXPECT_EQ(z.sky_lifts[0].z1, 9);
       }},
  };
  for (const ZONE_CASE& c : cases) {
    // Without the name in the trace, a failure would show only a line of the lambda or of this
    // loop.
    SCOPED_TRACE(c.name);
    read_zone(c.members);
    ASSERT_EQ(world_map().zones.size(), 1u);
    c.check(zone0());
  }
}

TEST(WorldMapReader, PlacementsBridgesAndClouds) {
  read_description(R"({"zones":[{"id":"a","w":10,"h":10},{"id":"pantheon_sun"},{"id":"a"}],
           "world":{"name":"Yorvane","w":90,"h":80,
             "places":[{"id":"a","x":5,"y":5,"z":1},{"id":"a","x":0,"y":0,"z":0},{"id":"pantheon_sun","z":2},
                       {"id":"nowhere"},{"id":"a","x":0,"y":10,"z":0}],
             "bridges":[{"pts":[1,2,3]},{"z":4,"pts":[0,0,5,"5"]},{"z":1,"z0":2,"h1":3,"pts":{"a":1,"b":2,"c":3,"d":4}}],
             "clouds":[{"zone":"a","x":1,"size":3,"kind":"storm"}]}})");
  const WORLD_MAP& m = world_map();
  EXPECT_EQ(m.world_name, "Yorvane");
  EXPECT_EQ(m.world_width, 90);
  EXPECT_EQ(m.world_height, 80);
  EXPECT_TRUE(m.loaded);
  // Five places are given; the one whose id matches no zone is dropped.
  ASSERT_EQ(m.placements.size(), 4u);
  // Lowest level first; at one level the greater y - x first.
  EXPECT_EQ(m.placements[0].y, 10);
  EXPECT_EQ(m.placements[1].y, 0);
  EXPECT_EQ(m.placements[2].z, 1);
  EXPECT_EQ(m.placements[0].zone, 0);  // the first zone of a repeated id
  EXPECT_EQ(m.placements[3].zone, 1);
  // A pantheon zone is lifted by 1.5 above the level given: 2 + 1.5 = 3.5.
  EXPECT_EQ(m.placements[3].z, 3.5f);
  // The bridge with three numbers is dropped, as two points need four.
  ASSERT_EQ(m.bridges.size(), 2u);
  // z stands in for whichever of z0 and z1 is missing; the second bridge gives only z0, so its z1
  // is its z.
  EXPECT_EQ(m.bridges[0].z0, 4);
  EXPECT_EQ(m.bridges[0].z1, 4);
  // The text "5" reads as 0 but keeps its position, so the x and y pairs do not shift.
  EXPECT_EQ(m.bridges[0].pts, std::vector<float>({0, 0, 5, 0}));
  EXPECT_EQ(m.bridges[1].z0, 2);
  EXPECT_EQ(m.bridges[1].z1, 1);
  EXPECT_EQ(m.bridges[1].h1, 3);
  ASSERT_EQ(m.clouds.size(), 1u);
  EXPECT_EQ(m.clouds[0].kind, "storm");
  EXPECT_EQ(zone_by_id("a"), 0);
  // -1 means no such zone and must be tested before it is used as an index.
  EXPECT_EQ(zone_by_id("b"), -1);
}

TEST(WorldMapReader, EachReplyReplacesEverything) {
  // Both values are set beforehand so that the checks below can tell a reset from a value that was
  // never touched.
  map_view().zoom = 3;
  world_map().falls_built = true;
  read_description(R"({"blocks_pending":1,"zones":{"one":{"id":"x"}},"world":{"name":"Far","places":[{"id":"x"}]}})");
  EXPECT_TRUE(world_map().blocks_pending);
  EXPECT_EQ(world_map().zones.size(), 1u);  // zones given as an object
  EXPECT_EQ(map_view().zoom, 0);            // the window fits the new world
  EXPECT_FALSE(world_map().falls_built);
  // Three ways to have no zones. The read above left a name, a zone and the pending flag behind,
  // so these checks also show that nothing of an earlier reply survives.
  for (const char* empty : {"{}", R"({"zones":[],"world":[1]})", R"({"zones":"many","world":{"places":[{"id":"x"}]}})"}) {
    SCOPED_TRACE(empty);
    read_description(empty);
    EXPECT_TRUE(world_map().zones.empty());
    EXPECT_FALSE(world_map().loaded);
    EXPECT_FALSE(world_map().blocks_pending);
    EXPECT_EQ(world_map().world_name, "The World");
    // The last reply places "x", a zone of the earlier reply only, and it must not be found any
    // more.
    EXPECT_TRUE(world_map().placements.empty());
  }
}

// Every grid the world sizes is checked before it is allocated: the reply
// is a few kilobytes, the grids it describes would be terabytes.
TEST(WorldMapReader, HostileSizesReadAsAbsent) {
  // The recording table lets the test count the pictures asked for, and it has to be in place
  // before the renderer starts.
  use_renderer_tables(&recording_renderer_ops, nullptr);
  ASSERT_TRUE(start_renderer());
  std::string tall = "[";
  // The result is 20001 rows, the longest of 20000 characters: a grid of 400,020,000 cells, or
  // about 1.6 GB of floats, against the 64 MiB one allocation may take.
  for (int i = 0; i < 20000; i++) tall += i ? ",\"1\"" : "\"1\"";
  tall += ",\"" + std::string(20000, '9') + "\"]";
  std::string text = R"({"zones":[{"id":"huge","w":2147483647,"h":2147483647,"step":-1e300,"band":1,
      "hts":)" + tall + R"(,"hs":1e300,"rows":[)" + tall + R"(],"deep":["zzzz"],
      "sky":[{"rows":)" + tall + R"(,"deep":["zzzz"]},{"rows":["b"],"deep":["z"]}],
      "float":{"x":1e300,"r":1e300,"reach":1e300,"top":-1e300,"middle":1e300},
      "blocks":{"tiles":[{"w":2147483647,"h":2147483647,"c":[2147483647,1]},{"w":-5,"h":9,"c":[9,9]},
                         {"x":-2147483648,"y":2147483647,"w":1,"h":1,"c":[1e300,3]}]}},
      {"id":"heights","hts":["0~","~0"],"hs":1e38,"band":1,"rows":[["aa","aa"]],"float":{"r":1,"reach":2}}]})";
  json::VALUE reply;
  // The text must be valid JSON, or the empty grids below would prove nothing about the reader's
  // own checks.
  ASSERT_TRUE(json::parse(text.data(), text.size(), reply));
  read_world_map(reply);
  const MAP_ZONE& z = zone0();
  // A grid that is too large is dropped whole, not cut down, and its width goes back to 0 with it.
  EXPECT_TRUE(z.heights.empty());
  EXPECT_EQ(z.hw, 0);
  EXPECT_TRUE(z.rows.empty());
  ASSERT_EQ(z.sky.size(), 1u);  // the small layer stays
  // Only the first of the three tiles is dropped, since its width times height is far too large.
  ASSERT_EQ(z.tiles.size(), 2u);
  EXPECT_TRUE(z.tiles[0].cells.empty());  // negative width: no cells
  // The run length of 1e300 is cut to the single cell the tile has.
  EXPECT_EQ(z.tiles[1].cells, std::vector<int32_t>({3}));
  // The key has to be worked out at both ends of the int32 range without overflowing.
  EXPECT_EQ(z.tile_index.count(tile_key(INT32_MIN, INT32_MAX)), 1u);
  // In the second zone the digit 89 times 1e38 is past the largest float, about 3.4e38, so
  // stepping up to that height by a band of 1 would not end without a limit.
  for (MAP_ZONE& zone : world_map().zones) zone_pictures(zone);
  int made = 0;
  for (const RECORDED_CALL& call : recording().calls) made += call.operation == "create_picture";
  // No plan, so no sky pictures either; 96 tries of a terrace that never ends.
  EXPECT_EQ(made, 3 + 96);
  // The pictures are given up while the renderer still runs, and the table is taken away last, so
  // that later tests do not find the recording one.
  forget_all_zone_pictures();
  stop_renderer();
  use_renderer_tables(nullptr, nullptr);
}

}  // namespace
