// Layer operations on sheets of a few pixels: loading, the luminance tint,
// hair highlights, fitting a frame onto an identical body, scaling by the
// head, and drawing one pixel over another.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "look_data_maker.h"
#include "picture_pack_maker.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "world/fittings.h"
#include "world/look_layers.h"
#include "pack_memory.h"
#include "world/picture_pack.h"
#include "world/scene_state.h"

namespace y3d {
namespace {

NAMED_PICTURE blank(const std::string& name, uint32_t w, uint32_t h) {
  return NAMED_PICTURE{name, w, h, std::vector<uint8_t>((size_t)w * h * 4, 0)};
}

void put(NAMED_PICTURE& p, uint32_t x, uint32_t y, std::vector<uint8_t> c) {
  std::memcpy(&p.rgba[((size_t)y * p.width + x) * 4], c.data(), 4);
}

class Layers : public ::testing::Test {
 protected:
  PACK_MEMORY memory;
  void open(const std::vector<NAMED_PICTURE>& pictures) {
    ASSERT_TRUE(open_memory_pack(memory, pictures));
    clear_layers();
  }
  void TearDown() override {
    clear_layers();
    close_memory_pack();
  }
};

TEST(LayerPixels, TintAndBlendFollowTheirFormulas) {
  struct TINT {
    int t;
    double v;
    int out;
  };
  const TINT tints[] = {{200, 0.5, 100}, {200, 3, 230}, {200, 1, 200}, {0, 0.25, 0},
                        {100, 1.5, 138}, {255, 9, 255}, {51, 0.01, 1}};
  for (const TINT& t : tints) EXPECT_EQ(luminance_tint(t.t, t.v), t.out) << t.t << " " << t.v;
  struct BLEND {
    std::vector<uint8_t> under, over, out;
  };
  const BLEND blends[] = {
      {{10, 20, 30, 255}, {200, 100, 0, 255}, {200, 100, 0, 255}},
      {{10, 20, 30, 255}, {200, 100, 0, 0}, {10, 20, 30, 255}},
      {{0, 0, 0, 0}, {200, 100, 0, 128}, {200, 100, 0, 128}},
      {{0, 0, 200, 255}, {200, 0, 0, 128}, {100, 0, 100, 255}},
      {{0, 0, 200, 128}, {200, 0, 0, 128}, {134, 0, 66, 192}},
  };
  for (const BLEND& b : blends) {
    std::vector<uint8_t> d = b.under;
    blend_pixel_over(d.data(), b.over.data());
    EXPECT_EQ(d, b.out);
  }
  EXPECT_EQ(colour_text("#10aB0c"), 0x10ab0cu);
  EXPECT_EQ(colour_text("#"), 0x808080u);
  EXPECT_EQ(colour_text(""), 0x808080u);
}

TEST_F(Layers, SheetsLoadStraightAndFramesTintAroundTheirOwnLuminance) {
  NAMED_PICTURE narrow = blank("sheets/narrow", 14, 2), wide = blank("sheets/wide", 16, 2);
  put(wide, 0, 0, {200, 100, 50, 128});  // premultiplied as stored
  put(wide, 1, 0, {100, 100, 100, 255});
  put(wide, 1, 1, {20, 20, 20, 100});  // too faint for the tint's reference
  put(wide, 3, 1, {200, 200, 200, 255});
  put(wide, 4, 0, {30, 30, 30, 100});
  open({narrow, wide});
  EXPECT_FALSE(layer_picture("sheets/narrow").loaded);
  EXPECT_TRUE(layer_picture("sheets/narrow", true).loaded == false);  // remembered as it failed
  const LAYER_PICTURE& p = layer_picture("sheets/wide");
  ASSERT_TRUE(p.loaded);
  EXPECT_EQ(std::vector<uint8_t>(p.rgba.begin(), p.rgba.begin() + 4), (std::vector<uint8_t>{255, 199, 100, 255 - 127}));
  // The mean over the opaque enough pixels of every frame.
  EXPECT_NEAR(p.luminance, (0.3 * 255 + 0.59 * 199 + 0.11 * 100 + 100 + 200) / 3, 0.01);
  const LAYER_FRAME& f0 = layer_frame("sheets/wide", p, 0, nullptr);
  ASSERT_EQ(f0.size, 2);
  EXPECT_TRUE(layer_row_used(f0, 0) && layer_row_used(f0, 1));
  const LAYER_FRAME& f1 = layer_frame("sheets/wide", p, 1, nullptr);
  EXPECT_TRUE(!layer_row_used(f1, 0) && layer_row_used(f1, 1));
  const uint8_t red[3] = {200, 0, 0};
  const LAYER_FRAME& t0 = layer_frame("sheets/wide", p, 0, red);
  // Reference: the mean of 199.2 and 100, so one pixel is lighter, one darker.
  double reference = (0.3 * 255 + 0.59 * 199 + 0.11 * 100 + 100) / 2;
  EXPECT_EQ(t0.rgba[0], luminance_tint(200, (0.3 * 255 + 0.59 * 199 + 0.11 * 100) / reference));
  EXPECT_GT(t0.rgba[0], 200);
  EXPECT_EQ(t0.rgba[4], (int)(200 * 100 / reference + 0.5));
  EXPECT_EQ(t0.rgba[12 + 0], 51);  // alpha 100: straight, not tinted
  // A frame with nothing opaque enough keeps its colours.
  const LAYER_FRAME& faint = layer_frame("sheets/wide", p, 2, red);
  EXPECT_EQ(std::vector<uint8_t>(faint.rgba.begin(), faint.rgba.begin() + 4), (std::vector<uint8_t>{77, 77, 77, 100}));
  EXPECT_EQ(&layer_frame("sheets/wide", p, 0, red), &t0);
}

TEST_F(Layers, HairHighlightsFollowTheirStyle) {
  // Frame 0: a column of 30 rows at x 0 and one of 5 rows at x 1.
  NAMED_PICTURE hair = blank("sheets/hair2_test", 8 * 32, 32);
  for (uint32_t y = 1; y <= 30; y++) put(hair, 0, y, {128, 128, 128, 255});
  for (uint32_t y = 1; y <= 5; y++) put(hair, 1, y, {128, 128, 128, 255});
  open({hair});
  const LAYER_PICTURE& p = layer_picture("sheets/hair2_test");
  ASSERT_TRUE(p.loaded);
  APPEARANCE look;
  look.hair = "#000000", look.highlights = "#ffffff", look.highlight_style = "tips";
  const LAYER_FRAME& tips = hair_frame("sheets/hair2_test", p, 0, look);
  auto lit = [&](const LAYER_FRAME& f, int x, int y) { return f.rgba[((size_t)y * 32 + x) * 4] > 100; };
  for (int y = 1; y <= 30; y++) EXPECT_EQ(lit(tips, 0, y), y >= 22) << y;
  for (int y = 1; y <= 5; y++) EXPECT_EQ(lit(tips, 1, y), y <= 3) << y;
  look.highlights = look.hair;
  const LAYER_FRAME& plain = hair_frame("sheets/hair2_test", p, 0, look);
  for (int y = 1; y <= 30; y++) ASSERT_FALSE(lit(plain, 0, y));
  // Streaks thin out from top to bottom: more in the upper half.
  look.highlights = "#ffffff", look.highlight_style = "";
  const LAYER_FRAME& streaks = hair_frame("sheets/hair2_test", p, 0, look);
  int upper = 0, lower = 0;
  for (int y = 1; y <= 30; y++) (y <= 15 ? upper : lower) += lit(streaks, 0, y);
  EXPECT_GT(upper, 0);
  EXPECT_GE(upper, lower);
  EXPECT_EQ(streaks.rgba[(1 * 32) * 4 + 3], 255);
}

FIT_SOURCE one_body(int frames) {
  FIT_SOURCE s;
  s.size = 16;
  for (int i = 0; i < frames; i++) {
    FIT_FRAME_SOURCE f = block_body_frame(4, 2, 11, 15, 128);
    // Two legs below row 11.
    for (int y = 12; y <= 15; y++) f.spans[(size_t)y] = {4, 6, 9, 11};
    s.frames.push_back(f);
  }
  return s;
}

TEST_F(Layers, FittingOntoTheSameBodyCopiesAndScalingFollowsTheHead) {
  NAMED_PICTURE sheet = blank("sheets/wear_test", 128, 16);
  for (uint32_t y = 0; y < 16; y++)
    for (uint32_t x = 0; x < 16; x++) put(sheet, x, y, {(uint8_t)(x * 16), (uint8_t)(y * 16), 7, (uint8_t)((x + y) % 3 ? 255 : 100)});
  open({sheet});
  FITTING fit = parse_fitting(fitting_bytes(one_body(96)).data(), fitting_bytes(one_body(96)).size());
  ASSERT_TRUE(fit.valid);
  FRAME_MEASURES m;
  ASSERT_TRUE(frame_measures(fit, 0, m));
  const LAYER_PICTURE& p = layer_picture("sheets/wear_test");
  const LAYER_FRAME& f = layer_frame("sheets/wear_test", p, 0, nullptr);
  std::vector<uint8_t> out(16 * 16 * 4, 0);
  warp_layer(out.data(), 16, m, fit, m, f);
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++) {
      const uint8_t* o = &out[((size_t)y * 16 + x) * 4];
      if ((x + y) % 3) {
        ASSERT_EQ(std::vector<uint8_t>(o, o + 4), (std::vector<uint8_t>{(uint8_t)(x * 16), (uint8_t)(y * 16), 7, 255}))
            << x << "," << y;
      } else {
        ASSERT_EQ(o[3], 0) << x << "," << y;
      }
    }
  // Body boxes upside down make the divisions infinite: positions that are
  // not numbers draw nothing rather than reach an integer conversion.
  FRAME_MEASURES bad = m;
  bad.y0 = 10, bad.y1 = 9, bad.height = 0, bad.head_width = NAN;
  // The same such body on both sides: rows still map onto themselves, but
  // the width ratio across the body is 0 / 0. The head rows above the spans
  // are copied; in rows with spans nothing is drawn up to the body's right
  // edge (x 11); whatever is drawn is the copy's own pixel.
  std::vector<uint8_t> none(16 * 16 * 4, 0);
  warp_layer(none.data(), 16, bad, fit, bad, f);
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++) {
      const uint8_t *o = &none[((size_t)y * 16 + x) * 4], *copy = &out[((size_t)y * 16 + x) * 4];
      if (y < 2) {
        ASSERT_EQ(std::memcmp(o, copy, 4), 0) << x << "," << y;
      }
      if (!o[3]) continue;
      ASSERT_EQ(std::memcmp(o, copy, 4), 0) << x << "," << y;
      ASSERT_FALSE(y >= 2 && x <= 11) << "drawn at " << x << "," << y;
    }
  // Only the reference upside down: what is drawn is an opaque pixel of the
  // layer, nothing made up.
  std::vector<uint8_t> flipped(16 * 16 * 4, 0);
  warp_layer(flipped.data(), 16, m, fit, bad, f);
  for (size_t i = 0; i < flipped.size(); i += 4) {
    const uint8_t* o = &flipped[i];
    if (!o[3]) continue;
    ASSERT_TRUE(o[3] == 255 && o[0] % 16 == 0 && o[1] % 16 == 0 && o[2] == 7 && (o[0] / 16 + o[1] / 16) % 3) << i / 4;
  }
  // A head width that is not a number measures as the least head, 3; two
  // infinite ones give no scale at all, so nothing is drawn.
  FRAME_MEASURES nan_head = bad, three = bad, six = bad;
  nan_head.has_head_span = three.has_head_span = six.has_head_span = false;
  three.head_width = 3, six.head_width = 6;
  std::vector<uint8_t> from_nan(16 * 16 * 4, 0), from_three(16 * 16 * 4, 0);
  scale_layer(from_nan.data(), 16, nan_head, six, 16, f);
  scale_layer(from_three.data(), 16, three, six, 16, f);
  EXPECT_EQ(from_nan, from_three);
  EXPECT_NE(from_three, std::vector<uint8_t>(16 * 16 * 4, 0)) << "half size, a quarter of the output";
  FRAME_MEASURES endless = nan_head;
  endless.head_width = INFINITY;
  std::vector<uint8_t> untouched(16 * 16 * 4, 0);
  scale_layer(untouched.data(), 16, endless, endless, 16, f);
  EXPECT_EQ(untouched, std::vector<uint8_t>(16 * 16 * 4, 0));
  // Scaling: a head twice as wide draws the layer twice as large.
  FRAME_MEASURES big = m;
  big.has_head_span = false, big.head_width = m.head_width * 2;
  FRAME_MEASURES ref = m;
  ref.has_head_span = false;
  ref.y0 = 0, ref.head_centre = 0, big.y0 = 0, big.head_centre = 0;
  std::vector<uint8_t> scaled(16 * 16 * 4, 0);
  scale_layer(scaled.data(), 16, big, ref, 16, f);
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++) {
      const uint8_t* o = &scaled[((size_t)y * 16 + x) * 4];
      if ((x / 2 + y / 2) % 3 == 0) continue;  // faint source pixels
      ASSERT_EQ(o[3], 255);
      ASSERT_EQ(o[0], (uint8_t)(x / 2 * 16)) << x << "," << y;
      ASSERT_EQ(o[1], (uint8_t)(y / 2 * 16)) << x << "," << y;
    }
}

}  // namespace
}  // namespace y3d
