// Body fittings written by the maker: which files load and which are valid,
// truncation anywhere, bad runs, empty frames, the measures' head fallbacks,
// and the cache reading a fitting from the picture pack once.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "look_data_maker.h"
#include "picture_pack_maker.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "world/fittings.h"
#include "pack_memory.h"
#include "world/picture_pack.h"
#include "world/scene_state.h"

namespace y3d {
namespace {

FIT_SOURCE bodies(bool two, uint16_t size, int frames) {
  FIT_SOURCE s;
  s.two = two, s.size = size, s.skin_shade = 0x8080, s.eye_shade = 0x2000;
  for (int i = 0; i < frames; i++) s.frames.push_back(block_body_frame(2, 1 + i % 3, 9, 14, (uint8_t)(100 + i)));
  return s;
}

FITTING parse(const std::vector<uint8_t>& b) { return parse_fitting(b.data(), b.size()); }

TEST(Fittings, ValidityFollowsSizeAndFrameCount) {
  struct CASE {
    const char* what;
    std::vector<uint8_t> bytes;
    bool valid;
    size_t frames;
  };
  FIT_SOURCE zero_size = bodies(true, 0, 96);
  for (auto& f : zero_size.frames) f.spans.clear(), f.runs.clear();
  std::vector<uint8_t> other_magic = fitting_bytes(bodies(false, 16, 96));
  other_magic[3] = '3';
  std::vector<uint8_t> fit2_header = fitting_bytes(bodies(true, 16, 0));
  const CASE cases[] = {
      {"FIT1 of 96", fitting_bytes(bodies(false, 16, 96)), true, 96},
      {"FIT2 of 97", fitting_bytes(bodies(true, 16, 97)), true, 97},
      {"95 frames load but are too few", fitting_bytes(bodies(true, 16, 95)), false, 95},
      {"size 0", fitting_bytes(zero_size), false, 96},
      {"FIT1 of 8 bytes", fitting_bytes(bodies(false, 16, 0)), false, 0},
      {"FIT2 of 11 bytes", std::vector<uint8_t>(fit2_header.begin(), fit2_header.end() - 1), false, 0},
      {"other magic", other_magic, false, 0},
      {"nothing", {}, false, 0},
  };
  for (const CASE& c : cases) {
    FITTING f = parse(c.bytes);
    EXPECT_EQ(f.valid, c.valid) << c.what;
    EXPECT_EQ(f.frames.size(), c.frames) << c.what;
  }
  FITTING f = parse(fitting_bytes(bodies(true, 16, 96)));
  EXPECT_EQ(f.size, 16);
  EXPECT_FLOAT_EQ(f.skin_shade, 0x8080 / 256.0f);
  EXPECT_FLOAT_EQ(f.eye_shade, 0x20 / 1.0f);
  // Trailing bytes are ignored.
  std::vector<uint8_t> longer = fitting_bytes(bodies(true, 16, 96));
  longer.insert(longer.end(), 7, 0xEE);
  EXPECT_TRUE(parse(longer).valid);
}

TEST(Fittings, FramesCarrySpansRunsAndShades) {
  FIT_SOURCE s = bodies(true, 16, 96);
  s.frames[3].spans[3] = {1, 2, 5, 7, 10, 12};
  s.frames[3].runs.insert(s.frames[3].runs.begin() + 1, {1, 14, 15, 3, {9, 8}});  // second run of row 1
  FITTING f = parse(fitting_bytes(s));
  ASSERT_TRUE(f.valid);
  const FIT_FRAME& fr = f.frames[3];
  int n;
  const FIT_SPAN* spans = row_spans(fr, 3, n);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(spans[1].left, 5);
  EXPECT_EQ(spans[2].right, 12);
  row_spans(fr, 0, n);
  EXPECT_EQ(n, 0);
  row_spans(fr, 16, n);  // past the last row
  EXPECT_EQ(n, 0);
  // Runs of row 1: the body's then the eyes' (any part but 0 is eyes).
  ASSERT_GE(fr.runs.size(), 2u);
  const FIT_RUN& eyes = fr.runs[1];
  EXPECT_EQ(eyes.row, 1);
  EXPECT_EQ(eyes.part, 1);
  EXPECT_EQ(fr.shades[eyes.shade_offset], 9);
  EXPECT_EQ(fr.shades[eyes.shade_offset + 1], 8);
  EXPECT_EQ(fr.shades[fr.runs[2].shade_offset], 103);
  EXPECT_EQ(fr.runs[0].part, 0);
}

// Every cut leaves a read past the end somewhere: at a header field, a box
// byte, a span count or pair, a run head or its shades.
TEST(Fittings, EveryTruncationIsInvalidAndKeepsNoFrames) {
  for (bool two : {false, true}) {
    FIT_SOURCE s = bodies(two, 16, 2);
    s.frames[1].spans[14] = {0, 1, 3, 4, 6, 7};
    std::vector<uint8_t> whole = fitting_bytes(s);
    ASSERT_EQ(parse(whole).frames.size(), 2u);
    for (size_t cut = 0; cut < whole.size(); cut++) {
      FITTING f = parse_fitting(whole.data(), cut);
      ASSERT_TRUE(f.frames.empty()) << two << " cut " << cut;
    }
  }
  // A count of 3 needs six more bytes: five are not enough.
  FIT_SOURCE one = bodies(false, 1, 0);
  one.count = 1;
  std::vector<uint8_t> b = fitting_bytes(one);
  b.insert(b.end(), {0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 3, 1, 2, 3, 4, 5});
  EXPECT_TRUE(parse(b).frames.empty());
  b.push_back(6);
  EXPECT_EQ(parse(b).frames.size(), 1u);
}

TEST(Fittings, ABackwardRunAfterManyGoodFramesSpoilsTheFile) {
  FIT_SOURCE s = bodies(true, 16, 120);
  s.frames[110].runs[4].left = 9, s.frames[110].runs[4].right = 8, s.frames[110].runs[4].shades = {1, 2};
  FITTING f = parse(fitting_bytes(s));
  EXPECT_FALSE(f.valid);
  EXPECT_TRUE(f.frames.empty());
  // A run of one pixel (right = left) is fine.
  s.frames[110].runs[4].left = 9, s.frames[110].runs[4].right = 9, s.frames[110].runs[4].shades = {1};
  EXPECT_TRUE(parse(fitting_bytes(s)).valid);
}

// A header promising 65535 frames of 65535 rows, followed by little, costs
// no more memory than the bytes there are.
TEST(Fittings, HugePromisesFailWithoutTakingMemory) {
  FIT_SOURCE s = bodies(true, 65535, 0);
  s.count = 65535;
  std::vector<uint8_t> b = fitting_bytes(s);
  b.resize(b.size() + 5000, 0);
  FITTING f = parse(b);
  EXPECT_FALSE(f.valid);
  EXPECT_TRUE(f.frames.empty());
}

TEST(Fittings, MeasuresFallBackToTheBodyBoxForTheHead) {
  FIT_SOURCE s = bodies(true, 64, 96);
  FIT_FRAME_SOURCE& plain = s.frames[7];
  uint8_t no_head[10] = {20, 10, 39, 59, 255, 0, 0, 0, 255, 0};
  std::memcpy(plain.box, no_head, 10);
  uint8_t head[10] = {20, 10, 39, 59, 25, 10, 32, 18, 26, 31};
  std::memcpy(s.frames[8].box, head, 10);
  s.frames[9].box[0] = 255;  // empty, its spans and runs still read
  FITTING f = parse(fitting_bytes(s));
  ASSERT_TRUE(f.valid);
  FRAME_MEASURES m;
  ASSERT_TRUE(frame_measures(f, 7, m));
  EXPECT_EQ(m.frame, &f.frames[7]);
  EXPECT_FLOAT_EQ(m.width, 20);
  EXPECT_FLOAT_EQ(m.height, 50);
  EXPECT_FALSE(m.has_head_box);
  EXPECT_FLOAT_EQ(m.head_bottom, 20);
  EXPECT_FLOAT_EQ(m.head_width, 8);    // 39 - 6 - (20 + 6) + 1
  EXPECT_FLOAT_EQ(m.head_centre, 30);  // (26 + 33 + 1) / 2
  EXPECT_FALSE(m.has_head_span);
  ASSERT_TRUE(frame_measures(f, 8, m));
  EXPECT_FLOAT_EQ(m.head_bottom, 18);
  EXPECT_FLOAT_EQ(m.head_width, 8);
  EXPECT_FLOAT_EQ(m.head_centre, 29);
  EXPECT_TRUE(m.has_head_span);
  EXPECT_FLOAT_EQ(m.head_span_width, 6);
  EXPECT_FALSE(frame_measures(f, 9, m));
  EXPECT_FALSE(f.frames[9].runs.empty());
  EXPECT_FALSE(frame_measures(f, 96, m));
  EXPECT_FALSE(frame_measures(f, -1, m));
  FITTING few = parse(fitting_bytes(bodies(true, 64, 95)));
  EXPECT_FALSE(frame_measures(few, 0, m));
}

TEST(Fittings, LoadedFromThePackOnceUntilCleared) {
  PACK_MEMORY memory;
  ASSERT_TRUE(open_memory_pack(memory, {payload_picture("data/fits/tall", fitting_bytes(bodies(true, 16, 96)))}));
  const FITTING& tall = load_fitting("tall");
  EXPECT_TRUE(tall.valid);
  EXPECT_EQ(&load_fitting("tall"), &tall);
  const FITTING& none = load_fitting("short");
  EXPECT_FALSE(none.valid);
  EXPECT_EQ(&load_fitting("short"), &none);
  clear_fittings();
  close_picture_pack();
  // Read again after clearing: the pack is closed now, so it stays invalid.
  EXPECT_FALSE(load_fitting("tall").valid);
  clear_fittings();
  close_memory_pack();
}

}  // namespace
}  // namespace y3d
