// The tick's figure step: which creatures and persons are drawn, which get
// a name plate, what every creature offers the target panel, the inside
// rule, fighters' squares, persons' facing words and the own figure's fade
// near the eye.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../session/fixture.h"
#include "../world/pack_memory.h"
#include "base/json.h"
#include "fight/battle.h"
#include "play/figures.h"
#include "play/play_tick.h"
#include "play/target_panel.h"
#include "session/creatures.h"
#include "session/positions.h"
#include "session/session.h"
#include "session/world_store.h"
#include "world/camera.h"
#include "world/frame_sprites.h"

namespace y3d {
namespace {

// Flat ground at height 0 everywhere.
int16_t flat_cell(int32_t, int32_t) { return 0; }
float flat_surface(float, float) { return 0; }
int no_block(int32_t, int32_t, int32_t) { return -1; }
const TERRAIN_BLOCK_KIND* no_row(int) { return nullptr; }
bool not_solid(int32_t, int32_t, int32_t) { return false; }
// Ground with no blocks and nothing solid, at height 0, so differences in height between figures
// come from the messages alone.
const GROUND_READER flat_ground = {flat_cell, flat_surface, no_block, no_row, not_solid, nullptr};

NAMED_PICTURE solid(const char* name, uint32_t w, uint32_t h) {
  return {name, w, h, std::vector<uint8_t>((size_t)w * h * 4, 255)};
}

// A full view of a small meadow centred on (0, 0, 0); others are persons.
std::string view_text(bool inside, const std::string& others) {
  // Radius 2 gives 2 * 2 + 1 = 5 rows of 5 squares. The text of others is spliced in raw, so it
  // has to be comma separated JSON objects without the brackets.
  return std::string("{\"t\":\"mini\",\"vseq\":1,\"blockview\":true,\"at\":[0,0,0],\"zone_id\":\"z\",\"radius\":2,") +
         "\"rows\":[\"ggggg\",\"ggggg\",\"ggggg\",\"ggggg\",\"ggggg\"]," +
         "\"heights\":[\"hhhhh\",\"hhhhh\",\"hhhhh\",\"hhhhh\",\"hhhhh\"],\"inside\":" + (inside ? "true" : "false") +
         ",\"others\":[" + others + "]}";
}

class Creatures : public ::testing::Test {
 protected:
  PACK_MEMORY pack;
  void SetUp() override {
    ASSERT_TRUE(open_memory_pack(pack, {solid("creatures2/wolf", 30, 20), solid("players/humans_neutral/sheet", 48, 128)}));
    use_ground_reader(&flat_ground);
    forget_placeholder_figure();
    reset_world_store();
    clear_positions();
    battle() = BATTLE();
    SESSION& s = session();
    s.mobs.clear();
    s.plates.clear();
    s.yaw = 0, s.fight_camera = false;
    s.focus_x = s.focus_y = s.focus_height = 0;
    s.last_tick += 1;  // a new frame for the target list
    begin_world_sprites();
  }
  void TearDown() override {
    session().mobs.clear();
    session().plates.clear();
    battle() = BATTLE();
    reset_world_store();
    use_ground_reader(nullptr);
    close_memory_pack();
  }
  static void view(bool inside, const std::string& others = "") {
    ASSERT_EQ(on_view_message(parsed_text(view_text(inside, others))), 1);
  }
  // One figure step as the tick runs it outside a fight.
  static void place() {
    place_own_and_fighters(10);
    // Clearing between the two steps leaves just the plates of persons and creatures, with nothing
    // from an earlier call.
    session().plates.clear();
    place_persons_and_creatures(10);
  }
  static std::vector<std::string> plate_ids() {
    std::vector<std::string> ids;
    for (const PLATE_LABEL& p : session().plates) ids.push_back(p.click_id);
    return ids;
  }
  static std::vector<std::string> target_ids() {
    std::vector<std::string> ids;
    for (const TARGET_CANDIDATE& c : target_candidates()) ids.push_back(c.id);
    return ids;
  }
  // Sprites placed since the last frame, opaque and blended.
  static std::vector<SPRITE_VERTEX> sprites() {
    // The recording is emptied before both passes and the sprite queue after them, so a second
    // call doesn't count the same figures again. The result is a copy, which later drawing can't
    // change.
    recording().sprite_vertices.clear();
    draw_opaque_sprites();
    float eye[3] = {0, 50, 50};
    draw_blended_sprites(eye);
    begin_world_sprites();
    return recording().sprite_vertices;
  }
};

TEST_F(Creatures, PlatesGoToNpcsBossesNearAndHurtCreaturesAndEveryOneIsATarget) {
  view(false);
  session().focus_x = 0.5f;
  // Number 1 is about 4.7 from the focus; 2 is unhurt and 11.5 away. 3, 4 and 5 are 30 or more
  // away, but hurt, an npc and a boss. 6 is close and hurt but has no name.
  on_mobs(parsed_text(R"({"t":"mobs","list":[
    {"id":"wolf","x":3,"y":4,"u":1,"name":"Near","level":2,"hp":8,"hostile":true},
    {"id":"wolf","x":12,"y":0,"u":2,"name":"Far","hp":10,"mhp":10},
    {"id":"wolf","x":-30,"y":0,"u":3,"name":"Hurt","hp":3,"mhp":10},
    {"id":"wolf","x":0,"y":40,"u":4,"name":"Keeper","npc":true,"hp":9,"mhp":12},
    {"id":"wolf","x":0,"y":-40,"u":5,"name":"King","boss":true,"cm":340},
    {"id":"wolf","x":1,"y":1,"u":6,"hp":1,"mhp":10}]})"));
  place();
  // Distance costs the unhurt Far its plate, and the missing name costs number 6 its own despite 1
  // of 10 health. Both stay targets, 6 with nothing after the last colon.
  EXPECT_EQ(plate_ids(), (std::vector<std::string>{"mob:1:Near", "mob:3:Hurt", "mob:4:Keeper", "mob:5:King"}));
  EXPECT_EQ(target_ids(), (std::vector<std::string>{"mob:1:Near", "mob:2:Far", "mob:3:Hurt", "mob:4:Keeper",
                                                     "mob:5:King", "mob:6:"}));

  const PLATE_LABEL& near = session().plates[0];
  EXPECT_EQ(near.kind, 2);
  EXPECT_EQ(near.level, 2);
  EXPECT_EQ(near.hostile, 1);
  EXPECT_FLOAT_EQ(near.hp, 8);
  // The message gives Near no mhp, so its hp of 8 serves as the maximum too and the plate shows
  // full health.
  EXPECT_FLOAT_EQ(near.mhp, 8);
  // A figure stands in the middle of its square, and y turns into negative z: x 3 gives 3.5, y 4
  // gives -(4 + 0.5) = -4.5.
  EXPECT_FLOAT_EQ(near.x, 3.5f);
  EXPECT_FLOAT_EQ(near.z, -4.5f);
  EXPECT_FLOAT_EQ(near.y, 0);
  EXPECT_FLOAT_EQ(near.height, 1.8f);
  EXPECT_EQ(near.spirit_max + near.stamina_max, 0);
  // Far has no plate, so Keeper is plate 2 but target 3 below.
  const PLATE_LABEL& keeper = session().plates[2];
  EXPECT_EQ(keeper.hp + keeper.mhp, 0) << "an npc's plate shows no health";
  EXPECT_FLOAT_EQ(session().plates[3].height, 3.6f);

  const TARGET_CANDIDATE& far = target_candidates()[1];
  EXPECT_EQ(far.name, "Far");
  // The distance runs from the focus to the square's own x, 12 - 0.5 = 11.5, while the feet stand
  // at the square's middle, 12.5.
  EXPECT_FLOAT_EQ(far.distance, 11.5f);
  EXPECT_FLOAT_EQ(far.player_x, 0.5f);
  EXPECT_FLOAT_EQ(far.feet[0], 12.5f);
  EXPECT_FLOAT_EQ(far.height, 1.8f);
  EXPECT_TRUE(target_candidates()[3].npc);
  EXPECT_TRUE(target_candidates()[0].hostile);

  // Six creatures of one picture, the own figure from the sheet.
  EXPECT_EQ(sprites().size(), 7u);
  // The next frame's list starts afresh.
  session().last_tick += 1;
  EXPECT_TRUE(target_candidates().empty());
}

TEST_F(Creatures, InsideOnlyTheLevelsNearTheViewAreDrawn) {
  const std::string persons = R"({"name":"Up","dx":1,"dy":0,"dh":3},{"name":"Down","dx":-1,"dy":0,"dh":-2})";
  on_mobs(parsed_text(R"({"t":"mobs","z":10,"list":[{"id":"wolf","x":1,"y":1,"u":1,"z":3,"name":"High"},
    {"id":"wolf","x":2,"y":1,"u":2,"z":-2,"name":"Low"},{"id":"wolf","x":3,"y":1,"u":3,"z":-3,"name":"Deep"}]})"));
  struct CASE {
    bool inside;
    std::vector<std::string> plates;
    size_t targets;
  };
  // Outside, height hides nobody here. Inside, -2 is still drawn while 3 and -3 are not. Targets
  // count creatures alone, so the persons add plates but don't raise the number beside them.
  const CASE cases[] = {
      {false, {"man:Up", "man:Down", "mob:1:High", "mob:2:Low", "mob:3:Deep"}, 3},
      {true, {"man:Down", "mob:2:Low"}, 1},
  };
  for (const CASE& c : cases) {
    view(c.inside, persons);
    // The target list belongs to one value of last_tick; without this step the second case would
    // still hold the first one's three targets.
    session().last_tick += 1;
    place();
    EXPECT_EQ(plate_ids(), c.plates) << "inside " << c.inside;
    EXPECT_EQ(target_candidates().size(), c.targets) << "inside " << c.inside;
    // This test doesn't draw, so the queued sprites have to be dropped by hand.
    begin_world_sprites();
  }
}

TEST_F(Creatures, APlacedLivingFighterTakesTheSquareOfAListedCreature) {
  view(false, R"({"name":"Tobin","dx":0,"dy":2},{"name":"Mara","dx":1,"dy":2})");
  // Of the wolves just wolf#1 is alive and has a square; wolf#2 is dead and wolf#3 has no "at".
  // Tobin shares his name and square (0, 2) with a person in the view.
  on_battle_message(parsed_text(R"({"t":"battle","you":{"id":"me"},"fighters":[
    {"id":"wolf#1","name":"Grey","mob":true,"side":2,"alive":true,"at":[5,5]},
    {"id":"wolf#2","name":"Dead","mob":true,"side":2,"alive":false,"at":[6,5]},
    {"id":"wolf#3","name":"Away","mob":true,"side":2,"alive":true},
    {"id":"tobin","name":"Tobin","side":1,"alive":true,"at":[0,2]}]})"),
                    10);
  ASSERT_EQ(fight_fighters().size(), 4u);
  on_mobs(parsed_text(R"({"t":"mobs","list":[{"id":"wolf","x":5,"y":5,"u":1,"name":"Grey"},
    {"id":"wolf","x":6,"y":5,"u":2,"name":"Dead"},{"id":"wolf","x":7,"y":5,"u":3,"name":"Away"}]})"));
  place();
  EXPECT_EQ(target_ids(), (std::vector<std::string>{"mob:2:Dead", "mob:3:Away"}));
  // Tobin fights and is drawn as a fighter, without a plate.
  EXPECT_EQ(plate_ids(), (std::vector<std::string>{"man:Mara", "mob:2:Dead", "mob:3:Away"}));
  // The own figure, the two standing fighters, Mara and two listed creatures.
  std::vector<SPRITE_VERTEX> all = sprites();
  EXPECT_EQ(all.size(), 6u);
  int at_fighter = 0;
  // Square (5, 5) has its middle at (5.5, -5.5). Two sprites there would mean Grey was drawn both
  // as a fighter and as a listed creature. Halves are exact in a float, so == works.
  for (const SPRITE_VERTEX& v : all) at_fighter += v.feet[0] == 5.5f && v.feet[2] == -5.5f;
  EXPECT_EQ(at_fighter, 1);
}

TEST_F(Creatures, FacingWordsOfPersons) {
  // The index counts eighths of a turn from east through north: e 0, n 2, w 4, s 6. Words without
  // a direction, such as "up" or the empty one, give south. A match needn't be exact: "newt" reads
  // as north and "eastward" as east.
  const struct {
    const char* word;
    int index;
  } cases[] = {{"e", 0},     {"ne", 1},        {"n", 2},         {"nw", 3},       {"west", 4},
               {"sw", 5},    {"southwest", 5}, {"s", 6},         {"south", 6},    {"se", 7},
               {"north", 2}, {"northeast", 1}, {"up", 6},        {"", 6},         {"sideways", 6},
               {"w", 4},     {"newt", 2},      {"eastward", 0}};
  for (const auto& c : cases) EXPECT_EQ(person_facing_index(c.word), c.index) << c.word;
}

TEST_F(Creatures, TheOwnFigureFadesWhenTheEyeComesClose) {
  view(false);
  const struct {
    float distance;
    float alpha;
  } cases[] = {{0.1f, 0.12f}, {13, 1}};
  for (const auto& c : cases) {
    set_camera_ortho(0);
    set_camera(0.5f, 0.84f, -0.5f, 0, 0, c.distance, 55);
    // The camera eases out to a longer distance: let it arrive.
    for (int i = 1; i <= 40; i++) update_camera_at(1000.0 * i);
    begin_world_sprites();
    place_own_and_fighters(10);
    std::vector<SPRITE_VERTEX> all = sprites();
    ASSERT_EQ(all.size(), 1u);
    // Close up the figure keeps an alpha of 0.12 and is still placed; at 13 it is solid.
    EXPECT_NEAR(all[0].see_through, c.alpha, 0.01f) << c.distance;
  }
}

}  // namespace
}  // namespace y3d
