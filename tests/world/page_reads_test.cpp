// Pages read for their pixels as a player enters (the zone props' data
// files, the fittings, the sheets and data of a person's look) through the
// frame's share and the pack's total, as every page is: frames of entering
// run as the program runs them, on the recording back end. The round's pack
// of 4,096 pages of 8192 by 8192 unpacks no page on the frame's thread and
// no more than its total; a pack of ordinary pages gives the same data and
// look, a few frames later, as a small one gives at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "allocation_watch.h"
#include "huge_pages.h"
#include "body_fitting.h"
#include "look_data_maker.h"
#include "pack_memory.h"
#include "picture_pack_maker.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "session/sheet.h"
#include "session/world_store.h"
#include "world/decor_scatter.h"
#include "world/fittings.h"
#include "world/frame_sprites.h"
#include "world/land_file.h"
#include "world/looks.h"
#include "world/picture_pack.h"
#include "world/scene_state.h"
#include "world/zone_props.h"
#include "zlib_zeros.h"

namespace y3d {
namespace {

std::vector<uint8_t> text_bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

using test::body_fitting;

NAMED_PICTURE filled(const std::string& name, uint32_t w, uint32_t h, uint32_t y0, uint32_t y1, uint8_t r, uint8_t g,
                     uint8_t b) {
  NAMED_PICTURE p{name, w, h, std::vector<uint8_t>((size_t)w * h * 4, 0)};
  for (uint32_t y = y0; y <= y1 && y < h; y++)
    for (uint32_t x = 0; x < w; x++) {
      uint8_t* q = &p.rgba[((size_t)y * w + x) * 4];
      q[0] = r, q[1] = g, q[2] = b, q[3] = 255;
    }
  return p;
}

// What entering reads for its pixels: the three data files of the props,
// the fittings of a body and the reference, wear and hair sheets, a held
// sword's icon and hand points; and one decor picture to grow.
std::vector<NAMED_PICTURE> entry_pictures() {
  std::string hands = "{\"sword\": [";
  for (int d = 0; d < 8; d++) hands += std::string(d ? "," : "") + "[0, 8, 8, 0]";
  hands += "]}";
  return {payload_picture("data/boxes", text_bytes("decor/well 4 6 20 30\n")),
          payload_picture("data/objects8", text_bytes(R"({"cart8":{"tall":2}})")),
          payload_picture("data/decor_rules", text_bytes(R"({"rules":{"m":[[0.5,[["grass",1,0,1]]]]}})")),
          payload_picture("data/weap_hands", text_bytes(hands)),
          payload_picture("data/fits/humans_neutral", body_fitting()),
          payload_picture("data/fits/human_male", body_fitting()),
          filled("sheets/wear_plate", 128, 16, 5, 9, 200, 10, 10),
          filled("sheets/wear_greaves", 128, 16, 10, 13, 10, 200, 10),
          filled("sheets/hair2_short", 128, 16, 0, 3, 128, 128, 128),
          filled("gear_Sword", 2, 4, 0, 3, 10, 10, 200),
          filled("decor/grass", 12, 12, 0, 11, 30, 160, 30)};
}

APPEARANCE knight() {
  APPEARANCE look;
  look.outfit = "Knight", look.skin = "#c08060", look.eyes = "#2040ff", look.hair = "#603010", look.wi = "Sword";
  return look;
}

// Each picture alone at the top left of a page of side by side, as a pack
// of large pages has it: a stream of the picture's rows, then zeros.
std::vector<uint8_t> pages_of(const std::vector<NAMED_PICTURE>& pictures, uint32_t side) {
  PACK_SOURCE s;
  for (const NAMED_PICTURE& p : pictures) {
    const uint32_t page_side = p.name == "decor/grass" ? 64 : side;
    std::vector<uint8_t> rows((size_t)p.height * page_side * 4, 0);
    for (uint32_t y = 0; y < p.height; y++)
      std::memcpy(&rows[(size_t)y * page_side * 4], &p.rgba[(size_t)y * p.width * 4], (size_t)p.width * 4);
    s.pages.push_back(PACK_PAGE{page_side, page_side, 1,
                                test::zlib_zeros((uint64_t)page_side * page_side * 4 - rows.size(), rows), true, 0});
    s.entries.push_back(
        {p.name, (uint16_t)(s.pages.size() - 1), 0, 0, (uint16_t)p.width, (uint16_t)p.height, 0});
  }
  return write_picture_pack(s).bytes;
}

class PageReads : public ::testing::Test {
 protected:
  PACK_MEMORY memory;
  double now = 1;
  void SetUp() override {
    use_renderer_tables(&recording_renderer_ops, nullptr);
    ASSERT_TRUE(open_renderer(nullptr));
    reset_world_store();
    reset_sheet();
    reset_zone_props(true);
    clear_look_cache();
    // No land, as at the start of a run.
    const uint8_t no_land[16] = {'Y', '3', 'D', 'L', 2, 0, 0, 0, 8, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_FALSE(load_land_file(no_land, sizeof no_land));
    // A meadow of 'm' around the player.
    std::string rows, heights;
    for (int i = 0; i < 7; i++) {
      rows += std::string(i ? "," : "") + "\"mmmmmmm\"";
      heights += std::string(i ? "," : "") + "\"0000000\"";
    }
    std::string view = R"({"t":"mini","blockview":true,"vseq":1,"at":[0,0,0],"zone_id":"vale","radius":3,"rows":[)" +
                       rows + "],\"heights\":[" + heights + R"(],"props":[]})";
    ASSERT_NE(on_view_message(view.data(), view.size()), 4);
  }
  void TearDown() override {
    test::large_from = SIZE_MAX;
    clear_look_cache();
    close_picture_pack();
    reset_zone_props(true);
    reset_world_store();
    stop_renderer();
    use_renderer_tables(nullptr, nullptr);
  }
  bool open(std::vector<uint8_t> bytes) {
    memory.bytes = std::move(bytes);
    return open_picture_pack(read_pack_memory, &memory);
  }
  // One frame of entering as the program runs it: the session tick places
  // the props and composes a look, then the frame begins with the pack's turn.
  PICTURE_ID enter_frame() {
    begin_world_sprites();
    place_zone_props(0, false, 0, 0, 0, now += 0.016);
    PICTURE_ID look = compose_figure_look("human_male", 0, knight());
    picture_pack_frame();
    return look;
  }
};

TEST_F(PageReads, EnteringWithManyHugePagesUnpacksNoneOnTheFramesThread) {
  const bool watching = test::watch_large_allocations(FRAME_UNPACK_SHARE + 1);
  std::vector<std::string> names;
  for (const NAMED_PICTURE& p : entry_pictures()) names.push_back(p.name);
  ASSERT_TRUE(open(test::many_huge_pages(names)));
  uint64_t most_in_a_frame = 0;
  int frames = 0;
  // Frames until nothing waits for three in a row, or a minute has passed.
  int quiet = 0;
  for (auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       quiet < 3 && std::chrono::steady_clock::now() < give_up; frames++) {
    const uint64_t before = picture_pack_work().unpacked_here;
    enter_frame();
    most_in_a_frame = std::max(most_in_a_frame, picture_pack_work().unpacked_here - before);
    quiet = picture_pack_work().waiting == 0 ? quiet + 1 : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const PICTURE_PACK_WORK work = picture_pack_work();
  EXPECT_EQ(work.waiting, 0);
  EXPECT_LE(most_in_a_frame, FRAME_UNPACK_SHARE) << "the frame's thread unpacked past its share";
  EXPECT_LE(work.admitted, PACK_UNPACKED_MOST);
  if (watching) {
    EXPECT_EQ(test::large_here.load(), 0) << "blocks past the frame's share allocated on the frame's thread";
    EXPECT_LE(test::large_bytes.load(), PACK_UNPACKED_MOST) << "the pack unpacked past its total";
  }
  RecordProperty("frames", frames);
}

TEST_F(PageReads, DataAndLooksOnPagesUnpackedApartComeAsFromASmallPack) {
  // At once, from a pack of small pages.
  PACK_MEMORY small;
  small.bytes = write_picture_pack(lay_out_pictures(entry_pictures(), 512, 1, 512)).bytes;
  ASSERT_TRUE(open_picture_pack(read_pack_memory, &small));
  load_prop_data();  // as the first frame in the world does
  const PICTURE_ID at_once = enter_frame();
  ASSERT_GE(at_once, 0);
  const std::vector<uint8_t> expected = recording().pictures[(size_t)at_once].rgba;
  ASSERT_FALSE(decor_sprites().empty());
  const size_t decor = decor_sprites().size();
  close_picture_pack();
  clear_look_cache();
  reset_zone_props(true);
  read_prop_boxes(nullptr, 0);
  read_prop_talls(nullptr, 0);
  read_decor_rules(nullptr, 0);

  // Each on a page of 2048 by 2048, a frame's share: one page a frame is
  // unpacked on the frame's thread, the rest apart.
  ASSERT_TRUE(open(pages_of(entry_pictures(), 2048)));
  load_prop_data();
  PICTURE_ID look = -1;
  std::vector<PICTURE_ID> looks;
  uint64_t most_in_a_frame = 0;
  for (auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       std::chrono::steady_clock::now() < give_up;) {
    const uint64_t before = picture_pack_work().unpacked_here;
    look = enter_frame();
    most_in_a_frame = std::max(most_in_a_frame, picture_pack_work().unpacked_here - before);
    looks.push_back(look);
    if (look >= 0 && picture_pack_work().waiting == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_LE(most_in_a_frame, FRAME_UNPACK_SHARE);
  ASSERT_GE(look, 0) << "the look was never composed";
  EXPECT_LT(looks.front(), 0) << "every page came in the first frame";
  EXPECT_EQ(recording().pictures[(size_t)look].rgba, expected) << "the look differs from the one composed at once";
  EXPECT_EQ(compose_figure_look("human_male", 0, knight()), look) << "the look is kept once composed";
  int32_t box[4];
  ASSERT_TRUE(prop_box("decor/well", box));
  EXPECT_EQ(std::vector<int32_t>(box, box + 4), (std::vector<int32_t>{4, 6, 20, 30}));
  EXPECT_EQ(prop_tall("cart8"), 2);
  ASSERT_NE(decor_rules_of('m'), nullptr);
  EXPECT_EQ(decor_sprites().size(), decor) << "the decor grew as its rules came";
  EXPECT_TRUE(load_fitting("human_male").valid);
  RecordProperty("frames", (int)looks.size());
}

}  // namespace
}  // namespace y3d
