// Keys typed ahead against the scripted world, at one frame a second and
// at the machine's own rate: a run of arrows in the game menu is taken in
// one frame, each from where the one before left the focus, so none is
// dropped however many; the keys typed after a menu line that opens a
// window go to that window, which tells the control that has the focus.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "keys_world.h"
#include "livemap/live_map.h"
#include "menus/bug_report.h"
#include "menus/interface_window.h"
#include "menus/menu_windows.h"
#include "menus/profiles.h"
#include "play/views_window.h"
#include "session/session.h"

namespace y3d::test {

class KeysTypedAhead : public KEYS_WORLD_TEST {
 protected:
  void SetUp() override {
    KEYS_WORLD_TEST::SetUp();
    // The session's end leaves these two as they were.
    close_bug_window();
    set_live_map_open(false);
  }
  // A key pressed and let go with no frame after it.
  void hit(sdl3::SDL_Keycode key) {
    key_down(key);
    key_up(key);
  }
  void type_at_once(const char* text) {
    for (const char* c = text; *c; c++) type_char(*c);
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

// Down to Bug/Suggestion, Return and a sentence typed at once, at the
// machine's own rate and at one frame a second: the report window opens
// with the sentence in its first field, told to the reader, and nothing
// of it reaches the play screen (its m would open the live map).
TEST_F(KeysTypedAhead, ASentenceTypedAfterTheReportsLineGoesToTheReport) {
  ASSERT_TRUE(log_in_by_keys("far=none")) << status_sentence();
  frames(5);
  const UI_ID what = ui_id("bug_what");
  for (double seconds : {0.0, 1.0}) {
    SCOPED_TRACE(seconds > 0 ? "one frame a second" : "the machine's own rate");
    frame_seconds = seconds;
    press(sdl3::SDLK_ESCAPE);
    ASSERT_TRUE(until([] { return menu_is_open(); }));
    const UI_ID line = ui_id_indexed("menu_line", 21);
    for (int i = 0; i < 24 && ui_focused_id() != line; i++) press(sdl3::SDLK_DOWN);
    ASSERT_EQ(ui_focused_id(), line) << harness::speech_of(ui_focused_id());
    frames(4);
    const size_t before = reader.heard.size();
    hit(sdl3::SDLK_RETURN);
    type_at_once("the map is wrong");
    frames(20);
    EXPECT_FALSE(live_map_is_open()) << "the letters went to the play screen";
    EXPECT_TRUE(bug_window_open());
    EXPECT_TRUE(ui_editing(what));
    EXPECT_EQ(ui_focused_id(), what) << harness::speech_of(ui_focused_id());
    EXPECT_NE(harness::speech_of(what).find("the map is wrong"), std::string::npos) << harness::speech_of(what);
    EXPECT_GE(reader.times("What happened? What were you trying to do?, box to type in", before), 1u)
        << reader.all(before);
    // The report keeps its text when closed: the keys empty it for the next case.
    for (int i = 0; i < 16; i++) hit(sdl3::SDLK_BACKSPACE);
    frames(2);
    press(sdl3::SDLK_ESCAPE);
    ASSERT_TRUE(until([] { return !bug_window_open() && menu_is_open(); }));
    press(sdl3::SDLK_ESCAPE);
    ASSERT_TRUE(until([] { return !menu_is_open() && !any_window_open(); }));
    frames(3);
  }
}

// Every window a line of the game menu opens, opened by keys, tells the
// control that has the focus.
TEST_F(KeysTypedAhead, EveryWindowAMenuLineOpensTellsItsFocus) {
  ASSERT_TRUE(log_in_by_keys("far=none")) << status_sentence();
  frames(5);
  const struct {
    const char* line;
    uint32_t row;
    bool (*open)();
  } lines[] = {
      {"Profile", 8, profile_is_open},
      {"View", 11, open_view_window},
      {"Sound & Voice", 12, settings_is_open},
      {"Filters & text", 13, interface_window_open},
      {"Controls", 14, settings_is_open},
      {"Interface", 15, interface_window_open},
      {"Accessibility", 16, settings_is_open},
      {"Live map", 18, live_map_is_open},
      {"Bug/Suggestion", 21, bug_window_open},
  };
  for (const auto& l : lines) {
    SCOPED_TRACE(l.line);
    const size_t before = reader.heard.size();
    ASSERT_TRUE(choose_menu_line(l.row)) << harness::speech_of(ui_focused_id());
    ASSERT_TRUE(until(l.open));
    frames(10);
    const UI_ID focus = ui_focused_id();
    EXPECT_NE(focus, 0u) << "no focus shown, held by " << harness::speech_of(ui_focus_holder()) << "\n"
                         << reader.all(before);
    EXPECT_NE(focus, ui_id_indexed("menu_line", l.row));
    if (focus != 0) {
      EXPECT_GE(reader.times(harness::speech_of(focus), before), 1u) << reader.all(before);
    }
    press(sdl3::SDLK_ESCAPE);
    ASSERT_TRUE(until([] { return menu_is_open(); }));
    press(sdl3::SDLK_ESCAPE);
    ASSERT_TRUE(until([] { return !menu_is_open() && !any_window_open() && !profile_is_open(); }));
    frames(3);
  }
}

}  // namespace y3d::test
