// The text view and the chat against the scripted world, with the game's
// screens every frame: a click on an exit word puts the walk on the wire
// and the world's answer brings the next room's lines; an exit button
// walks too; the strip sends on the chosen channel and the world's echo
// is filed under its tab.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/game_world_test.h"
#include "../ui/ui_harness.h"
#include "base/settings.h"
#include "play/chat_tabs.h"
#include "play/picture_modes.h"
#include "session/session.h"
#include "session/sheet.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

bool contains(const std::vector<std::string>& texts, const std::string& text) {
  for (const std::string& t : texts)
    if (t == text) return true;
  return false;
}

bool logged(const std::string& text, const std::string& kind) {
  for (const LOG_LINE& line : session().log)
    if (line.text == text && line.kind == kind) return true;
  return false;
}

class TextWorld : public GAME_WORLD_TEST {
 protected:
  bool enter(bool text_view, int picture) {
    set_picture_mode(picture);
    set_text_view(text_view);
    const std::string address = "ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws?rooms=on";
    set_world(address.c_str(), "Wren");
    start_connecting("wren");
    return ui->game_frames_until([] { return session_state() == 3 && logged("Exits: gate, south, north (a narrow path), up.", "room_exits"); });
  }
};


TEST_F(TextWorld, AnExitWordWalksAndTheNextRoomFollows) {
  ASSERT_TRUE(enter(true, 1)) << status_sentence();
  ASSERT_TRUE(ui->game_frames_until([] { return h::access_index("north") >= 0; }));
  received_texts(world, 50);
  h::click_named("north");
  ASSERT_TRUE(ui->game_frames_until([] { return logged("Birch Grove", "room_title"); }))
      << "the world's answer brings the next room";
  EXPECT_TRUE(contains(received_texts(world, 300), R"({"t":"cmd","text":"go north"})"));
  EXPECT_EQ(current_room().name, "Birch Grove");
  // The exit row's own button (the compass beside the pane has a seal of
  // that name too, which says "go south").
  const UI_ID exit_button = ui_id_indexed("text_exit", 0);
  ASSERT_TRUE(ui->game_frames_until([&] { return h::access_with_id(exit_button).name == "Go south"; }))
      << "the ways out follow the room";
  h::click(exit_button);
  ASSERT_TRUE(ui->game_frames_until([] { return current_room().name == "Mossy Clearing"; }));
  EXPECT_TRUE(contains(received_texts(world, 300), R"({"t":"cmd","text":"south"})"));
  // A thing and a person are words too.
  ASSERT_TRUE(ui->game_frames_until([] { return h::access_index("Old well") >= 0; }));
  // The story's word is the first of that name; the side panel's Here row
  // comes after it.
  int word = 0;
  while (ui_access_item(word).name != "Old well") word++;
  const ACCESS_ITEM& item = ui_access_item(word);
  h::click_at(item.rect[0] + item.rect[2] / 2, item.rect[1] + item.rect[3] / 2);
  ASSERT_TRUE(ui->game_frames_until([] { return logged("You walk over to Old well.", "move"); }));
}

TEST_F(TextWorld, TheStripSendsOnItsChannelAndTheEchoIsFiled) {
  ASSERT_TRUE(set_setting_text("chat_channel", "global"));
  ASSERT_TRUE(set_setting_text("chat_tab", "say"));
  ASSERT_TRUE(enter(false, 1)) << status_sentence();
  ASSERT_TRUE(ui->game_frames_until([] { return h::access_index("Global \xE2\x96\xB4") >= 0 || h::access_index("Who hears what you type") >= 0; }));
  received_texts(world, 50);
  h::click(ui_id("play_chat_line"));
  ui->game_frames(2);
  h::type("anyone selling hides?");
  ui->game_frames(2);
  h::key(UI_KEY_ENTER);
  ASSERT_TRUE(ui->game_frames_until([] { return logged("[Global] Wren: anyone selling hides?", "chat"); }));
  EXPECT_TRUE(contains(received_texts(world, 300), R"({"t":"cmd","text":"chat anyone selling hides?"})"));
  EXPECT_TRUE(chat_marks().unread[2]) << "the World tab is marked while Say is shown";
  ui->game_frames(2);
  EXPECT_FALSE(h::heard_anywhere("[Global] Wren: anyone selling hides?")) << "Say shows no World line";
}

}  // namespace
