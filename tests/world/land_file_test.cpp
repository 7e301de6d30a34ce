// Land files written by the maker, read through the recording back end:
// the layers created and uploaded, the kind rows and names, the material
// tables and which kinds blend, files cut short in every section, files
// whose headers or promises cannot be, and the flat and wide lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "allocation_watch.h"
#include "land_file_maker.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "terrain_fixture.h"
#include "world/land_file.h"
#include "world/scene_state.h"
#include "world/terrain_sync.h"
#include "zlib_zeros.h"

namespace y3d {
namespace {

using test::largest_allocation;
using test::watch_allocations;

class LandFile : public ::testing::Test {
 protected:
  void SetUp() override {
    use_renderer_tables(&recording_renderer_ops, nullptr);
    ASSERT_TRUE(open_renderer(nullptr));
    clear_terrain();
    terrain_test::reset_grid();
    clear_material_layers();
    apply_terrain_materials(nullptr, 0, nullptr, nullptr, nullptr);
    set_block_materials(0, nullptr, 0, nullptr);
  }
  void TearDown() override {
    clear_terrain();
    terrain_test::reset_grid();
    stop_renderer();
    use_renderer_tables(nullptr, nullptr);
  }

  bool load(const std::vector<uint8_t>& bytes, size_t length) {
    recording().calls.clear();
    return load_land_file(bytes.data(), length);
  }
  bool load(const LAND_BYTES& file) { return load(file.bytes, file.bytes.size()); }
  int calls_to(const char* operation) {
    int n = 0;
    for (const RECORDED_CALL& c : recording().calls) n += c.operation == operation;
    return n;
  }
};

// Four layers of 4 x 4 whose every byte tells layer and place apart.
LAND_SOURCE small_land() {
  LAND_SOURCE land;
  land.layer_size = 4;
  for (int l = 0; l < 4; l++) {
    std::vector<uint8_t> px(64);
    for (size_t i = 0; i < px.size(); i++) px[i] = (uint8_t)(l * 64 + i);
    land.layers.push_back(px);
  }
  land.kind_rows = {{'g', 0, 1}, {'w', 2, 2}, {'p', 16, 3}, {'C', 0, 1}};
  land.names = {{1, "stone"}, {2, "wood"}, {3, "stone"}};
  land.materials = {{0.5f, 0.1f, 0, 5}, {0, 0, 3, 4}};
  land.kind_materials['g'][0] = 1;
  land.kind_materials['C'][0] = 1;
  land.kind_materials['p'][1] = 2;
  land.kind_materials['p'][2] = 3;
  land.named[4] = 1;  // lane
  land.flat = {{1, 2, LAND_NONE}, {2, LAND_NONE, 0}};
  land.wide = {{0, 16, 32}};
  return land;
}

// The material picture as the frame driver builds it.
std::vector<uint8_t> material_picture() {
  std::vector<uint8_t> px((size_t)MATERIAL_PICTURE_WIDTH * MATERIAL_PICTURE_HEIGHT * 4, 0x55);
  build_material_picture(terrain_grid(), px.data());
  add_block_materials(px.data());
  return px;
}
const uint8_t* picture_pixel(const std::vector<uint8_t>& px, int column, int row) {
  return &px[((size_t)row * MATERIAL_PICTURE_WIDTH + column) * 4];
}

TEST_F(LandFile, LoadsLayersKindsNamesAndTablesAndTheKindsBlendAtOnce) {
  LAND_SOURCE land = small_land();
  LAND_BYTES file = write_land_file(land);
  int32_t generation = land_generation();
  ASSERT_TRUE(load(file));

  // Four spare layers after the file's, left for the lamp posts.
  EXPECT_EQ(recording().layer_size, 4);
  ASSERT_EQ(recording().layers.size(), 8u);
  for (int l = 0; l < 4; l++) EXPECT_EQ(recording().layers[l], land.layers[l]) << l;
  for (int l = 4; l < 8; l++) EXPECT_TRUE(recording().layers[l].empty()) << l;
  EXPECT_TRUE(land_loaded());
  EXPECT_EQ(land_generation(), generation + 1);
  EXPECT_EQ(terrain_layer_size(), 4);
  for (int i = 0; i < 4; i++) EXPECT_EQ(spare_layer(i), 4 + i);
  EXPECT_EQ(spare_layer(4), -1);
  EXPECT_EQ(spare_layer(-1), -1);

  const TERRAIN_GRID& g = terrain_grid();
  EXPECT_EQ(g.kinds['w'].layer, 2);
  EXPECT_EQ(g.kinds['w'].flags, 2);
  EXPECT_EQ(g.kinds['p'].layer, 3);
  EXPECT_EQ(g.kinds['p'].flags, 16);
  // The later of two equal names wins; block kinds take the new table.
  EXPECT_EQ(material_layer("stone"), 3);
  EXPECT_EQ(material_layer("wood"), 2);
  EXPECT_EQ(block_kind_for_name("wood:half").layer, 2);

  // The first land file blends: the flags follow the loaded flag.
  EXPECT_EQ(g.material_flags['g'], 1);
  EXPECT_EQ(g.material_flags['p'], 1);
  EXPECT_EQ(g.material_flags['C'], 0) << "C never blends";
  EXPECT_EQ(g.material_flags['w'], 0) << "no material";

  std::vector<uint8_t> px = material_picture();
  const uint8_t* p = picture_pixel(px, 'p', ROW_LETTERS);
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[1], 2);
  EXPECT_EQ(p[2], 3);
  EXPECT_EQ(picture_pixel(px, 1, ROW_KIND_LOOKS)[0], 3);
  EXPECT_EQ(picture_pixel(px, 1, ROW_SPECIAL)[0], 2) << "lane + 1";
  // Block layer 1: small layer 2 (+1); layer 2: wide picture 0 (+1).
  const uint8_t* stone = picture_pixel(px, 1, ROW_FLAT);
  EXPECT_EQ(stone[0] * 256 + stone[1], 3);
  EXPECT_EQ(stone[2], 0);
  EXPECT_EQ(stone[3], 255);
  EXPECT_EQ(picture_pixel(px, 2, ROW_FLAT)[2], 1);
  const uint8_t* wide = picture_pixel(px, 0, ROW_WIDE);
  EXPECT_EQ(wide[2], 16);
  EXPECT_EQ(wide[3], 32);
}

TEST_F(LandFile, HeadersThatCannotBeChangeNothing) {
  std::vector<uint8_t> good = write_land_file(small_land()).bytes;
  auto with = [&](size_t at, uint32_t v) {
    std::vector<uint8_t> b = good;
    for (int i = 0; i < 4; i++) b[at + i] = (uint8_t)(v >> (8 * i));
    return b;
  };
  struct CASE {
    const char* name;
    std::vector<uint8_t> bytes;
    size_t length;
  } cases[] = {
      {"seven bytes", good, 7},
      {"another magic", with(0, 0x4C44335A), good.size()},
      {"version 1", with(4, 1), good.size()},
      {"version 3", with(4, 3), good.size()},
      {"no layer size", good, 8},
      {"layer size 0", with(8, 0), good.size()},
      {"layer size 1025", with(8, 1025), good.size()},
      {"no layer count", good, 12},
      {"0 layers", with(12, 0), good.size()},
      {"2049 layers", with(12, 2049), good.size()},
  };
  for (const CASE& c : cases) {
    int32_t generation = land_generation();
    EXPECT_FALSE(load(c.bytes, c.length)) << c.name;
    EXPECT_EQ(land_generation(), generation) << c.name;
    EXPECT_EQ(calls_to("create_texture_array"), 0) << c.name;
  }
}

TEST_F(LandFile, AFileCutShortFailsAndKeepsWhatCameBeforeTheCut) {
  LAND_BYTES file = write_land_file(small_land());
  const size_t* at = file.starts;
  struct CUT {
    const char* where;
    size_t length;
    int rows;                         // kind rows applied
    bool names, materials, blocks;  // what else the cut file still set
  } cuts[] = {
      {"the 16 header bytes", at[SECTION_KIND_ROWS], 0, false, false, false},
      {"inside a kind row", at[SECTION_KIND_ROWS] + 4 + 6, 1, false, false, false},
      {"inside the names", at[SECTION_NAMES] + 4 + 3 + 5 + 1, 4, false, false, false},
      {"inside the material count", at[SECTION_MATERIALS] + 2, 4, true, false, false},
      {"inside the border line", at[SECTION_FLAT] - 1, 4, true, false, false},
      {"inside the flat list", at[SECTION_FLAT] + 7, 4, true, true, false},
      {"inside the wide list", at[SECTION_WIDE] + 9, 4, true, true, false},
      {"inside the pixel length", at[SECTION_PIXELS] + 3, 4, true, true, true},
      {"inside the pixels", at[SECTION_END] - 1, 4, true, true, true},
  };
  for (const CUT& c : cuts) {
    SetUp();
    set_material_layer("old", 9);
    int32_t generation = land_generation();
    EXPECT_FALSE(load(file.bytes, c.length)) << c.where;
    EXPECT_EQ(land_generation(), generation + 1) << c.where;
    EXPECT_EQ(calls_to("create_texture_array"), 1) << c.where;
    EXPECT_EQ(recording().layers.size(), 8u) << c.where;
    EXPECT_EQ(calls_to("upload_texture_layer"), 0) << c.where;
    EXPECT_FALSE(land_loaded()) << c.where;
    EXPECT_EQ(spare_layer(0), -1) << c.where;
    EXPECT_EQ(terrain_layer_size(), 0) << c.where;

    const TERRAIN_GRID& g = terrain_grid();
    int rows = (g.kinds['g'].layer == 1) + (g.kinds['w'].layer == 2) + (g.kinds['p'].layer == 3) + (g.kinds['C'].layer == 1);
    EXPECT_EQ(rows, c.rows) << c.where;
    // The name table is emptied even when the kind rows were cut.
    EXPECT_EQ(material_layer("old"), 0) << c.where;
    EXPECT_EQ(material_layer("wood") == 2, c.names) << c.where;
    EXPECT_EQ(kind_blends_materials('g'), c.materials) << c.where;
    EXPECT_EQ(g.material_flags['g'], 0) << c.where << ": nothing blends while no land is loaded";
    std::vector<uint8_t> px = material_picture();
    EXPECT_EQ(picture_pixel(px, 1, ROW_FLAT)[3], c.blocks ? 255 : 0) << c.where;
  }
}

TEST_F(LandFile, MaterialsAbsentMeanNoTablesYetTheFlatListIsRead) {
  ASSERT_TRUE(load(write_land_file(small_land())));
  ASSERT_TRUE(kind_blends_materials('g'));
  LAND_SOURCE bare = small_land();
  bare.materials.clear();
  LAND_BYTES file = write_land_file(bare);
  // The count alone: four bytes, then the flat list.
  EXPECT_EQ(file.starts[SECTION_FLAT] - file.starts[SECTION_MATERIALS], 4u);
  ASSERT_TRUE(load(file));
  EXPECT_FALSE(kind_blends_materials('g')) << "the earlier land's tables went";
  EXPECT_EQ(terrain_grid().material_flags['g'], 0);
  EXPECT_EQ(picture_pixel(material_picture(), 1, ROW_FLAT)[3], 255);
}

TEST_F(LandFile, MaterialCountsAndNumbersKeepTheirLimits) {
  LAND_SOURCE land = small_land();
  land.materials.assign(60, {0, 0, 7, 3});
  land.materials[47].texture_layer = 300;  // clamps to 255
  land.materials[46].texture_layer = std::numeric_limits<float>::quiet_NaN();
  land.kind_materials['g'][0] = 48;  // material 47: kept
  land.kind_materials['h'][0] = 50;  // beyond the 48 kept: none
  land.named[0] = 48;                // water: beyond the 48 kept
  land.named[1] = 47;
  land.named[2] = -7;
  LAND_BYTES file = write_land_file(land);
  // The 12 records beyond 48 are skipped, and the lists after them read.
  ASSERT_TRUE(load(file));
  EXPECT_TRUE(kind_blends_materials('g'));
  EXPECT_FALSE(kind_blends_materials('h'));
  std::vector<uint8_t> px = material_picture();
  EXPECT_EQ(picture_pixel(px, 'g', ROW_LETTERS)[0], 48);
  EXPECT_EQ(picture_pixel(px, 'h', ROW_LETTERS)[0], 0);
  EXPECT_EQ(picture_pixel(px, 47, ROW_KIND_LOOKS)[0], 255);
  EXPECT_EQ(picture_pixel(px, 46, ROW_KIND_LOOKS)[0], 0);
  EXPECT_EQ(picture_pixel(px, 45, ROW_KIND_LOOKS)[0], 7);
  EXPECT_EQ(picture_pixel(px, 48, ROW_KIND_LOOKS)[3], 0) << "no 49th material";
  const uint8_t* special = picture_pixel(px, 0, ROW_SPECIAL);
  EXPECT_EQ(special[0], 0) << "water 48 of 48 is none";
  EXPECT_EQ(special[1], 48);
  EXPECT_EQ(special[2], 0) << "a negative number is none";
  EXPECT_EQ(picture_pixel(px, 2, ROW_FLAT)[3], 255) << "the flat list after the skipped records";
}

TEST_F(LandFile, FlatAndWideListsConvert) {
  LAND_SOURCE land = small_land();
  land.flat = {{1024, 5, 0}, {7, LAND_NONE, LAND_NONE}, {8, 65534, 300}, {9, 3, 1}, {10, 3, 2}, {1023, 0, 0}};
  land.wide = {{500, 8, 400}, {2, 16, 16}};
  LAND_BYTES file = write_land_file(land);
  ASSERT_TRUE(load(file));
  std::vector<uint8_t> px = material_picture();
  auto flat = [&](int layer) { return picture_pixel(px, layer & 255, ROW_FLAT + (layer >> 8)); };
  EXPECT_EQ(flat(0)[3], 0) << "block layer 1024 does not wrap to 0";
  EXPECT_EQ(flat(7)[3], 255);
  EXPECT_EQ(flat(7)[0] * 256 + flat(7)[1], 0) << "0xFFFF is no small picture";
  EXPECT_EQ(flat(7)[2], 0);
  EXPECT_EQ(flat(8)[0] * 256 + flat(8)[1], 65535);
  EXPECT_EQ(flat(8)[2], 0) << "wide 300 is none";
  EXPECT_EQ(flat(9)[0] * 256 + flat(9)[1], 4);
  EXPECT_EQ(flat(9)[2], 2);
  EXPECT_EQ(flat(10)[2], 0) << "wide 2 of 2 is none";
  EXPECT_EQ(flat(1023)[3], 255);
  const uint8_t* w = picture_pixel(px, 0, ROW_WIDE);
  EXPECT_EQ(w[0] * 256 + w[1], 500);
  EXPECT_EQ(w[2], 8);
  EXPECT_EQ(w[3], 255) << "down 400 clamps";
  EXPECT_EQ(picture_pixel(px, 2, ROW_WIDE)[3], 0) << "only two wide pictures";
}

TEST_F(LandFile, PixelsThatCannotBeAreAFailedLoad) {
  LAND_BYTES file = write_land_file(small_land());
  size_t pixels = file.starts[SECTION_PIXELS];
  auto length_of = [&](const std::vector<uint8_t>& b) {
    return (uint32_t)b[pixels] | (uint32_t)b[pixels + 1] << 8 | (uint32_t)b[pixels + 2] << 16 | (uint32_t)b[pixels + 3] << 24;
  };
  // 2048 layers of 1024 x 1024 promised by a stream of a few dozen bytes:
  // 8 GiB that no stream of that size can hold, refused before allocating.
  std::vector<uint8_t> huge = file.bytes;
  huge[8] = 0, huge[9] = 4, huge[12] = 0, huge[13] = 8;
  bool watching = watch_allocations();
  EXPECT_FALSE(load(huge, huge.size()));
  if (watching) {
    EXPECT_LT(largest_allocation, 1u << 20);
  }
  EXPECT_EQ(calls_to("upload_texture_layer"), 0);

  // A stream with one byte changed does not inflate; a stated length past
  // the file's end is refused.
  std::vector<uint8_t> broken = file.bytes;
  broken[pixels + 4 + 10] ^= 0x40;
  EXPECT_FALSE(load(broken, broken.size()));
  std::vector<uint8_t> long_stated = file.bytes;
  uint32_t longer = length_of(file.bytes) + 1;
  for (int i = 0; i < 4; i++) long_stated[pixels + i] = (uint8_t)(longer >> (8 * i));
  EXPECT_FALSE(load(long_stated, long_stated.size()));
  EXPECT_EQ(calls_to("upload_texture_layer"), 0);
  EXPECT_FALSE(land_loaded());

  // Layers of one colour squeeze close to the limit and still load.
  LAND_SOURCE flat = small_land();
  flat.layer_size = 256;
  flat.layers.assign(4, std::vector<uint8_t>(256 * 256 * 4, 0));
  LAND_BYTES squeezed = write_land_file(flat);
  uint32_t stated = length_of(squeezed.bytes);
  EXPECT_GT(4.0 * 256 * 256 * 4 / stated, 500.0);
  EXPECT_TRUE(load(squeezed.bytes, squeezed.bytes.size()));
  EXPECT_EQ(calls_to("upload_texture_layer"), 4);
}

// The demo land's tables under a header claiming count layers of size, its
// pixels one stream: the start given, then zeros.
std::vector<uint8_t> claiming_land(uint32_t count, uint32_t size, const std::vector<uint8_t>& start) {
  LAND_BYTES demo = write_land_file(demo_land());
  std::vector<uint8_t> bytes(demo.bytes.begin(), demo.bytes.begin() + (ptrdiff_t)demo.starts[SECTION_PIXELS]);
  auto u32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) bytes[at + i] = (uint8_t)(v >> 8 * i);
  };
  u32(8, size);
  u32(12, count);
  std::vector<uint8_t> stream = test::zlib_zeros((uint64_t)count * size * size * 4 - start.size(), start);
  bytes.resize(bytes.size() + 4);
  u32(bytes.size() - 4, (uint32_t)stream.size());
  bytes.insert(bytes.end(), stream.begin(), stream.end());
  return bytes;
}

TEST_F(LandFile, LayersPastWhatTheTerrainTakesAreNeitherKeptNorInflated) {
  bool watching = watch_allocations();
  // The back end counts calls without copying a layer: the layers are
  // hundreds of megabytes.
  struct UNKEPT {
    UNKEPT() { recording().keep_vertices = false; }
    ~UNKEPT() { recording().keep_vertices = true; }
  } unkept;
  // Files of a few megabytes claiming gigabytes of layers give the terrain
  // their first ones, as many as LAND_PIXELS_MOST holds (64 of 1024 by 1024,
  // 1024 of 256 by 256), and the stream is read that far: the checksum at
  // its end, broken here, is not read. A file within the bound is read
  // whole, its checksum with it.
  std::vector<uint8_t> red(1024 * 1024 * 4);
  for (size_t i = 0; i < red.size(); i += 4) red[i] = 204, red[i + 3] = 255;
  const uint32_t per_1024 = (uint32_t)(LAND_PIXELS_MOST >> 22), per_256 = (uint32_t)(LAND_PIXELS_MOST >> 18);
  struct CASE {
    uint32_t count, size, kept;
    const std::vector<uint8_t>& first;
    bool checksum_broken, loads;
  } cases[] = {{400, 1024, per_1024, red, true, true},
               {per_256 + 1, 256, per_256, {}, true, true},
               {2048, 64, 2048, {}, false, true},
               {2048, 64, 2048, {}, true, false}};
  for (const CASE& c : cases) {
    std::vector<uint8_t> file = claiming_land(c.count, c.size, c.first);
    if (c.checksum_broken) file.back() ^= 1;
    terrain_grid().glow.clear();
    const long calls = recording().calls_made;
    largest_allocation = 0;
    ASSERT_EQ(load(file, file.size()), c.loads) << c.count << " of " << c.size;
    EXPECT_EQ(land_loaded(), c.loads);
    if (watching) {
      EXPECT_LE(largest_allocation, (size_t)c.kept * c.size * c.size * 4) << c.count << " of " << c.size;
      EXPECT_LE(largest_allocation, LAND_PIXELS_MOST);
    }
    // The texture array is made for the layers kept and the four spare ones
    // after them, and every kept layer is uploaded.
    EXPECT_EQ(recording().layer_size, (int)c.size);
    EXPECT_EQ(recording().layers.size(), (size_t)c.kept + 4) << c.count << " of " << c.size;
    if (!c.loads) continue;
    EXPECT_EQ(recording().calls_made - calls, (long)c.kept + 1);
    EXPECT_EQ(spare_layer(0), (int32_t)c.kept);
    EXPECT_TRUE(kind_blends_materials('g')) << "the demo's tables came through";
    if (!c.first.empty()) {
      // The first layer's colour: the layers kept are the file's first.
      ASSERT_GE(terrain_grid().glow.size(), 3u);
      EXPECT_FLOAT_EQ(terrain_grid().glow[0], 0.8f);
      EXPECT_FLOAT_EQ(terrain_grid().glow[1], 0.0f);
    }
  }
}

TEST_F(LandFile, ASecondLandReplacesTheFirst) {
  LAND_SOURCE first = small_land();
  ASSERT_TRUE(load(write_land_file(first)));
  LAND_SOURCE second = small_land();
  second.layer_size = 2;
  second.layers.assign(6, std::vector<uint8_t>(16, 9));
  second.names = {{5, "glass"}};
  second.kind_materials['g'][0] = 0;
  int32_t generation = land_generation();
  LAND_BYTES file = write_land_file(second);
  ASSERT_TRUE(load(file));
  EXPECT_EQ(land_generation(), generation + 1);
  EXPECT_EQ(terrain_layer_size(), 2);
  EXPECT_EQ(spare_layer(0), 6);
  EXPECT_EQ(material_layer("stone"), 0);
  EXPECT_EQ(material_layer("glass"), 5);
  EXPECT_EQ(terrain_grid().material_flags['g'], 0);
  EXPECT_EQ(terrain_grid().material_flags['p'], 1);
}

}  // namespace
}  // namespace y3d
