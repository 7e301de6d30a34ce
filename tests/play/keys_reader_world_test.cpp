// The world with keys alone and a screen reader, against the scripted
// world: the world's greeting that comes with the entry is heard, a target
// picked with Tab is heard, Escape leaves the chat line before it opens the
// game menu, and an arrow key either walks or moves the interface's focus,
// never both.
#include <gtest/gtest.h>

#include <string>

#include "keys_world.h"
#include "menus/menu_windows.h"
#include "play/picture_modes.h"
#include "play/target_panel.h"
#include "world/camera.h"
#include "world/scene_state.h"

namespace y3d::test {

class KeysAndReader : public KEYS_WORLD_TEST {};

TEST_F(KeysAndReader, TheWorldsGreetingIsHeardAsTheWorldOpens) {
  const struct {
    const char* view;
    int picture;
    bool text;
  } views[] = {{"3D", 1, false}, {"text", 0, true}};
  for (const auto& v : views) {
    SCOPED_TRACE(v.view);
    end_session("");
    reader = READER();
    set_picture_mode(v.picture);
    set_text_view(v.text);
    ASSERT_TRUE(log_in_by_keys("far=none")) << status_sentence();
    frames(30);
    EXPECT_EQ(reader.times("Tobin says: Welcome to the clearing, traveller."), 1u) << reader.all();
  }
}

TEST_F(KeysAndReader, ATargetPickedWithTabIsHeard) {
  ASSERT_TRUE(log_in_by_keys("hud=on&far=none")) << status_sentence();
  ASSERT_TRUE(until([] { return target_candidates().size() >= 5; }));
  // The frame driver's part: the view's size and the camera's matrices.
  set_view_size(1280, 720);
  for (int i = 0; i < 60; i++) update_camera_at(camera().last_update + 250.0);
  const size_t before = reader.heard.size();
  press(sdl3::SDLK_TAB);
  ASSERT_FALSE(target_id().empty());
  EXPECT_EQ(reader.times("Target: Lean Wolf", before), 1u) << reader.all(before);
  const size_t next = reader.heard.size();
  press(sdl3::SDLK_TAB);
  EXPECT_EQ(reader.times("Target: ", next), 1u) << reader.all(next);
  EXPECT_EQ(reader.times("Target: Lean Wolf", next), 0u) << "the next one farther";
}

// The text view, where Tab and the arrows go to the interface: after a
// line sent from the chat line with the focus shown there, Escape leaves
// the line for the world; only the next one opens the game menu. Escape
// while typing leaves the typing.
TEST_F(KeysAndReader, EscapeLeavesTheChatLineBeforeItOpensTheMenu) {
  set_picture_mode(0);
  set_text_view(true);
  ASSERT_TRUE(log_in_by_keys("far=none")) << status_sentence();
  frames(5);
  const UI_ID line = ui_id("play_chat_line");
  press(sdl3::SDLK_TAB);  // the keys reach the interface: its focus shows
  ASSERT_NE(ui_focused_id(), 0u);
  press(sdl3::SDLK_RETURN);  // the chat key
  ASSERT_TRUE(ui_editing(line));
  type("look");
  press(sdl3::SDLK_ESCAPE);
  EXPECT_FALSE(ui_editing_any());
  EXPECT_FALSE(menu_is_open());
  press(sdl3::SDLK_RETURN);
  ASSERT_TRUE(ui_editing(line));
  press(sdl3::SDLK_RETURN);  // "look" goes
  ASSERT_TRUE(until([] { return session().chat_line_text.empty(); }));
  ASSERT_EQ(ui_focused_id(), line) << "the focus shows on the line it was typed in";
  press(sdl3::SDLK_ESCAPE);
  frames(5);
  EXPECT_FALSE(menu_is_open());
  EXPECT_EQ(ui_focused_id(), 0u) << "the line is left";
  press(sdl3::SDLK_ESCAPE);
  EXPECT_TRUE(until([] { return menu_is_open(); }));
}

// An arrow walks while the world has the keys, and moves the interface's
// focus while the interface has them (its focus shown), never both.
TEST_F(KeysAndReader, AnArrowWalksOrMovesTheFocusNeverBoth) {
  set_picture_mode(0);
  set_text_view(true);
  ASSERT_TRUE(log_in_by_keys("far=none")) << status_sentence();
  frames(5);
  ASSERT_EQ(ui_focused_id(), 0u) << harness::speech_of(ui_focused_id()) << "\n" << reader.all();
  key_down(sdl3::SDLK_RIGHT);
  frames(3);
  EXPECT_EQ(session().key_x, 1) << "walks east";
  EXPECT_EQ(ui_focused_id(), 0u) << "and moves no focus";
  key_up(sdl3::SDLK_RIGHT);
  frames(3);
  EXPECT_EQ(session().key_x, 0);

  press(sdl3::SDLK_TAB);
  const UI_ID focused = ui_focused_id();
  ASSERT_NE(focused, 0u);
  key_down(sdl3::SDLK_DOWN);
  frames(3);
  EXPECT_EQ(session().key_y, 0) << "no walking while the interface has the keys";
  EXPECT_NE(ui_focused_id(), focused) << "the focus moved";
  key_up(sdl3::SDLK_DOWN);
  frames(3);

  press(sdl3::SDLK_ESCAPE);  // back to the world
  ASSERT_EQ(ui_focused_id(), 0u);
  EXPECT_FALSE(menu_is_open());
  key_down(sdl3::SDLK_UP);
  frames(3);
  EXPECT_EQ(session().key_y, 1) << "walks north again";
  EXPECT_EQ(ui_focused_id(), 0u);
  key_up(sdl3::SDLK_UP);
  frames(3);

  // The game menu, opened and closed by Escape, leaves the world its keys.
  press(sdl3::SDLK_ESCAPE);
  ASSERT_TRUE(until([] { return menu_is_open(); }));
  press(sdl3::SDLK_ESCAPE);
  ASSERT_TRUE(until([] { return !menu_is_open(); }));
  frames(3);
  EXPECT_EQ(ui_focused_id(), 0u) << harness::speech_of(ui_focused_id());
  key_down(sdl3::SDLK_LEFT);
  frames(3);
  EXPECT_EQ(session().key_x, -1) << "walks west";
  key_up(sdl3::SDLK_LEFT);
  frames(3);
}

}  // namespace y3d::test
