// A whole fight against the scripted world, played from the graphic fight
// screen through its elements found by name, frame by frame as the main
// loop runs the game's screens: the world receives the preview request and
// the commands, and the end lines reach the text log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/game_world_test.h"
#include "../ui/ui_harness.h"
#include "base/outbox.h"
#include "base/settings.h"
#include "fight/battle.h"
#include "fight/fight_rules.h"
#include "session/session.h"
#include "ui/ui_access.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

class FightScreenWorld : public GAME_WORLD_TEST {
 protected:
  static bool window(const char* title) {
    for (int i = 0; i < ui_access_count(); i++)
      if (ui_access_item(i).role == ROLE_WINDOW && ui_access_item(i).name == title) return true;
    return false;
  }
  // The commands and previews the world received until it was quiet.
  std::vector<std::string> world_got() {
    std::vector<std::string> got;
    for (const std::string& t : received_texts(world, 300))
      if (t.find("\"t\":\"cmd\"") != std::string::npos || t.find("\"t\":\"preview\"") != std::string::npos)
        got.push_back(t);
    return got;
  }
  bool my_menu() {
    return ui->game_frames_until([] { return window("Your turn"); });
  }
  bool logged(const std::string& text) {
    for (const LOG_LINE& line : session().log)
      if (line.text == text) return true;
    return false;
  }
  // Attack, the foe from the list, then go in the preview.
  void attack(const char* foe, const char* id) {
    ASSERT_TRUE(my_menu()) << foe;
    h::click_named("Attack");
    ASSERT_TRUE(ui->game_frames_until([] { return window("Attack: choose a foe"); })) << foe;
    h::click_named(foe);
    ASSERT_TRUE(ui->game_frames_until([] { return battle().menu_mode == 7; }));
    EXPECT_EQ(world_got(), std::vector<std::string>{std::string(R"({"t":"preview","act":"attack","target":")") + id +
                                                    "\"}"});
    ASSERT_TRUE(ui->game_frames_until([] { return battle().preview.present; }));
    ui->game_frames(2);
    h::click(ui_id("fight_preview_go"));
    ui->game_frames(3);
    EXPECT_EQ(world_got(), std::vector<std::string>{std::string(R"({"t":"cmd","text":"attack )") + id + "\"}"});
  }
};


TEST_F(FightScreenWorld, AWholeFightPlayedFromTheScreen) {
  set_world(("ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws").c_str(), "Wren");
  start_connecting("wren");
  ASSERT_TRUE(ui->game_frames_until([] { return session_state() == 3; })) << status_sentence();
  send_command("fight");
  ASSERT_TRUE(ui->game_frames_until([] { return in_battle(); }));
  ui->game_frames(2);
  EXPECT_EQ(world_got(), std::vector<std::string>{R"({"t":"cmd","text":"fight"})"});
  EXPECT_EQ(h::access_named("Battle!").role, ROLE_HEADING);
  EXPECT_TRUE(h::heard_anywhere("Against Grey Wolf, Lean Wolf and Grave Warden"));
  EXPECT_FALSE(window("Your turn")) << "the gate is shut at first";
  EXPECT_EQ(h::access_with_id(ui_id("fight_party")).name, "Party");
  EXPECT_EQ(h::access_with_id(ui_id("fight_foes")).name, "Enemies");

  attack("Grey Wolf", "wolf#1");
  ASSERT_TRUE(ui->game_frames_until([] { return my_turn() && battle().round == 2; }));
  EXPECT_TRUE(h::heard_anywhere("Round 2"));
  attack("Grey Wolf", "wolf#1");
  attack("Lean Wolf", "wolf#2");
  attack("Lean Wolf", "wolf#2");
  ASSERT_TRUE(ui->game_frames_until([] { return !in_battle() && h::access_index("Victory!") >= 0; }));
  EXPECT_TRUE(ui->game_frames_until([&] { return logged("+35 gold"); }));
  EXPECT_TRUE(h::heard_anywhere("+140 experience")) << "the end banner's lines";
  EXPECT_TRUE(logged("Victory!"));
  EXPECT_TRUE(logged("+35 gold"));
  EXPECT_TRUE(logged("The Grave Warden flees into the mist."));
}

}  // namespace
