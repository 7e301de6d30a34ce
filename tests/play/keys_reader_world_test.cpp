// The world with keys alone and a screen reader, against the scripted
// world: the world's greeting and first lines that come with the entry are
// heard once, whole, a target picked with Tab is heard, Escape leaves the
// chat line before it opens the game menu and says so, and an arrow key
// either walks or moves the interface's focus, never both; a window closed
// gives the arrows back, a tap on a slow frame walks, and Enter and Space
// press the control that shows the focus.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fight/battle.h"
#include "keys_world.h"
#include "livemap/live_map.h"
#include "menus/bug_report.h"
#include "menus/menu_windows.h"
#include "menus/picker.h"
#include "play/picture_modes.h"
#include "play/target_panel.h"
#include "play/views_window.h"
#include "session/movement.h"
#include "session/world_store.h"
#include "world/camera.h"
#include "world/scene_state.h"

namespace y3d::test {

class KeysAndReader : public KEYS_WORLD_TEST {
 protected:
  // Space as the keyboard gives it: the key, its text, and after the frames
  // it is held for, its release.
  void space(int frames_held) {
    key_down(sdl3::SDLK_SPACE);
    sdl3::SDL_Event t{};
    t.type = sdl3::SDL_EVENT_TEXT_INPUT;
    t.text.text = " ";
    handle_event(t);
    for (int i = 0; i < frames_held; i++) {
      frame();
      EXPECT_FALSE(session().jump) << "Space leaps only while the world has the keys";
    }
    key_up(sdl3::SDLK_SPACE);
    frames(3);
  }
};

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

// The world's first lines with a fight coming at once in the text view:
// each heard once, whole, a line of links too, before the turn.
TEST_F(KeysAndReader, TheFirstLinesAreHeardOnceWholeThoughAFightComesAtOnce) {
  ASSERT_TRUE(log_in_to_text_view("far=none&rooms=on&fight=0&turn=600")) << status_sentence();
  ASSERT_TRUE(until([&] { return my_turn() && reader.times("Your turn") > 0; })) << reader.all();
  frames(30);
  const char* const first[] = {"Tobin says: Welcome to the clearing, traveller.", "In sight: Fallen log; Old well.",
                               "Here: Mira, Tobin.", "Exits: gate, south, north (a narrow path), up."};
  for (const char* line : first) EXPECT_EQ(reader.times(line), 1u) << line << "\nheard:\n" << reader.all();
  std::string all;
  for (const std::string& h : reader.heard) all += h + "\n";
  EXPECT_LT(all.find("Exits: gate"), all.find("Your turn")) << reader.all();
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

// The chat line left with Escape before the game menu opens: typing begun
// with the chat key ends with one Escape back in the world, as sending
// does; a chat line that a reader moved the focus to, typed in or not, is
// left first, and only the next Escape opens the menu.
TEST_F(KeysAndReader, EscapeLeavesTheChatLineBeforeItOpensTheMenu) {
  ASSERT_TRUE(log_in_to_text_view("far=none")) << status_sentence();
  frames(5);
  const UI_ID line = ui_id("play_chat_line");
  const size_t before = reader.heard.size();
  press(sdl3::SDLK_RETURN);  // the chat key
  ASSERT_TRUE(ui_editing(line));
  EXPECT_EQ(reader.times("Type a command, or click something, box to type in", before), 1u) << reader.all(before);
  type("look");
  size_t left = reader.heard.size();
  press(sdl3::SDLK_ESCAPE);
  EXPECT_FALSE(ui_editing_any());
  EXPECT_EQ(ui_focused_id(), 0u) << "back in the world";
  EXPECT_EQ(reader.times("The keys are back with the world.", left), 1u) << reader.all(left);
  press(sdl3::SDLK_RETURN);
  ASSERT_TRUE(ui_editing(line));
  left = reader.heard.size();
  press(sdl3::SDLK_RETURN);  // "look" goes
  ASSERT_TRUE(until([] { return session().chat_line_text.empty(); }));
  frames(3);
  EXPECT_EQ(ui_focused_id(), 0u) << "back in the world";
  EXPECT_FALSE(menu_is_open());
  EXPECT_EQ(reader.times("The keys are back with the world.", left), 0u) << "a sent line is heard by its answer";

  for (bool typed : {false, true}) {
    SCOPED_TRACE(typed ? "typed in" : "focused");
    if (typed)
      ui_activate_id(line);
    else
      ui_focus_id(line);
    frames(3);
    ASSERT_EQ(ui_focused_id(), line);
    ASSERT_EQ(ui_editing(line), typed);
    if (typed) {
      press(sdl3::SDLK_ESCAPE);  // the typing ends, the focus stays
      EXPECT_FALSE(ui_editing_any());
      EXPECT_EQ(ui_focused_id(), line);
    }
    press(sdl3::SDLK_ESCAPE);
    frames(3);
    EXPECT_FALSE(menu_is_open());
    EXPECT_EQ(ui_focused_id(), 0u) << "the line is left";
  }
  press(sdl3::SDLK_ESCAPE);
  EXPECT_TRUE(until([] { return menu_is_open(); }));
}

// An arrow walks while the world has the keys, and moves the interface's
// focus while the interface has them (its focus shown), never both.
TEST_F(KeysAndReader, AnArrowWalksOrMovesTheFocusNeverBoth) {
  ASSERT_TRUE(log_in_to_text_view("far=none")) << status_sentence();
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

// A window closed with Escape gives the world its keys back at once: the
// focus shown in it is shown nowhere after, and the arrows walk.
TEST_F(KeysAndReader, AWindowClosedWithEscapeLeavesTheArrowsToWalk) {
  ASSERT_TRUE(log_in_by_keys("far=none")) << status_sentence();
  frames(5);
  const struct {
    const char* what;
    std::function<void()> open;
    bool (*is_open)();
    bool back_to_menu;  // its Escape goes back to the game menu, which the next closes
  } windows[] = {
      {"Bug/Suggestion", [] { push_ui_action("report"); }, bug_window_open, false},
      {"View", [] { push_ui_action("pane:view"); }, open_view_window, true},
      {"Live map", [this] { press((sdl3::SDL_Keycode)'m'); }, live_map_is_open, false},
  };
  for (const auto& w : windows) {
    SCOPED_TRACE(w.what);
    w.open();
    ASSERT_TRUE(until([&] { return w.is_open(); }));
    press(sdl3::SDLK_TAB);
    ASSERT_NE(ui_focused_id(), 0u) << "the keys are in the window";
    // A box to type in that the focus went to is left first.
    for (int i = 0; i < 2 && w.is_open(); i++) press(sdl3::SDLK_ESCAPE);
    ASSERT_TRUE(until([&] { return !w.is_open(); }));
    if (w.back_to_menu) {
      ASSERT_TRUE(until([] { return menu_is_open(); }));
      press(sdl3::SDLK_ESCAPE);
      ASSERT_TRUE(until([] { return !menu_is_open(); }));
    }
    frames(3);
    EXPECT_EQ(ui_focused_id(), 0u) << harness::speech_of(ui_focused_id());
    key_down(sdl3::SDLK_UP);
    frames(3);
    EXPECT_EQ(session().key_y, 1) << "walks north";
    key_up(sdl3::SDLK_UP);
    frames(3);
    EXPECT_EQ(session().key_y, 0);
  }
}

// At two frames a second a tap (the key pressed and let go between two
// frames) still walks: each of five taps of Right takes the player a step.
TEST_F(KeysAndReader, EachTapOfAnArrowWalksOnASlowFrame) {
  ASSERT_TRUE(log_in_to_text_view("far=none")) << status_sentence();
  // The player walks only with the world's view held: a view that came
  // during the slow frames below would make a tap's frame the first step,
  // and the slow frame after it a lone hitch that runs no time.
  ASSERT_TRUE(until([] { return movement_ready() && have_view(); }));
  // Slow frames one after another are a slow machine, not a hitch.
  for (int i = 0; i < 4; i++) slow_frame();
  for (int tap = 0; tap < 5; tap++) {
    SCOPED_TRACE(tap);
    steps_taken();
    key_down(sdl3::SDLK_RIGHT);
    key_up(sdl3::SDLK_RIGHT);
    slow_frame();
    slow_frame();
    EXPECT_TRUE(world_receives_a_step()) << "the tap walked";
    EXPECT_EQ(session().key_x, 0) << "and only for the step after it";
  }
}

// While the focus shows on a control, or a window that holds the focus is
// open, Enter and Space press that control: not the chat line, not a leap.
TEST_F(KeysAndReader, EnterAndSpacePressTheControlThatShowsTheFocus) {
  ASSERT_TRUE(log_in_by_keys("hud=on&far=none")) << status_sentence();
  // The status card of haste, "H", which a reader moved the focus to: a
  // press pins its bubble, the next unpins it.
  auto haste = [] {
    for (int i = 0; i < ui_access_count(); i++)
      if (ui_access_item(i).role == ROLE_BUTTON && ui_access_item(i).name.rfind("Hasted. ", 0) == 0)
        return ui_access_item(i).id;
    return 0u;
  };
  ASSERT_TRUE(until([&] { return haste() != 0; }));
  const std::string bubble = "Hasted\nYour steps are quick.";
  ui_focus_id(haste());
  frames(2);
  ASSERT_EQ(ui_focused_id(), haste());
  ASSERT_FALSE(harness::heard_anywhere(bubble));
  press(sdl3::SDLK_RETURN);
  EXPECT_FALSE(ui_editing_any()) << "no chat line";
  EXPECT_TRUE(harness::heard_anywhere(bubble)) << "pinned";
  space(2);
  EXPECT_FALSE(harness::heard_anywhere(bubble)) << "unpinned";
  EXPECT_EQ(ui_focused_id(), haste());

  // The Views window's Text switch.
  push_ui_action("pane:view");
  ASSERT_TRUE(until([] { return open_view_window() && harness::shown(ui_id("views_text")); }));
  ui_focus_id(ui_id("views_text"));
  frames(2);
  const bool text = text_view_on();
  press(sdl3::SDLK_RETURN);
  EXPECT_NE(text_view_on(), text);
  EXPECT_FALSE(ui_editing_any());
  space(2);
  EXPECT_EQ(text_view_on(), text);
  EXPECT_TRUE(open_view_window());
  press(sdl3::SDLK_ESCAPE);
  ASSERT_TRUE(until([] { return !open_view_window(); }));
}

// The chat line's emoji picker by keys in the 3D view: Tab from the line
// to its Emoji button, Return opens the picker with the focus in it, Tab
// goes on to the first emoji, Return puts it in the line, the line goes to
// the world with it, and Escape closes the picker.
TEST_F(KeysAndReader, TheChatLinesEmojiPickerIsReachedByKeys) {
  ASSERT_TRUE(log_in_by_keys("far=none")) << status_sentence();
  ASSERT_EQ(picture_mode(), 1);
  frames(5);
  press(sdl3::SDLK_RETURN);  // the chat key
  ASSERT_TRUE(ui_editing(ui_id("play_chat_line")));
  press(sdl3::SDLK_TAB);
  ASSERT_EQ(ui_focused_id(), ui_id("chat_emoji_button")) << harness::speech_of(ui_focused_id());
  press(sdl3::SDLK_RETURN);
  ASSERT_TRUE(picker_is_open());
  ASSERT_TRUE(until([] { return ui_focused_id() == ui_id("chat_picker_emoji"); })) << harness::speech_of(ui_focused_id());
  for (int i = 0; i < 8 && harness::speech_of(ui_focused_id()).rfind("grinning face", 0) != 0; i++)
    press(sdl3::SDLK_TAB);
  ASSERT_EQ(harness::speech_of(ui_focused_id()).rfind("grinning face, button", 0), 0u)
      << harness::speech_of(ui_focused_id());
  press(sdl3::SDLK_RETURN);
  EXPECT_EQ(session().chat_line_text, "\xF0\x9F\x98\x80 ");
  ASSERT_TRUE(ui_editing(ui_id("play_chat_line")));
  type("hi");
  received_texts(world, 50);
  press(sdl3::SDLK_RETURN);
  const std::vector<std::string> sent = received_texts(world, 300);
  EXPECT_NE(std::find(sent.begin(), sent.end(), "{\"t\":\"cmd\",\"text\":\"\xF0\x9F\x98\x80 hi\"}"), sent.end())
      << (sent.empty() ? "" : sent.back());
  // Escape closes the picker, which stayed open for more.
  ASSERT_TRUE(picker_is_open());
  for (int i = 0; i < 3 && picker_is_open(); i++) press(sdl3::SDLK_ESCAPE);
  EXPECT_FALSE(picker_is_open());
  EXPECT_FALSE(menu_is_open());
}

}  // namespace y3d::test
