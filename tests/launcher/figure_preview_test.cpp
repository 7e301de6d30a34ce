// The figure preview through the recording back end, from a sheet whose
// frames are told apart by their place: which frame a facing shows, the
// sheets tried in turn, the body's size and foot line, the round head
// portrait, and two previews of one frame keeping their own records.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "door_pack.h"
#include "launcher/doors.h"
#include "launcher/figure_preview.h"
#include "launcher/look.h"
#include "world/picture_pack.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

struct BOUNDS {
  int vertices = 0;
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;  // pixels
  float u0 = 1e9f, v0 = 1e9f, u1 = -1e9f, v1 = -1e9f;
};

// The bounds of every vertex drawn with the picture, in batch order from
// the first batch at or after batch index from; that batch's index in
// out_batch.
BOUNDS drawn_with(const h::UI_HARNESS& ui, PICTURE_ID picture, size_t from = 0, size_t* out_batch = nullptr) {
  BOUNDS b;
  for (size_t i = from; i < ui.batches.size(); i++) {
    const DRAW_BATCH& batch = ui.batches[i];
    if (batch.picture != picture) continue;
    for (int v = batch.first; v < batch.first + batch.count; v++) {
      const FLAT_VERTEX& f = ui.vertices[(size_t)v];
      // Back from the list's -1..1, y up, to pixels.
      const float x = (f.place[0] + 1) / 2 * (float)ui.width, y = (1 - f.place[1]) / 2 * (float)ui.height;
      b.vertices++;
      b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
      b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
      b.u0 = std::min(b.u0, f.texture[0]), b.u1 = std::max(b.u1, f.texture[0]);
      b.v0 = std::min(b.v0, f.texture[1]), b.v1 = std::max(b.v1, f.texture[1]);
    }
    if (out_batch) *out_batch = i;
    break;
  }
  return b;
}

class FigurePreview : public ::testing::Test {
 protected:
  h::UI_HARNESS* ui = nullptr;
  test::DOOR_PACK pack;
  PICTURE_REF sheet{};

  void SetUp() override {
    doors() = DOORS();
    look() = LOOK();
    ui = new h::UI_HARNESS(1280, 720);
    ASSERT_TRUE(test::open_door_pack(pack, {"players/moss_folk__neutral/sheet"}));
    ASSERT_EQ(picture_by_name("players/humans_neutral/sheet", &sheet), 1);
  }
  void TearDown() override {
    clear_preview_draws();
    close_picture_pack();
    delete ui;
  }
  // One preview at the origin of the view, w x h units.
  void show(const std::string& people, int facing, bool head, float w, float h) {
    ui->frame([&] {
      clear_preview_draws();
      STYLE s;
      ui_open(ui_id("probe"), &s);
      draw_figure_preview(people, "short", facing, head, w, h);
      ui_close();
    });
  }
  // The texture rectangle of frame n of the humans' sheet.
  void expect_frame(const BOUNDS& b, int n) {
    const float du = (sheet.rect[2] - sheet.rect[0]) / 6, dv = (sheet.rect[3] - sheet.rect[1]) / 6;
    EXPECT_NEAR(b.u0, sheet.rect[0] + du * (float)(n % 6), 1e-4f) << "frame " << n;
    EXPECT_NEAR(b.u1, sheet.rect[0] + du * (float)(n % 6 + 1), 1e-4f) << "frame " << n;
    EXPECT_NEAR(b.v0, sheet.rect[1] + dv * (float)(n / 6), 1e-4f) << "frame " << n;
    EXPECT_NEAR(b.v1, sheet.rect[1] + dv * (float)(n / 6 + 1), 1e-4f) << "frame " << n;
  }
};

TEST_F(FigurePreview, EachFacingShowsItsDirectionsStandingFrame) {
  const struct {
    int facing, frame;
  } cases[] = {{6, 0}, {7, 28}, {5, 4}, {0, 24}, {1, 20}, {4, 8}, {14, 0}, {-1, 28}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.facing);
    show("humans", c.facing, false, 180, 288);
    const BOUNDS b = drawn_with(*ui, sheet.picture);
    ASSERT_GT(b.vertices, 0);
    expect_frame(b, c.frame);
  }
}

TEST_F(FigurePreview, SheetsAreTriedPeopleAndGenderThenNeutralThenHumans) {
  PICTURE_REF moss;
  ASSERT_EQ(picture_by_name("players/moss_folk__neutral/sheet", &moss), 1);
  const struct {
    const char* people;
    const char* gender;
    bool moss;
  } cases[] = {{"Moss Folk!", "feminine", true},  // no feminine sheet: the people's neutral one
               {"moss folk!", "", true},
               {"Stone", "feminine", false},  // no sheet of its own: the humans'
               {"", "neutral", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.people);
    look().gender = c.gender;
    show(c.people, 6, false, 180, 288);
    // The sheets may share a page: the texture rectangle tells them apart.
    const BOUNDS b = drawn_with(*ui, moss.picture);
    ASSERT_GT(b.vertices, 0);
    const PICTURE_REF& used = c.moss ? moss : sheet;
    EXPECT_NEAR(b.u0, used.rect[0], 1e-4f);
    EXPECT_NEAR(b.v0, used.rect[1], 1e-4f);
  }
}

TEST_F(FigurePreview, NoSheetDeclaresNothing) {
  close_picture_pack();
  test::DOOR_PACK empty;
  empty.bytes = write_picture_pack(lay_out_pictures({test::coloured_sheet("players/elves_neutral/sheet")}, 1024, 0, 256)).bytes;
  ASSERT_TRUE(open_picture_pack(test::read_door_pack, &empty));
  show("dwarves", 6, false, 180, 288);
  const ELEMENT* probe = h::element(ui_id("probe"));
  ASSERT_NE(probe, nullptr);
  EXPECT_TRUE(h::below(probe).empty()) << "no leaf without a sheet";
  EXPECT_EQ(h::rect(ui_id("probe")).w, 0);
}

TEST_F(FigurePreview, TheBodyGrowsWithHeightAndMuscleAndStandsAtTheFootLine) {
  const struct {
    float height, muscle, across, tall;  // of the element's width
  } cases[] = {{0, 0, 0.9f, 0.92f}, {1, 1, 1.1f, 1.08f}, {0.5f, 0.5f, 1.0f, 1.0f}, {1, 0, 0.9f, 1.08f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height * 10 + c.muscle);
    look().sizes[0] = c.height;
    look().sizes[1] = c.muscle;
    show("humans", 6, false, 180, 288);
    const h::RECT at = h::rect(ui_id("probe"));
    ASSERT_NEAR(at.w, 180, 0.5f);
    ASSERT_NEAR(at.h, 288, 0.5f);
    // The base frame is cut to the element; its drawn size shows through
    // the texture span it keeps.
    const BOUNDS b = drawn_with(*ui, sheet.picture);
    ASSERT_GT(b.vertices, 0);
    const float frame_u = (sheet.rect[2] - sheet.rect[0]) / 6, frame_v = (sheet.rect[3] - sheet.rect[1]) / 6;
    const float drawn_w = (b.x1 - b.x0) * frame_u / (b.u1 - b.u0), drawn_h = (b.y1 - b.y0) * frame_v / (b.v1 - b.v0);
    EXPECT_NEAR(drawn_w, c.across * 180, 0.6f);
    EXPECT_NEAR(drawn_h, c.tall * 180, 0.6f);
    EXPECT_NEAR(b.y1, at.y + 0.96f * 288, 0.6f) << "the feet";
    EXPECT_NEAR((b.x0 + b.x1) / 2, at.cx(), 0.6f);
  }
}

TEST_F(FigurePreview, TheBodyStandsOnItsShadowTheHeadIsRound) {
  show("humans", 6, false, 180, 288);
  size_t base_batch = 0;
  ASSERT_GT(drawn_with(*ui, sheet.picture, 0, &base_batch).vertices, 0);
  EXPECT_TRUE(ui->drew_colour(0x000000, 0.35f)) << "the shadow";

  show("humans", 6, true, 56, 56);
  EXPECT_FALSE(ui->drew_colour(0x000000, 0.35f)) << "no shadow under a portrait";
  const BOUNDS b = drawn_with(*ui, sheet.picture);
  // 48 segments of the disc, the default head box of frame 0.
  EXPECT_GE(b.vertices, 3 * 46);
  const h::RECT at = h::rect(ui_id("probe"));
  EXPECT_NEAR(b.x0, at.x, 0.6f);
  EXPECT_NEAR(b.x1, at.x + 56, 0.6f);
  const float du = (sheet.rect[2] - sheet.rect[0]) / 6, dv = (sheet.rect[3] - sheet.rect[1]) / 6;
  EXPECT_NEAR(b.u0, sheet.rect[0] + 0.3f * du, 0.02f * du);
  EXPECT_NEAR(b.u1, sheet.rect[0] + 0.7f * du, 0.02f * du);
  EXPECT_NEAR(b.v0, sheet.rect[1] + 0.05f * dv, 0.02f * dv);
  EXPECT_NEAR(b.v1, sheet.rect[1] + 0.45f * dv, 0.02f * dv);
}

TEST_F(FigurePreview, TwoPreviewsOfOneFrameKeepTheirOwnRecords) {
  ui->frame([&] {
    clear_preview_draws();
    STYLE s;
    s.direction = 0;
    ui_open(0, &s);
    draw_figure_preview("humans", "short", 7, false, 180, 288);
    for (int i = 0; i < 40; i++) draw_figure_preview("humans", "short", 6, true, 56, 56);
    ui_close();
  });
  // Every vertex of the sheet in drawing order: the body's quad first,
  // then the portraits' discs.
  std::vector<FLAT_VERTEX> drawn;
  for (const DRAW_BATCH& batch : ui->batches)
    if (batch.picture == sheet.picture)
      drawn.insert(drawn.end(), ui->vertices.begin() + batch.first, ui->vertices.begin() + batch.first + batch.count);
  ASSERT_GE(drawn.size(), 6u + 40u * 3u * 46u);
  float u0 = 1, u1 = 0, top = 1e9f, bottom = -1e9f;
  for (size_t i = 0; i < 6; i++) {
    const float y = (1 - drawn[i].place[1]) / 2 * (float)ui->height;
    u0 = std::min(u0, drawn[i].texture[0]), u1 = std::max(u1, drawn[i].texture[0]);
    top = std::min(top, y), bottom = std::max(bottom, y);
  }
  const float du = (sheet.rect[2] - sheet.rect[0]) / 6;
  EXPECT_NEAR(u0, sheet.rect[0] + 4 * du, 1e-4f) << "frame 28's column";
  EXPECT_NEAR(u1, sheet.rect[0] + 5 * du, 1e-4f);
  // The body's record survived forty appends after it.
  EXPECT_NEAR(bottom - top, 180, 0.6f) << "its size, from its own record";
  float head_u0 = 1, head_u1 = 0;
  for (size_t i = 6; i < drawn.size(); i++)
    head_u0 = std::min(head_u0, drawn[i].texture[0]), head_u1 = std::max(head_u1, drawn[i].texture[0]);
  EXPECT_GE(head_u0, sheet.rect[0] + 0.29f * du) << "the portraits show frame 0's head";
  EXPECT_LE(head_u1, sheet.rect[0] + 0.71f * du);
}

}  // namespace
