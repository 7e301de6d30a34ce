// The character the world lets in is the one the player then meets: with
// the real session, the game's screens every frame and the scripted world
// on loopback, a plain login and one the world renames in its answer each
// get a sheet family naming that character, and the top bar, the unit
// card, the party and one's own profile show it.
#include <gtest/gtest.h>

#include <string>

#include "../support/game_world_test.h"
#include "menus/menu_windows.h"
#include "menus/profiles.h"
#include "session/sheet.h"
#include "ui/ui_frame.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

bool shows(UI_ID id, const std::string& name) {
  for (const ELEMENT* t : h::texts_below(id))
    if (t->text == name) return true;
  return false;
}

class EnteredName : public GAME_WORLD_TEST {
 protected:
  void TearDown() override {
    set_menu_open(0);
    close_profile();
    GAME_WORLD_TEST::TearDown();
  }
};

TEST_F(EnteredName, TheSheetTheBarsThePartyAndTheProfileNameTheCharacterLetIn) {
  struct CASE {
    const char* login;
    const char* password;
    const char* name;  // as the world's answer names the character
  } cases[] = {
      {"Wren", "wren", "Wren"},
      {"Aldric", "moss\"and\\oak", "Aldric of Greenwood"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.login);
    end_session("");
    set_menu_open(0);
    close_profile();
    ui->game_frames(2);
    set_world(("ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws").c_str(), c.login);
    enter_world(c.login, c.password);
    ASSERT_TRUE(ui->game_frames_until([] { return session_state() == 3 && current_party().size() == 3; }));
    ui->game_frames(3);
    EXPECT_EQ(character_name(), c.name);
    EXPECT_EQ(player_stats().name, c.name);
    EXPECT_EQ(current_party()[0].name, c.name) << "the party's leader";
    EXPECT_EQ(current_party()[1].owner, c.name) << "the companion's owner";
    EXPECT_TRUE(shows(ui_id("top_bar"), c.name));
    EXPECT_TRUE(shows(ui_id("hud_unit"), c.name));

    set_menu_open(1);
    ui->game_frames(3);
    EXPECT_EQ(h::access_with_id(ui_id_indexed("party_plate", 0)).name, c.name);
    set_menu_open(0);

    // One's own profile, asked for by the name the bars show.
    push_ui_action(std::string("profile:") + c.name);
    ASSERT_TRUE(ui->game_frames_until([] { return profile_is_open(); }));
    EXPECT_TRUE(current_profile().own);
    EXPECT_EQ(current_profile().name, c.name);
  }
}

}  // namespace
