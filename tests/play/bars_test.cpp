// The top and bottom bars through the UI toolkit: what shows at which
// width, the time-of-day chip, hunger and sanity, the mail badge, the lit
// menu button, where the bars stand and what they answer; and the texts
// they write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "../ui/ui_harness.h"
#include "base/json.h"
#include "play/bars.h"
#include "session/sheet.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

// Feeds the session sheet with JSON messages, draws both bars in a UI harness, and then reads what
// the frame left: text elements, accessibility entries, vertices and the action the top bar
// returned. The sheet, the right inset and the fight flag are shared state that outlives a test,
// so the fixture resets them before and after. The later tests call the text formatters directly,
// without a UI. A failed parse in tell() returns from tell() alone, and the calling test goes on.
void tell(const std::string& text) {
  json::VALUE v;
  ASSERT_TRUE(json::parse(text.data(), text.size(), v)) << text;
  on_sheet_message(v);
}

class Bars : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_sheet();
    set_bar_right_inset(0);
    set_bar_fight_mode(false);
  }
  void TearDown() override {
    reset_sheet();
    set_bar_right_inset(0);
    set_bar_fight_mode(false);
  }
  // The bars as the play screen draws them; the top bar's answer.
  static int bars(bool near_open = false, bool show_near = false) {
    reserve_bar_space(true);
    int action = draw_top_bar("Typed", near_open, show_near);
    draw_bottom_bar();
    return action;
  }
  static const ELEMENT* text_leaf(const std::string& text) {
    for (const ELEMENT* e : h::UI_HARNESS::texts())
      if (e->text == text) return e;
    return nullptr;
  }
};

// The cases sit on both sides of three limits: the room name and the day chip appear together from
// 440, the level from 640 and the clock from 820. So at 819 the clock must still be missing, while
// the character's name shows at each width.
TEST_F(Bars, WhatShowsAtEachWidth) {
  tell("{\"t\":\"stats\",\"name\":\"Aldric\",\"level\":7}");
  tell("{\"t\":\"room\",\"name\":\"Mossy Clearing\",\"phase\":\"day\",\"outdoors\":true}");
  tell("{\"t\":\"clock\",\"phase\":\"day\",\"hour\":9,\"minute\":5}");
  // view width, then the place block, the clock and the level beside the name
  const struct {
    int width;
    bool place, clock, level;
  } cases[] = {{430, false, false, false}, {439, false, false, false}, {440, true, false, false},
               {639, true, false, false},  {640, true, false, true},   {819, true, false, true},
               {820, true, true, true},    {1100, true, true, true}};
  for (const auto& c : cases) {
    h::UI_HARNESS ui(c.width, 400);
    ASSERT_TRUE(ui.use_built_fonts());
    ui.frame([] { bars(); });
    EXPECT_EQ(text_leaf("Mossy Clearing") != nullptr, c.place) << c.width;
    EXPECT_EQ(text_leaf("Day") != nullptr, c.place) << c.width;
    EXPECT_EQ(h::heard_anywhere("09:05"), c.clock) << c.width;
    EXPECT_EQ(text_leaf("Level 7") != nullptr, c.level) << c.width;
    EXPECT_NE(text_leaf("Aldric"), nullptr) << c.width;
  }
}

// The cases pin down which source wins. A room with outdoors false gives Indoors whatever the
// clock says; outdoors the clock's phase beats the room's, so dusk with a dawn clock reads Dawn;
// the room's phase counts when no clock has come. An unknown phase such as noon gives no chip, and
// a fight hides it.
TEST_F(Bars, TheTimeOfDayChip) {
  // room message (or none), clock phase, fight view, then the chip's word
  const struct {
    const char* room;
    const char* clock_phase;
    bool fight;
    const char* word;
  } cases[] = {
      {nullptr, "night", false, "Night"},
      {"{\"t\":\"room\",\"name\":\"Cellar\",\"phase\":\"day\",\"outdoors\":false}", "night", false, "Indoors"},
      {"{\"t\":\"room\",\"name\":\"Field\",\"phase\":\"dusk\",\"outdoors\":true}", "", false, "Dusk"},
      {"{\"t\":\"room\",\"name\":\"Field\",\"phase\":\"dusk\",\"outdoors\":true}", "dawn", false, "Dawn"},
      {nullptr, "noon", false, nullptr},
      {nullptr, "day", true, nullptr},
  };
  h::UI_HARNESS ui(1000, 400);
  ASSERT_TRUE(ui.use_built_fonts());
  for (const auto& c : cases) {
    // Without this the Field room of an earlier case would still stand in the last two, which send
    // no room.
    reset_sheet();
    if (c.room) tell(c.room);
    if (*c.clock_phase) tell(std::string("{\"t\":\"clock\",\"phase\":\"") + c.clock_phase + "\",\"hour\":1}");
    set_bar_fight_mode(c.fight);
    ui.frame([] { bars(); });
    for (const char* word : {"Night", "Indoors", "Dusk", "Dawn", "Day"})
      EXPECT_EQ(text_leaf(word) != nullptr, c.word && std::string(c.word) == word) << word << " " << c.clock_phase;
    EXPECT_EQ(h::heard_anywhere("01:00"), *c.clock_phase && !c.fight) << "the clock hides in a fight";
    if (c.room && c.fight) {
      EXPECT_NE(text_leaf("Field"), nullptr) << "the room name stays";
    }
  }
}

TEST_F(Bars, HungerSanityAndTheBottomBarsNumbers) {
  h::UI_HARNESS ui(1280, 720);
  ASSERT_TRUE(ui.use_built_fonts());
  ui.frame([] { bars(); });
  EXPECT_GE(h::access_index("Level 1"), 0) << "before any stats the level shows as 1";
  EXPECT_LT(h::access_index("Hunger -1%"), 0) << "no hunger before the world sends one";
  EXPECT_FALSE(h::heard_anywhere("Sanity"));

  // full, mind, then the colours of their values
  const struct {
    // Low values turn to 0xE0645A: for hunger 24 is low and 62 is not, for sanity 4 is low and 25
    // is not. Zero is a real value and still shows as 0%.
    int full, mind;
    uint32_t full_colour, mind_colour;
  } cases[] = {{24, 25, 0xE0645A, 0xF6F1E2}, {0, 100, 0xE0645A, 0xF6F1E2}, {62, 4, 0xF6F1E2, 0xE0645A}};
  for (const auto& c : cases) {
    // The fixed values cover edges too: 1523.5 must round to 1,524, the negative xp keeps its
    // sign, and level 0 is raised to 1.
    tell("{\"t\":\"stats\",\"level\":0,\"gold\":1523.5,\"xp\":-48210,\"full\":" + std::to_string(c.full) +
         ",\"mind\":" + std::to_string(c.mind) + "}");
    ui.frame([] { bars(); });
    const std::string hunger = std::to_string(c.full) + "%", sanity = std::to_string(c.mind) + "%";
    EXPECT_GE(h::access_index(("Hunger " + hunger).c_str()), 0);
    EXPECT_GE(h::access_index(("Sanity " + sanity).c_str()), 0);
    // The lookup goes by text, so full and mind must differ within a case, or both pointers would
    // name the same element.
    const ELEMENT* f = text_leaf(hunger);
    const ELEMENT* m = text_leaf(sanity);
    ASSERT_TRUE(f && m);
    EXPECT_EQ(f->text_style.colour.r, colour_hex(c.full_colour, 1).r) << c.full;
    EXPECT_EQ(m->text_style.colour.r, colour_hex(c.mind_colour, 1).r) << c.mind;
  }
  EXPECT_GE(h::access_index("Level 1"), 0) << "level 0 shows as 1";
  EXPECT_GE(h::access_index("Gold 1,524"), 0);
  EXPECT_GE(h::access_index("Exp -48,210"), 0);
  // A negative number stands for no value, so both entries disappear rather than read -3% and -1%.
  tell("{\"t\":\"stats\",\"full\":-3,\"mind\":-1}");
  ui.frame([] { bars(); });
  EXPECT_FALSE(h::heard_anywhere("Hunger"));
  EXPECT_FALSE(h::heard_anywhere("Sanity"));
}

TEST_F(Bars, TheMailBadgeAndTheLitMenuButton) {
  h::UI_HARNESS ui(1280, 720);
  ASSERT_TRUE(ui.use_built_fonts());
  ui.frame([] { bars(); });
  EXPECT_FALSE(ui.drew_colour(0xD0453A)) << "no badge without mail";
  tell("{\"t\":\"stats\",\"mail\":12}");
  ui.frame([] { bars(); });
  EXPECT_TRUE(ui.drew_colour(0xD0453A));
  ASSERT_NE(text_leaf("12"), nullptr);
  const h::RECT mail = h::access_rect("Mail");
  const ELEMENT* count = text_leaf("12");
  EXPECT_GT(count->x + count->w, mail.x + mail.w - 1) << "the badge stands out over the button's right edge";
  EXPECT_LT(count->y, mail.y);

  // Taken while the button is unlit, because the last check compares the lit width with this one.
  const h::RECT menu = h::access_rect("Main menu");
  EXPECT_EQ(text_leaf("MENU"), nullptr);
  h::move(menu.cx(), menu.cy());
  ui.frames(2, [] { bars(); });
  ASSERT_NE(text_leaf("MENU"), nullptr) << "MENU shows while the button is lit";
  EXPECT_GT(h::access_rect("Main menu").w, menu.w + 4 + text_leaf("MENU")->w - 1);
}

// The window is 1280 wide and the side column 330, so the bars end at 950; the bottom bar begins
// at 720 - 26 = 694.
TEST_F(Bars, TheBarsFrameTheViewAndEndAtTheSideColumn) {
  h::UI_HARNESS ui(1280, 720);
  ASSERT_TRUE(ui.use_built_fonts());
  ui.frame([] {
    set_bar_right_inset(side_column_width());
    bars();
  });
  const h::RECT top = h::access_rect("The bar along the top"), bottom = h::access_rect("The bar along the bottom");
  EXPECT_EQ(top.x, 0);
  EXPECT_EQ(top.y, 0);
  EXPECT_EQ(top.w, 950);
  EXPECT_EQ(top.h, 34);
  EXPECT_EQ(bottom.y, 694);
  EXPECT_EQ(bottom.w, 950);
  EXPECT_EQ(bottom.h, 26);
  EXPECT_EQ(h::access_named("The bar along the top").role, ROLE_WINDOW);
  // The separators: one pixel of 0x24402F along the top bar's bottom edge and
  // the bottom bar's top edge, across the bar.
  int rows[2] = {-1, -1};
  // The separators are looked for in the raw vertices: those of the right colour whose x is 950,
  // the bars' right end. Clip space is turned into pixels of the 1280 by 720 window, so clip 0, 0
  // becomes 640, 360.
  for (const FLAT_VERTEX& v : ui.vertices) {
    COLOUR c = colour_hex(0x24402F, 1);
    // The draw list holds clip-space places, y up.
    const float x = (v.place[0] + 1) * 640, y = (1 - v.place[1]) * 360;
    if (std::fabs(v.tint[0] - c.r) < 0.004f && std::fabs(v.tint[1] - c.g) < 0.004f && std::lround(x) == 950) {
      // Keeping the greatest y finds the lower edge of a one-pixel line: 34 for the one from 33 to
      // 34. A row still at -1 means that no vertex matched.
      if (y < 100) rows[0] = std::max(rows[0], (int)std::lround(y));
      if (y > 600) rows[1] = std::max(rows[1], (int)std::lround(y));
    }
  }
  EXPECT_EQ(rows[0], 34) << "the top separator's lower edge";
  EXPECT_EQ(rows[1], 695) << "the bottom separator's lower edge";
  // Without the column the view is the bars' whole width; the view between
  // them is the window less 60 units.
  set_bar_right_inset(-5);
  ui.frame([] { bars(); });
  // The inset of -5 counts as 0: the width is 1280, not 1285.
  EXPECT_EQ(h::access_rect("The bar along the top").w, 1280);
  EXPECT_EQ(ui_view_height(), 720 - 34 - 26);
  reserve_bar_space(false);
  EXPECT_EQ(ui_view_height(), 720);
}

// The column is 330 wide from a view of 1100 on, and 0 at 1099; with the setting off it is 0 even
// at 1920.
TEST_F(Bars, TheSideColumnNeedsAWideView) {
  const struct {
    int width;
    bool shown;
    float expected;
  } cases[] = {{800, true, 0}, {1099, true, 0}, {1100, true, 330}, {1920, true, 330}, {1920, false, 0}};
  for (const auto& c : cases) {
    h::UI_HARNESS ui(c.width, 720);
    set_setting_number("side_shown", c.shown);
    ui.frame([] {});
    EXPECT_EQ(side_column_width(), c.expected) << c.width;
  }
  // The fixture does not reset settings, and the last case leaves side_shown off, so it is undone
  // here.
  reset_settings();
}

TEST_F(Bars, WhatTheTopBarAnswers) {
  h::UI_HARNESS ui(700, 500);
  ASSERT_TRUE(ui.use_built_fonts());
  int answer = -1;
  ui.frame([&] { answer = bars(false, true); });
  EXPECT_EQ(answer, BAR_NOTHING);
  EXPECT_EQ(h::access_named("Near").description, "Off");
  const struct {
    const char* name;
    int answer;
  } cases[] = {{"Main menu", BAR_MENU}, {"Near", BAR_NEAR}, {"Whispers", BAR_WHISPERS}, {"Mail", BAR_MAIL}};
  for (const auto& c : cases) {
    h::click_named(c.name);
    // The second frame's answer is the one compared; the frame after it must return BAR_NOTHING,
    // so that a caller acting on the answer does not act twice for one click.
    ui.frame([&] { answer = bars(false, true); });
    ui.frame([&] { answer = bars(false, true); });
    EXPECT_EQ(answer, c.answer) << c.name;
    ui.frame([&] { answer = bars(false, true); });
    EXPECT_EQ(answer, BAR_NOTHING) << "once";
  }
  ui.frame([&] { answer = bars(true, true); });
  EXPECT_EQ(h::access_named("Near").description, "On");
  EXPECT_TRUE(h::access_named("Near").state & UI_CHOSEN);
  // near_open stays true here, which shows that show_near alone takes the switch away.
  ui.frame([&] { answer = bars(true, false); });
  EXPECT_LT(h::access_index("Near"), 0) << "no Near switch beside the side column";
  EXPECT_NE(text_leaf("Typed"), nullptr) << "the typed name until the world names the character";
}

// Rounding comes before grouping: 999.6 becomes 1000 and then gets its comma. The minus sign does
// not count as a digit, so 100000 and -1500 get no comma in front.
TEST(BarTexts, FormatThousands) {
  const struct {
    double x;
    const char* text;
  } cases[] = {{1234567.4, "1,234,567"}, {999, "999"}, {-1500, "-1,500"}, {0, "0"},
               {1000, "1,000"},          {999.6, "1,000"}, {100000, "100,000"}, {-12.2, "-12"}};
  for (const auto& c : cases) EXPECT_EQ(format_thousands(c.x), c.text) << c.x;
  // The largest doubles of the world keep all their digits.
  const std::string big = format_thousands(1e308);
  // 1e308 prints as 309 digits, which need (309 - 1) / 3 = 102 commas; as 309 divides by 3, the
  // first group has three digits.
  EXPECT_EQ(big.size(), 309u + 102u);
  EXPECT_EQ(big.substr(0, 4), "100,");
  EXPECT_EQ(std::count(big.begin(), big.end(), ','), 102);
  EXPECT_EQ(format_thousands(-1e308).size(), big.size() + 1);
}

// Whole numbers skip the library's float printing: the texts must stay
// what "%.0f" writes, at the edges too, and be cut as snprintf cuts.
TEST(BarTexts, WholeNumbersAsPrintfWrites) {
  // Chosen where a short cut through integers could differ from "%.0f": halves go to the even
  // neighbour (0.5 to 0, 1.5 to 2, 2.5 to 2), -0.4 keeps its sign as -0, and 2^63 no longer fits a
  // signed 64-bit integer, while 9223372036854774784 is the last double below it.
  const double values[] = {0,
                           -0.0,
                           1,
                           -1,
                           0.5,
                           1.5,
                           2.5,
                           -2.5,
                           -0.4,
                           61,
                           84,
                           1e15,
                           9007199254740992.0,
                           -9007199254740993.0,
                           9223372036854774784.0,
                           -9223372036854774784.0,
                           9223372036854775808.0,
                           -9223372036854775808.0,
                           1e19,
                           std::numeric_limits<double>::max(),
                           -std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  // 320 holds the longest result: a sign, 309 digits and the terminator. 48 cuts the largest
  // values, 4 leaves three characters, and 1 the terminator alone.
  for (double x : values)
    for (size_t room : {size_t(320), size_t(48), size_t(4), size_t(1)}) {
      char want[320], got[320];
      std::memset(got, 'x', sizeof got);
      const int want_n = std::snprintf(want, room, "%.0f", x);
      // The return value is the full length even when the text is cut: 1e15 in a room of 4 leaves
      // "100" and returns 16.
      EXPECT_EQ(format_whole(got, room, x), want_n) << x << " in " << room;
      EXPECT_STREQ(got, want) << x << " in " << room;
    }
  // Room for five characters and the terminator, so 61/84/99 is cut after 61/84.
  char cut[6];
  join_texts(cut, sizeof cut, {"61", "/", "84", "/", "99"});
  EXPECT_STREQ(cut, "61/84");
  join_texts(cut, sizeof cut, {"", "7"});
  EXPECT_STREQ(cut, "7");
}

TEST(BarTexts, FormatThousandsAtTheEdges) {
  const struct {
    double x;
    const char* text;
  } cases[] = {{-0.0, "-0"},
               {-0.4, "-0"},
               {2.5, "2"},
               {9007199254740992.0, "9,007,199,254,740,992"},
               {9223372036854774784.0, "9,223,372,036,854,774,784"},
               {-9223372036854775808.0, "-9,223,372,036,854,775,808"},
               {1e19, "10,000,000,000,000,000,000"},
               {std::numeric_limits<double>::infinity(), "inf"},
               {-std::numeric_limits<double>::infinity(), "-inf"}};
  for (const auto& c : cases) EXPECT_EQ(format_thousands(c.x), c.text) << c.x;
}

// Fills a clock by hand and checks the line written from it. A clear sky takes its icon from the
// phase, the sun by day and the moon at night; a phase or sky without an icon leaves just its
// text. Hour and minute are padded to two digits, as in 00:07.
TEST(BarTexts, ClockAndWeather) {
  auto clock = [](const char* phase, int hour, int minute, const char* sky = nullptr, const char* label = "",
                  int temperature = 0) {
    CLOCK c;
    c.valid = true;
    c.phase = phase;
    c.hour = hour;
    c.minute = minute;
    c.sky = sky != nullptr;
    c.sky_kind = sky ? sky : "";
    c.sky_label = label;
    c.temperature = temperature;
    return c;
  };
  const std::string sun = "\xE2\x98\x80\xEF\xB8\x8F ", moon = "\xF0\x9F\x8C\x99 ";
  const struct {
    CLOCK clock;
    // The C after the degree sign is a literal of its own, because a hex escape takes in the hex
    // digits that follow it, and C is one.
    std::string text;
  } cases[] = {
      {clock("day", 7, 5), sun + "07:05"},
      {clock("night", 23, 59, "clear", "Clear", 4), moon + "23:59 \xC2\xB7 " + moon + "Clear 4\xC2\xB0" "C"},
      {clock("day", 7, 5, "clear", "Clear", 20), sun + "07:05 \xC2\xB7 " + sun + "Clear 20\xC2\xB0" "C"},
      // The emoji table has no rain icon: the weather goes without one.
      {clock("day", 7, 5, "rain", "Rain", -3), sun + "07:05 \xC2\xB7 Rain -3\xC2\xB0" "C"},
      {clock("dusk", 19, 42, "storm", "Storm", 12),
       "\xF0\x9F\x8C\x87 19:42 \xC2\xB7 \xE2\x9B\x88\xEF\xB8\x8F Storm 12\xC2\xB0" "C"},
      {clock("dawn", 5, 0, "blizzard", "Blizzard", -20),
       "\xF0\x9F\x8C\x85 05:00 \xC2\xB7 \xE2\x9D\x84\xEF\xB8\x8F Blizzard -20\xC2\xB0" "C"},
      {clock("noon", 12, 0, "hail", "Hail", 1), "12:00 \xC2\xB7 Hail 1\xC2\xB0" "C"},
      {clock("", 0, 7, "fog", "Fog", 2), "00:07 \xC2\xB7 Fog 2\xC2\xB0" "C"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_clock_weather(c.clock), c.text) << c.clock.phase << c.clock.sky_kind;
}

// A known icon comes back with a space after it, ready to stand in front of a text; where there is
// no icon the space goes too, so no gap is left.
TEST(BarTexts, EmojiOrNothing) {
  EXPECT_EQ(emoji_or_nothing("\xE2\x98\x81\xEF\xB8\x8F"), "\xE2\x98\x81\xEF\xB8\x8F ");
  EXPECT_EQ(emoji_or_nothing("\xF0\x9F\x8C\x99"), "\xF0\x9F\x8C\x99 ");
  EXPECT_EQ(emoji_or_nothing("\xF0\x9F\x8C\x99x"), "") << "an emoji must be the whole icon";
  EXPECT_EQ(emoji_or_nothing("\xF0\x9F\x8C\xA7\xEF\xB8\x8F"), "") << "not in the table";
  EXPECT_EQ(emoji_or_nothing(""), "");
  EXPECT_EQ(emoji_or_nothing(nullptr), "");
}

}  // namespace
