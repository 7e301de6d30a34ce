// The scripted world's fight played with keys alone, in the text view and
// in the 3D view, and what a screen reader hears of it: every line of the
// fight, once and in order, whatever one frame takes; each turn told and
// its first control focused; a step and the facing the world then asks
// for answered by keys; a line the player types never taken from them; and
// Escape stepping back through the fight's pages, never to the game menu
// behind them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../play/keys_world.h"
#include "fight/battle.h"
#include "fight/fight_bar.h"
#include "menus/menu_windows.h"
#include "net/connection.h"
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
  // Every line of the fight heard as many times as it came, and in the
  // order it came: the course of the fight, then its end.
  void expect_every_line_heard_once() {
    const std::vector<std::string> course = fight_lines(false), end = fight_lines(true);
    ASSERT_GE(course.size(), 20u);
    ASSERT_GT(end.size(), 5u);
    std::string all;
    for (const std::string& h : reader.heard) all += h + "\n";
    size_t at = 0;
    for (const std::vector<std::string>* lines : {&course, &end})
      for (const std::string& line : *lines) {
        const size_t came = (size_t)std::count(lines->begin(), lines->end(), line);
        EXPECT_EQ(reader.times(line), came) << line << "\nheard:\n" << reader.all();
        const size_t found = all.find(line, at);
        EXPECT_NE(found, std::string::npos) << "heard out of order from: " << line << "\nheard:\n" << reader.all();
        if (found != std::string::npos) at = found + line.size();
      }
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
    EXPECT_TRUE(world_receives_a_step()) << "Up walked";
    EXPECT_EQ(ui_focused_id(), 0u) << harness::speech_of(ui_focused_id());
  }

  // The commands the world received so far, as its output tells them.
  std::vector<std::string> commands;
  bool world_received(const std::string& command) {
    // Two milliseconds: a shorter wait rounds down to none and reads nothing.
    for (std::string line; !(line = world_line(world, 2)).empty();) {
      json::VALUE v;
      if (json::parse(line.data(), line.size(), v) && std::string(v.text("kind", "")) == "text")
        commands.push_back(v.get("data").text_value);
    }
    return std::find(commands.begin(), commands.end(), R"({"t":"cmd","text":")" + command + "\"}") !=
           commands.end();
  }
  using KEYS_WORLD_TEST::slow_frame;
  // A frame as a busy machine draws it: none until the world's next n
  // messages wait, then one that takes them all.
  void slow_frame(size_t n) {
    for (int i = 0; i < 6000 && net::line_waiting() < n; i++) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(net::line_waiting(), n);
    frame();
  }
};

// The text view: the turn's first action has the focus as the turn
// begins; Return on Attack aims and types the command's start into the
// chat line, where the foe's name is typed short; four blows win.
TEST_F(FightKeys, TheTextViewsFightIsWonByKeysAlone) {
  ASSERT_TRUE(log_in_to_text_view("fight=0&turn=600")) << status_sentence();
  const char* const foes[] = {"grey", "grey", "lean", "lean"};
  // What was heard from the last blow on: the next turn may begin in the
  // frame that tells it.
  size_t before = 0;
  for (int blow = 0; blow < 4; blow++) {
    SCOPED_TRACE(blow);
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
    while (before < reader.heard.size() && reader.heard[before].find(hit) == std::string::npos) before++;
  }
  ASSERT_TRUE(until([] { return !in_battle(); }));
  ASSERT_TRUE(until([&] { return reader.times("+35 gold") > 0; })) << reader.all();
  frames(10);
  EXPECT_EQ(reader.times("Victory!"), 1u) << reader.all();
  EXPECT_EQ(reader.times("+140 experience"), 1u);
  EXPECT_FALSE(menu_is_open());
  // Once each, in order, the story pane growing as the fight's panel goes
  // showing none again.
  expect_every_line_heard_once();
}

// Twenty turns in the text view, most of them reached only by a slow frame
// that takes the end of one turn of mine and the start of the next at
// once, and the last blow taken in one frame with the fight's end: each
// turn is told once and its Attack takes the focus, and every line is told
// once, in order, the last blow before the victory.
TEST_F(FightKeys, EveryTurnOfALongFightIsToldAndFocusedWhateverAFrameTakes) {
  ASSERT_TRUE(log_in_to_text_view("fight=0&turn=600")) << status_sentence();
  const char* const foes[] = {"grey", "grey", "lean", "lean"};
  const int guards = 16;
  for (int turn = 0; turn < guards + 4; turn++) {
    SCOPED_TRACE(turn);
    ASSERT_TRUE(until([] { return my_turn() && ui_focused_id() == ui_id("fb_attack"); }))
        << harness::speech_of(ui_focused_id()) << "\nheard:\n" << reader.all();
    const size_t pressed = reader.heard.size();
    if (turn < guards) {
      // Guard, the bar's fourth action, from Attack, told where the turn put
      // the focus; the world's answers up to my next turn (my guard, the
      // wolf's turn and bite, the poison, my turn) are taken by one frame,
      // from the second turn on.
      for (int k = 0; k < 3; k++) press(sdl3::SDLK_TAB);
      ASSERT_EQ(ui_focused_id(), ui_id("fb_guard")) << harness::speech_of(ui_focused_id());
      press(sdl3::SDLK_RETURN);
      ASSERT_TRUE(until([] { return session().chat_line_text == "guard"; }));
      ASSERT_TRUE(until([] { return session().chat_line_text.empty(); }));
      if (turn > 0) slow_frame(5);
    } else {
      press(sdl3::SDLK_RETURN);
      ASSERT_TRUE(until([] { return session().chat_line_text == "attack " && ui_editing(ui_id("play_chat_line")); }));
      type(foes[turn - guards]);
      if (turn + 1 < guards + 4) {
        press(sdl3::SDLK_RETURN);
      } else {
        // The last blow: the key, and the frame that reads it and sends
        // the line; then its lines, the last snapshot, the end and the
        // spoils in one frame.
        key_down(sdl3::SDLK_RETURN);
        key_up(sdl3::SDLK_RETURN);
        frames(2);
        ASSERT_TRUE(session().chat_line_text.empty()) << session().chat_line_text;
        slow_frame(6);
        EXPECT_FALSE(in_battle());
        break;
      }
    }
    // The next turn: told once, its Attack focused.
    ASSERT_TRUE(until([&] { return reader.times("Your turn", pressed) > 0 && ui_focused_id() == ui_id("fb_attack"); }))
        << harness::speech_of(ui_focused_id()) << "\nheard:\n" << reader.all(pressed);
    EXPECT_EQ(reader.times("Your turn", pressed), 1u) << reader.all(pressed);
    EXPECT_GE(reader.times("Attack, button", pressed), 1u) << reader.all(pressed);
  }
  ASSERT_TRUE(until([&] { return reader.times("+35 gold") > 0; })) << reader.all();
  frames(10);
  EXPECT_EQ(reader.times("Your turn"), (size_t)guards + 4) << reader.all();
  EXPECT_EQ(reader.times("Victory!"), 1u) << reader.all();
  expect_every_line_heard_once();
}

// A step in the text view: Move, a lit square, and the eight ways the
// world's question then brings, my own way holding the focus; Return on
// one faces it and the fight goes on, nothing typed.
TEST_F(FightKeys, AStepAndTheFacingItAsksForAreAnsweredByKeys) {
  ASSERT_TRUE(log_in_to_text_view("fight=0&turn=600")) << status_sentence();
  ASSERT_TRUE(until([] { return my_turn() && ui_focused_id() == ui_id("fb_attack"); }));
  // From Attack, told where the turn put the focus, the first Tab goes on.
  for (int k = 0; k < 2; k++) press(sdl3::SDLK_TAB);
  ASSERT_EQ(ui_focused_id(), ui_id("fb_move")) << harness::speech_of(ui_focused_id());
  size_t before = reader.heard.size();
  press(sdl3::SDLK_RETURN);
  EXPECT_TRUE(until([&] { return reader.times("Press a lit square on the map", before) == 1; })) << reader.all(before);
  // Back from the turn's actions to the squares before them.
  for (int k = 0; k < 12 && harness::speech_of(ui_focused_id()) != "A square to walk to, button"; k++)
    press(sdl3::SDLK_TAB, sdl3::SDL_KMOD_SHIFT);
  ASSERT_EQ(harness::speech_of(ui_focused_id()), "A square to walk to, button");
  before = reader.heard.size();
  press(sdl3::SDLK_RETURN);
  ASSERT_TRUE(until([] { return battle().choosing_facing; }));
  // Wren faces north-east: her own way takes the focus as the world asks.
  ASSERT_TRUE(until([] { return ui_focused_id() == ui_id_indexed("fb_way", 1); }))
      << harness::speech_of(ui_focused_id()) << "\nheard:\n" << reader.all(before);
  EXPECT_EQ(reader.times("Face which way?", before), 1u) << reader.all(before);
  EXPECT_EQ(reader.times("Face northeast, button", before), 1u) << reader.all(before);
  EXPECT_EQ(reader.times("Your turn", before), 0u) << "the same turn goes on\n" << reader.all(before);
  // Down the compass from her own way, told, to the east, and Return.
  press(sdl3::SDLK_DOWN);
  EXPECT_EQ(harness::speech_of(ui_focused_id()).rfind("Face east, button", 0), 0u)
      << harness::speech_of(ui_focused_id());
  press(sdl3::SDLK_RETURN);
  ASSERT_TRUE(until([&] { return world_received("face east"); })) << reader.all(before);
  ASSERT_TRUE(until([&] { return reader.times("Wren turns to face east.", before) == 1; })) << reader.all(before);
  ASSERT_TRUE(until([] { return my_turn() && ui_focused_id() == ui_id("fb_attack"); })) << reader.all(before);
  EXPECT_EQ(reader.times("Your turn", before), 1u) << reader.all(before);
  for (const std::string& c : commands) EXPECT_EQ(c.find("Face which way?"), std::string::npos) << c;
}

// A line the player is in is theirs: a turn that ends while they type the
// foe's name after the aim's start leaves the start in place, so the name
// goes as the attack it finishes, never as speech; and the aim's start on
// its own is never sent.
TEST_F(FightKeys, ALineThePlayerTypesIntoIsNeverTakenFromThem) {
  ASSERT_TRUE(log_in_to_text_view("fight=0&turn=4")) << status_sentence();
  ASSERT_TRUE(until([] { return my_turn() && ui_focused_id() == ui_id("fb_attack"); }));
  press(sdl3::SDLK_RETURN);
  ASSERT_TRUE(until([] { return session().chat_line_text == "attack " && ui_editing(ui_id("play_chat_line")); }));
  press(sdl3::SDLK_RETURN);
  frames(5);
  EXPECT_EQ(session().chat_line_text, "attack ") << "the aim's start alone stays";
  EXPECT_TRUE(ui_editing(ui_id("play_chat_line")));
  // The turn runs out while the player is in the line; the name typed
  // after it finishes the attack.
  ASSERT_TRUE(until([] { return !my_turn(); }));
  frames(3);
  EXPECT_EQ(session().chat_line_text, "attack ");
  type("lean wolf");
  press(sdl3::SDLK_RETURN);
  ASSERT_TRUE(until([&] { return world_received("attack lean wolf"); })) << session().chat_line_text;
  frames(3);
  for (const char* never : {"attack ", "attack", "lean wolf"}) EXPECT_FALSE(world_received(never)) << never;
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
       "Starfall, button, Not enough spirit., not to be used now, 45 spirit", {0}},
      {"an unusable skill pressed", 1, 2, "Firebolt, button", {6, 6, 6, 4}, 2, "Starfall", {0}},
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
  // The classes first, then the mage's three skills.
  ASSERT_TRUE(until([] { return harness::speech_of(ui_focused_id()) == "mage, button, 3 known"; }))
      << harness::speech_of(ui_focused_id());
  press(sdl3::SDLK_RETURN);
  ASSERT_TRUE(until([] { return harness::speech_of(ui_focused_id()).rfind("Firebolt, button", 0) == 0; }))
      << harness::speech_of(ui_focused_id());
  press(sdl3::SDLK_TAB);
  EXPECT_EQ(harness::speech_of(ui_focused_id()),
            "Starfall, button, 45 spirit, not to be used now, Not enough spirit.");
  press(sdl3::SDLK_RETURN);
  frames(5);
  EXPECT_TRUE(session().chat_line_text.empty()) << "an unusable skill is not used";
  press(sdl3::SDLK_ESCAPE);
  ASSERT_TRUE(until([] { return harness::speech_of(ui_focused_id()) == "mage, button, 3 known"; }))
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
