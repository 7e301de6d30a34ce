// Keys against the scripted world at one frame a second: a letter bound
// to nothing holds no key behind it.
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

}  // namespace y3d::test
