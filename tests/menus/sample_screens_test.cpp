// The design samples of "--ui=" through the toolkit: the letters card's
// scale and what it leaves out without its fonts, and the sample pages by
// their accessible names with the ways between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "menus/notices.h"
#include "menus/sample_screens.h"
#include "ui/chrome.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

// The box starts inside out, so the first matching vertex sets all four sides. If no vertex
// matches, the width stays at about -2e9, which is how a fill that was not drawn at all passes a
// "less than" check on its width.
struct BOX {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};

// The extent of every vertex of one colour in the last frame.
BOX extent(const h::UI_HARNESS& ui, uint32_t rgb, float alpha = 1) {
  BOX b;
  const COLOUR c = colour_hex(rgb, alpha);
  // Alpha is compared as well as colour because the samples use one colour at several strengths:
  // the gold outline at 1 and the rule at 0.6 share 0xd9b45a, and only alpha keeps them apart. The
  // tolerance of 0.004 is a little over one step in 255.
  for (const FLAT_VERTEX& v : ui.vertices)
    if (std::fabs(v.tint[0] - c.r) < 0.004f && std::fabs(v.tint[1] - c.g) < 0.004f &&
        std::fabs(v.tint[2] - c.b) < 0.004f && std::fabs(v.see_through - c.a) < 0.004f) {
      // Vertices stand in clip space; the view's pixels run down from its top.
      const float x = (v.place[0] + 1) * (float)ui.width / 2, y = (v.place[1] + 1) * (float)ui.height / 2;
      b.x0 = std::min(b.x0, x);
      b.y0 = std::min(b.y0, y);
      b.x1 = std::max(b.x1, x);
      b.y1 = std::max(b.y1, y);
    }
  return b;
}

TEST(LettersSample, TheCardScalesWithTheWindowBetweenAHalfAndThree) {
  struct CASE {
    int w, h;
    float scale;
  };
  // The expected scales are the smaller of w / 604 and h / 720, held between 0.5 and 3. 1208x900
  // gives 2 and 1.25, so 1.25; 100x100 gives about 0.14 and is raised to 0.5; 4000x4000 gives
  // about 5.6 and is cut to 3. 604 is the 560 of the card and a pad of 22 on either side.
  const CASE cases[] = {{302, 360, 0.5f}, {100, 100, 0.5f}, {604, 720, 1}, {1208, 900, 1.25f},
                        {1812, 2160, 3},  {4000, 4000, 3}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    h::UI_HARNESS ui(c.w, c.h);
    ASSERT_TRUE(ui.use_built_fonts());
    ui.frame([&] { letters_sample((float)c.w, (float)c.h, 0); });
    // The card's gold outline: at pad, floor (560 s) wide.
    const BOX gold = extent(ui, 0xd9b45a);
    // Pad and width are each cut to whole pixels on their own: at 1.25 the pad is 27.5, so 27, and
    // the width 700. Rounding the pad up would put the outline a pixel off.
    const float pad = std::floor(22 * c.scale);
    EXPECT_NEAR(gold.x0, pad, 0.01f);
    EXPECT_NEAR(gold.x1 - gold.x0, std::floor(560 * c.scale), 0.01f);
    EXPECT_NEAR(gold.y0, pad, 0.01f);
  }
}

TEST(LettersSample, ThePhrasesAndTheBarNeedTheTitleAndBodyFonts) {
  h::UI_HARNESS ui(604, 720);
  ui.frame([] { letters_sample(604, 720, 0); });
  // The small pack has "body" but no "title": the card and its rule only.
  EXPECT_TRUE(ui.drew_colour(0xd9b45a, 0.6f)) << "the rule";
  // These inks belong to the phrases and the bar. 0xf1eee6 is asked for only in the second half,
  // so nothing is claimed here about it without the built fonts.
  for (uint32_t ink : {0xdad7d0u, 0x4fbf8au, 0xd08a3cu, 0x060b09u, 0x9c98a6u})
    EXPECT_FALSE(ui.drew_colour(ink)) << std::hex << ink;
  ASSERT_TRUE(ui.use_built_fonts());
  // The frame is drawn again because the colours are looked up in what the last frame drew, and
  // that one still had the small pack.
  ui.frame([] { letters_sample(604, 720, 0); });
  for (uint32_t ink : {0xdad7d0u, 0x4fbf8au, 0xd08a3cu, 0x060b09u, 0x9c98a6u, 0xf1eee6u})
    EXPECT_TRUE(ui.drew_colour(ink)) << std::hex << ink;
}

TEST(LettersSample, TheBarsFillFollowsTheClock) {
  h::UI_HARNESS ui(604, 720);
  ASSERT_TRUE(ui.use_built_fonts());
  // The bar's measures at scale 1: inner is 560 - 12 = 548 and the fill starts at x = 44 + 6 = 50.
  // A full bar is inner less two pads, 504 wide, so the half at clock 0 is 252.
  const float pad = 22, o = 2, inner = 560 - 6 * o, x = 2 * pad + 3 * o;
  struct CASE {
    float clock, fill;
  };
  // f = 0.5 + 0.5 sin (1.5 t): a quarter turn full, three quarters empty.
  const float pi = 3.14159265f;
  for (const CASE& c : {CASE{0, 0.5f}, CASE{pi / 3, 1}, CASE{pi, 0}}) {
    ui.frame([&] { letters_sample(604, 720, c.clock); });
    // The fill is the green at alpha 0.85. The same green is also drawn at full alpha elsewhere on
    // the card, which would widen the box if alpha were left out.
    const BOX fill = extent(ui, 0x4fbf8a, 0.85f);
    // An empty bar may be drawn with no width or not at all. Its left edge then means nothing, so
    // only the width is checked.
    if (c.fill == 0) {
      EXPECT_LT(fill.x1 - fill.x0, 0.01f);
    } else {
      EXPECT_NEAR(fill.x0, x, 0.01f);
      EXPECT_NEAR(fill.x1 - fill.x0, c.fill * (inner - 2 * pad), 0.05f) << c.clock;
    }
  }
}

// Draws the sample pages by number. Every frame passes n again, so a click or key is followed by
// frames of the page last asked for, and any move to another page has to come from the samples
// themselves.
class Samples : public ::testing::Test {
 protected:
  h::UI_HARNESS ui{1280, 720};
  int n = 2;
  void SetUp() override {
    ASSERT_TRUE(ui.use_built_fonts());
    static const char text[] = "Fonts\n=====\n\nDejaVu fonts are free to share.\n";
    // The text is static, so its bytes outlive the test whatever the notices keep of them. The
    // length leaves out the closing zero of the literal.
    load_notices((const uint8_t*)text, sizeof text - 1);
  }
  // The notices outlive the fixture, so they are emptied for the tests that follow in the same
  // process.
  void TearDown() override { load_notices(nullptr, 0); }
  // Input is applied at the end of a frame, read in the next, and its page
  // or panel is declared (and laid out beside its anchor) in the one after.
  void page(int which, int frames = 3) {
    n = which;
    ui.frames(frames, [this] { sample_screens(n); });
  }
  void frames(int k = 3) { ui.frames(k, [this] { sample_screens(n); }); }
  void click(const char* name) {
    h::click_named(name);
    frames();
  }
  // The index is asked first, so access_named is reached only for a name that is there.
  bool heard(const char* name, ACCESS_ROLE role) { return h::access_index(name) >= 0 && h::access_named(name).role == role; }
  bool on_party() { return heard("Search the party", ROLE_TEXT_BOX); }
  // The window's id alone proves little, as page 14 shows the notices in a window of the same id.
  // The title and a slider of the page tell the two apart.
  bool on_settings() {
    const ACCESS_ITEM& w = h::access_with_id(ui_id("sample_window"));
    return w.role == ROLE_WINDOW && w.name == "Settings" && heard("Interface size", ROLE_SLIDER);
  }
};

TEST_F(Samples, PagesThreeAndFifteenAreTheSettingsAndCloseLeadsToTheParty) {
  // 40 has no page of its own in these tests and must land on the settings just as 3 and 15 do.
  for (int which : {3, 15, 40}) {
    SCOPED_TRACE(which);
    page(which);
    EXPECT_TRUE(on_settings());
    static const char* const tabs[4] = {"Display", "Sound", "Controls", "Keys"};
    for (uint32_t i = 0; i < 4; i++) {
      EXPECT_EQ(h::access_with_id(ui_id_indexed("sample_tab", i)).role, ROLE_TAB);
      EXPECT_EQ(h::access_with_id(ui_id_indexed("sample_tab", i)).name, tabs[i]);
    }
    h::click(window_close_id(ui_id("sample_window")));
    frames();
    EXPECT_TRUE(on_party());
  }
  // Its sliders tell readers the ranges their texts show, stepping by a
  // twentieth.
  page(3);
  // The steps are a twentieth of each range in the units shown: (150 - 50) / 20 = 5 and 10 / 20 =
  // 0.5.
  const struct {
    const char* name;
    double minimum, maximum, current, step;
  } sliders[] = {{"Interface size", 50, 150, 100, 5}, {"TV safe margin", 0, 10, 0, 0.5}};
  for (const auto& c : sliders) {
    const ACCESS_ITEM& item = h::access_named(c.name);
    ASSERT_TRUE(item.ranged) << c.name;
    EXPECT_DOUBLE_EQ(item.range.minimum, c.minimum) << c.name;
    EXPECT_DOUBLE_EQ(item.range.maximum, c.maximum) << c.name;
    EXPECT_DOUBLE_EQ(item.range.current, c.current) << c.name;
    EXPECT_DOUBLE_EQ(item.range.step, c.step) << c.name;
  }
  page(3);
  click("Apply");
  EXPECT_TRUE(on_party());
  page(2);
  click("Sound & Voice");
  EXPECT_TRUE(on_settings()) << "the settings lines lead to the settings sample";
  h::key(UI_KEY_ESCAPE);
  frames();
  EXPECT_TRUE(on_party());
}

// The window system reports the pointer as the window opens, before the
// first frame: page 4 still opens at the bottom of the settings, page 3 at
// the top, and a wheel turned on the page then scrolls it.
TEST_F(Samples, ScrolledPagesOpenAtTheirPlaceWhateverCameBeforeTheFirstFrame) {
  // Pages 3 and 4 scroll the same body, so a place left by one would carry over to the other if
  // opening a page did not set it. The last steps of the test go from one to the other for that
  // reason.
  const UI_ID body = ui_id_part(ui_id("sample_window"));
  // A single frame of another page, then a pointer move that no frame has read yet: the assertion
  // below makes sure the input is still waiting when page 4 opens, or the test would prove
  // nothing.
  page(2, 1);
  h::move(640, 360);
  ASSERT_TRUE(ui_input_arrived());
  page(4);
  ASSERT_TRUE(on_settings());
  // Without something to scroll, place and end would both be 0 and the next check would pass for
  // any page.
  ASSERT_GT(ui_scroll_max_of(body), 0.5f);
  EXPECT_FLOAT_EQ(ui_scroll_of(body), ui_scroll_max_of(body));
  ui_push_wheel(2);
  frames();
  EXPECT_LT(ui_scroll_of(body), ui_scroll_max_of(body) - 0.5f) << "the user scrolls";
  // More frames without input show that the page sets its place when it opens and not on each
  // frame, which would undo the user's wheel.
  const float scrolled = ui_scroll_of(body);
  frames();
  EXPECT_FLOAT_EQ(ui_scroll_of(body), scrolled) << "and the page keeps it";
  page(3);
  EXPECT_FLOAT_EQ(ui_scroll_of(body), 0);
  page(4);
  EXPECT_FLOAT_EQ(ui_scroll_of(body), ui_scroll_max_of(body));
}

TEST_F(Samples, ThePartySearchKeepsFinestepOnlyForItsLetters) {
  page(2);
  EXPECT_EQ(h::access_named("Finestep").role, ROLE_ITEM);
  struct CASE {
    const char* typed;
    bool found;
  };
  // "STEP" finds Finestep in spite of its capitals and from the middle of the name. "x" matches
  // nobody, so the notice takes the list's place, and the empty search brings everyone back.
  for (const CASE& c : {CASE{"STEP", true}, CASE{"x", false}, CASE{"", true}}) {
    SCOPED_TRACE(c.typed);
    h::click_named("Search the party");
    frames();
    // Ten presses are more than any case types, so the field is empty before the next one. The
    // first case presses them all in an empty field, which must do no harm.
    for (int i = 0; i < 10; i++) h::key(UI_KEY_BACKSPACE);
    h::type(c.typed);
    frames(3);
    EXPECT_EQ(h::access_index("Finestep") >= 0, c.found);
    EXPECT_EQ(h::heard_anywhere("No one in your party has a name like that."), !c.found);
  }
}

TEST_F(Samples, TheNearPageOpensMirellesCardAndEscapeStepsBackWithNoWayOut) {
  page(12);
  for (const char* row : {"Old Tamsin, the lamplighter", "Mirelle", "a sewer rat", "an oak"})
    EXPECT_GE(h::access_index(row), 0) << row;
  // Mirelle's card stands open at start with the gestures beside it.
  EXPECT_TRUE(heard("Look", ROLE_BUTTON));
  EXPECT_TRUE(heard("Wave", ROLE_BUTTON));
  h::key(UI_KEY_ESCAPE);
  frames();
  EXPECT_FALSE(heard("Wave", ROLE_BUTTON)) << "Escape closes the sub-list first";
  EXPECT_TRUE(heard("Look", ROLE_BUTTON));
  click("Cast");
  // A sub-list settles beside its button a frame after it first appears.
  frames(2);
  EXPECT_TRUE(heard("Ward", ROLE_BUTTON));
  click("Ward");
  EXPECT_FALSE(heard("Look", ROLE_BUTTON)) << "a spell closes the card";
  click("Mirelle");
  EXPECT_TRUE(heard("Look", ROLE_BUTTON));
  click("a sewer rat");
  EXPECT_FALSE(heard("Look", ROLE_BUTTON)) << "only Mirelle has a card";
  // With the card already closed, neither Escape nor the close button may lead away from a near
  // page.
  h::key(UI_KEY_ESCAPE);
  frames();
  h::click(ui_id("sample_close"));
  frames();
  EXPECT_TRUE(heard("Mirelle", ROLE_ITEM) || h::access_index("Mirelle") >= 0) << "the near pages have no way back";
  EXPECT_FALSE(on_party());

  // Each list keeps to its own kind: Places drops Mirelle and the oak, and Things brings back the
  // oak and drops the court.
  click("Places");
  EXPECT_LT(h::access_index("Mirelle"), 0);
  EXPECT_GE(h::access_index("The Dragon's Muse"), 0);
  EXPECT_GE(h::access_index("The Fountain Court"), 0);
  EXPECT_LT(h::access_index("an oak"), 0);
  click("Things");
  EXPECT_GE(h::access_index("an oak"), 0);
  EXPECT_GE(h::access_index("a street lamp"), 0);
  EXPECT_LT(h::access_index("The Fountain Court"), 0);
}

TEST_F(Samples, PageThirteenHasNoChatAndSaysWhy) {
  page(13);
  EXPECT_TRUE(heard("Look", ROLE_BUTTON));
  EXPECT_TRUE(heard("Cast", ROLE_BUTTON));
  // Look and Cast are found first, so these absences cannot pass merely because the card was not
  // drawn.
  for (const char* gone : {"Whisper", "Emote", "Profile", "Wave"}) EXPECT_LT(h::access_index(gone), 0) << gone;
  EXPECT_TRUE(h::heard_anywhere("Chat and players' own words are turned off for this account by its family settings."));
}

TEST_F(Samples, PageFourteenShowsTheNoticesAndEscapeGoesToTheParty) {
  page(14);
  EXPECT_EQ(h::access_with_id(ui_id("sample_window")).role, ROLE_WINDOW);
  EXPECT_EQ(h::access_with_id(ui_id("sample_window")).name, "Other people's work");
  // This is the text that SetUp loaded, so the page shows the store's notices and not words of its
  // own.
  EXPECT_TRUE(h::heard_anywhere("DejaVu fonts are free to share."));
  h::key(UI_KEY_ESCAPE);
  frames();
  EXPECT_TRUE(on_party());
}

TEST_F(Samples, TheMenuLinesLeadToTheSheetPagesAndBackLeadsHome) {
  struct CASE {
    const char* line;
    const char* shows;
  };
  const CASE cases[] = {{"Items", "a leather cap"},
                        {"Equipment", "Equip all recommended"},
                        {"Skills & stats", "Power Strike"},
                        {"Hired help", "Brann Oakhand"}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.line);
    page(2);
    click(c.line);
    frames();
    EXPECT_TRUE(h::heard_anywhere(c.shows));
    EXPECT_TRUE(h::access_with_id(ui_id_indexed("sample_command", 0)).id != 0) << "the sample menu stands beside";
    h::click(ui_id("sample_back"));
    frames();
    EXPECT_TRUE(on_party());
  }
  // Page 9 shows the same Power Strike that the "Skills & stats" line leads to. Here Escape is the
  // way home in place of the Back button.
  page(9);
  EXPECT_TRUE(h::heard_anywhere("Power Strike"));
  h::key(UI_KEY_ESCAPE);
  frames();
  EXPECT_TRUE(on_party());
}

TEST_F(Samples, PageSixOpensTheSwordsMenuAndTwoEscapesGoHome) {
  page(6);
  EXPECT_TRUE(heard("Equip", ROLE_BUTTON));
  EXPECT_TRUE(h::heard_anywhere("A plain blade, well kept. Better than what you hold."));
  h::key(UI_KEY_ESCAPE);
  // One Escape closes one layer: the bag's "a leather cap" must still be heard after the first,
  // and only the second leaves for the party.
  frames();
  EXPECT_LT(h::access_index("Equip"), 0) << "the first Escape closes the menu";
  EXPECT_TRUE(h::heard_anywhere("a leather cap"));
  h::key(UI_KEY_ESCAPE);
  frames();
  EXPECT_TRUE(on_party());

  page(5);
  EXPECT_LT(h::access_index("Equip"), 0) << "page 5 starts with no menu";
  h::click(ui_id_indexed("sample_thing", 1));
  frames(3);
  EXPECT_TRUE(h::heard_anywhere("Something from your bag."));
  click("Look");
  frames();
  EXPECT_LT(h::access_index("Look"), 0) << "an action closes the menu";
}

TEST_F(Samples, ACompanionIsRenamedOnlyToANameGiven) {
  page(11);
  // The new-name field has not been touched yet, so this click asks for a rename to an empty name.
  h::click(ui_id_indexed("sample_rename", 0));
  frames(3);
  EXPECT_TRUE(h::heard_anywhere("Brann Oakhand")) << "an empty name renames nobody";
  h::click(ui_id_indexed("sample_new_name", 0));
  frames();
  h::type("Tor");
  // The letters get their own frames before Enter, so the name stands in the field when it is
  // sent.
  frames();
  h::key(UI_KEY_ENTER);
  frames(3);
  EXPECT_TRUE(h::heard_anywhere("Tor"));
  EXPECT_FALSE(h::heard_anywhere("Brann Oakhand"));
  // The other companion keeps her name: a rename touches only the row it was typed in.
  EXPECT_TRUE(h::heard_anywhere("Sela Morrow"));
}

}  // namespace
