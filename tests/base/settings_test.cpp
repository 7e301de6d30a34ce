/*
 * Checks the table of named settings: defaults, clamping, refusals, the text form of settings.txt
 * and the counter that tells readers something changed. Values live in one process-wide store,
 * written by the setters or by read_settings and read back by name. Numbers read from the file
 * pass through the same clamping and snapping as numbers set directly. The tests share that store,
 * so the fixture returns it to the defaults before each of them.
 */
#include "base/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

using namespace y3d;

namespace {

struct SettingsTest : ::testing::Test {
  // A reset moves the generation counter too, so the tests note the counter afterwards and compare
  // differences instead of fixed values.
  void SetUp() override { reset_settings(); }
};

TEST_F(SettingsTest, TableHasEveryRowInOrder) {
  ASSERT_EQ(setting_count(), 51);
  EXPECT_STREQ(setting_row(0).name, "sound_on");
  EXPECT_STREQ(setting_row(50).name, "save_password");
  EXPECT_STREQ(setting_row(51).name, "sound_on");  // out of range gives row 0
  EXPECT_EQ(setting_number("sound_loudness"), 60);
  EXPECT_EQ(setting_number("voice_speed"), 0.9);
  EXPECT_EQ(setting_text("plate_style"), "slim_vine");
  EXPECT_EQ(setting_text("renderer"), "auto");
  EXPECT_EQ(setting_text("voice_narrator"), "");
}

// Every row takes a value other than its default and reads it back after a
// write and a read of settings.txt.
TEST_F(SettingsTest, EveryRowRoundTripsThroughTheFile) {
  for (int i = 0; i < setting_count(); i++) {
    const SETTING& row = setting_row(i);
    // Type 2 marks a text row; the other types hold numbers.
    if (row.type == 2) {
      ASSERT_TRUE(set_setting_text(row.name, (std::string("v") + std::to_string(i)).c_str()));
    } else {
      // Takes the end of the range that is not the default: the maximum, or the minimum when the
      // default already sits at the maximum. A row left at its default would not show whether the
      // file carried it.
      double other = row.default_number == row.maximum ? row.minimum : row.maximum;
      ASSERT_TRUE(set_setting_number(row.name, other));
    }
  }
  std::string text = write_settings();
  // Without this reset the values would still be in memory and the read could do nothing
  // unnoticed.
  reset_settings();
  read_settings(text);
  for (int i = 0; i < setting_count(); i++) {
    const SETTING& row = setting_row(i);
    if (row.type == 2) {
      EXPECT_EQ(setting_text(row.name), "v" + std::to_string(i)) << row.name;
    } else {
      double other = row.default_number == row.maximum ? row.minimum : row.maximum;
      EXPECT_EQ(setting_number(row.name), other) << row.name;
    }
  }
  // Writing again must give the same text, so order and number format survive a round trip.
  EXPECT_EQ(write_settings(), text);
}

TEST_F(SettingsTest, NumbersAreClampedSnappedAndWrittenWithG) {
  // A value is held to the row's range and snapped to its step: loudness 63 goes to 65 and 62.4 to
  // 60, brightness 500 stops at 150 and -3 at 50. An on/off row turns 0.2 into 1 instead of
  // rounding it down to 0.
  struct {
    const char* name;
    double in, stored;
  } cases[] = {
      {"sound_loudness", 63, 65},    {"sound_loudness", 62.4, 60}, {"brightness", 500, 150},
      {"brightness", -3, 50},        {"voice_speed", 1.23, 1.25},  {"voice_speed", 0.51, 0.5},
      {"sound_on", 0.2, 1},          {"sound_on", 0, 0},           {"view_distance", 16.7, 16},
      {"view_text_share", 33, 34},   {"voice_pause", 0.33, 0.35},
  };
  for (auto& c : cases) {
    reset_settings();
    ASSERT_TRUE(set_setting_number(c.name, c.in));
    // The tolerance allows for the last bits lost when a fractional step such as 0.05 is
    // multiplied out.
    EXPECT_NEAR(setting_number(c.name), c.stored, 1e-12) << c.name << " " << c.in;
  }
  reset_settings();
  set_setting_number("voice_speed", 1.23);
  set_setting_number("voice_pause", 0.3);
  set_setting_number("sound_on", 0);
  // Rows at their default are left out, and the rest follow the table, not the order of setting:
  // sound_on was set last but is written first.
  EXPECT_EQ(write_settings(), "sound_on=0\nvoice_speed=1.25\nvoice_pause=0.3\n");
}

TEST_F(SettingsTest, WrongKindsAndBadTextsAreRefused) {
  uint32_t before = settings_generation();
  EXPECT_FALSE(set_setting_number("chat_tab", 3));
  EXPECT_FALSE(set_setting_number("no_such_setting", 3));
  EXPECT_FALSE(set_setting_number(nullptr, 3));
  EXPECT_FALSE(set_setting_text("gamma", "x"));
  EXPECT_FALSE(set_setting_text("chat_tab", nullptr));
  EXPECT_FALSE(set_setting_text("chat_tab", std::string(401, 'a').c_str()));
  EXPECT_TRUE(set_setting_text("chat_tab", std::string(400, 'a').c_str()));
  EXPECT_FALSE(set_setting_text("chat_tab", "a\nb"));
  EXPECT_FALSE(set_setting_text("chat_tab", "a=b"));
  EXPECT_FALSE(set_setting_text("chat_tab", "a\x7f"));
  // Exactly one call above is accepted, the text of 400 bytes, so the counter moves once; a
  // refusal must not move it.
  EXPECT_EQ(settings_generation(), before + 1);
  // Reading a row as the wrong kind gives 0 or an empty text, with no conversion.
  EXPECT_EQ(setting_number("chat_tab"), 0);
  EXPECT_EQ(setting_text("gamma"), "");
  EXPECT_FALSE(setting_on(nullptr));
}

TEST_F(SettingsTest, CounterMovesOnlyOnRealChanges) {
  uint32_t g = settings_generation();
  // 100 and "all" are the defaults already: the setters answer true because the value is
  // acceptable, not because it changed.
  EXPECT_TRUE(set_setting_number("gamma", 100));
  EXPECT_TRUE(set_setting_text("chat_tab", "all"));
  EXPECT_EQ(settings_generation(), g);
  set_setting_number("gamma", 105);
  EXPECT_EQ(settings_generation(), g + 1);
  reset_settings();
  EXPECT_EQ(settings_generation(), g + 2);
  reset_settings();  // moves even when nothing changed
  EXPECT_EQ(settings_generation(), g + 3);
  EXPECT_EQ(write_settings(), "");
  // Reading counts as a change even when the text is empty.
  read_settings("");
  EXPECT_EQ(settings_generation(), g + 4);
}

TEST_F(SettingsTest, ReadingAFileSkipsWhatItCannotUse) {
  // Nine lines are skipped: the key with a space after it, the three values that are no finite
  // number, the line without an equals sign, the unknown key, the key with a capital, the text
  // with a tab and the empty number. A carriage return at a line's end is dropped.
  const size_t unread = read_settings(
      "sound_loudness=63\n"
      "brightness=500\r\n"
      "sound_on = 0\n"
      "voice_speed=abc\n"
      "gamma=inf\n"
      "sharpen=nan\n"
      "junk line without equals\n"
      "unknown_key=5\n"
      "Music_on=0\n"
      "chat_tab=a\tb\n"
      "chat_channel=say\r\n"
      "view_zoom=80\n"
      "view_zoom=120\n"
      "voice_dwell=4x\n"
      "music_loudness=\n"
      "\r\n"
      "\n");
  EXPECT_EQ(unread, 9u) << "the lines skipped; empty ones are not counted";
  EXPECT_EQ(setting_number("sound_loudness"), 65);
  EXPECT_EQ(setting_number("brightness"), 150);
  EXPECT_EQ(setting_number("sound_on"), 1);
  EXPECT_EQ(setting_number("voice_speed"), 0.9);
  EXPECT_EQ(setting_number("gamma"), 100);
  EXPECT_EQ(setting_number("sharpen"), 0);
  EXPECT_EQ(setting_number("music_on"), 1);
  EXPECT_EQ(setting_text("chat_tab"), "all");
  EXPECT_EQ(setting_text("chat_channel"), "say");
  // When a key comes twice the later line wins.
  EXPECT_EQ(setting_number("view_zoom"), 120);
  // "4x" is read as 4, since what follows a leading number is ignored; "abc" has no leading
  // number, so that line was skipped.
  EXPECT_EQ(setting_number("voice_dwell"), 4);
  EXPECT_EQ(setting_number("music_loudness"), 35);
}

// The program never writes a NUL byte: a line holding one is damaged and
// skipped, and the lines after it are read.
TEST_F(SettingsTest, ALineWithANulByteIsSkippedAndTheRestRead) {
  const std::string nul(1, '\0');
  // The four damaged lines have the NUL in the key, after a number, inside a text and alone on the
  // line. The last one counts as skipped, unlike an empty line.
  EXPECT_EQ(read_settings("gamma" + nul + "x=150\nsharpen=20" + nul + "\nchat_tab=tr" + nul + "ade\n" + nul +
                          "\nbrightness=60\n"),
            4u);
  EXPECT_EQ(setting_number("gamma"), 100) << "not taken for its head";
  EXPECT_EQ(setting_number("sharpen"), 0);
  EXPECT_EQ(setting_text("chat_tab"), "all");
  EXPECT_EQ(setting_number("brightness"), 60);
}

// Lookups are remembered by the name's address: one buffer that names
// every row in turn, twice over, must read each row's own value.
TEST_F(SettingsTest, AReusedNameBufferReadsEachRowItNames) {
  // Neighbouring rows get different values where the type allows it: texts carry their row number
  // and type 0 rows alternate between 0 and 1, so reading the wrong row is likely to show.
  for (int i = 0; i < setting_count(); i++) {
    const SETTING& row = setting_row(i);
    if (row.type == 2)
      ASSERT_TRUE(set_setting_text(row.name, (std::string("t") + std::to_string(i)).c_str()));
    else
      ASSERT_TRUE(set_setting_number(row.name, row.type == 0 ? (i % 2) : row.maximum));
  }
  // One address holds all the names in turn, so a lookup remembered by address has to check that
  // the name there is still the same.
  char name[64];
  for (int round = 0; round < 2; round++)
    for (int i = 0; i < setting_count(); i++) {
      const SETTING& row = setting_row(i);
      std::snprintf(name, sizeof name, "%s", row.name);
      if (row.type == 2)
        EXPECT_EQ(setting_text(name), std::string("t") + std::to_string(i)) << row.name;
      else
        EXPECT_EQ(setting_number(name), row.type == 0 ? (i % 2) : row.maximum) << row.name;
    }
  // The address was last used for a valid row; an unknown name in it must not return that row's
  // value.
  std::snprintf(name, sizeof name, "%s", "no_such_setting");
  EXPECT_EQ(setting_number(name), 0);
  EXPECT_EQ(setting_text(name), "");
}

TEST_F(SettingsTest, ReducedMotion) {
  // Puts the desktop's flag in a known state before the counter is read, as this call may move the
  // counter itself.
  set_system_reduced_motion(false);
  uint32_t g = settings_generation();
  set_system_reduced_motion(true);
  EXPECT_EQ(settings_generation(), g + 1);
  set_system_reduced_motion(true);
  EXPECT_EQ(settings_generation(), g + 1);
  EXPECT_TRUE(reduce_motion());  // "auto" follows the desktop
  EXPECT_FALSE(reduce_motion_chosen());
  // An explicit choice beats the desktop both ways: "full" while the desktop asks for less motion,
  // then "reduce" while it does not.
  set_setting_text("motion", "full");
  EXPECT_FALSE(reduce_motion());
  set_setting_text("motion", "reduce");
  set_system_reduced_motion(false);
  EXPECT_TRUE(reduce_motion());
  EXPECT_TRUE(reduce_motion_chosen());
}

}  // namespace
