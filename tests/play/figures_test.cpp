// Figures through the recording back end, from a pack of small sheets made
// by the maker: which cell of which sheet a person shows, standing and
// walking, seen from the camera's yaw; the sheets tried in turn and the
// placeholder; creatures' pictures, ways and mirroring; a person's face and
// the portrait crop it is cut with.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/json.h"
#include "launcher/portrait_crop.h"
#include "picture_pack_maker.h"
#include "play/figures.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "session/session.h"
#include "session/sheet.h"
#include "session/world_store.h"
#include "world/frame_sprites.h"
#include "world/picture_pack.h"
#include "world/scene_state.h"

namespace y3d {
namespace {

// A sheet of 6 x 16 cells of 8 pixels whose every pixel tells its cell.
NAMED_PICTURE sheet(const std::string& name, int width = 48, int rows = 16) {
  NAMED_PICTURE p{name, (uint32_t)width, (uint32_t)(rows * 8), {}};
  for (int y = 0; y < rows * 8; y++)
    for (int x = 0; x < width; x++) p.rgba.insert(p.rgba.end(), {(uint8_t)(x / 8 + 6 * (y / 8)), 0, 0, 255});
  return p;
}

NAMED_PICTURE plain(const std::string& name, int w, int h) {
  return {name, (uint32_t)w, (uint32_t)h, std::vector<uint8_t>((size_t)w * h * 4, 200)};
}

// Fitting data: FIT1, frame size 64, body box (20, 10, 43, 60), head box.
std::vector<uint8_t> fitting(bool head) {
  std::vector<uint8_t> d = {'F', 'I', 'T', '1', 64, 0, 1, 0, 20, 10, 43, 60};
  if (head)
    d.insert(d.end(), {26, 12, 37, 23});
  else
    d.insert(d.end(), {255, 0, 0, 0});
  d.resize(22, 0);
  return d;
}

struct MEMORY_PACK {
  std::vector<uint8_t> bytes;
};
bool read_memory(void* a, uint64_t offset, uint8_t* to, uint32_t length) {
  auto* m = static_cast<MEMORY_PACK*>(a);
  if (offset > m->bytes.size() || length > m->bytes.size() - offset) return false;
  std::memcpy(to, m->bytes.data() + offset, length);
  return true;
}

class Figures : public ::testing::Test {
 protected:
  MEMORY_PACK pack;
  void SetUp() override {
    use_renderer_tables(&recording_renderer_ops, nullptr);
    ASSERT_TRUE(open_renderer(nullptr));
    forget_placeholder_figure();
    session().yaw = 0;
    session().fight_camera = false;
    std::vector<NAMED_PICTURE> pictures = {
        sheet("players/human_female/sheet"), sheet("players/humans_neutral/sheet"),
        sheet("players/tiny_neutral/sheet", 5), plain("creatures2/wolf", 30, 20),
        plain("creatures2/wolf_north", 10, 20),
        payload_picture("data/fits/human_female", fitting(true)),
        payload_picture("data/fits/humans_neutral", fitting(false))};
    pack.bytes = write_picture_pack(lay_out_pictures(pictures, 256, 1, 256)).bytes;
    ASSERT_TRUE(open_picture_pack(read_memory, &pack));
    begin_world_sprites();
    recording().sprite_vertices.clear();
  }
  void TearDown() override {
    close_picture_pack();
    stop_renderer();
    use_renderer_tables(nullptr, nullptr);
  }
  // Every sprite placed since the last call.
  static std::vector<SPRITE_VERTEX> sprites() {
    recording().sprite_vertices.clear();
    draw_opaque_sprites();
    float eye[3] = {0, 50, 50};
    draw_blended_sprites(eye);
    begin_world_sprites();
    return recording().sprite_vertices;
  }
  // The cell a sprite shows: the red of its picture's pixel at its middle.
  static int cell_of(const SPRITE_VERTEX& v) {
    const RECORDED_PICTURE& page = recording().pictures.at(0);
    int x = (int)((v.part[0] + v.part[2]) / 2 * (float)page.width),
        y = (int)((v.part[1] + v.part[3]) / 2 * (float)page.height);
    return page.rgba[((size_t)y * page.width + x) * 4];
  }
};

TEST_F(Figures, PersonsShowTheCellOfTheirFacingAndStepFromTheFirstSheetThatHasOne) {
  struct CASE {
    const char* people;
    const char* gender;
    int facing;
    bool moving;
    float yaw;
    int cell;
  };
  const CASE cases[] = {
      {"Human", "female", 0, false, 0, 24},           // east: row 6
      {"Human", "female", 6, false, 0, 0},            // south: row 0
      {"Human", "female", 2, false, 0, 16},           // north: row 4
      {"Human", "female", 0, false, 3.14159265f, 8},  // east seen from behind: row 2
      {"Human", "female", 6, true, 0, 32 + 4},        // walking: frame of 12.5 tenths
      {"Human", "female", 1, true, 0, 32 + 40 + 4},   // north-east: row 5
  };
  for (const CASE& c : cases) {
    session().yaw = c.yaw;
    draw_figure(c.people, c.gender, c.facing, c.moving, nullptr, 3, 4, 2, 1.25, 1);
    std::vector<SPRITE_VERTEX> s = sprites();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(cell_of(s[0]), c.cell) << c.facing << (c.moving ? " walking" : "");
    EXPECT_FLOAT_EQ(s[0].feet[0], 3.5f);
    EXPECT_FLOAT_EQ(s[0].feet[1], 2);
    EXPECT_FLOAT_EQ(s[0].feet[2], -4.5f);
    EXPECT_FLOAT_EQ(s[0].size[0], 2.4f);
  }
  // Which sheet: the people's own, its neutral one, else the humans'; a
  // sheet under 6 pixels wide is passed over. Every sheet shows cell 0
  // facing south, so the page position tells them apart.
  PICTURE_REF female, neutral;
  ASSERT_TRUE(picture_part("players/human_female/sheet", 0, 0, 8, 8, &female));
  ASSERT_TRUE(picture_part("players/humans_neutral/sheet", 0, 0, 8, 8, &neutral));
  session().yaw = 0;
  for (const char* people : {"Tiny", "Nobody", "Human"}) {
    draw_figure(people, "", 6, false, nullptr, 0, 0, 0, 0, 1);
    std::vector<SPRITE_VERTEX> s = sprites();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_FLOAT_EQ(s[0].part[0], neutral.rect[0]) << people;
    EXPECT_FLOAT_EQ(s[0].part[1], neutral.rect[1]) << people;
  }
  draw_figure("Human", "female", 6, false, nullptr, 0, 0, 0, 0, 0.5f);
  std::vector<SPRITE_VERTEX> s = sprites();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_FLOAT_EQ(s[0].part[1], female.rect[1]);
  EXPECT_FLOAT_EQ(s[0].see_through, 0.5f);
}

TEST_F(Figures, WithoutSheetsThePlaceholderStandsIn) {
  close_picture_pack();
  draw_figure("Human", "female", 0, false, nullptr, 1, 1, 0, 0, 1);
  MOB creature;
  creature.id = "wolf";
  creature.size = 0.9f;
  draw_creature(creature, 0, 0);
  std::vector<SPRITE_VERTEX> s = sprites();
  ASSERT_EQ(s.size(), 2u);
  PICTURE_ID id = placeholder_figure();
  EXPECT_EQ(placeholder_figure(), id) << "made once";
  EXPECT_FLOAT_EQ(s[0].size[0], 0.9f);
  EXPECT_FLOAT_EQ(s[0].size[1], 1.8f);
  EXPECT_FLOAT_EQ(s[1].size[0], 0.45f);
  EXPECT_FLOAT_EQ(s[1].size[1], 0.9f);
  const RECORDED_PICTURE& p = recording().pictures.at(id);
  ASSERT_EQ(p.width, 32);
  ASSERT_EQ(p.height, 64);
  auto at = [&](int row, int column) {
    const uint8_t* q = p.rgba.data() + (row * 32 + column) * 4;
    return std::vector<int>{q[0], q[1], q[2], q[3]};
  };
  EXPECT_EQ(at(12, 16), (std::vector<int>{232, 195, 158, 255}));  // head
  EXPECT_EQ(at(40, 16), (std::vector<int>{90, 98, 88, 255}));     // body
  EXPECT_EQ(at(0, 0)[3], 0);
  EXPECT_EQ(at(40, 1)[3], 0);
  // New land drops it with every other picture.
  reset_for_new_land();
  EXPECT_NE(placeholder_figure(), id);
}

TEST_F(Figures, CreaturesTurnByTheirWaysAndAreMirroredUnlessWalkingAway) {
  PICTURE_REF wolf, north;
  ASSERT_EQ(picture_by_name("creatures2/wolf", &wolf), 1);
  ASSERT_EQ(picture_by_name("creatures2/wolf_north", &north), 1);
  struct CASE {
    bool ways, away, nopic;
    int facing;
    const PICTURE_REF* picture;
    bool mirrored;
  };
  const CASE cases[] = {
      {false, false, false, 2, &wolf, true},   {false, true, false, 2, &wolf, false},
      {true, true, false, 2, &north, true},    // a way's picture ignores walking away
      {true, false, false, 6, &wolf, true},    // south has no way of its own
      {true, false, false, 4, &wolf, true},    // west: no picture of that way
      {false, false, true, 6, nullptr, false}, // nopic: a person of the humans
  };
  for (const CASE& c : cases) {
    MOB m;
    m.id = "wolf";
    m.x = 2, m.y = 3, m.offset_x = 0.25f;
    m.ways = c.ways, m.walking_away = c.away, m.nopic = c.nopic, m.facing = c.facing, m.size = 2;
    draw_creature(m, 1, 0);
    std::vector<SPRITE_VERTEX> s = sprites();
    ASSERT_EQ(s.size(), 1u);
    if (!c.picture) {
      EXPECT_FLOAT_EQ(s[0].size[0], 2.4f) << "drawn as a person";
      continue;
    }
    const float* r = c.picture->rect;
    EXPECT_FLOAT_EQ(s[0].part[0], c.mirrored ? r[2] : r[0]) << c.facing;
    EXPECT_FLOAT_EQ(s[0].part[2], c.mirrored ? r[0] : r[2]) << c.facing;
    EXPECT_FLOAT_EQ(s[0].size[0], c.picture->size[0] * 2 / c.picture->size[1]);
    EXPECT_FLOAT_EQ(s[0].feet[0], 2.75f);
    EXPECT_FLOAT_EQ(s[0].feet[1], 1);
  }
  // Walking bobs the picture up.
  MOB m;
  m.id = "wolf", m.moving = 1, m.size = 2;
  draw_creature(m, 1, 0.1);
  std::vector<SPRITE_VERTEX> s = sprites();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_NEAR(s[0].feet[1], 1 + std::fabs(std::sin(0.9)) * 2 * 0.04, 1e-5);
}

TEST_F(Figures, SheetNamesKeysAndFaces) {
  EXPECT_EQ(sheet_picture_name("Dark Elves", ""), "players/dark_elves_neutral/sheet");
  EXPECT_EQ(sheet_picture_name("Orc-kin 2", "male"), "players/orc_kin_2_male/sheet");
  EXPECT_EQ(figure_key("players/dark_elves_feminine/sheet"), "dark_elves_feminine");
  EXPECT_EQ(figure_key("wolf"), "wolf");
  EXPECT_EQ(figure_key("creatures2/wolf"), "creatures2/wolf");

  // A person in view gets the first cell of the sheet cut by the crop.
  json::VALUE others;
  const char* text = R"([{"name":"Tobin","people":"Human","app":{"gender":"female"}}])";
  ASSERT_TRUE(json::parse(text, std::strlen(text), others));
  read_others(others, 0, 0, 0);
  FACE face;
  person_face("Tobin", face);
  PICTURE_REF cell;
  ASSERT_TRUE(picture_part("players/human_female/sheet", 0, 0, 8, 8, &cell));
  ASSERT_EQ(face.picture, cell.picture);
  float w = cell.rect[2] - cell.rect[0], h = cell.rect[3] - cell.rect[1];
  EXPECT_FLOAT_EQ(face.rect[0], cell.rect[0] + w * 0.3125f);
  EXPECT_FLOAT_EQ(face.rect[1], cell.rect[1] + h * 0.078125f);
  EXPECT_FLOAT_EQ(face.rect[3], cell.rect[1] + h * 0.453125f);
  EXPECT_EQ(face.person, 1);
  EXPECT_EQ(face.look_picture, -1);
  EXPECT_FLOAT_EQ(face.look_rect[2], 0.6875f);
  // Nobody in view: the face stays as it was.
  FACE untouched;
  untouched.picture = 77;
  person_face("Nobody", untouched);
  EXPECT_EQ(untouched.picture, 77);
  reset_world_store();
}

TEST(PortraitCrop, FromTheFittingsHeadBoxOrBodyBoxElseTheDefaultReadOnce) {
  use_renderer_tables(&recording_renderer_ops, nullptr);
  ASSERT_TRUE(open_renderer(nullptr));
  std::vector<uint8_t> low_body = fitting(false), short_data = fitting(true);
  low_body[9] = 4;  // body box (20, 4, 43, 60)
  short_data[3] = '2';
  short_data.resize(21);
  std::vector<NAMED_PICTURE> pictures = {payload_picture("data/fits/body", fitting(false)),
                                         payload_picture("data/fits/head", fitting(true)),
                                         payload_picture("data/fits/low", low_body),
                                         payload_picture("data/fits/short", short_data)};
  MEMORY_PACK pack{write_picture_pack(lay_out_pictures(pictures, 64, 1, 64)).bytes};
  ASSERT_TRUE(open_picture_pack(read_memory, &pack));
  struct CASE {
    const char* name;
    float x0, y0, x1, y1;
  };
  const CASE cases[] = {
      {"body", 0.3125f, 0.015625f, 0.6875f, 0.390625f}, {"head", 0.3125f, 0.078125f, 0.6875f, 0.453125f},
      {"low", 0.3125f, -0.078125f, 0.6875f, 0.296875f}, {"short", 0.3f, 0.05f, 0.7f, 0.45f},
      {"none", 0.3f, 0.05f, 0.7f, 0.45f},
  };
  for (const CASE& c : cases) {
    launcher::PORTRAIT_RECT r = launcher::portrait_crop(c.name);
    EXPECT_FLOAT_EQ(r.x0, c.x0) << c.name;
    EXPECT_FLOAT_EQ(r.y0, c.y0) << c.name;
    EXPECT_FLOAT_EQ(r.x1, c.x1) << c.name;
    EXPECT_FLOAT_EQ(r.y1, c.y1) << c.name;
  }
  // Kept for the run: a pack without the pictures answers the same.
  close_picture_pack();
  EXPECT_FLOAT_EQ(launcher::portrait_crop("head").y0, 0.078125f);
  EXPECT_FLOAT_EQ(launcher::portrait_crop("none").y0, 0.05f);
  stop_renderer();
  use_renderer_tables(nullptr, nullptr);
}

}  // namespace
}  // namespace y3d
