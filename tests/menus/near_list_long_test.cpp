// A near list far longer than its window, as a world that names very many
// things sends it: only the rows in and beside the window are laid out,
// the list scrolls over all of them as though each were there, and a row
// scrolled to is chosen and opens its card. A short list lays out every row.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../ui/ui_harness.h"
#include "base/json.h"
#include "menus/menu_windows.h"
#include "menus/near_window.h"
#include "session/sheet.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

void tell_near(size_t n) {
  std::string text = "{\"t\":\"near\",\"near\":[";
  for (size_t i = 0; i < n; i++)
    text += std::string(i ? "," : "") + "{\"name\":\"Guest " + std::to_string(i) +
            "\",\"kind\":\"object\",\"where\":\"north\",\"verbs\":[\"look\"]}";
  text += "]}";
  json::VALUE v;
  ASSERT_TRUE(json::parse(text.data(), text.size(), v));
  on_sheet_message(v);
}

UI_ID row(size_t i) { return ui_id_indexed("near_row", (uint32_t)i); }

size_t rows_laid_out(size_t n) {
  size_t laid = 0;
  for (size_t i = 0; i < n; i++) laid += h::element(row(i)) ? 1 : 0;
  return laid;
}

class NearListLong : public ::testing::Test {
 protected:
  h::UI_HARNESS ui{1600, 1000};
  void SetUp() override {
    ASSERT_TRUE(ui.use_built_fonts());
    reset_sheet();
    set_near_open(0);
    clear_near_selection();
  }
  void TearDown() override {
    set_near_open(0);
    clear_near_selection();
    reset_sheet();
  }
  void frames(int n = 1) { ui.frames(n, [] { draw_near_window(); }); }
};

TEST_F(NearListLong, OnlyTheRowsInTheWindowAreLaidOutAndEveryRowIsReached) {
  struct CASE {
    size_t named;
    bool every_row;
  } cases[] = {{50, true}, {1000, false}, {100000, false}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::to_string(c.named) + " rows");
    const UI_ID list = ui_id("near_list");
    tell_near(c.named);
    set_near_open(1);
    ui_set_scroll(list, 0);
    frames(3);
    const size_t laid = rows_laid_out(std::min<size_t>(c.named, 2000));
    if (c.every_row) {
      EXPECT_EQ(laid, c.named);
    } else {
      EXPECT_GT(laid, 4u);
      EXPECT_LT(laid, 24u);
    }
    // The list scrolls as far as all its rows reach, laid out or not.
    const float pitch = h::rect(row(0)).h + 2;
    ASSERT_GT(pitch, 10);
    EXPECT_NEAR(ui_scroll_max_of(list) + 180, (float)c.named * pitch - 2, 1);

    // A row far down, scrolled to, stands in the window and is chosen.
    const size_t far = c.named - 3;
    ui_set_scroll(list, (float)far * pitch);
    frames(3);
    ASSERT_TRUE(h::shown(row(far)));
    const h::RECT window = h::rect(list), r = h::rect(row(far));
    EXPECT_GE(r.y, window.y - 1);
    EXPECT_LE(r.y + r.h, window.y + window.h + 1);
    h::click(row(far));
    frames(3);
    EXPECT_EQ(near_selection(), "Guest " + std::to_string(far));
    EXPECT_TRUE(h::shown(ui_id("near_thing"))) << "its card opens beside it";
    clear_near_selection();
    set_near_open(0);
    frames(1);
  }
}

}  // namespace
