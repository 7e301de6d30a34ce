// A "battle" snapshot that names very many fighters (and as many objects,
// turns, squares to step to, skills and items) at 1,000, 10,000 and 100,000:
// the model keeps the first of each list, my own fighter and the acting one
// wherever the world lists them, says so once on standard error, and the
// fight stage frames and draws only what was kept.
#include <gtest/gtest.h>

#include <string>

#include "../session/fixture.h"
#include "../ui/ui_harness.h"
#include "../world/pack_memory.h"
#include "fight/battle.h"
#include "fight/fight_stage.h"
#include "fight/stage_figures.h"
#include "stage_fixture.h"

namespace y3d {
namespace {

// n wolves around (100, 200), then my own fighter; the last wolf acts; every
// other list of the snapshot as long.
std::string snapshot(size_t n) {
  // The wolves fill a block of 9 by 9 squares and then start over: wolf 10 stands at (97, 197),
  // and wolf 81 shares (96, 196) with wolf 0.
  std::string fighters, objects, queue, reach, skills, items;
  for (size_t i = 0; i < n; i++) {
    const std::string id = "wolf#" + std::to_string(i), x = std::to_string(100 + (int)(i % 9) - 4),
                      y = std::to_string(200 + (int)(i / 9 % 9) - 4), comma = i ? "," : "";
    fighters += comma + R"({"id":")" + id + R"(","name":"Wolf )" + std::to_string(i) +
                R"(","side":2,"alive":true,"mob":true,"hp":20,"max_hp":20,"at":[)" + x + "," + y + "]}";
    objects += comma + R"({"id":"rock)" + std::to_string(i) + R"(","x":)" + x + ",\"y\":" + y + "}";
    queue += comma + R"({"id":")" + id + "\"}";
    reach += comma + "\"" + x + "," + y + "\"";
    skills += comma + R"({"name":"Bite )" + std::to_string(i) + "\"}";
    items += comma + R"({"name":"Herb )" + std::to_string(i) + "\"}";
  }
  // n must be at least 1: with 0, n - 1 would wrap round to a huge number and the comma before p1
  // would break the JSON. p1 comes after all the wolves, so in a long list it lies past the cut.
  return R"({"t":"battle","current":"wolf#)" + std::to_string(n - 1) + R"(","fighters":[)" + fighters +
         R"(,{"id":"p1","name":"Wren","side":1,"alive":true,"at":[100,200]}],"objects":[)" + objects +
         R"(],"queue":[)" + queue + R"(],"you":{"id":"p1","my_turn":true,"reach":[)" + reach + R"(],"skills":[)" +
         skills + R"(],"items":[)" + items + "]}}";
}

class ManyFighters : public ::testing::Test {
 protected:
  // A list once reported as cut is not reported again while it stays too long. The snapshot with
  // one wolf makes every list fit, so that each test starts with no list counted as cut; the
  // battle is then emptied again.
  void SetUp() override {
    reset_battle();
    battle() = BATTLE();
    // Lists that fit: no list is cut when the test begins.
    on_battle_message(parsed_text(snapshot(1)), 1);
    reset_battle();
    battle() = BATTLE();
  }
  void TearDown() override {
    reset_battle();
    battle() = BATTLE();
    reset_world_store();
  }
};

TEST_F(ManyFighters, TheFirstOfEachListAreKeptWithMyOwnFighterAndTheActingOne) {
  struct CASE {
    // Kept fighters are the first 256, the acting wolf and p1: 256 + 1 + 1 = 258. With 100 wolves
    // nothing is cut and 100 + 1 remain.
    size_t named, fighters, lines;
  } cases[] = {{100, 101, 0}, {1000, 258, 5}, {10000, 258, 1}, {100000, 258, 0}};  // squares are cut past 1024
  // The cases share their state on purpose and must run in this order. At 1000 five lists are cut
  // and reported; at 10000 only the squares are new, as 1000 still fitted in 1024; at 100000 no
  // list is newly cut, so nothing is said.
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::to_string(c.named) + " fighters");
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(on_battle_message(parsed_text(snapshot(c.named)), 1));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ((size_t)std::count(said.begin(), said.end(), '\n'), c.lines) << said;
    if (c.named == 1000) {
      // The count is 1001 because p1 is named besides the 1000 wolves.
      EXPECT_NE(said.find("yorvane3d: the world named 1001 fighters, more than 256; the first 256 are kept\n"),
                std::string::npos)
          << said;
    }
    const BATTLE& b = battle();
    ASSERT_EQ(b.fighters.size(), c.fighters);
    const size_t first = std::min<size_t>(c.named, MOST_FIGHTERS);
    // A fatal check, so that a wrong order stops at the first mismatch and doesn't report
    // hundreds.
    for (size_t i = 0; i < first; i++) ASSERT_EQ(b.fighters[i].id, "wolf#" + std::to_string(i));
    EXPECT_EQ(b.fighters.back().id, "p1");
    EXPECT_EQ(b.my_side, 1);
    EXPECT_TRUE(me_on_square());
    EXPECT_EQ(b.current_name, "Wolf " + std::to_string(c.named - 1));
    EXPECT_TRUE(in_fight_by_name("Wolf 0"));
    EXPECT_TRUE(in_fight_by_name("Wren"));
    EXPECT_TRUE(in_fight_by_name("Wolf " + std::to_string(first - 1)));
    EXPECT_TRUE(in_fight_by_name("Wolf " + std::to_string(c.named - 1))) << "the acting one";
    // With 100 wolves this name was never sent; in the larger cases Wolf 256 is the first one
    // dropped.
    EXPECT_FALSE(in_fight_by_name("Wolf " + std::to_string(MOST_FIGHTERS))) << "past the first, not acting";
    EXPECT_EQ(b.objects.size(), std::min<size_t>(c.named, MOST_FIGHT_OBJECTS));
    EXPECT_EQ(b.queue.size(), std::min<size_t>(c.named, MOST_TURNS));
    EXPECT_EQ(b.reach_squares.size(), std::min<size_t>(c.named, MOST_REACH));
    EXPECT_EQ(b.skills.size(), std::min<size_t>(c.named, MOST_SKILLS));
    EXPECT_EQ(b.items.size(), std::min<size_t>(c.named, MOST_ITEMS));
  }
}

TEST_F(ManyFighters, AFighterCarriesFewPartsAndStates) {
  std::string parts, status;
  // One fighter with 100,000 parts and as many states: the limits inside a fighter are apart from
  // the one on the list of fighters, which this message doesn't reach.
  for (int i = 0; i < 100000; i++) {
    parts += std::string(i ? "," : "") + R"({"name":"leg"})";
    status += std::string(i ? "," : "") + "\"burn\"";
  }
  ASSERT_TRUE(on_battle_message(
      parsed_text(R"({"t":"battle","fighters":[{"id":"a","parts":[)" + parts + "],\"status\":[" + status + "]}]}"), 1));
  ASSERT_EQ(battle().fighters.size(), 1u);
  EXPECT_EQ(battle().fighters[0].parts.size(), MOST_PARTS);
  EXPECT_EQ(battle().fighters[0].status.size(), MOST_STATUS);
}

TEST_F(ManyFighters, TheStageDrawsWhatWasKept) {
  harness::UI_HARNESS ui(1280, 720);
  PACK_MEMORY pack;
  // Each picture needs width * height * 4 bytes, four to a pixel.
  ASSERT_TRUE(open_memory_pack(pack, {{"creatures2/wolf", 30, 20, std::vector<uint8_t>(30 * 20 * 4, 255)},
                                      {"players/humans_neutral/sheet", 48, 40, std::vector<uint8_t>(48 * 40 * 4, 255)}}));
  test::send_stage_view(12, 100, 200);
  for (size_t n : {1000u, 100000u}) {
    SCOPED_TRACE(std::to_string(n) + " fighters");
    ::testing::internal::CaptureStderr();
    // Standard error is captured only to keep the notices about cut lists out of the test's
    // output.
    ASSERT_TRUE(on_battle_message(parsed_text(snapshot(n)), 1));
    ::testing::internal::GetCapturedStderr();
    bool drawn = false;
    // The stage is drawn inside a harness frame, and its result is carried out through the
    // captured flag.
    ui.frame([&] { drawn = draw_fight_stage(2, 0, 0); });
    ASSERT_TRUE(drawn);
    // One anchor for each fighter kept, the same 258 for both sizes, although the wolves share 81
    // squares.
    EXPECT_EQ(stage_anchors().size(), 258u);
    STAGE_ANCHOR a;
    EXPECT_TRUE(stage_fighter_anchor(battle().fighters.back(), a)) << "my own fighter is drawn";
    EXPECT_TRUE(stage_fighter_anchor_by_name("Wolf 0", a));
    // Wolf 300 lies past the first 256 and isn't the acting one, which is Wolf 999 or Wolf 99999.
    EXPECT_FALSE(stage_fighter_anchor_by_name("Wolf 300", a)) << "one not kept is not drawn";
  }
  close_memory_pack();
}

}  // namespace
}  // namespace y3d
