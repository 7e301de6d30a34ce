// A text on one line is laid out and drawn only as far as it can show: a
// megabyte of it in a small box costs about what the box's worth of text
// costs, in the bytes laid out, the letters drawn and the words heard, and
// what shows is what showed before. A wrapped text in a box that scrolls, and a line a
// clipping row shows the end of (a field typed past its width), are laid out whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "ui/font_pack.h"
#include "ui/ui_access.h"
#include "ui_harness.h"

namespace {

using namespace y3d;
using namespace y3d::harness;

std::string repeated_to(const std::string& piece, size_t bytes) {
  std::string out;
  while (out.size() + piece.size() <= bytes) out += piece;
  return out;
}

size_t letter_vertices(const std::vector<FLAT_VERTEX>& vertices) {
  size_t n = 0;
  for (const FLAT_VERTEX& v : vertices)
    if (v.place[2] == FLAT_LETTER) n++;
  return n;
}

uint64_t laid_out(const ELEMENT* e) {
  uint64_t n = 0;
  for (const TEXT_LINE& line : e->lines) n += line.length;
  return n;
}

// The small pack's "A" takes 8 pixels at 16, "B" 10, a space 4, "é" 12.
TEST(LineCut, ALongLineInABoxLaysOutAndDrawsWhatTheBoxShows) {
  const std::string e_acute = "\xC3\xA9";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"words", repeated_to("AB ", 1 << 20)},
      {"one word", repeated_to("A", 1 << 20)},
      {"one word beyond ASCII", "A" + repeated_to(e_acute, 1 << 20)},
      {"spaces, then a word", repeated_to(" ", 1 << 20) + "AB"},
  };
  UI_HARNESS ui(400, 300);
  // The box's worth: letters enough to pass its right edge.
  const std::string fills = repeated_to("A", 40);
  const UI_ID box_id = ui_id("box");
  auto declare = [&](const std::string& text) {
    return [&, text] {
      STYLE s = box(size_fixed(200), size_fixed(40), 0);
      s.clip = 1;
      s.padding[0] = 5;
      ui_open(box_id, &s);
      TEXT_STYLE t;
      t.size = 16;
      t.wrap = 0;
      ui_text(text.c_str(), &t);
      ui_close();
    };
  };
  ui.frames(2, declare(fills));
  const size_t box_letters = letter_vertices(ui.vertices);
  const std::vector<FLAT_VERTEX> box_drawn = ui.vertices;
  ASSERT_GT(box_letters, 0u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui.frames(2, declare(c.text));
    const ELEMENT* e = UI_HARNESS::texts().back();
    EXPECT_LE(laid_out(e), 4096u) << "of " << c.text.size() << " bytes";
    EXPECT_LE(e->pref_w, 2 * 400 + 12 * 1024) << "measured past the view";
    EXPECT_LE(letter_vertices(ui.vertices), box_letters + 6 * 4);
    // What is heard of it is what was laid out, its start.
    size_t heard = 0;
    for (int i = 0; i < ui_access_count(); i++) heard += ui_access_item(i).name.size() + ui_access_item(i).text.size();
    EXPECT_LE(heard, 4096u);
    EXPECT_LE(heard, c.text.size());
  }
  // A text that fits is heard whole.
  ui.frames(2, declare("AB BA"));
  EXPECT_TRUE(heard_anywhere("AB BA"));
  // What shows of a long line is what the box's worth shows.
  ui.frames(2, declare(repeated_to("A", 1 << 20)));
  EXPECT_EQ(letter_vertices(ui.vertices), box_letters);
  EXPECT_EQ(ui.vertices.size(), box_drawn.size());
}

TEST(LineCut, WrappedTextsAndLinesShownFromTheirEndAreLaidOutWhole) {
  UI_HARNESS ui(400, 300);
  const std::string words = repeated_to("AB ", 64 << 10);
  const std::string typed = repeated_to("A", 4000);
  ui.frames(2, [&] {
    STYLE column = box(size_fixed(200), size_fixed(280), 1);
    column.scroll = 1;
    ui_open(ui_id("column"), &column);
    TEXT_STYLE wrapped;
    wrapped.size = 16;
    wrapped.wrap = 1;
    ui_text(words.c_str(), &wrapped);
    // A field's row typed past its width, showing its end.
    STYLE field = box(size_fixed(200), size_fixed(30), 0);
    field.clip = 1;
    field.align_main = 2;
    ui_open(ui_id("field"), &field);
    TEXT_STYLE line;
    line.size = 16;
    line.wrap = 0;
    ui_text(typed.c_str(), &line);
    ui_close();
    ui_close();
  });
  const std::vector<const ELEMENT*> texts = UI_HARNESS::texts();
  ASSERT_EQ(texts.size(), 2u);
  const ELEMENT& w = *texts[0];
  // Every word in a line of its own width, the last ending the text.
  ASSERT_FALSE(w.lines.empty());
  EXPECT_EQ(w.lines.back().start + w.lines.back().length, words.size() - 1);
  EXPECT_EQ(w.lines.size(), (words.size() / 3 + 8) / 9);  // nine "AB" to a line of 200
  for (const TEXT_LINE& l : w.lines) EXPECT_LE(l.width, 200.5f);
  // The typed line whole, its end at the field's right edge.
  const ELEMENT& f = *texts[1];
  ASSERT_EQ(f.lines.size(), 1u);
  EXPECT_EQ(f.lines[0].length, typed.size());
  EXPECT_FLOAT_EQ(f.x + f.w, rect(ui_id("field")).x + 200);
  EXPECT_GT(letter_vertices(ui.vertices), 0u);
}

// draw_text_n itself stops where nothing more shows: past the clip's right
// edge, or the target's without a clip; a text that fits draws every letter.
TEST(LineCut, DrawingStopsPastTheClipAndTheTarget) {
  UI_HARNESS ui(400, 300);
  const int body = font_index("body");
  const std::string megabyte = repeated_to("A", 1 << 20);
  auto letters_of = [&](const std::string& text, bool clipped) {
    draw_begin(400, 300);
    if (clipped) draw_push_clip(10, 10, 100, 30);
    draw_text_n(body, text.data(), text.size(), 16, 10, 10, colour_hex(0xFFFFFF, 1), 0);
    const size_t n = letter_vertices(draw_vertices());
    draw_flush();
    return n;
  };
  const size_t per_letter = letters_of("A", false);
  ASSERT_GT(per_letter, 0u);
  EXPECT_EQ(letters_of("AAAAAAAAAA", true), 10 * per_letter) << "ten letters fit in 100 pixels";
  EXPECT_LE(letters_of(megabyte, true), (100 / 8 + 2) * per_letter);
  EXPECT_LE(letters_of(megabyte, false), (400 / 8 + 2) * per_letter);
}

// A line its box cuts ends in the "…" of its font and size, whole inside
// the box's content (its padding left aside), after as much of its start
// as leaves room for it, and is heard whole; a row showing its end (a field typed past its width), a line that
// fits, a label a float places partly out of a clipping strip (a compass's)
// and a wrapped text are drawn as before, without it.
TEST(LineCut, ALineItsBoxCutsEndsInItsEllipsisInsideTheBox) {
  UI_HARNESS ui(400, 300);
  ASSERT_TRUE(UI_HARNESS::use_built_fonts());
  const int body = font_index("body");
  const STRIKE* strike = choose_strike(body, 16);
  ASSERT_TRUE(strike && strike->glyphs.count(0x2026));
  const GLYPH& dots = strike->glyphs.at(0x2026);
  const std::string long_line = "Place " + repeated_to("W", 60);
  enum { START, END, FLOAT, WRAP };
  const struct {
    const char* what;
    int kind;
    std::string text;
    bool cut;
  } cases[] = {
      {"a box that clips it", START, long_line, true},
      {"a row showing its end", END, long_line, false},
      {"a line that fits", START, "Place", false},
      {"a label a float places in a clipping strip", FLOAT, "NE", false},
      {"a wrapped text", WRAP, long_line, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui.frames(2, [&] {
      STYLE s = box(size_fixed(200), size_fixed(40), 0);
      s.clip = 1;
      s.padding[0] = 5;
      s.padding[2] = 12;
      s.align_main = c.kind == END ? 2 : 0;
      ui_open(ui_id("box"), &s);
      if (c.kind == FLOAT) {
        STYLE label = box(size_fixed(40), size_fixed(20), 0);
        label.floating = 1;
        label.offset_x = 180;
        ui_open(0, &label);
      }
      TEXT_STYLE t;
      t.font = body;
      t.size = 16;
      t.wrap = c.kind == WRAP;
      ui_text(c.text.c_str(), &t);
      if (c.kind == FLOAT) ui_close();
      ui_close();
    });
    // The letters drawn, left to right, in pixels, and those cut from the
    // "…"'s box in the atlas, with whether all of that box was drawn.
    std::vector<std::pair<float, float>> drawn, ellipses;
    bool whole_dots = false;
    for (size_t v = 0; v + 5 < ui.vertices.size(); v += 6) {
      if (ui.vertices[v].place[2] != FLAT_LETTER) continue;
      float x0 = INFINITY, x1 = -INFINITY, u0 = INFINITY, u1 = -INFINITY;
      for (size_t k = v; k < v + 6; k++) {
        const float x = (ui.vertices[k].place[0] + 1) / 2 * 400;
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        u0 = std::min(u0, ui.vertices[k].texture[0]), u1 = std::max(u1, ui.vertices[k].texture[0]);
      }
      drawn.emplace_back(x0, x1);
      if (u0 < dots.u0 - 1e-6f || u1 > dots.u1 + 1e-6f) continue;
      ellipses.emplace_back(x0, x1);
      whole_dots = std::fabs(u0 - dots.u0) < 1e-6f && std::fabs(u1 - dots.u1) < 1e-6f;
    }
    ASSERT_FALSE(drawn.empty());
    const RECT box_rect = rect(ui_id("box"));
    const RECT b{box_rect.x + 5, box_rect.y, box_rect.w - 5 - 12, box_rect.h};  // the content
    const float w = measure_text_n(body, "W", 1, 16, 0);
    if (c.kind == END) {
      EXPECT_GT(drawn.back().second, b.x + b.w - w) << "the end shows";
    }
    if (!c.cut) {
      EXPECT_TRUE(ellipses.empty());
      continue;
    }
    // One "…", the last letter, whole inside the box, with no room left
    // before it or after it for another letter.
    ASSERT_EQ(ellipses.size(), 1u);
    EXPECT_TRUE(whole_dots);
    EXPECT_EQ(ellipses[0], drawn.back());
    EXPECT_GE(ellipses[0].first, b.x);
    EXPECT_LE(ellipses[0].second, b.x + b.w);
    EXPECT_GT(ellipses[0].second, b.x + b.w - w);
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_LT(ellipses[0].first - drawn[drawn.size() - 2].second, w);
    EXPECT_TRUE(heard_anywhere(c.text)) << "heard whole";
  }
}

}  // namespace
