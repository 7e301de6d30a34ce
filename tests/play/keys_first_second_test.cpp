// Keys from the player's first second in the world on, against the
// scripted world: the turn's first control is told and the first key,
// Tab too, goes on from it (Attack, or my own way when the world asks for
// a facing), at one frame a second too; in the text view's fight the chat key brings the command line
// and what is typed there goes to the world without pressing a button; a
// fight's end gives the arrows back to walking at once; and backing out of
// a page or window of the game menu finds the line that opened it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fight/battle.h"
#include "keys_world.h"
#include "menus/menu_windows.h"
#include "play/picture_modes.h"
#include "play/views_window.h"

namespace y3d::test {

class KeysFirstSecond : public KEYS_WORLD_TEST {
 protected:
  // Each test's harness starts its clock again: the last test's fight
  // would shut this one's gate.
  void SetUp() override {
    KEYS_WORLD_TEST::SetUp();
    battle() = BATTLE();
  }

  // Logged in at once, as --login does: no key and no pointer used yet.
  bool log_in_at_once(const std::string& query) {
    set_world(("ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws?" + query).c_str(), "Wren");
    enter_world("Wren", "wren");
    return until([] { return session_state() == 3; });
  }

  // The moves that go somewhere among what the world received from `from` on.
  size_t steps_from(size_t from) {
    read_world();
    size_t n = 0;
    for (size_t k = from; k < received.size(); k++) {
      json::VALUE v;
      if (!json::parse(received[k].data(), received[k].size(), v) || std::string(v.text("t", "")) != "move") continue;
      for (const json::VALUE& step : v.get("l").items)
        n += step.items.size() >= 3 && (step.items[1].number_value != 0 || step.items[2].number_value != 0);
    }
    return n;
  }
  size_t log_lines_with(const std::string& words) {
    size_t n = 0;
    for (const LOG_LINE& line : session().log) n += line.text.find(words) != std::string::npos;
    return n;
  }
  // Left held over frames: the world gets steps, and no focus shows.
  void expect_left_walks(const char* when) {
    SCOPED_TRACE(when);
    read_world();
    const size_t from = received.size();
    key_down(sdl3::SDLK_LEFT);
    frames(6);
    EXPECT_EQ(session().key_x, -1) << "Left walks west";
    key_up(sdl3::SDLK_LEFT);
    EXPECT_TRUE(until([&] { return steps_from(from) > 0; })) << "the world got the steps";
    EXPECT_EQ(ui_focused_id(), 0u) << harness::speech_of(ui_focused_id());
    EXPECT_FALSE(menu_is_open());
  }
};

// Each turn of mine puts the focus on Attack from the frame its menu
// shows, told to a reader though no key was pressed yet, and the first key,
// Tab too, goes on from it. In the 3D view a Tab pressed while the fight's
// opening still hides the menu goes among the plates, and Attack takes the
// focus from there as the menu shows.
TEST_F(KeysFirstSecond, EachTurnOfMineFocusesAndTellsAttackAndTheFirstKeyGoesOn) {
  const struct {
    const char* view;
    int picture;
    bool text;
    const char* attack;
    const char* next;  // the control after Attack
  } views[] = {{"text", 0, true, "fb_attack", "fb_skills"}, {"3D", 1, false, "fight_attack", "fight_skills"}};
  for (const auto& v : views) {
    SCOPED_TRACE(v.view);
    end_session("");
    battle() = BATTLE();
    reader = READER();
    set_picture_mode(v.picture);
    set_text_view(v.text);
    ASSERT_TRUE(log_in_at_once("fight=0&turn=600&far=none")) << status_sentence();
    const UI_ID attack = ui_id(v.attack);
    if (!v.text) {
      ASSERT_TRUE(until([] { return my_turn(); }));
      press(sdl3::SDLK_TAB);  // while the opening hides the menu
    }
    size_t before = 0;  // the first turn may begin as the world lets me in
    for (int turn = 0; turn < 2; turn++) {
      SCOPED_TRACE(turn);
      ASSERT_TRUE(until([&] { return my_turn() && ui_focused_id() == attack; }))
          << harness::speech_of(ui_focus_holder()) << "\nheard:\n" << reader.all(before);
      EXPECT_GE(reader.times("Attack, button", before), 1u) << reader.all(before);
      press(sdl3::SDLK_TAB);
      EXPECT_EQ(ui_focused_id(), ui_id(v.next)) << harness::speech_of(ui_focused_id());
      // Guard, to reach the next turn.
      const UI_ID guard = ui_id(v.text ? "fb_guard" : "fight_guard");
      ASSERT_TRUE(tab_to(guard)) << harness::speech_of(ui_focused_id());
      const int32_t round = battle().round;
      before = reader.heard.size();
      press(sdl3::SDLK_RETURN);
      // On a busy machine the round's end and my next turn can come in one
      // frame.
      ASSERT_TRUE(until([&] { return !my_turn() || battle().round != round; }))
          << harness::speech_of(ui_focus_holder()) << " line '" << session().chat_line_text << "'\n"
          << reader.all(before);
    }
  }
}

// The 3D turn's menu from its told Attack: Skills, Move, Wait, Guard and,
// at the fifth Down, Items, on a quiet machine's frames and at one a
// second, where each Down is pressed once what the last one reached is
// told.
TEST_F(KeysFirstSecond, FiveDownsFromTheToldAttackReachItems) {
  const struct {
    const char* machine;
    double frame;
  } machines[] = {{"quiet", 0}, {"one frame a second", 1.0}};
  const UI_ID attack = ui_id("fight_attack");
  for (const auto& m : machines) {
    SCOPED_TRACE(m.machine);
    end_session("");
    battle() = BATTLE();
    reader = READER();
    set_picture_mode(1);
    set_text_view(false);
    ASSERT_TRUE(log_in_at_once("fight=0&turn=600&far=none")) << status_sentence();
    ASSERT_TRUE(until([&] { return my_turn() && ui_focused_id() == attack && reader.times("Attack, button") > 0; }))
        << harness::speech_of(ui_focus_holder()) << "\nheard:\n" << reader.all();
    const char* const reached[] = {"fight_skills", "fight_move", "fight_wait", "fight_guard", "fight_items"};
    for (const char* control : reached) {
      SCOPED_TRACE(control);
      const size_t before = reader.heard.size();
      key_down(sdl3::SDLK_DOWN);
      key_up(sdl3::SDLK_DOWN);
      for (int i = 0; i < 3; i++) m.frame > 0 ? frame_of(m.frame) : frame();
      ASSERT_EQ(ui_focused_id(), ui_id(control)) << harness::speech_of(ui_focused_id()) << "\n" << reader.all(before);
      EXPECT_GE(reader.times(harness::speech_of(ui_id(control)), before), 1u) << reader.all(before);
    }
  }
}

// The world asks which way to face in the text view: my own way takes the
// focus, told; the first key (Tab) goes on to the next way, and back on
// mine, Return faces the way I face.
TEST_F(KeysFirstSecond, TheFacingQuestionTellsMyOwnWayAndTheFirstKeyGoesOn) {
  ASSERT_TRUE(log_in_to_text_view("fight=0&turn=600&far=none")) << status_sentence();
  ASSERT_TRUE(until([] { return my_turn() && ui_focused_id() == ui_id("fb_attack"); }));
  ASSERT_TRUE(tab_to(ui_id("fb_move"))) << harness::speech_of(ui_focused_id());
  press(sdl3::SDLK_RETURN);
  for (int k = 0; k < 12 && harness::speech_of(ui_focused_id()) != "A square to walk to, button"; k++)
    press(sdl3::SDLK_TAB, sdl3::SDL_KMOD_SHIFT);
  ASSERT_EQ(harness::speech_of(ui_focused_id()), "A square to walk to, button");
  const size_t before = reader.heard.size();
  press(sdl3::SDLK_RETURN);
  ASSERT_TRUE(until([] { return battle().choosing_facing; }));
  // Wren faces north-east.
  const UI_ID own = ui_id_indexed("fb_way", 1);
  ASSERT_TRUE(until([&] { return ui_focused_id() == own; })) << harness::speech_of(ui_focus_holder());
  EXPECT_EQ(reader.times("Face northeast, button", before), 1u) << reader.all(before);
  press(sdl3::SDLK_TAB);
  EXPECT_NE(ui_focused_id(), own) << harness::speech_of(ui_focused_id());
  EXPECT_EQ(harness::speech_of(ui_focused_id()).rfind("Face ", 0), 0u) << harness::speech_of(ui_focused_id());
  press(sdl3::SDLK_TAB, sdl3::SDL_KMOD_SHIFT);
  EXPECT_EQ(ui_focused_id(), own) << harness::speech_of(ui_focused_id());
  press(sdl3::SDLK_RETURN);
  EXPECT_TRUE(until([&] { return world_got("face northeast"); })) << (received.empty() ? "" : received.back());
  EXPECT_FALSE(world_got("face west"));
}

// The text view's fight on my turn: Escape leaves the bar's focus and the
// chat key brings the command line, as outside a fight; a command typed
// there, spaces and all, goes to the world and presses no button (Move,
// which asks for a way and how far, is pressed once).
TEST_F(KeysFirstSecond, TheTextViewsFightTakesATypedCommandFromTheChatKey) {
  ASSERT_TRUE(log_in_to_text_view("fight=0&turn=600&far=none")) << status_sentence();
  ASSERT_TRUE(until([] { return my_turn() && ui_focused_id() == ui_id("fb_attack"); }));
  ASSERT_TRUE(tab_to(ui_id("fb_move"))) << harness::speech_of(ui_focused_id());
  press(sdl3::SDLK_RETURN);
  const char* const hint = "Press a lit square on the map, or type the way and how far";
  ASSERT_TRUE(until([&] { return log_lines_with(hint) == 1; }));
  press(sdl3::SDLK_ESCAPE);
  EXPECT_EQ(ui_focused_id(), 0u) << harness::speech_of(ui_focused_id());
  EXPECT_FALSE(menu_is_open());
  press(sdl3::SDLK_RETURN);  // the chat key
  ASSERT_TRUE(ui_editing(ui_id("play_chat_line"))) << harness::speech_of(ui_focused_id());
  type("north 1");
  frames(2);
  EXPECT_EQ(session().chat_line_text, "north 1");
  press(sdl3::SDLK_RETURN);
  EXPECT_TRUE(until([&] { return world_got("north 1"); })) << session().chat_line_text;
  frames(5);
  EXPECT_EQ(log_lines_with(hint), 1u) << "Move was pressed once";
  EXPECT_FALSE(menu_is_open());
}

// A fight's end gives the arrows back at once, in the 3D view with the
// banner of its end still up too: Left held in the frame the end comes
// walks, and no focus shows.
TEST_F(KeysFirstSecond, TheArrowsWalkTheMomentAFightEnds) {
  const struct {
    const char* view;
    int picture;
    bool text;
    const char* flee;
  } views[] = {{"text", 0, true, "fb_flee"}, {"3D", 1, false, "fight_flee"}};
  for (const auto& v : views) {
    SCOPED_TRACE(v.view);
    end_session("");
    battle() = BATTLE();
    set_picture_mode(v.picture);
    set_text_view(v.text);
    ASSERT_TRUE(log_in_by_keys("fight=0&turn=600&far=none")) << status_sentence();
    ASSERT_TRUE(until([&] { return my_turn() && harness::shown(ui_id(v.flee)); }));
    if (ui_focused_id() == 0) press(sdl3::SDLK_TAB);  // the first key shows the focus where it is
    ASSERT_TRUE(tab_to(ui_id(v.flee))) << harness::speech_of(ui_focused_id());
    press(sdl3::SDLK_RETURN);
    ASSERT_TRUE(until([] { return !in_battle(); }));
    expect_left_walks("as the fight ends");
    EXPECT_FALSE(fight_view_active()) << "walking away closed the fight's view";
  }
}

// Back from a page or a window that one of the game menu's lines opened,
// the focus is on that line again, and Down goes on to the next.
TEST_F(KeysFirstSecond, BackingOutOfTheMenusPagesAndWindowsFindsTheirLine) {
  ASSERT_TRUE(log_in_by_keys("far=none")) << status_sentence();
  frames(5);
  const struct {
    const char* line;
    uint32_t row, next;
    bool (*opened)();
  } lines[] = {
      {"Controls", 14, 15, [] { return settings_is_open(); }},
      {"Skills & stats", 2, 3, [] { return menu_is_open() && menu_state().page == 3; }},
      {"View", 11, 12, [] { return open_view_window(); }},
  };
  for (const auto& l : lines) {
    SCOPED_TRACE(l.line);
    ASSERT_TRUE(choose_menu_line(l.row)) << harness::speech_of(ui_focused_id());
    const UI_ID line = ui_id_indexed("menu_line", l.row);
    ASSERT_TRUE(until(l.opened));
    frames(3);
    // A box to type in that the focus went to is left first.
    for (int i = 0; i < 3 && !(menu_is_open() && menu_state().page == 0 && !settings_is_open()); i++)
      press(sdl3::SDLK_ESCAPE);
    ASSERT_TRUE(until([] { return menu_is_open() && menu_state().page == 0 && !settings_is_open(); }));
    frames(3);
    EXPECT_EQ(ui_focused_id(), line) << harness::speech_of(ui_focused_id());
    press(sdl3::SDLK_DOWN);
    EXPECT_EQ(ui_focused_id(), ui_id_indexed("menu_line", l.next)) << harness::speech_of(ui_focused_id());
    press(sdl3::SDLK_ESCAPE);
    ASSERT_TRUE(until([] { return !menu_is_open(); }));
    frames(3);
  }
}

}  // namespace y3d::test
