// The chat line typed into from the gamepad through the on-screen
// keyboard, on the real toolkit and play screen: its quick phrases come as
// suggestion keys above the letters, and the one pressed is said.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "base/outbox.h"
#include "base/settings.h"
#include "menus/screen_keyboard.h"
#include "play/picture_modes.h"
#include "play/play_screen.h"
#include "session/session.h"
#include "ui/ui_input.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

std::vector<std::string> outbox() {
  std::vector<std::string> out;
  for (std::string text; pop_outbox(text);) out.push_back(text);
  return out;
}

class ChatKeyboard : public ::testing::Test {
 protected:
  h::UI_HARNESS ui{1280, 720};
  void SetUp() override {
    ASSERT_TRUE(ui.use_built_fonts());
    session().state = 3;
    session().chat_line_text.clear();
    set_picture_mode(1);
    set_text_view(false);
    outbox();
  }
  void TearDown() override {
    ui_stop_editing();
    frames(1);
    end_session("");
    session().chat_line_text.clear();
    set_screen_keyboard_rows(0, {});
    take_screen_keyboard_choice();
    outbox();
    reset_settings();
  }
  void frames(int n) {
    ui.frames(n, [] {
      play_screen();
      draw_screen_keyboard();
    });
  }
  // A pad button's bit pressed and let go, as the frame's gamepad step
  // hands it to the UI.
  void pad(uint32_t bit) {
    ui_push_gamepad(bit, 0, 0, 0);
    frames(1);
    ui_push_gamepad(0, 0, 0, 0);
    frames(2);
  }
};

TEST_F(ChatKeyboard, AQuickPhraseIsSaidFromThePad) {
  frames(2);
  const UI_ID line = ui_id("play_chat_line");
  // The pad's chat button, as a player without a pointer opens the line;
  // an unseen focus would send A to the topmost HUD buttons instead.
  pad(0x800);
  ASSERT_TRUE(ui_editing(line));
  frames(1);
  const std::vector<std::vector<SCREEN_KEY>> keys = build_screen_keys();
  ASSERT_EQ(keys.size(), 7u) << "the channel and four phrases, then five more, above the letters";
  EXPECT_EQ(keys[0][0].label, "To: Command");
  EXPECT_EQ(keys[1][0].label, "Help!");
  EXPECT_EQ(keys[1][0].value, 4);
  EXPECT_EQ(keys[6][3].label, "Send");
  pad(1u << 0);  // Up to the digits
  pad(1u << 0);  // and to the second row of phrases
  EXPECT_EQ(screen_keyboard_state().row, 1);
  EXPECT_EQ(screen_keyboard_state().col, 0);
  pad(1u << 4);  // A on "Help!"
  frames(1);
  EXPECT_EQ(outbox(), std::vector<std::string>{"{\"t\":\"cmd\",\"text\":\"say Help!\"}"});
  EXPECT_FALSE(ui_editing(line)) << "a phrase said ends the typing";
  EXPECT_EQ(take_screen_keyboard_choice(), -1) << "the chat line took it";
}

}  // namespace
