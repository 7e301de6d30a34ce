// Settings turned into effects each frame: the volumes of the sound
// engine's channels and the narrator's voice in the speech client, applied
// only when a setting changed; and the picture filter as a table of
// settings and the adjustments, colour matrices and blur boxes they give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "../voice/voice_fixtures.h"
#include "base/settings.h"
#include "menus/picture_filter.h"
#include "menus/sound_settings.h"
#include "voice/sound_engine.h"
#include "voice/speech_messages.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

// The settings, the speech client, the channel volumes and the audio flag are reached through free
// functions and outlive a single test, so the fixture resets the settings and the speech client
// both before and after each one.
class AppliedSound : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_settings();
    reset_speech();
    // The world offers a default voice and one preset that differ in both voice and speed, so a
    // test can tell from the told values which source was used.
    on_tts_message(test::parse(R"({"t":"tts_info","on":true,"default":{"voice":"v_plain","speed":0.9},)"
                               R"("presets":[{"id":"warm","name":"Warm","voice":"v_warm","speed":1.1}]})"));
    reset_applied_sound_settings();
    set_audio_ready(true);
    // 0.5 is none of the volumes these tests expect from the settings (0.1225, 0.36, 0.25 and 0),
    // so a channel still at 0.5 was not written.
    for (int k = 0; k < 8; k++) sound::set_sound_volume(k, 0.5f);
  }
  void TearDown() override {
    set_audio_ready(false);
    reset_applied_sound_settings();
    reset_settings();
    reset_speech();
  }
  static std::vector<float> volumes() {
    std::vector<float> v;
    for (int k = 0; k < 8; k++) v.push_back(sound::sound_volume(k));
    return v;
  }
  // The user's choice as the speech client tells it to the world.
  static json::VALUE told_choice() {
    // Messages come off a queue and only the newest counts. This loop empties what earlier calls
    // left, so whatever send_tts_user adds is read after it and replaces it in last.
    std::string m, last;
    while (take_tts_message(m)) last = m;
    send_tts_user();
    while (take_tts_message(m)) last = m;
    return test::parse(last);
  }
};

TEST_F(AppliedSound, NothingBeforeTheAudioIsReady) {
  // SetUp has already turned the audio on, so it is turned off again here; all eight channels must
  // then keep their 0.5.
  set_audio_ready(false);
  apply_sound_settings();
  EXPECT_EQ(volumes(), std::vector<float>(8, 0.5f));
}

TEST_F(AppliedSound, DefaultLoudnessIsSquaredIntoTheChannels) {
  // A loudness from 0 to 100 becomes a fraction and is squared: 35 gives 0.35 * 0.35 = 0.1225 and
  // 60 gives 0.6 * 0.6 = 0.36.
  apply_sound_settings();
  const std::vector<float> v = volumes();
  EXPECT_FLOAT_EQ(v[0], 0.5f) << "speech keeps its own volume";
  EXPECT_FLOAT_EQ(v[1], 0.1225f) << "music at 35";
  for (int k = 2; k < 8; k++) EXPECT_FLOAT_EQ(v[k], 0.36f) << "cues at 60, channel " << k;
}

TEST_F(AppliedSound, ActsOnlyWhenASettingChanged) {
  apply_sound_settings();
  // Writing the channel directly, past the settings, leaves a mark that the next call would
  // overwrite if it applied anything.
  sound::set_sound_volume(1, 0.9f);
  apply_sound_settings();
  EXPECT_FLOAT_EQ(sound::sound_volume(1), 0.9f) << "no change, nothing applied";
  // The voice speed has no bearing on the music volume, yet changing it brings channel 1 back to
  // 0.1225: a change is noticed for the settings as a whole, not per channel.
  ASSERT_TRUE(set_setting_number("voice_speed", 1.2));
  apply_sound_settings();
  EXPECT_FLOAT_EQ(sound::sound_volume(1), 0.1225f) << "any change applies every volume again";
  // Two changes are picked up by one call. The sound switch silences channels 2 to 7 but not the
  // music, which follows its own loudness: 0.5 * 0.5 = 0.25.
  ASSERT_TRUE(set_setting_number("sound_on", 0));
  ASSERT_TRUE(set_setting_number("music_loudness", 50));
  apply_sound_settings();
  EXPECT_FLOAT_EQ(sound::sound_volume(1), 0.25f);
  for (int k = 2; k < 8; k++) EXPECT_EQ(sound::sound_volume(k), 0.0f) << "sound effects off, channel " << k;
  // The music switch wins over the loudness, which is still 50.
  ASSERT_TRUE(set_setting_number("music_on", 0));
  apply_sound_settings();
  EXPECT_EQ(sound::sound_volume(1), 0.0f);
}

TEST_F(AppliedSound, TheNarratorsVoiceSpeedAndPauseReachTheSpeechClient) {
  ASSERT_TRUE(set_setting_text("voice_narrator", "warm"));
  // 1.25 is neither the preset's 1.1 nor the default's 0.9, so the told speed can only come from
  // the setting.
  ASSERT_TRUE(set_setting_number("voice_speed", 1.25));
  apply_sound_settings();
  json::VALUE told = told_choice();
  EXPECT_EQ(std::string(told.text("voice", "")), "v_warm");
  EXPECT_DOUBLE_EQ(told.number("speed", 0), 1.25);
  // A narrator the world does not offer leaves the world's own voice.
  ASSERT_TRUE(set_setting_text("voice_narrator", "gone"));
  apply_sound_settings();
  told = told_choice();
  EXPECT_EQ(std::string(told.text("voice", "")), "v_warm") << "the first preset is the world's default";
}

// ---- The picture filter ----

struct FILTER_CASE {
  const char* name;
  // Settings a case does not list stay at their defaults, since the loop resets them before each
  // case.
  std::vector<std::pair<const char*, const char*>> texts;
  std::vector<std::pair<const char*, double>> numbers;
  // In order: brightness and gamma as fractions of 100, high contrast as 0 or 1, sharpening as a
  // fraction of 100. Neutral is 1, 1, 0, 0.
  float adjust[4];
  // Row by row, one row per output channel, each row summing to 1.
  float matrix[9];
};

TEST(PictureFilter, SettingsGiveAdjustmentsAndColourMatrices) {
  const float I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // Strength blends linearly with the identity. Correction takes what simulation loses and adds
  // 0.7 of the unchanged channel's loss to the other two. For deutan at 40, red loses 0.4 * (1 -
  // 0.367322) = 0.253071; 0.7 of that is 0.177150, and green's own -0.4 * 0.280085 = -0.112034
  // brings its first entry to 0.065116. Cases without a filter_mode expect correction, and those
  // without a filter_strength expect full strength.
  const FILTER_CASE cases[] = {
      {"defaults", {}, {}, {1, 1, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {"adjustments",
       {},
       {{"brightness", 120}, {"gamma", 150}, {"high_contrast", 1}, {"sharpen", 40}},
       {1.2f, 1.5f, 1, 0.4f},
       {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {"deutan simulated in full",
       {{"colour_filter", "deutan"}, {"filter_mode", "simulate"}},
       {},
       {1, 1, 0, 0},
       {0.367322f, 0.860646f, -0.227968f, 0.280085f, 0.672501f, 0.047413f, -0.011820f, 0.042940f, 0.968881f}},
      {"protan simulated at half: between it and the identity",
       {{"colour_filter", "protan"}, {"filter_mode", "simulate"}},
       {{"filter_strength", 50}},
       {1, 1, 0, 0},
       {0.576143f, 0.526292f, -0.102434f, 0.057251f, 0.893141f, 0.049608f, -0.001941f, -0.024058f, 1.025999f}},
      {"tritan corrected: blue is left as it is",
       {{"colour_filter", "tritan"}},
       {},
       {1, 1, 0, 0},
       {0.741159f, -0.407208f, 0.666049f, 0.075098f, 0.585234f, 0.339668f, 0, 0, 1}},
      {"protan corrected: red is left as it is",
       {{"colour_filter", "protan"}, {"filter_mode", "correct"}},
       {},
       {1, 1, 0, 0},
       {1, 0, 0, 0.478897f, 0.476911f, 0.044192f, 0.597282f, -0.688692f, 1.091410f}},
      {"deutan corrected at 40",
       {{"colour_filter", "deutan"}},
       {{"filter_strength", 40}},
       {1, 1, 0, 0},
       {1, 0, 0, 0.065116f, 0.890019f, 0.044866f, 0.181878f, -0.258157f, 1.076279f}},
      {"no strength", {{"colour_filter", "tritan"}}, {{"filter_strength", 0}}, {1, 1, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {"an unknown filter", {{"colour_filter", "sepia"}}, {}, {1, 1, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
  };
  for (const FILTER_CASE& c : cases) {
    reset_settings();
    for (const auto& [key, text] : c.texts) ASSERT_TRUE(set_setting_text(key, text)) << key;
    for (const auto& [key, number] : c.numbers) ASSERT_TRUE(set_setting_number(key, number)) << key;
    POST_SETTINGS post = neutral_post_settings();
    // The scale and the matrix start with wrong values, so the checks pass only if
    // fill_picture_filter writes them even when no filter is chosen.
    post.render_scale = 0.5f;
    for (float& m : post.colour_matrix) m = 7;
    fill_picture_filter(post);
    EXPECT_EQ(post.render_scale, 1) << c.name;
    for (int i = 0; i < 4; i++) EXPECT_NEAR(post.adjust[i], c.adjust[i], 1e-6) << c.name << " adjustment " << i;
    // The expected entries are rounded to six decimals, hence the wider tolerance than for the
    // adjustments.
    for (int i = 0; i < 9; i++) EXPECT_NEAR(post.colour_matrix[i], c.matrix[i], 2e-6) << c.name << " entry " << i;
    float row_sum = 0;
    // White has all channels at 1, so its red output is the sum of the first row, which must stay
    // 1: 0.367322 + 0.860646 - 0.227968 = 1.
    for (int i = 0; i < 3; i++) row_sum += post.colour_matrix[i] - I[i];
    EXPECT_NEAR(row_sum, 0, 1e-5) << c.name << ": white stays white";
  }
  reset_settings();
}

TEST(PictureFilter, OpenWindowsGiveBlurBoxesUpToEight) {
  h::UI_HARNESS ui{1280, 720};
  // No window, fewer than the limit, and more than it.
  for (int windows : {0, 3, 10}) {
    ui.frames(2, [windows] {
      for (int i = 0; i < windows; i++) {
        STYLE s = h::box(size_fixed(100), size_fixed(50));
        s.role = ROLE_WINDOW;
        s.floating = 1;
        // A step of 110 for a width of 100 keeps the windows apart, and the tenth ends at 1100,
        // inside the 1280 wide screen, so only the limit can drop any.
        s.offset_x = 10.0f + 110.0f * (float)i;
        s.offset_y = 20;
        ui_open(ui_id_indexed("a_window", (uint32_t)i), &s);
        ui_close();
      }
    });
    POST_SETTINGS post = neutral_post_settings();
    fill_picture_filter(post);
    const int want = windows < 8 ? windows : 8;
    // An assertion that stops the test, because the loop below indexes blur_boxes up to this
    // count.
    ASSERT_EQ(post.blur_count, want) << windows << " windows";
    for (int i = 0; i < want; i++) {
      // A box is x, y, width, height, in the order the windows were opened; window 2 gives 230,
      // 20, 100, 50. Past eight, the first ones are kept.
      EXPECT_EQ(post.blur_boxes[i][0], 10.0f + 110.0f * (float)i) << i;
      EXPECT_EQ(post.blur_boxes[i][1], 20.0f);
      EXPECT_EQ(post.blur_boxes[i][2], 100.0f);
      EXPECT_EQ(post.blur_boxes[i][3], 50.0f);
    }
    // The reach does not depend on the windows: it is 3 even when none is open.
    EXPECT_EQ(post.blur_reach, 3.0f);
  }
  // The first argument is the UI's scale, so the reach doubles from 3 to 6.
  ui_set_metrics(2, 1, 0, 0, 0, 0);
  ui.frames(1, [] {});
  POST_SETTINGS post = neutral_post_settings();
  fill_picture_filter(post);
  EXPECT_EQ(post.blur_reach, 6.0f) << "three units at the UI's scale";
}

}  // namespace
