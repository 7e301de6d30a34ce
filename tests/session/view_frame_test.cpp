/*
 * Checks that a view sent as a binary frame leaves the same world store as the same view sent as
 * JSON text, and that broken frames leave it untouched. FRAME builds the bytes, apply() hands them
 * to read_view_frame, and snapshot() collects the store's state for comparison. The store is
 * global, so it is reset before each test and between two views that are compared. The reader
 * answers 1 for a view applied, 0 for input that is no view frame and 4 for a frame that is
 * damaged.
 */
#include "session/world_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace y3d;

namespace {

// Builds a view frame: the head, its padding, then blocks.
struct FRAME {
  // The first eight bytes are 1, 4, the number of blocks, a zero, and the head's length with the
  // low byte first. The JSON head follows, and each part is filled up to a multiple of four.
  std::vector<uint8_t> bytes;
  int count = 0;

  explicit FRAME(const std::string& head, int declared_blocks = -1) {
    bytes = {1, 4, 0, 0};
    // The length is that of the head without its padding, so the reader has to work out the
    // padding itself.
    put32((uint32_t)head.size());
    bytes.insert(bytes.end(), head.begin(), head.end());
    pad();
    count = declared_blocks;
  }
  void put32(uint32_t v) {
    for (int i = 0; i < 4; i++) bytes.push_back((uint8_t)(v >> (8 * i)));
  }
  // The filler isn't zero, so padding that is mistaken for data shows up in the result.
  void pad() {
    while (bytes.size() % 4) bytes.push_back(0xEE);
  }
  // Writes a block of 16-bit numbers. The count is in elements, not bytes, and -1 goes out as FF
  // FF.
  void list(uint8_t id, const std::vector<int16_t>& values) {
    bytes.insert(bytes.end(), {id, 2, 0, 0});
    put32((uint32_t)values.size());
    for (int16_t v : values) bytes.insert(bytes.end(), {(uint8_t)v, (uint8_t)((uint16_t)v >> 8)});
    pad();
  }
  // With type 1 each character is a cell. With type 2 two characters make one element, so ten
  // characters are counted as five.
  void grid(uint8_t id, const std::string& cells, uint8_t type = 1) {
    bytes.insert(bytes.end(), {id, type, 0, 0});
    put32((uint32_t)(type == 1 ? cells.size() : cells.size() / 2));
    bytes.insert(bytes.end(), cells.begin(), cells.end());
    pad();
  }
  // The number of blocks is set only here, which lets a test declare more blocks than it has
  // added.
  int apply(int blocks) {
    bytes[2] = (uint8_t)blocks;
    return read_view_frame(bytes.data(), bytes.size());
  }
};

int text_view(const std::string& text) { return on_view_message(text.data(), text.size()); }

struct SNAPSHOT {
  uint32_t hash;
  int radius;
  std::vector<uint8_t> rows;
  std::vector<int16_t> heights;
  size_t blocks, sharp, solid, props;
  bool operator==(const SNAPSHOT&) const = default;
};

// The values must stand in the order of SNAPSHOT's fields, because they are assigned by position.
SNAPSHOT snapshot() {
  return {world_store_hash(), view_radius(), view_rows(), view_heights(), block_count(), sharp_count(),
          solid_count(), prop_count()};
}

struct ViewFrameTest : ::testing::Test {
  void SetUp() override { reset_world_store(); }
};

const char* head = R"({"t":"mini","vseq":9,"blockview":true,"at":[5,6,7],"zone_id":"z","radius":1,"kinds":["a:full","b:slab"]})";

TEST_F(ViewFrameTest, AFrameAndATextThatSayTheSameLeaveTheSameStore) {
  ASSERT_EQ(text_view(R"({"t":"mini","vseq":9,"blockview":true,"at":[5,6,7],"zone_id":"z","radius":1,
    "kinds":["a:full","b:slab"],"blocks":[1,2,3,0,-1,-1,0,1],"sharp":[0,1],"solid":[1,1],
    "rows":["abc","def","ghi"],"heights":["hhh","ijk","0~h"],"props":[{"k":"p","dx":1}]})"), 1);
  SNAPSHOT from_text = snapshot();
  reset_world_store();
  std::string h = head;
  // Inserting at size - 1 puts the new member before the closing brace, so the head stays valid
  // JSON.
  h.insert(h.size() - 1, R"(,"props":[{"k":"p","dx":1}])");
  FRAME f(h);
  f.list(1, {1, 2, 3, 0, -1, -1, 0, 1});
  f.list(2, {0, 1});
  f.list(3, {1, 1});
  // Nine cells in a row stand for the text's three rows of three.
  f.grid(11, "abcdefghi");
  f.grid(12, "hhhijk0~h");
  ASSERT_EQ(f.apply(5), 1);
  EXPECT_EQ(snapshot(), from_text);
  EXPECT_NE(from_text.hash, 0u);
}

TEST_F(ViewFrameTest, HeadAloneAppliesAsTheTextWould) {
  FRAME f(head);
  ASSERT_EQ(f.apply(0), 1);
  SNAPSHOT a = snapshot();
  reset_world_store();
  ASSERT_EQ(text_view(head), 1);
  EXPECT_EQ(snapshot(), a);
}

TEST_F(ViewFrameTest, BlocksWinOverHeadMembersButHeadGridsWin) {
  std::string h = head;
  h.insert(h.size() - 1, R"(,"blocks":[9,9,9,0],"rows":["xyz"])");
  FRAME f(h);
  f.list(1, {-1, 0, 0, 1});      // replaces the head's "blocks"
  f.grid(11, "abcdefghi");        // the head's own "rows" is found first
  f.list(2, {0, 0});
  ASSERT_EQ(f.apply(3), 1);
  ASSERT_EQ(block_count(), 1u);
  BLOCK b;
  copy_blocks(&b, 1);
  // Positions are relative to the view's centre: "at" has x = 5, and 5 - 1 is 4.
  EXPECT_EQ(b.x, 4);  // 0xFFFF reads as -1
  EXPECT_STREQ(block_kind_name(b.kind), "b:slab");
  EXPECT_EQ(view_rows()[0], 'x');
  // The head gives one row, "xyz", so the cells from index 3 on stay 0 and aren't filled from the
  // block.
  EXPECT_EQ(view_rows()[3], 0);
}

TEST_F(ViewFrameTest, GridsAreTheLargestSquare) {
  FRAME f(head);
  f.grid(11, "abcdefghiX");  // N = 10: three rows of three, the last byte unused
  f.grid(12, "hhhhhhhhhh", 2);  // 16-bit elements: skipped by their size
  ASSERT_EQ(f.apply(2), 1);
  EXPECT_EQ(view_rows(), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'}));
  // The heights still have nine cells for a radius of 1, all 0, since the skipped block left
  // nothing in them.
  EXPECT_EQ(view_heights(), std::vector<int16_t>(9, 0));
}

TEST_F(ViewFrameTest, BrokenFramesChangeNothing) {
  ASSERT_EQ(text_view(head), 1);
  SNAPSHOT before = snapshot();
  uint32_t g = view_generation();

  FRAME missing(head);
  missing.list(1, {1, 1, 1, 0});
  EXPECT_EQ(missing.apply(2), 4);  // two blocks counted, one present

  FRAME past_end(head);
  past_end.list(1, {1, 1, 1, 0});
  // Takes away the last two of the list's eight numbers, while its count still says eight.
  past_end.bytes.resize(past_end.bytes.size() - 4);
  EXPECT_EQ(past_end.apply(1), 4);

  // Element counts that only 64-bit arithmetic sees through.
  for (uint32_t n : {0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu}) {
    // In 32 bits, 0x80000000 elements of two bytes come to 0 bytes and would pass for an empty
    // list.
    FRAME huge(head);
    huge.bytes.insert(huge.bytes.end(), {1, 2, 0, 0});
    huge.put32(n);
    EXPECT_EQ(huge.apply(1), 4) << n;
  }
  FRAME long_head(head);
  long_head.bytes[4] = long_head.bytes[5] = long_head.bytes[6] = long_head.bytes[7] = 0xFF;
  EXPECT_EQ(long_head.apply(0), 4);

  FRAME bad_json("{\"t\":");
  EXPECT_EQ(bad_json.apply(0), 4);
  EXPECT_EQ(snapshot(), before);
  // The generation is compared as well, since a snapshot alone wouldn't show that the same view
  // had been applied again.
  EXPECT_EQ(view_generation(), g);

  std::vector<std::vector<uint8_t>> not_frames = {{}, {1}, {2, 4, 0, 0, 0, 0, 0, 0}, {1, 3, 0, 0, 0, 0, 0, 0}};
  for (auto& b : not_frames) EXPECT_EQ(read_view_frame(b.data(), b.size()), 0);
  // The first two bytes mark this as a frame, so being shorter than the eight leading bytes makes
  // it damaged and not foreign.
  std::vector<uint8_t> short_frame = {1, 4, 0, 0, 0};
  EXPECT_EQ(read_view_frame(short_frame.data(), short_frame.size()), 4);
  FRAME not_mini(R"({"t":"text"})");
  EXPECT_EQ(not_mini.apply(0), 0);
}

TEST_F(ViewFrameTest, AShortHeadIsPaddedToFourBytes) {
  // A 5-byte head is followed by 3 bytes of padding before the first block.
  std::vector<uint8_t> frame = {1, 4, 1, 0, 5, 0, 0, 0};
  std::string h = "[1,2]";
  frame.insert(frame.end(), h.begin(), h.end());
  frame.insert(frame.end(), {0, 0, 0});
  frame.insert(frame.end(), {1, 2, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(read_view_frame(frame.data(), frame.size()), 0);  // read through; the head is no mini view
  // The whole frame is 8 + 5 + 3 + 8 = 24 bytes. Without the last one the block's count is
  // incomplete, and the damage is reported before the kind of head matters.
  frame.resize(frame.size() - 1);
  EXPECT_EQ(read_view_frame(frame.data(), frame.size()), 4);
}

}  // namespace
