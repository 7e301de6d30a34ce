// The fight on the world's ground: the box it covers, the marks the world
// view is handed, and which fighters may be chosen.
#include "fight/fight_squares.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "fight/fight_rules.h"
#include "fight_fixture.h"
#include "render/render_records.h"
#include "session/world_store.h"
#include "world/frame_sprites.h"

namespace y3d::test {
namespace {

// The world store is cleared on both sides of each test because the box and the ground heights
// also read the received view, so a view left over from one test would shift the numbers of the
// next.
class FightSquares : public FightTest {
 protected:
  void SetUp() override {
    FightTest::SetUp();
    reset_world_store();
  }
  void TearDown() override {
    reset_world_store();
    FightTest::TearDown();
  }
};

// Both corners belong to the box, so a box of a single square has x0 equal to x1 and y0 equal to
// y1; top is a height in world units.
struct BOX {
  int32_t x0, y0, x1, y1;
  float top;
};

BOX box() {
  BOX b;
  fight_area_bounds(b.x0, b.y0, b.x1, b.y1, b.top);
  return b;
}

// The ground of the test rises 0.25 a square east and 0.5 north.
float ground_at(int32_t x, int32_t y) { return 0.25f * (float)x + 0.5f * (float)y; }

// The expected boxes take the fighters' extent, add 3 squares on each side, then widen any axis
// still shorter than 10. Fighters at x 2 and 4 give -1..7, which is 8 long and grows to -2..8; x 0
// and 3 give -3..6, and the one missing square goes east, making -3..7. The top is the highest
// fighter's ground plus 1.05.
TEST_F(FightSquares, TheBoxIsWidenedAroundThePlacedFighters) {
  struct {
    std::string fighters;
    BOX expected;
  } cases[] = {
      {fighter("a", 1, 2, 5) + "," + fighter("b", 2, 4, 5), {-2, 0, 8, 10, ground_at(4, 5) + 1.05f}},
      {fighter("a", 1, 0, 0), {-5, -5, 5, 5, 1.05f}},
      {fighter("a", 1, 0, 0) + "," + fighter("b", 2, 3, 9), {-3, -3, 7, 12, ground_at(3, 9) + 1.05f}},
      {fighter("a", 1, 0, 0) + "," + fighter("b", 2, 20, 0), {-3, -5, 23, 5, ground_at(20, 0) + 1.05f}},
      // A dead fighter on a square still counts; one without a square does not.
      {fighter("a", 1, 0, 0) + "," + fighter("dead", 2, 6, 0, "\"alive\":false") + ",{\"id\":\"c\",\"alive\":true}",
       {-3, -5, 9, 5, ground_at(6, 0) + 1.05f}},
      {fighter("a", 1, -2147483647 - 1, -2147483647 - 1) + "," + fighter("b", 2, 2147483647, 2147483647),
       {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0}},
  };
  for (size_t i = 0; i < std::size(cases); i++) {
    // A fresh battle for each case, so that no fighter or state of the case before can widen this
    // box.
    battle() = BATTLE();
    ASSERT_TRUE(offer(snapshot(cases[i].fighters), 1.0));
    BOX got = box();
    const BOX& e = cases[i].expected;
    EXPECT_EQ(std::make_tuple(got.x0, got.y0, got.x1, got.y1), std::make_tuple(e.x0, e.y0, e.x1, e.y1)) << i;
    // The last case is there for its corners, which must stop at the int32 limits instead of
    // wrapping round; the 0 in its top is no expected height and is not compared.
    if (i + 1 < std::size(cases)) {
      EXPECT_FLOAT_EQ(got.top, e.top) << i;
    }
  }
}

TEST_F(FightSquares, WithoutAPlacedFighterTheBoxStandsAroundMe) {
  std::string view =
      R"({"t":"mini","vseq":1,"blockview":true,"at":[100,200,10],"radius":1,"rows":["ggg","ggg","ggg"],)"
      R"("heights":["000","000","000"]})";
  ASSERT_EQ(on_view_message(view.data(), view.size()), 1);
  ASSERT_TRUE(have_view());
  ASSERT_TRUE(offer(snapshot("{\"id\":\"me\",\"alive\":true}"), 1.0));
  BOX got = box();
  EXPECT_EQ(std::make_tuple(got.x0, got.y0, got.x1, got.y1), std::make_tuple(95, 195, 105, 205));
  EXPECT_FLOAT_EQ(got.top, ground_at(100, 200) + 1.05f);

  // The view's height is the base my fighter's steps are counted from.
  fight_blocks[{3, 3, 12}] = 0;
  // My step 5 stands for the view's height 10, so the foe's step 6 is height 11. The block at z 12
  // carries its ground at 13, well above the 2.25 that the sloping ground has at 3,3.
  ASSERT_TRUE(offer(snapshot(fighter("me", 1, 0, 0, "\"h\":5") + "," + fighter("f", 2, 3, 3, "\"h\":6")), 2.0));
  EXPECT_FLOAT_EQ(fighter_ground_z(battle().fighters[1]), 13.0f) << "the block found from 10 + 1 + 0.6";
  EXPECT_FLOAT_EQ(box().top, 13.0f + 1.05f);
}

// The marks the world view received this frame, in a fixed order.
std::vector<std::tuple<int, float, float, float>> marks(double now) {
  // Each call starts a new frame, so the result holds only what this one call of
  // mark_fight_squares added.
  begin_world_sprites();
  mark_fight_squares(now);
  FRAME_SCENE scene = {};
  const float target[3] = {0, 0, 0};
  put_shadows_and_marks(scene, target);
  std::vector<std::tuple<int, float, float, float>> out;
  // The fourth number of a mark is its kind; it goes first in the tuple so that sorting groups the
  // marks by kind.
  for (int i = 0; i < scene.mark_count; i++)
    out.push_back({(int)scene.marks[i][3], scene.marks[i][0], scene.marks[i][1], scene.marks[i][2]});
  std::sort(out.begin(), out.end());
  return out;
}

// A mark lies at the centre of its square, and the square's y runs along negative z: kind 3 on
// square 0,2 becomes {3, 0.5, 1.0, -2.5}.
std::tuple<int, float, float, float> mark(int kind, int32_t x, int32_t y) {
  return {kind, (float)x + 0.5f, ground_at(x, y), -0.5f - (float)y};
}

// Kind 3 is my side, kind 2 the other side and kind 1 whatever may be chosen now; a choosable
// fighter's mark changes kind instead of gaining a second mark. The dead fighter and the one
// without a square get none.
TEST_F(FightSquares, MarksByKind) {
  const std::string you = "{\"id\":\"me\",\"my_turn\":true,\"reach\":[\"1,0\",\"0,0\",\"1,2\"]}";
  const std::string fighters = fighter("me", 1, 0, 0) + "," + fighter("pal", 1, 0, 2) + "," +
                               fighter("near", 2, 4, 0) + "," +
                               fighter("far", 2, 8, 4, "\"reach\":{\"hit\":false,\"shot\":true}") + "," +
                               fighter("dead", 2, 6, 6, "\"alive\":false") + ",{\"id\":\"off\",\"side\":2,\"alive\":true}";
  // The fight starts at 10.0, which is what the first two times below are measured from: choices
  // are held back at 3.7 seconds and open at 3.8.
  ASSERT_TRUE(offer(snapshot(fighters, you), 10.0));
  using MARKS = std::vector<std::tuple<int, float, float, float>>;
  auto sorted = [](MARKS m) {
    std::sort(m.begin(), m.end());
    return m;
  };
  const MARKS by_side = sorted({mark(3, 0, 0), mark(3, 0, 2), mark(2, 4, 0), mark(2, 8, 4)});
  // Only "near" lights up for an attack: "far" can be shot but not hit.
  const MARKS choosing = sorted({mark(3, 0, 0), mark(3, 0, 2), mark(1, 4, 0), mark(2, 8, 4)});

  BATTLE& b = battle();
  b.menu_mode = 1;
  EXPECT_EQ(marks(13.7), by_side) << "the fight's opening holds choices back";
  EXPECT_EQ(marks(13.8), choosing);
  // The hold ends exactly at effects_until, so 14.5 itself already allows choosing.
  b.effects_until = 14.5;
  EXPECT_EQ(marks(14.0), by_side) << "an effect is playing";
  EXPECT_EQ(marks(14.5), choosing);
  // A sent command holds choices back for 3 seconds, so 22.9 is still too early and 23.0 is not.
  b.command_sent_at = 20.0;
  EXPECT_EQ(marks(22.9), by_side) << "an answer was just sent";
  EXPECT_EQ(marks(23.0), choosing);
  b.menu_mode = 0;
  EXPECT_EQ(marks(30.0), by_side) << "no menu open, nothing to choose";

  // Moving: the reach squares but my own, at the ground under each.
  b.menu_mode = 6;
  EXPECT_EQ(marks(30.0), sorted({mark(3, 0, 0), mark(3, 0, 2), mark(2, 4, 0), mark(2, 8, 4), mark(1, 1, 0),
                                 mark(1, 1, 2)}));
  // The hold after a command covers the reach squares too: 21.0 is only one second after the
  // command sent at 20.0.
  EXPECT_EQ(marks(21.0), by_side);

  // Healing a friend: my side is lit.
  b.menu_mode = 5;
  EXPECT_EQ(marks(30.0), sorted({mark(1, 0, 0), mark(1, 0, 2), mark(2, 4, 0), mark(2, 8, 4)}));

  b.menu_mode = 1;
  ASSERT_TRUE(offer("{\"t\":\"battle_end\",\"winner\":1}", 31.0));
  EXPECT_TRUE(marks(31.0).empty()) << "after the end nothing is marked";
}

TEST_F(FightSquares, MoveMarksWaitForMyPlacedFighter) {
  ASSERT_TRUE(offer(snapshot(fighter("pal", 1, 0, 2) + ",{\"id\":\"me\",\"side\":1,\"alive\":true}",
                             "{\"id\":\"me\",\"my_turn\":true,\"reach\":[\"1,0\"]}"),
                    1.0));
  battle().menu_mode = 6;
  EXPECT_EQ(marks(10.0), (std::vector<std::tuple<int, float, float, float>>{mark(3, 0, 2)}));

  // The ground under a reach square is searched from above my fighter.
  fight_blocks[{1, 0, 1}] = 0;
  ASSERT_TRUE(offer(snapshot(fighter("me", 1, 0, 0), "{\"id\":\"me\",\"my_turn\":true,\"reach\":[\"1,0\"]}"), 2.0));
  battle().menu_mode = 6;
  // Puts the start long past, so the opening's hold cannot be what keeps a mark away.
  battle().fight_started_at = -100;
  auto got = marks(10.0);
  ASSERT_EQ(got.size(), 2u);
  // The mark sits on top of the block at z 1, at height 2, not on the slope's 0.25 at square 1,0.
  // Kind 1 sorts before my own mark of kind 3.
  EXPECT_EQ(got[0], std::make_tuple(1, 1.5f, 2.0f, -0.5f));
}

// While the stage shows the fight, the ground keeps no marks and the box
// shrinks to the view centre's square, far below any ground.
TEST_F(FightSquares, WithTheStageDrawnNoMarksAndTheBoxIsTheViewCentre) {
  std::string view =
      R"({"t":"mini","vseq":1,"blockview":true,"at":[100,200,10],"radius":1,"rows":["ggg","ggg","ggg"],)"
      R"("heights":["000","000","000"]})";
  ASSERT_EQ(on_view_message(view.data(), view.size()), 1);
  const std::string you = "{\"id\":\"me\",\"my_turn\":true,\"reach\":[\"101,200\"]}";
  ASSERT_TRUE(offer(snapshot(fighter("me", 1, 100, 200) + "," + fighter("f", 2, 102, 200), you), 1.0));
  battle().menu_mode = 6;
  // Without this check the empty results below could come from a setup that marks nothing anyway.
  ASSERT_FALSE(marks(10.0).empty()) << "the ground is marked while the stage is not drawn";
  stage_view().built = 1;
  EXPECT_TRUE(marks(10.0).empty());
  battle().menu_mode = 1;
  EXPECT_TRUE(marks(10.0).empty());
  const BOX got = box();
  EXPECT_EQ(std::make_tuple(got.x0, got.y0, got.x1, got.y1), std::make_tuple(100, 200, 100, 200));
  EXPECT_FLOAT_EQ(got.top, -100000.0f);
  stage_view().built = 0;
  // Fighters at x 100 and 102 give 97..105 with the margin, widened to 96..106.
  EXPECT_EQ(box().x0, 96) << "the stage gone, the box frames the fighters again";
}

// Each foe has a single kind of reach, so every mode shows which one it asks for: modes 0 and 1
// need "hit", a melee skill "near", another enemy skill "shot". Ally choices include myself, and
// the dead foe is never valid.
TEST_F(FightSquares, ValidTargets) {
  const std::string you = "{\"id\":\"me\",\"my_turn\":true,\"skills\":[{\"name\":\"Mend\",\"target\":\"ally\"},"
                          "{\"name\":\"Cleave\",\"target\":\"enemy\",\"melee\":true},"
                          "{\"name\":\"Bolt\",\"target\":\"enemy\"}]}";
  const std::string fighters =
      fighter("me", 1, 0, 0) + "," + fighter("pal", 1, 1, 0) + "," +
      fighter("hit", 2, 2, 0, "\"reach\":{\"hit\":true}") + "," +
      fighter("near", 2, 3, 0, "\"reach\":{\"near\":true}") + "," +
      fighter("shot", 2, 4, 0, "\"reach\":{\"shot\":true}") + "," +
      fighter("down", 2, 5, 0, "\"alive\":false");
  ASSERT_TRUE(offer(snapshot(fighters, you), 1.0));
  BATTLE& b = battle();
  // Mode 7 accepts only the fighter being previewed.
  b.preview_target = "shot";
  struct {
    int mode, skill;
    const char* valid;  // the ids, in order
  } cases[] = {
      {0, -1, "hit"},         {1, -1, "hit"},        {3, 0, "me pal"}, {3, 1, "near"}, {3, 2, "shot"},
      {3, 3, ""},             {3, -1, ""},           {5, -1, "me pal"}, {7, -1, "shot"}, {2, 0, ""},
      {4, -1, ""},            {6, -1, ""},           {8, -1, ""},
  };
  // Skill 3 is one past the three skills and -1 is none chosen; both must leave no target. Mode 0
  // still finds "hit" valid, although the ground lights no choice while no menu is open.
  for (const auto& c : cases) {
    b.menu_mode = c.mode;
    b.selected_skill = c.skill;
    std::string valid;
    for (const FIGHTER& f : b.fighters)
      if (valid_target(f)) valid += (valid.empty() ? "" : " ") + f.id;
    EXPECT_EQ(valid, c.valid) << "mode " << c.mode << " skill " << c.skill;
  }
  // In mode 1 the fighter at index 2, "hit", was valid above, so each refusal below comes from the
  // one flag just changed.
  b.menu_mode = 1;
  b.choosing_facing = true;
  EXPECT_FALSE(valid_target(b.fighters[2])) << "a facing is asked first";
  b.choosing_facing = false;
  b.my_turn = false;
  EXPECT_FALSE(valid_target(b.fighters[2])) << "not my turn";
}

}  // namespace
}  // namespace y3d::test
