// The session's own state rules, without a line to the world.
#include "menus/menu_windows.h"
#include "menus/profiles.h"
#include "session/session.h"
#include "session/text_log.h"
#include "session/sheet.h"
#include "world/scene_state.h"
#include "world/view_distance.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fixture.h"

namespace {

using namespace y3d;

class Session : public ::testing::Test {
 protected:
  // The camera starts from known values inside its limits, because the range checks below are
  // worked out from them.
  void SetUp() override {
    end_session("");
    clear_log();  // a session's end keeps the log, so earlier tests' lines are there
    SESSION& s = session();
    s.yaw = 0.785398f;
    s.pitch = 0.62f;
    s.distance = 13;
  }
};

TEST_F(Session, InputIsKeptInRange) {
  set_stick_axes(3, -0.5);
  EXPECT_EQ(session().stick_x, 1.0f);
  EXPECT_EQ(session().stick_y, -0.5f);
  // NaN fails both comparisons of a plain clamp, so it needs its own rule: it reads as 0, while
  // the other axis is still cut to -1.
  set_stick_axes(NAN, -7);
  EXPECT_EQ(session().stick_x, 0.0f);
  EXPECT_EQ(session().stick_y, -1.0f);
  set_key_direction(5, -9);
  EXPECT_EQ(session().key_x, 1);
  EXPECT_EQ(session().key_y, -1);

  // Moves add up and stop at the limits: pitch 0.62 + 2 ends at 1.35, then 1.35 - 5 at 0.12, and
  // distance 13 - 20 at 4.
  orbit_camera(0, 2, 0);
  EXPECT_FLOAT_EQ(session().pitch, 1.35f);
  orbit_camera(0.5f, -5, -20);
  EXPECT_FLOAT_EQ(session().pitch, 0.12f);
  EXPECT_FLOAT_EQ(session().distance, 4);
  EXPECT_FLOAT_EQ(session().yaw, 0.785398f + 0.5f);
}

TEST_F(Session, WalkDirectionFollowsTheYaw) {
  // Facings count eighths of a turn, 0 for x alone and 2 for y alone. The yaw is taken off: a
  // quarter turn makes x alone 0 - 2, which wraps to 6, and an eighth makes y alone 2 - 1 = 1.
  struct {
    float yaw;
    int x, y;
    int facing;
  } cases[] = {
      {0, 1, 0, 0}, {0, 0, 1, 2}, {0, -1, -1, 5}, {0, 0, -1, 6}, {(float)M_PI / 2, 1, 0, 6}, {(float)M_PI / 4, 0, 1, 1},
  };
  for (auto& c : cases) {
    session().yaw = c.yaw;
    set_key_direction(c.x, c.y);
    EXPECT_EQ(walk_direction(), c.facing) << c.yaw << " " << c.x << "," << c.y;
  }
}

TEST_F(Session, EndingKeepsTheLogAndClearsTheInput) {
  set_world("ws://127.0.0.1:9/play/ws", "Wren");
  session().log.push_back(LOG_LINE{"kept", 0, "", 1, {}});
  set_key_direction(1, 1);
  set_stick_axes(0.5, 0.5);
  set_move_flags(true, true);
  set_menu_open(1);
  on_sheet_message(fixture("stats"));
  on_mobs(parsed_text(R"({"t":"mobs","z":2,"list":[{"x":1,"y":1,"name":"Wolf"}]})"));
  add_plate_label(PLATE_LABEL{});
  read_profile(parsed_text(R"({"t":"profile","name":"Ann"})"));
  // Without this the check after the end would pass even if the profile had never opened.
  ASSERT_TRUE(profile_is_open());
  end_session("Gone.");
  EXPECT_TRUE(session().mobs.empty());
  EXPECT_EQ(session().mobs_z, 0);
  EXPECT_TRUE(session().plates.empty());
  EXPECT_EQ(session_state(), 1);
  EXPECT_EQ(status_sentence(), "Gone.");
  EXPECT_EQ(session().log.size(), 1u);
  EXPECT_EQ(session().key_x, 0);
  EXPECT_EQ(session().stick_x, 0.0f);
  EXPECT_FALSE(session().run || session().jump);
  EXPECT_FALSE(menu_is_open());
  EXPECT_FALSE(profile_is_open()) << "the next session would meet the last one's profile window";
  EXPECT_FALSE(player_stats().valid);
  // Address and name outlive the session, so connecting again needs no new set_world.
  EXPECT_EQ(world_address(), "ws://127.0.0.1:9/play/ws");
  EXPECT_EQ(character_name(), "Wren");
}

TEST_F(Session, DayLightFollowsThePhase) {
  reset_sheet();
  on_sheet_message(parsed_text("{\"t\":\"clock\",\"phase\":\"night\",\"hour\":1}"));
  day_light();
  const FRAME_SCENE& scene = frame_scene();
  EXPECT_NEAR(scene.sky[0], 0.04f, 1e-5);
  EXPECT_NEAR(scene.sky[1], 0.06f, 1e-5);
  EXPECT_NEAR(scene.sky[2], 0.12f, 1e-5);
  EXPECT_NEAR(scene.daylight, 0.22f, 1e-5);
  // The view counts as at least 45 cells. At 45, 0.55 * 45 = 24.75 is below 30, so the fog begins
  // at 30 plus the camera's distance.
  float far = std::fmax(far_view_cells(), 45.0f);
  EXPECT_NEAR(scene.fog_near, std::fmax(0.55f * far, 30.0f) + session().effective_distance, 1e-3);
  EXPECT_NEAR(scene.fog_far, far + session().effective_distance, 1e-3);

  on_sheet_message(parsed_text("{\"t\":\"clock\",\"phase\":\"dawn\"}"));
  day_light();
  // Dawn lies 0.55 of the way from day to night: red falls from 0.62 toward 0.04 and stops at
  // 0.301, daylight from 1 toward 0.22 and stops at 0.571.
  EXPECT_NEAR(scene.sky[0], 0.62f - 0.58f * 0.55f, 1e-5);
  EXPECT_NEAR(scene.daylight, 1 - 0.78f * 0.55f, 1e-5);
  reset_sheet();
  day_light();
  EXPECT_NEAR(scene.sky[2], 0.94f, 1e-5);
  EXPECT_NEAR(scene.daylight, 1, 1e-5);
}

}  // namespace
