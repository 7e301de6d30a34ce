// The view distance on a fake clock: the automatic distance per back end,
// the setting, and the adaptation to steady slow and fast frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/settings.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "world/view_distance.h"

namespace y3d {
namespace {

double fake_now = 0;
double fake_clock() { return fake_now; }

// The recording back end under a Vulkan name.
RENDERER_OPS vulkan_named() {
  RENDERER_OPS ops = recording_renderer_ops;
  ops.name = "Vulkan 1.2 (recording)";
  return ops;
}
const RENDERER_OPS vulkan_ops = vulkan_named();

class ViewDistance : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_now = 1000;
    view_distance_use_clock(fake_clock);
    reset_view_distance();
    reset_settings();
  }
  void TearDown() override {
    view_distance_use_clock(nullptr);
    reset_view_distance();
    reset_settings();
    stop_renderer();
    use_renderer_tables(nullptr, nullptr);
  }
  // Frames of ms each for the given seconds, the clock moving with them;
  // answers the distance after every whole second (after every frame when
  // a frame takes longer).
  std::vector<int> run(double frame_ms, int seconds) {
    std::vector<int> out;
    int per_second = std::max(1, (int)std::lround(1000 / frame_ms));
    for (int s = 0; s < seconds; s++) {
      for (int i = 0; i < per_second; i++) {
        fake_now += frame_ms / 1000;
        adapt_view_distance(frame_ms);
      }
      out.push_back(view_distance_chunks());
    }
    return out;
  }
};

TEST_F(ViewDistance, AutomaticDistanceFollowsTheBackEnd) {
  EXPECT_EQ(auto_view_distance(), 4);  // no back end
  EXPECT_EQ(view_distance_chunks(), 4);
  EXPECT_EQ(far_view_cells(), 128);
  use_renderer_tables(&recording_renderer_ops, nullptr);
  ASSERT_TRUE(start_renderer());
  EXPECT_EQ(auto_view_distance(), 4);
  stop_renderer();
  use_renderer_tables(&vulkan_ops, nullptr);
  ASSERT_TRUE(start_renderer());
  EXPECT_EQ(auto_view_distance(), 6);
  EXPECT_EQ(chosen_view_distance(), 6);
  EXPECT_EQ(view_distance_chunks(), 6);
  EXPECT_EQ(far_view_cells(), 192);
}

TEST_F(ViewDistance, TheSettingIsTheChosenDistance) {
  struct CASE {
    const char* line;
    int chosen;
  } cases[] = {{"view_distance=0", 4},  {"view_distance=1", 1},    {"view_distance=2", 2},
               {"view_distance=10", 10}, {"view_distance=16", 16}, {"view_distance=40", 16},
               {"view_distance=-3", 4},  {"view_distance=7.6", 8}, {"", 4}};
  for (const CASE& c : cases) {
    reset_settings();
    read_settings(c.line);
    EXPECT_EQ(chosen_view_distance(), c.chosen) << c.line;
    EXPECT_EQ(view_distance_chunks(), c.chosen) << c.line;
    EXPECT_EQ(far_view_cells(), 32.0f * (float)c.chosen) << c.line;
  }
}

TEST_F(ViewDistance, SlowFramesLowerItOneStepEveryThreeSecondsAndFastOnesRaiseItBack) {
  struct CASE {
    double setting;
    int floor;
  } cases[] = {{10, 3}, {16, 3}, {5, 3}, {4, 3}, {3, 3}, {2, 2}, {1, 1}, {0, 3}};
  for (const CASE& c : cases) {
    reset_view_distance();
    set_setting_number("view_distance", c.setting);
    int chosen = chosen_view_distance();
    // 40 ms frames: once the average passes 24 ms the distance falls by
    // one at each 3 s mark, down to its floor.
    std::vector<int> slow = run(40, 45);
    int previous = chosen;
    for (size_t s = 0; s < slow.size(); s++) {
      EXPECT_GE(slow[s], previous - 1) << "second " << s << " of setting " << c.setting;
      EXPECT_LE(slow[s], previous);
      previous = slow[s];
    }
    EXPECT_EQ(slow.back(), c.floor) << c.setting;
    if (chosen > c.floor) {
      // The steps are 3 s apart.
      std::vector<size_t> drops;
      for (size_t s = 1; s < slow.size(); s++)
        if (slow[s] < slow[s - 1]) drops.push_back(s);
      for (size_t i = 1; i < drops.size(); i++) EXPECT_EQ(drops[i] - drops[i - 1], 3u) << c.setting;
    }
    // Fast frames bring it back the same way, to the chosen distance.
    std::vector<int> fast = run(10, 45);
    previous = slow.back();
    for (int d : fast) {
      EXPECT_LE(d, previous + 1);
      EXPECT_GE(d, previous);
      previous = d;
    }
    EXPECT_EQ(fast.back(), chosen) << c.setting;
  }
}

TEST_F(ViewDistance, HitchesAndStoppedClocksAreNotCounted) {
  set_setting_number("view_distance", 10);
  // One adaptation at the start, with an ordinary average.
  adapt_view_distance(16);
  for (double ms : {400.0, 250.5, 0.0, -16.0, (double)NAN, 1e9}) {
    // However long and however often, between ordinary frames: the average
    // stays 16 ms.
    for (int i = 0; i < 200; i++) {
      fake_now += 3;
      adapt_view_distance(ms);
      adapt_view_distance(16);
    }
    EXPECT_EQ(view_distance_chunks(), 10) << ms;
  }
  // Clocks that stand still count never, however many in a row.
  for (double ms : {0.0, -16.0, (double)NAN})
    for (int i = 0; i < 200; i++) {
      fake_now += 3;
      adapt_view_distance(ms);
    }
  EXPECT_EQ(view_distance_chunks(), 10);
  // 250 ms itself counts: one such frame lifts the average past 24 ms.
  adapt_view_distance(250);
  EXPECT_EQ(view_distance_chunks(), 9);
}

TEST_F(ViewDistance, ADeviceTooSlowForAQuarterSecondFrameStillSeesLess) {
  struct CASE {
    double frame_ms;
    int floor;
  } cases[] = {{400, 3}, {251, 3}, {2000, 3}, {1e9, 3}};
  for (const CASE& c : cases) {
    reset_view_distance();
    set_setting_number("view_distance", 10);
    // Every frame long: the distance falls by one every 3 s to its floor.
    std::vector<int> slow = run(c.frame_ms, 40);
    int previous = 10;
    for (int d : slow) {
      EXPECT_GE(d, previous - 1) << c.frame_ms;
      previous = d;
    }
    EXPECT_EQ(slow.back(), c.floor) << c.frame_ms;
    EXPECT_LT(slow[5], 10) << c.frame_ms;
    // Counted as 250 ms, they leave an average that fast frames bring back
    // under 15 ms within a few seconds: the distance climbs back to 10.
    std::vector<int> fast = run(10, 40);
    EXPECT_EQ(fast.back(), 10) << c.frame_ms;
  }
}

TEST_F(ViewDistance, IgnoredFramesDoNotTakeTheThreeSecondTurn) {
  set_setting_number("view_distance", 10);
  adapt_view_distance(16);  // the turn at 1000 s
  for (int i = 0; i < 60; i++) adapt_view_distance(40);  // the average climbs past 24
  fake_now += 3;
  adapt_view_distance(400);  // ignored: the turn is still there for the next frame
  EXPECT_EQ(view_distance_chunks(), 10);
  adapt_view_distance(40);
  EXPECT_EQ(view_distance_chunks(), 9);
  adapt_view_distance(40);  // the turn was taken: 3 s until the next one
  fake_now += 2.9;
  adapt_view_distance(40);
  EXPECT_EQ(view_distance_chunks(), 9);
}

TEST_F(ViewDistance, BetweenFifteenAndTwentyFourMillisecondsNothingChanges) {
  set_setting_number("view_distance", 8);
  run(40, 12);
  int lowered = view_distance_chunks();
  ASSERT_LT(lowered, 8);
  ASSERT_GT(lowered, 3);
  // The average settles inside the band before the clock moves on.
  for (int i = 0; i < 200; i++) adapt_view_distance(20);
  for (double ms : {20.0, 16.0, 23.5}) {
    run(ms, 30);
    EXPECT_EQ(view_distance_chunks(), lowered) << ms;
  }
  // Lowering the setting below what was reached: the distance follows it.
  set_setting_number("view_distance", 2);
  EXPECT_EQ(view_distance_chunks(), 2);
}

}  // namespace
}  // namespace y3d
