// Person looks composed from a small pack (16-pixel bodies, one-colour
// layer sheets) through the recording back end: the pixels handed to
// create_picture show which slots, hair and held things were drawn, in
// which order and colour; then the cache's bound.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "body_fitting.h"
#include "look_data_maker.h"
#include "picture_pack_maker.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "world/fittings.h"
#include "world/look_layers.h"
#include "world/looks.h"
#include "pack_memory.h"
#include "world/picture_pack.h"
#include "world/scene_state.h"

namespace y3d {
namespace {

using test::body_fitting;

// Eight 16-pixel frames filled with one colour on rows y0..y1, columns x0..x1.
NAMED_PICTURE sheet(const std::string& name, int y0, int y1, int x0, int x1, uint8_t r, uint8_t g, uint8_t b) {
  // The eight frames lie side by side, 8 * 16 = 128 pixels across, and start out fully
  // transparent, so whatever lies beneath a layer shows through outside the filled rectangle.
  NAMED_PICTURE p{name, 128, 16, std::vector<uint8_t>(128 * 16 * 4, 0)};
  for (int d = 0; d < 8; d++)
    for (int y = y0; y <= y1; y++)
      for (int x = x0; x <= x1; x++) {
        // Frame d begins at column d * 16: column 4 of frame 2 is picture column 36. Nothing clips
        // x or y, so callers must keep both within 0..15, or the colour lands in the next frame or
        // past the buffer.
        uint8_t* q = &p.rgba[((size_t)y * 128 + (size_t)(d * 16 + x)) * 4];
        q[0] = r, q[1] = g, q[2] = b, q[3] = 255;
      }
  return p;
}

NAMED_PICTURE icon(const std::string& name, int w, const uint8_t left[3], const uint8_t right[3]) {
  // Always four rows high, hence w * 4 rows * 4 bytes = w * 16.
  NAMED_PICTURE p{name, (uint32_t)w, 4, std::vector<uint8_t>((size_t)w * 16, 0)};
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < w; x++) {
      // With w = 2, column 0 takes the left colour and column 1 the right, which is enough to tell
      // a mirrored icon from a plain one.
      const uint8_t* c = x < w / 2 ? left : right;
      uint8_t* q = &p.rgba[((size_t)y * w + x) * 4];
      q[0] = c[0], q[1] = c[1], q[2] = c[2], q[3] = 255;
    }
  return p;
}

const uint8_t GREEN[3] = {10, 200, 10}, RED[3] = {200, 10, 10}, BLUE[3] = {10, 10, 200}, WHITE[3] = {250, 250, 250},
              YELLOW[3] = {220, 220, 0};

// Gives each test a freshly opened pack, an empty look cache and an empty call log, so that
// picture ids and call counts do not depend on which tests ran before.
class Looks : public ::testing::Test {
 protected:
  PACK_MEMORY memory;
  void SetUp() override {
    // All three fittings hold the same data, so a difference between human_male and wolfkin_male
    // comes from the body's name. The cape and hair sheets are grey 128 because they get tinted:
    // the tests expect exactly the tint colour back from that grey, while the coloured sheets keep
    // their own.
    std::vector<NAMED_PICTURE> pictures = {
        payload_picture("data/fits/humans_neutral", body_fitting()),
        payload_picture("data/fits/human_male", body_fitting()),
        payload_picture("data/fits/wolfkin_male", body_fitting()),
        sheet("sheets/wear_greaves", 10, 13, 4, 11, GREEN[0], GREEN[1], GREEN[2]),
        sheet("sheets/wear_plate", 5, 9, 4, 11, RED[0], RED[1], RED[2]),
        sheet("sheets/wear_cape", 5, 9, 4, 11, 128, 128, 128),
        sheet("sheets/wear_helmet", 0, 1, 4, 11, YELLOW[0], YELLOW[1], YELLOW[2]),
        sheet("sheets/wear_hood", 0, 1, 4, 11, YELLOW[0], YELLOW[1], YELLOW[2]),
        sheet("sheets/hair2_short", 0, 3, 5, 10, 128, 128, 128),
        icon("gear_Sword", 2, BLUE, WHITE),
        icon("gear_Shield", 4, WHITE, WHITE),
    };
    std::string hands = "{\"sword\": [";
    // One entry for each of the eight directions, with a comma before all but the first to keep
    // the JSON valid. The shield differs from the sword in its second number, 14 against 8, and
    // its last, 1 against 0; below, it is expected at column 13 but hidden by the body at column
    // 11.
    for (int d = 0; d < 8; d++) hands += std::string(d ? "," : "") + "[0, 8, 8, 0]";
    hands += "], \"shield\": [";
    for (int d = 0; d < 8; d++) hands += std::string(d ? "," : "") + "[0, 14, 8, 1]";
    hands += "]}";
    pictures.push_back(payload_picture("data/weap_hands", std::vector<uint8_t>(hands.begin(), hands.end())));
    ASSERT_TRUE(open_memory_pack(memory, pictures));
    // A look cached by an earlier test would otherwise be answered without being composed, and no
    // create_picture call would be logged.
    clear_look_cache();
    recording().calls.clear();
  }
  void TearDown() override {
    clear_look_cache();
    close_memory_pack();
  }
  // The composed pixel (x, y), or alpha 0 for no picture.
  static std::vector<uint8_t> pixel(PICTURE_ID id, int x, int y) {
    // A failed composition reads like a transparent pixel instead of indexing with a negative id.
    // Tests that must tell the two apart check the id first.
    if (id < 0) return {0, 0, 0, 0};
    const RECORDED_PICTURE& p = recording().pictures[(size_t)id];
    // The offset below assumes rows of 16 pixels, so another width would read the wrong pixel.
    EXPECT_EQ(p.width, 16);
    const uint8_t* q = &p.rgba[((size_t)y * 16 + (size_t)x) * 4];
    return {q[0], q[1], q[2], q[3]};
  }
  static std::vector<uint8_t> rgb(const uint8_t c[3]) { return {c[0], c[1], c[2], 255}; }
  static int calls(const char* operation) {
    int n = 0;
    for (const RECORDED_CALL& c : recording().calls) n += c.operation == operation;
    return n;
  }
};

TEST_F(Looks, SlotsFollowTheClassOutfitHideAndOl) {
  struct CASE {
    const char* what;
    const char* outfit;
    const char* item;
    const char* ly;
    const char* hide;
    const char* ol;
    bool greaves;
  };
  // Slot 1 is the one that hide and ol call "l". A worn item displaces the outfit's default even
  // when it has no sheet of its own; "l" in ol brings the default back, and "l" in hide beats ol.
  // Mage has no default here, so ol has nothing to keep.
  const CASE cases[] = {
      {"class default", "Knight", "", "", "", "", true},
      {"worn item without a sheet", "Knight", "Trousers", "", "", "", false},
      {"outfit kept over the item", "Knight", "Trousers", "", "", "l", true},
      {"hidden", "Knight", "", "", "l", "l", false},
      {"the item's own sheet", "Mage", "Greaves", "greaves", "", "", true},
      {"no default", "Mage", "", "", "", "l", false},
  };
  for (const CASE& c : cases) {
    APPEARANCE look;
    look.outfit = c.outfit, look.item[1] = c.item, look.ly[1] = c.ly, look.hide = c.hide, look.ol = c.ol;
    look.skin = "#ff0000", look.hair_style = "bald";
    PICTURE_ID id = compose_figure_look("human_male", 0, look);
    ASSERT_GE(id, 0) << c.what;
    // Row 11 lies inside the greaves' rows 10..13, and row 14 is the first below them, where bare
    // skin must show in every case.
    EXPECT_EQ(pixel(id, 6, 11), c.greaves ? rgb(GREEN) : (std::vector<uint8_t>{255, 0, 0, 255})) << c.what;
    EXPECT_EQ(pixel(id, 6, 14), (std::vector<uint8_t>{255, 0, 0, 255})) << c.what;
    EXPECT_EQ(pixel(id, 2, 11)[3], 0) << c.what;  // beside the body
  }
}

TEST_F(Looks, SkinAndEyesTakeTheirColoursAndFeatures) {
  struct CASE {
    const char *skin, *eyes, *features;
    std::vector<uint8_t> skin_pixel, eye_pixel;
  };
  // An empty colour leaves the sheet's grey 128. Glowing eyes come out 110 higher in each channel:
  // 200, 100, 20 becomes 255 (held at the top), 210, 130. Stone skin replaces the given colour and
  // wins over pale skin. Features match whole between commas, so "pale skinny" changes nothing.
  const CASE cases[] = {
      {"#ff0000", "#102030", "", {255, 0, 0, 255}, {16, 32, 48, 255}},
      {"", "", "", {128, 128, 128, 255}, {128, 128, 128, 255}},
      {"#646464", "#c86414", ",pale skin,glowing eyes,", {172, 172, 172, 255}, {255, 210, 130, 255}},
      {"#646464", "#000000", ",stone skin,pale skin,", {0x8f, 0x92, 0x94, 255}, {0, 0, 0, 255}},
      {"#646464", "#000000", ",pale skinny,", {100, 100, 100, 255}, {0, 0, 0, 255}},
  };
  for (const CASE& c : cases) {
    APPEARANCE look;
    look.skin = c.skin, look.eyes = c.eyes, look.features = c.features, look.hair_style = "bald";
    PICTURE_ID id = compose_figure_look("human_male", 40, look);
    EXPECT_EQ(pixel(id, 6, 14), c.skin_pixel) << c.features << c.skin;
    EXPECT_EQ(pixel(id, 7, 3), c.eye_pixel) << c.features << c.skin;
  }
}

TEST_F(Looks, SlotCIsUnderTheWearFacingAwayAndOverItFacingUs) {
  APPEARANCE look;
  look.outfit = "Knight", look.ly[4] = "cape", look.hair_style = "bald", look.name = "Ada";
  uint32_t h = 0;
  // The undyed colour is picked by a hash of the name followed by the slot's letter. "Adac" gives
  // 2035621, which is 0 modulo 7, so the first colour is expected.
  for (char c : std::string("Adac")) h = h * 31 + (uint8_t)c;
  const uint8_t colours[7][3] = {{150, 52, 48},  {52, 92, 150}, {64, 120, 70}, {118, 90, 150},
                                 {176, 140, 64}, {90, 92, 100}, {150, 96, 60}};
  PICTURE_ID front = compose_figure_look("human_male", 0, look), back = compose_figure_look("human_male", 16, look);
  // Plate and cape fill the same rows and columns, so this one pixel shows which was drawn last.
  EXPECT_EQ(pixel(front, 6, 6), rgb(RED));
  EXPECT_EQ(pixel(back, 6, 6), rgb(colours[h % 7]));
  // The name belongs to the look only while slot c is drawn.
  APPEARANCE other = look;
  // "Bobc" hashes to 3 modulo 7, a different colour from Ada's.
  other.name = "Bob";
  EXPECT_NE(compose_figure_look("human_male", 16, other), back);
  other.ly[4] = look.ly[4] = "";
  // Equal ids mean the second call was answered from the cache, so the name was no part of the
  // key.
  EXPECT_EQ(compose_figure_look("human_male", 16, other), compose_figure_look("human_male", 16, look));
  // A dye wins over the name.
  look.ly[4] = "cape", look.dy[4] = "0a0b0c";
  EXPECT_EQ(pixel(compose_figure_look("human_male", 16, look), 6, 6), (std::vector<uint8_t>{10, 11, 12, 255}));
}

TEST_F(Looks, HairIsColouredAndLeftOutUnderHoodsAndForSomeBodies) {
  struct CASE {
    const char* body;
    const char* outfit;
    const char* head;
    const char* style;
    std::vector<uint8_t> top;
  };
  const std::vector<uint8_t> blue = {0, 0, 255, 255}, yellow = rgb(YELLOW), none = {0, 0, 0, 0};
  const CASE cases[] = {
      {"human_male", "", "", "", blue},          {"human_male", "", "", "short", blue},
      {"human_male", "", "", "bald", none},      {"wolfkin_male", "", "", "", none},
      {"human_male", "", "helmet", "", yellow},  {"human_male", "Rogue", "", "", yellow},
  };
  for (const CASE& c : cases) {
    APPEARANCE look;
    look.outfit = c.outfit, look.ly[5] = c.head, look.hair_style = c.style, look.hair = "#0000ff";
    PICTURE_ID id = compose_figure_look(c.body, 8, look);
    // Row 2 is under a hat of two rows: hair shows there unless left out.
    EXPECT_EQ(pixel(id, 6, 0), c.top) << c.body << c.head << c.outfit << c.style;
    std::vector<uint8_t> under = pixel(id, 6, 3);
    // Compares two truths: row 3, below the hat's rows 0 and 1, is blue exactly when row 0 is.
    // Hair merely covered by the hat would still show here.
    EXPECT_EQ(under == blue, c.top == blue) << c.body << c.head << c.outfit;
  }
}

TEST_F(Looks, HeldThingsAreMirroredByDirectionAndGoBehindTheBody) {
  APPEARANCE look;
  look.hair_style = "bald", look.wi = "Sword", look.skin = "#ff0000";
  // Facing 0 the icon's left column is on the left; facing 2 it is mirrored.
  PICTURE_ID front = compose_figure_look("human_male", 0, look), side = compose_figure_look("human_male", 8, look);
  EXPECT_EQ(pixel(front, 6, 5), rgb(BLUE));
  EXPECT_EQ(pixel(front, 9, 5), rgb(WHITE));
  EXPECT_EQ(pixel(side, 6, 5), rgb(WHITE));
  EXPECT_EQ(pixel(side, 9, 5), rgb(BLUE));
  // A shield held behind shows only beside the body.
  look.wi = "", look.oi = "Shield";
  PICTURE_ID shield = compose_figure_look("human_male", 0, look);
  EXPECT_EQ(pixel(shield, 13, 8), rgb(WHITE));
  EXPECT_EQ(pixel(shield, 11, 8), (std::vector<uint8_t>{255, 0, 0, 255}));
  // An item with no icon draws nothing, the rest still composes.
  look.oi = "Nothing";
  PICTURE_ID plain = compose_figure_look("human_male", 0, look);
  EXPECT_EQ(pixel(plain, 13, 8)[3], 0);
  EXPECT_EQ(pixel(plain, 11, 8), (std::vector<uint8_t>{255, 0, 0, 255}));
}

TEST_F(Looks, FailuresAreCachedAndTheBoundFreesTheLeastRecentlyUsed) {
  APPEARANCE animal;
  animal.animal = true;
  EXPECT_EQ(compose_figure_look("human_male", 0, animal), -1);
  EXPECT_EQ(compose_figure_look("no_such_body", 0, APPEARANCE{}), -1);
  EXPECT_EQ(compose_figure_look("human_male", 96, APPEARANCE{}), -1);
  // A failure must not reach the back end at all.
  EXPECT_EQ(calls("create_picture"), 0);
  APPEARANCE look;
  look.hair = "#000000";
  PICTURE_ID first = compose_figure_look("human_male", 0, look);
  ASSERT_GE(first, 0);
  std::vector<PICTURE_ID> ids;
  // 317 different hair colours, each its own cache entry, make 318 pictures together with the
  // first.
  for (int i = 1; i < 318; i++) {
    look.hair = "#" + std::to_string(100000 + i);
    ids.push_back(compose_figure_look("human_male", 0, look));
    ASSERT_GE(ids.back(), 0);
  }
  EXPECT_EQ(calls("create_picture"), 318);  // 320 cached with the two failures
  look.hair = "#000000";
  // Without this hit the first picture would be the oldest and would be freed below in place of
  // ids[0].
  EXPECT_EQ(compose_figure_look("human_male", 0, look), first);  // a hit: now the most recent
  EXPECT_EQ(calls("create_picture"), 318);
  // The two failures go first, freeing nothing; then the oldest picture.
  for (const char* hair : {"#aaaaaa", "#bbbbbb"}) {
    look.hair = hair;
    ASSERT_GE(compose_figure_look("human_male", 0, look), 0);
  }
  EXPECT_EQ(calls("free_picture"), 0);
  // No failures are left to drop, so this look pushes out ids[0] and the next one ids[1].
  look.hair = "#cccccc";
  compose_figure_look("human_male", 0, look);
  look.hair = "#dddddd";
  compose_figure_look("human_male", 0, look);
  std::vector<int> freed;
  for (const RECORDED_CALL& c : recording().calls)
    if (c.operation == "free_picture") freed.push_back(c.id);
  EXPECT_EQ(freed, (std::vector<int>{ids[0], ids[1]}));
  // Clearing frees nothing.
  clear_look_cache();
  // Still the two from the evictions above: a clear forgets the entries but leaves their pictures
  // alive.
  EXPECT_EQ(calls("free_picture"), 2);
}

}  // namespace
}  // namespace y3d
