// The settings window and the interface window through the UI toolkit with
// the real settings store and bindings: each tab's controls by accessible
// name, choices and switches storing their values, slider texts, Reset,
// Back and Escape; capture of keys through the frame's key path and of pad
// buttons, and what ends a capture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ui/text_fit.h"
#include "../ui/ui_harness.h"
#include "../voice/voice_fixtures.h"
#include "base/actions.h"
#include "base/bindings.h"
#include "base/settings.h"
#include "menus/interface_window.h"
#include "menus/key_capture.h"
#include "menus/menu_windows.h"
#include "menus/settings_window.h"
#include "ui/chrome.h"
#include "ui/ui_access.h"
#include "voice/speech_messages.h"
#include "world/view_distance.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

// Ends both waiting texts, "Press a key" and "Press a button", that a row shows during a capture.
constexpr const char* ellipsis = "\xE2\x80\xA6";

// Brings narrator voices in as the world does, by a "tts_info" message. The argument is pasted in
// as the raw JSON of the array, so it must be valid JSON itself; "[]" is a world without a
// narrator.
void hear_presets(const char* presets) {
  on_tts_message(test::parse(std::string("{\"t\":\"tts_info\",\"on\":true,\"presets\":") + presets + "}"));
}

// Runs the game menu, the settings and the interface window together over the real bindings and
// speech state. These are shared by the whole process, so SetUp and TearDown make the same resets:
// a test neither finds another's leftovers nor leaves its own, even when it stops half way at an
// assertion.
class SettingsWindow : public ::testing::Test {
 protected:
  h::UI_HARNESS ui{1280, 720};
  void SetUp() override {
    ASSERT_TRUE(ui.use_built_fonts());
    reset_keys();
    reset_pad_buttons();
    // Taken after both resets, so that a change they mark is not later read as a rebind made by
    // the test.
    take_bindings_dirty();
    close_settings();
    set_menu_open(0);
    menu_state() = MENU_STATE();
    hear_presets("[]");
    reset_speech();
    test::outbox();
  }
  void TearDown() override {
    close_settings();
    set_menu_open(0);
    menu_state() = MENU_STATE();
    reset_keys();
    reset_pad_buttons();
    take_bindings_dirty();
    hear_presets("[]");
    reset_speech();
    test::outbox();
  }
  // All three windows are declared in each frame because Back, Escape and the close button pass
  // from one to another: settings or interface closes and the game menu opens.
  void frames(int n = 1) {
    ui.frames(n, [] {
      draw_game_menu();
      draw_settings_window();
      draw_interface_window();
    });
  }
  void open_at(int tab) {
    open_settings(tab);
    frames(2);
  }
  // A click by assistive technology, carried out by the next two frames.
  void activate(UI_ID id) {
    ui_activate_id(id);
    frames(2);
  }
  // The option of a choice, clicked by the pointer on its segment.
  void pick(const char* key, int option) {
    // A segment's id is the choice's id mixed with the option's index, so options are picked by
    // their order on the row. If the segment is missing the assertion leaves only this helper, and
    // the calling test goes on.
    const ELEMENT* segment = h::element(ui_id_mix(ui_id(key), (uint32_t)option));
    ASSERT_NE(segment, nullptr) << key << " " << option;
    h::click_at(segment->x + segment->w / 2, segment->y + segment->h / 2);
    frames(3);
  }
  static std::string value_of(UI_ID id) { return h::access_with_id(id).description; }
  // The role of the last item with the name and role; 0 when none.
  static ACCESS_ROLE role_of(const char* name, ACCESS_ROLE role) {
    for (int i = 0; i < ui_access_count(); i++)
      if (ui_access_item(i).name == name && ui_access_item(i).role == role) return role;
    return 0;
  }
  // The window's body scrolled to its end, where the footer is.
  void scroll_to_foot() {
    // 100000 lies past the end of every page here, so the body stops at its last place whatever
    // the tab's length.
    ui_set_scroll(ui_id_part(ui_id("settings_window")), 100000);
    frames(2);
  }
  void scroll_to_top() {
    ui_set_scroll(ui_id_part(ui_id("settings_window")), 0);
    frames(2);
  }
  static bool declared(UI_ID id) { return h::element(id) != nullptr; }
  // The state is a set of bits, so the chosen one is masked out and the others do not matter.
  static bool chosen(UI_ID id) { return (h::access_with_id(id).state & UI_CHOSEN) != 0; }
};

TEST_F(SettingsWindow, OpensAtTheTabAskedAndOnSoundOutsideTheTabs) {
  // The tabs run from 0 to 5. 7 and -1 lie on either side of them and both fall back to Sound.
  const struct {
    int asked, shown;
    const char* heading;
  } cases[] = {{0, 0, "Sound"}, {1, 1, "Voice"}, {3, 3, "Display"}, {4, 4, "Keys"},
               {5, 5, "Controller"}, {7, 0, "Sound"}, {-1, 0, "Sound"}};
  for (const auto& c : cases) {
    open_at(c.asked);
    EXPECT_TRUE(settings_is_open());
    EXPECT_EQ(settings_tab(), c.shown) << c.asked;
    // All six tabs are asked, so a second tab left chosen fails as surely as the right one not
    // chosen.
    for (int k = 0; k < 6; k++)
      EXPECT_EQ(chosen(ui_id_indexed("settings_tab", (uint32_t)k)), k == c.shown) << c.asked << " tab " << k;
    EXPECT_EQ(role_of(c.heading, ROLE_HEADING), ROLE_HEADING) << c.asked;
    close_settings();
  }
  frames();
  EXPECT_FALSE(declared(ui_id("settings_window")));
}

TEST_F(SettingsWindow, EachTabShowsItsControls) {
  const struct {
    int tab;
    std::vector<std::pair<const char*, ACCESS_ROLE>> items;
  } cases[] = {
      {0,
       {{"Sound", ROLE_HEADING}, {"Sound effects", ROLE_SWITCH}, {"How loud", ROLE_SLIDER}, {"Music", ROLE_SWITCH},
        {"Footsteps and hoofbeats", ROLE_SWITCH}, {"Villager chat", ROLE_SWITCH}}},
      {1,
       {{"Speed", ROLE_SLIDER}, {"Pause between sentences", ROLE_SLIDER},
        {"Read ahead after standing still for", ROLE_SLIDER}, {"Hear it", ROLE_BUTTON},
        {"Full-screen Voice: a screen made for playing without sight", ROLE_SWITCH},
        {"Show the fight from above on the Full-screen Voice screen", ROLE_SWITCH},
        {"Talk button's corner", ROLE_SWITCH}, {"Fights read aloud", ROLE_SWITCH},
        {"Always listen for \"Yorvane, ...\" in Voice Mode", ROLE_SWITCH}}},
      {2,
       {{"Colour filter", ROLE_SWITCH}, {"Brightness", ROLE_SLIDER}, {"Gamma", ROLE_SLIDER},
        {"Sharpen", ROLE_SLIDER}, {"High contrast", ROLE_SWITCH},
        {"Names and labels in the picture", ROLE_SLIDER}, {"Motion", ROLE_SWITCH},
        {"Show shapes as well as colours", ROLE_SWITCH}}},
      {3,
       {{"Screen", ROLE_SWITCH}, {"Resolution", ROLE_SWITCH}, {"Graphics", ROLE_SWITCH},
        {"Opens in", ROLE_SWITCH}, {"Land drawn in full", ROLE_SLIDER}, {"Slim Vine", ROLE_BUTTON},
        {"Leaf and Wood, with your face", ROLE_BUTTON}, {"Show spirit on nameplates", ROLE_SWITCH},
        {"Show stamina on nameplates", ROLE_SWITCH}}},
      {4, {{"Open or close the map", ROLE_BUTTON}, {"Hear the last words again", ROLE_BUTTON},
           {"Reset the keys", ROLE_BUTTON}}},
      {5, {{"A: The obvious thing; chooses in menus; in the 3D view, jump", ROLE_BUTTON},
           {"Reset the controller", ROLE_BUTTON}}},
  };
  // The items are looked for in the order listed. The first one not found sends the body to its
  // foot, where it stays for the rest of that tab, so each list must run from the top of the page
  // down: a top item listed after a low one could be missed.
  for (const auto& c : cases) {
    open_at(c.tab);
    // The body scrolls: the items further down are seen once it has.
    for (const auto& [name, role] : c.items) {
      if (role_of(name, role) == 0) scroll_to_foot();
      EXPECT_EQ(role_of(name, role), role) << c.tab << ": " << name;
    }
    scroll_to_foot();
    EXPECT_EQ(role_of("Reset to the defaults", ROLE_BUTTON), ROLE_BUTTON) << c.tab;
    EXPECT_EQ(role_of("Back", ROLE_BUTTON), ROLE_BUTTON) << c.tab;
    close_settings();
  }
  // The Keys tab has a row for every action and the Voice Mode group's note.
  open_at(4);
  // The row shows the key's caption, "M", while the binding itself is stored as "m".
  EXPECT_EQ(value_of(ui_id_indexed("settings_key", 0)), "M") << "the map's key as shown";
  scroll_to_foot();
  // Rows are numbered from 0, so 41 present and 42 absent means 42 actions. Adding or removing an
  // action changes both numbers.
  EXPECT_TRUE(declared(ui_id_indexed("settings_key", 41)));
  EXPECT_FALSE(declared(ui_id_indexed("settings_key", 42)));
  EXPECT_TRUE(h::heard_anywhere("voice mode only"));
}

// At 1280x720 and 100 %, each tab (with what a setting or the world adds
// to it) shows every text whole, top to bottom, in one window rectangle;
// scrolling the page leaves the tabs and the footer where they are.
TEST_F(SettingsWindow, EveryTabFitsWholeInOnePlaceAndOnlyItsPageScrolls) {
  // Long narrator names and a colour filter make the Voice and picture tabs as full as they get
  // here: the filter's mode and strength rows appear only once a filter is chosen.
  hear_presets(R"([{"id":"a","name":"Wren of the long road","speed":1},{"id":"b","name":"Old Maud","speed":0.9}])");
  ASSERT_TRUE(set_setting_text("colour_filter", "tritan"));
  const UI_ID window = ui_id("settings_window"), page = ui_id_part(window);
  const UI_ID first_tab = ui_id_indexed("settings_tab", 0), back = ui_id("settings_back");
  open_at(0);
  // Tab 0 gives the reference. Every other tab, at its top and at its end, must put the window and
  // the first tab button at exactly these pixels.
  const h::RECT place = h::rect(window), tabs = h::rect(first_tab);
  ASSERT_GT(place.w, 0);
  for (int k = 0; k < 6; k++) {
    open_at(k);
    frames(2);  // a page that grew a scroll bar settles
    for (float scroll : {0.0f, 100000.0f}) {
      ui_set_scroll(page, scroll);
      frames(2);
      const h::RECT r = h::rect(window), t = h::rect(first_tab), b = h::rect(back);
      EXPECT_EQ(std::vector<float>({r.x, r.y, r.w, r.h}), std::vector<float>({place.x, place.y, place.w, place.h}))
          << "tab " << k << " scrolled " << scroll;
      EXPECT_EQ(std::vector<float>({t.x, t.y}), std::vector<float>({tabs.x, tabs.y})) << "tab " << k;
      EXPECT_TRUE(b.y >= r.y && b.y + b.h <= r.y + r.h) << "the footer stays in the window on tab " << k;
      // Each cut text is reported as its own failure and the loop goes on, so one run names every
      // text that does not fit on any tab.
      for (const std::string& cut : h::cut_texts(1280, 720)) ADD_FAILURE() << "tab " << k << ": " << cut;
    }
  }
  // Read after the loop, this is the place of the last tab scrolled to its end. Were it 0, the
  // second pass over that tab would have looked at the same picture as the first.
  EXPECT_GT(ui_scroll_of(page), 0) << "the Keys and Controller pages are longer than the window";
  close_settings();
  open_interface_window(0);
  frames(3);
  for (const std::string& cut : h::cut_texts(1280, 720)) ADD_FAILURE() << "interface window: " << cut;
  h::key(UI_KEY_ESCAPE);
  frames(2);
  EXPECT_FALSE(interface_window_open());
}

TEST_F(SettingsWindow, SliderTextsWithDecimalsSuffixesAndDivisors) {
  // Stored numbers and shown texts differ by row: gamma is stored in hundredths, so 155 reads
  // "1.55", while voice_speed is stored as it reads and padded to two decimals. A view distance of
  // 0 means automatic, and its count is asked of view_distance_chunks() as the table is built,
  // before the loop stores anything.
  const struct {
    int tab;
    const char* key;
    double value;
    std::string shown;
  } cases[] = {
      {0, "sound_loudness", 60, "60%"},
      {1, "voice_speed", 0.9, "0.90"},
      {1, "voice_pause", 0.25, "0.25 seconds"},
      {1, "voice_dwell", 3, "3 seconds"},
      {2, "gamma", 100, "1.00"},
      {2, "gamma", 155, "1.55"},
      {2, "brightness", 150, "150%"},
      {2, "label_size", 80, "80%"},
      {3, "view_distance", 0, "Automatic (" + std::to_string(view_distance_chunks()) + ")"},
      {3, "view_distance", 9, "9 chunks"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(set_setting_number(c.key, c.value));
    open_at(c.tab);
    EXPECT_EQ(value_of(ui_id(c.key)), c.shown) << c.key << " " << c.value;
  }
}

TEST_F(SettingsWindow, ASliderMovedByKeyStoresOnTheRowsStep) {
  open_at(0);
  // Opened with no pointer in play, the window shows its focus: the first
  // key on the slider steps it.
  ui_set_focus(ui_id("sound_loudness"));
  h::key(UI_KEY_RIGHT);
  frames(3);
  EXPECT_EQ(setting_number("sound_loudness"), 65) << "60 and a twentieth of 0..100";
  EXPECT_EQ(value_of(ui_id("sound_loudness")), "65%");
  // A step for a slider that is not declared must be dropped and not kept for later or applied to
  // the store directly; voice_pause stays at its 0.25.
  ui_step_id(ui_id("voice_pause"), -1);  // not on this tab: nothing happens
  frames(2);
  EXPECT_EQ(setting_number("voice_pause"), 0.25);
}

TEST_F(SettingsWindow, SlidersTellTheirRealRangeInTheUnitsTheyShowAndEveryStepMoves) {
  // The value column is what the store holds; the rest is what a reader is told, in the units
  // shown. Gamma is stored as 155 and told as 1.55 within 0.5 to 2. The steps keep near a
  // twentieth of the range but fit the row: 100 / 20 is 5 as it stands, while label_size's 120 /
  // 20 = 6 is told as 10 and view_distance's 16 / 20 = 0.8 as 1.
  const struct {
    int tab;
    const char* key;
    double value;
    double minimum, maximum, current, step;
  } cases[] = {
      {0, "sound_loudness", 60, 0, 100, 60, 5},
      {1, "voice_speed", 0.9, 0.5, 1.5, 0.9, 0.05},
      {1, "voice_dwell", 3, 2, 5, 3, 1},
      {2, "gamma", 155, 0.5, 2, 1.55, 0.05},
      {2, "label_size", 80, 80, 200, 80, 10},
      {3, "view_distance", 9, 0, 16, 9, 1},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(set_setting_number(c.key, c.value));
    open_at(c.tab);
    const ACCESS_ITEM& item = h::access_with_id(ui_id(c.key));
    ASSERT_TRUE(item.ranged) << c.key;
    EXPECT_DOUBLE_EQ(item.range.minimum, c.minimum) << c.key;
    EXPECT_DOUBLE_EQ(item.range.maximum, c.maximum) << c.key;
    EXPECT_DOUBLE_EQ(item.range.current, c.current) << c.key;
    EXPECT_DOUBLE_EQ(item.range.step, c.step) << c.key;
  }
  // A twentieth of two to five seconds is less than half the row's step of
  // a second: each step still moves a whole second, and stops at the ends.
  const struct {
    double from;
    int direction;
    double to;
  } steps[] = {{2, 1, 3}, {3, 1, 4}, {5, 1, 5}, {5, -1, 4}, {3, -1, 2}, {2, -1, 2}};
  for (const auto& c : steps) {
    ASSERT_TRUE(set_setting_number("voice_dwell", c.from));
    open_at(1);
    ui_step_id(ui_id("voice_dwell"), c.direction);
    frames(2);
    EXPECT_EQ(setting_number("voice_dwell"), c.to) << c.from << " by " << c.direction;
  }
}

TEST_F(SettingsWindow, ASwitchHidesItsSliderInTheSameFrame) {
  ASSERT_TRUE(set_setting_number("sound_loudness", 40));
  open_at(0);
  ASSERT_TRUE(declared(ui_id("sound_loudness")));
  // One frame takes the click in, the next reads it: that frame already
  // leaves the slider out, or puts it back.
  for (int option : {1, 0}) {
    const ELEMENT* segment = h::element(ui_id_mix(ui_id("sound_on"), (uint32_t)option));
    ASSERT_NE(segment, nullptr);
    h::click_at(segment->x + segment->w / 2, segment->y + segment->h / 2);
    frames(2);
    EXPECT_EQ(setting_on("sound_on"), option == 0);
    EXPECT_EQ(declared(ui_id("sound_loudness")), option == 0);
    // Only the slider of the switch that was clicked goes; the music's own stays.
    EXPECT_TRUE(declared(ui_id("music_loudness")));
  }
  frames(1);
  // The switch stores sound_on and leaves sound_loudness alone, which is why 40 survives the
  // slider being hidden.
  EXPECT_EQ(value_of(ui_id("sound_loudness")), "40%") << "back with the value it had";
}

TEST_F(SettingsWindow, ChoicesShowTheStoredOptionAndStoreTheirValue) {
  // The store takes a text that is no option of the row, so the window has to cope with one. It
  // shows the first option, and with it the rows that need a filter stay away.
  ASSERT_TRUE(set_setting_text("colour_filter", "sepia"));
  open_at(2);
  EXPECT_EQ(value_of(ui_id("colour_filter")), "None") << "an unknown text shows the first option";
  EXPECT_FALSE(declared(ui_id("filter_mode")));
  EXPECT_FALSE(declared(ui_id("filter_strength")));
  pick("colour_filter", 2);
  EXPECT_EQ(setting_text("colour_filter"), "deutan");
  EXPECT_EQ(value_of(ui_id("colour_filter")), "Green-weak");
  // Choosing a real filter brings its two further rows in, already showing values of their own.
  EXPECT_EQ(value_of(ui_id("filter_mode")), "Correct");
  EXPECT_EQ(value_of(ui_id("filter_strength")), "100%");
  pick("filter_mode", 1);
  EXPECT_EQ(setting_text("filter_mode"), "simulate");
  pick("motion", 1);
  EXPECT_EQ(setting_text("motion"), "reduce");
}

TEST_F(SettingsWindow, TextOnlyTurnsTheTextViewOn) {
  ASSERT_TRUE(set_setting_number("view_text", 0));
  open_at(3);
  EXPECT_EQ(value_of(ui_id("view_picture")), "3D");
  // Choosing another picture leaves view_text alone. Only the last option, which stores "none",
  // switches it on, so that a player without a picture still has the text.
  pick("view_picture", 2);
  EXPECT_EQ(setting_text("view_picture"), "hd");
  EXPECT_FALSE(setting_on("view_text"));
  pick("view_picture", 3);
  EXPECT_EQ(setting_text("view_picture"), "none");
  EXPECT_TRUE(setting_on("view_text"));
  pick("renderer", 2);
  EXPECT_EQ(setting_text("renderer"), "gles3");
  // The nameplate buttons, at the page's foot: the stored one is chosen.
  scroll_to_foot();
  // The plates go by index: 0 is the stored one at the start and 5 stores "ivy". Both are asked
  // again afterwards, as exactly one of the two may be chosen.
  EXPECT_TRUE(chosen(ui_id_indexed("settings_plate", 0)));
  activate(ui_id_indexed("settings_plate", 5));
  EXPECT_EQ(setting_text("plate_style"), "ivy");
  EXPECT_TRUE(chosen(ui_id_indexed("settings_plate", 5)));
  EXPECT_FALSE(chosen(ui_id_indexed("settings_plate", 0)));
}

TEST_F(SettingsWindow, ResetBackAndEscape) {
  ASSERT_TRUE(set_setting_number("sound_loudness", 30));
  ASSERT_TRUE(set_setting_text("colour_filter", "tritan"));
  open_at(0);
  // The generation is read before the click, since the only sign of a change to the store is that
  // this number differs afterwards.
  const uint32_t before = settings_generation();
  scroll_to_foot();
  h::click_named("Reset to the defaults");
  frames(2);
  EXPECT_EQ(setting_number("sound_loudness"), 60);
  // The filter belongs to another tab than the one open, so Reset puts back every tab's settings
  // and not only those in view.
  EXPECT_EQ(setting_text("colour_filter"), "none");
  EXPECT_NE(settings_generation(), before) << "the frame saves settings.txt on the move";
  EXPECT_TRUE(settings_is_open());
  scroll_to_foot();
  h::click_named("Back");
  frames(2);
  EXPECT_FALSE(settings_is_open());
  EXPECT_TRUE(menu_is_open()) << "Back reopens the game menu";
  // The menu is closed again before each further way back. Left open, it would let the next
  // menu_is_open() check pass without Escape or the close button having done anything.
  set_menu_open(0);
  open_at(2);
  h::key(UI_KEY_ESCAPE);
  frames(2);
  EXPECT_FALSE(settings_is_open());
  EXPECT_TRUE(menu_is_open());
  set_menu_open(0);
  // The window's own close button is a way back too.
  open_at(1);
  h::click(window_close_id(ui_id("settings_window")));
  frames(2);
  EXPECT_FALSE(settings_is_open());
  EXPECT_TRUE(menu_is_open());
}

TEST_F(SettingsWindow, NarratorButtonsOnceTheWorldSentItsVoices) {
  open_at(1);
  EXPECT_TRUE(h::heard_anywhere("This world has no narrator; these are kept for one that has."));
  EXPECT_FALSE(declared(ui_id_indexed("settings_narrator", 0)));
  // The voices arrive while the window is open, and the buttons must take the note's place without
  // it being opened again.
  hear_presets(R"([{"id":"warm","name":"Warm","voice":"v_warm","speed":1.1},)"
               R"({"id":"brisk","name":"Brisk","voice":"v_brisk","speed":1.3}])");
  // No voice sent has this id. The first button then shows as chosen, but the stored text is left
  // as it is, so a narrator known to another world is not lost.
  ASSERT_TRUE(set_setting_text("voice_narrator", "gone"));
  frames(2);
  EXPECT_FALSE(h::heard_anywhere("This world has no narrator"));
  EXPECT_TRUE(chosen(ui_id_indexed("settings_narrator", 0))) << "an unknown narrator shows the first";
  const uint32_t before = settings_generation();
  // A click on the button already shown must not count as a choice: the generation stays the same
  // and "gone" is kept. Storing "warm" here would overwrite the player's setting.
  activate(ui_id_indexed("settings_narrator", 0));
  EXPECT_EQ(settings_generation(), before) << "clicking the one shown changes nothing";
  EXPECT_EQ(setting_text("voice_narrator"), "gone");
  activate(ui_id_indexed("settings_narrator", 1));
  EXPECT_EQ(setting_text("voice_narrator"), "brisk");
  // Choosing a narrator also takes over that voice's own speed: brisk came with 1.3, so
  // voice_speed becomes 1.3.
  EXPECT_DOUBLE_EQ(setting_number("voice_speed"), 1.3);
  EXPECT_TRUE(chosen(ui_id_indexed("settings_narrator", 1)));
  EXPECT_FALSE(chosen(ui_id_indexed("settings_narrator", 0)));
}

TEST_F(SettingsWindow, FullScreenVoiceTurnsVoiceModeOnAndAsksForVoices) {
  ASSERT_TRUE(set_setting_number("voice_mode", 1));
  // Starting from off makes sure the click turns the screen on.
  ASSERT_TRUE(set_setting_number("voice_full", 0));
  open_at(1);
  activate(ui_id("voice_full"));
  EXPECT_TRUE(setting_on("voice_full"));
  EXPECT_TRUE(setting_on("voice_mode"));
  std::string m;
  // The request is a bare "tts_info" with nothing else in it. The world answers with a message of
  // the same kind that carries the presets, as hear_presets() builds it.
  ASSERT_TRUE(take_tts_message(m));
  EXPECT_EQ(m, "{\"t\":\"tts_info\"}");
}

// ---- Capture ----

TEST_F(SettingsWindow, KeyCaptureThroughTheFramesKeyPath) {
  // action row, the keys pressed while it waits, then the action's key, and
  // whether a capture still waits
  const struct {
    int row;
    std::vector<const char*> pressed;
    const char* bound;
    bool waiting;
  } cases[] = {
      {0, {"Shift"}, "m", true},                  // a modifier alone is never a binding
      {0, {"Shift", "Control", "Alt", "Meta", "k"}, "k", false},
      {0, {"Escape"}, "m", false},                // keeps the key as it was
      {4, {"Escape"}, "Escape", false},           // but the menu's own key can be Escape
      {0, {"Delete"}, "", false},
      {0, {"Backspace"}, "", false},
      {1, {"m"}, "m", false},                     // the bag takes the map's key
  };
  // Every case starts from the default keys with the changed flag taken. The checks after the loop
  // read what the last case left behind, so the row that gives the bag the map's key must stay
  // last.
  for (const auto& c : cases) {
    reset_keys();
    take_bindings_dirty();
    open_at(4);
    const UI_ID row = ui_id_indexed("settings_key", (uint32_t)c.row);
    // The first case leaves its capture waiting on this same row, and a click on a waiting row
    // ends the capture. The assertion below therefore also shows that closing the window dropped
    // it.
    activate(row);
    ASSERT_TRUE(capture_pending());
    EXPECT_EQ(value_of(row), std::string("Press a key") + ellipsis);
    // While a capture waits, each key is answered with true, even a modifier or Escape that binds
    // nothing, so the game does not act on it as well.
    for (const char* key : c.pressed) EXPECT_TRUE(handle_bound_key(key)) << key;
    frames(1);
    const char* action = action_row(c.row).name;
    EXPECT_EQ(key_of_action(action), c.bound) << action << " after " << c.pressed.back();
    EXPECT_EQ(capture_pending(), c.waiting) << action << " after " << c.pressed.back();
    if (!c.waiting) {
      // An action with no key has the empty text as its binding, and the row then reads "(none)"
      // in place of a caption.
      EXPECT_EQ(value_of(row), *c.bound ? key_caption(c.bound) : "(none)");
    }
    close_settings();
  }
  // A key serves one action at a time: giving "m" to the bag leaves the map with no key, and the
  // two do not share it.
  EXPECT_EQ(key_of_action("map"), "") << "the bag took it";
  ASSERT_TRUE(take_bindings_dirty()) << "a rebind goes to the world";
  EXPECT_NE(write_bindings().find("\"inventory\":\"m\""), std::string::npos) << write_bindings();
}

TEST_F(SettingsWindow, KeysWithoutACaptureGoOnToTheGame) {
  open_at(4);
  EXPECT_FALSE(handle_bound_key("k")) << "no capture";
  activate(ui_id_indexed("settings_key", 0));
  ASSERT_TRUE(capture_pending());
  activate(ui_id_indexed("settings_key", 0));
  EXPECT_FALSE(capture_pending()) << "a second click on the row ends it";
  EXPECT_FALSE(handle_bound_key("k"));
  EXPECT_EQ(key_of_action("map"), "m");
  // A null key, for a press that has no name, must be turned down and not looked into.
  EXPECT_FALSE(handle_bound_key(nullptr));
  // A capture on another tab does not take keys: a tab change ends it.
  activate(ui_id_indexed("settings_key", 2));
  ASSERT_TRUE(capture_pending());
  // The tab is changed by a click while row 2 waits. Were the capture to live on unseen, the next
  // key typed would be bound to the equipment; it keeps its "g".
  h::click(ui_id_indexed("settings_tab", 0));
  frames(2);
  EXPECT_FALSE(capture_pending());
  EXPECT_FALSE(handle_bound_key("k"));
  EXPECT_EQ(key_of_action("equipment"), "g");
}

TEST_F(SettingsWindow, EscapeFirstEndsTheCaptureThenTheWindow) {
  open_at(5);
  // A capture of a pad button is used here, but the Escape arrives as a toolkit key and not
  // through handle_bound_key().
  activate(ui_id_indexed("settings_part", 3));
  ASSERT_TRUE(capture_pending());
  h::key(UI_KEY_ESCAPE);  // as the pad's B or a screen reader brings it
  frames(2);
  EXPECT_FALSE(capture_pending());
  EXPECT_TRUE(settings_is_open());
  // The first Escape is used up by the capture: it must not also close the window and bring the
  // menu back in the same press.
  EXPECT_FALSE(menu_is_open());
  h::key(UI_KEY_ESCAPE);
  frames(2);
  EXPECT_FALSE(settings_is_open());
  EXPECT_TRUE(menu_is_open());
}

TEST_F(SettingsWindow, APadPartSwapsWithTheButtonPressed) {
  open_at(5);
  EXPECT_FALSE(handle_pad_button(1)) << "no capture: the button goes on to the game";
  const UI_ID a_row = ui_id_indexed("settings_part", 0), b_row = ui_id_indexed("settings_part", 1);
  activate(a_row);
  EXPECT_EQ(value_of(a_row), std::string("Press a button") + ellipsis);
  // Button 1 pressed for part 0 swaps the two, so no part is left without a button: part 0 is now
  // on button 1 and part 1 on button 0. logical_pad_button() asks the other way round, from the
  // button pressed to its part, so button 1 gives 0.
  EXPECT_TRUE(handle_pad_button(1));
  frames(2);
  EXPECT_FALSE(capture_pending());
  EXPECT_EQ(pad_button_mapping(0), 1);
  EXPECT_EQ(pad_button_mapping(1), 0);
  EXPECT_EQ(logical_pad_button(1), 0);
  // A row keeps its place and its part, and its value names the button that now does it. Once
  // moved, the name starts with "A's part:" where the default mapping reads "A:".
  EXPECT_EQ(h::access_with_id(a_row).name, "A's part: The obvious thing; chooses in menus; in the 3D view, jump");
  EXPECT_EQ(value_of(a_row), "B");
  EXPECT_EQ(h::access_with_id(b_row).name, "B's part: Close, go back; in the 3D view, crouch or dodge");
  EXPECT_EQ(value_of(b_row), "A");
  // A button outside the table ends the capture and swaps nothing.
  activate(b_row);
  // The press is still taken, as any press during a capture is, though it has no place in the
  // table. Part 1 stays on button 0, where the swap put it.
  EXPECT_TRUE(handle_pad_button(40));
  EXPECT_FALSE(capture_pending());
  EXPECT_EQ(pad_button_mapping(1), 0);
  // A key row clicked ends a button capture; the reset puts all back.
  activate(b_row);
  h::click(ui_id_indexed("settings_tab", 4));
  frames(2);
  EXPECT_FALSE(capture_pending());
  h::click(ui_id_indexed("settings_tab", 5));
  frames(2);
  activate(ui_id("settings_reset_buttons"));
  EXPECT_EQ(pad_button_mapping(0), 0);
  // The page may have been left further down, and rows that the body clips may not be found, so
  // the first row is brought back into view before it is read.
  scroll_to_top();
  EXPECT_EQ(value_of(a_row), "A");
}

// ---- The interface window ----

TEST_F(SettingsWindow, InterfaceWindowPartsInOrderAndItsControls) {
  // Part 1 puts the text style above the size. 0 and the unknown 5 both put the size first, so an
  // odd number still opens a usable window.
  for (int part : {1, 0, 5}) {
    open_interface_window(part);
    frames(2);
    ASSERT_TRUE(interface_window_open());
    const float text_y = h::access_rect("Text style").y, size_y = h::access_rect("Interface size").y;
    EXPECT_EQ(text_y < size_y, part == 1) << part;
  }
  EXPECT_EQ(value_of(ui_id("interface_size")), "100%");
  // A reader hears the size within its own range, not within 0 to 100.
  ASSERT_TRUE(set_setting_number("interface_size", 105));
  frames(1);
  const ACCESS_ITEM& size = h::access_with_id(ui_id("interface_size"));
  ASSERT_TRUE(size.ranged);
  EXPECT_EQ(size.description, "105%");
  // The size runs from 80 to 140, so 105 must be told as 105 within those ends and not as a share
  // of the track.
  EXPECT_EQ(size.range.minimum, 80);
  EXPECT_EQ(size.range.maximum, 140);
  EXPECT_EQ(size.range.current, 105);
  EXPECT_EQ(size.range.step, 5);
  ASSERT_TRUE(set_setting_number("interface_size", 100));
  frames(1);
  // The track's id is the slider's id mixed with 0, the same way a choice's segments are numbered.
  const h::RECT track = h::rect(ui_id_mix(ui_id("interface_size"), 0));
  ASSERT_GT(track.w, 0);
  // The knob (14 wide) stands a third of the way along the track.
  const ELEMENT* knob = nullptr;
  for (const ELEMENT* e : h::below(h::element(ui_id_mix(ui_id("interface_size"), 0))))
    if (e->kind == 0 && e->w == 14 && e->h == 14) knob = e;
  ASSERT_NE(knob, nullptr);
  // The knob's left edge travels the track less its own 14, so at 100 it stands at (100 - 80) /
  // (140 - 80) = 1/3 of that way. Dividing by the whole track would come out short.
  EXPECT_NEAR((knob->x - track.x) / (track.w - 14), 1.0f / 3, 0.01f);
  // The window has no option for this text, so the first one is shown, as with the colour filter's
  // unknown text.
  ASSERT_TRUE(set_setting_text("text_style", "serif"));
  frames(1);
  EXPECT_EQ(value_of(ui_id("text_style")), "Website (IBM Plex Sans)");
  pick("text_style", 1);
  EXPECT_EQ(setting_text("text_style"), "mono");
  EXPECT_EQ(value_of(ui_id("text_style")), "Typewriter");
  // A drag to the track's far end stores the largest size.
  h::move(track.x + 2, track.cy());
  h::press(track.x + 2, track.cy());
  // The pointer goes 40 past the end of the track, and two frames pass with the button still down
  // so that the drag is read before the release. The size must stop at 140 and not follow the
  // pointer beyond it.
  h::move(track.x + track.w + 40, track.cy());
  frames(2);
  h::release(track.x + track.w + 40, track.cy());
  frames(2);
  EXPECT_EQ(setting_number("interface_size"), 140);
  EXPECT_EQ(value_of(ui_id("interface_size")), "140%");
  h::click_named("Back");
  frames(2);
  EXPECT_FALSE(interface_window_open());
  EXPECT_TRUE(menu_is_open());
}

}  // namespace
