// Windows the world opens, played by keys against the scripted world as a
// reader hears them: every stop of the rebirth's look is scrolled into
// sight and told, at both window sizes; the outfit it shows is the one it
// sends; the password reset is left with Escape, typing or not, or with
// Back, its Forgot password holding the focus again; and a rebirth offered
// over the game menu or the settings gives the focus back where it was.
#include <gtest/gtest.h>

#include <string>

#include "base/json.h"
#include "keys_world.h"
#include "ui/chrome.h"

namespace y3d::test {

class KeysInWorldWindows : public KEYS_WORLD_TEST {
 protected:
  // Keys until the focus shows on id; false when it never does.
  bool walk_to(UI_ID id, sdl3::SDL_Keycode key, sdl3::SDL_Keymod mod = 0) {
    for (int i = 0; i < 40 && ui_focused_id() != id; i++) press(key, mod);
    return ui_focused_id() == id;
  }
  // Whether the control holding the focus lies whole in the sight the
  // window's scrolling body gives.
  static bool focus_in_sight(UI_ID window) {
    const HIT_ITEM* item = ui_hit_item(ui_hit_index(ui_focused_id()));
    const HIT_ITEM* body = ui_hit_item(ui_hit_index(ui_id_part(window)));
    if (!item || !body || item->hidden) return false;
    const float top = body->clipped[1], bottom = body->clipped[1] + body->clipped[3];
    return item->rect[1] >= top - 0.5f && item->rect[1] + item->rect[3] <= bottom + 0.5f;
  }
};

// Between "Skin tone" and "Hair colour" stand the hair styles: each one the
// keys reach, by Tab from the last skin tone, Down from the first or Up
// from the second hair colour, is scrolled into sight and told, and Tab
// goes on past them to the hair colours.
TEST_F(KeysInWorldWindows, EveryStopOfTheRebirthsLookIsInSightAndTold) {
  const UI_ID window = ui_id("door_reborn");
  const struct {
    int width, height;
  } sizes[] = {{1280, 720}, {800, 600}};
  const struct {
    const char* from;
    UI_ID start;
    sdl3::SDL_Keycode key;
    int presses;
    UI_ID after;  // where the last press leaves the focus
  } walks[] = {
      {"Tab from Skin tone Moss", ui_id_indexed("door_skin", 2), sdl3::SDLK_TAB, 4,
       ui_id_indexed("door_hair_colour", 0)},
      {"Down from Skin tone Fair", ui_id_indexed("door_skin", 0), sdl3::SDLK_DOWN, 1, 0},
      {"Up from Hair colour Straw", ui_id_indexed("door_hair_colour", 1), sdl3::SDLK_UP, 1, 0},
  };
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.width);
    delete ui;
    ui = new harness::GAME_HARNESS(size.width, size.height);
    for (const auto& w : walks) {
      SCOPED_TRACE(w.from);
      end_session("");
      reader = READER();
      ASSERT_TRUE(log_in_to_a_rebirth()) << harness::speech_of(ui_focus_holder()) << status_sentence();
      ASSERT_TRUE(walk_to(w.start, sdl3::SDLK_TAB)) << harness::speech_of(ui_focused_id());
      for (int k = 0; k < w.presses; k++) {
        SCOPED_TRACE(k);
        const size_t before = reader.heard.size();
        press(w.key);
        const std::string heard = harness::speech_of(ui_focused_id());
        EXPECT_NE(heard, "") << "the focus is on what nobody hears: " << harness::speech_of(ui_focus_holder());
        EXPECT_GE(reader.times(heard, before), 1u) << reader.all(before);
        EXPECT_TRUE(focus_in_sight(window)) << heard;
        if (k + 1 < w.presses || !w.after) {
          EXPECT_EQ(heard.find(", button"), heard.find(',')) << "a hair style: " << heard;
          EXPECT_TRUE(ui_container_holds(ui_id("door_hair_box"), ui_hit_index(ui_focused_id()))) << heard;
        }
      }
      if (w.after) {
        EXPECT_EQ(ui_focused_id(), w.after) << harness::speech_of(ui_focused_id());
      }
    }
  }
}

// The rebirth offered at the entry shows the outfit the world gave, one of
// none of its options, and "Be reborn", nothing changed, sends that one.
TEST_F(KeysInWorldWindows, TheOutfitTheRebirthShowsIsTheOneItSends) {
  ASSERT_TRUE(log_in_to_a_rebirth()) << harness::speech_of(ui_focus_holder()) << status_sentence();
  const UI_ID outfit = ui_id("door_outfit");
  ASSERT_TRUE(walk_to(outfit, sdl3::SDLK_TAB)) << harness::speech_of(ui_focused_id());
  const std::vector<const ELEMENT*> texts = harness::texts_below(outfit);
  ASSERT_FALSE(texts.empty());
  const std::string shown = texts[0]->text;
  EXPECT_EQ(harness::speech_of(outfit).rfind("Outfit: " + shown + ", button", 0), 0u) << harness::speech_of(outfit);
  ASSERT_TRUE(walk_to(ui_id("door_reborn_go"), sdl3::SDLK_TAB, sdl3::SDL_KMOD_SHIFT))
      << harness::speech_of(ui_focused_id());
  read_world();
  const size_t from = received.size();
  press(sdl3::SDLK_RETURN);
  ASSERT_TRUE(until([&] {
    read_world();
    for (size_t k = from; k < received.size(); k++)
      if (received[k].rfind("{\"t\":\"reincarnate\"", 0) == 0) return true;
    return false;
  }));
  std::string sent;
  for (size_t k = from; k < received.size() && sent.empty(); k++) {
    json::VALUE v;
    if (received[k].rfind("{\"t\":\"reincarnate\"", 0) == 0 && json::parse(received[k].data(), received[k].size(), v))
      sent = v.get("appearance").text("outfit", "");
  }
  EXPECT_EQ(shown, sent) << "shown, then sent";
}

// The password reset the login form's Forgot password opens is left with
// Escape, on its name or typing in it, as with its Back: the login form
// has the focus on Forgot password again, told, and no field is told or
// typed in on the way.
TEST_F(KeysInWorldWindows, ThePasswordResetIsLeftWithEscapeOrBackToForgotPassword) {
  enum { ESCAPE, TYPE_THEN_ESCAPE, BACK };
  const struct {
    const char* how;
    int way;
  } cases[] = {{"Escape", ESCAPE}, {"Escape while typing the name", TYPE_THEN_ESCAPE}, {"Back", BACK}};
  const UI_ID forgot = ui_id("play_forgot"), door = ui_id("door_reset");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    end_session("");
    reader = READER();
    set_world(("ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws?far=none").c_str(), "Wren");
    ASSERT_TRUE(until([] { return ui_hit_index(ui_id("play_login")) >= 0; }));
    ASSERT_TRUE(walk_to(forgot, sdl3::SDLK_TAB)) << harness::speech_of(ui_focused_id());
    press(sdl3::SDLK_RETURN);
    ASSERT_TRUE(until([&] { return ui_focused_id() == ui_id("door_reset_name"); }))
        << harness::speech_of(ui_focus_holder());
    if (c.way == TYPE_THEN_ESCAPE) {
      type("s");
      ASSERT_TRUE(ui_editing(ui_id("door_reset_name")));
    }
    if (c.way == BACK) {
      ASSERT_TRUE(walk_to(ui_id("door_reset_back"), sdl3::SDLK_TAB));
    }
    const size_t before = reader.heard.size();
    press(c.way == BACK ? sdl3::SDLK_RETURN : sdl3::SDLK_ESCAPE);
    EXPECT_TRUE(until([&] { return session_state() == 1 && ui_hit_index(door) < 0; })) << "the door stays";
    frames(5);
    EXPECT_EQ(ui_focused_id(), forgot) << harness::speech_of(ui_focus_holder());
    EXPECT_EQ(reader.times("Forgot password, button", before), 1u) << reader.all(before);
    EXPECT_EQ(reader.times("box to type in", before), 0u) << reader.all(before);
    EXPECT_FALSE(ui_editing_any());
  }
}

// The world offers a rebirth while the player is on the game menu's
// Quests or in the settings: closed by Be reborn or Escape, it gives the
// focus back to the control the player was on, shown and told, and Down
// goes on from there.
TEST_F(KeysInWorldWindows, ARebirthClosedGivesTheFocusBackToTheWindowUnderIt) {
  enum { BE_REBORN, ESCAPE };
  const struct {
    const char* how;
    uint32_t row;  // the menu line walked to, or the one that opens the settings
    bool settings;
    int way;
  } cases[] = {
      {"Quests, Be reborn", 3, false, BE_REBORN},
      {"Quests, Escape", 3, false, ESCAPE},
      {"Controls, Escape", 14, true, ESCAPE},
  };
  const UI_ID door = ui_id("door_reborn"), humans = ui_id_indexed("door_reborn_people", 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    end_session("");
    reader = READER();
    ASSERT_TRUE(log_in_by_keys("far=none")) << status_sentence();
    frames(5);
    say("rebirth 3");
    UI_ID back = 0, next = 0;
    if (c.settings) {
      ASSERT_TRUE(choose_menu_line(c.row)) << harness::speech_of(ui_focused_id());
      ASSERT_TRUE(until([] { return settings_is_open(); }));
      press(sdl3::SDLK_DOWN);
      back = ui_focused_id();
    } else {
      press(sdl3::SDLK_ESCAPE);
      ASSERT_TRUE(until([] { return menu_is_open(); }));
      back = ui_id_indexed("menu_line", c.row);
      next = ui_id_indexed("menu_line", c.row + 1);
      ASSERT_TRUE(walk_to(back, sdl3::SDLK_DOWN)) << harness::speech_of(ui_focused_id());
    }
    ASSERT_NE(back, 0u);
    ASSERT_LT(ui_hit_index(door), 0) << "the offer came before the player got there";
    ASSERT_TRUE(until([&] { return ui_focused_id() == humans; })) << harness::speech_of(ui_focus_holder());
    if (c.way == BE_REBORN) {
      ASSERT_TRUE(walk_to(ui_id("door_reborn_go"), sdl3::SDLK_TAB, sdl3::SDL_KMOD_SHIFT))
          << harness::speech_of(ui_focused_id());
    }
    const size_t before = reader.heard.size();
    press(c.way == BE_REBORN ? sdl3::SDLK_RETURN : sdl3::SDLK_ESCAPE);
    ASSERT_TRUE(until([&] { return ui_hit_index(door) < 0; })) << "the offer stays";
    frames(3);
    ASSERT_TRUE(c.settings ? settings_is_open() : menu_is_open());
    EXPECT_EQ(ui_focused_id(), back) << harness::speech_of(ui_focus_holder());
    EXPECT_GE(reader.times(harness::speech_of(back), before), 1u) << reader.all(before);
    press(sdl3::SDLK_DOWN);
    const UI_ID moved = ui_focused_id();
    EXPECT_TRUE(moved != 0 && moved != back) << harness::speech_of(moved);
    if (next) {
      EXPECT_EQ(moved, next) << harness::speech_of(moved);
    }
  }
}

}  // namespace y3d::test
