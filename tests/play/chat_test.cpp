// The chat on the real toolkit without a world: which tab each line is
// filed under and the marks it leaves, what a typed line becomes on each
// channel, submitting from the strip, the panel and the text pane, the
// typing-in of the fight bar's texts against a moved clock, and the strip's
// size and menus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "base/outbox.h"
#include "base/settings.h"
#include "fight/fight_bar.h"
#include "play/chat_line.h"
#include "play/chat_tabs.h"
#include "play/picture_modes.h"
#include "play/play_screen.h"
#include "session/session.h"
#include "session/text_log.h"
#include "ui/ui_input.h"
#include "ui/widgets.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

// Runs the chat's rules and its drawn forms, and judges them mostly by the JSON commands they
// leave in the outbox. This helper empties the outbox as it reads, so each check sees what was
// queued since the last one. Settings, chat marks, session and outbox are shared by the whole
// process, so the base fixture clears them around each test. Two fixtures build on it: one drives
// the typing-in by handing update_chat_line() chosen times, the other draws the play screen and
// sends it clicks and keys.
std::vector<std::string> outbox() {
  std::vector<std::string> out;
  for (std::string text; pop_outbox(text);) out.push_back(text);
  return out;
}
std::string cmd(const std::string& text) { return "{\"t\":\"cmd\",\"text\":\"" + json_escape(text) + "\"}"; }

// chat_marks() hands out a reference, so this changes the state that the chat itself reads.
void clear_marks() {
  CHAT_MARKS& m = chat_marks();
  for (bool& u : m.unread) u = false;
  m.tab_menu_open = m.channel_menu_open = false;
  m.whisper_target.clear();
}

class Chat : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_settings();
    clear_marks();
    clear_log();
    session().chat_line_text.clear();
    outbox();
    int32_t kind;
    // Fight bar events left in the queue by an earlier test are dropped, or the next
    // update_chat_line() could start typing them.
    for (std::string t; pop_fight_bar_event(kind, t);) {
    }
  }
  void TearDown() override {
    end_session("");
    session().chat_line_text.clear();
    clear_marks();
    outbox();
    reset_settings();
  }
};

// The kind decides first and must match whole: "battle" goes to 5 but "battle|crit|fire" to 4, the
// tab for the rest. Wording counts for say and emote lines, where a whisper or a tell goes to 3;
// the same words under "chat" stay in 2. Case matters: "You tell Ann the news" is a tell, "you
// tell Ann" is not. -1 means the line has no tab of its own.
TEST_F(Chat, EachLineHasItsTab) {
  const struct {
    const char* kind;
    const char* text;
    int tab;
  } cases[] = {
      {"battle", "Wren hits the boar.", 5},
      {"battle|crit|fire", "Wren burns the boar.", 4},
      {"chat", "Ann whispers: not a whisper here", 2},
      {"say", "Tobin says: hello", 1},
      {"say", "Ann whispers: meet me", 3},
      {"say", "You whisper to Ann: meet me", 3},
      {"emote", "You tell Ann the news", 3},
      {"say", "Ann tells you: come", 3},
      {"emote", "Tobin waves.", 1},
      {"say", "you tell Ann", 1},
      {"room_exits", "Exits: north.", -1},
      {"room", "A clearing.", -1},
      {"room_title", "Clearing", -1},
      {"room_things", "In sight: log.", -1},
      {"room_people", "Here: Tobin.", -1},
      {"echo", "You: look", -1},
      {"move", "Tobin leaves north.", 4},
      {"story", "Long ago...", 4},
      {"error", "You cannot.", 4},
      {"", "Nothing.", 4},
      {"battle_turn", "Your turn", 4},
  };
  for (const auto& c : cases) EXPECT_EQ(chat_tab_of_line(c.kind, c.text), c.tab) << c.kind << " / " << c.text;
}

TEST_F(Chat, UnreadMarksAndWhatEachTabShows) {
  // tab chosen, line kind and text, the marks after it (All..Combat), shown
  const struct {
    const char* tab;
    const char* kind;
    const char* text;
    // One digit for each tab by its number, so "001000" marks tab 2. A line marks its own tab
    // unless that tab is the chosen one; with All chosen the mark is still set. A line without a
    // tab marks nothing and shows under All alone.
    const char* marks;
    bool shown;
  } cases[] = {
      {"all", "chat", "Ann: hi", "001000", true},
      {"all", "room_exits", "Exits: north.", "000000", true},
      {"say", "chat", "Ann: hi", "001000", false},
      {"say", "say", "Tobin says: hi", "000000", true},
      {"say", "room_exits", "Exits: north.", "000000", false},
      {"combat", "battle", "Wren hits.", "000000", true},
      {"combat", "", "Saved.", "000010", false},
      {"whispers", "say", "Ann whispers: psst", "000000", true},
      {"system", "say", "Ann whispers: psst", "000100", false},
      {"nonsense", "chat", "Ann: hi", "001000", true},
  };
  for (const auto& c : cases) {
    clear_marks();
    // The tab must be chosen before the line is added, because the mark is set at that moment.
    ASSERT_TRUE(set_setting_text("chat_tab", c.tab));
    add_log_line(c.text, 0xFFFFFF, c.kind, nullptr);
    std::string marks;
    for (bool u : chat_marks().unread) marks += u ? '1' : '0';
    EXPECT_EQ(marks, c.marks) << c.tab << " " << c.kind;
    EXPECT_EQ(chat_line_shown(c.kind, c.text), c.shown) << c.tab << " " << c.kind;
  }
  // The setting accepts an unknown name; it is the reading of it that falls back to the first tab
  // or channel.
  ASSERT_TRUE(set_setting_text("chat_tab", "nonsense"));
  EXPECT_EQ(current_chat_tab(), 0);
  ASSERT_TRUE(set_setting_text("chat_channel", "shout"));
  EXPECT_EQ(current_chat_channel(), 0);
}

// A slash bypasses the channel and drops the blanks after it, so "/look" works on whisper without
// a target. Without a slash the line keeps its own blanks, as " spaced " does. An empty result
// means there is nothing to send: a bare slash, or a whisper whose target is empty or blank. Of
// the target's blanks the leading ones go and a trailing one stays, hence the two spaces in
// "whisper Ann  hi".
TEST_F(Chat, WhatATypedLineBecomes) {
  const struct {
    const char* channel;
    const char* target;
    const char* line;
    const char* command;
  } cases[] = {
      {"cmd", "", "look", "look"},
      {"say", "", "hello there", "say hello there"},
      {"party", "", "hi", "pc hi"},
      {"raid", "", "hi", "rc hi"},
      {"faction", "", "hi", "fc hi"},
      {"zone", "", "hi", "zonechat hi"},
      {"global", "", "hi", "chat hi"},
      {"emote", "", "waves", "emote waves"},
      {"say", "", "/  look north", "look north"},
      {"whisper", "Ann", "/look", "look"},
      {"party", "", "/", ""},
      {"say", "", "/   ", ""},
      {"whisper", "  Ann ", "hi", "whisper Ann  hi"},
      {"whisper", "", "hi", ""},
      {"whisper", "   ", "hi", ""},
      {"say", "", " spaced ", "say  spaced "},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(set_setting_text("chat_channel", c.channel));
    chat_marks().whisper_target = c.target;
    EXPECT_EQ(chat_command_for(c.line), c.command) << c.channel << " '" << c.line << "'";
  }
  // The result tells whether a menu was open to be closed.
  EXPECT_FALSE(close_chat_menus());
  chat_marks().channel_menu_open = true;
  EXPECT_TRUE(close_chat_menus());
  EXPECT_FALSE(chat_marks().channel_menu_open);
  EXPECT_FALSE(chat_marks().tab_menu_open);
}


// The chat line's typing-in, frame by frame at chosen frame times, with
// the line's own field declared as the text pane declares it.
class TypeIn : public Chat {
 protected:
  h::UI_HARNESS ui{1280, 720};
  void SetUp() override {
    Chat::SetUp();
    ASSERT_TRUE(ui.use_built_fonts());
  }
  // Runs one frame at the given time, first the typing and then the field, so the field is
  // declared with the text of this moment. The result refers to the live line, so a later call
  // changes what an earlier result shows.
  const std::string& at(double now) {
    ui.frame([now] {
      update_chat_line(now);
      text_field(ui_id("play_chat_line"), session().chat_line_text, "", 240);
    });
    return session().chat_line_text;
  }
};

TEST_F(TypeIn, PaceByLength) {
  // text length, seconds a character, characters shown after steps
  const struct {
    size_t length;
    double per;
  } cases[] = {{10, 0.028}, {100, 0.008}, {30, 0.02}};
  double t = 10;
  for (const auto& c : cases) {
    const std::string text(c.length, 'a');
    post_fight_bar_event(1, text);
    // The typing is timed from the frame that takes the event, so this call sets the zero for the
    // steps below.
    at(t);
    EXPECT_EQ(at(t + 0.5 * c.per).size(), 0u) << c.length;
    // Sampled halfway between two letters, so rounding in the times cannot tip the count: with 10
    // characters and k = 2, t + 0.07 s lies between the second letter at 0.056 and the third at
    // 0.084.
    for (size_t k : {size_t(1), size_t(2), c.length / 2, c.length - 1})
      EXPECT_EQ(at(t + (k + 0.5) * c.per).size(), k) << c.length << " at " << k;
    EXPECT_FALSE(ui_editing(ui_id("play_chat_line")));
    EXPECT_EQ(at(t + c.length * c.per + 0.001), text);
    EXPECT_TRUE(ui_editing(ui_id("play_chat_line"))) << "a wide view lets the player finish the line";
    EXPECT_EQ(at(t + 50), text) << "typing ended with the text complete";
    EXPECT_TRUE(outbox().empty()) << "kind 1 never sends";
    ui_stop_editing();
    // The next text is made of the same letter, so what is left here would count as its matching
    // start and be kept.
    session().chat_line_text.clear();
    t += 100;
  }
}

TEST_F(TypeIn, KeepsAMatchingStartAndGrowsByWholeCharacters) {
  session().chat_line_text = "at";
  post_fight_bar_event(1, "attack ");
  EXPECT_EQ(at(5), "at") << "the two letters stay";
  EXPECT_EQ(at(5 + 1.5 * 0.028), "att") << "typing goes on from the third";
  EXPECT_EQ(at(6), "attack ");
  ui_stop_editing();
  session().chat_line_text = "xy";
  post_fight_bar_event(1, "attack ");
  EXPECT_EQ(at(20), "") << "anything else is emptied first";
  session().chat_line_text.clear();
  // Five two-byte letters: the line never ends inside one.
  const std::string word = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
  post_fight_bar_event(1, word);
  at(40);
  // Samples halfway through each step; an odd size would mean that one of the two-byte letters was
  // cut.
  for (int step = 0; step < 12; step++) {
    const std::string& line = at(40 + (step + 0.5) * 0.028);
    EXPECT_EQ(line.size() % 2, 0u) << "step " << step;
    EXPECT_EQ(line, word.substr(0, line.size()));
  }
  EXPECT_EQ(at(41), word);
}

// Goes through the four kinds of event: 0 types a text and sends it, 1 types it and leaves it in
// the line, 2 takes it back, and 3 writes to the log.
TEST_F(TypeIn, SendsAfterTheLastLetterTakesBackAndFinishesTheFirst) {
  ASSERT_TRUE(set_setting_text("chat_channel", "say"));
  post_fight_bar_event(0, "look");
  at(1);
  // The fourth letter is due at 4 * 0.028 = 0.112 s, so this looks 0.13 s after it, just short of
  // the sending.
  EXPECT_EQ(at(1 + 4 * 0.028 + 0.13), "look");
  EXPECT_TRUE(outbox().empty()) << "not before 0.14 s after the last letter";
  EXPECT_EQ(at(1 + 4 * 0.028 + 0.15), "");
  EXPECT_EQ(outbox(), std::vector<std::string>{cmd("look")}) << "sent as typed, no channel prefix";

  // A second kind 0 sends the first at once, then types the second.
  post_fight_bar_event(0, "look");
  at(10);
  at(10 + 1.5 * 0.028);
  post_fight_bar_event(0, "north");
  // One letter of "look" was showing, yet the whole command goes out; "north" is timed from this
  // frame, so 2.5 steps later "no" stands.
  EXPECT_EQ(at(10 + 2 * 0.028), "");
  EXPECT_EQ(outbox(), std::vector<std::string>{cmd("look")});
  EXPECT_EQ(at(10 + 2 * 0.028 + 2.5 * 0.028), "no");
  at(11);
  EXPECT_EQ(outbox(), std::vector<std::string>{cmd("north")});

  // Take-back of a half-typed aim empties the line and stops the typing.
  post_fight_bar_event(1, "attack ");
  at(20);
  EXPECT_EQ(at(20 + 3.5 * 0.028), "att");
  post_fight_bar_event(2, "attack ");
  EXPECT_EQ(at(20 + 4 * 0.028), "");
  EXPECT_EQ(at(25), "") << "nothing types on";
  // A take-back that no longer matches leaves the player's line alone.
  session().chat_line_text = "hello";
  post_fight_bar_event(2, "attack ");
  EXPECT_EQ(at(26), "hello");

  // Echo goes to the log as a line of no kind in the muted colour.
  post_fight_bar_event(3, "You aim at the boar.");
  at(30);
  ASSERT_FALSE(session().log.empty());
  EXPECT_EQ(session().log.back().text, "You aim at the boar.");
  EXPECT_EQ(session().log.back().kind, "");
  EXPECT_EQ(session().log.back().colour, 0xA9AE9Cu);
  EXPECT_TRUE(outbox().empty());
}

// The chat as the play screen shows it with a picture and no text view.
class ChatStrip : public Chat {
 protected:
  h::UI_HARNESS* ui = nullptr;
  void SetUp() override {
    Chat::SetUp();
    session().state = 3;
    set_picture_mode(1);
    set_text_view(false);
    use(1280, 720);
  }
  void TearDown() override {
    delete ui;
    Chat::TearDown();
  }
  // Replaces the harness to change the window size. The old one is deleted before the new one is
  // made, so two never exist together, and TearDown() deletes the last.
  void use(int w, int hgt) {
    delete ui;
    ui = new h::UI_HARNESS(w, hgt);
    ASSERT_TRUE(ui->use_built_fonts());
    session().state = 3;
    set_picture_mode(picture_mode());
  }
  void frames(int n = 2) { ui->frames(n, [] { play_screen(); }); }
  // Types into the entry and presses Enter.
  void enter_line(const char* entry_name, const char* text) {
    // Frames run before the click so that the entry has been laid out, and after each input so
    // that it is taken in before the next. The text is added to what the entry already holds.
    frames();
    h::click(ui_id(entry_name));
    frames();
    h::type(text);
    frames();
    h::key(UI_KEY_ENTER);
    frames();
  }
};

// The heights follow the view between the bars: 720 - 60 = 660, and 46% of that is 303.6; 400
// gives 156.4. They are held between 130 and 320, which the windows of 300 and 1400 reach. The
// width is 330, or 240 in the window of 600, and the side column makes no difference.
TEST_F(ChatStrip, SizeAndPlace) {
  // window width and height, the side column, the strip's rectangle
  const struct {
    int w, h;
    bool side;
    float sw, sh;
  } cases[] = {
      {1200, 720, true, 330, 303.6f}, {1200, 720, false, 330, 303.6f}, {900, 720, true, 330, 303.6f},
      {900, 720, false, 330, 303.6f}, {600, 720, true, 240, 303.6f},   {1200, 400, true, 330, 156.4f},
      {900, 300, false, 330, 130},    {1200, 1400, false, 330, 320},
  };
  for (const auto& c : cases) {
    use(c.w, c.h);
    set_setting_number("side_shown", c.side ? 1 : 0);
    frames();
    const h::RECT r = h::rect(ui_id("play_chat"));
    // The bottom bar takes 26; the strip ends 62 above it, at 632 in a window of 720.
    const float view_bottom = c.h - 26;
    EXPECT_NEAR(r.w, c.sw, 1) << c.w << "x" << c.h;
    EXPECT_NEAR(r.h, c.sh, 1) << c.w << "x" << c.h;
    EXPECT_NEAR(r.x, 8, 0.5f);
    EXPECT_NEAR(r.y + r.h, view_bottom - 62, 1) << c.w << "x" << c.h;
    EXPECT_EQ(h::access_named("What the world says").role, ROLE_WINDOW);
  }
}

TEST_F(ChatStrip, SendsOnTheChosenChannelAndThePanelAsTyped) {
  ASSERT_TRUE(set_setting_text("chat_channel", "say"));
  frames();
  EXPECT_TRUE(h::heard_anywhere("Say something to those nearby. Start with / for a command."))
      << "the strip shows the channel's own placeholder";
  enter_line("play_chat_line", "well met");
  EXPECT_EQ(outbox(), std::vector<std::string>{cmd("say well met")});
  EXPECT_EQ(session().chat_line_text, "");

  // No picture: the text pane's entry sends the same line as typed.
  set_picture_mode(0);
  // Picture mode 0 brings the text view up, although SetUp() had turned it off.
  ASSERT_TRUE(text_view_on());
  enter_line("play_chat_line", "well met");
  EXPECT_EQ(outbox(), std::vector<std::string>{cmd("well met")});
  EXPECT_GE(h::access_index("Type a command, or click something"), 0);

  // The panel, as the play screen declares it under the fight camera.
  auto panel = [] {
    open_chat_panel(ui_id("play_chat"));
    chat_panel_line("Tobin says: hi", 0xF1E4B4);
    // The entry returns true when Enter is pressed. The false sends the line as typed, so "say",
    // still the chosen channel, must not appear in the command.
    if (chat_panel_entry(ui_id("play_chat_line"), session().chat_line_text, "Enter: type a command or say something"))
      submit_chat_line(false);
    close_chat_panel();
  };
  ui->frames(2, panel);
  const h::RECT r = h::rect(ui_id("play_chat"));
  EXPECT_NEAR(r.x, 19, 0.5f);
  EXPECT_NEAR(r.w, 400, 0.5f);
  float ox = 0, oy = 0;
  ui_view_origin(&ox, &oy);
  EXPECT_NEAR(r.y + r.h, oy + ui_view_height() - 19, 0.5f);
  h::click(ui_id("play_chat_line"));
  ui->frames(2, panel);
  h::type("well met");
  ui->frames(2, panel);
  h::key(UI_KEY_ENTER);
  ui->frames(2, panel);
  EXPECT_EQ(outbox(), std::vector<std::string>{cmd("well met")});
}

TEST_F(ChatStrip, WhisperWantsItsToFieldAndABareSlashKeepsTheLine) {
  ASSERT_TRUE(set_setting_text("chat_channel", "whisper"));
  enter_line("play_chat_line", "meet me");
  EXPECT_TRUE(outbox().empty());
  EXPECT_EQ(session().chat_line_text, "meet me") << "the line stays";
  EXPECT_TRUE(ui_editing(ui_id("hud_chat_to"))) << "editing moved to the To field";
  // Typing goes to whichever field is in edit, so the name lands in the To field without a click.
  h::type("Ann");
  frames();
  EXPECT_EQ(chat_marks().whisper_target, "Ann");
  h::click(ui_id("play_chat_line"));
  frames();
  h::key(UI_KEY_ENTER);
  frames();
  EXPECT_EQ(outbox(), std::vector<std::string>{cmd("whisper Ann meet me")});

  // A bare "/" on Say gives no command: the entry stays in edit with it.
  ASSERT_TRUE(set_setting_text("chat_channel", "say"));
  enter_line("play_chat_line", "/");
  EXPECT_TRUE(outbox().empty());
  EXPECT_EQ(session().chat_line_text, "/");
  EXPECT_TRUE(ui_editing(ui_id("play_chat_line"))) << "editing does not silently end";
  // The slash is still in the line, so this makes "/look", which goes out as "look" without the
  // channel's prefix.
  h::type("look");
  frames();
  h::key(UI_KEY_ENTER);
  frames();
  EXPECT_EQ(outbox(), std::vector<std::string>{cmd("look")});
}

TEST_F(ChatStrip, TabAndChannelMenus) {
  // Both lines arrive while All is chosen and showing them, yet tabs 2 and 1 are still marked when
  // the menu is open below.
  add_log_line("Ann: hello all", 0xF2A7FF, "chat", nullptr);
  add_log_line("Tobin says: hi", 0xF1E4B4, "say", nullptr);
  frames();
  EXPECT_TRUE(h::heard_anywhere("Ann: hello all"));
  h::click(ui_id("hud_chat_tab"));
  frames();
  ASSERT_GE(h::access_index("Which lines the chat shows"), 0);
  const h::RECT chip = h::rect(ui_id("hud_chat_tab"));
  const h::RECT menu = h::rect(ui_id("hud_chat_tab_menu"));
  EXPECT_NEAR(menu.x, chip.x, 0.5f);
  EXPECT_NEAR(menu.y, chip.y + chip.h + 4, 0.5f) << "the tab menu opens below its chip";
  EXPECT_TRUE(chat_marks().unread[2] && chat_marks().unread[1]);
  // The item's index is the tab's number, so 1 is Say.
  h::click(ui_id_indexed("hud_chat_tab_item", 1));
  frames();
  EXPECT_EQ(setting_text("chat_tab"), "say");
  EXPECT_FALSE(chat_marks().unread[1]) << "choosing a tab clears its mark";
  EXPECT_TRUE(chat_marks().unread[2]) << "and no other";
  EXPECT_FALSE(chat_marks().tab_menu_open);
  EXPECT_FALSE(h::heard_anywhere("Ann: hello all")) << "Say shows no World line";
  EXPECT_TRUE(h::heard_anywhere("Tobin says: hi"));

  h::click(ui_id("hud_chat_channel"));
  frames();
  const h::RECT channel_chip = h::rect(ui_id("hud_chat_channel"));
  const h::RECT channel_menu = h::rect(ui_id("hud_chat_channel_menu"));
  EXPECT_NEAR(channel_menu.y + channel_menu.h, channel_chip.y - 4, 0.5f) << "the channel menu opens above";
  h::click(ui_id_indexed("hud_chat_channel_item", 7));
  frames(3);
  EXPECT_EQ(setting_text("chat_channel"), "whisper");
  EXPECT_TRUE(ui_editing(ui_id("hud_chat_to"))) << "no target yet: the To field";
  // The same channel is picked again, now with a target, to show that the target decides which
  // field goes into edit.
  chat_marks().whisper_target = "Ann";
  h::click(ui_id("hud_chat_channel"));
  frames();
  h::click(ui_id_indexed("hud_chat_channel_item", 7));
  frames(3);
  EXPECT_TRUE(ui_editing(ui_id("play_chat_line"))) << "with a target: the entry";
  ui_stop_editing();
  h::click(ui_id("hud_chat_channel"));
  frames();
  EXPECT_TRUE(chat_marks().channel_menu_open);
  h::key(UI_KEY_ESCAPE);
  frames();
  EXPECT_FALSE(chat_marks().channel_menu_open) << "Escape closes the menu";
}

}  // namespace
