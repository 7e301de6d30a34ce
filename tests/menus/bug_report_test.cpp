// The bug and suggestion report as a player meets it: through the toolkit
// with the real outbox for the window's own rules, and against the scripted
// world over a real line for what is sent and what the world's answers do.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../session/world_peer.h"
#include "../ui/ui_harness.h"
#include "base/outbox.h"
#include "menus/bug_report.h"
#include "menus/menu_windows.h"
#include "session/session.h"
#include "ui/chrome.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

// Takes everything waiting in the outbox, so each call returns only what was queued since the last
// one. A bare call therefore works as a reset, and a check such as outbox().size() also uses up
// the reports it counts.
std::vector<std::string> outbox() {
  std::vector<std::string> out;
  for (std::string text; pop_outbox(text);) out.push_back(text);
  return out;
}

// The result says whether the message was taken as an answer to a report, not whether the report
// succeeded: an answer with ok false returns true as well. Text that is no JSON fails the test
// here.
bool ack(const char* text) {
  json::VALUE v;
  EXPECT_TRUE(json::parse(text, std::strlen(text), v)) << text;
  return on_bug_ack(v);
}

// The status line as a screen reader hears it.
std::string status_heard() { return h::access_with_id(ui_id("bug_status")).name; }

// Sends a report from the opened window as a player does: typing, then Enter.
void send_a_report(h::UI_HARNESS& ui, const char* text) {
  // Opening also lifts the wait of an earlier unanswered report, so this one can be sent whatever
  // the last test left behind.
  open_bug_window("");
  // The time given to the window stands still at 1, so the delay after a thanks never runs out and
  // the status can still be read after an answer.
  for (int i = 0; i < 3; i++) ui.frame([] { draw_bug_window(1); });
  h::type(text);
  ui.frame([] { draw_bug_window(1); });
  h::key(UI_KEY_ENTER);
  for (int i = 0; i < 3; i++) ui.frame([] { draw_bug_window(1); });
}

// Empties what a test left in the report: thanks for a report sent empty the
// texts, and the further ones answer any report a test left waiting.
void clear_report(h::UI_HARNESS& ui) {
  // The text must not be blank: a blank report is refused, and with no report sent a thanks would
  // leave the old texts in place.
  send_a_report(ui, "x");
  for (int i = 0; i < 8; i++) ack("{\"t\":\"bug_ack\",\"ok\":true}");
  close_bug_window();
  // Drops the "x" report, which the next test would otherwise count as its own.
  outbox();
}

const UI_ID what = ui_id("bug_what");

// Draws the window directly, with a clock of its own and no world: reports stay in the outbox and
// the tests play the answers through ack(). The report's state lives outside the fixture and
// outlasts it, hence the cleaning both before and after each test.
class BugWindow : public ::testing::Test {
 protected:
  h::UI_HARNESS ui{1280, 720};
  // Seconds as the window sees them. Only frames() moves them on, by 0.016 a frame, so delays are
  // tested without real waiting.
  double now = 50;
  void SetUp() override {
    ASSERT_TRUE(ui.use_built_fonts());
    close_bug_window();
    outbox();
  }
  void TearDown() override { clear_report(ui); }
  void frames(int n = 1) {
    for (int i = 0; i < n; i++) {
      now += 0.016;
      ui.frame([this] { draw_bug_window(now); });
    }
  }
  // Input is applied at the end of a frame, read by the widget in the next
  // and shown in the one after.
  void settle() { frames(3); }
};

TEST_F(BugWindow, OpensReadyToTypeWithTheFiveKindsAndKeepsTheKind) {
  open_bug_window("a line\n");
  settle();
  EXPECT_TRUE(ui_editing(what)) << "typing starts at once";
  EXPECT_EQ(h::access_with_id(ui_id("bug_window")).role, ROLE_WINDOW);
  EXPECT_EQ(h::access_with_id(ui_id("bug_window")).name, "Bug/Suggestion");
  // The first five labels are the kinds, in the order "bug_kind" numbers them from 0; "A
  // suggestion or an idea" is the fourth and so has index 3 below.
  for (const char* label : {"Something is broken", "A typo or confusing text", "Something feels unfair or too easy",
                            "A suggestion or an idea", "Something else", "What gets sent", "Send report", "Cancel"})
    EXPECT_EQ(h::access_named(label).role, ROLE_BUTTON) << label;
  EXPECT_TRUE(h::access_with_id(ui_id_indexed("bug_kind", 0)).state & UI_CHOSEN);

  h::click_named("A suggestion or an idea");
  settle();
  EXPECT_TRUE(h::access_with_id(ui_id_indexed("bug_kind", 3)).state & UI_CHOSEN);
  EXPECT_FALSE(h::access_with_id(ui_id_indexed("bug_kind", 0)).state & UI_CHOSEN);
  // Checked before the click as well, so that hearing the note afterwards proves the button
  // unfolded it.
  EXPECT_FALSE(h::heard_anywhere("Never your password."));
  h::click_named("What gets sent");
  settle();
  EXPECT_TRUE(h::heard_anywhere("Never your password."));

  h::click_named("Cancel");
  settle();
  EXPECT_FALSE(bug_window_open());
  EXPECT_FALSE(ui_editing(what));
  open_bug_window("");
  settle();
  EXPECT_TRUE(h::access_with_id(ui_id_indexed("bug_kind", 3)).state & UI_CHOSEN) << "the kind outlives the window";
  EXPECT_FALSE(h::heard_anywhere("Never your password.")) << "the note folds again";
  EXPECT_TRUE(outbox().empty());
}

// The typed text is still held when this test ends; the report sent and thanked in TearDown is
// what empties it for the next one.
TEST_F(BugWindow, EscapeAndTheCloseButtonCloseAndTheTextsSurvive) {
  open_bug_window("");
  settle();
  h::type("The gate sticks");
  settle();
  h::key(UI_KEY_ESCAPE);
  settle();
  EXPECT_FALSE(ui_editing(what)) << "the first Escape leaves the field";
  h::key(UI_KEY_ESCAPE);
  settle();
  EXPECT_FALSE(bug_window_open());
  open_bug_window("");
  settle();
  EXPECT_TRUE(h::heard_anywhere("The gate sticks")) << "closing keeps what was typed";
  h::click(window_close_id(ui_id("bug_window")));
  settle();
  EXPECT_FALSE(bug_window_open());
  EXPECT_TRUE(outbox().empty());
}

TEST_F(BugWindow, ABlankReportIsRefusedAndLeadingSpacesAreSentAsTyped) {
  open_bug_window("");
  settle();
  // The kind outlives the window, so the one the exact message below names is chosen here instead
  // of relying on what an earlier test left.
  h::click_named("Something is broken");
  settle();
  // Choosing a kind was a click elsewhere, so the field is clicked to be sure that it has the
  // caret before typing.
  h::click_named("What happened? What were you trying to do?");
  settle();
  h::type("   ");
  frames(1);
  h::click_named("Send report");
  settle();
  EXPECT_EQ(status_heard(), "Please say what went wrong first.");
  EXPECT_TRUE(ui_editing(what)) << "the caret goes back to the field";
  EXPECT_TRUE(outbox().empty());

  // Added to the three spaces still in the field, which makes "   x ": one letter is enough to
  // pass the blank check, and the spaces on both sides are sent unchanged.
  h::type("x ");
  frames(1);
  h::key(UI_KEY_ENTER);
  settle();
  std::vector<std::string> sent = outbox();
  ASSERT_EQ(sent.size(), 1u);
  // Finding the text at 0 compares only the start of the message; the client's details after it
  // are checked against the world further down.
  EXPECT_EQ(sent[0].find("{\"t\":\"bug\",\"kind\":\"bug\",\"what\":\"   x \",\"expected\":\"\",\"client\":{"), 0u)
      << sent[0];
  EXPECT_EQ(status_heard(), "Sending...");
  EXPECT_TRUE(h::access_with_id(ui_id("bug_send")).state & UI_DISABLED);
  EXPECT_FALSE(ui_editing_any());
}

TEST_F(BugWindow, EnterWhileSendingSendsNothingAndReopeningMakesItSendable) {
  open_bug_window("");
  settle();
  h::type("Fish vanish");
  frames(1);
  h::key(UI_KEY_ENTER);
  settle();
  // This also takes the first report out, so the empty outbox further down means that nothing new
  // was sent.
  ASSERT_EQ(outbox().size(), 1u);
  // Sending took the caret out of the fields; it is put into the second one so that Enter is
  // pressed from a field, as a player would.
  ui_start_editing(ui_id("bug_expected"));
  frames(1);
  h::key(UI_KEY_ENTER);
  settle();
  h::click_named("Send report");
  settle();
  EXPECT_TRUE(outbox().empty()) << "no second report while the first waits";

  // Opened again without being closed and with no answer received: this alone ends the wait, and
  // the text is still there, so nothing is typed before the second send.
  open_bug_window("");
  settle();
  EXPECT_FALSE(h::access_with_id(ui_id("bug_send")).state & UI_DISABLED);
  EXPECT_EQ(status_heard(), "");
  h::click_named("Send report");
  settle();
  // Two reports have now gone without an answer, a case that the further acks in clear_report are
  // there for.
  EXPECT_EQ(outbox().size(), 1u);
}

TEST_F(BugWindow, ThanksCloseTheWindowTwoPointTwoSecondsAfterTheLastDraw) {
  open_bug_window("");
  settle();
  h::type("Rain indoors");
  frames(1);
  h::key(UI_KEY_ENTER);
  settle();
  ASSERT_EQ(outbox().size(), 1u);
  // The answer carries no time, so the window counts its 2.2 seconds from the last frame drawn
  // before it, which is this moment.
  const double drawn = now;
  EXPECT_TRUE(ack("{\"t\":\"bug_ack\",\"ok\":1,\"id\":17,\"sent\":true}"));
  // At 0.016 a frame the loop stops after 137 frames, at 2.192 seconds, with the window still
  // open. The three frames of settle() then reach 2.24, past the 2.2 at which it closes.
  while (now < drawn + 2.19) {
    frames(1);
    ASSERT_TRUE(bug_window_open()) << "closed early at " << now - drawn;
  }
  EXPECT_EQ(status_heard(), "Thank you. Report 17 is with the developers.");
  settle();
  EXPECT_FALSE(bug_window_open());
  open_bug_window("");
  settle();
  EXPECT_FALSE(h::heard_anywhere("Rain indoors")) << "thanks empty the texts";
  EXPECT_EQ(status_heard(), "") << "opening again starts without the thanks";
  // 200 frames are 3.2 seconds, longer than the 2.2 a closing time left over from the thanks would
  // need.
  frames(200);
  EXPECT_TRUE(bug_window_open()) << "the old closing time went with the opening";
}

TEST(BugAck, OnlyBugAcksAreTakenAndEachAnswerSaysItsSentence) {
  // Another "t", no "t" and a message that is no object are all turned down, and this needs no
  // window.
  EXPECT_FALSE(ack("{\"t\":\"bug\",\"ok\":true}"));
  EXPECT_FALSE(ack("{\"ok\":true}"));
  EXPECT_FALSE(ack("[1,2]"));
  struct CASE {
    const char* message;
    const char* status;
  };
  // The answers are read loosely: the text "yes" counts as ok, while a missing ok is a refusal. A
  // fraction is cut towards zero, so -3.9 becomes -3. A "sent" that is 0 or missing adds the words
  // about the server, and an empty error falls back to the general sentence.
  const CASE cases[] = {
      {"{\"t\":\"bug_ack\",\"ok\":true,\"id\":17,\"sent\":true}", "Thank you. Report 17 is with the developers."},
      {"{\"t\":\"bug_ack\",\"ok\":true,\"id\":\"A-17\"}",
       "Thank you. Report A-17 is with the developers (saved on the server; it will be read there)."},
      {"{\"t\":\"bug_ack\",\"ok\":\"yes\",\"id\":-3.9,\"sent\":0}",
       "Thank you. Report -3 is with the developers (saved on the server; it will be read there)."},
      // A number past 32 bits saturates instead of wrapping.
      {"{\"t\":\"bug_ack\",\"ok\":true,\"id\":1e12,\"sent\":true}",
       "Thank you. Report 2147483647 is with the developers."},
      {"{\"t\":\"bug_ack\",\"ok\":true,\"id\":-1e300,\"sent\":true}",
       "Thank you. Report -2147483648 is with the developers."},
      {"{\"t\":\"bug_ack\",\"ok\":false}", "The report could not be sent."},
      {"{\"t\":\"bug_ack\",\"ok\":false,\"error\":\"\"}", "The report could not be sent."},
      {"{\"t\":\"bug_ack\",\"error\":\"Too many reports.\"}", "Too many reports."},
  };
  h::UI_HARNESS ui{1280, 720};
  ASSERT_TRUE(ui.use_built_fonts());
  // With no report sent an answer is taken and thanks nobody: what the
  // player is writing stays.
  open_bug_window("");
  for (int i = 0; i < 3; i++) ui.frame([] { draw_bug_window(1); });
  h::type("Half written");
  for (int i = 0; i < 3; i++) ui.frame([] { draw_bug_window(1); });
  EXPECT_TRUE(ack("{\"t\":\"bug_ack\",\"ok\":true,\"id\":17,\"sent\":true}"));
  EXPECT_TRUE(ack("{\"t\":\"bug_ack\",\"ok\":false,\"error\":\"Too many reports.\"}"));
  ui.frame([] { draw_bug_window(1); });
  EXPECT_EQ(status_heard(), "");
  EXPECT_TRUE(h::heard_anywhere("Half written"));
  EXPECT_TRUE(bug_window_open());
  for (const CASE& c : cases) {
    // A refused case leaves its text in the field and the next one types after it; this does no
    // harm, as only the number of reports and the status are compared.
    send_a_report(ui, "Fish vanish");
    EXPECT_EQ(outbox().size(), 1u) << c.message;
    EXPECT_TRUE(ack(c.message)) << c.message;
    ui.frame([] { draw_bug_window(1); });
    EXPECT_EQ(status_heard(), c.status) << c.message;
  }
  // A long id is cut where the 160 bytes end.
  send_a_report(ui, "Fish vanish");
  std::string long_id = "{\"t\":\"bug_ack\",\"ok\":true,\"id\":\"" + std::string(300, 'Q') + "\"}";
  EXPECT_TRUE(ack(long_id.c_str()));
  ui.frame([] { draw_bug_window(1); });
  std::string heard;
  for (int i = 0; i < ui_access_count(); i++)
    if (ui_access_item(i).name.rfind("Thank you. Report QQQ", 0) == 0) heard = ui_access_item(i).name;
  // 159 characters fit, and "Thank you. Report " takes 18 of them, which leaves 141 of the 300 Qs
  // and nothing of the words after the id.
  EXPECT_EQ(heard, "Thank you. Report " + std::string(159 - 18, 'Q'));
  close_bug_window();
  // The last report waits for a line; no later session is to send it.
  EXPECT_EQ(outbox().size(), 1u);
}

// ---- Against the scripted world ----

class BugWorld : public ::testing::Test {
 protected:
  // One scripted world serves the whole suite; each test makes its own session with it.
  static WORLD_PEER world;
  h::GAME_HARNESS* ui = nullptr;

  static void SetUpTestSuite() { world = start_world(); }
  static void TearDownTestSuite() { stop_world(world); }
  void SetUp() override {
    ASSERT_GT(world.port, 0) << "the scripted world did not start";
    end_session("");
    close_bug_window();
    ui = new h::GAME_HARNESS(1280, 720);
    // Throws away what the world received before this test, so that reports() counts only this
    // test's.
    received_texts(world, 50);
  }
  void TearDown() override {
    // The session ends first so that the "x" report of clear_report stays in the outbox, where it
    // is dropped, and does not reach the shared world. The harness goes last because clear_report
    // still draws with it.
    end_session("");
    clear_report(*ui);
    delete ui;
    reset_settings();
  }
  // The query goes into the world's address and picks how it answers reports, as "?bug=refused"
  // does; an empty one gives the usual thanks.
  void enter(const char* query) {
    set_world(("ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws" + query).c_str(), "Wren");
    start_connecting("wren");
    ASSERT_TRUE(ui->game_frames_until([] { return session_state() == 3; }));
  }
  // The reports the world received, as sent.
  std::vector<std::string> reports(int quiet_ms = 300) {
    std::vector<std::string> out;
    // The closing quote after bug keeps other types that start the same, such as "bug_ack", out.
    // Messages that are no reports are used up here too.
    for (const std::string& t : received_texts(world, quiet_ms))
      if (t.rfind("{\"t\":\"bug\"", 0) == 0) out.push_back(t);
    return out;
  }
  void write_and_send(const char* text) {
    // The "report" action is only posted by the caller and opens the window in a later frame;
    // typing before that would miss the field.
    ASSERT_TRUE(ui->game_frames_until([] { return h::access_index("Send report") >= 0; }));
    h::type(text);
    ui->game_frames(3);
    h::click_named("Send report");
    ui->game_frames(3);
  }
};

WORLD_PEER BugWorld::world;

TEST_F(BugWorld, TheReportActionOpensItAndTheWorldGetsTheExactReportAndThanksIt) {
  enter("");
  // With a scale other than 1 the units differ from the pixels, so the "win" size in the report
  // shows which of the two was sent.
  ui_set_metrics(1.5f, 1, 0, 0, 0, 0);
  // The entry's lines follow the auth reply, maybe in later frames; let them
  // all come.
  ASSERT_TRUE(ui->game_frames_until([] { return !session().log.empty(); }));
  int settled = 0;
  // The condition counts its own checks and holds at the 31st, which makes this a plain wait.
  ui->game_frames_until([&settled] { return ++settled > 30; });
  // What the world said so far goes with the report, one line each.
  std::vector<std::string> lines;
  // Copied before the window opens, as the report must carry these same lines in the same order.
  for (const LOG_LINE& line : session().log) lines.push_back(line.text);
  ASSERT_FALSE(lines.empty());
  // What the game menu's "Bug/Suggestion" line posts.
  push_ui_action("report");
  ASSERT_TRUE(ui->game_frames_until([] { return bug_window_open(); }));
  ui->game_frames(3);
  h::click_named("A typo or confusing text");
  ui->game_frames(3);
  h::click_named("What happened? What were you trying to do?");
  ui->game_frames(3);
  // The quotes, the backslash and the space at the end test the escaping, and that the text is not
  // trimmed.
  h::type("The sign says \"Nort\\h\" ");
  ui->game_frames(2);
  h::click_named("What did you expect instead? (optional)");
  ui->game_frames(3);
  h::type("North");
  ui->game_frames(2);
  h::key(UI_KEY_ENTER);
  ui->game_frames(3);

  std::vector<std::string> got = reports();
  ASSERT_EQ(got.size(), 1u);
  std::string log;
  // Builds the inside of a JSON list: the first line gets no comma and later ones do, so a and b
  // become "a","b".
  for (const std::string& l : lines) log += (log.empty() ? "\"" : ",\"") + json_escape(l) + "\"";
  // 1280 x 720 pixels at 1.5 pixels a unit: 853.3 x 480 units, cut to whole ones.
  EXPECT_EQ(got[0],
            "{\"t\":\"bug\",\"kind\":\"text\",\"what\":\"The sign says \\\"Nort\\\\h\\\" \",\"expected\":\"North\","
            "\"client\":{\"ua\":\"Yorvane for Linux\",\"win\":\"853x480\",\"dpr\":1.50,\"mobile\":false,"
            "\"panel\":\"none\",\"gfx\":\"engine\",\"log\":[" +
                log + "]}}");
  json::VALUE v;
  ASSERT_TRUE(json::parse(got[0].data(), got[0].size(), v)) << "the report is JSON";
  EXPECT_EQ(v.get("client").get("log").items.size(), lines.size());

  ASSERT_TRUE(ui->game_frames_until([] { return h::heard_anywhere("Thank you. Report"); }));
  const std::string thanks = status_heard();
  EXPECT_EQ(thanks.rfind("Thank you. Report ", 0), 0u);
  // The id is the world's choice, so only the words around it are compared; " is with the
  // developers." is 24 characters, and ending there also rules out the words about the server.
  EXPECT_EQ(thanks.substr(thanks.size() - 24), " is with the developers.") << thanks;
  EXPECT_EQ(session_state(), 3) << "the ack is the report's, not the session's";
  ASSERT_TRUE(ui->game_frames_until([] { return !bug_window_open(); }));
}

TEST_F(BugWorld, EachAnswerOfTheWorldLeavesItsStatusAndKeepsOrEmptiesTheTexts) {
  struct CASE {
    const char* query;
    const char* status;
    bool closes;
  };
  const CASE cases[] = {
      {"?bug=saved", "Thank you. Report A-17 is with the developers (saved on the server; it will be read there).",
       true},
      {"?bug=huge", "Thank you. Report 2147483647 is with the developers.", true},
      {"?bug=refused", "Reports are closed for today.", false},
      {"?bug=bare", "The report could not be sent.", false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.query);
    // The answer is fixed when connecting, so each case needs a session of its own.
    enter(c.query);
    push_ui_action("report");
    write_and_send("Lost my hat");
    ASSERT_TRUE(ui->game_frames_until([&] { return status_heard() == c.status; })) << status_heard();
    EXPECT_EQ(reports().size(), 1u);
    EXPECT_FALSE(h::access_with_id(ui_id("bug_send")).state & UI_DISABLED) << "sendable again after any answer";
    if (c.closes) {
      ASSERT_TRUE(ui->game_frames_until([] { return !bug_window_open(); }));
    } else {
      ui->game_frames(200);
      EXPECT_TRUE(bug_window_open()) << "a refusal stays open";
      EXPECT_TRUE(h::heard_anywhere("Lost my hat")) << "a refusal keeps the texts to send again";
      // Otherwise the next case would type its words after the ones kept here.
      clear_report(*ui);
    }
    end_session("");
    ui->game_frames(3);
  }
}

TEST_F(BugWorld, NoAnswerKeepsItSendingUntilReopened) {
  enter("?bug=silent");
  push_ui_action("report");
  write_and_send("The moon is square");
  EXPECT_EQ(reports().size(), 1u);
  ui->game_frames(100);
  EXPECT_EQ(status_heard(), "Sending...");
  h::click_named("Send report");
  ui->game_frames(3);
  // reports() above already took the first report, so this shows that the click sent no second
  // one.
  EXPECT_TRUE(reports().empty());
  close_bug_window();
  push_ui_action("report");
  ui->game_frames(3);
  h::click_named("Send report");
  ui->game_frames(3);
  EXPECT_EQ(reports().size(), 1u) << "reopened, the same texts go again";
}

// A thanks from the world for a report nobody sent thanks nobody: the
// report being written stays as it is.
TEST_F(BugWorld, AThanksForNoReportKeepsWhatIsBeingWritten) {
  enter("");
  push_ui_action("report");
  ASSERT_TRUE(ui->game_frames_until([] { return h::access_index("Send report") >= 0; }));
  h::type("Half written");
  ui->game_frames(3);
  send_command("unasked {\"t\":\"bug_ack\",\"ok\":true,\"id\":17,\"sent\":true}");
  // Sent after the first command on the same line, so once its echo is in the log the unasked
  // thanks has already arrived, and the checks below cannot pass merely by running too early.
  send_command("after the thanks");
  ASSERT_TRUE(ui->game_frames_until([] {
    for (const LOG_LINE& line : session().log)
      if (line.text == "You: after the thanks") return true;
    return false;
  }));
  ui->game_frames(3);
  EXPECT_EQ(status_heard(), "");
  EXPECT_TRUE(h::heard_anywhere("Half written"));
  ui->game_frames(200);
  EXPECT_TRUE(bug_window_open()) << "no thanks, so no closing";
  EXPECT_TRUE(reports().empty());
}

}  // namespace
