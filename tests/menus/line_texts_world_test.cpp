// Texts the world sends for one line, of 64 KiB and of 5 MiB each (the
// party's roles, the room's place, zone and phase, the stats' title, the
// clock's sky, the near list's words, the live map's names), against the
// same world sending them 8 bytes long: the session keeps a line's worth of
// each, and the screens that show them (the top bar, the game menu opened
// with Escape, the live map) lay out and draw about what the short texts
// cost, with the members' names, Time and Gold, "Continents" and "Show",
// the room's title and the level still in sight. Where a row lacks room
// for a world's text of the most a line keeps, that text gives way, cut
// with its "…" in sight, and the program's own words beside it keep their
// room.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../play/keys_world.h"
#include "../ui/text_fit.h"
#include "../support/text_work.h"
#include "base/text_start.h"
#include "livemap/live_data.h"
#include "livemap/live_map.h"
#include "livemap/world_map.h"
#include "menus/near_window.h"
#include "session/sheet.h"
#include "ui/chrome.h"
#include "ui/font_pack.h"
#include "world/scene_state.h"

namespace y3d::test {
namespace {

namespace h = harness;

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
  TEXT_WORK work() const { return text_work(ui->vertices); }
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
    TEXT_WORK bar, menu, map;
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
      TEXT_WORK shorter, longer;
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
  }
}


// ---- Rows that lack room ----

// A row of a screen: the box its words keep within, the program's own
// words in it (whole in sight, on one line), and the starts of the world's
// texts in it (each cut with its "…" inside its box).
struct ROW {
  std::string row;
  const ELEMENT* box;
  std::vector<std::string> own, world;
};

// The pixels of a letter quad of the last frame, and its atlas box.
struct QUAD {
  float x0, y0, x1, y1, u0, v0, u1, v1;
};

class LineTextsInRows : public LineTexts {
 protected:
  void resize(int w, int hgt) {
    ui->width = w, ui->height = hgt;
    set_view_size(w, hgt);
  }
  // The pointer's events at the middle of an element: moved there, then a
  // left click, or the wheel turned.
  static sdl3::SDL_Event pointer(sdl3::SDL_EventType type, const h::RECT& r) {
    sdl3::SDL_Event e{};
    e.type = type;
    e.motion.x = e.button.x = e.wheel.mouse_x = r.cx();
    e.motion.y = e.button.y = e.wheel.mouse_y = r.cy();
    e.button.button = sdl3::SDL_BUTTON_LEFT;
    return e;
  }
  void click_on(UI_ID id) {
    const h::RECT r = h::rect(id);
    for (sdl3::SDL_EventType type :
         {sdl3::SDL_EVENT_MOUSE_MOTION, sdl3::SDL_EVENT_MOUSE_BUTTON_DOWN, sdl3::SDL_EVENT_MOUSE_BUTTON_UP})
      handle_event(pointer(type, r));
    frames(3);
  }
  void wheel_over(UI_ID id, float steps) {
    const h::RECT r = h::rect(id);
    handle_event(pointer(sdl3::SDL_EVENT_MOUSE_MOTION, r));
    sdl3::SDL_Event wheel = pointer(sdl3::SDL_EVENT_MOUSE_WHEEL, r);
    wheel.wheel.y = steps;
    handle_event(wheel);
    frames(3);
  }
  float view_w() const { return (float)ui->width; }
  float view_h() const { return (float)ui->height; }

  std::vector<QUAD> letters() const {
    std::vector<QUAD> out;
    const std::vector<FLAT_VERTEX>& v = ui->vertices;
    for (size_t i = 0; i + 5 < v.size(); i += 6) {
      if (v[i].place[2] != FLAT_LETTER) continue;
      QUAD q{INFINITY, INFINITY, -INFINITY, -INFINITY, INFINITY, INFINITY, -INFINITY, -INFINITY};
      for (size_t k = i; k < i + 6; k++) {
        const float x = (v[k].place[0] + 1) / 2 * view_w(), y = (1 - v[k].place[1]) / 2 * view_h();
        q.x0 = std::min(q.x0, x), q.x1 = std::max(q.x1, x), q.y0 = std::min(q.y0, y), q.y1 = std::max(q.y1, y);
        q.u0 = std::min(q.u0, v[k].texture[0]), q.u1 = std::max(q.u1, v[k].texture[0]);
        q.v0 = std::min(q.v0, v[k].texture[1]), q.v1 = std::max(q.v1, v[k].texture[1]);
      }
      out.push_back(q);
    }
    return out;
  }
  // The box that cuts a text: the nearest that clips it.
  static const ELEMENT* clipping_box(const ELEMENT* e) {
    for (int a = e->parent; a >= 0; a = ui_element_at(a)->parent)
      if (ui_element_at(a)->style.clip) return ui_element_at(a);
    return nullptr;
  }
  // The letters drawn between two places along the text's line, on its line.
  size_t letters_between(const ELEMENT* e, float left, float right) const {
    size_t n = 0;
    for (const QUAD& q : letters()) {
      const float cx = (q.x0 + q.x1) / 2, cy = (q.y0 + q.y1) / 2;
      if (cx >= left && cx <= right && cy >= e->y && cy <= e->y + e->h) n++;
    }
    return n;
  }
  static size_t ink_count(const std::string& words) {
    return (size_t)std::count_if(words.begin(), words.end(),
                                 [](char ch) { return ch != ' ' && (unsigned char)ch < 0x80; });
  }
  // Where along the text's line its bytes up to `end` reach.
  static float reach(const ELEMENT* e, size_t end) {
    const TEXT_STYLE& t = e->text_style;
    return e->x + measure_text_n(t.font, e->text.data(), end, t.size, t.letter_spacing);
  }
  // The own words in sight: the text that reads them (or holds them, after
  // its start) on one line, whole in the view and every box that clips it,
  // its box within the row's, and its letters drawn.
  ::testing::AssertionResult own_words(const ELEMENT* e, const std::string& words, const ELEMENT* row) const {
    if (!e) return ::testing::AssertionFailure() << "'" << words << "' is not on screen";
    if (e->lines.size() != 1)
      return ::testing::AssertionFailure() << "'" << e->text << "' on " << e->lines.size() << " lines";
    const size_t at = e->text.find(words);
    const float left = reach(e, at), right = reach(e, at + words.size());
    const h::RECT s = shown_part(e, view_w(), view_h());
    if (left < s.x - 1 || right > s.x + s.w + 1 || s.h < e->h - 1)
      return ::testing::AssertionFailure() << "'" << words << "' at " << left << ".." << right << " of '" << e->text
                                           << "' shows " << s.x << ".." << s.x + s.w << " x " << s.h << " of " << e->h;
    const float inner0 = row->x + row->style.padding[0], inner1 = row->x + row->w - row->style.padding[2];
    if (left < inner0 - 1 || right > inner1 + 1)
      return ::testing::AssertionFailure() << "'" << words << "' at " << left << ".." << right << " leaves its row "
                                           << inner0 << ".." << inner1;
    const size_t drawn = letters_between(e, left - 1, right + 1), ink = ink_count(words);
    if (drawn < ink)
      return ::testing::AssertionFailure() << "'" << words << "' drawn with " << drawn << " letters of " << ink;
    return ::testing::AssertionSuccess();
  }
  // The world's text cut: its box within the row's and in sight, its first
  // word in sight, the line wider than the box, and the "…" of its font and
  // size drawn whole inside the box, on its line, past the first word.
  ::testing::AssertionResult cut_with_ellipsis(const ELEMENT* e, const ELEMENT* row) const {
    const std::string what = "'" + e->text.substr(0, 12) + "…'";
    const ELEMENT* box = clipping_box(e);
    if (!box) return ::testing::AssertionFailure() << what << " has no box that cuts it";
    const h::RECT b = shown_part(box, view_w(), view_h());
    const float inner0 = row->x + row->style.padding[0], inner1 = row->x + row->w - row->style.padding[2];
    if (b.w < box->w - 1 || box->x < inner0 - 1 || box->x + box->w > inner1 + 1)
      return ::testing::AssertionFailure() << what << "'s box " << box->x << ".." << box->x + box->w << " shows "
                                           << b.x << ".." << b.x + b.w << ", its row holds " << inner0 << ".."
                                           << inner1;
    if (e->lines.size() != 1 || !(e->lines[0].width > b.w + 1))
      return ::testing::AssertionFailure() << what << " is not cut by its box of " << b.w;
    const std::string first = e->text.substr(0, e->text.find(' '));
    if (reach(e, first.size()) > b.x + b.w)
      return ::testing::AssertionFailure() << what << "'s first word is cut: its box is " << b.w << " wide";
    const STRIKE* strike = choose_strike(e->text_style.font, e->text_style.size);
    const auto g = strike ? strike->glyphs.find(0x2026) : decltype(strike->glyphs.end()){};
    if (!strike || g == strike->glyphs.end()) return ::testing::AssertionFailure() << "the font has no \u2026";
    // Its quads are those cut from the glyph's box in the atlas; the one
    // drawn holds all of the glyph's ink.
    const GLYPH& dots = g->second;
    h::INK f;
    if (!h::glyph_ink(dots, f)) return ::testing::AssertionFailure() << "the \u2026 has no ink";
    const float du = dots.u1 - dots.u0, dv = dots.v1 - dots.v0, eps = 1e-5f;
    const h::INK ink{dots.u0 + f.x0 * du, dots.v0 + f.y0 * dv, dots.u0 + f.x1 * du, dots.v0 + f.y1 * dv};
    std::string seen;
    for (const QUAD& q : letters()) {
      const float cy = (q.y0 + q.y1) / 2;
      if (cy < e->y || cy > e->y + e->h || q.x1 < b.x || q.x0 > b.x + b.w + 30) continue;
      const bool of_dots = q.u0 >= dots.u0 - eps && q.u1 <= dots.u1 + eps && q.v0 >= dots.v0 - eps &&
                           q.v1 <= dots.v1 + eps;
      const bool all_ink =
          q.u0 <= ink.x0 + eps && q.u1 >= ink.x1 - eps && q.v0 <= ink.y0 + eps && q.v1 >= ink.y1 - eps;
      if (of_dots && all_ink && q.x0 >= b.x - 0.5f && q.x1 <= b.x + b.w + 0.5f && q.x0 >= reach(e, first.size()))
        return ::testing::AssertionSuccess();
      char at[64];
      std::snprintf(at, sizeof at, " %.1f..%.1f%s", q.x0, q.x1, of_dots ? (all_ink ? "(…)" : "(… cut)") : "");
      seen += at;
    }
    return ::testing::AssertionFailure() << what << " shows no whole \u2026 in its box " << b.x << ".." << b.x + b.w
                                         << "; letters near its end:"
                                         << seen.substr(seen.size() > 120 ? seen.size() - 120 : 0);
  }
  void check(const ROW& r) {
    SCOPED_TRACE(r.row);
    if (!r.box) {
      ADD_FAILURE() << "not on screen";
      return;
    }
    EXPECT_TRUE(whole(r.box)) << "the row's box";
    const std::vector<const ELEMENT*> inside = h::below(r.box);
    auto text_of = [&](const std::string& words, bool start) {
      const ELEMENT* found = nullptr;
      for (const ELEMENT* e : inside)
        if (e->kind == 1 && (start ? e->text.find(words) != std::string::npos : e->text == words)) found = e;
      return found;
    };
    for (const std::string& words : r.own) {
      const ELEMENT* e = text_of(words, false);
      EXPECT_TRUE(own_words(e ? e : text_of(words, true), words, r.box));
    }
    for (const std::string& start : r.world) {
      size_t n = 0;
      for (const ELEMENT* e : inside)
        if (e->kind == 1 && e->text.rfind(start, 0) == 0) {
          n++;
          EXPECT_TRUE(cut_with_ellipsis(e, r.box));
          // A reader hears the whole text the world sent, not its cut.
          EXPECT_TRUE(h::heard_anywhere(e->text)) << "'" << e->text << "' is not heard whole";
        }
      EXPECT_GT(n, 0u) << "no text starts '" << start << "'";
    }
  }
};

TEST_F(LineTextsInRows, TheWorldsTextGivesWayCutWithItsEllipsisAndTheProgramsOwnWordsKeepTheirRoom) {
  const std::string moon_time = "\xE2\x98\xBE 03:07", continents = "Continents \xE2\x96\xBE";
  for (const auto& size : {std::make_pair(1280, 720), std::make_pair(800, 600)}) {
    SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
    resize(size.first, size.second);
    ASSERT_TRUE(log_in_with_texts(64)) << status_sentence();
    ASSERT_TRUE(until([] { return current_room().near.size() == 1 && current_room().near[0].name == "Tobin"; }));
    frames(4);
    const bool wide = size.first >= 820, side = h::shown(ui_id("hud_side"));
    EXPECT_EQ(side, size.first == 1280) << "the side column";

    // The play screen: the top bar, the player's card, the side column or
    // the near window.
    std::vector<std::string> bar_own = {"Night", "Level 7"};
    if (wide) bar_own.push_back("03:07");
    if (!side) bar_own.push_back("Near");
    check({"the top bar", h::element(ui_id("top_bar")), bar_own, {"Place ", "Name "}});
    // The player's name gives way first: it keeps 120 units where the
    // room's title is cut.
    for (const ELEMENT* e : h::below(h::element(ui_id("top_bar"))))
      if (e->kind == 1 && e->text.rfind("Name ", 0) == 0) {
        EXPECT_LE(clipping_box(e)->w, 121) << "the name's box";
      }
    check({"the player's card", h::element(ui_id("hud_unit")), {"Lv 7"}, {"Name "}});
    if (side) {
      const ELEMENT* panel = h::element(ui_id("hud_side"));
      check({"the room's card", h::element(ui_id("hud_room")), {}, {"Place "}});
      EXPECT_TRUE(whole(h::element(ui_id("hud_room")), panel)) << "the room's card";
      check({"the here card", h::element(ui_id("hud_here")), {"HERE"}, {"Thing ", "Being "}});
      check({"the near card", h::element(ui_id("hud_near")), {"Tobin"}, {"Where "}});
      // The rest of the column, scrolled to with the wheel.
      wheel_over(ui_id("hud_side"), -40);
      EXPECT_GT(ui_scroll_of(ui_id("hud_side")), 0);
      panel = h::element(ui_id("hud_side"));
      check({"the you card", h::element(ui_id("hud_you")), {"Experience: 48210"}, {"Name "}});
      check({"the side panel's foot", panel, {"Playing as"}, {"Playing as "}});
    } else {
      click_on(ui_id("bar_near"));
      EXPECT_TRUE(until([] { return near_is_open() && h::shown(ui_id_indexed("near_row", 0)); }));
      frames(2);
      check({"the near window", h::element(ui_id("near_screen")), {"Tobin"}, {"Where "}});
      press(sdl3::SDLK_ESCAPE);
      EXPECT_TRUE(until([] { return !near_is_open(); }));
    }

    // The game menu's foot, then beside a page.
    press(sdl3::SDLK_ESCAPE);
    EXPECT_TRUE(until([] { return menu_is_open() && h::shown(ui_id("foot")); }));
    frames(3);
    const std::vector<std::string> foot_own = {"Level", "7", "Gold", gold_text(player_stats().gold), "Time", moon_time};
    check({"the menu's foot", h::element(ui_id("foot")), foot_own, {"Place "}});
    const struct {
      const char *name, *level, *second;
    } members[] = {{"Wren", "Lv 7", "Lv 7 \xC2\xB7 Role "}, {"Ash", "Lv 5", "Lv 5 \xC2\xB7 Guard "},
                   {"Birch", "Lv 9", "Lv 9 \xC2\xB7 Scout "}};
    for (uint32_t i = 0; i < 3; i++)
      check({std::string(members[i].name) + "'s card", h::element(ui_id_indexed("party_plate", i)),
             {members[i].name, members[i].level}, {members[i].second}});
    press(sdl3::SDLK_RETURN);
    EXPECT_TRUE(until([] { return menu_state().page == 1 && h::shown(ui_id("foot")); }));
    frames(3);
    check({"the menu's foot beside Items", h::element(ui_id("foot")), foot_own, {"Place "}});
    press(sdl3::SDLK_ESCAPE);
    press(sdl3::SDLK_ESCAPE);
    EXPECT_TRUE(until([] { return !menu_is_open(); }));

    // The live map: the continents list, then a zone of two levels.
    press((sdl3::SDL_Keycode)'m');
    EXPECT_TRUE(until([] {
      return live_map_is_open() && world_map().zones.size() == 2 && h::shown(ui_id("lmap_world"));
    }));
    EXPECT_TRUE(tab_to(ui_id("lmap_lands")));
    press(sdl3::SDLK_RETURN);
    EXPECT_TRUE(until([] { return h::shown(ui_id_indexed("lmap_land", 1)); }));
    frames(2);
    const ELEMENT* body = h::element(ui_id_part(ui_id("lmap_window")));
    check({"the continents list", body, {continents, "Show \xE2\x96\xBE"}, {"Zone "}});
    EXPECT_TRUE(tab_to(ui_id_indexed("lmap_land", 1)));
    press(sdl3::SDLK_RETURN);
    EXPECT_TRUE(until([] { return h::shown(ui_id_indexed("lmap_level", 1)); }));
    frames(2);
    check({"the map's toolbar", h::element(ui_id_part(ui_id("lmap_window"))), {continents, "Show \xE2\x96\xBE"},
           {"World ", "Level ", "Zone "}});
    press((sdl3::SDL_Keycode)'m');
    EXPECT_TRUE(until([] { return !live_map_is_open(); }));
  }
}

}  // namespace
}  // namespace y3d::test
