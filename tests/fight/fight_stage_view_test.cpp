// The fight stage's view from a real view area and real battle snapshots,
// drawn through the toolkit's draw list on the recording back end: the
// pixel scale, the quarter turn, the window of cells, the tile size, the
// compass, a cell's stage point and the eased camera.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "fight_fixture.h"
#include "fight/fight_stage.h"
#include "session/world_store.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

// A view of radius r centred on (cx, cy) with every cell the letter and the
// height character given ('h' is height 0, 'j' height 2); `cells` puts
// other height characters at (dx, v).
struct RAISED {
  int dx, v;
  char height;
};
void send_view(int r, int cx, int cy, char letter = 'm', char height = 'h', const std::vector<RAISED>& cells = {}) {
  const int s = 2 * r + 1;
  std::vector<std::string> hs((size_t)s, std::string((size_t)s, height));
  for (const RAISED& c : cells) hs[(size_t)(r + c.v)][(size_t)(r + c.dx)] = c.height;
  std::string rows, heights;
  for (int i = 0; i < s; i++) {
    rows += std::string(i ? "," : "") + "\"" + std::string((size_t)s, letter) + "\"";
    heights += std::string(i ? "," : "") + "\"" + hs[(size_t)i] + "\"";
  }
  const std::string text = R"({"t":"mini","vseq":1,"blockview":true,"at":[)" + std::to_string(cx) + "," +
                           std::to_string(cy) + R"(,0],"radius":)" + std::to_string(r) + R"(,"rows":[)" + rows +
                           "],\"heights\":[" + heights + "]}";
  ASSERT_EQ(on_view_message(text.data(), text.size()), 1) << text;
}

class StageView : public test::FightTest {
 protected:
  void SetUp() override {
    FightTest::SetUp();
    reset_world_store();
    stage_view() = STAGE_VIEW();
  }
  void TearDown() override {
    reset_world_store();
    FightTest::TearDown();
  }
  // One toolkit frame with the stage drawn in it; its answer.
  bool stage_frame(h::UI_HARNESS& ui, double now, float inset = 0) {
    bool drawn = false;
    ui.frame([&] { drawn = draw_fight_stage(now, inset, inset); });
    return drawn;
  }
};

TEST_F(StageView, PixelScaleCountsScreensOf480UnitsInQuarterSteps) {
  struct CASE {
    int width, height;
    float ui_scale, k;
  } cases[] = {
      {480, 320, 1, 1},       // one screen
      {1200, 700, 1, 2.5f},   // round(10) / 4
      {1280, 720, 1, 2.75f},  // round(10.67) / 4
      {400, 320, 1, 1},       // under one screen: at least 1
      {2400, 900, 2, 5},      // 1200 units at scale 2
      {2400, 900, 1, 4},      // at most 4 screens
      {300, 320, 1, 300.0f / 360},  // the toolkit shrinks its scale to fit 360 units: k is that scale
  };
  send_view(4, 100, 200);
  ASSERT_TRUE(test::offer(test::snapshot(test::fighter("me", 1, 100, 200) + "," + test::fighter("f", 2, 102, 200)), 1));
  for (const CASE& c : cases) {
    h::UI_HARNESS ui(c.width, c.height);
    ui_set_metrics(c.ui_scale, 1, 0, 0, 0, 0);
    ASSERT_TRUE(stage_frame(ui, 2));
    const STAGE_VIEW& v = stage_view();
    EXPECT_FLOAT_EQ(v.pixel_scale, c.k) << c.width << " at " << c.ui_scale;
    EXPECT_FLOAT_EQ(v.extent_w, std::ceil((float)c.width / c.k)) << c.width;
    EXPECT_FLOAT_EQ(v.extent_h, std::ceil((float)c.height / c.k)) << c.width;
    EXPECT_FLOAT_EQ(v.zoom_centre_y, std::round(0.6f * v.extent_h));
  }
}

TEST_F(StageView, QuarterTurnPutsTheOtherSidesToTheRight) {
  struct CASE {
    const char* what;
    int foe_x, foe_y;  // the foe's square; 0 = no foe, an ally at (102, 200) instead
    float cos_a, sin_a;
  } cases[] = {
      {"east: turns 0 and 3 tie, the lower wins", 103, 200, 1, 0},
      {"three rows up (v 3): turn 2", 100, 197, -1, 0},
      {"west: turns 1 and 2 tie", 97, 200, 0, 1},
      {"three rows down: turns 0 and 1 tie", 100, 203, 1, 0},
      {"diagonal: turn 3 alone", 103, 197, 0, -1},
      {"no foe: my side furthest left", 0, 0, 0, 1},
  };
  send_view(6, 100, 200);
  h::UI_HARNESS ui(1280, 720);
  for (const CASE& c : cases) {
    const std::string other = c.foe_x ? test::fighter("f", 2, c.foe_x, c.foe_y) : test::fighter("ally", 1, 102, 200);
    ASSERT_TRUE(test::offer(test::snapshot(test::fighter("me", 1, 100, 200) + "," + other), 1));
    ASSERT_TRUE(stage_frame(ui, 2)) << c.what;
    EXPECT_FLOAT_EQ(stage_view().cos_a, c.cos_a) << c.what;
    EXPECT_FLOAT_EQ(stage_view().sin_a, c.sin_a) << c.what;
    // The foe really stands right of me on the screen.
    if (c.foe_x) {
      EXPECT_GT(stage_cell_point(c.foe_x, c.foe_y).x, stage_cell_point(100, 200).x) << c.what;
    }
  }
}

TEST_F(StageView, WindowFramesTheFightersAndWidensToNineCellsWithinTheArea) {
  struct CASE {
    const char* what;
    int radius;
    std::vector<std::pair<int, int>> squares;  // (dx, v) of the fighters; the first is mine
    int x0, x1, row0, row1;
  } cases[] = {
      {"radius 3 cannot give 9 cells: the whole area", 3, {{0, 0}, {1, 0}}, -3, 3, -3, 3},
      {"two cells each side, then widened to 9", 6, {{0, 0}, {1, 0}}, -4, 4, -4, 4},
      {"fighters at the edges: no widening", 6, {{-6, -6}, {6, 6}}, -6, 6, -6, 6},
      {"at the right edge it grows leftwards", 6, {{5, 0}, {6, 0}}, -2, 6, -4, 4},
      {"fighters beyond the area: the window stays inside it", 3, {{40, -40}, {41, -40}}, -3, 3, -3, 3},
  };
  h::UI_HARNESS ui(1280, 720);
  for (const CASE& c : cases) {
    send_view(c.radius, 100, 200);
    std::string fighters;
    for (size_t i = 0; i < c.squares.size(); i++)
      fighters += (i ? "," : "") + test::fighter(i ? "f" : "me", i ? 2 : 1, 100 + c.squares[i].first,
                                                  200 - c.squares[i].second);
    ASSERT_TRUE(test::offer(test::snapshot(fighters), 1));
    ASSERT_TRUE(stage_frame(ui, 2)) << c.what;
    const STAGE_VIEW& v = stage_view();
    EXPECT_EQ(std::vector<int>({v.window_x0, v.window_x1, v.window_row0, v.window_row1}),
              std::vector<int>({c.x0, c.x1, c.row0, c.row1}))
        << c.what;
  }
}

TEST_F(StageView, TileWidthFitsTheFreeAreaBetween22And48) {
  // A 9 by 9 window (columns -3..5, rows -4..4) of flat ground, unturned:
  // 9 tile widths across, 4.692 tile widths down.
  struct CASE {
    int width, height;
    float inset;  // device pixels each side
    float tile, origin_x, origin_y;
  } cases[] = {
      {1280, 720, 0, 48, 0, 0},       // the fit is capped at 40: 40 x 2.16 = 86 -> 48
      {480, 320, 140, 45, 218, 173},  // 200 free: 200 x 0.94 / 9 = 20.9 -> floor(45.1)
      {480, 320, 150, 40, 220, 175},  // 180 free: 18.8 -> floor(40.6)
      {400, 320, 170, 22, 0, 0},      // free width at least 60: 13.5 -> 22
  };
  send_view(6, 100, 200);
  ASSERT_TRUE(test::offer(test::snapshot(test::fighter("me", 1, 100, 200) + "," + test::fighter("f", 2, 102, 200)), 1));
  for (const CASE& c : cases) {
    h::UI_HARNESS ui(c.width, c.height);
    ASSERT_TRUE(stage_frame(ui, 2, c.inset));
    const STAGE_VIEW& v = stage_view();
    EXPECT_FLOAT_EQ(v.tile_w, c.tile) << c.width;
    EXPECT_FLOAT_EQ(v.row_h, c.tile / 2);
    EXPECT_FLOAT_EQ(v.height_step, 0.32f * c.tile);
    if (c.origin_x != 0) {
      EXPECT_FLOAT_EQ(v.origin_x, c.origin_x) << c.width;
      EXPECT_FLOAT_EQ(v.origin_y, c.origin_y) << c.width;
    }
  }
}

TEST_F(StageView, CompassVectorsAndSidesFollowTheTurn) {
  struct CASE {
    bool turned;  // the foe west of me: quarter turn 1
    uint32_t direction;
    bool ok;
    float dx, dy;
    int side;
  } cases[] = {
      {false, 0, true, 0.5f, 0.25f, 1},       {false, 2, true, 0.5f, -0.25f, 1},
      {false, 4, true, -0.5f, -0.25f, -1},    {false, 6, true, -0.5f, 0.25f, -1},
      {false, 1, true, 0.7071f, 0, 1},        {false, 7, true, 0, 0.35355f, 0},
      {false, 8, false, 0, 0, 0},             {true, 0, true, -0.5f, 0.25f, -1},
      {true, 4, true, 0.5f, -0.25f, 1},       {true, 5, true, 0, -0.35355f, 0},
  };
  send_view(6, 100, 200);
  h::UI_HARNESS ui(1280, 720);
  for (const CASE& c : cases) {
    const int foe_x = c.turned ? 97 : 103;
    ASSERT_TRUE(test::offer(test::snapshot(test::fighter("me", 1, 100, 200) + "," + test::fighter("f", 2, foe_x, 200)), 1));
    ASSERT_TRUE(stage_frame(ui, 2));
    float dx = 9, dy = 9;
    EXPECT_EQ(stage_compass_vector(c.direction, dx, dy), c.ok) << c.direction;
    if (c.ok) {
      EXPECT_NEAR(dx, c.dx, 1e-4) << c.turned << " " << c.direction;
      EXPECT_NEAR(dy, c.dy, 1e-4) << c.turned << " " << c.direction;
    }
    EXPECT_EQ(stage_compass_side(c.direction), c.side) << c.turned << " " << c.direction;
  }
  // Without a stage there is no vector.
  battle() = BATTLE();
  ASSERT_FALSE(stage_frame(ui, 3));
  float dx, dy;
  EXPECT_FALSE(stage_compass_vector(0, dx, dy));
}

TEST_F(StageView, CellPointsStandOnTheirHeightAndBeyondTheAreaOnTheBorder) {
  // 480 by 320 pixels less 140 each side: tile 45, origin (218, 173) over
  // flat ground; one cell beyond the window raised to 2 sits 2 x 14.4 higher.
  send_view(6, 100, 200, 'm', 'h', {{6, 1, 'j'}});
  ASSERT_TRUE(test::offer(test::snapshot(test::fighter("me", 1, 100, 200) + "," + test::fighter("f", 2, 102, 200)), 1));
  h::UI_HARNESS ui(480, 320);
  ASSERT_TRUE(stage_frame(ui, 2, 140));
  const STAGE_VIEW& v = stage_view();
  ASSERT_FLOAT_EQ(v.tile_w, 45);
  struct CASE {
    int x, y;
    float X, Y, lift, depth;
  } cases[] = {
      {100, 200, 218, 173, 0, 0},
      {101, 200, 218 + 22.5f, 173 + 11.25f, 0, 1},
      {100, 199, 218 - 22.5f, 173 + 11.25f, 0, 1},
      {99, 201, 218, 173 - 22.5f, 0, -2},
      {106, 199, 218 + 5 * 22.5f, 173 + 7 * 11.25f - 28.8f, 28.8f, 7},   // the raised cell
      {120, 199, 218 + 19 * 22.5f, 173 + 21 * 11.25f - 28.8f, 28.8f, 21}, // beyond: the raised border cell
  };
  for (const CASE& c : cases) {
    const STAGE_POINT p = stage_cell_point(c.x, c.y);
    EXPECT_NEAR(p.x, c.X, 1e-3) << c.x << "," << c.y;
    EXPECT_NEAR(p.y, c.Y, 1e-3) << c.x << "," << c.y;
    EXPECT_NEAR(p.lift, c.lift, 1e-3) << c.x << "," << c.y;
    EXPECT_NEAR(p.depth, c.depth, 1e-4) << c.x << "," << c.y;
  }
}

TEST_F(StageView, NothingToFrameDrawsNothing) {
  send_view(4, 100, 200);
  h::UI_HARNESS ui(640, 480);
  // Not on squares, dead, or no battle at all.
  const std::string without[] = {
      test::snapshot(R"({"id":"me","side":1,"alive":true},{"id":"f","side":2,"alive":true})"),
      test::snapshot(R"({"id":"me","side":1,"alive":false,"at":[100,200]})"),
  };
  for (const std::string& s : without) {
    ASSERT_TRUE(test::offer(s, 1));
    EXPECT_FALSE(stage_frame(ui, 2)) << s;
    EXPECT_FALSE(stage_built());
    EXPECT_TRUE(ui.vertices.empty()) << s;
  }
  ASSERT_TRUE(test::offer(test::snapshot(test::fighter("me", 1, 100, 200)), 1));
  EXPECT_TRUE(stage_frame(ui, 2));
  EXPECT_TRUE(stage_built());
  EXPECT_TRUE(ui.drew_colour(0x0b0d10)) << "the background above ground";
  reset_world_store();
  EXPECT_FALSE(stage_frame(ui, 3)) << "no view";
  EXPECT_FALSE(stage_built());
}

// The camera's pose after `seconds` of frames at `rate` a second, from a
// fresh stage whose path preview frames the far foe.
struct POSE {
  float zoom, pan_x, pan_y;
};

TEST_F(StageView, EasedCameraReachesTheSamePoseAtAnyFrameRate) {
  send_view(8, 100, 200);
  const std::string fight = test::snapshot(test::fighter("me", 1, 100, 200) + "," + test::fighter("f", 2, 106, 203));
  h::UI_HARNESS ui(1280, 720);
  for (double seconds : {0.5, 1.0}) {
    std::vector<POSE> poses;
    for (int rate : {30, 60, 144}) {
      ASSERT_TRUE(test::offer(fight, 1));
      reset_fight_stage();
      stage_view().last_frame = 0;
      double now = 10;
      ASSERT_TRUE(stage_frame(ui, now));  // the first frame does not move
      EXPECT_FLOAT_EQ(stage_view().zoom, 1.8f);
      set_stage_path({SQUARE{106, 203}});
      const int frames = (int)std::lround(seconds * rate);
      for (int i = 1; i <= frames; i++) ASSERT_TRUE(stage_frame(ui, now + (double)i / rate));
      const STAGE_VIEW& v = stage_view();
      EXPECT_GT(v.path_zoom, 1.8f);
      poses.push_back({v.zoom, v.pan_x, v.pan_y});
    }
    for (size_t i = 1; i < poses.size(); i++) {
      const float scale = std::max(std::fabs(stage_view().path_pan_x), 1.0f);
      EXPECT_NEAR(poses[i].zoom, poses[0].zoom, 0.01f * poses[0].zoom) << seconds << " s, rate " << i;
      EXPECT_NEAR(poses[i].pan_x, poses[0].pan_x, 0.01f * scale) << seconds << " s, rate " << i;
      EXPECT_NEAR(poses[i].pan_y, poses[0].pan_y, 0.01f * std::max(std::fabs(stage_view().path_pan_y), 1.0f))
          << seconds << " s, rate " << i;
    }
    // Half a second moves the camera 1 - 0.91^30 of the way, whatever the rate.
    if (seconds == 0.5) {
      const float wanted = stage_view().path_zoom, moved = (poses[0].zoom - 1.8f) / (wanted - 1.8f);
      EXPECT_NEAR(moved, 1 - std::pow(0.91f, 30.0f), 0.01f);
    }
  }
}

TEST_F(StageView, ALongPauseMovesTheCameraAQuarterSecondsWorth) {
  send_view(8, 100, 200);
  ASSERT_TRUE(test::offer(test::snapshot(test::fighter("me", 1, 100, 200) + "," + test::fighter("f", 2, 106, 203)), 1));
  h::UI_HARNESS ui(1280, 720);
  ASSERT_TRUE(stage_frame(ui, 10));
  set_stage_path({SQUARE{106, 203}});
  ASSERT_TRUE(stage_frame(ui, 40));
  const STAGE_VIEW& v = stage_view();
  EXPECT_NEAR((v.zoom - 1.8f) / (v.path_zoom - 1.8f), 1 - std::pow(0.91f, 15.0f), 1e-3);
  // The path holds the camera 2.4 s; then the focus takes over.
  EXPECT_NEAR(v.path_until, 42.4, 1e-9);
  for (double t = 40.1; t < 46; t += 0.1) ASSERT_TRUE(stage_frame(ui, t));
  EXPECT_FLOAT_EQ(stage_view().zoom, 1.8f);
}

}  // namespace
