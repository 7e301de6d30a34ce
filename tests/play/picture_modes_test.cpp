// The picture modes: the rule that keeps the screen from being empty, the
// isometric view's quarter turns and yaw easing, the flat views' zoom and
// the camera they hand on.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/settings.h"
#include "play/picture_modes.h"
#include "world/camera.h"

namespace {

using namespace y3d;

constexpr float pi = 3.14159265358979f;

class PictureModes : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_settings();
    view_turn() = VIEW_TURN();
  }
  void TearDown() override {
    reset_settings();
    view_turn() = VIEW_TURN();
  }
  static void start(const char* picture, bool text, bool voice, bool full) {
    set_setting_text("view_picture", picture);
    set_setting_number("view_text", text);
    set_setting_number("voice_mode", voice);
    set_setting_number("voice_full", full);
  }
};

TEST_F(PictureModes, ModesFromTheSettingText) {
  const struct {
    const char* text;
    int mode;
  } cases[] = {{"none", 0}, {"3d", 1}, {"retro", 2}, {"hd", 3}, {"HD", 1}, {"iso", 1}, {"", 1}};
  for (const auto& c : cases) {
    set_setting_text("view_picture", c.text);
    EXPECT_EQ(picture_mode(), c.mode) << c.text;
  }
  for (int i = 0; i < 4; i++) {
    set_picture_mode(i);
    EXPECT_EQ(picture_mode(), i);
  }
  set_picture_mode(7);
  EXPECT_EQ(picture_mode(), 3) << "an index past the four changes nothing";
}

TEST_F(PictureModes, TheScreenIsNeverLeftEmpty) {
  // Starting settings, one change, then whether the text view is on.
  const struct {
    const char* why;
    const char* picture;
    bool text, voice, full;
    void (*change)();
    bool text_after, voice_after;
  } cases[] = {
      {"no picture alone turns the text view on", "3d", false, false, false, [] { set_picture_mode(0); }, true, false},
      {"full-screen voice fills the screen", "3d", false, true, true, [] { set_picture_mode(0); }, false, true},
      {"voice without full screen does not", "3d", false, true, false, [] { set_picture_mode(0); }, true, true},
      {"the text view cannot go with no picture", "none", true, false, false, [] { set_text_view(false); }, true,
       false},
      {"the text view can go beside a picture", "retro", true, false, false, [] { set_text_view(false); }, false,
       false},
      {"voice off without a picture brings the text back", "none", false, true, true,
       [] { set_voice_mode(false); }, true, false},
      {"full-screen voice switches voice on", "none", true, false, false, [] { set_voice_full(true); }, true, true},
      {"full-screen voice off brings the text back", "none", false, true, true, [] { set_voice_full(false); }, true,
       true},
  };
  for (const auto& c : cases) {
    reset_settings();
    start(c.picture, c.text, c.voice, c.full);
    c.change();
    EXPECT_EQ(text_view_on(), c.text_after) << c.why;
    EXPECT_EQ(voice_mode_on(), c.voice_after) << c.why;
  }
}

TEST_F(PictureModes, TheIsometricViewTurnsAQuarterAtATime) {
  set_picture_mode(3);
  // +0.3 then +0.2 within a few frames: one quarter.
  EXPECT_TRUE(zoom_and_turn_view(0.3f, 0, 0));
  ease_view_turn(pi / 4, 0.016f);
  EXPECT_TRUE(zoom_and_turn_view(0.2f, 0, 0));
  EXPECT_EQ(view_turn().quarter, 1);
  EXPECT_EQ(view_turn().drag, 0.0f);
  // 0.3 and then a long pause decays, so 0.2 more turns nothing.
  zoom_and_turn_view(0.3f, 0, 0);
  for (int i = 0; i < 20; i++) ease_view_turn(pi / 4, 0.1f);
  zoom_and_turn_view(0.2f, 0, 0);
  EXPECT_EQ(view_turn().quarter, 1);
  // Backwards past the first quarter.
  view_turn() = VIEW_TURN();
  zoom_and_turn_view(-0.45f, 0, 0);
  EXPECT_EQ(view_turn().quarter, 3);

  // The other views: the 2D view takes the input and never turns, 3D leaves it.
  set_picture_mode(2);
  EXPECT_TRUE(zoom_and_turn_view(5, 0, 0));
  EXPECT_EQ(view_turn().quarter, 3);
  for (int mode : {0, 1}) {
    set_picture_mode(mode);
    EXPECT_FALSE(zoom_and_turn_view(1, 0, -1.5f)) << mode;
    EXPECT_EQ(setting_number("view_zoom"), 100) << mode;
  }
}

TEST_F(PictureModes, TheYawEasesTowardTheQuarter) {
  set_picture_mode(3);
  const float target0 = pi / 4;
  // yaw, time step, quarter, expected
  const struct {
    float yaw, dt;
    int quarter;
    float expected;
  } cases[] = {
      {target0 + 0.0019f, 0.016f, 0, target0},            // within 0.002: the target itself
      {target0 - 0.0019f, 0.016f, 0, target0},
      {0, 0.05f, 0, 0.45f * target0},                     // 9 dt of the way
      {0, 0.2f, 0, target0},                              // never past it
      {target0 + 6 * pi, 0.05f, 1, target0 + 6 * pi + 0.45f * pi / 2},  // whole turns away
      {0, 0.05f, 3, -0.45f * pi / 4},                     // 7/4 pi ahead is a quarter behind
  };
  for (const auto& c : cases) {
    view_turn().quarter = c.quarter;
    EXPECT_NEAR(ease_view_turn(c.yaw, c.dt), c.expected, 1e-4) << c.yaw << " " << c.quarter;
  }
  set_picture_mode(2);
  EXPECT_EQ(ease_view_turn(1.3f, 0.016f), 0.0f) << "the 2D view looks along one axis";
  set_picture_mode(1);
  EXPECT_EQ(ease_view_turn(1.3f, 0.016f), 1.3f);
}

TEST_F(PictureModes, TheWheelZoomsTheFlatViewsWithinTheirLimits) {
  set_picture_mode(2);
  zoom_and_turn_view(0, 0, -1.5f);  // one notch nearer
  EXPECT_EQ(setting_number("view_zoom"), 90);
  zoom_and_turn_view(0, 0, 1.5f);
  EXPECT_EQ(setting_number("view_zoom"), 100);
  for (int i = 0; i < 40; i++) zoom_and_turn_view(0, 0, -1.5f);
  EXPECT_EQ(setting_number("view_zoom"), 50);
  for (int i = 0; i < 40; i++) zoom_and_turn_view(0, 0, 1.5f);
  EXPECT_EQ(setting_number("view_zoom"), 250);
}

TEST_F(PictureModes, TheCameraTakesTheFlatViewsAngles) {
  // mode, zoom, then the pitch, distance and orthographic size the camera gets.
  const struct {
    int mode;
    double zoom;
    float pitch, distance, ortho, height_scale, fog;
  } cases[] = {
      {1, 100, 0.62f, 13, 0, 1, 13},
      {0, 100, 0.62f, 13, 0, 1, 13},
      {2, 100, 1.22f, 70, 15, 1 / std::cos(1.22f), 70},
      {2, 200, 1.22f, 70, 30, 1 / std::cos(1.22f), 70},
      {3, 50, 0.5236f, 70, 6.5f, 1.1547f, 70},
  };
  for (const auto& c : cases) {
    set_picture_mode(c.mode);
    set_setting_number("view_zoom", c.zoom);
    place_view_camera(4, 2, -3, 0.7f, 0.62f, 13, 55);
    const CAMERA& cam = camera();
    EXPECT_FLOAT_EQ(cam.pitch, c.pitch) << c.mode;
    EXPECT_FLOAT_EQ(cam.distance, c.distance) << c.mode;
    EXPECT_NEAR(cam.ortho_size, c.ortho, 1e-4) << c.mode;
    EXPECT_FLOAT_EQ(cam.yaw, 0.7f);
    EXPECT_FLOAT_EQ(cam.target[0], 4);
    EXPECT_NEAR(view_height_scale(), c.height_scale, 1e-4) << c.mode;
    EXPECT_FLOAT_EQ(view_fog_margin(13), c.fog) << c.mode;
  }
}

}  // namespace
