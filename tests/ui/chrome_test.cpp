// The window chrome on wide, narrow and small views: screen and pane
// sizes, titled windows that fit their content up to the view, the scroll
// room that cards and bodies make one frame after they first overflow,
// scroll-bar drags to both ends, the close button's delayed hint and the
// back page's capitals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ui/chrome.h"
#include "ui/widgets.h"
#include "ui_harness.h"

namespace {

using namespace y3d;
using namespace y3d::harness;

struct CHROME_UI : UI_HARNESS {
  CHROME_UI(int w, int h) : UI_HARNESS(w, h) { EXPECT_TRUE(use_built_fonts()); }
};

// A box of fixed height that grows across, as content.
void filler(float height) {
  STYLE s = box(size_grow(), size_fixed(height));
  ui_open(0, &s);
  ui_close();
}

TEST(Chrome, ScreensTakeTheViewLess28AndStackTheirPanesWhenNarrow) {
  struct CASE {
    const char* what;
    int w, h;
    float asked_w;
    float screen_w, screen_h;
    bool stacked;
  };
  const CASE cases[] = {
      {"wide", 800, 600, 980, 772, 572, false},
      {"wide, asked smaller", 1280, 720, 700, 700, 692, false},
      {"a width that is no number", 800, 600, NAN, 772, 572, false},
      {"narrow", 500, 600, 980, 472, 572, true},
  };
  for (const CASE& c : cases) {
    CHROME_UI ui(c.w, c.h);
    const UI_ID screen = ui_id("menu"), close = ui_id("menu_close"), left = ui_id("left"), page = ui_id("page");
    float page_width = 0;
    auto declare = [&] {
      screen_open(screen, c.asked_w, 720);
      pane_open(true, 0.574468f);
      card_open(left, true, false, 8);
      paragraph("Items");
      card_close();
      pane_close();
      pane_open(false, 0.425532f);
      back_page_open(page, "Bag", ui_id("back"));
      page_width = back_page_width();
      back_page_close();
      pane_close();
      screen_close(close);
    };
    ui.frames(2, declare);
    const RECT s = rect(screen);
    EXPECT_EQ(s.w, c.screen_w) << c.what;
    EXPECT_EQ(s.h, c.screen_h) << c.what;
    EXPECT_EQ(s.x, std::floor((c.w - s.w) / 2 + 0.5f)) << c.what << ": centred";
    EXPECT_TRUE(ui.drew_colour(0x020604, 0.86f)) << c.what << ": the dimmed backdrop";
    const RECT a = rect(left), b = rect(page);
    const float content = c.screen_w - 14;
    if (c.stacked) {
      EXPECT_EQ(a.w, s.w) << c.what;
      EXPECT_EQ(b.w, s.w) << c.what;
      EXPECT_GT(b.y, a.y + a.h) << c.what;
      EXPECT_EQ(page_width, content + 14 - 32) << c.what;
    } else {
      EXPECT_EQ(a.w, std::floor(0.574468f * content)) << c.what;
      EXPECT_EQ(b.w, std::floor(0.425532f * content)) << c.what;
      EXPECT_EQ(b.x, a.x + a.w + 14) << c.what;
      EXPECT_EQ(b.y, a.y) << c.what;
      EXPECT_EQ(page_width, std::floor(0.425532f * content) - 32) << c.what;
    }
    // The close button stands out over the top-right corner.
    const RECT x = rect(close);
    EXPECT_EQ(x.w, 34) << c.what;
    EXPECT_EQ(x.x + x.w, s.x + s.w + 10) << c.what;
    EXPECT_EQ(x.y, s.y - 10) << c.what;
    EXPECT_EQ(speech().back(), "Close, button") << c.what;
  }
}

TEST(Chrome, TitledWindowsFitTheirContentUpToTheViewThenScroll) {
  CHROME_UI ui(1280, 720);
  const UI_ID id = ui_id("bag"), body = ui_id_part(id), content = ui_id("content");
  float content_h = 100, height = 0;
  auto declare = [&] {
    window_open(id, "Bag", 420, height);
    STYLE s = box(size_grow(), size_fixed(content_h));
    ui_open(content, &s);
    ui_close();
    window_close();
  };
  ui.frames(2, declare);
  RECT w = rect(id);
  EXPECT_EQ(w.w, 420);
  EXPECT_EQ(w.h, 48 + 6 + 100 + 22);
  EXPECT_EQ(w.y, std::floor((720 - w.h) / 2 + 0.5f));
  EXPECT_EQ(rect(content).w, 420 - 28);
  EXPECT_EQ(speech(), (std::vector<std::string>{"Bag, window", "Bag", "Close, button"}));
  EXPECT_EQ(rect(window_close_id(id)).x, w.x + w.w + 10 - 34);

  // Taller than the view: the window stops at the view less 28 and its
  // body scrolls; a frame later the bar is there and the body makes room.
  content_h = 2000;
  ui.frame(declare);
  EXPECT_EQ(rect(id).h, 720 - 28);
  EXPECT_GT(ui_scroll_max_of(body), 0.5f);
  EXPECT_EQ(rect(content).w, 420 - 28);
  EXPECT_EQ(access_index("Scroll"), -1);
  ui.frame(declare);
  EXPECT_EQ(rect(content).w, 420 - 36);
  EXPECT_EQ(access_named("Scroll").role, 6);
  EXPECT_EQ(access_named("Scroll").focusable, 0);

  // A height limit, and a narrow view that takes the whole width less 28.
  height = 300;
  ui.frame(declare);
  EXPECT_EQ(rect(id).h, 300);
  ui.width = 500;
  ui.frames(2, declare);
  EXPECT_EQ(rect(id).w, 500 - 28);

  // Closing calls without their open call declare nothing.
  ui.frame([] {
    window_close();
    card_close();
  });
  EXPECT_EQ(ui_element_count(), 1);
}

TEST(Chrome, ACardMakesRoomForItsBarOneFrameAfterItOverflows) {
  CHROME_UI ui(800, 600);
  const UI_ID card = ui_id("card"), inner = ui_id("inner");
  float content_h = 100;
  auto declare = [&] {
    screen_open(ui_id("screen"), 600, 400);
    pane_open(true, 1);
    card_open(card, true, true, 8);
    STYLE s = box(size_grow(), size_fixed(content_h));
    ui_open(inner, &s);
    ui_close();
    card_close();
    pane_close();
    screen_close(ui_id("screen_close"));
  };
  ui.frames(2, declare);
  const float card_w = rect(card).w;
  EXPECT_EQ(rect(inner).w, card_w - 28);
  EXPECT_EQ(rect(inner).y, rect(card).y + 14);
  content_h = 1000;
  ui.frame(declare);
  EXPECT_EQ(rect(inner).w, card_w - 28) << "the overflow is seen at the end of this frame";
  ui.frame(declare);
  EXPECT_EQ(rect(inner).w, card_w - 36);
  // The content ends 22 units above the card's bottom when scrolled down.
  ui_set_scroll(card, 10000);
  ui.frames(2, declare);
  const RECT c = rect(card);
  EXPECT_NEAR(ui_scroll_max_of(card), 1000 + 14 + 22 - c.h, 0.01);
  EXPECT_EQ(ui_scroll_of(card), ui_scroll_max_of(card));
}

TEST(Chrome, TheScrollBarFollowsItsThumbAndClampsAtBothEnds) {
  CHROME_UI ui(1280, 720);
  const UI_ID id = ui_id("log"), body = ui_id_part(id);
  const UI_ID track = ui_part_id(body, 0x5BD1E995u), thumb = ui_part_id(body, 0x1B873593u);
  auto declare = [&] {
    window_open(id, "Log", 400, 400);
    filler(1600);
    window_close();
  };
  ui.frames(3, declare);
  const float max = ui_scroll_max_of(body);
  ASSERT_GT(max, 100);
  RECT t = rect(track), th = rect(thumb);
  ASSERT_GT(t.h, th.h);
  EXPECT_NEAR(th.y, t.y, 1);  // at the top while the offset is 0
  EXPECT_EQ(t.w, 11);

  // Pressing the track below the thumb centres the thumb under the pointer.
  const float py = t.y + t.h * 0.6f;
  move(t.cx(), py);
  press(t.cx(), py);
  ui.frames(3, declare);
  th = rect(thumb);
  EXPECT_NEAR(th.y + th.h / 2, py, 1.5f);
  EXPECT_GT(ui_scroll_of(body), 0);
  EXPECT_LT(ui_scroll_of(body), max);

  // Dragged above the top and below the bottom the offset clamps.
  move(t.cx(), t.y - 200);
  ui.frames(2, declare);
  EXPECT_EQ(ui_scroll_of(body), 0);
  move(t.cx() + 50, t.y + t.h + 300);
  ui.frames(2, declare);
  EXPECT_EQ(ui_scroll_of(body), max);
  release(t.cx() + 50, t.y + t.h + 300);
  ui.frames(2, declare);
  EXPECT_EQ(ui_scroll_of(body), max);

  // Taking the thumb where it is keeps the grip: it does not jump.
  th = rect(thumb);
  move(th.cx(), th.y + 3);
  press(th.cx(), th.y + 3);
  ui.frames(3, declare);
  EXPECT_EQ(ui_scroll_of(body), max);
  move(th.cx(), th.y + 3 - 40);
  ui.frames(2, declare);
  EXPECT_NEAR(rect(thumb).y, th.y - 40, 1.5f);
  release(th.cx(), th.y - 37);
  ui.frame(declare);
}

TEST(Chrome, TheCloseButtonsHintWaitsAndBackPagesShowCapitals) {
  CHROME_UI ui(1280, 720);
  const UI_ID id = ui_id("bag"), close = window_close_id(id);
  auto declare = [&] {
    window_open(id, "Bag", 420, 0);
    paragraph("Nothing here yet.");
    window_close();
  };
  ui.frames(2, declare);
  const RECT x = rect(close);
  move(x.cx(), x.cy());
  ui.frame(declare);
  fake_time() += 0.5;
  ui.frames(2, declare);
  EXPECT_EQ(access_index("Close (Escape)"), -1);
  fake_time() += 0.15;
  ui.frames(2, declare);
  const ACCESS_ITEM& hint = access_named("Close (Escape)");
  EXPECT_EQ(hint.role, 12);
  EXPECT_NEAR(hint.rect[1], x.y + x.h + 11, 1.0f);
  EXPECT_NEAR(hint.rect[0] + hint.rect[2] / 2, x.cx(), 1.0f);
  move(10, 10);
  ui.frames(2, declare);
  EXPECT_EQ(access_index("Close (Escape)"), -1);

  // A back page shows its title in capitals, letters beyond ASCII as they are.
  const UI_ID back = ui_id("back");
  int backs = 0;
  float content_h = 10, page_width = 0;
  auto page = [&] {
    screen_open(ui_id("menu"), 800, 600);
    pane_open(true, 1);
    back_page_open(ui_id("page"), "Bag of \xC3\xA9lan", back);
    page_width = back_page_width();
    filler(content_h);
    back_page_close();
    pane_close();
    screen_close(ui_id("menu_close"));
    if (ui_clicked(back)) backs++;
  };
  ui.frames(2, page);
  EXPECT_EQ(speech()[1], "Bag of \xC3\xA9lan, window");
  EXPECT_EQ(speech()[2], "BAG OF \xC3\xA9LAN");
  const std::vector<const ELEMENT*> labels = texts_below(back);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0]->text, "\xE2\x80\xB9 Back");
  click_named("Back");
  ui.frames(2, page);
  EXPECT_EQ(backs, 1);
  const float pane = 800 - 14;
  EXPECT_EQ(page_width, pane - 32);

  // A body that scrolls keeps room for its bar from the next frame on.
  content_h = 2000;
  ui.frame(page);
  EXPECT_EQ(page_width, pane - 32);
  ui.frame(page);
  EXPECT_EQ(page_width, pane - 40);
  EXPECT_EQ(access_with_id(ui_part_id(ui_id_part(ui_id("page")), 0x5BD1E995u)).name, "Scroll");
}

}  // namespace
