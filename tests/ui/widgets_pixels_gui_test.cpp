// A titled window with a focused small button drawn by the real OpenGL ES
// 3 back end and read back: the card's gradient, the vine frame beyond its
// edge, the title's letters, and the gold focus border beside a quiet one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "gles_window.h"
#include "ui/chrome.h"
#include "ui/value_widgets.h"
#include "ui/widgets.h"
#include "ui_harness.h"

namespace {

using namespace y3d;
using namespace y3d::harness;
using y3d::fixture::GlesWindow;
using y3d::fixture::PIXELS;

constexpr int W = 640, H = 400;  // wide enough not to be narrow, at scale 1

// A colour as floats 0..255, and paint of alpha a over it.
struct RGB {
  float r, g, b;
};
RGB rgb(uint32_t hex) { return {(float)(hex >> 16 & 0xFF), (float)(hex >> 8 & 0xFF), (float)(hex & 0xFF)}; }
RGB over(RGB under, RGB paint, float a) {
  return {paint.r * a + under.r * (1 - a), paint.g * a + under.g * (1 - a), paint.b * a + under.b * (1 - a)};
}
::testing::AssertionResult near(const PIXELS& p, int x, int y, RGB want, float tolerance) {
  const uint8_t* got = p.at(x, y);
  if (std::fabs(got[0] - want.r) <= tolerance && std::fabs(got[1] - want.g) <= tolerance &&
      std::fabs(got[2] - want.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "at " << x << "," << y << ": " << (int)got[0] << " " << (int)got[1] << " "
                                       << (int)got[2] << ", wanted " << want.r << " " << want.g << " " << want.b;
}

using WidgetPixels = GlesWindow<W, H>;

TEST_F(WidgetPixels, ATitledWindowWithAFocusedSmallButton) {
  UI_HARNESS ui(W, H, false);  // the OpenGL ES back end made above stays active
  ASSERT_TRUE(UI_HARNESS::use_built_fonts());
  ui_set_metrics(1, 1, 0, 0, 0, 0);
  const UI_ID id = ui_id("bag"), ok = ui_id("ok"), later = ui_id("later");
  auto declare = [&] {
    window_open(id, "Bag", 300, 0);
    row_open(10);
    small_button(ok, "OK", false);
    small_button(later, "Later", false);
    row_close();
    STYLE room = box(size_grow(), size_fixed(150));
    ui_open(0, &room);
    ui_close();
    window_close();
  };
  frame(declare);
  ui_focus_id(ok);
  frame(declare);
  const PIXELS p = frame(declare);
  ASSERT_EQ(p.rgba.size(), (size_t)W * H * 4);
  const RECT w = rect(id), b = rect(ok), quiet = rect(later);
  ASSERT_EQ(w.w, 300);
  ASSERT_EQ(w.h, 48 + 6 + 30 + 8 + 150 + 22);

  // The card: its glow, then its gradient from 0x0E2A1D (0.92) at the top
  // to 0x050F0A (0.94) at the bottom, over the black world.
  const RGB glow = over(rgb(0), rgb(0x6FCF9C), 0.1f);
  auto card_at = [&](float y) {
    const float t = (y + 0.5f - w.y) / w.h;
    const RGB top = rgb(0x0E2A1D), bottom = rgb(0x050F0A);
    const RGB paint = {top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t};
    return over(glow, paint, 0.92f + 0.02f * t);
  };
  for (int y : {(int)w.y + 30, (int)(w.y + w.h / 2), (int)(w.y + w.h) - 30})
    EXPECT_TRUE(near(p, (int)w.x + 5, y, card_at((float)y), 2.5f));
  EXPECT_GT(p.at((int)w.x + 5, (int)w.y + 30)[1], p.at((int)w.x + 5, (int)(w.y + w.h) - 30)[1] + 15);

  // The vine frame reaches 7.5 units beyond the edge; past it only the glow.
  const int mid = (int)(w.y + w.h / 2);
  EXPECT_TRUE(near(p, (int)w.x - 6, mid, rgb(0x6FCF9C), 12));
  EXPECT_TRUE(near(p, (int)(w.x + w.w) + 5, mid, rgb(0x6FCF9C), 12));
  EXPECT_LT(p.at((int)w.x - 12, mid)[1], 40);
  EXPECT_GT(p.at((int)w.x - 12, mid)[1], 3);

  // The title's letters in ink, in the header.
  int brightest = 0;
  for (int y = (int)w.y + 14; y < (int)w.y + 42; y++)
    for (int x = (int)w.x + 14; x < (int)w.x + 60; x++) brightest = std::max(brightest, (int)p.at(x, y)[0]);
  EXPECT_GT(brightest, 200);

  // The focused button: the gold border at 0.7 over its lit ground; the
  // other keeps its quiet green border.
  const int top_y = (int)b.y, mid_x = (int)b.cx();
  const RGB under = over(card_at((float)top_y), rgb(0xD4AA55), 0.12f);
  EXPECT_TRUE(near(p, mid_x, top_y, over(under, rgb(0xD4AA55), 0.7f), 4));
  EXPECT_TRUE(near(p, (int)quiet.cx(), (int)quiet.y, rgb(0x24402F), 3));
  EXPECT_TRUE(near(p, (int)quiet.cx(), (int)quiet.y + 3, card_at(quiet.y + 3), 3)) << "no ground when not lit";
}

// A party card's name stands in a box that clips it at the height of its
// line. Every pixel the name inks when the toolkit writes it at the same
// place with nothing clipping it is inked in the card too: the fonts' own
// ascents set the baseline so low in the line that the card cut the lowest
// rows off the tails of the g, the y and the Q.
TEST_F(WidgetPixels, APartyCardDrawsANameWithDescendersWhole) {
  UI_HARNESS ui(W, H, false);
  ASSERT_TRUE(UI_HARNESS::use_built_fonts());
  ui_set_metrics(1, 1, 0, 0, 0, 0);
  const char* name = "Peggy Quayle";
  const char* values[3] = {"70%", "100%", "20%"};
  const float fractions[3] = {0.7f, 1, 0.2f};
  auto card = [&] {
    STYLE page = box(size_fixed(360), size_fit());
    page.padding[0] = page.padding[1] = 20;
    ui_open(0, &page);
    member_card(ui_id("plate"), name, "Lv 7 \xC2\xB7 leader", -1, false, values, fractions);
    ui_close();
  };
  frame(card);
  const PIXELS in_card = frame(card);
  const ELEMENT* text = nullptr;
  for (int i = 0; i < ui_element_count(); i++)
    if (ui_element_at(i)->kind == 1 && ui_element_at(i)->text == name) text = ui_element_at(i);
  ASSERT_NE(text, nullptr);
  const float x = text->x, y = text->y, w = text->w, h = text->h;
  ASSERT_EQ(x, std::floor(x));
  ASSERT_EQ(y, std::floor(y));
  const TEXT_STYLE look = text->text_style;
  const PIXELS alone = frame([&] {
    STYLE page = box(size_fixed(W), size_fixed(H));
    page.padding[0] = x, page.padding[1] = y;
    ui_open(0, &page);
    ui_text(name, &look);
    ui_close();
  });
  int lit = 0, lost = 0, lowest = -1;
  for (int py = (int)y - 8; py < (int)(y + h) + 8; py++)
    for (int px = (int)x - 4; px < (int)(x + w) + 4; px++) {
      if (alone.at(px, py)[1] < 128) continue;
      lit++;
      lowest = std::max(lowest, py);
      if (in_card.at(px, py)[1] < alone.at(px, py)[1] - 40) lost++;
    }
  EXPECT_GT(lit, 150);
  EXPECT_GE(lowest, (int)(y + 0.75f * h)) << "the tails reach down into the line";
  EXPECT_EQ(lost, 0) << "pixels of \"" << name << "\" the card's name box cut; the lowest row of ink is " << lowest
                     << ", the box ends at " << y + h;
}

}  // namespace
