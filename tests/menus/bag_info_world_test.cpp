// A thing whose info the world sends long (64 KiB, 5 MiB of words), chosen
// in the bag with the keys, against the same thing with an info of 8
// bytes: its menu lays out and draws about what the short one's does, a
// view's worth of the info at most; it stays within the view with its
// title, the start of its info ending in "…" and every button in sight,
// placed within it as the short one's are; and once Escape closes it the
// toolkit keeps no more than after the short one's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../play/keys_world.h"
#include "../support/text_work.h"
#include "session/sheet.h"
#include "ui/draw_list.h"
#include "ui/font_pack.h"

namespace y3d::test {
namespace {

namespace h = harness;

// The first thing in the bag: the one whose info the world makes long.
constexpr uint32_t HELM = 5;
constexpr const char* INFO_START = "Iron bands riveted over a padded cap";
const char* const BUTTONS[] = {"bag_equip", "bag_look", "bag_drop", "bag_junk", "bag_discard"};

// The menu as it showed: its work, where its title and info began within
// it, what was heard, and what the toolkit kept once it closed (what its
// layout holds, and the draw list's vertices as the harness reads them).
struct MENU_SEEN {
  TEXT_WORK work;
  float title_y = -1, info_x = -1, info_y = -1;
  size_t heard = 0;
  size_t kept = 0;
};

bool within(const h::RECT& inner, const h::RECT& outer) {
  return inner.x >= outer.x - 1 && inner.y >= outer.y - 1 && inner.x + inner.w <= outer.x + outer.w + 1 &&
         inner.y + inner.h <= outer.y + outer.h + 1;
}

class BagInfo : public KEYS_WORLD_TEST {
 protected:
  // Whether a letter was drawn with its box's centre in the rectangle
  // (pixels): the box holds the letter's ink and a margin around it.
  bool letter_drawn_in(const h::RECT& r) const {
    for (size_t i = 0; i + 5 < ui->vertices.size(); i += 6) {
      // A letter's six vertices follow one another.
      while (i + 5 < ui->vertices.size() && ui->vertices[i].place[2] != FLAT_LETTER) i++;
      if (i + 5 >= ui->vertices.size()) break;
      float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
      for (size_t k = i; k < i + 6; k++) {
        // From the clip space of the draw list, y up.
        const float x = (ui->vertices[k].place[0] + 1) * (float)ui->width / 2;
        const float y = (1 - ui->vertices[k].place[1]) * (float)ui->height / 2;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
      const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
      if (cx >= r.x && cx <= r.x + r.w && cy >= r.y && cy <= r.y + r.h) return true;
    }
    return false;
  }
  // Logged in at a world whose helm has an info of n bytes, the Items page
  // chosen in the game menu with the keys, Tab to the helm's tile and
  // Return; what its menu showed, checked on the way, and what was kept
  // once Escape closed it.
  MENU_SEEN open_the_helm(size_t n) {
    MENU_SEEN seen;
    end_session("");
    reader = READER();
    received.clear();
    EXPECT_TRUE(log_in_by_keys("far=none&info=" + std::to_string(n))) << status_sentence();
    EXPECT_TRUE(choose_menu_line(0)) << "the game menu's Items";
    const UI_ID tile = ui_id_indexed("bag_thing", HELM);
    EXPECT_TRUE(until([n, tile] {
      const std::vector<INVENTORY_ITEM>& bag = player_sheet().inventory;
      return bag.size() > HELM && bag[HELM].info.size() + 1 >= n && h::shown(tile);
    })) << "the world's sheet";
    if (::testing::Test::HasFailure()) return seen;
    for (int i = 0; i < 40 && ui_focused_id() != tile; i++) press(sdl3::SDLK_TAB);
    EXPECT_EQ(ui_focused_id(), tile) << "Tab reaches the helm";
    press(sdl3::SDLK_RETURN);
    frames(2);
    seen.work = text_work(ui->vertices);

    const ELEMENT* menu = h::element(ui_id("bag_menu"));
    if (!menu) {
      ADD_FAILURE() << "the helm's menu did not open";
      return seen;
    }
    const h::RECT box = h::rect(ui_id("bag_menu"));
    const float s = ui_scale();
    const h::RECT view{15.5f * s, 15.5f * s, (float)ui->width - 31 * s, (float)ui->height - 31 * s};
    EXPECT_TRUE(within(box, view)) << "the menu at " << box.x << "," << box.y << " " << box.w << "x" << box.h
                                   << " leaves the view";
    for (const char* button : BUTTONS) {
      const h::RECT r = h::rect(ui_id(button));
      EXPECT_TRUE(h::shown(ui_id(button)) && within(r, box) && within(r, view))
          << button << " at " << r.x << "," << r.y << " is out of sight";
    }
    std::vector<const ELEMENT*> texts = h::texts_below(ui_id("bag_menu"));
    if (texts.size() < 2 || texts[0]->text != "Iron helm" || texts[1]->lines.empty()) {
      ADD_FAILURE() << "no title and info";
      return seen;
    }
    const ELEMENT& title = *texts[0];
    const ELEMENT& info = *texts[1];
    EXPECT_TRUE(within(h::RECT{title.x, title.y, title.w, title.h}, box)) << "the title";
    seen.title_y = title.y - box.y;
    seen.info_x = info.x - box.x;
    seen.info_y = info.y - box.y;
    // The info's lines show whole in its box, and when it goes on past
    // them the last ends in "…", drawn at its end within the box.
    const ELEMENT& holder = *ui_element_at(info.parent);
    const h::RECT info_box{holder.x, holder.y, holder.w, holder.h};
    const TEXT_STYLE& look = info.text_style;
    const float step = font_line_height(look.font, look.size) + look.line_gap;
    const TEXT_LINE& last = info.lines.back();
    const h::RECT last_row{info.x, info.y + (float)(info.lines.size() - 1) * step, last.width, step};
    EXPECT_TRUE(within(last_row, info_box)) << "the info's last line is cut by its box";
    const bool goes_on = last.start + last.length < info.text.size();
    EXPECT_EQ(goes_on, n > 1024) << "the info ends where it can show no more";
    if (goes_on) {
      const float mark = measure_text_n(look.font, "\xE2\x80\xA6", 3, look.size, look.letter_spacing);
      EXPECT_NEAR(last.width - measure_text_n(look.font, info.text.data() + last.start, last.length, look.size,
                                               look.letter_spacing),
                  mark, 0.01f)
          << "the last line leaves room for its \xE2\x80\xA6";
      EXPECT_TRUE(letter_drawn_in(h::RECT{last_row.x + last.width - mark, last_row.y, mark, step}))
          << "no \xE2\x80\xA6 drawn after the last line";
    }
    EXPECT_TRUE(h::heard_anywhere(INFO_START) || n < 64) << "the info's start is heard";
    for (int i = 0; i < ui_access_count(); i++)
      seen.heard += ui_access_item(i).name.size() + ui_access_item(i).text.size();

    press(sdl3::SDLK_ESCAPE);
    EXPECT_TRUE(until([] { return !h::shown(ui_id("bag_menu")) && menu_is_open(); })) << "Escape closes the menu";
    frames(3);
    seen.kept = ui_held_bytes() + draw_vertices().capacity() * sizeof(FLAT_VERTEX);
    return seen;
  }
};

TEST_F(BagInfo, ALongInfoCostsWhatItsMenuShows) {
  const MENU_SEEN short_info = open_the_helm(8);
  ASSERT_FALSE(HasFailure()) << "with an info of 8 bytes";
  for (size_t n : {(size_t)64 << 10, (size_t)5 << 20}) {
    SCOPED_TRACE(std::to_string(n) + " bytes of info");
    const MENU_SEEN long_info = open_the_helm(n);
    // The view's worth of the info at most: 45 lines of 40 letters.
    EXPECT_LE(long_info.work.laid_out, short_info.work.laid_out + 4096);
    EXPECT_LE(long_info.work.letters, short_info.work.letters + 6 * 2048);
    EXPECT_LE(long_info.work.vertices, short_info.work.vertices + 6 * 2048);
    EXPECT_LE(long_info.heard, short_info.heard + 4096);
    // Placed in its menu as the short info is.
    EXPECT_EQ(long_info.title_y, short_info.title_y);
    EXPECT_EQ(long_info.info_x, short_info.info_x);
    EXPECT_EQ(long_info.info_y, short_info.info_y);
    EXPECT_LE(long_info.kept, short_info.kept + (256 << 10)) << "kept once the menu closed";
    // Before a 5 MiB info is tried, the 64 KiB one must have passed.
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace y3d::test
