// The fight stage drawn by the real OpenGL ES 3 back end and read back:
// a flat top in its letter's colour, a top showing its third of a ground
// picture, underground the background where the interior ends; and the
// rings in the colours of the sides around the fighters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../ui/gles_window.h"
#include "../ui/ui_harness.h"
#include "../world/pack_memory.h"
#include "fight_fixture.h"
#include "stage_fixture.h"

namespace {

using namespace y3d;
using y3d::fixture::GlesWindow;
using y3d::fixture::PIXELS;

constexpr int W = 400, H = 300;

struct StagePixels : GlesWindow<W, H> {
  PACK_MEMORY pack;
  void SetUp() override {
    GlesWindow::SetUp();
    battle() = BATTLE();
    reset_fight_stage();
    reset_world_store();
    stage_view() = STAGE_VIEW();
  }
  void TearDown() override {
    close_picture_pack();
    battle() = BATTLE();
    reset_world_store();
    GlesWindow::TearDown();
  }
  // The pixel at the centre of cell (dx, v)'s top at height 0.
  static const uint8_t* cell_pixel(const PIXELS& p, float dx, float v) {
    float at[2];
    test::device_point(dx, v, 0, at);
    EXPECT_TRUE(at[0] >= 0 && at[0] < W && at[1] >= 0 && at[1] < H) << dx << "," << v;
    return p.at(std::clamp((int)at[0], 0, W - 1), std::clamp((int)at[1], 0, H - 1));
  }
  static bool near(const uint8_t* px, uint32_t rgb) {
    return std::abs(px[0] - (int)(rgb >> 16)) <= 2 && std::abs(px[1] - (int)((rgb >> 8) & 255)) <= 2 &&
           std::abs(px[2] - (int)(rgb & 255)) <= 2;
  }
};

NAMED_PICTURE solid(const std::string& name, uint32_t rgb) {
  NAMED_PICTURE p{name, 30, 30, std::vector<uint8_t>(30 * 30 * 4)};
  for (size_t i = 0; i < p.rgba.size(); i += 4) {
    p.rgba[i] = (uint8_t)(rgb >> 16);
    p.rgba[i + 1] = (uint8_t)(rgb >> 8);
    p.rgba[i + 2] = (uint8_t)rgb;
    p.rgba[i + 3] = 255;
  }
  return p;
}

TEST_F(StagePixels, FlatAndTexturedTopsAndTheBackgroundUnderground) {
  pack.bytes = write_picture_pack(lay_out_pictures({solid("ground2/meadow_0", 0xc82828), solid("ground2/meadow_1", 0x28c828),
                                                    solid("ground2/meadow_2", 0x2828c8)},
                                                   512, 1, 512))
                   .bytes;
  ASSERT_TRUE(open_picture_pack(read_pack_memory, &pack));
  harness::UI_HARNESS ui(W, H, false);  // the OpenGL ES back end above stays active
  ui_set_metrics(1, 1, 0, 0, 0, 0);

  // Above ground: 'j' everywhere but the meadow cell one east. The
  // fighters stand a row off the cells looked at, which their figures
  // would cover.
  test::send_stage_view(3, 100, 200, 'j', 'h', {{1, 0, 'm', 0}});
  ASSERT_TRUE(test::offer(test::snapshot(test::fighter("me", 1, 100, 199) + "," + test::fighter("f", 2, 102, 199)), 1));
  bool drawn = false;
  PIXELS p = frame([&] { drawn = draw_fight_stage(1, 0, 0); });
  ASSERT_TRUE(drawn);
  EXPECT_TRUE(near(cell_pixel(p, 0, 0), 0x3b7637)) << "0x3f7e3a x 0.94";
  EXPECT_TRUE(near(cell_pixel(p, 0, -1), 0x3c7837)) << "0x3f7e3a x 0.952";
  // World (101, 200) shows variant 2's third (2, 1), at full brightness.
  EXPECT_TRUE(near(cell_pixel(p, 1, 0), 0x2828c8));
  const uint8_t* corner = p.at(2, 2);
  EXPECT_FALSE(near(corner, 0x0b0d10)) << "above ground the blocks cover the background";

  // Underground, only the interior (the centre cell and the one east) is
  // drawn and the background shows around it.
  test::send_stage_view(3, 100, 200, 'j', 'h', {},
                        R"(,"underground":true,"interior":[[0,0],[1,0],[2,0]])");
  p = frame([&] { drawn = draw_fight_stage(2, 0, 0); });
  ASSERT_TRUE(drawn);
  EXPECT_TRUE(near(cell_pixel(p, 0, 0), 0x3b7637));
  EXPECT_TRUE(near(cell_pixel(p, -2, 1), 0x030606)) << "outside the interior";
  EXPECT_TRUE(near(p.at(2, 2), 0x030606));
}

TEST_F(StagePixels, SideRingsAroundTheFighters) {
  harness::UI_HARNESS ui(W, H, false);
  ui_set_metrics(1, 1, 0, 0, 0, 0);
  test::send_stage_view(3, 100, 200, 'j', 'h');
  ASSERT_TRUE(test::offer(test::snapshot(test::fighter("me", 1, 100, 200) + "," + test::fighter("f", 2, 102, 200)), 1));
  bool drawn = false;
  PIXELS p = frame([&] { drawn = draw_fight_stage(1, 0, 0); });
  ASSERT_TRUE(drawn);
  const STAGE_VIEW& s = stage_view();
  const float r = s.tile_w * s.zoom * s.pixel_scale * 0.16f;
  ASSERT_GT(r, 4);
  // The ring at 0.9 over whatever lies beneath: each channel between 0.9
  // of the ring's and that plus a tenth of white.
  auto ringed = [](const uint8_t* px, uint32_t rgb) {
    for (int c = 0; c < 3; c++) {
      const float want = 0.9f * (float)((rgb >> (16 - 8 * c)) & 255);
      if (px[c] < want - 3 || px[c] > want + 25.5f + 3) return false;
    }
    return true;
  };
  for (const FIGURE_ANCHOR& a : stage_anchors()) {
    const uint32_t rgb = a.side == 1 ? 0x5aaaff : 0xff5446;
    const int points[4][2] = {{(int)std::lround(a.x + r), (int)std::lround(a.y)},
                              {(int)std::lround(a.x - r), (int)std::lround(a.y)},
                              {(int)std::lround(a.x), (int)std::lround(a.y + r / 2)},
                              {(int)std::lround(a.x), (int)std::lround(a.y - r / 2)}};
    // A ring of a pixel or two: one of the pixels next to the point shows it.
    for (const auto& q : points) {
      ASSERT_TRUE(q[0] >= 1 && q[0] < W - 1 && q[1] >= 1 && q[1] < H - 1) << a.id;
      bool seen = false;
      for (int j = -1; j <= 1; j++)
        for (int i = -1; i <= 1; i++) seen = seen || ringed(p.at(q[0] + i, q[1] + j), rgb);
      EXPECT_TRUE(seen) << a.id << " at " << q[0] << "," << q[1];
    }
    // Inside the ring the shadow darkens the ground, in neither side's colour.
    const uint8_t* inside = p.at((int)std::lround(a.x + r / 2), (int)std::lround(a.y));
    EXPECT_FALSE(ringed(inside, 0x5aaaff) || ringed(inside, 0xff5446)) << a.id;
  }
}

}  // namespace
