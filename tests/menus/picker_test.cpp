// The emoji and GIF picker through the toolkit: emoji going into the line
// at the caret, the recent list as settings.txt keeps it, the search's
// pause on the toolkit's clock, "All emoji" growing as it scrolls, the
// buttons, tabs and Escape, and the line a chosen GIF makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "../ui/ui_harness.h"
#include "base/json.h"
#include "base/outbox.h"
#include "base/settings.h"
#include "menus/gif_search.h"
#include "menus/picker.h"
#include "ui/emoji.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

// The entry row's id: frames() hands it to chat_picker, and a test uses the same id to start
// editing and to place or read the caret.
const UI_ID field = ui_id("chat_test_line");

// Gives -1 for a name the table lacks. Callers whose index goes on to emoji_text or a cell id
// assert it is not negative first, since the cast to uint32_t would turn -1 into a huge index.
int emoji_named(const char* name) {
  for (uint32_t i = 0; i < emoji_count(); i++)
    if (std::strcmp(emoji_name(i), name) == 0) return (int)i;
  return -1;
}

// The cells a grid declared in the last frame, in order.
std::vector<int> cells(const char* grid) {
  // A cell's id is mixed from the grid's id and the emoji's index and is not taken apart again, so
  // every possible id is worked out first and the frame's elements are looked up among them.
  // Elements of other widgets match nothing, and a grid that was not declared gives an empty list.
  std::unordered_map<UI_ID, int> of;
  for (uint32_t i = 0; i < emoji_count(); i++) of[ui_id_mix(ui_id(grid), i)] = (int)i;
  std::vector<int> out;
  for (int i = 0; i < ui_element_count(); i++) {
    auto found = of.find(ui_element_at(i)->id);
    if (found != of.end()) out.push_back(found->second);
  }
  return out;
}

bool valid_utf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = (unsigned char)s[i];
    // The lead byte's top bits give the character's length: 0xC3 >> 5 is 6, so two bytes. A
    // continuation byte standing first, such as 0x80, fits no case and gives 0, which is refused
    // below.
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // The length is tested before the continuation bytes are read, so a character cut off by the
    // end of the string fails here instead of being read past.
    if (!n || i + n > s.size()) return false;
    for (size_t k = 1; k < n; k++)
      if (((unsigned char)s[i + k] & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// Settings, outbox, open picker and chosen GIF live outside the fixture and outlast a test, so
// SetUp and TearDown clear them. Only the harness and the line are new for each test.
class Picker : public ::testing::Test {
 protected:
  h::UI_HARNESS ui{1280, 720};
  std::string line;
  void SetUp() override {
    ASSERT_TRUE(ui.use_built_fonts());
    set_picker_world(nullptr);
    // Emptied so that the command popped at the end of the GIF test is the one that test sent.
    for (std::string t; pop_outbox(t);) {
    }
  }
  void TearDown() override {
    // The first Escape may only leave the search field.
    for (int i = 0; i < 3 && picker_is_open(); i++) {
      h::key(UI_KEY_ESCAPE);
      frames(3);
    }
    // Called for its side effect: attaching uses up a chosen GIF, so none is left for the next
    // test.
    attach_chosen_gif("");
    reset_settings();
  }
  void frames(int n = 1) {
    for (int i = 0; i < n; i++) {
      // Time moves only here and where a test adds to it, so three frames are 0.048 s. The search
      // test's sums count these steps too.
      h::fake_time() += 0.016;
      ui.frame([this] {
        // The entry row stands at the bottom of the view, as the play screen's do.
        STYLE bottom;
        bottom.width = size_grow();
        bottom.height = size_grow();
        bottom.align_main = 2;
        ui_open(0, &bottom);
        chat_picker(field, line, "Say something", 240);
        ui_close();
      });
    }
  }
  // The first frames declare the button so that there is something to click. A failed ASSERT in
  // here returns only from this helper, and the calling test runs on.
  void open_emoji() {
    frames(3);
    h::click_named("Emoji");
    frames(3);
    ASSERT_TRUE(picker_is_open());
    ASSERT_EQ(h::access_named("Emoji and GIFs").role, ROLE_WINDOW);
  }
  void click_emoji(const char* grid, int e) {
    h::click(ui_id_mix(ui_id(grid), (uint32_t)e));
    frames(3);
  }
};

TEST_F(Picker, AnEmojiGoesInAtTheCaretAndToTheFrontOfRecent) {
  const int heart = emoji_named("sparkling_heart"), second = emoji_named("skull");
  ASSERT_GE(heart, 0);
  ASSERT_GE(second, 0);
  const std::string second_name = emoji_name(second);
  line = "hello world";
  // The caret goes in the middle of the line, after "hello", so text merely appended at the end
  // would fail the test.
  ui_start_editing(field);
  ui_set_caret(field, 5);
  frames(3);
  open_emoji();
  EXPECT_EQ(h::access_with_id(ui_id_mix(ui_id("chat_emoji_popular"), (uint32_t)heart)).name, "sparkling heart");
  EXPECT_TRUE(cells("chat_emoji_recent").empty());
  click_emoji("chat_emoji_popular", heart);
  const std::string heart_text = std::string(emoji_text((uint32_t)heart)) + " ";
  EXPECT_EQ(line, "hello" + heart_text + " world");
  EXPECT_EQ(ui_caret(field, line), 5 + heart_text.size());
  EXPECT_TRUE(picker_is_open()) << "the picker stays for more";
  click_emoji("chat_emoji_popular", second);
  // Clicking in the recent grid inserts as well and moves the heart from second place to first.
  // The setting then holds two names, not three.
  click_emoji("chat_emoji_recent", heart);
  EXPECT_EQ(line, "hello" + heart_text + emoji_text(second) + " " + heart_text + " world");
  EXPECT_EQ(setting_text("emoji_recent"), "sparkling_heart " + second_name);
  EXPECT_EQ(cells("chat_emoji_recent"), (std::vector<int>{heart, second}));

  // The list lives in settings.txt across a restart.
  const std::string saved = write_settings();
  EXPECT_NE(saved.find("emoji_recent=sparkling_heart " + second_name + "\n"), std::string::npos) << saved;
  // The emptied grid shows that the list is drawn from the setting and not from a copy the picker
  // keeps.
  reset_settings();
  frames(3);
  EXPECT_TRUE(cells("chat_emoji_recent").empty());
  read_settings(saved);
  frames(3);
  EXPECT_EQ(cells("chat_emoji_recent"), (std::vector<int>{heart, second}));
}

TEST_F(Picker, AFullLineTakesNoEmojiAndRecentStaysAsItWas) {
  const int fire = emoji_named("fire");
  ASSERT_GE(fire, 0);
  set_setting_text("emoji_recent", "skull");
  line = std::string(958, 'a');
  open_emoji();
  click_emoji("chat_emoji_popular", fire);
  EXPECT_EQ(line.size(), 958u) << "958 + 4 + 1 bytes would pass 4 x 240";
  EXPECT_EQ(setting_text("emoji_recent"), "skull");
  // 955 + 4 + 1 is exactly 960, so a line filled to the very limit is still accepted.
  line.resize(955);
  click_emoji("chat_emoji_popular", fire);
  EXPECT_EQ(line.size(), 955 + std::strlen(emoji_text((uint32_t)fire)) + 1);
  EXPECT_EQ(setting_text("emoji_recent"), "fire skull");
}

TEST_F(Picker, RecentKeepsTwentyFourNamesWithinThreeHundredNinetyBytes) {
  // The table's names by length, longest first.
  std::vector<int> by_length;
  for (uint32_t i = 0; i < emoji_count(); i++) by_length.push_back((int)i);
  // Stable, so names of equal length keep the table's order and the lists picked below are the
  // same on every run.
  std::stable_sort(by_length.begin(), by_length.end(),
                   [](int a, int b) { return std::strlen(emoji_name((uint32_t)a)) > std::strlen(emoji_name((uint32_t)b)); });
  const int fire = emoji_named("fire"), star = emoji_named("star");
  auto stored = [](const std::vector<int>& list) {
    std::string s;
    for (int e : list) s += (s.empty() ? "" : " ") + std::string(emoji_name((uint32_t)e));
    return s;
  };
  open_emoji();

  // 24 short names: the new one pushes out the last.
  std::vector<int> shorts;
  // Walks from the shortest name up. Fire is left out because clicking a name already listed would
  // only move it, and nothing would be pushed out.
  for (auto it = by_length.rbegin(); shorts.size() < 24; ++it)
    if (*it != fire) shorts.push_back(*it);
  ASSERT_TRUE(set_setting_text("emoji_recent", stored(shorts).c_str()));
  frames(3);
  click_emoji("chat_emoji_popular", fire);
  std::vector<int> want = {fire};
  want.insert(want.end(), shorts.begin(), shorts.begin() + 23);
  EXPECT_EQ(setting_text("emoji_recent"), stored(want));

  // Long names filling "fire " and the list to at most 385 bytes; then one
  // that passes 390 is skipped and "star" after it is still taken.
  std::vector<int> longs;
  // Starts at the four bytes of "fire"; each further name costs its length and one space. A name
  // that does not fit is passed over, and shorter ones after it are still tried.
  size_t bytes = 4;
  for (int e : by_length) {
    const size_t n = std::strlen(emoji_name((uint32_t)e));
    if (e != fire && e != star && bytes + 1 + n <= 385) {
      longs.push_back(e);
      bytes += 1 + n;
    }
  }
  // With fire, the extra name and star that makes at most 24, so the limit on the count cannot be
  // what drops a name; only the bytes can.
  ASSERT_LE(longs.size(), 21u);
  // Long enough to pass 390 after them, short enough for the setting's 400.
  int extra = -1;
  for (int e : by_length) {
    const size_t n = std::strlen(emoji_name((uint32_t)e));
    // "fire " in front and " star" behind are both five bytes, so bytes + 1 + n is the length of
    // fire, longs and extra, and also of the setting as given. With 385 bytes and a name of 10
    // both are 396: over 390, yet within 400.
    if (e != fire && e != star && std::find(longs.begin(), longs.end(), e) == longs.end() && bytes + 1 + n > 390 &&
        bytes + n <= 399) {
      extra = e;
      break;
    }
  }
  ASSERT_GE(extra, 0);
  std::vector<int> given = longs;
  given.push_back(extra);
  given.push_back(star);
  ASSERT_TRUE(set_setting_text("emoji_recent", stored(given).c_str()));
  frames(3);
  click_emoji("chat_emoji_popular", fire);
  std::vector<int> kept = {fire};
  kept.insert(kept.end(), longs.begin(), longs.end());
  // Star adds five bytes to at most 385, so it just fits within 390.
  kept.push_back(star);
  EXPECT_EQ(setting_text("emoji_recent"), stored(kept));
  EXPECT_LE(setting_text("emoji_recent").size(), 390u);
}

TEST_F(Picker, RecentReadsKnownNamesInStoredOrderWithRepeats) {
  const int fire = emoji_named("fire"), skull = emoji_named("skull");
  // Doubled spaces yield no entry, and "nonsense", "FIRE" and "red_heart" are dropped, so names
  // match by exact case. Reading does not merge repeats.
  ASSERT_TRUE(set_setting_text("emoji_recent", "fire nonsense  skull fire  FIRE red_heart skull"));
  EXPECT_EQ(read_recent_emoji(), (std::vector<int>{fire, skull, fire, skull}));
  ASSERT_TRUE(set_setting_text("emoji_recent", ""));
  EXPECT_TRUE(read_recent_emoji().empty());
}

TEST_F(Picker, TheSearchFollowsTheFieldAfterItsPause) {
  const int thumbs = emoji_named("thumbs_up_sign");
  ASSERT_GE(thumbs, 0);
  open_emoji();
  h::click_named("Search emoji");
  frames(3);
  h::type("Thumbs Up");
  // Typed in one frame, taken by the field in the next.
  frames(3);
  // With the text taken in the second frame, the lists are checked 0.016 + 0.36 + 0.016 = 0.392 s
  // later. The next 0.03 s and three frames bring that to 0.470 s, by which time the results must
  // show.
  h::fake_time() += 0.36;
  frames(1);
  EXPECT_FALSE(cells("chat_emoji_popular").empty()) << "still the lists before the pause is over";
  EXPECT_TRUE(cells("chat_emoji_found").empty());
  h::fake_time() += 0.03;
  frames(3);
  EXPECT_TRUE(cells("chat_emoji_popular").empty());
  std::vector<int> found = cells("chat_emoji_found");
  EXPECT_NE(std::find(found.begin(), found.end(), thumbs), found.end());

  h::type("zzzz");
  frames(3);
  h::fake_time() += 0.5;
  frames(3);
  bool notice = false;
  for (const ELEMENT* e : h::UI_HARNESS::texts()) notice = notice || e->text == "No emoji by that name.";
  EXPECT_TRUE(notice);
}

TEST_F(Picker, AllEmojiGrowsByOneHundredTwentyNearItsEndAndStartsOverOnATab) {
  // Opening shows at most 240 and one step makes 360, so the table cannot run out before the
  // growth is measured.
  ASSERT_GT(emoji_count(), 480u);
  open_emoji();
  // The frame before the picker had no body to scroll: one step at once.
  const size_t at_open = cells("chat_emoji_all").size();
  EXPECT_TRUE(at_open == 120 || at_open == 240) << at_open;
  frames(5);
  EXPECT_EQ(cells("chat_emoji_all").size(), at_open) << "nothing grows before the player scrolls";
  const h::RECT body = h::rect(ui_id("chat_picker_body"));
  // The pointer is put over the body first so that the wheel turns that list; the distance is far
  // more than it can scroll, which brings it to its end.
  h::move(body.cx(), body.cy());
  ui_push_wheel(-100000);
  // Scrolled at the end of one frame, grown at the end of the next.
  frames(2);
  const size_t grown = cells("chat_emoji_all").size();
  EXPECT_EQ(grown, at_open);
  frames(1);
  EXPECT_EQ(cells("chat_emoji_all").size(), grown + 120) << "one step a frame while near the end";
  // Leaving for the other tab and coming back has to drop the count from at least 240 to 120.
  h::click(ui_id("chat_picker_gif"));
  frames(3);
  h::click(ui_id("chat_picker_emoji"));
  frames(2);
  EXPECT_EQ(cells("chat_emoji_all").size(), 120u) << "a new tab starts over";
}

TEST_F(Picker, ButtonsToggleTabsSwitchAndEscapeOnlyClosesThePicker) {
  frames(3);
  EXPECT_EQ(h::access_named("Emoji").role, ROLE_BUTTON);
  EXPECT_EQ(h::access_named("GIFs").role, ROLE_BUTTON);
  EXPECT_LT(h::access_index("Emoji and GIFs"), 0);
  h::click_named("Emoji");
  frames(3);
  EXPECT_TRUE(picker_is_open());
  EXPECT_TRUE(h::access_with_id(ui_id("chat_picker_emoji")).state & UI_CHOSEN);
  h::click(ui_id("chat_picker_gif"));
  frames(3);
  EXPECT_TRUE(h::access_with_id(ui_id("chat_picker_gif")).state & UI_CHOSEN);
  EXPECT_EQ(h::access_named("Search GIFs").role, ROLE_TEXT_BOX);
  bool loading = false;
  for (const ELEMENT* e : h::UI_HARNESS::texts()) loading = loading || e->text == "Loading\u2026";
  EXPECT_TRUE(loading) << "with no world to ask the wall waits";
  h::click(ui_id("chat_gif_button"));
  frames(3);
  EXPECT_FALSE(picker_is_open()) << "the lit button closes it";
  // Opened again so that Escape has a picker to close, with text in the line that must survive it.
  h::click(ui_id("chat_gif_button"));
  frames(3);
  line = "kept";
  h::key(UI_KEY_ESCAPE);
  frames(3);
  EXPECT_FALSE(picker_is_open());
  EXPECT_EQ(line, "kept");
}

TEST_F(Picker, AChosenGifMakesASayLineWithItsAddressWhole) {
  const std::string url = "https://gifs.example/g/trending/7";
  struct CASE {
    const char* typed;
    std::string sent;
  };
  const CASE cases[] = {
      {"", "say " + url},
      {"   ", "say " + url},
      {"two words ", "say two words " + url},
      {"  lead and trail  ", "say lead and trail " + url},
  };
  for (const CASE& c : cases) {
    // Chosen anew each round, because attaching clears the choice.
    choose_gif(url, -1, 200, 100);
    EXPECT_EQ(attach_chosen_gif(c.typed), c.sent) << c.typed;
    EXPECT_FALSE(gif_is_chosen());
  }
  // With no GIF chosen the text comes back as typed, without "say " in front.
  EXPECT_EQ(attach_chosen_gif("plain"), "plain");

  // Words too long for one command give way at a character boundary.
  std::string words;
  while (words.size() < 600) words += "\u00e5ngstr\u00f6m ";
  choose_gif(url, -1, 200, 100);
  const std::string sent = attach_chosen_gif(words);
  EXPECT_LE(sent.size(), 400u);
  // The lower bound shows that the words are cut no more than needed: "say ", the space and the
  // 33-byte address leave 362 of the 400 bytes for them.
  EXPECT_GT(sent.size(), 390u);
  EXPECT_EQ(sent.rfind("say \u00e5ngstr\u00f6m", 0), 0u);
  EXPECT_EQ(sent.substr(sent.size() - url.size() - 1), " " + url);
  EXPECT_TRUE(valid_utf8(sent));
  // Sent through the real outbox and parsed back, so a cut or bad escaping on the way would show.
  send_command(sent.c_str());
  std::string queued;
  ASSERT_TRUE(pop_outbox(queued));
  json::VALUE v;
  ASSERT_TRUE(json::parse(queued.data(), queued.size(), v));
  EXPECT_EQ(std::string(v.text("text", "")), sent) << "the command carries the address whole";
}

}  // namespace
