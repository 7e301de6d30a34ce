// Keys typed ahead against the scripted world, at one frame a second and
// at the machine's own rate: a run of arrows in the game menu is taken in
// one frame, each from where the one before left the focus, so none is
// dropped however many.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "keys_world.h"
#include "menus/menu_windows.h"
#include "session/session.h"

namespace y3d::test {

class KeysTypedAhead : public KEYS_WORLD_TEST {
 protected:
  // A key pressed and let go with no frame after it.
  void hit(sdl3::SDL_Keycode key) {
    key_down(key);
    key_up(key);
  }
  // Frames while the condition holds, at most n; how many.
  int frames_while(int n, const std::function<bool()>& holds) {
    int k = 0;
    for (; k < n && holds(); k++) frame();
    return k;
  }
  // The commands the world received, in order.
  std::vector<std::string> commands() {
    read_world();
    std::vector<std::string> out;
    for (const std::string& text : received)
      if (text.rfind(R"({"t":"cmd")", 0) == 0) out.push_back(text);
    return out;
  }
};

// At one frame a second, keys typed at once for the game menu before it
// comes all act there: Escape, nine Downs and Return run Achievements and
// nothing else; Escape, a hundred Downs and Escape close the menu within a
// few frames of its coming, and no Down walks.
TEST_F(KeysTypedAhead, KeysTypedForTheMenuBeforeItComesAllActAtOneFrameASecond) {
  ASSERT_TRUE(log_in_by_keys("far=none")) << status_sentence();
  frames(5);
  frame_seconds = 1;
  frames(4);
  const struct {
    const char* keys;
    int downs;
    sdl3::SDL_Keycode last;
  } cases[] = {{"Escape, 9 Downs, Return", 9, sdl3::SDLK_RETURN}, {"Escape, 100 Downs, Escape", 100, sdl3::SDLK_ESCAPE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    commands();
    received.clear();
    steps_taken();
    hit(sdl3::SDLK_ESCAPE);
    for (int i = 0; i < c.downs; i++) hit(sdl3::SDLK_DOWN);
    hit(c.last);
    frames_while(8, [] { return !menu_is_open(); });
    ASSERT_TRUE(menu_is_open()) << "the menu never came";
    EXPECT_LE(frames_while(60, [] { return menu_is_open(); }), 3) << "the menu stayed open";
    frames(3);
    std::vector<std::string> wanted;
    if (c.last == sdl3::SDLK_RETURN) {
      wanted.push_back(R"({"t":"cmd","text":"achievements"})");
      until([this] { return world_got("achievements"); });
    }
    frames(10);
    EXPECT_EQ(commands(), wanted);
    EXPECT_TRUE(steps_taken().empty()) << "a Down walked";
  }
}

// Twenty Downs pressed at a human pace, 0.74 s apart, in the open game
// menu, at the rates of a busy machine: each of them acts, the focus goes
// down twenty lines from Items to Log out.
TEST_F(KeysTypedAhead, TwentyDownsAtAHumanPaceAllAct) {
  ASSERT_TRUE(log_in_by_keys("far=none")) << status_sentence();
  frames(5);
  const double rates[] = {0.7, 1.0, 1.4};
  for (double seconds : rates) {
    SCOPED_TRACE(std::to_string(seconds) + " s a frame");
    press(sdl3::SDLK_ESCAPE);
    ASSERT_TRUE(until([] { return menu_is_open(); }));
    frames(3);
    ASSERT_EQ(ui_focused_id(), ui_id_indexed("menu_line", 0)) << harness::speech_of(ui_focused_id());
    for (int i = 0; i < 4; i++) frame_of(seconds);
    // The keys pressed before each frame ends, on the frame's clock.
    double clock = 0, next_key = 0;
    for (int pressed = 0; pressed < 20;) {
      clock += seconds;
      for (; pressed < 20 && next_key <= clock; next_key += 0.74, pressed++) hit(sdl3::SDLK_DOWN);
      frame_of(seconds);
    }
    for (int i = 0; i < 30; i++) frame_of(seconds);
    EXPECT_EQ(ui_focused_id(), ui_id_indexed("menu_line", 24)) << harness::speech_of(ui_focused_id());
    press(sdl3::SDLK_ESCAPE);
    ASSERT_TRUE(until([] { return !menu_is_open(); }));
    frames(3);
  }
}

}  // namespace y3d::test
