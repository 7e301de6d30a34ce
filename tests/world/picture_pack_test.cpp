// Picture packs written by the maker, read from memory through the
// recording back end: which packs open (and in how many reads), look-ups
// by name, tiles and parts, pages loaded once and only on use, pages that
// fail to unpack, compressed pages (an ASTC page the back end refuses is
// decoded here), pixels and payloads, and promises no file can keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "allocation_watch.h"
#include "picture_pack_maker.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "world/picture_pack.h"
#include "world/scene_state.h"
#include "zlib_zeros.h"

namespace y3d {
namespace {

struct MEMORY {
  std::vector<uint8_t> bytes;
  int reads = 0;
};

bool read_memory(void* argument, uint64_t offset, uint8_t* to, uint32_t length) {
  MEMORY* m = static_cast<MEMORY*>(argument);
  m->reads++;
  if (offset > m->bytes.size() || length > m->bytes.size() - offset) return false;
  std::memcpy(to, m->bytes.data() + offset, length);
  return true;
}

// A page of one colour, or of a gradient that tells its pixels apart.
PACK_PAGE rgba_page(uint32_t w, uint32_t h, uint32_t format) {
  PACK_PAGE p;
  p.width = w, p.height = h, p.format = format;
  for (uint32_t y = 0; y < h; y++)
    for (uint32_t x = 0; x < w; x++) p.data.insert(p.data.end(), {(uint8_t)x, (uint8_t)y, (uint8_t)format, 255});
  return p;
}

// An ASTC block of one colour: a void extent with the LDR flag.
void astc_void_extent(uint16_t r, uint16_t g, uint16_t b, uint16_t a, uint8_t* out) {
  std::memset(out, 0xFF, 16);
  out[0] = 0xFC;
  out[1] = 0xFD;  // bit 9 clear: LDR
  for (int i = 0; i < 4; i++) {
    uint16_t v = i == 0 ? r : i == 1 ? g : i == 2 ? b : a;
    out[8 + 2 * i] = (uint8_t)v, out[9 + 2 * i] = (uint8_t)(v >> 8);
  }
}

// Pages: 0 gradient (zlib), 1 raw, 2 BC7, 3 ASTC, 4..9 the tiles of "big"
// (10 x 7 in tiles of 4 x 4: three across, two down).
PACK_SOURCE sample_pack() {
  PACK_SOURCE s;
  s.pages.push_back(rgba_page(16, 8, 1));
  s.pages.push_back(rgba_page(4, 4, 0));
  PACK_PAGE bc7{8, 8, 2, std::vector<uint8_t>(64), false, 0};
  for (int i = 0; i < 4; i++) bc7_solid_block(255, 1, 255, 255, bc7.data.data() + 16 * i);
  s.pages.push_back(bc7);
  PACK_PAGE astc{8, 4, 3, std::vector<uint8_t>(32), false, 0};
  astc_void_extent(0xFFFF, 0x8000, 0x00FF, 0xFFFF, astc.data.data());
  astc_void_extent(0x1000, 0x2000, 0x3000, 0x8000, astc.data.data() + 16);
  s.pages.push_back(astc);
  for (uint32_t r = 0; r < 2; r++)
    for (uint32_t c = 0; c < 3; c++) s.pages.push_back(rgba_page(4, r == 1 ? 3 : 4, 1));
  s.entries = {
      {"ab", 0, 2, 1, 4, 2, 0},   {"a", 0, 0, 0, 16, 8, 0}, {"abc", 0, 8, 4, 8, 4, 0},
      {"raw", 1, 0, 0, 4, 4, 0},  {"bc7", 2, 0, 0, 8, 8, 0}, {"astc", 3, 0, 0, 8, 4, 0},
      {"big", PACK_TILED, 4, 4, 10, 7, 4},
  };
  return s;
}

class PicturePack : public ::testing::Test {
 protected:
  MEMORY memory;
  void SetUp() override {
    use_renderer_tables(&recording_renderer_ops, nullptr);
    ASSERT_TRUE(open_renderer(nullptr));
  }
  void TearDown() override {
    close_picture_pack();
    stop_renderer();
    use_renderer_tables(nullptr, nullptr);
  }
  bool open(const std::vector<uint8_t>& bytes) {
    memory = MEMORY{bytes, 0};
    return open_picture_pack(read_memory, &memory);
  }
  static int created() {
    int n = 0;
    for (const RECORDED_CALL& c : recording().calls) n += c.operation == "create_picture";
    return n;
  }
};

TEST_F(PicturePack, OnlySoundPacksOpenAndAGoodOneInThreeReads) {
  ASSERT_TRUE(open(write_picture_pack(sample_pack()).bytes));
  EXPECT_EQ(memory.reads, 3);
  EXPECT_EQ(picture_count(), 7);
  EXPECT_EQ(created(), 0) << "no page is loaded before a look-up";

  auto u32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = (uint8_t)(v >> 8 * i);
  };
  const size_t pages_at = 20;
  struct CASE {
    const char* what;
    std::function<void(PACK_SOURCE&)> source;
    std::function<void(std::vector<uint8_t>&)> bytes;
    bool opens;
  };
  const CASE cases[] = {
      {"version 2", nullptr, [&](auto& b) { u32(b, 4, 2); }, false},
      {"magic", nullptr, [&](auto& b) { b[0] = 'X'; }, false},
      {"no pages", nullptr, [&](auto& b) { u32(b, 8, 0); }, false},
      {"4097 pages", nullptr, [&](auto& b) { u32(b, 8, 4097); }, false},
      {"names 64 MiB and a byte", nullptr, [&](auto& b) { u32(b, 16, (64u << 20) + 1); }, false},
      {"over a million pictures", nullptr, [&](auto& b) { u32(b, 12, 1000001); }, false},
      {"tables cut short", nullptr, [&](auto& b) { b.resize(60); }, false},
      {"format 4", nullptr, [&](auto& b) { u32(b, pages_at + 8, 4); }, false},
      {"stored size 0", nullptr, [&](auto& b) { u32(b, pages_at + 12, 0); }, false},
      {"width 16385", nullptr, [&](auto& b) { u32(b, pages_at, 16385); }, false},
      {"BC7 page 6 wide", [](auto& s) { s.pages[2].width = 6; }, nullptr, false},
      {"picture off its page", [](auto& s) { s.entries[1].width = 17; }, nullptr, false},
      {"picture on no page", [](auto& s) { s.entries[1].page = 99; }, nullptr, false},
      {"tile page 4 wider", [](auto& s) { s.pages[6] = rgba_page(6, 4, 1); }, nullptr, false},
      {"tile page 3 wider", [](auto& s) { s.pages[6] = rgba_page(5, 4, 1); }, nullptr, true},
      {"tile page narrower", [](auto& s) { s.pages[6] = rgba_page(1, 4, 1); }, nullptr, false},
      {"tiles past the pages", [](auto& s) { s.entries[6].first = 5; }, nullptr, false},
      {"tile of width 0", [](auto& s) { s.entries[6].x = 0; }, nullptr, false},
      {"name past the blob",
       nullptr,
       [&](auto& b) { u32(b, pages_at + 24 * 10, 1000); },
       false},
      {"last name byte not 0", nullptr,
       [&](auto& b) { b[pages_at + 24 * 10 + 16 * 7 + (b[16] | b[17] << 8) - 1] = 'x'; }, false},
  };
  for (const CASE& c : cases) {
    PACK_SOURCE s = sample_pack();
    if (c.source) c.source(s);
    std::vector<uint8_t> bytes = write_picture_pack(s).bytes;
    if (c.bytes) c.bytes(bytes);
    EXPECT_EQ(open(bytes), c.opens) << c.what;
    EXPECT_EQ(picture_count(), c.opens ? 7 : 0) << c.what;
    PICTURE_REF ref;
    EXPECT_EQ(find_picture("raw", &ref), c.opens ? 1 : 0) << c.what;
  }

  // No pictures: a blob of one zero byte opens, an empty blob does not.
  PACK_SOURCE empty;
  empty.pages.push_back(rgba_page(4, 4, 0));
  std::vector<uint8_t> bytes = write_picture_pack(empty).bytes;
  EXPECT_TRUE(open(bytes));
  EXPECT_EQ(picture_count(), 0);
  u32(bytes, 16, 0);
  EXPECT_FALSE(open(bytes));
}

TEST_F(PicturePack, LookUpsFindNamesRectanglesTilesAndPartsLoadingEachPageOnce) {
  ASSERT_TRUE(open(write_picture_pack(sample_pack()).bytes));
  PICTURE_REF a, ab, abc, again;
  // Names that begin one another are told apart.
  ASSERT_EQ(find_picture("a", &a), 1);
  ASSERT_EQ(find_picture("ab", &ab), 1);
  ASSERT_EQ(find_picture("abc", &abc), 1);
  EXPECT_EQ(find_picture("abcd", &again), 0);
  EXPECT_EQ(find_picture("", &again), 0);
  EXPECT_EQ(find_picture(nullptr, &again), 0);
  EXPECT_EQ(a.picture, ab.picture);
  EXPECT_EQ(created(), 1) << "one page, loaded once";
  EXPECT_FLOAT_EQ(ab.rect[0], 2.0f / 16); EXPECT_FLOAT_EQ(ab.rect[1], 1.0f / 8);
  EXPECT_FLOAT_EQ(ab.rect[2], 6.0f / 16); EXPECT_FLOAT_EQ(ab.rect[3], 3.0f / 8);
  EXPECT_EQ(ab.size[0], 4); EXPECT_EQ(ab.size[1], 2);
  // The page reached the back end as it was packed.
  const RECORDED_PICTURE& page = recording().pictures[a.picture];
  ASSERT_EQ(page.width, 16);
  EXPECT_EQ(page.rgba[(5 * 16 + 9) * 4], 9);
  EXPECT_EQ(page.rgba[(5 * 16 + 9) * 4 + 1], 5);

  // A part of a picture on a page.
  ASSERT_TRUE(find_picture_part("abc", 2, 1, 3, 2, &again));
  EXPECT_FLOAT_EQ(again.rect[0], 10.0f / 16); EXPECT_FLOAT_EQ(again.rect[3], 7.0f / 8);
  EXPECT_FALSE(find_picture_part("abc", 6, 0, 3, 1, &again)) << "past the right edge";
  EXPECT_FALSE(find_picture_part("abc", -1, 0, 1, 1, &again));
  EXPECT_FALSE(find_picture_part("abc", 0, 0, 0, 1, &again));

  // A tiled picture: its size only, nothing loaded.
  int before = created();
  PICTURE_REF big;
  ASSERT_EQ(find_picture("big", &big), 2);
  EXPECT_EQ(big.picture, -1);
  EXPECT_EQ(big.size[0], 10); EXPECT_EQ(big.size[1], 7);
  EXPECT_EQ(big.rect[2], 0);
  EXPECT_EQ(created(), before);
  // Inside the second tile of the second row: page first + columns + 1.
  ASSERT_TRUE(find_picture_part("big", 5, 4, 2, 2, &again));
  EXPECT_EQ(created(), before + 1);
  EXPECT_FLOAT_EQ(again.rect[0], 1.0f / 4); EXPECT_FLOAT_EQ(again.rect[1], 0);
  EXPECT_FLOAT_EQ(again.rect[2], 3.0f / 4); EXPECT_FLOAT_EQ(again.rect[3], 2.0f / 3);
  // The last column's tile is two wide on a page of four.
  ASSERT_TRUE(find_picture_part("big", 8, 0, 2, 4, &again));
  EXPECT_FLOAT_EQ(again.rect[2], 2.0f / 4);
  EXPECT_FALSE(find_picture_part("big", 3, 0, 2, 1, &again)) << "across a tile border";
  EXPECT_FALSE(find_picture_part("big", 0, 3, 1, 2, &again)) << "across a tile border";

  // A new renderer: the pages are forgotten and loaded again on use.
  forget_page_pictures();
  before = created();
  ASSERT_EQ(find_picture("a", &again), 1);
  EXPECT_EQ(created(), before + 1);
  // Closing frees what is loaded.
  close_picture_pack();
  int freed = 0;
  for (const RECORDED_CALL& c : recording().calls) freed += c.operation == "free_picture" && c.id == again.picture;
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(find_picture("a", &again), 0);
}

TEST_F(PicturePack, PagesThatDoNotUnpackStayUnloadedAndAreReadAgain) {
  struct CASE {
    const char* what;
    std::function<void(std::vector<uint8_t>&, const PACK_BYTES&)> spoil;
    bool read_again;  // a page whose record is wrong is refused unread
  };
  const CASE cases[] = {
      // One byte short: the record claims one byte less of the stream.
      {"stream cut short", [](auto& b, const PACK_BYTES&) { b[20 + 12] -= 1; }, true},
      {"checksum", [](auto& b, const PACK_BYTES& made) { b[made.page_offsets[1] - 1] ^= 1; }, true},
      {"raw page of the wrong size", [](auto& b, const PACK_BYTES&) { b[20 + 24 + 12] -= 4; }, false},
  };
  for (const CASE& c : cases) {
    PACK_BYTES made = write_picture_pack(sample_pack());
    std::vector<uint8_t> bytes = made.bytes;
    c.spoil(bytes, made);
    ASSERT_TRUE(open(bytes)) << c.what;
    const char* name = std::string(c.what).find("raw") == 0 ? "raw" : "a";
    PICTURE_REF ref;
    EXPECT_EQ(find_picture(name, &ref), 0) << c.what;
    int reads = memory.reads;
    EXPECT_EQ(find_picture(name, &ref), 0) << c.what;
    EXPECT_EQ(memory.reads > reads, c.read_again) << c.what;
    EXPECT_EQ(created(), 0) << c.what;
  }
}

TEST_F(PicturePack, CompressedPagesGoToTheBackEndOrAreDecodedHere) {
  ASSERT_TRUE(open(write_picture_pack(sample_pack()).bytes));
  PICTURE_REF bc7, astc;
  // The recording back end takes BC7 and refuses ASTC.
  ASSERT_EQ(find_picture("bc7", &bc7), 1);
  EXPECT_EQ(recording().pictures[bc7.picture].width, 8);
  ASSERT_EQ(find_picture("astc", &astc), 1);
  const RECORDED_PICTURE& page = recording().pictures[astc.picture];
  ASSERT_EQ(page.width, 8);
  ASSERT_EQ(page.height, 4);
  for (int y = 0; y < 4; y++) {
    const uint8_t* left = page.rgba.data() + (y * 8 + 1) * 4;
    const uint8_t* right = page.rgba.data() + (y * 8 + 6) * 4;
    EXPECT_EQ(std::vector<int>(left, left + 4), (std::vector<int>{255, 128, 0, 255}));
    EXPECT_EQ(std::vector<int>(right, right + 4), (std::vector<int>{0x10, 0x20, 0x30, 0x80}));
  }
  // Pixels come only from raw and zlib pages.
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  EXPECT_FALSE(picture_pixels("bc7", rgba, w, h));
  EXPECT_FALSE(picture_pixels("astc", rgba, w, h));
  EXPECT_FALSE(picture_pixels("big", rgba, w, h));
  ASSERT_TRUE(picture_pixels("ab", rgba, w, h));
  EXPECT_EQ(w, 4); EXPECT_EQ(h, 2);
  EXPECT_EQ(rgba[(1 * 4 + 3) * 4], 5);  // x 2 + 3
  EXPECT_EQ(rgba[(1 * 4 + 3) * 4 + 1], 2);  // y 1 + 1
}

TEST_F(PicturePack, PayloadsCarryTheirLengthAndNoMore) {
  PACK_SOURCE s;
  std::vector<uint8_t> data(100);
  for (size_t i = 0; i < data.size(); i++) data[i] = (uint8_t)(i * 7);
  NAMED_PICTURE carried = payload_picture("data/boxes", data, 8);
  // 2 x 1 pixels: six colour bytes, four of them the length.
  NAMED_PICTURE two = payload_picture("data/two", {9, 8}, 2), three = payload_picture("data/three", {1, 2, 3}, 2);
  ASSERT_EQ(two.height, 1u);
  ASSERT_EQ(three.height, 2u);
  three.height = 1, three.rgba.resize(8);  // the third byte cut off
  s = lay_out_pictures({carried, two, three}, 64, 1, 64);
  ASSERT_TRUE(open(write_picture_pack(s).bytes));
  std::vector<uint8_t> out;
  ASSERT_TRUE(read_picture_payload("data/boxes", out));
  EXPECT_EQ(out, data);
  ASSERT_TRUE(read_picture_payload("data/two", out));
  EXPECT_EQ(out, (std::vector<uint8_t>{9, 8}));
  EXPECT_FALSE(read_picture_payload("data/three", out));
  EXPECT_FALSE(read_picture_payload("data/none", out));
}

TEST_F(PicturePack, PromisesNoFileCanKeepCostNoAllocation) {
  bool watching = test::watch_allocations();
  struct CASE {
    const char* what;
    PACK_PAGE page;
  };
  PACK_PAGE huge_raw{16384, 16384, 0, {1, 2, 3}, true, 1u << 30};
  PACK_PAGE huge_zlib{16384, 16384, 1, std::vector<uint8_t>(64, 0), true, 64};
  PACK_PAGE past_end{16, 16, 1, std::vector<uint8_t>(64, 0), true, 1u << 30};
  for (const PACK_PAGE& page : {huge_raw, huge_zlib, past_end}) {
    PACK_SOURCE s;
    s.pages.push_back(page);
    s.entries.push_back({"p", 0, 0, 0, 4, 4, 0});
    ASSERT_TRUE(open(write_picture_pack(s).bytes));
    test::largest_allocation = 0;
    PICTURE_REF ref;
    std::vector<uint8_t> rgba;
    int w, h;
    EXPECT_EQ(find_picture("p", &ref), 0);
    EXPECT_FALSE(picture_pixels("p", rgba, w, h));
    if (watching) {
      EXPECT_LT(test::largest_allocation, 1u << 20) << page.width << " format " << page.format;
    }
  }
}

TEST_F(PicturePack, PagesLargerThanAPictureAreNeitherReadNorInflated) {
  bool watching = test::watch_allocations();
  // Pages of zeros, each stream as small as its zeros make it: a 16384 by
  // 16384 page is a GiB of them in 6.5 MB.
  struct CASE {
    uint32_t width, height;
    bool found;
  } cases[] = {{8192, 4, true}, {8192, 64, true}, {4, 8192, true}, {8196, 4, false}, {4, 8196, false},
               {16384, 16384, false}};
  for (const CASE& c : cases) {
    PACK_SOURCE s;
    PACK_PAGE page{c.width, c.height, 1, test::zlib_zeros((uint64_t)c.width * c.height * 4), true, 0};
    s.pages.push_back(std::move(page));
    s.entries.push_back({"p", 0, 0, 0, 4, 4, 0});
    ASSERT_TRUE(open(write_picture_pack(s).bytes)) << c.width << " x " << c.height;
    recording().calls.clear();
    const int reads = memory.reads;
    test::largest_allocation = 0;
    PICTURE_REF ref;
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_EQ(find_picture("p", &ref), c.found ? 1 : 0) << c.width << " x " << c.height;
    EXPECT_EQ(picture_pixels("p", rgba, w, h), c.found) << c.width << " x " << c.height;
    EXPECT_EQ(created(), c.found ? 1 : 0);
    if (!c.found) {
      EXPECT_EQ(memory.reads, reads) << "not a byte of the page is read";
      if (watching) {
        EXPECT_LT(test::largest_allocation, 1u << 20) << c.width << " x " << c.height;
      }
    } else if (watching) {
      EXPECT_LE(test::largest_allocation, (size_t)c.width * c.height * 4 + (1u << 20));
    }
  }
}

// Packs of many pages of one side, each page a stream of zeros (an 8192 by
// 8192 page is 256 MiB in some 260 KB), every picture looked up each frame:
// what all pages unpack to together stays within the pack's total, however
// many pages there are, and the frame's thread never unpacks more than its
// share in one frame. Pages past the share are unpacked on their own thread
// and found frames later; pages past the total are never unpacked.
TEST_F(PicturePack, ManyLargePagesStayWithinThePacksTotalAndTheFramesShare) {
  struct ROW {
    uint32_t side, pages;
  } rows[] = {{512, 64}, {1024, 24}, {2048, 40}, {8192, 8}};
  for (const ROW& r : rows) {
    SCOPED_TRACE(std::to_string(r.pages) + " pages of " + std::to_string(r.side));
    const uint64_t page_bytes = (uint64_t)r.side * r.side * 4;
    PACK_SOURCE s;
    const std::vector<uint8_t> stream = test::zlib_zeros(page_bytes);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < r.pages; i++) {
      s.pages.push_back(PACK_PAGE{r.side, r.side, 1, stream, true, 0});
      char name[16];
      std::snprintf(name, sizeof name, "p%04u", i);
      names.push_back(name);
      s.entries.push_back({name, (uint16_t)i, 0, 0, 4, 4, 0});
    }
    ASSERT_TRUE(open(write_picture_pack(s).bytes));
    const uint32_t expected = (uint32_t)std::min<uint64_t>(r.pages, PACK_UNPACKED_MOST / page_bytes);
    uint32_t found = 0;
    uint64_t most_in_a_frame = 0;
    int frames = 0;
    // Frames until every page let in has come, or a minute has passed.
    for (auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         std::chrono::steady_clock::now() < give_up; frames++) {
      picture_pack_frame();
      const uint64_t before = picture_pack_work().unpacked_here;
      found = 0;
      for (const std::string& name : names) {
        PICTURE_REF ref;
        found += find_picture(name.c_str(), &ref) == 1;
        // The back end's copy of the pixels is let go, as a card holds them.
        for (RECORDED_PICTURE& p : recording().pictures) std::vector<uint8_t>().swap(p.rgba);
      }
      most_in_a_frame = std::max(most_in_a_frame, picture_pack_work().unpacked_here - before);
      if (picture_pack_work().waiting == 0 && found == expected) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const PICTURE_PACK_WORK work = picture_pack_work();
    EXPECT_EQ(found, expected);
    EXPECT_EQ(work.waiting, 0);
    EXPECT_EQ(work.admitted, expected * page_bytes);
    EXPECT_LE(work.admitted, PACK_UNPACKED_MOST);
    EXPECT_LE(most_in_a_frame, FRAME_UNPACK_SHARE);
    if (page_bytes > FRAME_UNPACK_SHARE) {
      EXPECT_EQ(work.unpacked_here, 0u) << "pages past the share are unpacked apart";
    }
    RecordProperty("pages_" + std::to_string(r.side), std::to_string(found) + " found in " + std::to_string(frames) +
                                                          " frames, " + std::to_string(work.admitted >> 20) + " MiB");
    close_picture_pack();
  }
}

// Reads of pixels on pages of 2048 by 2048, each a frame's whole share: a
// second page read in the frame is unpacked apart and read at a later one,
// a page read once gives its other pictures without unpacking again, every
// page read counts in the pack's total, and one that does not unpack apart
// is then a plain failure. Pixels kept are let go a few frames after.
TEST_F(PicturePack, ReadsPastTheFramesShareAreUnpackedApartAndCountInTheTotal) {
  constexpr uint32_t SIDE = 2048;
  const uint64_t page_bytes = (uint64_t)SIDE * SIDE * 4;
  // Two rows whose first eight pixels tell their page, column and row apart.
  auto page = [&](uint8_t tag) {
    std::vector<uint8_t> rows((size_t)2 * SIDE * 4, 0);
    for (uint32_t y = 0; y < 2; y++)
      for (uint32_t x = 0; x < 8; x++) {
        uint8_t* q = &rows[((size_t)y * SIDE + x) * 4];
        q[0] = tag, q[1] = (uint8_t)x, q[2] = (uint8_t)y, q[3] = 255;
      }
    return PACK_PAGE{SIDE, SIDE, 1, test::zlib_zeros(page_bytes - rows.size(), rows), true, 0};
  };
  PACK_SOURCE s;
  s.pages = {page(1), page(2), page(3)};
  s.pages[2].data[s.pages[2].data.size() - 1] ^= 1;  // its checksum
  s.entries = {{"a", 0, 0, 0, 4, 2, 0}, {"b", 0, 4, 0, 4, 2, 0}, {"c", 1, 2, 1, 3, 1, 0}, {"bad", 2, 0, 0, 4, 2, 0}};
  ASSERT_TRUE(open(write_picture_pack(s).bytes));
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  bool later = true;
  ASSERT_TRUE(picture_pixels("a", rgba, w, h, &later));
  EXPECT_FALSE(later);
  EXPECT_EQ(picture_pack_work().unpacked_here, page_bytes);
  const int reads = memory.reads;
  ASSERT_TRUE(picture_pixels("b", rgba, w, h, &later));
  EXPECT_EQ(std::vector<int>(rgba.begin(), rgba.begin() + 4), (std::vector<int>{1, 4, 0, 255}));
  EXPECT_EQ(memory.reads, reads) << "the page read for a is not read again for b";
  for (const char* name : {"c", "bad"}) {
    EXPECT_FALSE(picture_pixels(name, rgba, w, h, &later)) << name;
    EXPECT_TRUE(later) << name << " waits for its own thread";
  }
  EXPECT_EQ(picture_pack_work().admitted, 3 * page_bytes);
  EXPECT_EQ(picture_pack_work().waiting, 2);
  const uint32_t generation = picture_pack_generation();
  for (auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       picture_pack_work().waiting > 0 && std::chrono::steady_clock::now() < give_up;) {
    picture_pack_frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  picture_pack_frame();
  EXPECT_NE(picture_pack_generation(), generation) << "readers that keep what they read are told";
  ASSERT_TRUE(picture_pixels("c", rgba, w, h, &later));
  EXPECT_FALSE(later);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(std::vector<int>(rgba.begin(), rgba.end()), (std::vector<int>{2, 2, 1, 255, 2, 3, 1, 255, 2, 4, 1, 255}));
  EXPECT_FALSE(picture_pixels("bad", rgba, w, h, &later));
  EXPECT_FALSE(later) << "a page that did not unpack apart is a plain failure";
  EXPECT_EQ(picture_pack_work().unpacked_here, page_bytes) << "c and bad were unpacked apart";
  EXPECT_EQ(created(), 0) << "read for pixels, not drawn";
  // Frames with no read let the pixels go: a is unpacked once more.
  for (int i = 0; i < 8; i++) picture_pack_frame();
  ASSERT_TRUE(picture_pixels("a", rgba, w, h, &later));
  EXPECT_EQ(picture_pack_work().unpacked_here, 2 * page_bytes);
  EXPECT_EQ(picture_pack_work().admitted, 3 * page_bytes) << "a page counts once";
}

// What the back end was handed for each picture in bands: rows and bytes.
struct BANDS {
  std::vector<int> rows;  // by picture id
  uint64_t bytes = 0;
};

BANDS bands_since(size_t call) {
  BANDS b;
  const RECORDING& r = recording();
  for (size_t i = call; i < r.calls.size(); i++) {
    const RECORDED_CALL& c = r.calls[i];
    if (c.operation != "fill_picture_rows" || c.id < 0 || c.id >= (int)r.pictures.size()) continue;
    if ((size_t)c.id >= b.rows.size()) b.rows.resize((size_t)c.id + 1);
    b.rows[(size_t)c.id] += c.count;
    b.bytes += (uint64_t)c.count * (uint64_t)r.pictures[(size_t)c.id].width * (r.pictures[(size_t)c.id].blocks ? 1 : 4);
  }
  return b;
}

// Pages too large for a frame's share, unpacked apart, reach the back end
// in bands of rows: no frame hands it more than its share and no page goes
// whole, a page's pictures are found only once its last band is in, and
// the bands make the page up row for row. An RGBA page goes in three bands,
// a BC7 page as rows of blocks, and an ASTC page the back end refuses is
// decoded apart and banded as RGBA. A read of a page going in shares its
// bytes: it is not unpacked again.
TEST_F(PicturePack, PagesPastAFramesShareGoToTheBackEndInBands) {
  constexpr uint32_t W = 4096, H = 2500, BC7_W = 8192, BC7_H = 4096, ASTC_H = 1104;
  PACK_PAGE rgba{W, H, 1, {}, false, 0};
  rgba.data.resize((size_t)W * H * 4);
  for (uint32_t y = 0; y < H; y++)
    for (uint32_t x = 0; x < W; x++) {
      uint8_t* q = &rgba.data[((size_t)y * W + x) * 4];
      q[0] = (uint8_t)x, q[1] = (uint8_t)y, q[2] = (uint8_t)(y >> 8), q[3] = 255;
    }
  PACK_PAGE bc7{BC7_W, BC7_H, 2, std::vector<uint8_t>(compressed_size(BC7_W, BC7_H)), false, 0};
  for (size_t i = 0; i < bc7.data.size(); i += 16) bc7_solid_block(255, 1, 255, 255, bc7.data.data() + i);
  PACK_PAGE astc{W, ASTC_H, 3, std::vector<uint8_t>(compressed_size(W, ASTC_H)), false, 0};
  for (size_t i = 0; i < astc.data.size(); i += 16)
    astc_void_extent(0xFFFF, 0x8000, 0x00FF, 0xFFFF, astc.data.data() + i);
  PACK_SOURCE s;
  s.pages = {rgba, bc7, astc};
  s.entries = {{"astc", 2, 0, 0, 8, 4, 0}, {"bc7", 1, 0, 0, 8, 8, 0}, {"rgba", 0, 4, 2, 8, 4, 0}};
  ASSERT_TRUE(open(write_picture_pack(s).bytes));
  struct PAGE_SEEN {
    const char* name;
    int height;
    int found_at = -1;
    PICTURE_REF ref{};
  } seen[] = {{"rgba", (int)H}, {"bc7", (int)BC7_H}, {"astc", (int)ASTC_H}};
  std::vector<uint8_t> read;
  int rw = 0, rh = 0;
  bool later = false, read_done = false;
  uint64_t most_in_a_frame = 0;
  int frames = 0, found = 0;
  for (auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       found < 3 && std::chrono::steady_clock::now() < give_up; frames++) {
    const size_t before = recording().calls.size();
    picture_pack_frame();
    for (PAGE_SEEN& p : seen) {
      if (p.found_at >= 0) continue;
      if (find_picture(p.name, &p.ref) != 1) continue;
      p.found_at = frames;
      found++;
      const BANDS all = bands_since(0);
      ASSERT_LT((size_t)p.ref.picture, all.rows.size()) << p.name << " came in no band";
      EXPECT_EQ(all.rows[(size_t)p.ref.picture], p.height) << p.name << " is found with its last band";
    }
    if (!read_done) read_done = picture_pixels("rgba", read, rw, rh, &later);
    most_in_a_frame = std::max(most_in_a_frame, bands_since(before).bytes);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(found, 3);
  EXPECT_EQ(created(), 0) << "no page goes to the back end whole";
  EXPECT_LE(most_in_a_frame, FRAME_UNPACK_SHARE);
  EXPECT_GT(most_in_a_frame, FRAME_UNPACK_SHARE / 2) << "a band fills what the share allows";
  int rgba_bands = 0;
  for (const RECORDED_CALL& c : recording().calls)
    rgba_bands += c.operation == "fill_picture_rows" && c.id == seen[0].ref.picture;
  EXPECT_GE(rgba_bands, 3) << "40 MiB go in three bands at least";
  const RECORDED_PICTURE& page = recording().pictures[(size_t)seen[0].ref.picture];
  ASSERT_EQ(page.rgba.size(), rgba.data.size());
  EXPECT_TRUE(page.rgba == rgba.data) << "the bands make the page up row for row";
  const RECORDED_PICTURE& decoded = recording().pictures[(size_t)seen[2].ref.picture];
  ASSERT_EQ(decoded.rgba.size(), (size_t)W * ASTC_H * 4);
  EXPECT_EQ(std::vector<int>(decoded.rgba.end() - 4, decoded.rgba.end()), (std::vector<int>{255, 128, 0, 255}));
  EXPECT_TRUE(recording().pictures[(size_t)seen[1].ref.picture].blocks);
  ASSERT_TRUE(read_done);
  EXPECT_EQ(std::vector<int>(read.begin(), read.begin() + 4), (std::vector<int>{4, 2, 0, 255}));
  EXPECT_LE(picture_pack_work().unpacked_here, compressed_size(W, ASTC_H))
      << "the read shares the page's bytes, unpacked apart once (only the ASTC blocks may be unpacked here)";
  EXPECT_EQ(picture_pack_work().waiting, 0);
}

// A new back end starting while a page goes in by bands: the bands end,
// and a look-up unpacks the page anew for the new one. The pack closing in
// the middle of a page's bands frees its picture.
TEST_F(PicturePack, BandsEndWithTheirBackEndAndWithThePack) {
  constexpr uint32_t SIDE = 4096;
  PACK_SOURCE s;
  s.pages.push_back(PACK_PAGE{SIDE, SIDE, 1, test::zlib_zeros((uint64_t)SIDE * SIDE * 4), true, 0});
  s.entries = {{"big", 0, 0, 0, 4, 4, 0}};
  const std::vector<uint8_t> bytes = write_picture_pack(s).bytes;
  ASSERT_TRUE(open(bytes));
  PICTURE_REF ref;
  // Frames until the first band is handed over.
  auto first_band = [&] {
    for (auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         std::chrono::steady_clock::now() < give_up;) {
      const size_t before = recording().calls.size();
      picture_pack_frame();
      if (find_picture("big", &ref) == 1) {
        ADD_FAILURE() << "the page was found before any band";
        return false;
      }
      if (bands_since(before).bytes > 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  };
  ASSERT_TRUE(first_band());
  forget_page_pictures();
  const size_t restarted = recording().calls.size();
  int frames = 0;
  for (; frames < 10000 && find_picture("big", &ref) != 1; frames++) {
    picture_pack_frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(find_picture("big", &ref), 1);
  const BANDS after = bands_since(restarted);
  ASSERT_LT((size_t)ref.picture, after.rows.size());
  EXPECT_EQ(after.rows[(size_t)ref.picture], (int)SIDE) << "the page went in whole again, from its first row";
  close_picture_pack();

  ASSERT_TRUE(open(bytes));
  ASSERT_TRUE(first_band());
  int banded = -1;
  for (const RECORDED_CALL& c : recording().calls)
    if (c.operation == "fill_picture_rows") banded = c.id;
  close_picture_pack();
  ASSERT_FALSE(recording().calls.empty());
  EXPECT_EQ(recording().calls.back().operation, "free_picture");
  EXPECT_EQ(recording().calls.back().id, banded);
}

TEST_F(PicturePack, TheMakerPacksAManifestOfPicturesDataAndAstcPages) {
  char tmpl[] = "/tmp/y3d-pack-maker.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  // A half-transparent red picture, premultiplied on the way in; a data
  // file; a picture made ASTC blocks by astcenc.
  std::vector<uint8_t> half(8 * 4 * 4), sky(8 * 8 * 4);
  for (size_t i = 0; i < half.size(); i += 4) half[i] = 200, half[i + 3] = 128;
  for (size_t i = 0; i < sky.size(); i += 4) sky[i] = 40, sky[i + 1] = 120, sky[i + 2] = 220, sky[i + 3] = 255;
  ASSERT_TRUE(write_png(dir + "/half.png", half, 8, 4));
  ASSERT_TRUE(write_png(dir + "/sky.png", sky, 8, 8));
  std::ofstream(dir + "/boxes.json") << "{\"boxes\":[]}";
  std::ofstream(dir + "/list.txt") << "# test pack\nformat 0\npicture ui/half half.png\ndata data/boxes boxes.json\n"
                                   << "astc scenery/sky sky.png\n";
  ASSERT_EQ(std::system(("'" Y3D_BINARY_DIR "/tools/make_pictures' '" + dir + "/out.ypak' '" + dir + "/list.txt'").c_str()),
            0);
  std::ifstream f(dir + "/out.ypak", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::ofstream(dir + "/bad.txt") << "picture ui/none missing.png\n";
  EXPECT_NE(std::system(("'" Y3D_BINARY_DIR "/tools/make_pictures' '" + dir + "/bad.ypak' '" + dir +
                         "/bad.txt' 2>/dev/null").c_str()),
            0);
  std::system(("rm -rf '" + dir + "'").c_str());

  ASSERT_TRUE(open(bytes));
  EXPECT_EQ(picture_count(), 3);
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  ASSERT_TRUE(picture_pixels("ui/half", rgba, w, h));
  EXPECT_EQ(w, 8);
  EXPECT_EQ(std::vector<int>(rgba.begin(), rgba.begin() + 4), (std::vector<int>{100, 0, 0, 128}));
  std::vector<uint8_t> data;
  ASSERT_TRUE(read_picture_payload("data/boxes", data));
  EXPECT_EQ(std::string(data.begin(), data.end()), "{\"boxes\":[]}");
  PICTURE_REF ref;
  ASSERT_EQ(find_picture("scenery/sky", &ref), 1);
  const RECORDED_PICTURE& decoded = recording().pictures[ref.picture];
  ASSERT_EQ(decoded.width, 8);
  for (int c = 0; c < 3; c++) EXPECT_NEAR(decoded.rgba[c], sky[c], 2) << c;
}

}  // namespace
}  // namespace y3d
