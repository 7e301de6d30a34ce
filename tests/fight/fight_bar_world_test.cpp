// "The fight" panel against the scripted world with the game's screens
// every frame and the text view on: a press on Guard is typed into the chat
// line and reaches the world as "guard"; a foe's name typed short reaches
// it written out, and the world, which names fighters the same way, acts
// on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/game_world_test.h"
#include "../ui/ui_harness.h"
#include "base/settings.h"
#include "fight/battle.h"
#include "fight/fight_bar.h"
#include "play/picture_modes.h"
#include "session/session.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

bool contains(const std::vector<std::string>& texts, const std::string& text) {
  for (const std::string& t : texts)
    if (t == text) return true;
  return false;
}

bool logged(const std::string& text) {
  for (const LOG_LINE& line : session().log)
    if (line.text == text) return true;
  return false;
}

class FightBarWorld : public GAME_WORLD_TEST {
 protected:
  // Logged in with the text view and no picture, my turn in the fight.
  bool enter() {
    set_picture_mode(0);
    set_text_view(true);
    const std::string address = "ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws?fight=0";
    set_world(address.c_str(), "Wren");
    start_connecting("wren");
    return ui->game_frames_until([] { return session_state() == 3 && in_battle() && my_turn(); }) &&
           ui->game_frames_until([] { return h::access_index("Guard") >= 0; });
  }
  // The chat line as the player sees it.
  static const std::string& chat_line() { return session().chat_line_text; }
};


TEST_F(FightBarWorld, GuardIsTypedInThenReachesTheWorld) {
  ASSERT_TRUE(enter()) << status_sentence();
  EXPECT_GE(h::access_index("The fight"), 0);
  received_texts(world, 50);
  h::click_named("Guard");
  bool typed_in = false;
  ASSERT_TRUE(ui->game_frames_until([&] {
    typed_in = typed_in || chat_line() == "gu" || chat_line() == "g" || chat_line() == "gua";
    return logged("Wren raises a guard.");
  }));
  EXPECT_TRUE(typed_in) << "the command shows in the chat line before it leaves";
  EXPECT_TRUE(contains(received_texts(world, 300), R"({"t":"cmd","text":"guard"})"));
  EXPECT_TRUE(chat_line().empty());
}

TEST_F(FightBarWorld, AFoesNameTypedShortReachesTheWorldWrittenOut) {
  ASSERT_TRUE(enter()) << status_sentence();
  received_texts(world, 50);
  h::click(ui_id("play_chat_line"));
  ui->game_frames(2);
  h::type("attack LEAN");
  ui->game_frames(2);
  h::key(UI_KEY_ENTER);
  ASSERT_TRUE(ui->game_frames_until([] { return logged("Wren's firebolt scorches the Lean Wolf for 7."); }))
      << "the world took the name";
  EXPECT_TRUE(contains(received_texts(world, 300), R"({"t":"cmd","text":"attack lean wolf"})"));

  // On the next turn, Attack aims between the foes and a row answers it.
  ASSERT_TRUE(ui->game_frames_until([] { return my_turn() && battle().round == 2 && h::access_index("Attack") >= 0; }));
  ui->game_frames(10);
  h::click_named("Attack");
  ASSERT_TRUE(ui->game_frames_until([] { return chat_line() == "attack "; }));
  ASSERT_TRUE(ui->game_frames_until([] { return h::access_named("Grave Warden").role == ROLE_BUTTON; }));
  h::click_named("Grave Warden");
  ASSERT_TRUE(ui->game_frames_until([] { return logged("Wren smashes the Grave Warden for 24."); }));
  EXPECT_TRUE(contains(received_texts(world, 300), R"({"t":"cmd","text":"attack grave warden"})"));
}

}  // namespace
