// Keys with accessibility switched on, as a blind player's desktop has
// it: the test's own session bus with the accessibility bus and its
// registry, the bridge and the keys' connection to the registry pumped
// beside every frame, and the scripted world. An arrow held from the
// moment the world lets the player in (its first presses still reaching
// the login's screen) walks, then and later, and shows no focus anywhere.
// A turn of mine is played by keys whatever the views; back from each
// page and window of the game menu its line has the focus, and the
// settings open with the focus on the tab they show; and keys
// come in as the player presses them, each taken against what the one
// before left, however many one frame takes, at one frame a second too.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "../a11y/a11y_session.h"
#include "a11y/a11y_bridge.h"
#include "a11y/a11y_bus.h"
#include "a11y/a11y_keys.h"
#include "fight/battle.h"
#include "fight/fight_bar.h"
#include "keys_world.h"
#include "livemap/live_map.h"
#include "menus/bug_report.h"
#include "menus/interface_window.h"
#include "menus/menu_windows.h"
#include "menus/notices.h"
#include "menus/profiles.h"
#include "menus/settings_window.h"
#include "menus/sound_settings.h"
#include "play/picture_modes.h"
#include "play/views_window.h"
#include "ui/ui_access.h"

namespace y3d::test {

class KeysWithAccessibility : public KEYS_WORLD_TEST {
 protected:
  static void SetUpTestSuite() {
    KEYS_WORLD_TEST::SetUpTestSuite();
    a11y_test::set_accessibility(true);
    // Asking the registry for its applications starts it.
    a11y_test::registry_children(a11y_test::accessibility_bus());
  }
  void SetUp() override {
    KEYS_WORLD_TEST::SetUp();
    ASSERT_FALSE(a11y_test::accessibility_bus().empty()) << "no accessibility bus";
    start_a11y(nullptr);
    // The bridge's thread connects and embeds beside the passes; no frame
    // is drawn yet, so the login form opens as it would.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(a11y_connected() && a11y_keys_connected()) && std::chrono::steady_clock::now() < end) {
      pump_a11y_keys();
      pump_a11y();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(a11y_connected()) << "the bridge did not reach the registry";
    ASSERT_TRUE(a11y_keys_connected()) << "the keys did not reach the registry";
  }
  void TearDown() override {
    stop_a11y();
    stop_a11y_keys();
    KEYS_WORLD_TEST::TearDown();
  }
  // Every pass of the main loop has the bridge after the frame and the
  // keys' upkeep before the next pass's events.
  void after_frame() override {
    KEYS_WORLD_TEST::after_frame();
    pump_a11y();
    pump_a11y_keys();
  }
  void pumped_frame() {
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  void pumped_frames(int n) {
    for (int i = 0; i < n; i++) pumped_frame();
  }
  // A held key as the window repeats it, one repeat a pass.
  void repeat(sdl3::SDL_Keycode key) {
    sdl3::SDL_Event e = key_event(key, true, 0);
    e.key.repeat = true;
    handle_event(e);
  }
  // The world's word that it let the character in; false when it did not
  // say so within a few seconds.
  bool world_let_in() {
    for (int i = 0; i < 100; i++) {
      const std::string line = world_line(world, 100);
      if (line.find("\"event\": \"entered\"") != std::string::npos) return true;
    }
    return false;
  }
  // A key pressed and let go, or a text typed, with no frame after it:
  // the keys that one frame takes together.
  void hit(sdl3::SDL_Keycode key) {
    key_down(key);
    key_up(key);
  }
  void type_at_once(const char* text) {
    for (const char* c = text; *c; c++) type_char(*c);
  }
  // Frames of a program drawing one a second, until done; false when it
  // never holds.
  bool slow_until(const std::function<bool()>& done) {
    for (int i = 0; i < 900; i++) {
      frame_of(1.0);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  static UI_ID haste_card() {
    for (int i = 0; i < ui_access_count(); i++)
      if (ui_access_item(i).role == ROLE_BUTTON && ui_access_item(i).name.rfind("Hasted. ", 0) == 0)
        return ui_access_item(i).id;
    return 0;
  }
};

TEST_F(KeysWithAccessibility, AnArrowHeldAsTheWorldLetsThePlayerInWalksThenAndLater) {
  // The world holds its answer to the login until the test's fence.
  set_world(("ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws?login=fence&mobs=on&rooms=on&far=none").c_str(),
            "Wren");
  ASSERT_TRUE(until([] { return ui_editing(ui_id("play_password")); }));
  type("wren");
  key_down(sdl3::SDLK_RETURN);
  key_up(sdl3::SDLK_RETURN);
  ASSERT_TRUE(until([] { return session().login_sent; })) << status_sentence();
  // Left goes down before the program has read the world's answer, as the
  // world lets the character in: its first presses reach the login's
  // screen.
  ASSERT_NE(session_state(), 3);
  key_down(sdl3::SDLK_LEFT);
  repeat(sdl3::SDLK_LEFT);
  received_texts(world, 2);
  ASSERT_TRUE(world_let_in());
  // What first showed the focus at a frame's end, as the reader took it, and when.
  std::string focused;
  auto note_focus = [this, &focused](const std::string& when) {
    if (focused.empty() && reader.focus != 0) focused = when + ": " + harness::speech_of(reader.focus);
  };
  for (int i = 0; i < 600 && session_state() != 3; i++) {
    pumped_frame();
    // The frame that read the world's answer is the world's first, whatever
    // screen its keys were pressed on.
    if (session_state() == 3) note_focus("entering");
    repeat(sdl3::SDLK_LEFT);
  }
  ASSERT_EQ(session_state(), 3) << status_sentence();
  // Held on while the world's first lines and the status cards come.
  bool walked = false;
  for (int i = 0; i < 600 && !(walked && haste_card() != 0); i++) {
    pumped_frame();
    repeat(sdl3::SDLK_LEFT);
    // The world's record is read every few frames: each read waits for it to fall quiet.
    if (i % 5 == 4) walked = walked || !steps_taken().empty();
    note_focus("in the world, frame " + std::to_string(i));
  }
  key_up(sdl3::SDLK_LEFT);
  EXPECT_TRUE(walked) << "Left walked from the first frames in the world";
  EXPECT_EQ(focused, "") << "no focus shows";
  ASSERT_NE(haste_card(), 0u);
  EXPECT_FALSE(harness::heard_anywhere("Hasted\nYour steps are quick.")) << "no focus opened the card's bubble";

  // Later, held again: it walks still.
  pumped_frames(60);
  steps_taken();
  key_down(sdl3::SDLK_LEFT);
  pumped_frames(6);
  key_up(sdl3::SDLK_LEFT);
  pumped_frames(3);
  EXPECT_FALSE(steps_taken().empty()) << "Left walked later";
  EXPECT_EQ(ui_focused_id(), 0u) << harness::speech_of(ui_focused_id());
}

// Whether the focus shows on a control whose spoken words begin so.
static bool focus_on(const char* words) { return harness::speech_of(ui_focused_id()).rfind(words, 0) == 0; }

// With the 3D picture and the text view both on, the fight is shown in the
// 3D view (the text pane gives way to the fight camera): each turn of mine
// focuses and tells Attack, and Return on it, on the foe it offers and on
// the odds' go sends the blow. So too when the text view is switched on in
// the middle of the fight, from the Views window, by keys.
TEST_F(KeysWithAccessibility, TheTurnWithThe3DPictureAndTheTextViewIsPlayedByKeys) {
  const struct {
    const char* how;
    bool text_from_start;
  } cases[] = {{"both on from the start", true}, {"the text view switched on in the fight", false}};
  const UI_ID attack = ui_id("fight_attack"), go = ui_id("fight_preview_go");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    ASSERT_TRUE(log_in_again(1, c.text_from_start, "fight=0&turn=600&far=none")) << status_sentence();
    size_t before = 0;
    for (int turn = 0; turn < 2; turn++) {
      SCOPED_TRACE(turn);
      ASSERT_TRUE(until([&] { return my_turn() && ui_focused_id() == attack; }))
          << harness::speech_of(ui_focus_holder()) << "\nheard:\n" << reader.all(before);
      EXPECT_GE(reader.times("Attack, button", before), 1u) << reader.all(before);
      if (!c.text_from_start && turn == 0) {
        // Escape leaves the turn's focus, the next opens the game menu;
        // its View line, the Views window's Text, and back.
        press(sdl3::SDLK_ESCAPE);
        ASSERT_TRUE(choose_menu_line(11)) << harness::speech_of(ui_focused_id());
        ASSERT_TRUE(until([] { return open_view_window() != 0; }));
        ASSERT_TRUE(tab_to(ui_id("views_text"))) << harness::speech_of(ui_focused_id());
        press(sdl3::SDLK_RETURN);
        ASSERT_TRUE(text_view_on());
        press(sdl3::SDLK_ESCAPE);
        ASSERT_TRUE(until([] { return menu_is_open(); }));
        press(sdl3::SDLK_ESCAPE);
        ASSERT_TRUE(until([] { return !menu_is_open() && !open_view_window(); }));
        ASSERT_TRUE(until([&] { return harness::shown(attack); })) << "the turn's menu shows";
        if (ui_focused_id() != attack) {
          ASSERT_TRUE(tab_to(attack)) << harness::speech_of(ui_focused_id());
        }
      }
      const size_t blows = times_sent("attack wolf#1");
      const int32_t round = battle().round;
      press(sdl3::SDLK_RETURN);
      ASSERT_TRUE(until([] { return focus_on("Grey Wolf, button"); })) << harness::speech_of(ui_focused_id());
      press(sdl3::SDLK_RETURN);
      ASSERT_TRUE(until([&] { return ui_focused_id() == go; })) << harness::speech_of(ui_focused_id());
      press(sdl3::SDLK_RETURN);
      ASSERT_TRUE(until([&] { return times_sent("attack wolf#1") == blows + 1; }));
      // The world's answer ends the turn; a busy machine may bring the next
      // in the same frame.
      ASSERT_TRUE(until([&] { return !my_turn() || battle().round != round; }));
      before = reader.heard.size();
    }
  }
}

// The game menu opens in the tick after the frame that read the Escape
// asking for it: on the play screen, or from the Views window its View
// line opened. It opens told, on its line; a key pressed in that gap, as a
// player at one frame a second presses Down once Escape is taken, waits
// for the menu and moves in it: it walked the player, and the menu that
// opened after it seemed the next Escape's to close.
TEST_F(KeysWithAccessibility, KeysBehindAnEscapeThatAsksForTheMenuGoToTheMenu) {
  ASSERT_TRUE(log_in_by_keys("far=none")) << status_sentence();
  frames(5);
  const struct {
    const char* from;
    uint32_t line;  // the menu's line the focus comes back to
  } cases[] = {{"the play screen", 0}, {"the Views window", 11}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    if (c.line == 11) {
      ASSERT_TRUE(choose_menu_line(11)) << harness::speech_of(ui_focused_id());
      ASSERT_TRUE(until([] { return open_view_window(); }));
      frames(3);
    }
    steps_taken();
    const size_t before = reader.heard.size();
    hit(sdl3::SDLK_ESCAPE);
    frame_of(1.0);  // the Escape is applied
    frame_of(1.0);  // and read: the menu is asked for
    ASSERT_FALSE(menu_is_open()) << "the menu opens a tick later";
    hit(sdl3::SDLK_DOWN);
    for (int i = 0; i < 6; i++) frame_of(1.0);
    ASSERT_TRUE(menu_is_open());
    EXPECT_GE(reader.times(harness::speech_of(ui_id_indexed("menu_line", c.line)), before), 1u) << reader.all(before);
    EXPECT_EQ(ui_focused_id(), ui_id_indexed("menu_line", c.line + 1)) << harness::speech_of(ui_focused_id());
    EXPECT_TRUE(steps_taken().empty()) << "Down walked";
    press(sdl3::SDLK_ESCAPE);
    ASSERT_TRUE(until([] { return !menu_is_open() && !any_window_open(); }));
    frames(3);
  }
}

// Between my turns the focus goes nowhere of itself: once a blow is sent
// by keys (both views on, the fight in 3D), no control shows the focus
// until my next turn places it on Attack, however the screen changes with
// the foes' acts (a new state on my card among them); and after the last
// blow wins the fight none shows either, so a held arrow walks. At frames
// of a quiet machine and of a busy one.
TEST_F(KeysWithAccessibility, BetweenTurnsAndAfterAVictoryTheFocusGoesToNoControlOfItself) {
  const struct {
    const char* machine;
    double frame;
  } machines[] = {{"quiet", 0}, {"busy", 1.0}};
  const UI_ID attack = ui_id("fight_attack"), go = ui_id("fight_preview_go");
  for (const auto& m : machines) {
    SCOPED_TRACE(m.machine);
    ASSERT_TRUE(log_in_again(1, true, "fight=0&turn=600&far=none")) << status_sentence();
    auto frames_until = [&](const std::function<bool()>& done) {
      for (int i = 0; i < 600; i++) {
        m.frame > 0 ? frame_of(m.frame) : frame();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
      }
      return false;
    };
    // What shows the focus, other than a turn's Attack, until done.
    auto focus_until = [&](std::string& shown, const std::function<bool()>& done) {
      return frames_until([&] {
        const UI_ID f = ui_focused_id();
        if (f != 0 && f != attack && shown.find(harness::speech_of(f)) == std::string::npos)
          shown += harness::speech_of(f) + "\n";
        return done();
      });
    };
    ASSERT_TRUE(frames_until([] { return in_battle(); }));
    for (int turn = 0; turn < 6 && in_battle(); turn++) {
      SCOPED_TRACE(turn);
      ASSERT_TRUE(frames_until([&] { return my_turn() && ui_focused_id() == attack; }))
          << harness::speech_of(ui_focus_holder());
      const int32_t round = battle().round;
      hit(sdl3::SDLK_RETURN);
      ASSERT_TRUE(frames_until([] { return focus_on("Grey Wolf, button") || focus_on("Lean Wolf, button"); }))
          << "one Return on Attack answers it: " << harness::speech_of(ui_focused_id());
      hit(sdl3::SDLK_RETURN);
      ASSERT_TRUE(frames_until([&] { return ui_focused_id() == go; })) << harness::speech_of(ui_focused_id());
      hit(sdl3::SDLK_RETURN);
      ASSERT_TRUE(frames_until([&] { return ui_focused_id() != go; }));
      std::string shown;
      ASSERT_TRUE(focus_until(shown, [&] {
        return !in_battle() || (battle().round != round && my_turn() && ui_focused_id() == attack);
      })) << harness::speech_of(ui_focus_holder());
      EXPECT_EQ(shown, "") << "the focus went there of itself";
    }
    ASSERT_FALSE(in_battle()) << "the wolves fall in four blows";
    std::string shown;
    int n = 0;
    focus_until(shown, [&] { return ++n == 10; });
    EXPECT_EQ(shown, "") << "the focus went there of itself after the victory";
    steps_taken();
    key_down(sdl3::SDLK_LEFT);
    for (int i = 0; i < 6; i++) m.frame > 0 ? frame_of(m.frame) : frame();
    key_up(sdl3::SDLK_LEFT);
    frames(3);
    EXPECT_TRUE(world_receives_a_step()) << "a held arrow walks after the victory";
  }
}

// Back from every page and window the game menu's lines open, with one
// Escape: what the line opened is closed, the menu is there again with the
// focus on that line, told, and Down goes on to the next line; at the
// machine's own rate and at one frame a second.
TEST_F(KeysWithAccessibility, BackFromEveryPageAndWindowOfTheMenuItsLineHasTheFocus) {
  static const char notices_text[] = "Fonts\n=====\n\nA font's notice.\n";
  load_notices((const uint8_t*)notices_text, sizeof notices_text - 1);
  // As the program starts: the settings' lines open the window at once.
  set_audio_ready(true);
  ASSERT_TRUE(log_in_by_keys("far=none")) << status_sentence();
  frames(5);
  const struct {
    const char* line;
    uint32_t row, next;
    bool (*open)();
  } lines[] = {
      {"Items", 0, 1, [] { return menu_state().page == 1; }},
      {"Equipment", 1, 2, [] { return menu_state().page == 2; }},
      {"Skills & stats", 2, 3, [] { return menu_state().page == 3; }},
      {"Hired help", 7, 8, [] { return menu_state().page == 4; }},
      {"Profile", 8, 9, profile_is_open},
      {"View", 11, 12, open_view_window},
      {"Sound & Voice", 12, 13, settings_is_open},
      {"Filters & text", 13, 14, interface_window_open},
      {"Controls", 14, 15, settings_is_open},
      {"Interface", 15, 16, interface_window_open},
      {"Accessibility", 16, 18, settings_is_open},
      {"Live map", 18, 19, live_map_is_open},
      {"Bug/Suggestion", 21, 22, bug_window_open},
      {"Notices", 22, 24, [] { return menu_state().page == 5; }},
  };
  // Frames of twelve seconds, as a loaded machine's with a reader reading
  // a window that opens: slower than any wait for a window to come.
  for (double seconds : {0.0, 1.0, 12.0}) {
    SCOPED_TRACE(seconds > 1 ? "twelve seconds a frame" : seconds > 0 ? "one frame a second" : "the machine's own rate");
    frame_seconds = seconds;
    for (const auto& l : lines) {
      SCOPED_TRACE(l.line);
      const UI_ID line = ui_id_indexed("menu_line", l.row);
      ASSERT_TRUE(choose_menu_line(l.row)) << harness::speech_of(ui_focused_id());
      ASSERT_TRUE(until(l.open));
      frames(3);
      // A page shows the lines beside it, where the focus may stay.
      const bool left = ui_focused_id() != line;
      const size_t before = reader.heard.size();
      press(sdl3::SDLK_ESCAPE);
      EXPECT_FALSE(l.open()) << "one Escape closes it";
      EXPECT_TRUE(menu_is_open()) << "Escape closed the menu with it";
      frames(3);
      EXPECT_EQ(ui_focused_id(), line) << harness::speech_of(ui_focused_id());
      if (left) {
        EXPECT_GE(reader.times(harness::speech_of(line), before), 1u) << reader.all(before);
      }
      press(sdl3::SDLK_DOWN);
      EXPECT_EQ(ui_focused_id(), ui_id_indexed("menu_line", l.next)) << harness::speech_of(ui_focused_id());
      press(sdl3::SDLK_ESCAPE);
      ASSERT_TRUE(until([] { return !menu_is_open() && !any_window_open(); }));
      frames(3);
    }
  }
  frame_seconds = 0;
  load_notices(nullptr, 0);
  set_audio_ready(false);
}

// A line of the menu that opens the settings on one of their tabs gives
// the focus to that tab, and a reader hears the tab shown.
TEST_F(KeysWithAccessibility, TheSettingsOpenWithTheFocusOnTheTabShown) {
  set_audio_ready(true);
  ASSERT_TRUE(log_in_by_keys("far=none")) << status_sentence();
  frames(5);
  const struct {
    const char* line;
    uint32_t row;
    int tab;
  } lines[] = {{"Sound & Voice", 12, 0}, {"Accessibility", 16, 2}, {"Controls", 14, 4}};
  for (const auto& l : lines) {
    SCOPED_TRACE(l.line);
    const size_t before = reader.heard.size();
    ASSERT_TRUE(choose_menu_line(l.row)) << harness::speech_of(ui_focused_id());
    ASSERT_TRUE(until([] { return settings_is_open(); }));
    frames(3);
    ASSERT_EQ(settings_tab(), l.tab);
    const UI_ID tab = ui_id_indexed("settings_tab", (uint32_t)l.tab);
    EXPECT_EQ(ui_focused_id(), tab) << harness::speech_of(ui_focused_id());
    EXPECT_GE(reader.times(harness::speech_of(tab), before), 1u) << reader.all(before);
    press(sdl3::SDLK_ESCAPE);
    ASSERT_TRUE(until([] { return menu_is_open(); }));
    press(sdl3::SDLK_ESCAPE);
    ASSERT_TRUE(until([] { return !menu_is_open() && !any_window_open(); }));
  }
  set_audio_ready(false);
}

// At one frame a second, each key pressed as soon as what it answers is
// told, from the first frames of each turn: one Return on the focused
// control is one press. In the text view Return on Attack asks for a foe,
// and the foe's name, typed the moment the question is told, goes into the
// line the bar writes for it, not to the key bindings; in the 3D view a
// frame long enough to take two Returns, on the foe and then on the odds'
// go, takes both, one after the other.
TEST_F(KeysWithAccessibility, EachKeyOnATurnsControlActsOnceAtOneFrameASecond) {
  const struct {
    const char* view;
    int picture;
    bool text;
  } views[] = {{"text", 0, true}, {"3D", 1, false}};
  for (const auto& v : views) {
    SCOPED_TRACE(v.view);
    ASSERT_TRUE(log_in_again(v.picture, v.text, "fight=0&turn=600&far=none")) << status_sentence();
    const UI_ID attack = ui_id(v.text ? "fb_attack" : "fight_attack");
    const char* const blow = v.text ? "attack grey wolf" : "attack wolf#1";
    size_t before = 0;
    for (int turn = 0; turn < 2; turn++) {
      SCOPED_TRACE(turn);
      ASSERT_TRUE(slow_until(
          [&] { return my_turn() && ui_focused_id() == attack && reader.times("Attack, button", before) > 0; }))
          << harness::speech_of(ui_focus_holder()) << "\nheard:\n" << reader.all(before);
      before = reader.heard.size();
      const int32_t round = battle().round;
      hit(sdl3::SDLK_RETURN);
      if (v.text) {
        ASSERT_TRUE(slow_until([] { return fight_aim().aiming; })) << harness::speech_of(ui_focused_id());
        type_at_once("grey");
        frame_of(1.0);
        hit(sdl3::SDLK_RETURN);
      } else {
        ASSERT_TRUE(slow_until([] { return focus_on("Grey Wolf, button"); })) << harness::speech_of(ui_focused_id());
        hit(sdl3::SDLK_RETURN);
        hit(sdl3::SDLK_RETURN);
      }
      ASSERT_TRUE(slow_until([&] { return times_sent(blow) == (size_t)turn + 1; }))
          << "line '" << session().chat_line_text << "', focus " << harness::speech_of(ui_focused_id()) << "\nheard:\n"
          << reader.all(before);
      EXPECT_FALSE(menu_is_open()) << "a letter of the name opened the menu";
      // The world's answer ends the turn: frames of a second each outrun a
      // busy world, and the menu would come again in the same turn, its
      // gate open three seconds after the blow.
      ASSERT_TRUE(slow_until([&] { return !my_turn() || battle().round != round; }));
      before = reader.heard.size();
    }
  }
}

// A skill the world names carelessly long, chosen by keys in the text
// view's fight: the bar types its aim's start for the player, and the keys
// pressed as it begins (Escape, which leaves the line, the chat key, which
// takes it up again, "look", Enter) are taken at once in their order,
// going on from the start's end, whatever the name's length. The screens
// and the bar have the name cut short; it never goes to the world whole.
// They are all taken within a quarter of a second of frames, less than
// even a short start takes to type: no key waits on the typing.
TEST_F(KeysWithAccessibility, ALongNameFromTheWorldHoldsNoKey) {
  const struct {
    const char* name;
    int bytes;
  } names[] = {{"eight letters", 8}, {"16 KiB", 16384}};
  for (const auto& n : names) {
    SCOPED_TRACE(n.name);
    ASSERT_TRUE(log_in_again(0, true, "fight=0&turn=600&far=none&long_skill=" + std::to_string(n.bytes)))
        << status_sentence();
    ASSERT_TRUE(until([] { return my_turn() && ui_focused_id() == ui_id("fb_attack") && battle().skills.size() == 1; }))
        << harness::speech_of(ui_focused_id());
    const std::string skill = battle().skills[0].name;
    EXPECT_LE(skill.size(), FIGHT_NAME_MOST);
    for (int i = 0; i < 4 && ui_focused_id() != ui_id("fb_skills"); i++) press(sdl3::SDLK_RIGHT);
    ASSERT_EQ(ui_focused_id(), ui_id("fb_skills")) << harness::speech_of(ui_focused_id());
    press(sdl3::SDLK_RETURN);
    ASSERT_TRUE(until([] { return focus_on("Blast"); })) << harness::speech_of(ui_focused_id());
    hit(sdl3::SDLK_RETURN);
    ASSERT_TRUE(until([] { return session().chat_line_text.rfind("skill Blast", 0) == 0; }))
        << "line '" << session().chat_line_text << "'";
    hit(sdl3::SDLK_ESCAPE);
    hit(sdl3::SDLK_RETURN);
    type_at_once("look");
    hit(sdl3::SDLK_RETURN);
    for (int i = 0; i < 15 && !session().chat_line_text.empty(); i++) frame();
    EXPECT_EQ(session().chat_line_text.substr(0, 80), "") << "the keys waited on the typing";
    const std::string line = "skill " + skill + " on look";
    EXPECT_TRUE(until([&] { return world_got(line); })) << "line '" << session().chat_line_text.substr(0, 80) << "'";
    for (const std::string& text : received)
      if (text.rfind(R"({"t":"cmd")", 0) == 0) {
        EXPECT_LT(text.size(), 200u) << "the world's long name went to it: " << text.substr(0, 80);
      }
  }
}

// Keys that one frame takes together are taken in the order they were
// pressed, each against what the one before left: on my turn in the text
// view's fight, Escape leaves Attack's focus and Enter, the chat key,
// brings the command line, where "look" and Enter go to the world; outside
// a fight Enter, "look" and Enter alike. At one frame a second, with no
// button pressed and no window opened on the way.
TEST_F(KeysWithAccessibility, KeysOfOneFrameAreTakenInTheirOrder) {
  const struct {
    const char* where;
    const char* query;
    bool fight;
  } cases[] = {{"my turn in the text view's fight", "fight=0&turn=600&far=none", true},
               {"outside a fight", "far=none", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    ASSERT_TRUE(log_in_again(0, true, c.query)) << status_sentence();
    if (c.fight) {
      ASSERT_TRUE(until([] { return my_turn() && ui_focused_id() == ui_id("fb_attack"); }));
    }
    frames(5);
    if (c.fight) hit(sdl3::SDLK_ESCAPE);
    hit(sdl3::SDLK_RETURN);
    type_at_once("look");
    hit(sdl3::SDLK_RETURN);
    EXPECT_TRUE(slow_until([&] { return world_got("look"); })) << "line '" << session().chat_line_text << "'";
    frame_of(1.0);
    EXPECT_EQ(times_sent("look"), 1u);
    for (const std::string& text : received)
      EXPECT_EQ(text.find(R"("text":"attack)"), std::string::npos) << "Attack was pressed: " << text;
    EXPECT_FALSE(fight_aim().aiming) << "Attack was pressed";
    EXPECT_FALSE(any_window_open());
    EXPECT_FALSE(menu_is_open());
    EXPECT_EQ(session().chat_line_text, "");
  }
}

// The game menu opened again starts at its top, Items focused and told,
// however far down the player left it: on Notices, one of its last lines,
// from the Notices page or from the report window a line below opened; and
// Down then goes on to Equipment.
TEST_F(KeysWithAccessibility, TheGameMenuOpenedAgainStartsAtItsTopOnItems) {
  static const char notices_text[] = "Fonts\n=====\n\nA font's notice.\n";
  load_notices((const uint8_t*)notices_text, sizeof notices_text - 1);
  // The next test's menu has no Notices line, whatever stops this one.
  struct UNLOAD {
    ~UNLOAD() { load_notices(nullptr, 0); }
  } unload;
  ASSERT_TRUE(log_in_by_keys("far=none")) << status_sentence();
  frames(5);
  const UI_ID list = ui_id("menu"), items = ui_id_indexed("menu_line", 0),
              equipment = ui_id_indexed("menu_line", 1);
  press(sdl3::SDLK_ESCAPE);
  ASSERT_TRUE(until([] { return menu_is_open(); }));
  frames(3);
  ASSERT_EQ(ui_focused_id(), items) << harness::speech_of(ui_focused_id());
  const struct {
    const char* left;
    uint32_t row;
    bool (*open)();  // what the line opens, closed again by Escape; null: the line is only reached
  } cases[] = {
      {"on Notices", 22, nullptr},
      {"back from the Notices page", 22, [] { return menu_state().page == 5; }},
      {"back from the report window", 21, bug_window_open},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.left);
    ASSERT_TRUE(menu_is_open());
    const UI_ID line = ui_id_indexed("menu_line", c.row);
    for (int i = 0; i < 24 && ui_focused_id() != line; i++) press(sdl3::SDLK_DOWN);
    ASSERT_EQ(ui_focused_id(), line) << harness::speech_of(ui_focused_id());
    if (c.open) {
      press(sdl3::SDLK_RETURN);
      ASSERT_TRUE(until(c.open));
      frames(3);
      press(sdl3::SDLK_ESCAPE);
      ASSERT_TRUE(until([&] { return menu_is_open() && menu_state().page == 0 && !c.open(); }));
      frames(3);
      ASSERT_EQ(ui_focused_id(), line) << harness::speech_of(ui_focused_id());
    }
    ASSERT_GT(ui_scroll_of(list), 0.0f) << "the lines scrolled to show the line";
    press(sdl3::SDLK_ESCAPE);
    ASSERT_TRUE(until([] { return !menu_is_open(); }));
    frames(3);
    const size_t before = reader.heard.size();
    press(sdl3::SDLK_ESCAPE);
    ASSERT_TRUE(until([] { return menu_is_open(); }));
    frames(3);
    EXPECT_EQ(ui_scroll_of(list), 0.0f);
    EXPECT_EQ(ui_focused_id(), items) << harness::speech_of(ui_focused_id());
    EXPECT_GE(reader.times("Items, button", before), 1u) << reader.all(before);
    EXPECT_EQ(reader.times("Hide the minimap", before), 0u) << reader.all(before);
    const size_t down = reader.heard.size();
    press(sdl3::SDLK_DOWN);
    EXPECT_EQ(ui_focused_id(), equipment) << harness::speech_of(ui_focused_id());
    EXPECT_GE(reader.times("Equipment, button", down), 1u) << reader.all(down);
  }
  press(sdl3::SDLK_ESCAPE);
  EXPECT_TRUE(until([] { return !menu_is_open(); }));
}

// A window the world opens takes the focus on its first control, told,
// with no key pressed: the rebirth offered at the entry (to an account the
// world offers one to, before the world's peoples have come) and in the
// world (the chat line's rebirth, the window last left scrolled to its
// choice), the terms of play a newcomer agrees to, and the password reset
// that the login form's Forgot password opens. The keys then walk the
// window, the arrows too, and walk nobody. Closed, the focus goes back: on
// the play screen none shows, nothing is told and an arrow walks; at the
// entry the login form has it again.
TEST_F(KeysWithAccessibility, AWindowTheWorldOpensTakesTheFocusOnItsFirstControlTold) {
  enum { BY_ESCAPE, BY_CHOICE };
  const struct {
    const char* window;
    const char* name;
    const char* password;  // none: Forgot password rather than a login
    bool chat_rebirth;     // offered once in the world, asked for on the chat line
    UI_ID id, first;
    sdl3::SDL_Keycode key;  // one that moves the focus within the window
    int close;
    bool to_world;  // closed, the play screen is there; else the login form
  } cases[] = {
      {"You are reborn, at the entry", "Reborn", "again", false, ui_id("door_reborn"),
       ui_id_indexed("door_reborn_people", 0), sdl3::SDLK_RIGHT, BY_CHOICE, true},
      {"You are reborn, in the world", "Wren", "wren", true, ui_id("door_reborn"),
       ui_id_indexed("door_reborn_people", 0), sdl3::SDLK_RIGHT, BY_ESCAPE, true},
      {"the terms of play", "Newcomer", "fresh", false, ui_id("door_terms"), ui_id("door_terms_agree"),
       sdl3::SDLK_TAB, BY_ESCAPE, false},
      {"the password reset", "Wren", nullptr, false, ui_id("door_reset"), ui_id("door_reset_name"), sdl3::SDLK_TAB,
       BY_ESCAPE, false},
  };
  const UI_ID form = ui_id("play_login");
  // Whether the focus shows on a control inside that window.
  auto focus_inside = [](UI_ID window) {
    return ui_focused_id() != 0 && ui_container_holds(window, ui_hit_index(ui_focused_id()));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    end_session("");
    reader = READER();
    received.clear();
    set_world(("ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws?far=none").c_str(), c.name);
    if (c.password) {
      ASSERT_TRUE(until([] { return ui_editing(ui_id("play_password")); }));
      type(c.password);
      press(sdl3::SDLK_RETURN);
    } else {
      ASSERT_TRUE(until([&] { return ui_hit_index(form) >= 0; }));
      ASSERT_TRUE(tab_to(ui_id("play_forgot"))) << harness::speech_of(ui_focused_id());
      press(sdl3::SDLK_RETURN);
    }
    if (c.chat_rebirth) {
      ASSERT_TRUE(until([] { return session_state() == 3; })) << status_sentence();
      frames(5);
      press(sdl3::SDLK_RETURN);
      type("rebirth");
      press(sdl3::SDLK_RETURN);
    }
    const UI_ID window = c.id;
    ASSERT_TRUE(until([&] { return ui_hit_index(window) >= 0; })) << status_sentence();
    EXPECT_TRUE(until([&] { return ui_focused_id() == c.first; }))
        << "focused: " << harness::speech_of(ui_focused_id()) << "\nheard:\n" << reader.all();
    const std::string first = harness::speech_of(c.first);
    EXPECT_NE(first, "") << "the first control is in sight";
    EXPECT_GE(reader.times(first), 1u) << reader.all();

    steps_taken();
    size_t before = reader.heard.size();
    press(c.key);
    frames(3);
    const std::string next = harness::speech_of(ui_focused_id());
    EXPECT_TRUE(focus_inside(window) && ui_focused_id() != c.first && next != "") << next;
    EXPECT_GE(reader.times(next, before), 1u) << reader.all(before);
    EXPECT_TRUE(steps_taken().empty()) << "the key walked";

    if (c.close == BY_CHOICE) {
      // Back from the first control round to the last, the choice.
      const UI_ID go = ui_id("door_reborn_go");
      for (int i = 0; i < 8 && ui_focused_id() != go; i++) press(sdl3::SDLK_TAB, sdl3::SDL_KMOD_SHIFT);
      ASSERT_EQ(ui_focused_id(), go) << harness::speech_of(ui_focused_id());
    }
    before = reader.heard.size();
    press(c.close == BY_CHOICE ? sdl3::SDLK_RETURN : sdl3::SDLK_ESCAPE);
    if (c.to_world) {
      // The offer stays until the world's word closes it.
      ASSERT_TRUE(until([&] {
        return session_state() == 3 && ui_hit_index(window) < 0 && harness::access_index("The bar along the top") >= 0;
      })) << status_sentence();
      frames(5);
      EXPECT_EQ(reader.times("You are reborn", before), 0u) << "heard opening again:\n" << reader.all(before);
      EXPECT_EQ(reader.times(", button", before), 0u) << "a button took the focus:\n" << reader.all(before);
      EXPECT_EQ(ui_focused_id(), 0u) << harness::speech_of(ui_focused_id()) << "\nheard:\n" << reader.all(before);
      steps_taken();
      key_down(sdl3::SDLK_LEFT);
      frames(6);
      key_up(sdl3::SDLK_LEFT);
      frames(3);
      EXPECT_TRUE(world_receives_a_step()) << "an arrow walks once it closed";
    } else {
      ASSERT_TRUE(until([&] { return session_state() == 1 && ui_hit_index(window) < 0 && focus_inside(form); }))
          << harness::speech_of(ui_focused_id());
      const std::string back = harness::speech_of(ui_focused_id());
      EXPECT_NE(back, "");
      EXPECT_GE(reader.times(back, before), 1u) << reader.all(before);
    }
  }
}

}  // namespace y3d::test
