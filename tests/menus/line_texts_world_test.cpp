// Texts the world sends for one line, of 64 KiB and of 5 MiB each (the
// party's roles, the room's place, zone and phase, the stats' title, the
// clock's sky, the near list's words, the live map's names), against the
// same world sending them 8 bytes long: the session keeps a line's worth of
// each, and the screens that show them (the top bar, the game menu opened
// with Escape, the live map) lay out and draw about what the short texts
// cost, with the members' names, Time and Gold, "Continents" and "Show",
// the room's title and the level still in sight.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../play/keys_world.h"
#include "base/text_start.h"
#include "livemap/live_data.h"
#include "livemap/live_map.h"
#include "livemap/world_map.h"
#include "session/sheet.h"

namespace y3d::test {
namespace {

namespace h = harness;

// What a frame cost: its letters' vertices, all its vertices, and the bytes
// of text its lines laid out.
struct LINE_WORK {
  size_t letters = 0, vertices = 0;
  uint64_t laid_out = 0;
};

// The part of an element that shows: its rectangle within every box that
// clips it and within the view.
h::RECT shown_part(const ELEMENT* e, float view_w, float view_h) {
  float x0 = e->x, y0 = e->y, x1 = e->x + e->w, y1 = e->y + e->h;
  x0 = std::max(x0, 0.0f), y0 = std::max(y0, 0.0f), x1 = std::min(x1, view_w), y1 = std::min(y1, view_h);
  for (int a = e->parent; a >= 0; a = ui_element_at(a)->parent) {
    const ELEMENT& box = *ui_element_at(a);
    if (!box.style.clip) continue;
    x0 = std::max(x0, box.x), y0 = std::max(y0, box.y);
    x1 = std::min(x1, box.x + box.w), y1 = std::min(y1, box.y + box.h);
  }
  return h::RECT{x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
}

// The last text of the frame that reads exactly so, or starts so.
const ELEMENT* text_reading(const std::string& words, bool start = false) {
  const ELEMENT* found = nullptr;
  for (int i = 0; i < ui_element_count(); i++) {
    const ELEMENT* e = ui_element_at(i);
    if (e->kind == 1 && (start ? e->text.rfind(words, 0) == 0 : e->text == words)) found = e;
  }
  return found;
}

class LineTexts : public KEYS_WORLD_TEST {
 protected:
  LINE_WORK work() const {
    LINE_WORK w;
    w.vertices = ui->vertices.size();
    for (const FLAT_VERTEX& v : ui->vertices)
      if (v.place[2] == FLAT_LETTER) w.letters++;
    for (int i = 0; i < ui_element_count(); i++)
      for (const TEXT_LINE& line : ui_element_at(i)->lines) w.laid_out += line.length;
    return w;
  }
  // The element shows whole: within the view, every box that clips it, and
  // the box given.
  ::testing::AssertionResult whole(const ELEMENT* e, const ELEMENT* within = nullptr) const {
    if (!e) return ::testing::AssertionFailure() << "not on screen";
    const h::RECT s = shown_part(e, (float)ui->width, (float)ui->height);
    const std::string what = e->kind == 1 ? "'" + e->text.substr(0, 40) + "'" : "'" + e->name + "'";
    if (s.w < e->w - 1 || s.h < e->h - 1)
      return ::testing::AssertionFailure() << what << " shows " << s.w << " x " << s.h << " of " << e->w << " x "
                                           << e->h;
    if (within && (e->x < within->x - 1 || e->x + e->w > within->x + within->w + 1))
      return ::testing::AssertionFailure() << what << " at " << e->x << ".." << e->x + e->w << " leaves "
                                           << within->x << ".." << within->x + within->w;
    return ::testing::AssertionSuccess();
  }
  // Logged in by keys at the line whose world sends one-line texts of n
  // bytes (its live map answers beside it).
  bool log_in_with_texts(size_t n) {
    end_session("");
    reset_live_map();
    reader = READER();
    received.clear();
    const std::string address = "ws://127.0.0.1:" + std::to_string(world.port) +
                                "/line_texts/ws?far=none&line_texts=" + std::to_string(n);
    set_world(address.c_str(), "Wren");
    if (!until([] { return ui_editing(ui_id("play_password")); })) return false;
    type("wren");
    press(sdl3::SDLK_RETURN);
    return until([] { return session_state() == 3; }) &&
           until([] {
             return current_room().name.rfind("Place ", 0) == 0 && !current_party().empty() &&
                    current_party()[0].role.rfind("Role ", 0) == 0 && game_clock().sky_label.rfind("Label ", 0) == 0 &&
                    !current_room().near.empty();
           });
  }
  struct SCREENS {
    LINE_WORK bar, menu, map;
  };
  // The top bar, the game menu and the live map with texts of n bytes, and
  // what each cost; every check of what shows is made on the way.
  SCREENS walk_the_screens(size_t n) {
    SCREENS cost;
    EXPECT_TRUE(log_in_with_texts(n)) << status_sentence();
    if (::testing::Test::HasFailure()) return cost;
    frames(4);

    // The top bar: the room's title shows, the level whole.
    EXPECT_TRUE(h::shown(ui_id("top_bar")));
    cost.bar = work();
    const ELEMENT* title = text_reading("Place ", true);
    EXPECT_TRUE(title && shown_part(title, (float)ui->width, (float)ui->height).w >= 60) << "the room's title";
    EXPECT_TRUE(whole(text_reading("Level 7"), h::element(ui_id("top_bar"))));

    // The game menu: each member's name whole and the role beside it, not
    // over it; Time and Gold whole in the window, and heard.
    press(sdl3::SDLK_ESCAPE);
    EXPECT_TRUE(until([] {
      return menu_is_open() && h::shown(ui_id("foot")) && h::shown(ui_id_indexed("party_plate", 2)) &&
             current_party().size() == 3 && current_party()[1].name == "Ash";
    }));
    frames(3);
    cost.menu = work();
    const ELEMENT* window = h::element(ui_id("game_menu"));
    EXPECT_TRUE(window);
    for (size_t i = 0; i < current_party().size(); i++) {
      const PARTY_ROW& row = current_party()[i];
      SCOPED_TRACE(row.name);
      const ELEMENT* card = h::element(ui_id_indexed("party_plate", (uint32_t)i));
      if (!card) {
        ADD_FAILURE() << "no card";
        continue;
      }
      const ELEMENT* name = nullptr;
      const ELEMENT* second = nullptr;
      for (const ELEMENT* e : h::below(card))
        if (e->kind == 1 && e->text == row.name)
          name = e;
        else if (e->kind == 1 && e->text.find(row.role.substr(0, 5)) != std::string::npos)
          second = e;
      EXPECT_TRUE(whole(name, card));
      if (!second) {
        ADD_FAILURE() << "the role is not on the card";
        continue;
      }
      const h::RECT role = shown_part(second, (float)ui->width, (float)ui->height);
      EXPECT_GT(role.w, 0) << "the role shows";
      EXPECT_GE(role.x, name ? name->x + name->w : 0) << "the role lies over the name";
      EXPECT_LE(role.x + role.w, card->x + card->w + 1) << "the role leaves its card";
    }
    const std::string gold = gold_text(player_stats().gold);
    const std::string moon_time = "\xE2\x98\xBE 03:07";
    for (const std::string& words : {std::string("Time"), std::string("Gold"), gold, moon_time}) {
      EXPECT_TRUE(whole(text_reading(words), window)) << words;
      EXPECT_TRUE(h::heard_anywhere(words)) << words << " is not heard";
    }

    // The live map: "Continents" and "Show" whole in its window.
    press(sdl3::SDLK_ESCAPE);
    EXPECT_TRUE(until([] { return !menu_is_open(); }));
    press((sdl3::SDL_Keycode)'m');
    EXPECT_TRUE(until([] {
      return live_map_is_open() && world_map().world_name.rfind("World ", 0) == 0 && h::shown(ui_id("lmap_world"));
    }));
    frames(3);
    cost.map = work();
    for (const char* chip : {"lmap_lands", "lmap_layers"})
      EXPECT_TRUE(whole(h::element(ui_id(chip)), h::element(ui_id("lmap_window")))) << chip;
    EXPECT_TRUE(h::heard_anywhere("Continents \xE2\x96\xBE"));
    EXPECT_TRUE(h::heard_anywhere("Show \xE2\x96\xBE"));
    press((sdl3::SDL_Keycode)'m');
    return cost;
  }
};

// Each kept text is the same as a name of that length is kept: a line's
// worth.
void kept_as_a_line(const std::string& kept, const char* what) {
  EXPECT_LE(kept.size(), WORLD_NAME_MOST) << what;
}

TEST_F(LineTexts, ALongTextOnOneLineCostsWhatAShortOneDoes) {
  const SCREENS short_texts = walk_the_screens(8);
  ASSERT_FALSE(HasFailure()) << "with texts of 8 bytes";
  for (size_t n : {(size_t)64 << 10, (size_t)5 << 20}) {
    SCOPED_TRACE(std::to_string(n) + " bytes a text");
    const SCREENS long_texts = walk_the_screens(n);
    // What the session and the map keep.
    for (const PARTY_ROW& row : current_party()) kept_as_a_line(row.role, "a role"), kept_as_a_line(row.kind, "a kind");
    EXPECT_EQ(current_party()[0].kind, "you");
    kept_as_a_line(player_stats().title, "the title");
    kept_as_a_line(current_room().name, "the place");
    kept_as_a_line(current_room().zone, "the zone");
    kept_as_a_line(current_room().phase, "the room's phase");
    EXPECT_EQ(game_clock().phase, "night");
    kept_as_a_line(game_clock().sky_kind, "the sky");
    kept_as_a_line(game_clock().sky_label, "the sky's label");
    ASSERT_FALSE(current_room().near.empty());
    kept_as_a_line(current_room().near[0].kind, "a near kind");
    kept_as_a_line(current_room().near[0].where, "a near where");
    kept_as_a_line(current_room().near[0].quest, "a near quest");
    kept_as_a_line(world_map().world_name, "the world's name");
    for (const MAP_ZONE& z : world_map().zones) {
      kept_as_a_line(z.name, "a zone's name");
      for (const std::string& level : z.levels) kept_as_a_line(level, "a level's name");
    }
    // What each screen cost, against the short texts': a few hundred
    // letters more at most, where the long texts fill their boxes.
    const struct {
      const char* screen;
      LINE_WORK shorter, longer;
    } screens[] = {{"the top bar", short_texts.bar, long_texts.bar},
                   {"the game menu", short_texts.menu, long_texts.menu},
                   {"the live map", short_texts.map, long_texts.map}};
    for (const auto& s : screens) {
      SCOPED_TRACE(s.screen);
      EXPECT_LE(s.longer.laid_out, s.shorter.laid_out + 1024);
      EXPECT_LE(s.longer.letters, s.shorter.letters + 6 * 400);
      EXPECT_LE(s.longer.vertices, s.shorter.vertices + 6 * 400);
    }
    // Before a 5 MiB text is tried, the 64 KiB one must have passed.
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace y3d::test
