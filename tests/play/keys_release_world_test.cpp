// A key let go against the scripted world, with keys waiting or not: the
// walking of a held arrow stops as it is let go whatever presses wait, a
// letter bound to nothing holds no key behind it, the keys kept behind one
// the interface has to answer take a few frames at one frame a second, and
// keys kept for a game menu that never comes (the line closed first) go
// nowhere, not to the login form.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "keys_world.h"
#include "menus/menu_windows.h"
#include "net/connection.h"
#include "session/movement.h"
#include "session/session.h"

namespace y3d::test {

class KeysLetGo : public KEYS_WORLD_TEST {
 protected:
  // Frames of a program drawing one a second, one after another: a slow
  // machine, not a hitch.
  void slow_frames(int n) {
    for (int i = 0; i < n; i++) frame_of(1.0);
  }
  // A key pressed and let go with no frame after it.
  void hit(sdl3::SDL_Keycode key) {
    key_down(key);
    key_up(key);
  }
  // Whether the world closed the line within a generous while (no frame
  // is drawn meanwhile).
  static bool line_closed_by_world() {
    const std::string end = R"({"t":"cmd","text":"end line"})";
    if (!net::send_line(end.data(), end.size(), true)) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (net::line_state() != 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return net::line_state() == 0;
  }
};

// Down held, keys pressed while it is held (letters bound to nothing, or
// Delete, which the interface has to take before the next key is judged,
// a frame each), then Down let go: the walking stops at once, however many
// keys came.
TEST_F(KeysLetGo, ALetGoStopsTheWalkingWhateverWasPressedMeanwhile) {
  ASSERT_TRUE(log_in_to_text_view("far=none")) << status_sentence();
  ASSERT_TRUE(until([] { return movement_ready(); }));
  frames(5);
  const struct {
    const char* what;
    std::function<void()> press;
  } meanwhile[] = {{"x", [this] { type_char('x'); }}, {"Delete", [this] { hit(sdl3::SDLK_DELETE); }}};
  for (const auto& m : meanwhile) {
    SCOPED_TRACE(m.what);
    key_down(sdl3::SDLK_DOWN);
    frames(3);
    ASSERT_EQ(session().key_y, -1) << "walks south";
    for (int burst = 0; burst < 30; burst++) {
      for (int i = 0; i < 10; i++) m.press();
      frame();
    }
    EXPECT_EQ(session().key_y, -1) << "still held, still walking";
    key_up(sdl3::SDLK_DOWN);
    frames(2);
    EXPECT_EQ(session().key_y, 0) << "walks on after Down was let go";
    EXPECT_FALSE(key_held("ArrowDown"));
    // Nothing of this case waits into the next: the window lost the focus.
    sdl3::SDL_Event lost{};
    lost.type = sdl3::SDL_EVENT_WINDOW_FOCUS_LOST;
    handle_event(lost);
    frames(3);
  }
}

// At one frame a second, letters bound to nothing pressed together with
// an arrow: the arrow walks at the first frame, not a frame a letter later.
TEST_F(KeysLetGo, ALetterBoundToNothingHoldsNoKeyBehindIt) {
  ASSERT_TRUE(log_in_to_text_view("far=none")) << status_sentence();
  ASSERT_TRUE(until([] { return movement_ready(); }));
  slow_frames(4);
  for (int i = 0; i < 20; i++) type_char('x');
  key_down(sdl3::SDLK_RIGHT);
  frame_of(1.0);
  EXPECT_EQ(session().key_x, 1) << "Right waited behind the letters";
  key_up(sdl3::SDLK_RIGHT);
  frame_of(1.0);
  EXPECT_EQ(session().key_x, 0);
}

// At one frame a second, Escape and a hundred Downs in one frame: the
// menu comes, and an Escape pressed a few seconds later closes it within a
// few seconds, not after a frame for each Down.
TEST_F(KeysLetGo, KeysKeptBehindAnEscapeTakeAFewSecondsAtOneFrameASecond) {
  ASSERT_TRUE(log_in_by_keys("far=none")) << status_sentence();
  ASSERT_TRUE(until([] { return movement_ready(); }));
  frames(5);
  slow_frames(4);
  steps_taken();
  hit(sdl3::SDLK_ESCAPE);
  for (int i = 0; i < 100; i++) hit(sdl3::SDLK_DOWN);
  int frames_to_menu = 0;
  while (!menu_is_open() && frames_to_menu < 8) {
    frame_of(1.0);
    frames_to_menu++;
  }
  ASSERT_TRUE(menu_is_open()) << "the menu never came";
  slow_frames(1);
  hit(sdl3::SDLK_ESCAPE);  // a later key
  int frames_to_close = 0;
  while (menu_is_open() && frames_to_close < 60) {
    frame_of(1.0);
    frames_to_close++;
  }
  // The Downs only move the focus: they are taken in one frame.
  EXPECT_LE(frames_to_close, 10) << "the later Escape waited behind the Downs";
  EXPECT_TRUE(steps_taken().empty()) << "a Down walked";
}

// A handful of keys pressed together on a slow machine all act, in their
// order, however long they take: five Downs in the game menu at one frame
// a second reach the line five Downs reach at the machine's own rate.
TEST_F(KeysLetGo, AHandfulOfKeysAtOneFrameASecondAllAct) {
  ASSERT_TRUE(log_in_by_keys("far=none")) << status_sentence();
  ASSERT_TRUE(until([] { return movement_ready(); }));
  frames(5);
  press(sdl3::SDLK_ESCAPE);
  ASSERT_TRUE(until([] { return menu_is_open(); }));
  frames(3);
  for (int i = 0; i < 5; i++) press(sdl3::SDLK_DOWN);
  const UI_ID fifth = ui_focused_id();
  ASSERT_NE(fifth, ui_id_indexed("menu_line", 0));
  press(sdl3::SDLK_ESCAPE);
  ASSERT_TRUE(until([] { return !menu_is_open(); }));
  frames(3);
  slow_frames(4);
  hit(sdl3::SDLK_ESCAPE);
  for (int i = 0; i < 5; i++) hit(sdl3::SDLK_DOWN);
  slow_frames(20);
  ASSERT_TRUE(menu_is_open());
  EXPECT_EQ(ui_focused_id(), fifth) << harness::speech_of(ui_focused_id());
}

// Escape asks for the game menu and Downs come behind it, then the world
// closes the line before the menu comes: the Downs kept for the menu are
// dropped, and the login form keeps the keys where it put them.
TEST_F(KeysLetGo, KeysKeptForAMenuThatNeverComesAreDropped) {
  ASSERT_TRUE(log_in_by_keys("far=none")) << status_sentence();
  frames(5);
  slow_frames(4);
  hit(sdl3::SDLK_ESCAPE);
  for (int i = 0; i < 3; i++) hit(sdl3::SDLK_DOWN);
  frame_of(1.0);  // the Escape is applied
  frame_of(1.0);  // and read: the menu is asked for
  ASSERT_TRUE(session().menu_request) << "the keys wait for the menu";
  ASSERT_TRUE(line_closed_by_world());
  ASSERT_TRUE(until([] { return session_state() == 1 && ui_editing(ui_id("play_password")); }))
      << status_sentence() << ", focus " << harness::speech_of(ui_focused_id());
  frames(5);
  EXPECT_FALSE(menu_is_open());
  EXPECT_TRUE(ui_editing(ui_id("play_password"))) << "focus " << harness::speech_of(ui_focused_id());
  EXPECT_NE(ui_focused_id(), ui_id("play_forgot")) << "the menu's Downs moved the login form's focus";
}

}  // namespace y3d::test
