// The side column against the scripted world through the real session, as
// a new user meets it on a wide window: the entry room's card with its
// long words folded, the Here card's rows sending a look the world answers,
// and a card floated, dragged, and found where it was after a restart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/game_world_test.h"
#include "../ui/ui_harness.h"
#include "base/settings.h"
#include "session/session.h"
#include "session/sheet.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

class SideColumnWorld : public GAME_WORLD_TEST {
 protected:
  bool shows_text(const std::string& text) {
    for (const ELEMENT* e : h::UI_HARNESS::texts())
      if (e->text == text) return true;
    return false;
  }
  std::vector<std::string> texts_under(const char* name) {
    std::vector<std::string> out;
    for (const ELEMENT* e : h::texts_below(ui_id(name))) out.push_back(e->text);
    return out;
  }
  void press(UI_ID id) {
    ui->game_frames(2);
    h::click(id);
    ui->game_frames(3);
  }
};


TEST_F(SideColumnWorld, TheEntryRoomHereRowsAndAFloatedCardKeptOverARestart) {
  set_world(("ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws?rooms=on&far=none").c_str(), "Wren");
  enter_world("Wren", "wren");
  ASSERT_TRUE(ui->game_frames_until([] { return session_state() == 3 && current_room().valid; }))
      << "in the world's first room";
  ui->game_frames(3);
  ASSERT_TRUE(h::shown(ui_id("hud_side"))) << "a wide window keeps the column";
  EXPECT_TRUE(shows_text(current_room().name));
  // The world's words run past 160 bytes: a teaser and a button to read on.
  ASSERT_GT(current_room().desc.size(), 160u);
  const std::vector<std::string> folded = texts_under("hud_room_words");
  ASSERT_EQ(folded.size(), 1u);
  EXPECT_LE(folded[0].size(), 160u + 4);
  EXPECT_EQ(folded[0].substr(folded[0].size() - 4), " \xE2\x80\xA6");
  press(ui_id("hud_room_words"));
  EXPECT_EQ(texts_under("hud_room_words"), (std::vector<std::string>{current_room().desc, "less"}));

  // Every thing and person of the room, in the world's order.
  std::vector<std::string> want;
  for (const THING& t : current_room().things) want.push_back(t.name);
  for (const std::string& p : current_room().people) want.push_back(p);
  ASSERT_GE(current_room().people.size(), 1u);
  EXPECT_EQ(texts_under("hud_here_list"), want);
  const std::string person = current_room().people[0];
  press(ui_id_indexed("hud_here_person", 0));
  bool looked = false;
  for (const std::string& t : received_texts(world, 500))
    looked |= t == "{\"t\":\"cmd\",\"text\":\"look " + person + "\"}";
  EXPECT_TRUE(looked) << "the world hears the look";

  // The Here card goes into a window, is dragged, and after a restart (the
  // settings written and read back) stands where it was left.
  press(ui_id("hud_float_button_here"));
  ASSERT_NE(h::element(ui_id("hud_float_window_here")), nullptr);
  const h::RECT bar = h::rect(ui_id("hud_float_bar_here"));
  h::move(bar.x + 10, bar.cy());
  h::press(bar.x + 10, bar.cy());
  ui->game_frames(2);
  h::move(200, 300);
  ui->game_frames(2);
  h::release(200, 300);
  ui->game_frames(2);
  const h::RECT dropped = h::rect(ui_id("hud_float_window_here"));
  EXPECT_EQ(dropped.x, 190);
  const std::string saved = write_settings();
  reset_settings();
  ui->game_frames(2);
  EXPECT_EQ(h::element(ui_id("hud_float_window_here")), nullptr);
  read_settings(saved);
  ui->game_frames(2);
  const h::RECT again = h::rect(ui_id("hud_float_window_here"));
  EXPECT_EQ(again.x, dropped.x);
  EXPECT_EQ(again.y, dropped.y);
  EXPECT_EQ(texts_under("hud_here_list"), want) << "the card fills its window";
}

}  // namespace
