// Zone pictures as the recording back end receives them, pixel by pixel,
// and the zone's derived heights.
#include "livemap/zone_pictures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "description.h"
#include "livemap/live_data.h"
#include "livemap/live_map.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "world/scene_state.h"

using namespace y3d;

namespace {

using RGBA = std::array<int, 4>;
// Transparent black, the value expected wherever a cell draws nothing. Its alpha of 0 is also what
// tells the plan test to expect a clear side pixel.
const RGBA CLEAR = {0, 0, 0, 0};

// Each test runs on the recording renderer, so a picture's bytes can be read back by its id and
// each renderer operation leaves an entry in a call list.
class ZonePictures : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recording table has to be in place before the renderer starts, or the pictures would not
    // land in recording().
    use_renderer_tables(&recording_renderer_ops, nullptr);
    ASSERT_TRUE(start_renderer());
  }
  void TearDown() override {
    // Dropping the data frees its pictures through the renderer, so it comes before the renderer
    // stops and the tables are taken away.
    drop_live_map_data();
    stop_renderer();
    use_renderer_tables(nullptr, nullptr);
  }

  // The first zone of a description made of these members.
  static MAP_ZONE& zone(const std::string& members) {
    // The returned reference points into world_map(), which the next description replaces, so a
    // test finishes with one zone before it asks for another.
    read_description(R"({"zones":[{)" + members + "}]}");
    return world_map().zones.at(0);
  }
  // Reads one recorded pixel. A position outside the picture gives -1 in each channel, which
  // equals no real colour, so a picture of the wrong size fails the comparison instead of reading
  // past its bytes.
  static RGBA pixel(PICTURE_ID id, int x, int y) {
    const RECORDED_PICTURE& p = recording().pictures.at((size_t)id);
    EXPECT_TRUE(p.in_use);
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return {-1, -1, -1, -1};
    // Rows are stored top to bottom, four bytes a pixel: in a picture 2 wide, pixel (1, 1) starts
    // at byte (1 * 2 + 1) * 4 = 12.
    const uint8_t* at = &p.rgba[((size_t)y * (size_t)p.width + (size_t)x) * 4];
    return {at[0], at[1], at[2], at[3]};
  }
  // The expected opaque pixel for 0xRRGGBB shaded by f. Channels are capped at 255 and cut, not
  // rounded: 0x8A8068 at 0.8 is 110.4, 102.4, 83.2 and so becomes (110, 102, 83). Alpha is not
  // shaded.
  static RGBA colour(uint32_t rgb, float f = 1) {
    return {(int)std::min((float)(rgb >> 16) * f, 255.f), (int)std::min((float)((rgb >> 8) & 255) * f, 255.f),
            (int)std::min((float)(rgb & 255) * f, 255.f), 255};
  }
  // Counts over the whole call list, not since the last question, so callers compare totals taken
  // at different moments.
  static int calls(const char* operation) {
    int n = 0;
    for (const RECORDED_CALL& c : recording().calls) n += c.operation == operation;
    return n;
  }
};

// One cell of a one-zone plan: members is the JSON between the zone's braces, (x, y) the cell
// looked at, top its expected pixel.
struct PLAN_CASE {
  const char* name;
  std::string members;
  int x, y;
  RGBA top;
};

TEST_F(ZonePictures, PlanColoursAndSlope) {
  // The slope cases take the height east (or south) of a cell less the height west (or north) of
  // it. With "048" the middle cell sees 8 - 0 = 8 and is shaded 0.8; the first cell has no western
  // neighbour, uses its own 0, sees 4 and is shaded 0.9.
  const PLAN_CASE cases[] = {
      {"a letter's colour", R"("id":"m","rows":[["a","bc"]])", 0, 0, colour(0x8A8068)},
      {"past a row's end", R"("id":"m","rows":[["a","bc"]])", 1, 0, CLEAR},
      {"second row", R"("id":"m","rows":[["a","bc"]])", 1, 1, colour(0x6D675A)},
      {"upper case", R"("id":"m","rows":[["A"]])", 0, 0, colour(0x8A8068)},
      {"space", R"("id":"m","rows":[[" a"]])", 0, 0, CLEAR},
      {"code point 0", R"("id":"m","rows":[["\u0000a"]])", 0, 0, CLEAR},
      {"a letter without a colour", R"("id":"m","rows":[["\u00e9"]])", 0, 0, colour(0x555555)},
      {"the table's last rows", R"("id":"m","rows":[["\u017e0\u00b5"]])", 0, 0, colour(0xC4221A)},
      {"digit zero", R"("id":"m","rows":[["\u017e0\u00b5"]])", 1, 0, colour(0x0C2224)},
      {"micro sign", R"("id":"m","rows":[["\u017e0\u00b5"]])", 2, 0, colour(0xE2DED2)},
      {"v in a dungeon", R"("id":"dg_crypt","rows":[["vV5"]])", 1, 0, colour(0x12141C)},
      {"5 in a dungeon", R"("id":"dg_crypt","rows":[["vV5"]])", 2, 0, colour(0x7C7F96)},
      {"v elsewhere", R"("id":"crypt","rows":[["vV5"]])", 0, 0, colour(0x515873)},
      {"5 elsewhere", R"("id":"crypt","rows":[["vV5"]])", 2, 0, colour(0x393E56)},
      {"rising by 8 to the east", R"("id":"m","rows":[["aaa"]],"hts":["048"])", 1, 0, colour(0x8A8068, 0.8f)},
      {"the edge reads itself", R"("id":"m","rows":[["aaa"]],"hts":["048"])", 0, 0, colour(0x8A8068, 0.9f)},
      {"rising by 8 to the south", R"("id":"m","rows":[["a","a","a"]],"hts":["0","4","8"])", 0, 1,
       colour(0x8A8068, 0.8f)},
      {"steep rise clamps", R"("id":"m","rows":[["aaa"]],"hts":["00e"])", 1, 0, colour(0x8A8068, 0.55f)},
      {"steep fall clamps, bytes at 255", R"("id":"m","rows":[["666"]],"hts":["e00"])", 1, 0, RGBA{255, 255, 255, 255}},
      {"heights past the plan clamp in", R"("id":"m","rows":[["aaaa"]],"hts":["08"])", 3, 0, colour(0x8A8068)},
  };
  for (const PLAN_CASE& c : cases) {
    SCOPED_TRACE(c.name);
    MAP_ZONE& z = zone(c.members);
    const ZONE_PICTURES& p = zone_pictures(z);
    EXPECT_EQ(pixel(p.top, c.x, c.y), c.top);
    // The side picture has one flat colour wherever the top is opaque, whatever the letter or
    // slope, and is clear elsewhere.
    EXPECT_EQ(pixel(p.side, c.x, c.y), c.top[3] ? RGBA({38, 34, 40, 255}) : CLEAR);
    drop_live_map_data();
  }
  // The longest row gives the width, so "a" over "bc" is 2 by 2. Without a floating part there is
  // no alternative top, marked by -1, and without heights there are no terraces.
  MAP_ZONE& z = zone(R"("id":"m","rows":[["a","bc"]])");
  const ZONE_PICTURES& p = zone_pictures(z);
  EXPECT_EQ(p.width, 2);
  EXPECT_EQ(p.height, 2);
  EXPECT_EQ(recording().pictures[(size_t)p.top].width, 2);
  EXPECT_EQ(p.alternative_top, -1);
  EXPECT_TRUE(p.overlays.empty());
}

// The terraces' t, box and pixels, against the plan's own pixels.
TEST_F(ZonePictures, TerracesFromTheHeights) {
  struct TERRACE_CASE {
    const char* name;
    std::string members;
    std::vector<float> ts;
  };
  // Height 3 times the scale of 20 is 60, so the steps are 3, 6 and so on to 60. The last is
  // included because a cell exactly at t belongs to its terrace.
  std::vector<float> every3;
  for (int t = 3; t <= 60; t += 3) every3.push_back((float)t);
  // In the band case the heights are 5 * 5 = 25 and 9 * 5 = 45: the terraces start at 20, the
  // multiple of 10 at or below 25, and end at 40, the last one not above 45.
  const TERRACE_CASE cases[] = {
      {"band 0: steps of max(ceil(60 / 28), 3)", R"("id":"m","rows":[["aaaa"]],"hts":["0123"],"hs":20)", every3},
      {"band 10 from the lowest height", R"("id":"m","band":10,"rows":[["aa"]],"hts":["59"],"hs":5)", {20, 30, 40}},
      {"low zones have none", R"("id":"m","rows":[["aa"]],"hts":["12"])", {}},
      // Height 10 under an underside at 5: nothing at 3, the ground shows from 6.
      {"a floating part skips the empty ones", R"("id":"m","rows":[["a"]],"hts":["A"],
          "float":{"x":0.5,"y":0.5,"r":1,"reach":1,"top":7,"rim":2,"middle":2})", {6, 9}},
  };
  for (const TERRACE_CASE& c : cases) {
    SCOPED_TRACE(c.name);
    MAP_ZONE& z = zone(c.members);
    const ZONE_PICTURES& p = zone_pictures(z);
    std::vector<float> ts;
    for (const TERRACE& t : p.overlays) {
      ts.push_back(t.t);
      // Exactly the plan's cells at t and above, cropped to their box.
      const RECORDED_PICTURE& picture = recording().pictures.at((size_t)t.picture);
      // The sizes must agree first, since the box's offsets are used below to find pixels in the
      // cropped picture.
      ASSERT_EQ(picture.width, t.w);
      ASSERT_EQ(picture.height, t.h);
      for (int x = 0; x < p.width; x++) {
        // These plans are a single row, so x alone indexes the height grids.
        float h = z.working_heights[(size_t)x];
        // A cell whose underside is at t or higher has only empty space at t, so the terrace
        // leaves it out. Zones without a floating part have no underside grid at all.
        bool under = !z.underside_heights.empty() && z.underside_heights[(size_t)x] >= t.t;
        bool in = h >= t.t && !under;
        // Cells left of or right of the box have no pixel to compare; they must simply not belong
        // to the terrace, which shows that the crop lost nothing.
        if (x < t.x || x >= t.x + t.w) {
          EXPECT_FALSE(in) << "cell " << x << " at " << t.t;
          continue;
        }
        EXPECT_EQ(pixel(t.picture, x - t.x, 0), in ? pixel(p.top, x, 0) : CLEAR) << "cell " << x << " at " << t.t;
      }
    }
    EXPECT_EQ(ts, c.ts);
    drop_live_map_data();
  }
}

TEST_F(ZonePictures, DepthLevelsAndTheFloatingPart) {
  MAP_ZONE& z = zone(R"("id":"m","rows":[["abc"]],"deep":["013"])");
  const ZONE_PICTURES& p = zone_pictures(z);
  // Slabs run from the deepest level up to 1, and a cell is in each slab whose level is no more
  // than its depth. With depths 0, 1, 3 the last cell is in all three slabs, the middle one only
  // in level 1, the first in none.
  ASSERT_EQ(p.slabs.size(), 3u);
  EXPECT_EQ(p.slabs[0].level, 3);
  EXPECT_EQ(p.slabs[2].level, 1);
  const RGBA cases[][3] = {
      // cells 0, 1, 2 of the slab for level 3, 2, 1
      {CLEAR, CLEAR, {43, 36, 31, 255}},
      {CLEAR, CLEAR, {60, 50, 44, 255}},
      {CLEAR, {72, 59, 51, 255}, {78, 65, 57, 255}},
  };
  for (int s = 0; s < 3; s++)
    for (int x = 0; x < 3; x++) EXPECT_EQ(pixel(p.slabs[(size_t)s].picture, x, 0), cases[s][x]) << s << " " << x;

  // Depth bytes over transparent cells or outside the alphabet count as 0.
  MAP_ZONE& holes = zone(R"("id":"h","rows":[["ab c"]],"deep":["2'92"])");
  const ZONE_PICTURES& h = zone_pictures(holes);
  // Only the two 2s count, on the first and last cells. Were the 9 over the space counted, the
  // deepest level would be 9 instead of 2.
  ASSERT_EQ(h.slabs.size(), 2u);
  for (int x = 0; x < 4; x++) EXPECT_EQ(pixel(h.slabs[1].picture, x, 0)[3], x == 0 || x == 3 ? 255 : 0) << x;

  MAP_ZONE& floating = zone(R"("id":"f","rows":[["ggggggg"]],"hts":["1234567"],
      "float":{"x":0.5,"y":0.5,"r":2,"reach":4,"top":10,"rim":1,"middle":3})");
  const ZONE_PICTURES& f = zone_pictures(floating);
  // The alternative top is the plan without the ground inside the floating part's radius. The
  // centre is that of cell 0 and the radius 2, so cells 0 to 2 are cleared and cell 3, at distance
  // 3, stays.
  ASSERT_GE(f.alternative_top, 0);
  for (int x = 0; x < 7; x++)
    EXPECT_EQ(pixel(f.alternative_top, x, 0), x <= 2 ? CLEAR : pixel(f.top, x, 0)) << x;
}

TEST_F(ZonePictures, SkyLayers) {
  MAP_ZONE& z = zone(R"("id":"m","rows":[["a"]],"sky":[{"rows":["bw","c"],"deep":["2","1"]},{"rows":["s"]}])");
  const ZONE_PICTURES& p = zone_pictures(z);
  ASSERT_EQ(p.sky.size(), 2u);
  const SKY_PICTURES& s = p.sky[0];
  EXPECT_EQ(s.w, 2);
  EXPECT_EQ(s.h, 2);
  const RGBA grey = {120, 116, 110, 255};
  struct CELL {
    int x, y;
    RGBA top, underside, depth1, depth2;
  } cells[] = {
      {0, 0, grey, {242, 247, 254, 255}, {179, 187, 203, 255}, {144, 152, 168, 255}},  // b, noise +10
      {1, 0, grey, {104, 100, 96, 255}, CLEAR, CLEAR},                                 // w, noise 8
      {0, 1, {228, 236, 248, 255}, CLEAR, {179, 187, 203, 255}, CLEAR},                // c, noise 8
      {1, 1, CLEAR, CLEAR, CLEAR, CLEAR},                                              // past the row
  };
  // As with the slabs, a cell is in each side picture up to its depth, but here the shallowest
  // comes first: b with depth 2 is in both, c with depth 1 only in sides[0], and w, past the end
  // of its depth row, in neither.
  ASSERT_EQ(s.sides.size(), 2u);
  for (const CELL& c : cells) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(pixel(s.top, c.x, c.y), c.top);
    EXPECT_EQ(pixel(s.underside, c.x, c.y), c.underside);
    EXPECT_EQ(pixel(s.sides[0], c.x, c.y), c.depth1);
    EXPECT_EQ(pixel(s.sides[1], c.x, c.y), c.depth2);
  }
  EXPECT_EQ(pixel(p.sky[1].top, 0, 0), RGBA({152, 148, 140, 255}));  // s, noise +10
  EXPECT_TRUE(p.sky[1].sides.empty());
}

// A file that cannot be opened gives an empty string, not an error here.
std::string fixture_map() {
  std::ifstream f(std::string(Y3D_SOURCE_DIR) + "/tests/peers/livemap/map.json");
  std::stringstream text;
  text << f.rdbuf();
  return text.str();
}

// Built once, built again after the live map drops its data, and every
// picture handed out is freed exactly once.
TEST_F(ZonePictures, BuiltOnceAndFreedWithTheLiveMapsData) {
  read_description(fixture_map());
  ASSERT_EQ(world_map().zones.size(), 2u);
  for (MAP_ZONE& z : world_map().zones) zone_pictures(z);
  int made = calls("create_picture");
  EXPECT_GT(made, 6);
  ZONE_PICTURES* first = &zone_pictures(world_map().zones[0]);
  // Copied now because the record behind first goes with the live map's data below.
  size_t terraces = first->overlays.size();
  EXPECT_EQ(first, &zone_pictures(world_map().zones[0]));
  EXPECT_EQ(calls("create_picture"), made);
  EXPECT_TRUE(first->built);
  EXPECT_FALSE(first->overlays.empty());
  EXPECT_FALSE(zone_pictures(world_map().zones[1]).slabs.empty());
  std::vector<uint8_t> one = {1, 2, 3, 255};
  // One level picture with a real id and one with -1, the mark for no picture: the drop must free
  // the first and make no free call for the second.
  level_pictures()[1000] = api_create_picture(1, 1, one.data());
  level_pictures()[1001] = -1;

  std::set<int> created, freed;
  for (const RECORDED_CALL& c : recording().calls)
    if (c.operation == "create_picture") created.insert(c.id);
  drop_live_map_data();
  for (const RECORDED_CALL& c : recording().calls) {
    if (c.operation != "free_picture") continue;
    EXPECT_TRUE(freed.insert(c.id).second) << "freed twice: " << c.id;
  }
  // Equal sets mean that nothing leaked and that no id was freed which had not been created, -1
  // included.
  EXPECT_EQ(created, freed);
  for (const RECORDED_PICTURE& p : recording().pictures) EXPECT_FALSE(p.in_use);
  EXPECT_TRUE(level_pictures().empty());

  const ZONE_PICTURES& again = zone_pictures(world_map().zones[0]);
  EXPECT_GE(again.top, 0);
  // The one is the level picture made by hand above; the two are the rebuilt zone's top and side,
  // followed by its terraces. The description itself outlives the drop, so the zone can be built
  // again without reading it anew.
  EXPECT_EQ(calls("create_picture"), made + 1 + 2 + (int)terraces);
}

// ---- Derived heights ----

TEST(ZoneHeights, LakesLedgesAndTheFloatingPart) {
  // The working grid is listed row by row, each row as wide as the longest one, with 0 for cells
  // past a row's end. In the small lake the shore averages (3 * 2 + 3 * 5) / 6 = 3.5; the water
  // already at 4 keeps its 4, as heights are only raised.
  struct CASE {
    const char* name;
    std::string members;
    std::vector<float> working;
  } cases[] = {
      // The shore cells 2 and 5 each touch all three lake cells.
      {"a small lake rises to its shore", R"("rows":[[" a ","ooo"," b "]],"hts":["020","004","050"])",
       {0, 2, 0, 3.5f, 3.5f, 4, 0, 5, 0}},
      {"a lake without a shore", R"("rows":[["oo"," o"]],"hts":["00","01"])", {0, 0, 0, 1}},
      {"ledges rise to a step below their ground", R"("rows":[["g\u017eg","g\u017d\u017eg","g\u017eg"]],
          "hts":["404","4004","494"])",
       {4, 3, 4, 0, 4, 3, 3, 4, 4, 9, 4, 0}},
      {"ground outside the plan is space", R"("rows":[["\u017e"]],"hts":["07"])", {0, 7}},
  };
  for (CASE& c : cases) {
    SCOPED_TRACE(c.name);
    read_description(R"({"zones":[{)" + c.members + "}]}");
    MAP_ZONE& z = world_map().zones[0];
    std::vector<float> read = z.heights;
    prepare_zone_heights(z);
    std::vector<float> expected = c.working;
    // Lists shorter than the grid are filled up with 0.
    expected.resize(z.working_heights.size(), 0);
    EXPECT_EQ(z.working_heights, expected);
    EXPECT_EQ(z.heights, read);  // the heights as read stay
    // If the second call worked from the heights again, these 50s would show in the result.
    z.heights.assign(z.heights.size(), 50);
    prepare_zone_heights(z);  // once per record
    EXPECT_EQ(z.working_heights, expected);
  }

  // Ground at 2 along the west half, 8 along the east half of a long row of water.
  auto long_lake = [](int cells) {
    // The shore row is two cells longer than the water, to cover the ground at both ends. For 601
    // cells it is 603 long: columns 0 to 300 are at 2, the remaining 302 at 8.
    std::string shore;
    for (int i = 0; i < cells + 2; i++) shore += i < (cells + 2) / 2 ? '2' : '8';
    std::string text = R"({"zones":[{"rows":[[")" + std::string(cells + 2, 'g') + R"(","g)" + std::string(cells, 'o') +
                       R"(g"]],"hts":[")" + shore + R"(","2)" + std::string(cells, '0') + R"(8"]}]})";
    read_description(text);
    MAP_ZONE& z = world_map().zones[0];
    prepare_zone_heights(z);
    // Cuts the water out of the second row, leaving off the ground cell at each end, so index i of
    // the result is column i + 1 of the plan.
    return std::vector<float>(z.working_heights.begin() + (cells + 2) + 1,
                              z.working_heights.begin() + 2 * (cells + 2) - 1);
  };
  // 600 and 601 cells stand on either side of the size up to which water is levelled as one lake.
  std::vector<float> lake = long_lake(600);
  for (float h : lake) EXPECT_EQ(h, lake[0]);  // one level for all of it
  EXPECT_GT(lake[0], 2);
  EXPECT_LT(lake[0], 8);
  std::vector<float> sea = long_lake(601);
  EXPECT_EQ(sea.front(), 2);  // each cell from the shore near it
  EXPECT_EQ(sea.back(), 8);
  // Water cell 300 is column 301, so the shore in reach is columns 299 to 303: two at 2 and three
  // at 8, which makes 5.6.
  EXPECT_FLOAT_EQ(sea[300], (2 + 2 + 8 + 8 + 8) / 5.0f);  // the shore within two cells
}

// The underside rises with the square of the distance: 7 at the centre, 7 + 2 * (1/2)^2 = 7.5 at
// distance 1, 9 at the rim. Beyond the radius it is -1e30, lower than any terrace, so ground there
// never counts as hollow. The ledge at distance 3 is within the reach of 4 and stays at 0; the one
// at distance 6 rises to 5, one below its neighbour's 6.
TEST(ZoneHeights, FloatingPartUnderside) {
  std::string text = R"({"zones":[{"rows":[["ggg\u017egg\u017e"]],"hts":["1230560"],
      "float":{"x":0.5,"y":0.5,"r":2,"reach":4,"top":10,"rim":1,"middle":3}}]})";
  read_description(text);
  MAP_ZONE& z = world_map().zones[0];
  prepare_zone_heights(z);
  EXPECT_EQ(z.highest_height, 6);
  // Centre 10 - 3, then rising to the rim (10 - 1) at distance 2.
  EXPECT_EQ(z.underside_heights, std::vector<float>({7, 7.5f, 9, -1e30f, -1e30f, -1e30f, -1e30f}));
  // Within reach the ledge keeps its height as read; beyond, it rose.
  EXPECT_EQ(z.working_heights, std::vector<float>({1, 2, 3, 0, 5, 6, 5}));
}

}  // namespace
