// The scripted world's fight played with keys alone, in the text view and
// in the 3D view, and what a screen reader hears of it: every line of the
// fight, once; the turn's first control as each turn or page begins; and
// Escape stepping back through the fight's pages, never to the game menu
// behind them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../play/keys_world.h"
#include "fight/battle.h"
#include "fight/fight_bar.h"
#include "menus/menu_windows.h"
#include "play/picture_modes.h"

namespace y3d::test {

class FightKeys : public KEYS_WORLD_TEST {
 protected:
  // Each test's harness starts its clock again: the last test's fight, its
  // effects' and its view's times, would shut this one's gate.
  void SetUp() override {
    KEYS_WORLD_TEST::SetUp();
    battle() = BATTLE();
  }
  // The lines of the fight the world sent (each line of a battle kind),
  // or those told at its end.
  static std::vector<std::string> fight_lines(bool end) {
    std::vector<std::string> lines;
    bool ended = false;
    for (const LOG_LINE& line : session().log) {
      ended = ended || line.text == "Victory!";
      if (end ? ended && line.kind.empty() : line.kind.rfind("battle", 0) == 0) lines.push_back(line.text);
    }
    return lines;
  }
  // Every line of the fight heard as many times as it came: the course of
  // the fight in what was heard before the `upto`th thing heard, the end's
  // lines in all of it.
  void expect_every_line_heard_once(size_t upto = SIZE_MAX) {
    ASSERT_GE(fight_lines(false).size(), 20u);
    ASSERT_GT(fight_lines(true).size(), 5u);
    for (bool end : {false, true}) expect_heard_once(fight_lines(end), end ? SIZE_MAX : upto);
  }
  // The frames after a fight's end until its view closes, as a program
  // drawing two a second has them.
  bool view_closes() {
    for (int i = 0; i < 40 && fight_view_active(); i++) slow_frame();
    frames(3);
    return !fight_view_active();
  }
  // Up held over a few frames walks: the world gets steps, and no focus is
  // shown before or after.
  void expect_the_arrows_walk() {
    EXPECT_EQ(ui_focused_id(), 0u) << harness::speech_of(ui_focused_id());
    steps_taken();
    key_down(sdl3::SDLK_UP);
    frames(5);
    key_up(sdl3::SDLK_UP);
    frames(3);
    EXPECT_FALSE(steps_taken().empty()) << "Up walked";
    EXPECT_EQ(ui_focused_id(), 0u) << harness::speech_of(ui_focused_id());
  }
  void expect_heard_once(const std::vector<std::string>& lines, size_t upto) {
    READER told;
    told.heard.assign(reader.heard.begin(), reader.heard.begin() + (ptrdiff_t)std::min(upto, reader.heard.size()));
    for (const std::string& line : lines) {
      const size_t came = (size_t)std::count(lines.begin(), lines.end(), line);
      EXPECT_EQ(told.times(line), came) << line << "\nheard:\n" << told.all();
    }
  }
};

// The text view: the turn's first action has the focus as the turn
// begins; Return on Attack aims and types the command's start into the
// chat line, where the foe's name is typed short; four blows win.
TEST_F(FightKeys, TheTextViewsFightIsWonByKeysAlone) {
  ASSERT_TRUE(log_in_to_text_view("fight=0&turn=600")) << status_sentence();
  const char* const foes[] = {"grey", "grey", "lean", "lean"};
  for (int blow = 0; blow < 4; blow++) {
    SCOPED_TRACE(blow);
    const size_t before = reader.heard.size();
    ASSERT_TRUE(until([] { return my_turn() && ui_focused_id() == ui_id("fb_attack"); }))
        << "heard:\n" << reader.all(before);
    EXPECT_GE(reader.times("Attack, button", before), 1u) << reader.all(before);
    press(sdl3::SDLK_RETURN);
    ASSERT_TRUE(until([] { return session().chat_line_text == "attack " && ui_editing(ui_id("play_chat_line")); }))
        << session().chat_line_text;
    EXPECT_GE(reader.times("Attack: press a foe in the list or on the map, or type the name", before), 1u)
        << reader.all(before);
    type(foes[blow]);
    press(sdl3::SDLK_RETURN);
    const std::string hit = blow == 0 ? "Wren's firebolt scorches the Grey Wolf for 7."
                            : blow == 1 ? "Wren smashes the Grey Wolf for 24."
                                        : "Wren smashes the Lean Wolf for 24.";
    ASSERT_TRUE(until([&] { return reader.times(hit, before) > 0 || !in_battle(); })) << reader.all(before);
  }
  ASSERT_TRUE(until([] { return !in_battle(); }));
  ASSERT_TRUE(until([&] { return reader.times("+35 gold") > 0; })) << reader.all();
  EXPECT_EQ(reader.times("Victory!"), 1u) << reader.all();
  EXPECT_EQ(reader.times("+140 experience"), 1u);
  EXPECT_FALSE(menu_is_open());
  // The story pane grows as the fight's panel goes, and the lines it then
  // shows again above are heard again, with the end's: each of the fight's
  // course came once while it ran.
  const size_t end = (size_t)(std::find_if(reader.heard.begin(), reader.heard.end(),
                                           [](const std::string& h) { return h.find("Victory!") != std::string::npos; }) -
                              reader.heard.begin());
  expect_every_line_heard_once(end);
}

// The 3D view: the turn's menu, Attack, a foe from the list and the odds'
// go button, Return alone, with the focus on each step's first control;
// every line of the fight is told as it comes. When the fight's view
// closes the arrows walk at once.
TEST_F(FightKeys, TheGraphicFightIsWonByKeysAlone) {
  ASSERT_TRUE(log_in_by_keys("fight=0&turn=600")) << status_sentence();
  ASSERT_EQ(picture_mode(), 1);
  for (int blow = 0; blow < 4; blow++) {
    SCOPED_TRACE(blow);
    const size_t before = reader.heard.size();
    ASSERT_TRUE(until([] { return my_turn() && battle().menu_mode == 0 && harness::shown(ui_id("fight_attack")); }));
    press(sdl3::SDLK_RETURN);
    ASSERT_TRUE(until([] { return battle().menu_mode == 1 || battle().menu_mode == 7; }));
    if (battle().menu_mode == 1) {
      ASSERT_TRUE(until([] { return harness::speech_of(ui_focused_id()).find("Wolf, button") != std::string::npos; }))
          << "the first foe takes the focus:\n" << reader.all(before);
      press(sdl3::SDLK_RETURN);
    }
    ASSERT_TRUE(until([] { return battle().menu_mode == 7 && ui_focused_id() == ui_id("fight_preview_go"); }))
        << reader.all(before);
    ASSERT_TRUE(until([] { return battle().preview.present; }));
    press(sdl3::SDLK_RETURN);
    ASSERT_TRUE(until([&] { return reader.times(blow == 0 ? "for 7." : "for 24.", before) > 0; })) << reader.all(before);
  }
  ASSERT_TRUE(until([] { return !in_battle(); }));
  ASSERT_TRUE(until([&] { return reader.times("+35 gold") > 0; })) << reader.all();
  EXPECT_EQ(reader.times("Victory!"), 1u) << reader.all();
  EXPECT_EQ(reader.times("+140 experience"), 1u);
  EXPECT_FALSE(menu_is_open());
  expect_every_line_heard_once();
  ASSERT_TRUE(view_closes());
  expect_the_arrows_walk();
}

// The text view's fight left by keys (Flee on its bar): when its view
// closes the focus the bar showed goes with it, and the arrows walk.
TEST_F(FightKeys, TheArrowsWalkAsSoonAsTheTextViewsFightIsOver) {
  ASSERT_TRUE(log_in_to_text_view("fight=0&turn=600")) << status_sentence();
  ASSERT_TRUE(until([] { return my_turn() && ui_focused_id() == ui_id("fb_attack"); }));
  for (int i = 0; i < 12 && ui_focused_id() != ui_id("fb_flee"); i++) press(sdl3::SDLK_TAB);
  ASSERT_EQ(ui_focused_id(), ui_id("fb_flee")) << harness::speech_of(ui_focused_id());
  press(sdl3::SDLK_RETURN);
  ASSERT_TRUE(until([] { return !in_battle(); }));
  ASSERT_TRUE(view_closes());
  expect_the_arrows_walk();
}

// Each page of the turn's menu, opened by keys: its first control takes
// the focus, a skill that cannot be used now is still reached and says
// why, and Escape goes one step back, never to the game menu behind the
// fight.
TEST_F(FightKeys, EachPageOfTheTurnsMenuTakesTheFocusAndEscapeStepsBack) {
  ASSERT_TRUE(log_in_by_keys("fight=0&turn=600")) << status_sentence();
  ASSERT_TRUE(until([] { return my_turn() && battle().menu_mode == 0 && harness::shown(ui_id("fight_attack")); }));
  const UI_ID attack = ui_id("fight_attack");
  if (ui_focused_id() != attack) press(sdl3::SDLK_TAB);  // the first key shows the focus where it is
  ASSERT_EQ(ui_focused_id(), attack) << reader.all();

  struct PAGE {
    const char* what;
    int tabs;                       // from Attack to the page's button
    int32_t mode;                   // the page's menu mode
    const char* first;              // the focused control's words
    std::vector<int> more;          // keys pressed there, Return (4) and Tab (6)
    int32_t mode_after_more;        // the mode after them
    const char* then_focused;       // the focused control's words after them, or null
    std::vector<int32_t> escapes;   // the modes each Escape goes to
  } pages[] = {
      {"Attack", 0, 1, "Grey Wolf, button, 30/30", {}, 1, nullptr, {0}},
      {"a foe's odds", 0, 1, "Grey Wolf, button", {4}, 7, "Attack, button", {1, 0}},
      {"Skills", 1, 2, "Firebolt, button", {6, 6, 6}, 2,
       "Frost Nova, button, Not enough spirit., not to be used now, 12 spirit, 4 stamina", {0}},
      {"an unusable skill pressed", 1, 2, "Firebolt, button", {6, 6, 6, 4}, 2, "Frost Nova", {0}},
      {"Move", 2, 6, "North, button", {}, 6, nullptr, {0}},
      {"Items", 5, 4, "Healing Draught, button, x2", {4}, 5, "Yourself, button", {4, 0}},
  };
  for (const PAGE& page : pages) {
    SCOPED_TRACE(page.what);
    const size_t before = reader.heard.size();
    for (int k = 0; k < page.tabs; k++) press(sdl3::SDLK_TAB);
    press(sdl3::SDLK_RETURN);
    ASSERT_TRUE(until([&] { return battle().menu_mode == page.mode; })) << battle().menu_mode;
    ASSERT_TRUE(until([&] { return harness::speech_of(ui_focused_id()).rfind(page.first, 0) == 0; }))
        << harness::speech_of(ui_focused_id()) << "\nheard:\n" << reader.all(before);
    for (int key : page.more) press(key == 4 ? sdl3::SDLK_RETURN : sdl3::SDLK_TAB);
    if (page.then_focused) {
      ASSERT_TRUE(until([&] {
        return battle().menu_mode == page.mode_after_more &&
               harness::speech_of(ui_focused_id()).rfind(page.then_focused, 0) == 0;
      })) << battle().menu_mode << " " << harness::speech_of(ui_focused_id());
    }
    for (int32_t back : page.escapes) {
      press(sdl3::SDLK_ESCAPE);
      ASSERT_TRUE(until([&] { return battle().menu_mode == back; })) << battle().menu_mode;
    }
    frames(5);
    EXPECT_FALSE(menu_is_open());
    EXPECT_TRUE(my_turn()) << "nothing was sent";
    ASSERT_EQ(ui_focused_id(), attack) << harness::speech_of(ui_focused_id());
  }
  // On the turn's first page Escape leaves the menu's focus, then opens
  // the game menu.
  press(sdl3::SDLK_ESCAPE);
  frames(5);
  EXPECT_FALSE(menu_is_open());
  EXPECT_EQ(ui_focused_id(), 0u);
  press(sdl3::SDLK_ESCAPE);
  EXPECT_TRUE(until([] { return menu_is_open(); }));
}

// The text view's panel by keys: the Skills list takes the focus, a skill
// that cannot be used now is still reached and says why, and Escape steps
// back through the list, then out of an aim, then out of the interface,
// and only then opens the game menu.
TEST_F(FightKeys, ThePanelsListsAndAimStepBackWithEscape) {
  ASSERT_TRUE(log_in_to_text_view("fight=0&turn=600")) << status_sentence();
  ASSERT_TRUE(until([] { return my_turn() && ui_focused_id() == ui_id("fb_attack"); }));
  press(sdl3::SDLK_TAB);
  ASSERT_EQ(harness::speech_of(ui_focused_id()), "Skills \xE2\x80\xBA, button");
  press(sdl3::SDLK_RETURN);
  // The classes first, then the mage's two skills.
  ASSERT_TRUE(until([] { return harness::speech_of(ui_focused_id()) == "mage, button, 2 known"; }))
      << harness::speech_of(ui_focused_id());
  press(sdl3::SDLK_RETURN);
  ASSERT_TRUE(until([] { return harness::speech_of(ui_focused_id()).rfind("Firebolt, button", 0) == 0; }))
      << harness::speech_of(ui_focused_id());
  press(sdl3::SDLK_TAB);
  EXPECT_EQ(harness::speech_of(ui_focused_id()),
            "Frost Nova, button, 12 spirit, 4 stamina, not to be used now, Not enough spirit.");
  press(sdl3::SDLK_RETURN);
  frames(5);
  EXPECT_TRUE(session().chat_line_text.empty()) << "an unusable skill is not used";
  press(sdl3::SDLK_ESCAPE);
  ASSERT_TRUE(until([] { return harness::speech_of(ui_focused_id()) == "mage, button, 2 known"; }))
      << "back to the classes: " << harness::speech_of(ui_focused_id());
  press(sdl3::SDLK_ESCAPE);
  ASSERT_TRUE(until([] { return ui_focused_id() == ui_id("fb_skills"); })) << harness::speech_of(ui_focused_id());
  EXPECT_FALSE(fight_bar_busy());

  // Attack aims: the command's start is typed in and the chat line edited;
  // the first Escape leaves the typing, the second takes the aim back.
  press(sdl3::SDLK_TAB, sdl3::SDL_KMOD_SHIFT);
  ASSERT_EQ(ui_focused_id(), ui_id("fb_attack"));
  press(sdl3::SDLK_RETURN);
  ASSERT_TRUE(until([] { return session().chat_line_text == "attack " && ui_editing_any(); }));
  press(sdl3::SDLK_ESCAPE);
  EXPECT_TRUE(fight_bar_busy()) << "still aiming";
  EXPECT_FALSE(ui_editing_any());
  press(sdl3::SDLK_ESCAPE);
  ASSERT_TRUE(until([] { return !fight_bar_busy() && session().chat_line_text.empty(); }));
  frames(5);
  EXPECT_FALSE(menu_is_open());
  press(sdl3::SDLK_ESCAPE);
  frames(5);
  EXPECT_FALSE(menu_is_open()) << "the focus leaves the interface first";
  press(sdl3::SDLK_ESCAPE);
  EXPECT_TRUE(until([] { return menu_is_open(); }));
}

}  // namespace y3d::test
