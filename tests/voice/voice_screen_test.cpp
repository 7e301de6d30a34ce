// The Voice screen and the floating talk button through the UI toolkit, with
// the real outbox and speech client: the buttons by their accessible names,
// the command line, the explanation once per press, the floating corner.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "base/outbox.h"
#include "base/settings.h"
#include "fight/battle.h"
#include "menus/menu_windows.h"
#include "play/picture_modes.h"
#include "voice/narrator.h"
#include "voice/speech_client.h"
#include "voice/speech_messages.h"
#include "voice/voice_screen.h"
#include "voice_fixtures.h"

namespace y3d {
namespace {

namespace h = y3d::harness;
using test::answered;
using test::outbox;
using test::parse;

constexpr const char* explanation =
    "Speaking commands needs Windows' speech recognition or the Android app. You can still type them.";


class VoiceScreen : public ::testing::Test {
 protected:
  h::UI_HARNESS* ui = nullptr;
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // the disk driver of the engine's tests stays
    ui = new h::UI_HARNESS(1280, 720);
    ASSERT_TRUE(ui->use_built_fonts());
    reset_voice();
    reset_speech();
    reset_battle();  // a fight an earlier test of the process left would show
    set_voice_last_said("");
    voice_typed_line().clear();
    set_menu_open(0);
    set_voice_full(true);
    on_tts_message(parse("{\"t\":\"tts_info\",\"on\":true}"));
    answered();
    outbox();
  }
  void TearDown() override {
    stop_speech();
    answered();
    set_menu_open(0);
    outbox();
    delete ui;
    reset_settings();
  }
  // Both, as the play screen draws them.
  void frames(int n = 1) {
    ui->frames(n, [] {
      draw_voice_screen();
      draw_talk_button();
    });
  }
  void type_line(const char* text) {
    h::click_named("Or type a command");
    frames(2);
    h::type(text);
    frames(2);
  }
};

TEST_F(VoiceScreen, ItsButtonsByName) {
  frames(2);
  ASSERT_GT(ui_access_count(), 0);
  EXPECT_EQ(ui_access_item(0).name, "Voice");
  EXPECT_EQ(ui_access_item(0).role, ROLE_WINDOW);
  for (const char* name : {"Main menu", "Leave Full-screen Voice", "Turn the voice off", "Read the last line again (R)",
                           "Stop reading", "Skip to the next line (N)", "Hold to talk, or tap", "Go"})
    EXPECT_EQ(h::access_named(name).role, ROLE_BUTTON) << name;
  EXPECT_EQ(h::access_named("Or type a command").role, ROLE_TEXT_BOX);
  EXPECT_TRUE(h::heard_anywhere("Full-screen Voice is on. Everything the world says is read to you."));
  EXPECT_TRUE(h::heard_anywhere("Speaking commands needs Windows' speech recognition or the Android app; type them "
                                "below."));
  EXPECT_LT(h::access_index("Hold to talk, or tap to say one thing (the ` key)"), 0) << "no floating button";
  EXPECT_LT(h::access_index("The fight from above"), 0) << "no fight";

  voice_hear_message(parse(R"({"t":"ask","text":"Open it","yes":"open gate"})"));
  answered();
  set_voice_last_said("The gate creaks open.");
  frames(2);
  EXPECT_TRUE(h::heard_anywhere("The gate creaks open."));
  EXPECT_TRUE(h::heard_anywhere("A question waits: say or type yes or no."));
  EXPECT_FALSE(h::heard_anywhere("Full-screen Voice is on. Everything the world says is read to you."));

  // The menu button opens the game menu, which asks for the party.
  h::click_named("Main menu");
  frames(2);
  EXPECT_TRUE(menu_is_open());
  EXPECT_EQ(outbox(), std::vector<std::string>{"{\"t\":\"party_view\"}"});

  // A click shows in the frame after it.
  h::click_named("Leave Full-screen Voice");
  frames(2);
  EXPECT_FALSE(voice_full_on());
  EXPECT_TRUE(voice_mode_on());
  frames(1);
  EXPECT_LT(h::access_index("Voice"), 0);
  EXPECT_GE(h::access_index("Hold to talk, or tap to say one thing (the ` key)"), 0) << "the floating button now";

  set_voice_full(true);
  frames(2);
  h::click_named("Turn the voice off");
  frames(2);
  EXPECT_FALSE(voice_full_on());
  EXPECT_FALSE(voice_mode_on());
  EXPECT_GE(h::access_index("Go"), 0) << "the rest of the screen in that frame";
  frames(1);
  EXPECT_EQ(ui_access_count(), 0) << "neither screen nor floating button";
}

TEST_F(VoiceScreen, TheCommandLine) {
  frames(2);
  // typed, then how it is submitted, what reaches the world, what stays typed
  const struct {
    const char* typed;
    bool by_enter;
    std::vector<std::string> sent;
    const char* left;
  } cases[] = {
      {"stop", true, {}, ""},
      {"  look   around ", false, {"{\"t\":\"cmd\",\"text\":\"look around\"}"}, ""},
      {"look", true, {"{\"t\":\"cmd\",\"text\":\"look\"}"}, ""},
      {"   ", true, {}, "   "},
  };
  for (const auto& c : cases) {
    voice_typed_line().clear();
    type_line(c.typed);
    ASSERT_EQ(voice_typed_line(), c.typed);
    if (c.by_enter)
      h::key(UI_KEY_ENTER);
    else
      h::click_named("Go");
    frames(2);
    EXPECT_EQ(outbox(), c.sent) << c.typed;
    EXPECT_EQ(voice_typed_line(), c.left) << c.typed;
  }
  // "stop" was voice mode's own: the reading stopped and nothing left.
  say_now("One. Two. Three. Four. Five.", false);
  answered();
  voice_typed_line().clear();
  type_line("stop");
  h::key(UI_KEY_ENTER);
  frames(2);
  EXPECT_FALSE(tts_speaking());
  EXPECT_TRUE(outbox().empty());
}

TEST_F(VoiceScreen, HoldingATalkButtonExplainsOncePerPress) {
  for (bool full : {true, false}) {
    set_voice_mode(true);
    set_voice_full(full);
    const char* name = full ? "Hold to talk, or tap" : "Hold to talk, or tap to say one thing (the ` key)";
    frames(2);
    const h::RECT r = h::access_rect(name);
    ASSERT_GT(r.w, 0) << name;
    for (int press = 0; press < 2; press++) {
      h::move(r.cx(), r.cy());
      h::press(r.cx(), r.cy());
      frames(6);
      EXPECT_EQ(answered(), explanation) << name << " press " << press;
      h::release(r.cx(), r.cy());
      frames(2);
      EXPECT_EQ(answered(), "") << name;
      stop_speech();
    }
  }
}

TEST_F(VoiceScreen, TheFloatingButtonsCorner) {
  set_voice_full(false);
  // voice_hand, then which side the button keeps 14 units from
  for (const char* hand : {"right", "left", "both"}) {
    set_setting_text("voice_hand", hand);
    frames(2);
    const h::RECT r = h::rect(ui_id("voice_float"));
    EXPECT_FLOAT_EQ(r.w, 60);
    if (std::string(hand) == "left")
      EXPECT_FLOAT_EQ(r.x, 14) << hand;
    else
      EXPECT_FLOAT_EQ(r.x + r.w, 1280 - 14) << hand;
    EXPECT_FLOAT_EQ(r.y + r.h, 720 - 100) << hand;
  }
  set_voice_mode(false);
  frames(2);
  EXPECT_FALSE(h::shown(ui_id("voice_float")));
}

}  // namespace
}  // namespace y3d
