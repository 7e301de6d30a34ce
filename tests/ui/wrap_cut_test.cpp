// A wrapped text is laid out only as far as its lines can show: as many as
// the view holds, or the nearest clipping box of bounded height; the last
// then ends in "…" within its box, and what is heard is what shows. In a
// box that scrolls, or a clipping column aligned to its end, it is laid out
// whole. What a slot grew to hold a long text is let go once it holds less.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ui/ui_access.h"
#include "ui_harness.h"

namespace {

using namespace y3d;
using namespace y3d::harness;

// The small pack at 16: "A" 8 pixels, "B" 10, a space 4, "é" 12, "…" drawn
// as "?" 6; a line 20 high. "AB" and a space: 22 pixels a word, nine to a
// line of 200.
constexpr float LINE_HIGH = 20, MARK_WIDE = 6;

std::string pieces_to(const std::string& piece, size_t bytes) {
  std::string out;
  while (out.size() + piece.size() <= bytes) out += piece;
  return out;
}

uint64_t bytes_laid_out(const ELEMENT& e) {
  uint64_t n = 0;
  for (const TEXT_LINE& line : e.lines) n += line.length;
  return n;
}

size_t heard_bytes() {
  size_t n = 0;
  for (int i = 0; i < ui_access_count(); i++) n += ui_access_item(i).name.size() + ui_access_item(i).text.size();
  return n;
}

TEXT_STYLE wrapped() {
  TEXT_STYLE t;
  t.size = 16;
  t.wrap = 1;
  return t;
}

// The text in a box 200 wide styled by the case, under the root; or in a
// float of layer 2 inside that box.
void text_in(const std::string& text, const std::function<void(STYLE&)>& style, bool in_float = false) {
  STYLE s = box(size_fixed(200), size_fit());
  style(s);
  ui_open(ui_id("holder"), &s);
  STYLE f = box(size_fixed(200), size_fit());
  f.floating = 1;
  f.layer = 2;
  if (in_float) ui_open(ui_id("float"), &f);
  const TEXT_STYLE look = wrapped();
  ui_text(text.c_str(), &look);
  if (in_float) ui_close();
  ui_close();
}

TEST(WrapCut, AWrappedTextIsLaidOutAsFarAsItsLinesCanShow) {
  const std::string words = pieces_to("AB ", 1 << 20);
  const std::string feeds = pieces_to("AB\n", 1 << 20);
  const std::string one_word = pieces_to("A", 1 << 20);
  const std::string accents = pieces_to("\xC3\xA9 ", 1 << 20);
  const struct {
    const char* what;
    const std::string& text;
    std::function<void(STYLE&)> style;
    size_t lines;  // 0: all of them
    bool in_float;
  } cases[] = {
      {"a clipping box 100 high", words, [](STYLE& s) { s.height = size_fixed(100), s.clip = 1; }, 5, false},
      {"a clipping box fitting up to 100", words, [](STYLE& s) { s.height = size_fit(0, 100), s.clip = 1; }, 5, false},
      {"padding in the box", words,
       [](STYLE& s) { s.height = size_fixed(100), s.clip = 1, s.padding[1] = s.padding[3] = 10; }, 4, false},
      {"the view, 300 high", words, [](STYLE&) {}, 15, false},
      {"a float of its own in a clipping box", words, [](STYLE& s) { s.height = size_fixed(40), s.clip = 1; }, 15,
       true},
      {"line feeds", feeds, [](STYLE& s) { s.height = size_fixed(100), s.clip = 1; }, 5, false},
      {"one long word", one_word, [](STYLE& s) { s.height = size_fixed(100), s.clip = 1; }, 1, false},
      {"beyond ASCII", accents, [](STYLE& s) { s.height = size_fixed(100), s.clip = 1; }, 5, false},
      {"a box that scrolls", words, [](STYLE& s) { s.height = size_fixed(100), s.scroll = 1; }, 0, false},
      {"a clipping column aligned to its end", words,
       [](STYLE& s) { s.height = size_fixed(100), s.clip = 1, s.align_main = 2; }, 0, false},
  };
  UI_HARNESS ui(400, 300);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui.frames(2, [&] { text_in(c.text, c.style, c.in_float); });
    const ELEMENT& e = *UI_HARNESS::texts().back();
    if (!c.lines) {
      EXPECT_EQ(e.lines.back().start + e.lines.back().length, c.text.size() - 1) << "laid out to its end";
      EXPECT_EQ(e.lines.size(), (c.text.size() / 3 + 8) / 9);
      continue;
    }
    ASSERT_EQ(e.lines.size(), c.lines);
    EXPECT_EQ(e.h, c.lines * LINE_HIGH);
    EXPECT_LE(bytes_laid_out(e), 4096u);
    EXPECT_LE(heard_bytes(), 4096u);
    // Its last line leaves room for "…", within the box.
    const TEXT_LINE& last = e.lines.back();
    const float text_w = measure_text_n(e.text_style.font, e.text.data() + last.start, last.length, 16, 0);
    EXPECT_FLOAT_EQ(last.width, text_w + MARK_WIDE);
    if (c.text != one_word) {
      EXPECT_LE(last.width, 200.5f);
    }
  }
  // Words that all show are laid out whole, their last line without "…".
  ui.frames(2, [&] { text_in("AB BA AB", [](STYLE& s) { s.height = size_fixed(100), s.clip = 1; }); });
  const ELEMENT& fits = *UI_HARNESS::texts().back();
  ASSERT_EQ(fits.lines.size(), 1u);
  EXPECT_EQ(fits.lines[0].length, 8u);
  EXPECT_FLOAT_EQ(fits.lines[0].width, 18 + 4 + 18 + 4 + 18);
  EXPECT_TRUE(heard_anywhere("AB BA AB"));
}

// The lines follow the box's height from frame to frame, whether the words
// were measured whole (a dozen lines of them) or in part: taller, more
// show; shorter, fewer; all of them once there is room.
TEST(WrapCut, TheLinesFollowTheBoxsHeight) {
  UI_HARNESS ui(400, 300);
  const std::string long_text = pieces_to("AB ", 1 << 20), dozen = pieces_to("AB ", 12 * 9 * 3);
  for (const std::string* text : {&long_text, &dozen}) {
    const size_t all = text == &dozen ? 12 : SIZE_MAX;
    for (float height : {100.0f, 200.0f, 40.0f, 280.0f, 100.0f}) {
      SCOPED_TRACE(std::to_string(text->size()) + " bytes in " + std::to_string(height));
      ui.frames(2, [&] { text_in(*text, [&](STYLE& s) { s.height = size_fixed(height), s.clip = 1; }); });
      const ELEMENT& e = *UI_HARNESS::texts().back();
      const size_t can_show = (size_t)(height / LINE_HIGH);
      ASSERT_EQ(e.lines.size(), std::min(can_show, all));
      EXPECT_EQ(e.lines.back().width, 9 * 22 - 4 + (all > can_show ? MARK_WIDE : 0));
    }
  }
}

// A long text shown in a box that scrolls, then a short one in its place:
// the toolkit keeps what it kept before the long one came.
TEST(WrapCut, WhatASlotHeldForALongTextIsLetGo) {
  UI_HARNESS ui(400, 300);
  const std::string words = pieces_to("AB ", 1 << 20);
  auto show = [&](const std::string& text) {
    ui.frames(3, [&] {
      text_in("AB", [](STYLE&) {});
      text_in(text, [](STYLE& s) { s.height = size_fixed(100), s.scroll = 1; });
    });
  };
  show("AB BA");
  const size_t before = ui_held_bytes();
  show(words);
  EXPECT_GT(ui_held_bytes(), before + (8u << 20)) << "the long text's words and lines are kept while it shows";
  show("AB BA");
  EXPECT_LE(ui_held_bytes(), before + (64u << 10));
  // And when the window that showed it is gone.
  show(words);
  ui.frames(3, [&] { text_in("AB", [](STYLE&) {}); });
  EXPECT_LE(ui_held_bytes(), before + (64u << 10));
}

}  // namespace
