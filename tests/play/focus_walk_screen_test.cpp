// The gamepad's walk over the HUD's regions on the real play screen: most
// of them are containers of the main tree or of a layer without an id, and
// each must still take the focus in its turn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "base/outbox.h"
#include "base/settings.h"
#include "play/joystick.h"
#include "play/picture_modes.h"
#include "play/play_screen.h"
#include "session/session.h"
#include "ui/ui_input.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

class FocusWalkScreen : public ::testing::Test {
 protected:
  h::UI_HARNESS ui{1280, 720};
  void SetUp() override {
    ASSERT_TRUE(ui.use_built_fonts());
    session().state = 3;
    set_picture_mode(1);
    set_text_view(false);
  }
  void TearDown() override {
    leave_gamepad_focus();
    frames(1);
    end_session("");
    for (std::string text; pop_outbox(text);) {
    }
    reset_settings();
  }
  void frames(int n) { ui.frames(n, [] { play_screen(); }); }
  void region_press() {
    ui_push_gamepad(0x400, 0, 0, 0);
    frames(1);
    ui_push_gamepad(0, 0, 0, 0);
    frames(2);
  }
  // The hit item of an id in the last frame, -1 when absent.
  static int hit_of(UI_ID id) {
    for (int i = 0; i < ui_hit_count(); i++)
      if (ui_hit_item(i)->id == id) return i;
    return -1;
  }
};

TEST_F(FocusWalkScreen, EveryRegionOfTheHudTakesTheFocusInItsTurn) {
  frames(3);
  std::vector<int> seen;
  for (int press = 0; press < 9; press++) {
    region_press();
    ASSERT_TRUE(gamepad_focus_active()) << "press " << press;
    const int row = gamepad_walk_region();
    seen.push_back(row);
    static const char* const IDS[8] = {"hud_skill_bar", "play_chat", "hud_target", "hud_unit",
                                       "hud_side", "ground_picture_map_holder", "top_bar", "bottom_bar"};
    ASSERT_GE(row, 0);
    // The shown focus lies inside the region the hint names.
    const int f = hit_of(ui_focused_id());
    ASSERT_GE(f, 0);
    float r[4];
    ASSERT_TRUE(ui_rect_of(ui_id(IDS[row]), r));
    const HIT_ITEM& it = *ui_hit_item(f);
    const float cx = it.rect[0] + it.rect[2] / 2, cy = it.rect[1] + it.rect[3] / 2;
    EXPECT_TRUE(cx >= r[0] && cx < r[0] + r[2] && cy >= r[1] && cy < r[1] + r[3]) << IDS[row];
  }
  // Chat, the side panel, the minimap (its buttons float on its rim) and the
  // top bar, then round again; no skill bar or target yet, and the unit card
  // and the bottom bar hold nothing to press.
  EXPECT_EQ(seen, (std::vector<int>{1, 4, 5, 6, 1, 4, 5, 6, 1}));
}

}  // namespace
