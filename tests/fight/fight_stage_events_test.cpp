// What the fight stage keeps of a fight's events between snapshots, and
// the reset that starts every battle with an empty stage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fight_fixture.h"
#include "fight/fight_stage.h"

namespace y3d::test {
namespace {

// Drives the stage's event store directly, without drawing a frame: acts, lunges, hits and a path
// are recorded with explicit times and read back through the look-up calls. Those calls take no
// stage argument, so all tests work on one shared store and must clear whatever could blur a later
// check.
class StageEvents : public FightTest {};

TEST_F(StageEvents, AnActHoldsBackLungesForSixSeconds) {
  // The wait ends at exactly six seconds: after an act at 10, an attack at 15.99 is 5.99 s later
  // and finds no lunge, while one at 16 does.
  struct CASE {
    double act, attack;  // times
    bool lunge;
  } cases[] = {
      {10, 10, false}, {10, 15.99, false}, {10, 16, true}, {10, 30, true},
      {10, 9, true},  // an attack reported before the act's time is not held back
  };
  for (const CASE& c : cases) {
    // Without this, Bo's lunge from the previous case would still be there and the last check of
    // the loop would pass by itself.
    reset_fight_stage();
    record_stage_act("Ann", "Bo", "", 0x7a3fc8, c.act);
    start_stage_action("Ann", "Bo", c.attack);
    const STAGE_ACTION* lunge = find_stage_action("Ann");
    EXPECT_EQ(lunge != nullptr, c.lunge) << c.act << " then " << c.attack;
    if (lunge) {
      EXPECT_EQ(lunge->start, c.attack);
    }
    // Another fighter is never held back by Ann's act.
    start_stage_action("Bo", "Ann", c.attack);
    EXPECT_NE(find_stage_action("Bo"), nullptr);
  }
}

TEST_F(StageEvents, AnActWithOrWithoutWordsCancelsTheLungeAndTwoAttacksRestartIt) {
  start_stage_action("Ann", "Bo", 1);
  start_stage_action("Ann", "Cy", 1.3);
  const STAGE_ACTION* lunge = find_stage_action("Ann");
  ASSERT_NE(lunge, nullptr);
  EXPECT_EQ(lunge->start, 1.3);
  EXPECT_EQ(lunge->target, "Cy");

  // The act comes 0.1 s after the lunge began at 1.3. Its words are empty, yet it must both remove
  // the lunge and be kept itself.
  record_stage_act("Ann", "Cy", "", 0xd2560f, 1.4);
  EXPECT_EQ(find_stage_action("Ann"), nullptr);
  const STAGE_ACT* act = find_stage_act("Ann");
  ASSERT_NE(act, nullptr);
  EXPECT_EQ(act->start, 1.4);
  EXPECT_EQ(act->target, "Cy");
  EXPECT_EQ(act->words, "");
  EXPECT_EQ(act->colour, 0xd2560fu);
  // A later act replaces it; names are compared exactly.
  record_stage_act("Ann", "Bo", "Ignis!", 0x1592b0, 2);
  EXPECT_EQ(find_stage_act("Ann")->words, "Ignis!");
  EXPECT_EQ(find_stage_act("ann"), nullptr);

  record_stage_hit("Bo", 3);
  record_stage_hit("Bo", 3.5);
  double at = 0;
  ASSERT_TRUE(stage_hit_time("Bo", at));
  EXPECT_EQ(at, 3.5);
  // Cy was the target of a lunge and of an act, but being a target records no hit.
  EXPECT_FALSE(stage_hit_time("Cy", at));
}

TEST_F(StageEvents, AnEmptyPathLeavesTheCameraAlone) {
  set_stage_path({{1, 2}, {3, 4}});
  EXPECT_EQ(stage_view().path_pending, 1);
  ASSERT_EQ(stage_path().size(), 2u);
  EXPECT_EQ(stage_path()[1].y, 4);
  // Lowered by hand, so that the 0 expected below shows the empty path did not raise it again. The
  // squares themselves are still replaced by none.
  stage_view().path_pending = 0;
  set_stage_path({});
  EXPECT_EQ(stage_view().path_pending, 0);
  EXPECT_TRUE(stage_path().empty());
}

TEST_F(StageEvents, TheResetEmptiesEveryList) {
  STAGE_VIEW& v = stage_view();
  // Values differ from those expected after the reset, such as cos_a 0 against 1, so a field the
  // reset skips fails its check.
  v.built = 1;
  v.centre_x = 5, v.radius = 7, v.window_x1 = 3, v.min_height = -2;
  v.tile_w = 40, v.origin_x = 9, v.cos_a = 0, v.sin_a = 1;
  v.path_zoom = 2.2f, v.path_pan_x = 4, v.path_until = 99, v.focus_valid = 1, v.focus_x = 3;
  v.zoom = 2.5f, v.pan_x = 7, v.extent_w = 900, v.extent_h = 500;
  v.pixel_scale = 2.75f, v.last_frame = 123;
  record_stage_act("Ann", "Bo", "Hah!", 1, 1);
  start_stage_action("Bo", "Ann", 1);
  record_stage_hit("Bo", 1);
  set_stage_path({{1, 1}});
  FIGHT_OBJECT rock;
  rock.id = "o1";
  v.tile_w = 40;
  make_plant_sprite(rock, 100, 100, nullptr, 0, 1);
  float r[4];
  // Proves the object has a rectangle to lose; otherwise the check after the reset would mean
  // nothing.
  ASSERT_TRUE(stage_prop_rect("o1", r));

  reset_fight_stage();
  EXPECT_EQ(v.built, 0);
  EXPECT_EQ(v.centre_x, 0);
  EXPECT_EQ(v.radius, 0);
  EXPECT_EQ(v.window_x1, 0);
  EXPECT_EQ(v.min_height, 0);
  EXPECT_EQ(v.tile_w, 0);
  EXPECT_EQ(v.origin_x, 0);
  EXPECT_EQ(v.cos_a, 1);
  EXPECT_EQ(v.sin_a, 0);
  EXPECT_EQ(v.path_zoom, 1);
  EXPECT_EQ(v.path_pan_x, 0);
  EXPECT_EQ(v.path_until, 0);
  EXPECT_EQ(v.focus_valid, 0);
  EXPECT_EQ(v.focus_x, 0);
  EXPECT_EQ(v.zoom, 1.8f);
  EXPECT_EQ(v.pan_x, 0);
  EXPECT_EQ(v.extent_w, 432);
  EXPECT_EQ(v.extent_h, 144);
  EXPECT_EQ(v.path_pending, 0);
  EXPECT_EQ(v.pixel_scale, 2.75f) << "kept";
  EXPECT_EQ(v.last_frame, 123) << "kept";
  EXPECT_EQ(find_stage_act("Ann"), nullptr);
  EXPECT_EQ(find_stage_action("Bo"), nullptr);
  double at;
  EXPECT_FALSE(stage_hit_time("Bo", at));
  EXPECT_TRUE(stage_path().empty());
  EXPECT_FALSE(stage_prop_rect("o1", r));
  v.built = 1;  // so that the squares list itself answers
  EXPECT_EQ(stage_square_count(), 0);
  // The view outlives this test, so the flag raised by hand is lowered again.
  v.built = 0;
}

}  // namespace
}  // namespace y3d::test
