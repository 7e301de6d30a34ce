// The character sheet's blocks through the real toolkit, read back from the
// accessibility list and the laid-out tree: what each names and shows, the
// gain chip's marks, stat rows whose parts click only when asked for, the
// tile grid and its marks, where a tile's menu opens, the slot buttons'
// looks and the rename box.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../ui/ui_harness.h"
#include "menus/bag_blocks.h"
#include "menus/hire_blocks.h"
#include "menus/sheet_blocks.h"
#include "ui/chrome.h"
#include "ui/font_pack.h"
#include "ui/lists.h"
#include "ui/widget_look.h"
#include "ui/widgets.h"

namespace {

using namespace y3d;
using namespace y3d::harness;

// The width and height given here are the view the tests reason about: the menu test clamps
// against 1280 and 720, and the narrow test passes 500. Fonts are loaded in the constructor
// because later checks measure text and text-sized boxes.
struct BLOCKS : UI_HARNESS {
  explicit BLOCKS(int w = 1280, int h = 720) : UI_HARNESS(w, h) { EXPECT_TRUE(use_built_fonts()); }
  // Tests that loop over a table call this before each case, so hover, editing, clicks and
  // measured sizes from one case do not leak into the next. The metrics are set again straight
  // after the reset, before another frame is drawn.
  void restart() {
    ui_reset_context();
    ui_set_metrics(1, 1, 0, 0, 0, 0);
  }
};

// The blocks inside a back page whose body is `body` units wide, as the
// menu's pages hold them.
void in_page(float body, const std::function<void()>& blocks, float height = 680) {
  // The screen is made 46 wider than the body so that the page body itself comes out at `body`
  // units: a body of 200 needs a screen of 246. The tile grid test depends on this, since its
  // expected cell sizes are worked out from the body width alone.
  screen_open(ui_id("screen"), body + 32 + 14, height);
  pane_open(true, 1.0f);
  back_page_open(ui_id("page"), "Page", ui_id("page_back"));
  // The blocks are declared while screen, pane and page are all open, and the three are then
  // closed in the reverse order. This callback runs once for every frame drawn, so whatever it
  // captures by reference is read afresh each time.
  blocks();
  back_page_close();
  pane_close();
  screen_close(ui_id("screen_close"));
}

// Keeps the order of the elements given and drops those that are not text leaves, so a comparison
// with a list checks wording, number and order of the texts at once.
std::vector<std::string> texts_of(const std::vector<const ELEMENT*>& elements) {
  std::vector<std::string> out;
  for (const ELEMENT* e : elements)
    if (e->kind == 1) out.push_back(e->text);
  return out;
}

// Compares whole texts, not parts of them: looking for ": " does not match a leaf reading "Head:
// ", which the recommendation test makes use of.
bool has_text(const std::string& text) {
  for (const ELEMENT* e : UI_HARNESS::texts())
    if (e->text == text) return true;
  return false;
}

// Whether the accessibility list holds an item of this name and role (a
// text leaf is an item of its own, named by its text).
bool has_item(const char* name, ACCESS_ROLE role) {
  // Name and role must match on the same item. A name alone would prove little, because a block's
  // visible label can be listed under the same name as a text leaf.
  for (int i = 0; i < ui_access_count(); i++)
    if (ui_access_item(i).name == name && ui_access_item(i).role == role) return true;
  return false;
}

// Returns the first match in element order, or null when no text matches, so a test should show
// the text only once if it goes on to check position or colour.
const ELEMENT* text_element(const std::string& text) {
  for (const ELEMENT* e : UI_HARNESS::texts())
    if (e->text == text) return e;
  return nullptr;
}

TEST(SheetBlocks, NamesRolesAndCapitalsOfAsciiLettersOnly) {
  BLOCKS ui;
  // block, the accessible name and role it gives, and the text it shows
  const char* mixed = "Class commands of \xC3\xA9lan";  // é keeps its case
  const struct {
    // Printed when a check fails, since the same mixed-case name is used in every row and would
    // not tell which block went wrong.
    const char* what;
    std::function<void()> declare;
    ACCESS_ROLE role;
    // An empty string means that no visible text is looked for. It does not check that the block
    // shows none.
    std::string shown;
  } cases[] = {
      {"sheet heading", [&] { sheet_heading(mixed); }, ROLE_HEADING, "CLASS COMMANDS OF \xC3\xA9LAN"},
      {"bag group heading", [&] { bag_group_heading(mixed); }, ROLE_HEADING, "CLASS COMMANDS OF \xC3\xA9LAN"},
      {"advice card", [&] { advice_card_open(mixed); advice_card_close(); }, ROLE_HEADING,
       "CLASS COMMANDS OF \xC3\xA9LAN"},
      {"small pill", [&] { small_pill_button(ui_id("pill"), mixed); }, ROLE_BUTTON, "CLASS COMMANDS OF \xC3\xA9LAN"},
      {"hire button", [&] { hire_button(ui_id("hb"), mixed, true); }, ROLE_BUTTON, "CLASS COMMANDS OF \xC3\xA9LAN"},
      {"ability card", [&] { ability_card(mixed, "", "", false); }, ROLE_ITEM, mixed},
      {"stat row", [&] { stat_row(ui_id("row"), mixed, "12", nullptr, false); }, ROLE_ITEM, mixed},
      {"tile", [&] { bag_grid_open(); bag_tile(ui_id("t"), mixed, -1, 0x9EC2FF, 1, false, false, false);
                     bag_group_close(); }, ROLE_BUTTON, ""},
      {"slot button", [&] { slot_button(ui_id("s"), mixed, -1, false, false, false, false); }, ROLE_BUTTON, ""},
      {"fit row", [&] { fit_row(ui_id("f"), -1, mixed, nullptr); }, ROLE_BUTTON, mixed},
      {"hires panel", [&] { hires_panel_open(mixed, nullptr); hires_panel_close("note"); }, ROLE_WINDOW, mixed},
      {"hire card", [&] { hire_card_open(mixed, "level 3", nullptr); hire_card_close(); }, ROLE_ITEM, mixed},
  };
  // The accessible name is expected in the caller's own spelling even where the visible text is in
  // capitals. The accented letter takes two bytes in UTF-8, and both must come through unchanged,
  // so upper-casing may touch only a to z.
  for (const auto& c : cases) {
    ui.restart();
    ui.frames(2, [&] { in_page(500, c.declare); });
    EXPECT_TRUE(has_item(mixed, c.role)) << c.what;
    if (!c.shown.empty()) {
      EXPECT_TRUE(has_text(c.shown)) << c.what;
    }
  }
  // Upper-casing: the hire card's details line and the slot card's label.
  ui.restart();
  // The details line is put in capitals while the status beside it keeps its case, and digits, the
  // comma, the full stops and the percent sign stay as they are. The null item name makes the slot
  // card show "Empty".
  ui.frames(2, [&] {
    in_page(500, [] {
      hire_card_open("Brann", "Level 5 dwarf, guard. Health 90%.", "2 hours left");
      hire_card_close();
      slot_detail_open("Main hand", nullptr, ui_id("off"));
      slot_detail_close();
      ring_column_open("Left hand");
      ring_column_close();
    });
  });
  EXPECT_TRUE(has_text("LEVEL 5 DWARF, GUARD. HEALTH 90%."));
  EXPECT_TRUE(has_text("2 hours left"));
  EXPECT_TRUE(has_text("MAIN HAND"));
  EXPECT_TRUE(has_text("Empty"));
  EXPECT_TRUE(has_text("LEFT HAND"));
}

TEST(SheetBlocks, TheGainChipsMarkAndColour) {
  BLOCKS ui;
  // text given, text shown, its colour
  const struct {
    // Only a minus in first place turns the chip to the down mark and red. "2-" therefore counts
    // as a gain, and so do an empty and a null text, which both leave just the up mark and its
    // space.
    const char* given;
    const char* shown;
    uint32_t colour;
  } cases[] = {
      {"+3", "\xE2\x96\xB4 +3", 0x4FBF8A},
      {"-1", "\xE2\x96\xBE -1", 0xE0645A},
      {"-0.5", "\xE2\x96\xBE -0.5", 0xE0645A},
      {"", "\xE2\x96\xB4 ", 0x4FBF8A},
      {nullptr, "\xE2\x96\xB4 ", 0x4FBF8A},
      {"2-", "\xE2\x96\xB4 2-", 0x4FBF8A},
  };
  for (const auto& c : cases) {
    ui.restart();
    ui.frames(1, [&] { in_page(300, [&] { gain_chip(c.given); }); });
    const ELEMENT* t = text_element(c.shown);
    // Stops the test here when the text is missing, because the lines below read through the
    // pointer.
    ASSERT_NE(t, nullptr) << c.shown;
    EXPECT_TRUE(same_colour(t->text_style.colour, c.colour, 1)) << c.shown;
    // The outline belongs to the chip, which is the parent of the text leaf. It has its own darker
    // shade: red text goes with 0x7A3A3A, green text with 0x2F8E63.
    const ELEMENT* chip = ui_element_at(t->parent);
    EXPECT_TRUE(same_colour(chip->style.border_colour, c.colour == 0xE0645A ? 0x7A3A3A : 0x2F8E63, 1)) << c.shown;
  }
}

TEST(SheetBlocks, StatRowPartsClickOnlyWhenAsked) {
  BLOCKS ui;
  const UI_ID row = ui_id_indexed("attribute", 2);
  // The parts are derived as the toolkit derives every part, in 32 bits.
  const UI_ID plus = (UI_ID)((row ^ 0xC2B2AE35u) * 16777619u), all = (UI_ID)((row ^ 0x27D4EB2Fu) * 16777619u);
  // With the salt itself as the id, the exclusive or gives 0 and the multiplication keeps it 0.
  // The expected 1 shows that this one result is replaced.
  EXPECT_EQ(ui_part_id(0xC2B2AE35u, PART_SALT_A), 1u) << "a part id is never 0";
  // Captured by reference, so changing it later makes the same `declare` draw the row without its
  // parts.
  bool buttons = true;
  auto declare = [&] {
    in_page(500, [&] { stat_row(row, "Strength", "12", " (10 +2)", buttons); });
  };
  ui.frames(2, declare);
  EXPECT_EQ(access_with_id(plus).name, "+");
  EXPECT_EQ(access_with_id(plus).description, "Add a point");
  EXPECT_EQ(access_with_id(all).name, "All");
  EXPECT_EQ(access_with_id(all).description, "Put all your points here");
  EXPECT_TRUE(has_text(" (10 +2)"));
  // A click is queued first and taken up by the frames drawn after it, so the row's answer is read
  // only once they have run.
  click(plus);
  ui.frames(2, declare);
  EXPECT_TRUE(part_clicked_a(row));
  EXPECT_FALSE(part_clicked_b(row));
  click(all);
  ui.frames(2, declare);
  // The earlier click on "+" must be gone by now; a click that lingered would be counted again on
  // a later frame.
  EXPECT_FALSE(part_clicked_a(row));
  EXPECT_TRUE(part_clicked_b(row));
  // Without buttons the parts are not there: a click where "+" stood, or
  // an assistive technology's press of its id, clicks nothing.
  const RECT where = rect(plus);
  // The position of "+" was saved just before this, because the part has no place to look up once
  // it is no longer drawn.
  buttons = false;
  ui.frames(2, declare);
  EXPECT_FALSE(shown(plus));
  EXPECT_FALSE(shown(all));
  click_at(where.cx(), where.cy());
  ui_activate_id(plus);
  ui.frames(2, declare);
  EXPECT_FALSE(part_clicked_a(row));
  EXPECT_FALSE(part_clicked_b(row));
  EXPECT_EQ(access_named("Strength").role, ROLE_ITEM);
}

TEST(SheetBlocks, ADimmedAbilityCardHalvesEveryColour) {
  BLOCKS ui;
  for (bool dimmed : {false, true}) {
    ui.restart();
    ui.frames(1, [&] { in_page(500, [&] { ability_card("Aimed shot", "A careful shot.", "Rangers", dimmed); }); });
    // Dimming leaves the colour values alone and lowers their alpha to 0.5, so each check below
    // compares the same colour under a different alpha.
    const float a = dimmed ? 0.5f : 1;
    const ELEMENT* card = named("Aimed shot");
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(same_colour(card->style.background, 0x0B1F15, a));
    EXPECT_TRUE(same_colour(card->style.border_colour, 0x24402F, a));
    std::vector<const ELEMENT*> texts;
    for (const ELEMENT* e : below(card))
      if (e->kind == 1) texts.push_back(e);
    // The name and description keep their case while the tag is shown in capitals. This must stop
    // the test on a mismatch, as the three texts are then read by index.
    ASSERT_EQ(texts_of(texts), (std::vector<std::string>{"Aimed shot", "A careful shot.", "RANGERS"}));
    EXPECT_TRUE(same_colour(texts[0]->text_style.colour, 0xF6F1E2, a));
    EXPECT_TRUE(same_colour(texts[1]->text_style.colour, 0xA9AE9C, a));
    EXPECT_TRUE(same_colour(texts[2]->text_style.colour, 0x6FCF9C, a));
  }
  // Without a description or tag only the name shows.
  ui.restart();
  // An empty description and a null tag are both treated as absent: neither leaves an empty text
  // leaf behind.
  ui.frames(1, [&] { in_page(500, [&] { ability_card("Volley", "", nullptr, false); }); });
  EXPECT_EQ(texts_of(below(named("Volley"))), (std::vector<std::string>{"Volley"}));
}

TEST(SheetBlocks, TheTileGridFitsColumnsToThePageBody) {
  BLOCKS ui(1280, 1000);  // seven tiles in one column, none scrolled away
  // body width, columns, cell
  const struct {
    // The expected values fit cells of at least 48 with gaps of 6. A body of 200 holds three, as 3
    // * 48 + 2 * 6 = 156 while a fourth would need 210, and each cell grows to (200 - 12) / 3 =
    // 62.67. A body of 480 holds exactly nine. A body of 40 still gets one column, whose cell
    // stays 48 and is wider than the body.
    float body;
    int columns;
    float cell;
  } cases[] = {{200, 3, (200 - 12) / 3.0f}, {90, 1, 90}, {40, 1, 48}, {480, 9, (480 - 48) / 9.0f}};
  for (const auto& c : cases) {
    ui.restart();
    auto declare = [&] {
      in_page(c.body, [&] {
        bag_grid_open();
        for (uint32_t i = 0; i < 7; i++)
          bag_tile(ui_id_indexed("tile", i), "Rope", -1, 0x9EC2FF, 1, false, false, false);
        bag_group_close();
        draw_note("after the grid");
      }, 960);
    };
    ui.frames(2, declare);
    EXPECT_EQ(bag_grid_columns(), c.columns) << c.body;
    // The computed cell is held to a thousandth, while the laid-out rectangles below are allowed a
    // unit or more.
    EXPECT_NEAR(bag_grid_cell(), c.cell, 1e-3) << c.body;
    const RECT first = rect(ui_id_indexed("tile", 0));
    EXPECT_NEAR(first.w, c.cell, 1.0f) << c.body;
    EXPECT_NEAR(first.h, c.cell, 1.0f) << c.body;
    // Tile i stands in row i / columns, column i % columns.
    for (uint32_t i = 1; i < 7; i++) {
      const RECT r = rect(ui_id_indexed("tile", i));
      // With three columns, tile 6 falls in row 2, column 0, so it should stand 2 * (62.67 + 6) =
      // 137.3 below the first tile and at the same x.
      const int row = (int)i / c.columns, column = (int)i % c.columns;
      EXPECT_NEAR(r.x, first.x + (float)column * (c.cell + 6), 1.5f) << c.body << " tile " << i;
      EXPECT_NEAR(r.y, first.y + (float)row * (c.cell + 6), 1.5f) << c.body << " tile " << i;
    }
    // The last, partly filled row was closed: what follows is under it.
    const RECT last = rect(ui_id_indexed("tile", 6));
    const ELEMENT* note = text_element("after the grid");
    ASSERT_NE(note, nullptr);
    // The note must start at least 14 under the last tile, less 1 of tolerance. If the last row
    // were left open, the note could land beside the tiles instead.
    EXPECT_GE(note->y, last.y + last.h + 14 - 1) << c.body;
  }
}

TEST(SheetBlocks, TileMarks) {
  BLOCKS ui;
  // count, upgrade, kept, junk; then the texts inside the tile
  const struct {
    // A number appears only for counts above 1, so 0 and 1 both show none. When several marks
    // show, their order is count, upgrade, kept. Junk adds no text and shows only in the alpha.
    int count;
    bool upgrade, kept, junk;
    std::vector<std::string> marks;
  } cases[] = {
      {1, false, false, false, {}},
      {4, false, false, false, {"4"}},
      {1, true, true, false, {"\xE2\x96\xB4", "\xE2\x98\x85"}},
      {12, true, false, true, {"12", "\xE2\x96\xB4"}},
      {0, false, true, false, {"\xE2\x98\x85"}},
  };
  const UI_ID id = ui_id("tile");
  for (const auto& c : cases) {
    ui.restart();
    ui.frames(2, [&] {
      in_page(300, [&] {
        bag_grid_open();
        bag_tile(id, "Trout", image_index("remove"), 0xFF8F6B, c.count, c.upgrade, c.kept, c.junk);
        bag_group_close();
      });
    });
    EXPECT_EQ(texts_of(below(element(id))), c.marks) << c.count;
    const ELEMENT* tile = element(id);
    // Junk fades the tile to 0.8, and the icon's tint has to fade with the two ends of the
    // background gradient.
    const float alpha = c.junk ? 0.8f : 1;
    EXPECT_TRUE(same_colour(tile->style.background, 0x0D2419, alpha));
    EXPECT_TRUE(same_colour(tile->style.background_bottom, 0x06120C, alpha));
    // The icon is tinted with the accent at the tile's alpha.
    bool tinted = false;
    // The search covers everything below the tile and needs one element with both an image and the
    // right tint, so it does not depend on how deeply the icon is nested.
    for (const ELEMENT* e : below(tile)) tinted |= e->style.image >= 0 && same_colour(e->style.image_tint, 0xFF8F6B, alpha);
    EXPECT_TRUE(tinted) << c.count;
    if (c.count > 1) {
      // Bottom-right, 3 in from the right and 2 up.
      const ELEMENT* n = text_element(std::to_string(c.count));
      const RECT r = rect(id);
      EXPECT_NEAR(n->x + n->w, r.x + r.w - 3, 1.0f);
      EXPECT_NEAR(n->y + n->h, r.y + r.h - 2, 1.0f);
    }
  }
  // A hovered tile is outlined 2 wide in its accent.
  move(rect(id).cx(), rect(id).cy());
  ui.frames(2, [&] {
    in_page(300, [&] {
      bag_grid_open();
      bag_tile(id, "Trout", -1, 0xFF8F6B, 1, false, false, false);
      bag_group_close();
    });
  });
  EXPECT_TRUE(same_colour(element(id)->style.border_colour, 0xFF8F6B, 1));
  EXPECT_EQ(element(id)->style.border_width, 2);
}

TEST(SheetBlocks, ATilesMenuOpensBelowOrAboveIt) {
  BLOCKS ui(1280, 720);
  const UI_ID menu = ui_id("bag_menu"), anchor = ui_id("anchor");
  // where the anchor floats (top-left, units), and where the menu goes
  const struct {
    float x, y;
    bool above;
  } cases[] = {{600, 100, false}, {600, 650, true}, {4, 300, false}, {1250, 300, false}};
  for (const auto& c : cases) {
    ui.restart();
    // Gets one entry per frame with what bag_menu_open returned. The pills and bag_menu_close are
    // reached only on true, so a menu that did not open is not closed either.
    std::vector<bool> opened;
    auto declare = [&] {
      // The anchor is a plain 50 by 50 button floated at the case's position, standing in for a
      // tile so that the menu can be tried near each edge without laying out a grid.
      STYLE a = box(size_fixed(50), size_fixed(50));
      float_in_view(a, 0, 0, 1);
      a.offset_x = c.x;
      a.offset_y = c.y;
      a.role = ROLE_BUTTON;
      a.name = "Anchor";
      ui_open(anchor, &a);
      ui_close();
      const bool open = bag_menu_open(menu, anchor, "Trout", "Fresh from the river.");
      opened.push_back(open);
      if (open) {
        small_pill_button(ui_id("bag_look"), "Look");
        small_pill_button(ui_id("bag_drop"), "Drop");
        bag_menu_close();
      }
    };
    // The first frame: no anchor yet, so no menu.
    ui.frame(declare);
    // The menu is placed from the anchor's rectangle, and after the restart no earlier frame has
    // given one.
    EXPECT_FALSE(opened.back());
    EXPECT_FALSE(shown(menu));
    // The second: placed under the anchor with the assumed half width 120.
    ui.frame(declare);
    EXPECT_TRUE(opened.back());
    const RECT at = rect(anchor), first = rect(menu);
    // Half of the largest width, 240, is assumed at first. The anchor at x 600 has its centre at
    // 625, which puts the menu at 505. The one at x 4 would give 29 - 120 = -91 and is held at
    // 15.5. On the right, the limit is 1280 - 15.5 - 240 = 1024.5.
    const float expected_x = std::max(std::min(at.cx() - 120, 1280 - 15.5f - 240), 15.5f);
    EXPECT_NEAR(first.x, expected_x, 1.0f) << c.x;
    // (kept inside the view by the toolkit while its height is unknown)
    EXPECT_NEAR(first.y, std::min(at.y + at.h + 6, 720 - first.h), 1.0f) << c.x;
    // From then on its own size places it.
    ui.frames(2, declare);
    // Read again after two more frames, as the menu is now placed by its measured size, which may
    // be less than the width assumed before.
    const RECT m = rect(menu);
    EXPECT_GE(m.w, 160);
    EXPECT_LE(m.w, 240);
    // An anchor at y 650 ends at 700, so a menu below it would start at 706 with only 14 left of
    // the 720. It goes above instead, with its bottom edge 6 over the anchor.
    if (c.above)
      EXPECT_NEAR(m.y + m.h, at.y - 6, 1.0f) << c.y;
    else
      EXPECT_NEAR(m.y, at.y + at.h + 6, 1.0f) << c.y;
    // The same clamping as for the first placement, now with the real width. A menu 160 wide under
    // the centre 625 would start at 545.
    const float centred = std::max(std::min(at.cx() - m.w / 2, 1280 - 15.5f - m.w), 15.5f);
    EXPECT_NEAR(m.x, centred, 1.0f) << c.x;
    EXPECT_TRUE(has_item("Trout", ROLE_WINDOW));
    EXPECT_TRUE(has_text("Fresh from the river."));
    EXPECT_GE(access_index("Look"), 0);
  }
}

TEST(SheetBlocks, SlotButtonsLooks) {
  BLOCKS ui;
  const UI_ID id = ui_id("slot");
  const int icon = image_index("slot_ring");
  // The search below compares image indexes, and a negative index would match elements that have
  // no image, letting the test pass without an icon.
  ASSERT_GE(icon, 0);
  // filled, chosen, recommended, compact; then side, ground, outline colour, alpha and width, icon tint
  const struct {
    // Each input drives its own part of the look: `filled` sets the ground and the icon tint,
    // `compact` the side, and `chosen` the outline, where it takes precedence over the colour from
    // `filled`. The last row shows that an empty slot keeps its empty ground and tint even when
    // chosen.
    bool filled, chosen, recommended, compact;
    float side;
    uint32_t ground;
    float ground_alpha;
    uint32_t line;
    float line_alpha, line_width;
    uint32_t tint;
  } cases[] = {
      {false, false, false, false, 44, 0x06120C, 0.6f, 0x2F6A4C, 0.6f, 1, 0xA9AE9C},
      {true, false, false, false, 44, 0x143424, 0.7f, 0x2F8E63, 1, 1, 0x6FCF9C},
      {true, true, false, true, 34, 0x143424, 0.7f, 0x6FCF9C, 1, 2, 0x6FCF9C},
      {false, true, true, true, 34, 0x06120C, 0.6f, 0x6FCF9C, 1, 2, 0xA9AE9C},
  };
  for (const auto& c : cases) {
    ui.restart();
    ui.frames(2, [&] { in_page(500, [&] { slot_button(id, "Ring", icon, c.filled, c.chosen, c.recommended, c.compact); }); });
    const ELEMENT* e = element(id);
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(e->w, c.side, 0.5f);
    EXPECT_NEAR(e->h, c.side, 0.5f);
    EXPECT_TRUE(same_colour(e->style.background, c.ground, c.ground_alpha));
    EXPECT_TRUE(same_colour(e->style.border_colour, c.line, c.line_alpha));
    EXPECT_EQ(e->style.border_width, c.line_width);
    bool tinted = false;
    // One element has to meet all three conditions: the right image, the right tint and a width of
    // 20 when compact or 26 otherwise.
    for (const ELEMENT* x : below(e))
      tinted |= x->style.image == icon && same_colour(x->style.image_tint, c.tint, 1) &&
                std::fabs(x->w - (c.compact ? 20 : 26)) < 0.5f;
    EXPECT_TRUE(tinted);
    // The up mark is the only text a slot button may show; its name goes to the accessibility list
    // alone.
    EXPECT_EQ(texts_of(below(e)), c.recommended ? std::vector<std::string>{"\xE2\x96\xB4"} : std::vector<std::string>{});
    // The choice must also reach the accessibility state, since colour and outline width say
    // nothing to a screen reader.
    EXPECT_EQ((access_named("Ring").state & UI_CHOSEN) != 0, c.chosen);
  }
}

TEST(SheetBlocks, TheSlotCardAndWhatFits) {
  BLOCKS ui;
  const UI_ID off = ui_id("place_off");
  ui.frames(2, [&] {
    in_page(500, [&] {
      // The three rows cover a gain, none and a loss. A null gain leaves out the chip altogether,
      // unlike gain_chip itself, which draws a bare up mark for null.
      slot_detail_open("Head", "Leather cap", off);
      fit_row(ui_id("fit_a"), image_index("slot_head"), "Iron helm", "+2");
      fit_row(ui_id("fit_b"), -1, "Straw hat", nullptr);
      fit_row(ui_id("fit_c"), -1, "Cracked helm", "-2");
      slot_detail_close();
    });
  });
  EXPECT_EQ(access_with_id(off).name, "Unequip");
  EXPECT_TRUE(has_text("Leather cap"));
  EXPECT_FALSE(has_text("Empty"));
  EXPECT_EQ(texts_of(below(element(ui_id("fit_a")))), (std::vector<std::string>{"Iron helm", "\xE2\x96\xB4 +2"}));
  EXPECT_EQ(texts_of(below(element(ui_id("fit_b")))), (std::vector<std::string>{"Straw hat"}));
  EXPECT_EQ(texts_of(below(element(ui_id("fit_c")))), (std::vector<std::string>{"Cracked helm", "\xE2\x96\xBE -2"}));
  // The fitting things stand under the slot's row, not beside it.
  EXPECT_GT(rect(ui_id("fit_a")).y, rect(off).y + rect(off).h - 1);
}

TEST(SheetBlocks, RecommendationRows) {
  BLOCKS ui;
  ui.frames(2, [&] {
    in_page(600, [&] {
      advice_card_open("Recommended gear");
      // An empty and a null slot name must behave alike, and so the second and third rows use one
      // each. The third also has no gain.
      advice_row(ui_id_indexed("advice", 0), "Head", "Iron helm instead of Leather cap", "+3");
      advice_row(ui_id_indexed("advice", 1), "", "Wool cloak (empty slot)", "-1");
      advice_row(ui_id_indexed("advice", 2), nullptr, "Straw hat (empty slot)", nullptr);
      advice_card_close();
    });
  });
  EXPECT_TRUE(has_text("RECOMMENDED GEAR"));
  EXPECT_TRUE(has_text("Head: "));
  EXPECT_FALSE(has_text(": ")) << "no slot name, no colon";
  EXPECT_TRUE(has_text("\xE2\x96\xB4 +3"));
  EXPECT_TRUE(has_text("\xE2\x96\xBE -1"));
  // Each row's Equip pill carries the row's id.
  for (uint32_t i = 0; i < 3; i++) {
    const ACCESS_ITEM& pill = access_with_id(ui_id_indexed("advice", i));
    EXPECT_EQ(pill.name, "Equip") << i;
    EXPECT_EQ(pill.role, ROLE_BUTTON) << i;
  }
  // The id belongs to the pill alone and not to the whole row, so the pill's element holds just
  // its label and the advice text lies outside it.
  EXPECT_EQ(texts_of(below(element(ui_id_indexed("advice", 0)))), (std::vector<std::string>{"EQUIP"}));
}

TEST(SheetBlocks, TheDollsBandsStackWhenTheyDoNotFit) {
  BLOCKS ui;
  // body width; whether the two hands stand side by side
  for (const auto& c : std::vector<std::pair<float, bool>>{{700, true}, {380, false}}) {
    ui.restart();
    ui.frames(2, [&] {
      in_page(c.first, [&] {
        doll_open();
        doll_band_open(18, 390);
        // Ring ids run on across both hands: the left has 1 to 5 and the right 6 to 10. Ids 1 and
        // 6 are therefore the first button of each hand, which the checks below compare.
        for (int hand = 0; hand < 2; hand++) {
          ring_column_open(hand ? "Right hand" : "Left hand");
          for (uint32_t i = 0; i < 5; i++)
            slot_button(ui_id_indexed("place_ring", (uint32_t)hand * 5 + i + 1), "Ring", -1, false, false, false, true);
          ring_column_close();
        }
        doll_band_close();
        doll_close();
      });
    });
    const RECT left = rect(ui_id_indexed("place_ring", 1)), right = rect(ui_id_indexed("place_ring", 6));
    if (c.second) {
      EXPECT_NEAR(left.y, right.y, 0.5f);
      // Five compact buttons of 34 take 170 before any gaps, so the right hand has to start beyond
      // the whole left row.
      EXPECT_GT(right.x, left.x + 5 * 34);
    } else {
      // When stacked, the right hand starts more than one button height lower and lines up with
      // the left hand's edge.
      EXPECT_GT(right.y, left.y + 34);
      EXPECT_NEAR(left.x, right.x, 0.5f);
    }
  }
}

TEST(SheetBlocks, TheFigureScalesWithTheDollAndNeverBelowNothing) {
  BLOCKS ui;
  const int figure = image_index("figure_1");
  ASSERT_GE(figure, 0);
  // body width, the figure's width and height
  const struct {
    // Width and height shrink by the same factor: at 205 both are halved, 85 of 170 and 145 of
    // 290. At 460 and 600 the figure stays at full size. At 100 it stops at 0 by 0 instead of
    // turning negative.
    float body, w, h;
  } cases[] = {{600, 170, 290}, {460, 170, 290}, {205, 85, 145}, {100, 0, 0}};
  for (const auto& c : cases) {
    ui.restart();
    ui.frames(2, [&] { in_page(c.body, [&] { doll_open(); doll_figure(figure); doll_close(); }); });
    const ELEMENT* image = nullptr;
    for (int i = 0; i < ui_element_count(); i++)
      if (ui_element_at(i)->style.image == figure) image = ui_element_at(i);
    // The image must exist even in the 0 by 0 case; it is shrunk to nothing rather than left out.
    ASSERT_NE(image, nullptr) << c.body;
    EXPECT_NEAR(image->w, c.w, 1.0f) << c.body;
    EXPECT_NEAR(image->h, c.h, 1.0f) << c.body;
    const ELEMENT* holder = ui_element_at(image->parent);
    EXPECT_EQ(holder->style.role, ROLE_PICTURE);
    // The holder keeps its height of 294 at every body width, so what stands below the figure does
    // not move up as it shrinks.
    EXPECT_NEAR(holder->h, 294, 0.5f);
  }
}

TEST(SheetBlocks, TheRenameBoxCountsCharactersAndShowsItsPlaceholder) {
  BLOCKS ui;
  // The shown text has an id of its own, mixed from the box's id. It is checked for presence
  // below, and its left edge is the origin for placing the caret by click.
  const UI_ID id = ui_id_indexed("hire_new_name", 0), part = ui_id_mix(id, 1);
  std::string text;
  int submitted = 0;
  // Adds 1 for each frame in which the box reports Enter, so a report repeated over several frames
  // would show up as a count above 1.
  auto declare = [&] { in_page(500, [&] { submitted += hire_name_field(id, text, "New name", 24); }); };
  ui.frames(2, declare);
  EXPECT_EQ(texts_of(below(element(id))), (std::vector<std::string>{"New name"}));
  EXPECT_TRUE(same_colour(text_element("New name")->text_style.colour, 0xA9AE9C, 0.7f));
  EXPECT_FALSE(shown(part)) << "no caret and no text part while empty and idle";
  EXPECT_EQ(access_with_id(id).role, ROLE_TEXT_BOX);
  EXPECT_NEAR(rect(id).w, 170, 0.5f);

  // 24 two-byte letters (48 bytes) fit; the 25th is refused.
  click(id);
  ui.frames(2, declare);
  ASSERT_TRUE(ui_editing(id));
  std::string letters;
  for (int i = 0; i < 25; i++) letters += "\xC3\xA5";
  type(letters.c_str());
  ui.frames(2, declare);
  // The limit of 24 counts characters, not bytes: 24 letters of two bytes make 48. A byte limit
  // would have stopped after 12 letters.
  EXPECT_EQ(text, letters.substr(0, 48));
  EXPECT_EQ(edit_echo().id, id);
  EXPECT_EQ(edit_echo().text, text);
  // Enter reports once and the text is still the caller's.
  key(UI_KEY_ENTER);
  ui.frames(2, declare);
  EXPECT_EQ(submitted, 1);
  EXPECT_EQ(access_with_id(id).description, text);

  // A click between two letters puts the caret on their boundary, never
  // inside one.
  text = "\xC3\xA5\xC3\xA5\xC3\xA5";
  ui.frames(2, declare);
  const float one = measure_text(font_index("body"), "\xC3\xA5", 14);
  // The click lands 1.4 letters in. The nearest boundary is the one after the first letter, which
  // is byte 2, as the boundaries lie at bytes 0, 2, 4 and 6. Rounding in bytes instead could give
  // 3, in the middle of the second letter.
  click_at(rect(part).x + one * 1.4f, rect(id).cy());
  ui.frames(2, declare);
  ASSERT_TRUE(ui_editing(id));
  EXPECT_EQ(ui_caret(id, text), 2u);
}

TEST(SheetBlocks, NarrowViewsNarrowTheRenameBoxAndStackACardsHead) {
  BLOCKS ui(500, 700);
  std::string text;
  ui.frames(2, [&] {
    in_page(300, [&] {
      hire_card_open("Brann", "Level 5 dwarf.", "2 hours left");
      hire_name_field(ui_id("name"), text, "New name", 24);
      hire_card_close();
    });
  });
  // The box is 100 wide here, against 170 in the view 1280 wide.
  EXPECT_NEAR(rect(ui_id("name")).w, 100, 0.5f);
  const ELEMENT* name = text_element("Brann");
  const ELEMENT* status = text_element("2 hours left");
  ASSERT_TRUE(name && status);
  // The status has to start under the bottom of the name, which shows that the two are stacked and
  // not merely uneven on one line.
  EXPECT_GT(status->y, name->y + name->h);
}

}  // namespace
