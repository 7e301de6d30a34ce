// The look step in the real toolkit, driven as a player drives it: the
// features' limit of four, one option list open at a time, the grids'
// cells a row, the size sliders and their line, swatches, hair styles and
// the turn buttons, and the narrow layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../session/fixture.h"
#include "../ui/ui_harness.h"
#include "base/json.h"
#include "launcher/doors.h"
#include "launcher/figure_preview.h"
#include "launcher/look.h"
#include "launcher/look_editor.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

// Drives the look step one frame at a time. A test sets people, width or look(), calls frames() to
// draw, then reads the result through the harness, and changes made by clicks are checked in
// look() itself. The doors, the look and the facing live outside the fixture and outlast a test,
// so SetUp puts them back before loading the creator info.
class LookEditor : public ::testing::Test {
 protected:
  h::UI_HARNESS* ui = nullptr;
  float width = 700;
  std::string people = "mossfolk";

  void SetUp() override {
    doors() = DOORS();
    look() = LOOK();
    look_facing() = 0;
    ui = new h::UI_HARNESS(1280, 2400);
    ASSERT_TRUE(h::UI_HARNESS::use_built_fonts());
    json::VALUE info = ::fixture("creator_info");
    on_door_message(info);
    // Taken after the message on purpose: a plain LOOK() has an empty skin, while the tests below
    // expect Bronze to be chosen at the start.
    look() = default_look();
  }
  void TearDown() override {
    clear_preview_draws();
    delete ui;
  }
  void frames(int n) {
    // The lambda captures by reference, so a test may change people or width between calls and the
    // next frame uses the new value. The host element and draw_look_step get the same width and
    // must stay in step.
    ui->frames(n, [&] {
      clear_preview_draws();
      STYLE s;
      s.width = size_fixed(width);
      ui_open(ui_id("host"), &s);
      draw_look_step(people, width);
      ui_close();
    });
  }
  // A click is read in the frame after it and shown in the one after that.
  void click(const char* name) {
    // Finds its target by name among what has been drawn, so a test calls frames() before its
    // first click.
    h::click_named(name);
    frames(3);
  }
  static bool list_open(const char* label) {
    // Needs both the role and the exact name: the open list is called "Face", while its select
    // button is "Face: Oval" and does not match.
    for (int i = 0; i < ui_access_count(); i++)
      if (ui_access_item(i).role == ROLE_LIST && ui_access_item(i).name == label) return true;
    return false;
  }
  // Whether the label of feature k, named name, has that colour.
  static bool label_in(int k, const char* name, uint32_t rgb) {
    // The first text equal to name decides. A wrong k or a missing label gives false, the same as
    // a wrong colour, so k must be the feature's place among the options, such as 2 for horns and
    // 3 for tusks.
    for (const ELEMENT* e : h::texts_below(ui_id_indexed("door_feature", (uint32_t)k)))
      if (e->text == name) return h::same_colour(e->text_style.colour, rgb, 1);
    return false;
  }
};

TEST(LookGrids, CellsARowForAWidth) {
  // The count stays at one or more for widths of 30, 0 and -500, and stops at 1000 for 1e30f, a
  // width whose quotient would not fit an int.
  const struct {
    float width;
    int hair, swatches;
  } cases[] = {{300, 3, 8}, {72, 1, 2}, {71, 1, 2}, {30, 1, 1}, {0, 1, 1}, {-500, 1, 1}, {1e30f, 1000, 1000}};
  for (const auto& c : cases) {
    EXPECT_EQ(hair_cells_per_row(c.width), c.hair) << c.width;
    EXPECT_EQ(swatches_per_row(c.width), c.swatches) << c.width;
  }
}

TEST_F(LookEditor, AFifthFeatureIsRefusedAChosenOneAlwaysGoes) {
  look().features = {"horns", "tail", "scales", "fangs"};
  frames(2);
  const ACCESS_ITEM& tail = h::access_named("tail");
  EXPECT_EQ(tail.role, ROLE_SWITCH);
  EXPECT_EQ(tail.description, "On");
  EXPECT_EQ(h::access_named("tusks").description, "Off");
  EXPECT_FALSE(h::access_named("tusks").state & UI_DISABLED) << "it still takes focus and clicks";
  // The colour tells whether a click would change something, not whether the feature is chosen:
  // horns, chosen, have the same colour here that tusks, not chosen, get once tail has gone.
  EXPECT_TRUE(label_in(3, "tusks", 0xA9AE9C)) << "tusks cannot be added";
  EXPECT_TRUE(label_in(2, "horns", 0xE9E5D8)) << "horns are chosen";

  click("tusks");
  EXPECT_EQ(look().features, (std::vector<std::string>{"horns", "tail", "scales", "fangs"}));
  click("tail");
  EXPECT_EQ(look().features, (std::vector<std::string>{"horns", "scales", "fangs"}));
  EXPECT_TRUE(label_in(3, "tusks", 0xE9E5D8)) << "all can be added again";
  // A feature added again goes to the end, not to its place among the options. The order matters
  // because the object sent to the door lists features as chosen.
  click("tusks");
  EXPECT_EQ(look().features, (std::vector<std::string>{"horns", "scales", "fangs", "tusks"}));
}

TEST_F(LookEditor, AFeatureTheWorldSentTwiceGoesOneAtATime) {
  look().features = {"horns", "tail", "horns"};
  frames(2);
  click("horns");
  // The click takes the later "horns", at index 2. Removing the first would leave tail before
  // horns, and removing both would leave just tail.
  EXPECT_EQ(look().features, (std::vector<std::string>{"horns", "tail"}));
}

TEST_F(LookEditor, OneOptionListIsOpenAtATime) {
  frames(2);
  // A select button's name is its label joined to the shown option, so it changes with the choice
  // and later lookups need the new name.
  EXPECT_EQ(h::access_named("Face: Oval").role, ROLE_BUTTON);
  click("Face: Oval");
  EXPECT_TRUE(list_open("Face"));
  EXPECT_TRUE(h::access_named("Face: Oval").state & UI_CHOSEN) << "marked while open";
  click("Marks: None");
  EXPECT_FALSE(list_open("Face"));
  EXPECT_TRUE(list_open("Marks"));
  // Picking a row does three things: stores the option's value, "freckles" and not the shown
  // "Freckles", closes the list and renames the button.
  click("Freckles");
  EXPECT_EQ(look().marks, "freckles");
  EXPECT_FALSE(list_open("Marks"));
  EXPECT_EQ(h::access_named("Marks: Freckles").role, ROLE_BUTTON);
  // The select button closes its own list.
  click("Outfit: Knight: plate and steel");
  EXPECT_TRUE(list_open("Outfit"));
  // The second click closes the list without a pick, so the outfit keeps its stored value
  // "Knight", which is shorter than the text on the button.
  click("Outfit: Knight: plate and steel");
  EXPECT_FALSE(list_open("Outfit"));
  EXPECT_EQ(look().outfit, "Knight");
}

// A value of the world's that no option has shows as it is, which is what
// the door sends while the player leaves it: not the first option, which
// it is not. A name-long start of a value past a name's length.
TEST_F(LookEditor, AValueNoOptionHasShowsAsItIsAndIsKept) {
  const std::string long_outfit(100, 'p');
  const struct {
    // The long value is cut to 61 letters plus a three-byte ellipsis, 64 bytes in all.
    std::string value, shown;
  } cases[] = {{"Ranger", "Ranger"}, {long_outfit, std::string(61, 'p') + "\xE2\x80\xA6"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    look().outfit = c.value;
    frames(2);
    const std::string select = "Outfit: " + c.shown;
    EXPECT_EQ(h::access_named(select.c_str()).role, ROLE_BUTTON) << h::speech_of(ui_id("door_outfit"));
    EXPECT_EQ(h::access_named("Outfit: Knight: plate and steel").role, 0);
    // Draws again to show that drawing alone does not write an option's value over the unknown
    // one.
    frames(2);
    EXPECT_EQ(look().outfit, c.value);
    // The rows are the name indexed from 1; index 0 is the button itself.
    click(select.c_str());
    EXPECT_TRUE(h::shown(ui_id_indexed("door_outfit", 4)));
    EXPECT_FALSE(h::shown(ui_id_indexed("door_outfit", 5)));
    // No row may be marked chosen, since the held value matches none of them. The value gets no
    // row of its own either: the list ends at row 4.
    for (uint32_t row = 1; row <= 4; row++)
      EXPECT_FALSE(h::access_with_id(ui_id_indexed("door_outfit", row)).state & UI_CHOSEN) << "row " << row;
    // The pick also closes the list, which the next case needs: its click on the button must open
    // the list, not close it.
    h::click(ui_id_indexed("door_outfit", 3));
    frames(3);
    EXPECT_EQ(look().outfit, "Rogue");
    EXPECT_EQ(h::access_named("Outfit: Rogue: hood and leathers").role, ROLE_BUTTON);
  }
}

TEST_F(LookEditor, GridsFillTheirRowsForTheWidth) {
  // Options width 300 beside the 200-unit panel.
  width = 300 + 200 + 20 + 28;
  set_default_looks();  // ten skin tones, eight hair styles
  frames(3);
  // Cells in one row share a top edge, so comparing y finds where a row breaks: ten swatches fall
  // as 8 and 2, eight hair styles as 3, 3 and 2.
  auto row_of = [](UI_ID id) { return h::rect(id).y; };
  const UI_ID skin0 = ui_id_indexed("door_skin", 0);
  EXPECT_EQ(row_of(ui_id_indexed("door_skin", 7)), row_of(skin0));
  EXPECT_GT(row_of(ui_id_indexed("door_skin", 8)), row_of(skin0)) << "eight swatches a row";
  const UI_ID hair0 = ui_id_indexed("door_hair", 0);
  EXPECT_EQ(row_of(ui_id_indexed("door_hair", 2)), row_of(hair0));
  EXPECT_GT(row_of(ui_id_indexed("door_hair", 3)), row_of(hair0)) << "three hair styles a row";
  // Cell 6 starts the last row, which holds two cells. They must not stretch to fill the space of
  // three.
  EXPECT_NEAR(h::rect(ui_id_indexed("door_hair", 6)).w, h::rect(hair0).w, 4) << "the short last row keeps the width";
}

TEST_F(LookEditor, SlidersStoreHundredthsAndTheSizeLineFollows) {
  people = "nobody";
  frames(2);
  EXPECT_EQ(h::access_named("Height").role, ROLE_SLIDER);
  EXPECT_EQ(h::access_named("Height").description, "50");
  EXPECT_TRUE(h::heard_anywhere("175 cm, 80 kg. Smaller is harder to hit but has less health; bigger is the reverse."));
  // Set past the slider, to a value that is not a whole hundredth, so that rounding by the draw
  // would show. It is told as 33 but stays 0.333.
  look().sizes[1] = 0.333f;
  ui_focus_id(ui_id_indexed("door_size", 0));
  // One press moves the focused slider from 0.50 to 0.55, five of the steps its range is told in.
  h::key(UI_KEY_RIGHT);
  frames(3);
  EXPECT_FLOAT_EQ(look().sizes[0], 0.55f);
  EXPECT_EQ(h::access_named("Height").description, "55");
  EXPECT_FLOAT_EQ(look().sizes[1], 0.333f) << "a slider not moved is not rounded";
  EXPECT_EQ(h::access_named("Muscle").description, "33");
  // Told as the percentage it shows, within 0 to 100 by hundredths.
  const ACCESS_ITEM& muscle = h::access_named("Muscle");
  ASSERT_TRUE(muscle.ranged);
  EXPECT_EQ(muscle.range.minimum, 0);
  EXPECT_EQ(muscle.range.maximum, 100);
  EXPECT_EQ(muscle.range.current, 33);
  EXPECT_EQ(muscle.range.step, 1);

  const struct {
    const char* people;
    float height, muscle;
    const char* line;
  } cases[] = {{"nobody", 0.5f, 0.5f, "175 cm, 80 kg."},
               {"mossfolk", 1, 1, "240 cm, 260 kg."},
               {"mossfolk", 0, 0, "170 cm, 90 kg."},
               {"humans", 0.5f, 0.5f, "175 cm, 80 kg."},
               {"humans", 1.25f, 1.25f, "213 cm, 115 kg."}};
  // Mossfolk at 0 and 1 give 170 cm, 90 kg and 240 cm, 260 kg, while "nobody" reads the same as
  // humans at the middle. Just the first sentence of the line is compared.
  for (const auto& c : cases) {
    people = c.people;
    look().sizes[0] = c.height, look().sizes[1] = c.muscle;
    frames(2);
    EXPECT_TRUE(h::heard_anywhere(c.line)) << c.people << " " << c.height;
  }
}

TEST_F(LookEditor, SwatchesHairStylesAndTheTurnButtons) {
  frames(2);
  EXPECT_EQ(h::access_named("Skin tone Bronze").role, ROLE_BUTTON);
  EXPECT_TRUE(h::access_named("Skin tone Bronze").state & UI_CHOSEN) << "the second colour is the default";
  // A negative index means that no item has the name.
  EXPECT_LT(h::access_index("Skin tone #5a3a20"), 0) << "a pair of one is skipped";
  EXPECT_LT(h::access_index("Skin tone none"), 0);
  click("Skin tone Moss");
  EXPECT_EQ(look().skin, "#304830");
  EXPECT_TRUE(h::access_named("Highlights none").state & UI_CHOSEN);
  click("Highlights Straw");
  EXPECT_EQ(look().highlights, "#d0a040");
  click("Highlights none");
  EXPECT_EQ(look().highlights, "");
  EXPECT_EQ(h::access_named("Hair style").role, ROLE_LIST);
  EXPECT_TRUE(h::access_named("Short").state & UI_CHOSEN);
  click("Crown of Moss");
  EXPECT_EQ(look().hair_style, "moss_crown");
  EXPECT_EQ(h::access_named("Bun").role, ROLE_BUTTON);

  EXPECT_EQ(h::access_named("Preview of your character").role, ROLE_PICTURE);
  click("<");
  // The facing counts up on "<" and wraps below zero: from 0 it goes to 1, then two presses of ">"
  // give 0 and 7.
  EXPECT_EQ(look_facing(), 1);
  click(">");
  click(">");
  EXPECT_EQ(look_facing(), 7);
}

TEST_F(LookEditor, NarrowViewsStackThePreviewAndListOneFeatureARow) {
  delete ui;
  // TearDown deletes whatever ui points to, so a harness deleted inside a test must be replaced at
  // once.
  ui = new h::UI_HARNESS(500, 2400);
  width = 472;
  frames(3);
  const h::RECT panel = h::access_rect("Preview of your character");
  EXPECT_NEAR(panel.w, 160, 0.5f);
  // Compared with the preview's bottom edge, not its top, so options drawn beside it would fail.
  EXPECT_GT(h::rect(ui_id_indexed("door_skin", 0)).y, panel.y + panel.h) << "the options under the preview";
  EXPECT_GT(h::rect(ui_id_indexed("door_feature", 1)).y, h::rect(ui_id_indexed("door_feature", 0)).y);
  width = 700;
  delete ui;
  ui = new h::UI_HARNESS(1280, 2400);
  frames(3);
  EXPECT_NEAR(h::access_rect("Preview of your character").w, 200, 0.5f);
  EXPECT_EQ(h::rect(ui_id_indexed("door_feature", 1)).y, h::rect(ui_id_indexed("door_feature", 0)).y);
}

}  // namespace
