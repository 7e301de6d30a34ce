// A suite that plays against the scripted world with keys alone, as a
// player who does not use the pointer meets the program: keys go in as the
// window gives them (the program's own key path: screen reader, bindings,
// chat line, interface), and what a screen reader is told is taken as the
// accessibility bridge takes it after each frame.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../support/game_world_test.h"
#include "../ui/ui_harness.h"
#include "a11y/a11y_events.h"
#include "a11y/a11y_tree.h"
#include "base/json.h"
#include "base/key_names.h"
#include "fight/battle.h"
#include "frame/events.h"
#include "menus/menu_windows.h"
#include "play/name_plates.h"
#include "play/picture_modes.h"
#include "play/target_panel.h"
#include "session/session.h"
#include "ui/ui_access.h"
#include "ui/ui_edit.h"
#include "ui/ui_input.h"

namespace y3d::test {

// What a screen reader hears: the words of the items added to live lists
// that were on screen already, the announcements, and the item that newly
// holds the focus, as the bridge tells it: once it is in the list (a
// control scrolled into view by the key that focused it is told a frame
// later).
struct READER {
  std::unique_ptr<BRIDGE_LIST> list;
  UI_ID focus = 0;
  bool focus_told = false;
  std::vector<std::string> heard;

  void listen() {
    auto fresh = std::make_unique<BRIDGE_LIST>();
    read_ui_list(*fresh);
    if (list) {
      std::vector<A11Y_EVENT> diff;
      diff_bridge_lists(*list, *fresh, diff);
      const std::string added = live_additions(*list, *fresh, diff);
      if (!added.empty()) heard.push_back(added);
    }
    list = std::move(fresh);
    for (std::string said; ui_take_announcement(&said);) heard.push_back(said);
    if (ui_focused_id() != focus) {
      focus = ui_focused_id();
      focus_told = false;
    }
    const std::string words = focus_told || focus == 0 ? "" : harness::speech_of(focus);
    if (!words.empty()) {
      heard.push_back(words);
      focus_told = true;
    }
  }
  // How many times the words were heard, within what was heard from `from` on.
  size_t times(const std::string& words, size_t from = 0) const {
    size_t n = 0;
    for (size_t k = from; k < heard.size(); k++)
      for (size_t at = heard[k].find(words); at != std::string::npos; at = heard[k].find(words, at + 1)) n++;
    return n;
  }
  std::string all(size_t from = 0) const {
    std::string out;
    for (size_t k = from; k < heard.size(); k++) out += "  " + heard[k] + "\n";
    return out;
  }
};

class KEYS_WORLD_TEST : public GAME_WORLD_TEST {
 protected:
  READER reader;

  void SetUp() override {
    GAME_WORLD_TEST::SetUp();
    frame_state() = FRAME_STATE();
    frame_state().game_mode = true;
    // No key of an earlier test stays held or waits: the window lost the
    // focus.
    sdl3::SDL_Event lost{};
    lost.type = sdl3::SDL_EVENT_WINDOW_FOCUS_LOST;
    handle_event(lost);
    // A target panel an earlier test drew would take Tab for half a second.
    draw_target_panel(false);
  }
  void TearDown() override {
    release_all_keys();
    frame_state() = FRAME_STATE();
    // The windows of the last world frame would hide the next suite's plates.
    hide_plates_under(nullptr, 0);
    GAME_WORLD_TEST::TearDown();
  }

  // The main loop's pass: the session's tick and the screens, what the
  // reader hears of them, then the keys held back behind one the
  // interface had not answered and the walking step, for the next pass.
  virtual void after_frame() {
    reader.listen();
    release_held_keys();
    movement_step(ui->now);
    frame_state().previous_frame_t = ui->now;
  }
  // The seconds each frame takes beyond the machine's own short ones: 1 for
  // a program drawing one frame a second.
  double frame_seconds = 0;
  void frame() { frame_of(frame_seconds); }
  void frames(int n) {
    for (int i = 0; i < n; i++) frame();
  }
  // A frame that takes the given seconds.
  void frame_of(double seconds) {
    ui->now += seconds;
    harness::fake_time() += seconds;
    ui->game_frame();
    after_frame();
  }
  // A frame of a program drawing two a second.
  void slow_frame() { frame_of(0.484); }
  static bool holds_a_step(const std::string& text) {
    json::VALUE v;
    if (!json::parse(text.data(), text.size(), v) || std::string(v.text("t", "")) != "move") return false;
    for (const json::VALUE& step : v.get("l").items)
      if (step.items.size() >= 3 && (step.items[1].number_value != 0 || step.items[2].number_value != 0)) return true;
    return false;
  }
  // The steps that go somewhere of the "move" messages the world received
  // since the last look, each as the message that holds it. What a busy
  // machine's line brings later than the quiet wait is not seen: ask
  // world_receives_a_step where a step must come.
  std::vector<std::string> steps_taken() {
    std::vector<std::string> steps;
    for (const std::string& text : received_texts(world, 150))
      if (holds_a_step(text)) steps.push_back(text);
    return steps;
  }
  // Whether a "move" message with a step that goes somewhere reaches the
  // world within 20 s: the line sends it when it can, the test waits for it.
  bool world_receives_a_step() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) return false;
      const std::vector<std::string> texts = received_texts(world, (int)left, 1);
      if (texts.empty()) return false;
      if (holds_a_step(texts[0])) return true;
    }
  }
  // What the world received, kept in order as it is read.
  std::vector<std::string> received;
  void read_world() {
    for (std::string& text : received_texts(world, 2)) received.push_back(std::move(text));
  }
  // How many times the world received the command.
  size_t times_sent(const std::string& command) {
    read_world();
    const std::string cmd = R"({"t":"cmd","text":")" + command + "\"}";
    return (size_t)std::count(received.begin(), received.end(), cmd);
  }
  bool world_got(const std::string& command) { return times_sent(command) > 0; }
  // Tab until the control with this id shows the focus; false when it never does.
  bool tab_to(UI_ID id) {
    for (int i = 0; i < 16 && ui_focused_id() != id; i++) press(sdl3::SDLK_TAB);
    return ui_focused_id() == id;
  }
  bool until(const std::function<bool()>& done) {
    return ui->game_frames_until([&] {
      after_frame();
      // The next frame's time.
      ui->now += frame_seconds;
      harness::fake_time() += frame_seconds;
      return done();
    });
  }

  static sdl3::SDL_Event key_event(sdl3::SDL_Keycode key, bool down, sdl3::SDL_Keymod mod) {
    sdl3::SDL_Event e{};
    e.type = down ? sdl3::SDL_EVENT_KEY_DOWN : sdl3::SDL_EVENT_KEY_UP;
    e.key.key = key;
    e.key.mod = mod;
    e.key.down = down;
    return e;
  }
  void key_down(sdl3::SDL_Keycode key, sdl3::SDL_Keymod mod = 0) { handle_event(key_event(key, true, mod)); }
  void key_up(sdl3::SDL_Keycode key, sdl3::SDL_Keymod mod = 0) { handle_event(key_event(key, false, mod)); }
  // One key pressed and let go, then frames enough for the screens to
  // answer it.
  void press(sdl3::SDL_Keycode key, sdl3::SDL_Keymod mod = 0) {
    key_down(key, mod);
    key_up(key, mod);
    frames(3);
  }
  // A character's key pressed and let go, with the text it gives.
  void type_char(char c) {
    const char one[2] = {c, 0};
    key_down((sdl3::SDL_Keycode)(unsigned char)c);
    sdl3::SDL_Event t{};
    t.type = sdl3::SDL_EVENT_TEXT_INPUT;
    t.text.text = one;
    handle_event(t);
    key_up((sdl3::SDL_Keycode)(unsigned char)c);
  }
  // Text typed a character a frame.
  void type(const char* text) {
    for (const char* c = text; *c; c++) {
      type_char(*c);
      frame();
    }
  }
  // A session of its own for one case of a test, logged in by keys with
  // these views: the last case's fight, what the reader heard and what the
  // world received are forgotten.
  bool log_in_again(int picture, bool text, const std::string& query) {
    end_session("");
    battle() = BATTLE();
    reader = READER();
    received.clear();
    set_picture_mode(picture);
    set_text_view(text);
    return log_in_by_keys(query);
  }
  // The chat key, a command and Return.
  void say(const char* command) {
    press(sdl3::SDLK_RETURN);
    type(command);
    press(sdl3::SDLK_RETURN);
  }
  // The game menu opened with Escape, Down to the line of this row and
  // Return on it; false when the menu or the line never came.
  bool choose_menu_line(uint32_t row) {
    press(sdl3::SDLK_ESCAPE);
    if (!until([] { return menu_is_open(); })) return false;
    const UI_ID line = ui_id_indexed("menu_line", row);
    for (int i = 0; i < 24 && ui_focused_id() != line; i++) press(sdl3::SDLK_DOWN);
    if (ui_focused_id() != line) return false;
    press(sdl3::SDLK_RETURN);
    return true;
  }
  // Logged in by keys as the account the world offers a rebirth to at the
  // entry; true once the offer shows with the world's peoples, its first
  // card focused.
  bool log_in_to_a_rebirth() {
    set_world(("ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws?far=none").c_str(), "Reborn");
    if (!until([] { return ui_editing(ui_id("play_password")); })) return false;
    type("again");
    press(sdl3::SDLK_RETURN);
    return until([] { return ui_focused_id() == ui_id_indexed("door_reborn_people", 0); });
  }
  // Logged in by keys with the text view on and no picture.
  bool log_in_to_text_view(const std::string& query) {
    set_picture_mode(0);
    set_text_view(true);
    return log_in_by_keys(query);
  }
  // The login form filled by keys: the password field holds the keys at
  // first, so the player types the password and presses Return.
  bool log_in_by_keys(const std::string& query) {
    set_world(("ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws?" + query).c_str(), "Wren");
    if (!until([] { return ui_editing(ui_id("play_password")); })) return false;
    type("wren");
    press(sdl3::SDLK_RETURN);
    return until([] { return session_state() == 3; });
  }
};

}  // namespace y3d::test
