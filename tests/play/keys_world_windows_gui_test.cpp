// Windows the world opens, played by keys against the scripted world with
// the screens drawn by OpenGL ES and read back: a rebirth offered while
// the game menu is open stands over it, looking as it does over the world,
// and has the keys, Escape first; and the focused people card, hair style
// or colour is outlined in gold as every focused control is, the chosen one
// in green.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../ui/gles_window.h"
#include "keys_world.h"
#include "menus/menu_windows.h"
#include "render/renderer.h"

namespace y3d::test {

constexpr int W = 1280, H = 720;

class WorldWindowsDrawn : public KEYS_WORLD_TEST {
 protected:
  sdl3::SDL_Window* window = nullptr;

  void SetUp() override {
    KEYS_WORLD_TEST::SetUp();
    if (HasFatalFailure()) return;
    // The screens drawn as the program draws them.
    delete ui;
    ui = nullptr;
    window = fixture::open_gles_window(W, H);
    ASSERT_NE(window, nullptr);
    ui = new harness::GAME_HARNESS(W, H, false);
  }
  void TearDown() override {
    KEYS_WORLD_TEST::TearDown();
    fixture::close_gles_window(window);
  }
  // A frame of the screens over a black world, read back before it is
  // presented.
  fixture::PIXELS picture() {
    FRAME_SCENE scene = neutral_scene();
    scene.sky[0] = scene.sky[1] = scene.sky[2] = 0;
    begin_frame(scene);
    frame();
    fixture::PIXELS p = fixture::read_gles_pixels(W, H);
    end_frame();
    return p;
  }
  size_t times_received(const std::string& text) {
    read_world();
    return (size_t)std::count(received.begin(), received.end(), text);
  }
};

std::string hex_at(const fixture::PIXELS& p, int x, int y) {
  char text[16];
  std::snprintf(text, sizeof text, "%02X%02X%02X", p.at(x, y)[0], p.at(x, y)[1], p.at(x, y)[2]);
  return text;
}

// The pixels that differ between ra of one picture and rb of another, both
// of ra's size; all of them when either lies out of the picture.
int differing(const fixture::PIXELS& a, const harness::RECT& ra, const fixture::PIXELS& b, const harness::RECT& rb) {
  const int w = (int)ra.w, h = (int)ra.h, ax = (int)ra.x, ay = (int)ra.y, bx = (int)rb.x, by = (int)rb.y;
  if (std::min({ax, ay, bx, by}) < 0 || std::max(ax, bx) + w > W || std::max(ay, by) + h > H) return w * h;
  int n = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      for (int k = 0; k < 3; k++)
        if (std::abs(a.at(ax + x, ay + y)[k] - b.at(bx + x, by + y)[k]) > 12) {
          n++;
          break;
        }
  return n;
}

// The door's title and its first card right of the focus pointer, which
// bobs with the clock, in the last frame.
struct DOOR_PARTS {
  harness::RECT title, card;
};
DOOR_PARTS door_parts() {
  DOOR_PARTS parts;
  for (int i = 0; i < ui_access_count(); i++)
    if (ui_access_item(i).role == ROLE_HEADING && ui_access_item(i).name == "You are reborn") {
      const float* r = ui_access_item(i).rect;
      parts.title = harness::RECT{r[0], r[1], r[2], r[3]};
    }
  parts.card = harness::rect(ui_id_indexed("door_reborn_people", 0));
  parts.card.x += parts.card.w / 4;
  parts.card.w -= parts.card.w / 4;
  return parts;
}

// The colours down the middle of r's top edge, and whether one is rgb.
bool edge_shows(const fixture::PIXELS& p, const harness::RECT& r, uint32_t rgb, std::string& seen) {
  const int x = (int)(r.x + r.w / 2);
  bool found = false;
  seen.clear();
  for (int y = (int)r.y - 1; y <= (int)r.y + 1; y++) {
    seen += hex_at(p, x, y) + " ";
    found = found || p.is(x, y, (int)(rgb >> 16), (int)(rgb >> 8 & 255), (int)(rgb & 255));
  }
  return found;
}

// The world offers a rebirth a second after the chat line asks, and the
// player opens the game menu meanwhile: the offer comes over the menu
// looking as it does over the world, its title and first card the same to
// the pixel, that card focused and told; Down walks it; its Escape declines
// the offer and leaves the menu open, and only the next one closes the
// menu.
TEST_F(WorldWindowsDrawn, ARebirthOfferedWhileTheGameMenuIsOpenStandsOverIt) {
  ASSERT_TRUE(log_in_by_keys("far=none")) << status_sentence();
  frames(5);
  const UI_ID door = ui_id("door_reborn"), humans = ui_id_indexed("door_reborn_people", 0);
  const std::string cancel = "{\"t\":\"rebirth_cancel\"}";
  say("rebirth");
  ASSERT_TRUE(until([&] { return ui_focused_id() == humans; })) << harness::speech_of(ui_focus_holder());
  frames(3);
  const fixture::PIXELS alone = picture();
  const DOOR_PARTS there = door_parts();
  ASSERT_GT(there.title.w * there.card.w, 0);
  press(sdl3::SDLK_ESCAPE);
  ASSERT_TRUE(until([&] { return ui_hit_index(door) < 0; }));
  frames(3);

  say("rebirth 1");
  press(sdl3::SDLK_ESCAPE);
  ASSERT_TRUE(until([] { return menu_is_open(); }));
  const size_t before = reader.heard.size();
  ASSERT_TRUE(until([&] { return ui_hit_index(door) >= 0; }));
  EXPECT_TRUE(until([&] { return ui_focused_id() == humans; })) << harness::speech_of(ui_focus_holder());
  frames(3);
  const fixture::PIXELS over = picture();
  const DOOR_PARTS here = door_parts();
  // The bars give way to the menu: the window may stand higher.
  EXPECT_EQ(differing(alone, there.title, over, here.title), 0)
      << "the title, at its middle " << hex_at(over, (int)here.title.cx(), (int)here.title.cy()) << " for "
      << hex_at(alone, (int)there.title.cx(), (int)there.title.cy());
  EXPECT_EQ(differing(alone, there.card, over, here.card), 0) << "the first card";
  EXPECT_GE(reader.times("Humans, button", before), 1u) << reader.all(before);

  press(sdl3::SDLK_DOWN);
  const UI_ID next = ui_focused_id();
  EXPECT_TRUE(next != humans && ui_container_holds(door, ui_hit_index(next))) << harness::speech_of(next);
  const size_t cancels = times_received(cancel);
  press(sdl3::SDLK_ESCAPE);
  EXPECT_TRUE(until([&] { return ui_hit_index(door) < 0; })) << "the offer stays";
  EXPECT_EQ(times_received(cancel), cancels + 1);
  EXPECT_TRUE(menu_is_open()) << "the Escape closed the menu under the offer";
  press(sdl3::SDLK_ESCAPE);
  EXPECT_TRUE(until([] { return !menu_is_open(); }));
}

// The rebirth at the entry focuses its first card, Humans: outlined in
// gold, while Mossfolk, the people the world chose, keeps its green; Right
// takes the focus, and the gold, to Mossfolk, and Humans' edge is quiet.
TEST_F(WorldWindowsDrawn, TheFocusedPeopleCardIsOutlinedInGoldTheChosenInGreen) {
  constexpr uint32_t GOLD = 0xD4AA55, GREEN = 0x6FCF9C, QUIET = 0x24402F;
  ASSERT_TRUE(log_in_to_a_rebirth()) << harness::speech_of(ui_focus_holder()) << status_sentence();
  const UI_ID humans = ui_id_indexed("door_reborn_people", 0), mossfolk = ui_id_indexed("door_reborn_people", 1);
  frames(3);
  fixture::PIXELS p = picture();
  std::string seen;
  EXPECT_TRUE(edge_shows(p, harness::rect(humans), GOLD, seen)) << "focused Humans: " << seen;
  EXPECT_TRUE(edge_shows(p, harness::rect(mossfolk), GREEN, seen)) << "chosen Mossfolk: " << seen;
  EXPECT_FALSE(edge_shows(p, harness::rect(mossfolk), GOLD, seen)) << "chosen Mossfolk: " << seen;

  press(sdl3::SDLK_RIGHT);
  ASSERT_EQ(ui_focused_id(), mossfolk) << harness::speech_of(ui_focused_id());
  p = picture();
  EXPECT_TRUE(edge_shows(p, harness::rect(mossfolk), GOLD, seen)) << "focused Mossfolk: " << seen;
  EXPECT_TRUE(edge_shows(p, harness::rect(humans), QUIET, seen)) << "Humans: " << seen;
  EXPECT_FALSE(edge_shows(p, harness::rect(humans), GOLD, seen)) << "Humans: " << seen;
}

// The rebirth's hair style and skin tone that the world chose, Bun and
// Moss, focused by Tab: outlined in gold as every focused control is, and
// still marked chosen, otherwise than the focused one beside it; Left takes
// the focus, and the gold, there, and the chosen one's edge is green again.
TEST_F(WorldWindowsDrawn, TheFocusedHairStyleOrColourIsOutlinedInGoldTheChosenInGreen) {
  constexpr uint32_t GOLD = 0xD4AA55, GREEN = 0x6FCF9C;
  const struct {
    const char* what;
    UI_ID chosen, beside;
    // Where inside the chosen one its mark shows, as shares of its size,
    // clear of the focus pointer.
    float mark_x, mark_y;
  } cases[] = {
      {"skin tone Moss", ui_id_indexed("door_skin", 2), ui_id_indexed("door_skin", 1), 0.5f, 0.1f},
      {"hair style Bun", ui_id_indexed("door_hair", 1), ui_id_indexed("door_hair", 0), 0.06f, 0.2f},
  };
  ASSERT_TRUE(log_in_to_a_rebirth()) << harness::speech_of(ui_focus_holder()) << status_sentence();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < 40 && ui_focused_id() != c.chosen; i++) press(sdl3::SDLK_TAB);
    ASSERT_EQ(ui_focused_id(), c.chosen) << harness::speech_of(ui_focused_id());
    ASSERT_NE(harness::speech_of(c.chosen).find("chosen"), std::string::npos) << harness::speech_of(c.chosen);
    frames(3);
    const fixture::PIXELS focused = picture();
    const harness::RECT f = harness::rect(c.chosen);
    std::string seen;
    EXPECT_TRUE(edge_shows(focused, f, GOLD, seen)) << "focused and chosen: " << seen;
    EXPECT_FALSE(edge_shows(focused, f, GREEN, seen)) << "focused and chosen: " << seen;

    press(sdl3::SDLK_LEFT);
    ASSERT_EQ(ui_focused_id(), c.beside) << harness::speech_of(ui_focused_id());
    const fixture::PIXELS after = picture();
    const harness::RECT r = harness::rect(c.chosen), b = harness::rect(c.beside);
    EXPECT_TRUE(edge_shows(after, r, GREEN, seen)) << "chosen: " << seen;
    EXPECT_FALSE(edge_shows(after, r, GOLD, seen)) << "chosen: " << seen;
    EXPECT_TRUE(edge_shows(after, b, GOLD, seen)) << "focused beside: " << seen;
    const int fx = (int)(f.x + f.w * c.mark_x), fy = (int)(f.y + f.h * c.mark_y);
    const int bx = (int)(b.x + b.w * c.mark_x), by = (int)(b.y + b.h * c.mark_y);
    const uint8_t* mark = focused.at(fx, fy);
    EXPECT_FALSE(after.is(bx, by, mark[0], mark[1], mark[2]))
        << "the focused chosen one as the focused one beside it: " << hex_at(focused, fx, fy) << " and "
        << hex_at(after, bx, by);
  }
}

}  // namespace y3d::test
