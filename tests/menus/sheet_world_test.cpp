// The sheet pages against the scripted world over loopback, driven as a
// player drives them with the game's screens every frame: "Items" asks the
// world for the sheet and its things show; a thing's Look, an attribute's
// "+", a slot's thing and a companion's stance reach the world as the
// world's own commands, and the world's answers show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../session/world_peer.h"
#include "../ui/ui_harness.h"
#include "base/settings.h"
#include "menus/menu_windows.h"
#include "session/session.h"
#include "session/sheet.h"
#include "ui/chrome.h"
#include "ui/lists.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

bool contains(const std::vector<std::string>& texts, const std::string& text) {
  for (const std::string& t : texts)
    if (t == text) return true;
  return false;
}

std::string cmd(const std::string& text) { return "{\"t\":\"cmd\",\"text\":\"" + text + "\"}"; }

class SheetWorld : public ::testing::Test {
 protected:
  static WORLD_PEER world;
  h::GAME_HARNESS* ui = nullptr;

  static void SetUpTestSuite() { world = start_world(); }
  static void TearDownTestSuite() { stop_world(world); }
  void SetUp() override {
    ASSERT_GT(world.port, 0) << "the scripted world did not start";
    end_session("");
    reset_settings();
    set_menu_open(0);
    menu_state() = MENU_STATE();
    ui = new h::GAME_HARNESS(1600, 1000);
    received_texts(world, 50);
  }
  void TearDown() override {
    end_session("");
    set_menu_open(0);
    menu_state() = MENU_STATE();
    delete ui;
    reset_settings();
  }
  void enter() {
    const std::string address = "ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws";
    set_world(address.c_str(), "Wren");
    ui->game_frames(3);
    h::click_named("Your password");
    ui->game_frames(2);
    h::type("wren");
    h::key(UI_KEY_ENTER);
    ASSERT_TRUE(ui->game_frames_until([] { return session_state() == 3 && h::access_index("Main menu") >= 0; }));
    received_texts(world, 200);
  }
  void click(UI_ID id, int frames = 3) {
    h::click(id);
    ui->game_frames(frames);
  }
  void click(const char* name, int frames = 3) {
    h::click_named(name);
    ui->game_frames(frames);
  }
  // The world's record of texts, until it is quiet a while.
  std::vector<std::string> heard_by_world() { return received_texts(world, 400); }
};

WORLD_PEER SheetWorld::world;

TEST_F(SheetWorld, ItemsAsksForTheSheetAndALookReachesTheWorld) {
  enter();
  click("Main menu");
  ASSERT_TRUE(menu_is_open());
  click("Items");
  ASSERT_TRUE(ui->game_frames_until([] { return h::access_index("Red apple") >= 0; }))
      << "the world's sheet shows its things";
  EXPECT_TRUE(contains(heard_by_world(), "{\"t\":\"sheet\"}"));
  EXPECT_GE(h::access_index("Wild berries"), 0);
  EXPECT_LT(h::access_index("Leather cap"), 0) << "worn, so not in the bag";

  click("Red apple");
  ASSERT_GE(h::access_index("Eat"), 0);
  click("Look");
  EXPECT_TRUE(contains(heard_by_world(), cmd("look Red apple")));
  EXPECT_TRUE(menu_state().bag_selection.empty()) << "a sent command closes the thing's menu";
}

TEST_F(SheetWorld, EquipmentStatsAndHiredHelpSendTheWorldsCommands) {
  enter();
  click("Main menu");
  click("Equipment");
  ASSERT_TRUE(ui->game_frames_until([] { return h::heard_anywhere("Iron helm instead of Leather cap"); }));
  // The weapon slot is chosen at first: the short sword fits it.
  click("Short sword");
  EXPECT_TRUE(contains(heard_by_world(), cmd("equipat weapon Short sword")));
  click(ui_id("advice_all"));
  EXPECT_TRUE(contains(heard_by_world(), cmd("recommend equip")));

  click("Skills & stats");
  ASSERT_TRUE(ui->game_frames_until([] { return h::heard_anywhere("2 points to place: press + beside an attribute "
                                                                    "for one, or All for every one."); }));
  click(ui_part_id(ui_id_indexed("attribute", 0), PART_SALT_A));
  EXPECT_TRUE(contains(heard_by_world(), cmd("assign str 1")));

  click("Hired help");
  ASSERT_TRUE(ui->game_frames_until([] { return h::heard_anywhere("3 on your roster"); }));
  EXPECT_TRUE(h::heard_anywhere("Waiting at the tavern"));
  click(ui_id_indexed("hire_stance", 0));
  const std::vector<std::string> heard = heard_by_world();
  EXPECT_TRUE(contains(heard, cmd("stance Brann aggressive")));
  EXPECT_TRUE(contains(heard, cmd("hires")));
}

}  // namespace
