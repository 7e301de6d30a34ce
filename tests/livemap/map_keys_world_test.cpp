// The live map by keys against the scripted world, through the program's
// own key path: while a map has the keys (its window open with no other
// control showing the focus, or the embedded map's view holding the focus),
// the walking keys pan it as a drag of the pointer does, and neither walk
// nor move the focus; a control that shows the focus takes the arrows back.
#include <gtest/gtest.h>

#include <string>

#include "../play/keys_world.h"
#include "base/bindings.h"
#include "livemap/live_map.h"
#include "livemap/map_view.h"
#include "livemap/zone_view.h"

namespace y3d::test {

class MapKeys : public KEYS_WORLD_TEST {
 protected:
  void TearDown() override {
    reset_keys();
    KEYS_WORLD_TEST::TearDown();
  }
  static int sign(float v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
  // The key held down over a few frames, then let go.
  void hold(sdl3::SDL_Keycode key) {
    key_down(key);
    frames(4);
    key_up(key);
    frames(2);
  }
};

TEST_F(MapKeys, TheWalkingKeysPanTheMapThatHasTheKeys) {
  ASSERT_TRUE(log_in_by_keys("far=none")) << status_sentence();
  frames(5);
  // The player's own ways beside the world's (the arrows).
  bind_key("east", "d");
  bind_key("north", "w");
  press((sdl3::SDL_Keycode)'m');
  ASSERT_TRUE(live_map_is_open());
  ASSERT_TRUE(until([] { return harness::shown(ui_id("lmap_stage")); })) << "the zone view, once the map came";
  steps_taken();

  // The window's zone view: Right and "d" show what lies east, "w" what
  // lies north, Down what lies south; following the player stops, as
  // under a drag.
  const struct {
    sdl3::SDL_Keycode key;
    int dx, dy;  // the sign of the offset's change
  } pans[] = {{sdl3::SDLK_RIGHT, -1, 0}, {(sdl3::SDL_Keycode)'d', -1, 0}, {(sdl3::SDL_Keycode)'w', 0, 1},
              {sdl3::SDLK_DOWN, 0, -1}};
  for (const auto& p : pans) {
    SCOPED_TRACE(p.key);
    const ZONE_VIEW before = live_map_window().view;
    hold(p.key);
    const ZONE_VIEW& after = live_map_window().view;
    EXPECT_EQ(sign(after.offset_x - before.offset_x), p.dx) << after.offset_x << " from " << before.offset_x;
    EXPECT_EQ(sign(after.offset_y - before.offset_y), p.dy) << after.offset_y << " from " << before.offset_y;
    EXPECT_FALSE(after.follow);
    EXPECT_EQ(ui_focused_id(), 0u) << "no focus moved";
  }
  EXPECT_TRUE(steps_taken().empty()) << "nobody walked";

  // A chip that shows the focus takes the arrows: they move the focus.
  press(sdl3::SDLK_TAB);
  const UI_ID chip = ui_focused_id();
  ASSERT_NE(chip, 0u);
  const ZONE_VIEW before = live_map_window().view;
  hold(sdl3::SDLK_RIGHT);
  EXPECT_NE(ui_focused_id(), chip);
  EXPECT_EQ(live_map_window().view.offset_x, before.offset_x);

  // The world view, its canvas holding the focus: Left turns it to what
  // lies left.
  ui_activate_id(ui_id("lmap_world"));
  ASSERT_TRUE(until([] { return live_map_window().world_view && harness::shown(ui_id("lmap_globe")); }));
  ui_focus_id(ui_id("lmap_globe"));
  frames(2);
  const MAP_VIEW world_before = map_view();
  hold(sdl3::SDLK_LEFT);
  EXPECT_TRUE(map_view().centre_x != world_before.centre_x || map_view().centre_y != world_before.centre_y);
  EXPECT_EQ(ui_focused_id(), ui_id("lmap_globe"));
  press(sdl3::SDLK_ESCAPE);
  ASSERT_TRUE(until([] { return !live_map_is_open(); }));

  // The side column's map, its view given the focus by a reader: the
  // arrows pan it, not the window's, and walk nobody.
  ASSERT_TRUE(until([] { return harness::shown(ui_id("lmap_card_stage")); }));
  ui_focus_id(ui_id("lmap_card_stage"));
  frames(2);
  ASSERT_EQ(ui_focused_id(), ui_id("lmap_card_stage"));
  const ZONE_VIEW embedded = embedded_zone_view(), window = live_map_window().view;
  steps_taken();
  hold(sdl3::SDLK_RIGHT);
  EXPECT_LT(embedded_zone_view().offset_x, embedded.offset_x);
  EXPECT_EQ(live_map_window().view.offset_x, window.offset_x);
  EXPECT_EQ(ui_focused_id(), ui_id("lmap_card_stage"));
  EXPECT_EQ(session().key_x, 0);
  EXPECT_TRUE(steps_taken().empty());
}

}  // namespace y3d::test
