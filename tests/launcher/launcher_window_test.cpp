// The launcher window through the real toolkit: page messages in, what a
// screen reader hears and what is drawn out, the action words it queues.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../ui/text_fit.h"
#include "../ui/ui_harness.h"
#include "base/settings.h"
#include "launcher/launcher_mode.h"
#include "launcher/launcher_window.h"
#include "launcher/page_messages.h"

using namespace y3d;
namespace h = y3d::harness;

namespace {

// Tests the launcher window without worker threads or a site: send() feeds it page messages,
// frame() draws it, and the results are read from the view, the accessibility list, the drawn
// texts and the vertices. A press only queues a word, because nothing here carries the words out;
// they wait until actions() takes them. The view is shared by the whole process, so it is reset
// before and after each test. A message has to be followed by a frame before its effect can be
// seen on screen.
class LauncherWindow : public ::testing::Test {
 protected:
  h::UI_HARNESS ui{1100, 680};
  // The time handed to the window at each draw. It stands still unless a test moves it, so neither
  // the motes nor the sixty-second status request advance by themselves.
  float t = 1;

  void SetUp() override {
    ASSERT_TRUE(h::UI_HARNESS::use_built_fonts());
    reset_launcher_view();
    set_launcher_open(true);
  }
  void TearDown() override { reset_launcher_view(); }

  void frame() {
    ui.frame([this] { draw_launcher_window(t); });
  }
  void frames(int n) {
    for (int i = 0; i < n; i++) frame();
  }
  static void send(const std::string& message) { on_launcher_event(message.c_str()); }
  // Empties the queue as it reads, so a second call returns only the words queued since the first.
  static std::vector<std::string> actions() {
    std::vector<std::string> words;
    std::string w;
    while (pop_launcher_action(w)) words.push_back(w);
    return words;
  }
  // Compares whole strings: a text that merely contains the wanted words does not count.
  static bool text_shown(const std::string& text) {
    for (const ELEMENT* e : h::UI_HARNESS::texts())
      if (e->text == text) return true;
    return false;
  }
  void click(const char* name) {
    // A failed ASSERT leaves only this helper, not the test that called it; that test runs on and
    // its later checks fail too.
    ASSERT_GE(h::access_index(name), 0) << name;
    h::click_named(name);
    frames(3);  // lands at the end of one frame, is read in the next, shows in the third
  }
  // The pixel x of each opaque vertex of this colour inside the well.
  std::vector<float> well_vertices(uint32_t rgb) const {
    h::RECT r = h::rect(ui_id("launcher_well"));
    COLOUR c = colour_hex(rgb, 1);
    std::vector<float> found;
    for (const FLAT_VERTEX& v : ui.vertices) {
      // Vertices are stored in clip space, -1 to 1 with y upwards, while the well's rectangle is
      // in pixels with y downwards. At 1100x680 a place of (0, 0.5) becomes x 550, y 170.
      float x = (v.place[0] + 1) / 2 * ui.width, y = (1 - v.place[1]) / 2 * ui.height;
      // Half a pixel of slack keeps vertices that lie exactly on the well's edge. The colour
      // tolerance of 0.004 is about one step of an 8-bit channel (1/255).
      if (x >= r.x - 0.5f && x <= r.x + r.w + 0.5f && y >= r.y - 0.5f && y <= r.y + r.h + 0.5f &&
          std::fabs(v.tint[0] - c.r) < 0.004f && std::fabs(v.tint[1] - c.g) < 0.004f &&
          std::fabs(v.tint[2] - c.b) < 0.004f && v.see_through > 0.99f)
        found.push_back(x);
    }
    return found;
  }
};

TEST(LauncherTexts, SizesUptimesAndPlurals) {
  // The unit is chosen before rounding: 1048575 is one byte short of a megabyte and so reads 1024
  // KB, not 1.0 MB. 511 bytes are just under half a kilobyte and round to 0. Negative sizes and
  // NaN read as 0 KB.
  struct SIZE_ROW {
    double bytes;
    const char* text;
  } sizes[] = {{1023, "1 KB"},         {511, "0 KB"},           {1048575, "1024 KB"},
               {1048576, "1.0 MB"},    {5 * 1048576.0, "5.0 MB"}, {1073741824, "1.0 GB"},
               {-5, "0 KB"},           {NAN, "0 KB"},           {1e300, "9"}};
  for (const SIZE_ROW& r : sizes) {
    std::string got = format_download_size(r.bytes);
    // Tests only how the text begins, which lets the 1e300 row ask for no more than its leading 9
    // (about 9.3e290 GB).
    EXPECT_EQ(got.rfind(r.text, 0), 0u) << r.bytes << " read " << got;
    // Written out in full, 1e300 bytes would need some 290 digits, so this shows that the text is
    // kept short whatever the number.
    EXPECT_LT(got.size(), 32u);
  }
  // Uptimes are cut down, not rounded: 150 s is 2.5 minutes and reads 2, 7199 s is a second short
  // of two hours and reads 1. Hours run on until 48, where days take over, and 1 minute is the
  // least shown, also for negative times and NaN.
  struct UPTIME_ROW {
    double seconds;
    const char* text;
  } uptimes[] = {{30, "1 minute"},         {150, "2 minutes"}, {3600, "1 hour"},  {7199, "1 hour"},
                 {47.5 * 3600, "47 hours"}, {48 * 3600, "2 days"}, {-20, "1 minute"}, {NAN, "1 minute"}};
  for (const UPTIME_ROW& r : uptimes) EXPECT_EQ(uptime_text(r.seconds), r.text) << r.seconds;
}

TEST_F(LauncherWindow, ServerNoteReadsUptimeAndPeopleInTheOptions) {
  frame();
  // The note is drawn on the Options page, so that page has to be open before the rows are sent.
  click("Options");
  // The rows also cover loose JSON: the number 1 and the string "yes" count as ok, and 12.9 people
  // become 12. 172800 s is exactly 48 hours, hence 2 days. With ok false the people count is
  // ignored.
  struct ROW {
    const char* status;
    const char* note;
  } rows[] = {
      {R"({"ok":true,"online":1,"uptime_s":30})",
       "The world is up and answering. It has run for 1 minute; 1 person is in it."},
      {R"({"ok":1,"online":0,"uptime_s":150})",
       "The world is up and answering. It has run for 2 minutes; 0 people are in it."},
      {R"({"ok":"yes","online":12.9,"uptime_s":172800})",
       "The world is up and answering. It has run for 2 days; 12 people are in it."},
      {R"({"ok":false,"online":3})",
       "The world's server did not answer. It may be restarting after an update; try again in a minute, or ask "
       "on the Discord."},
  };
  for (const ROW& r : rows) {
    send(launcher::status_message(r.status));
    frame();
    EXPECT_TRUE(text_shown(r.note)) << r.status;
  }
  // A failed request reaches the window as null.
  send(launcher::status_message("<html>502</html>"));
  frame();
  EXPECT_GE(h::access_index("World not answering"), 0);
  EXPECT_TRUE(ui.drew_colour(0xD96B6B));
}

TEST_F(LauncherWindow, StartUpShowsNotesStatusStateAndVersion) {
  // Drawn before any message arrives, so the next checks see the window's starting texts and a
  // Play button that is still disabled.
  frame();
  EXPECT_GE(h::access_index("Asking the world how it is\xE2\x80\xA6"), 0);
  EXPECT_TRUE(text_shown("Fetching the patch notes\xE2\x80\xA6"));
  EXPECT_TRUE(ui_state(ui_id("launcher_play")) & UI_DISABLED);

  send(launcher::notes_message(
      R"([{"title":"Spring fair","items":["Stalls in the square","Boat races"]},{"title":"Fixes","items":[7,"Doors close"]}])"));
  send(launcher::status_message(R"({"ok":true,"online":3,"uptime_s":7200})"));
  send(launcher::build_message("1.2.3"));
  send(launcher::state_message("ready", "Ready to play", 1, 1));
  frame();
  frame();
  for (const char* name : {"Spring fair", "Stalls in the square", "Boat races", "Fixes", "Doors close",
                           "World online \xC2\xB7 3 playing now", "Ready to play", "Recent updates"})
    EXPECT_GE(h::access_index(name), 0) << name;
  EXPECT_EQ(h::access_named("Spring fair").role, ROLE_HEADING);
  EXPECT_EQ(h::access_named("Recent updates").role, ROLE_LIST);
  EXPECT_TRUE(text_shown("Version 1.2.3."));
  // The bytes are the UTF-8 bullet, drawn as a text of its own beside an item.
  EXPECT_TRUE(text_shown("\xE2\x80\xA2"));
  // The non-text item still takes its place, empty.
  ASSERT_EQ(launcher_view().notes.size(), 2u);
  EXPECT_EQ(launcher_view().notes[1].items, (std::vector<std::string>{"", "Doors close"}));
  EXPECT_FALSE(ui_state(ui_id("launcher_play")) & UI_DISABLED);
  EXPECT_TRUE(ui.drew_colour(0x4FBF8A));  // the answering world's dot

  // An empty list replaces the notes.
  send(R"({"t":"notes","notes":[]})");
  frame();
  EXPECT_TRUE(text_shown("No patch notes yet."));
  // A negative index means that the name is not in the accessibility list.
  EXPECT_LT(h::access_index("Spring fair"), 0);
}

TEST_F(LauncherWindow, MessagesThatDoNotParseOrNameNoKindChangeNothing) {
  // Moves the view away from its starting values first, so that a bad message which reset a field
  // would show up as well as one that set it.
  send(launcher::hello_message("1.0", true));
  send(launcher::state_message("updating", "Fetching the game", 5, 10));
  send(launcher::build_message("7"));
  frame();
  // This has to be a copy. launcher_view() gives the live view, which `after` refers to below, and
  // two references would compare it with itself.
  const LAUNCHER_VIEW before = launcher_view();
  // Several of these are nearly valid: a kind that is a number, an unknown kind with a usable
  // state, a whole object with text after it, and a status message lacking its last brace. Had one
  // been taken, the state would read "ready" instead of "updating", or the status would be known.
  const char* bad[] = {"", "{", "nonsense", "[1,2]", "{\"t\":5,\"state\":\"ready\"}",
                       "{\"t\":\"other\",\"state\":\"ready\"}", "{\"t\":\"state\",\"state\":\"ready\"} x",
                       "{\"t\":\"status\",\"status\":{\"ok\":true}"};
  for (const char* m : bad) on_launcher_event(m);
  on_launcher_event(nullptr);
  // A notes body that is an object is never posted.
  EXPECT_TRUE(launcher::notes_message(R"({"title":"x"})").empty());
  EXPECT_TRUE(launcher::notes_message("").empty());
  const LAUNCHER_VIEW& after = launcher_view();
  EXPECT_EQ(after.state, before.state);
  EXPECT_EQ(after.doing, before.doing);
  EXPECT_EQ(after.done, before.done);
  EXPECT_EQ(after.build, before.build);
  EXPECT_EQ(after.status_known, before.status_known);
  EXPECT_EQ(after.notes_loaded, before.notes_loaded);
  EXPECT_EQ(after.keeps_passwords, before.keeps_passwords);
  // Equality alone would also hold if the hello message had never been taken and both sides were
  // false.
  EXPECT_TRUE(after.keeps_passwords);
}

TEST_F(LauncherWindow, DoingTextKeepsQuotesAndTurnsControlBytesToSpaces) {
  // Each control byte becomes one space, so the tab and the \x01 after "end" leave two. The last
  // two bytes are a UTF-8 é and must come through unchanged.
  std::string doing = "Two\nlines \"quoted\" \\ end\t\x01\xC3\xA9";
  std::string message = launcher::state_message("failed", doing, 0, 0);
  EXPECT_EQ(message.find('\n'), std::string::npos);
  send(message);
  frame();
  std::string shown = "Two lines \"quoted\" \\ end  \xC3\xA9";
  EXPECT_EQ(launcher_view().doing, shown);
  EXPECT_EQ(h::access_named(shown.c_str()).role, ROLE_TEXT);
  EXPECT_TRUE(ui.drew_colour(0xD96B6B));  // failed: the doing text turns red
  EXPECT_GE(h::access_index("Try again"), 0);
  click("Try again");
  EXPECT_EQ(actions(), std::vector<std::string>{"retry"});
}

TEST_F(LauncherWindow, FocusMovesToPlayOnlyOnEnteringReadyOrOffline) {
  UI_ID play = ui_id("launcher_play"), options = ui_id("launcher_show_options");
  frame();
  // Neither a click nor Return may queue "play" before the game is ready, so both are tried and
  // the queue is checked once for the two.
  h::click(play);  // disabled while checking
  frames(2);
  send(launcher::state_message("updating", "Fetching", 1, 2));
  frame();
  h::key(UI_KEY_ENTER);
  frames(2);
  EXPECT_TRUE(actions().empty());

  send(launcher::state_message("offline", "The world could not be reached to look for updates.", 0, 0));
  frame();
  EXPECT_EQ(ui_focused_id(), play);
  EXPECT_TRUE(text_shown("You can still play the version you have."));
  // Puts the focus elsewhere, as a user might. The same state sent again must not pull it back to
  // Play.
  ui_set_focus(options);
  send(launcher::state_message("offline", "The world could not be reached to look for updates.", 0, 0));
  frame();
  EXPECT_EQ(ui_focused_id(), options);
  send(launcher::state_message("ready", "Ready to play", 1, 1));
  frame();
  EXPECT_EQ(ui_focused_id(), options);  // offline to ready is no entering
  // Going back to checking leaves the playable states, so the "ready" that follows counts as
  // entering again and moves the focus.
  send(launcher::state_message("checking", "Looking for updates", 0, 0));
  frame();
  send(launcher::state_message("ready", "Ready to play", 1, 1));
  frame();
  EXPECT_EQ(ui_focused_id(), play);
  h::key(UI_KEY_ENTER);
  frames(2);
  EXPECT_EQ(actions(), std::vector<std::string>{"play"});
}

TEST_F(LauncherWindow, ButtonsQueueTheirWords) {
  frame();
  // The words are read after all four clicks, so their order is checked too. "close" is only a
  // queued word here, and the window goes on drawing and taking clicks after it.
  for (const char* name : {"Minimise", "Close", "Join the Discord", "Support"}) click(name);
  EXPECT_EQ(actions(), (std::vector<std::string>{"minimise", "close", "discord", "support"}));
  EXPECT_EQ(h::access_named("Close").role, ROLE_BUTTON);
}

TEST_F(LauncherWindow, OptionsShowSettingsServerStatusAndCheckNow) {
  frame();
  click("Options");
  EXPECT_GE(h::access_index("Options"), 0);
  // The display and default-view settings come first; the list scrolls
  // down to the server's status.
  EXPECT_EQ(h::access_named("Screen").role, ROLE_SWITCH);
  EXPECT_EQ(h::access_named("Opens in").role, ROLE_SWITCH);
  // An offset far beyond the list's length, used to reach its end without knowing its height.
  ui_set_scroll(ui_id("launcher_options"), 100000);
  frames(2);
  EXPECT_GE(h::access_index("Check now"), 0);
  EXPECT_LT(h::access_index("Save password"), 0);  // the store cannot be used
  EXPECT_LT(h::access_index("Recent updates"), 0);

  // The true in the hello message says that passwords can be kept, which adds the password section
  // to the list.
  send(launcher::hello_message("1.0", true));
  send(launcher::status_message(R"({"ok":true,"online":2,"uptime_s":60})"));
  frame();
  ui_set_scroll(ui_id("launcher_options"), 100000);
  frames(2);
  // The section's heading and its switch share one name, so a lookup by name could not tell them
  // apart. The whole list is walked to collect both roles in order.
  std::vector<int> roles;
  for (int i = 0; i < ui_access_count(); i++)
    if (ui_access_item(i).name == "Save password") roles.push_back(ui_access_item(i).role);
  EXPECT_EQ(roles, (std::vector<int>{ROLE_HEADING, ROLE_SWITCH}));
  EXPECT_TRUE(text_shown(
      "The password is kept on this computer only, in your desktop's own keyring. Turning this off forgets it."));
  click("Check now");
  EXPECT_EQ(actions(), std::vector<std::string>{"status"});
  // The click itself forgets the old status, before any answer, so the window goes back to asking
  // at once.
  EXPECT_FALSE(launcher_view().status_known);
  EXPECT_GE(h::access_index("Asking the world how it is\xE2\x80\xA6"), 0);

  // While the options are open, the button that opened them is named Updates and leads back to the
  // notes.
  click("Updates");
  EXPECT_GE(h::access_index("Recent updates"), 0);
  EXPECT_GE(h::access_index("Options"), 0);  // the button reads Options again
  EXPECT_LT(h::access_index("Check now"), 0);
}

// At 1280x720 and 100 %, the Options list shows its texts whole, top and
// bottom, with the password section and the server's note in it.
TEST(LauncherOptions, ShowEveryTextWholeAt1280x720) {
  // Needs a window of another size than the fixture's, so it makes its own harness and does the
  // fixture's resetting and opening itself.
  h::UI_HARNESS ui{1280, 720};
  ASSERT_TRUE(h::UI_HARNESS::use_built_fonts());
  reset_launcher_view();
  set_launcher_open(true);
  on_launcher_event(launcher::hello_message("1.0", true).c_str());
  on_launcher_event(launcher::status_message(R"({"ok":true,"online":2,"uptime_s":60})").c_str());
  auto frames = [&](int n) { ui.frames(n, [] { draw_launcher_window(1); }); };
  frames(2);
  h::click_named("Options");
  frames(3);
  // Makes sure that the Options page is really showing; otherwise the search for cut texts could
  // pass on the wrong page.
  ASSERT_GE(h::access_index("Screen"), 0);
  for (float scroll : {0.0f, 100000.0f}) {
    ui_set_scroll(ui_id("launcher_options"), scroll);
    frames(3);
    // Reports each cut text as its own failure and goes on, so one run names them all at both ends
    // of the list.
    for (const std::string& cut : h::cut_texts(1280, 720)) ADD_FAILURE() << "scrolled " << scroll << ": " << cut;
  }
  EXPECT_GE(h::access_index("Check now"), 0);
  reset_launcher_view();
}

TEST_F(LauncherWindow, ProgressWellFillsAndEndsGreenOrGold) {
  // The fill is done divided by total: 5 of 10 MB ends at half the well in green, 8 of 10 at four
  // fifths in gold. A total of 0 leaves the well empty while updating, yet "ready" fills it whole
  // with the same 0 of 0.
  struct ROW {
    const char* state;
    double done, total;
    float fill;  // -1: nothing filled
    uint32_t end;
    const char* detail;
  } rows[] = {
      {"updating", 5 * 1048576.0, 10 * 1048576.0, 0.5f, 0x4FBF8A, "5.0 MB of 10.0 MB (50%)"},
      {"updating", 8 * 1048576.0, 10 * 1048576.0, 0.8f, 0xE6C675, "8.0 MB of 10.0 MB (80%)"},
      {"updating", 3, 0, -1, 0, ""},
      {"ready", 0, 0, 1, 0xE6C675, ""},
      {"failed", 0, 0, -1, 0, ""},
  };
  for (const ROW& r : rows) {
    char m[200];
    std::snprintf(m, sizeof m, R"({"t":"state","state":"%s","doing":"x","done":%.0f,"total":%.0f})", r.state, r.done,
                  r.total);
    send(m);
    frames(2);  // the well takes its width from the frame before
    h::RECT well = h::rect(ui_id("launcher_well"));
    ASSERT_GT(well.w, 100);
    // A fill starts in this green at its left, so finding none of it in the well means that
    // nothing is filled.
    std::vector<float> start = well_vertices(0x2F8F63);
    if (r.fill < 0) {
      EXPECT_TRUE(start.empty()) << r.state << " " << r.done;
      continue;
    }
    ASSERT_FALSE(start.empty()) << r.state;
    std::vector<float> end = well_vertices(r.end);
    ASSERT_FALSE(end.empty()) << r.state << " " << r.done;
    // The rightmost vertex in the end colour marks where the fill stops. For the first row that is
    // the well's left edge plus half its width, within a pixel.
    float right = 0;
    for (float x : end) right = std::max(right, x);
    EXPECT_NEAR(right, well.x + r.fill * well.w, 1.0f) << r.state << " " << r.done;
    uint32_t other = r.end == 0xE6C675 ? 0x4FBF8A : 0xE6C675;
    EXPECT_TRUE(well_vertices(other).empty());
    if (*r.detail) {
      EXPECT_TRUE(text_shown(r.detail)) << r.detail;
    }
  }
}

TEST_F(LauncherWindow, MotesRebuildOnlyWithTheSizeAndStayStillWithReducedMotion) {
  // Flattens the motes into plain numbers, so that two moments can be compared exactly with one
  // vector comparison.
  auto positions = [] {
    std::vector<float> p;
    for (const LAUNCHER_MOTE& m : launcher_view().motes) p.insert(p.end(), {m.x, m.y, m.phase});
    return p;
  };
  frame();
  ASSERT_EQ(launcher_view().motes.size(), 46u);
  std::vector<float> fresh = positions();
  frame();  // the same t: no step
  EXPECT_EQ(positions(), fresh);
  t += 0.5f;
  frame();
  std::vector<float> moved = positions();
  EXPECT_NE(moved, fresh);
  // A mote may drift a little below the 680-high window, but no more than 10 units.
  EXPECT_LE(launcher_view().motes[0].y, 680 + 10.0f);

  ui.width = 1101;  // less than a unit more: the motes stay
  frame();
  EXPECT_EQ(positions(), moved);
  ui.width = 900;
  frame();
  std::vector<float> rebuilt = positions();
  // Throws the motes away and builds them anew at the same width of 900. Equal positions show that
  // the layout follows from the size and not from chance or from earlier frames.
  reset_launcher_view();
  set_launcher_open(true);
  frame();
  EXPECT_EQ(positions(), rebuilt);  // one size, one picture

  set_setting_text("motion", "reduce");
  // Taken after the setting changes. The five frames below move the time on by 1.25 s, far more
  // than the motes needed to move above.
  std::vector<float> still = positions();
  for (int i = 0; i < 5; i++) {
    t += 0.25f;
    frame();
  }
  EXPECT_EQ(positions(), still);
  // Puts the setting back and also proves the stillness came from it: a single step of 0.25 s
  // moves the motes again.
  set_setting_text("motion", "full");
  t += 0.25f;
  frame();
  EXPECT_NE(positions(), still);
}

TEST_F(LauncherWindow, StatusIsAskedForAgainEverySixtySecondsOfFrameTime) {
  std::vector<std::string> words;
  // The wait is measured from the last request: 59.9 is too early, 60 asks, 60.5 and 119 are less
  // than sixty seconds after that, and 120 asks again. The frame at 0 queues nothing.
  for (float at : {0.0f, 30.0f, 59.9f, 60.0f, 60.5f, 119.0f, 120.0f, 180.5f}) {
    t = at;
    frame();
    // The queue is emptied after each frame, so a word is tagged with the time that caused it. The
    // cast drops the fraction, which is why 180.5 appears as 180.
    for (const std::string& w : actions()) words.push_back(w + "@" + std::to_string((int)at));
  }
  EXPECT_EQ(words, (std::vector<std::string>{"status@60", "status@120", "status@180"}));
}

}  // namespace
