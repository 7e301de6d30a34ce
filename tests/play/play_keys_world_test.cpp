// The play actions' bound keys against the scripted world through the real
// session and screens: one table of key presses, each with what it opens,
// closes, moves or puts on the wire, and keys that must do nothing.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "../support/game_world_test.h"
#include "../ui/ui_harness.h"
#include "base/bindings.h"
#include "base/key_names.h"
#include "base/settings.h"
#include "livemap/live_map.h"
#include "menus/key_capture.h"
#include "menus/menu_windows.h"
#include "net/connection.h"
#include "play/picture_modes.h"
#include "session/session.h"
#include "session/sheet.h"
#include "ui/ui_edit.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

// What the screen shows after a key: which window is up, and where.
enum SHOWN { WORLD, MAP, ITEMS, GEAR, CHARACTER, MENU_LINES };

SHOWN shown_now() {
  if (live_map_is_open()) return MAP;
  if (!menu_is_open()) return WORLD;
  switch (menu_state().page) {
    case 1: return ITEMS;
    case 2: return GEAR;
    case 3: return CHARACTER;
    default: return MENU_LINES;
  }
}

struct PRESS {
  const char* key;
  bool shift;          // Shift held with it
  bool taken;          // handle_bound_key's answer
  SHOWN shown;         // after a few frames
  float distance;      // the camera distance's change
  const char* sent;    // a command or text the world receives, or null
  bool typing;         // the chat line is being edited after it
};

class PlayKeys : public GAME_WORLD_TEST {
 protected:
  std::vector<std::string> texts() { return received_texts(world, 250); }
  // The bindings the world gave at entry. It keeps what a test rebinds for
  // the next login, as a world does: it is given its own back.
  std::string world_keys;
  void TearDown() override {
    if (session_state() == 3 && !world_keys.empty() && world_keys != write_bindings()) {
      net::send_line(world_keys.data(), world_keys.size(), true);
      texts();
    }
    reset_keys();
    GAME_WORLD_TEST::TearDown();
  }

  void enter() {
    reset_keys();
    set_world(("ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws?far=none").c_str(), "Wren");
    enter_world("Wren", "wren");
    ASSERT_TRUE(ui->game_frames_until([] { return session_state() == 3 && !player_stats().name.empty(); }));
    ui->game_frames(5);
    std::string owner = player_stats().name;
    for (char& c : owner) c = (char)std::tolower((unsigned char)c);
    ASSERT_TRUE(set_setting_text("skill_bar", (owner + "|Fire Bolt|Mend").c_str()));
    // A card another test left open would take the first Escape.
    for (int i = 0; i < 8 && close_near_card(); i++) {
    }
    ui->game_frames(3);
    texts();
    world_keys = write_bindings();
  }

  void run(const std::vector<PRESS>& table) {
    for (const PRESS& p : table) {
      SCOPED_TRACE(std::string("key ") + p.key + (p.shift ? " with Shift" : ""));
      if (p.shift) hold_key("Shift");
      const float distance = session().distance;
      EXPECT_EQ(handle_bound_key(p.key), p.taken);
      release_key("Shift");
      ui->game_frames(4);
      EXPECT_EQ(shown_now(), p.shown);
      EXPECT_NEAR(session().distance - distance, p.distance, 1e-4f);
      const std::vector<std::string> got = texts();
      if (p.sent) {
        bool found = false;
        for (const std::string& t : got) found = found || t.find(p.sent) != std::string::npos;
        EXPECT_TRUE(found) << p.sent;
      } else {
        for (const std::string& t : got) EXPECT_EQ(t.find("\"cmd\""), std::string::npos) << t;
      }
      EXPECT_EQ(ui_editing_any(), p.typing);
    }
  }
};

TEST_F(PlayKeys, EachBoundKeyOpensMovesOrSends) {
  ASSERT_NO_FATAL_FAILURE(enter());
  ASSERT_EQ(picture_mode(), 1);
  run({
      {"m", false, true, MAP, 0, nullptr, false},
      {"m", false, true, WORLD, 0, nullptr, false},
      {"i", false, true, ITEMS, 0, R"({"t":"sheet"})", false},
      {"g", false, true, GEAR, 0, R"({"t":"sheet"})", false},
      {"c", false, true, CHARACTER, 0, R"({"t":"sheet"})", false},
      {"m", false, true, MAP, 0, nullptr, false},  // the map takes the menu's place
      {"i", false, true, ITEMS, 0, R"({"t":"sheet"})", false},
      {"i", false, true, WORLD, 0, nullptr, false},  // the page's own key closes it
      {"=", false, true, WORLD, -1.5f, nullptr, false},
      {"-", false, true, WORLD, 1.5f, nullptr, false},
      {"Digit2", false, true, WORLD, 0, R"("text":"cast Mend")", false},
      {"Digit1", true, false, WORLD, 0, nullptr, false},  // no second row of slots
      {"Digit3", false, true, WORLD, 0, nullptr, false},  // an empty slot sends nothing
      // Build and photo mode, swimming, climbing and flying: no effect.
      {"b", false, false, WORLD, 0, nullptr, false},
      {"F9", false, false, WORLD, 0, nullptr, false},
      {"r", false, false, WORLD, 0, nullptr, false},
      {"z", false, false, WORLD, 0, nullptr, false},
      {"Enter", false, true, WORLD, 0, nullptr, true},
      // While the chat line is edited no key acts: letters are typed.
      {"m", false, false, WORLD, 0, nullptr, true},
      {"i", false, false, WORLD, 0, nullptr, true},
      {"g", false, false, WORLD, 0, nullptr, true},
      {"c", false, false, WORLD, 0, nullptr, true},
      {"Digit2", false, false, WORLD, 0, nullptr, true},
      {"Digit2", true, false, WORLD, 0, nullptr, true},
      {"=", false, false, WORLD, 0, nullptr, true},
      {"-", false, false, WORLD, 0, nullptr, true},
      {"q", false, false, WORLD, 0, nullptr, true},
      {"e", false, false, WORLD, 0, nullptr, true},
      {"Enter", false, false, WORLD, 0, nullptr, true},  // left to the line, which sends it
  });
}

TEST_F(PlayKeys, RebindingMovesTheActions) {
  ASSERT_NO_FATAL_FAILURE(enter());
  bind_key("map", "F2");
  bind_key("slot_2", "F5");
  bind_key("chat", "t");
  bind_key("menu", "F10");
  run({
      {"m", false, false, WORLD, 0, nullptr, false},
      {"F2", false, true, MAP, 0, nullptr, false},
      {"F2", false, true, WORLD, 0, nullptr, false},
      {"F5", false, true, WORLD, 0, R"("text":"cast Mend")", false},
      // Another key bound to the menu opens it and closes what is open, as
      // Escape does.
      {"F10", false, true, MENU_LINES, 0, nullptr, false},
      {"F10", false, true, WORLD, 0, nullptr, false},
      {"t", false, true, WORLD, 0, nullptr, true},
  });
}

TEST_F(PlayKeys, TurnKeysTurnTheIsometricViewByQuarters) {
  ASSERT_NO_FATAL_FAILURE(enter());
  set_picture_mode(3);
  ui->game_frames(3);
  const int quarter = view_turn().quarter;
  EXPECT_TRUE(handle_bound_key("e"));
  EXPECT_EQ(view_turn().quarter, (quarter + 1) % 4);
  EXPECT_TRUE(handle_bound_key("q"));
  EXPECT_TRUE(handle_bound_key("q"));
  EXPECT_EQ(view_turn().quarter, (quarter + 3) % 4);
  // Typing in the chat line, the turn keys are letters.
  ASSERT_TRUE(handle_bound_key("Enter"));
  EXPECT_FALSE(handle_bound_key("e"));
  ui->game_frames(2);
  EXPECT_EQ(view_turn().quarter, (quarter + 3) % 4);
  ui_stop_editing();
  // In the 3D view the held key turns it; a press alone is not taken.
  set_picture_mode(1);
  ui->game_frames(3);
  EXPECT_FALSE(handle_bound_key("e"));
}

TEST_F(PlayKeys, NoKeyActsOverTheSettingsWindowOrBeforeTheWorld) {
  EXPECT_FALSE(handle_bound_key("m")) << "on the login form";
  EXPECT_FALSE(live_map_is_open());
  ASSERT_NO_FATAL_FAILURE(enter());
  open_settings(0);
  ui->game_frames(2);
  EXPECT_FALSE(handle_bound_key("m"));
  EXPECT_FALSE(handle_bound_key("i"));
  EXPECT_FALSE(live_map_is_open());
  EXPECT_TRUE(settings_is_open());
  close_settings();
}

}  // namespace
