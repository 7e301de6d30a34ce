// The quick roads of text layout and drawing must end where the plain ones
// do: letter quads written a run at a time, lines the clip hides left out,
// words and lines kept from the frame before, and what texts drew and were
// heard as kept from frame to frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ui/ui_access.h"
#include "ui_harness.h"

namespace {

using namespace y3d;
using namespace y3d::harness;

bool same_vertices(const std::vector<FLAT_VERTEX>& a, const std::vector<FLAT_VERTEX>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(FLAT_VERTEX)) == 0);
}

TEST(UiTextFast, LetterQuadsDrawAsDrawQuadDoesOneByOne) {
  UI_HARNESS ui(200, 100);
  const COLOUR colour = colour_hex(0x80C0FF, 0.75f);
  const LETTER_QUAD quads[] = {
      {10, 10, 20, 22, 0.1f, 0.2f, 0.3f, 0.4f},     // inside
      {45, 30, 60, 44, 0, 0, 1, 1},                 // across the right edge
      {-5, 5, 8, 15, 0.5f, 0.5f, 0.75f, 1},         // across the left edge
      {70, 70, 90, 95, 0, 0, 1, 1},                 // below: cut away
      {30, 30, 30, 40, 0, 0, 1, 1},                 // no width
      {12.25f, 40.5f, 19.75f, 48.125f, 0, 0, 1, 1},  // inside, off the pixel grid
  };
  for (bool clipped : {false, true}) {
    std::vector<FLAT_VERTEX> plain, quick;
    std::vector<DRAW_BATCH> plain_batches, quick_batches;
    for (int way = 0; way < 2; way++) {
      draw_begin(200, 100);
      if (clipped) draw_push_clip(0, 0, 50, 50);
      draw_set_texture(draw_letter_picture());
      if (way == 0) {
        for (const LETTER_QUAD& q : quads)
          draw_quad(q.x0, q.y0, q.x1, q.y1, q.u0, q.v0, q.u1, q.v1, FLAT_LETTER, colour, colour);
      } else {
        draw_letter_quads(quads, sizeof quads / sizeof quads[0], colour);
      }
      (way == 0 ? plain : quick) = draw_vertices();
      (way == 0 ? plain_batches : quick_batches) = draw_batches();
      draw_flush();
    }
    EXPECT_TRUE(same_vertices(plain, quick)) << (clipped ? "clipped" : "unclipped");
    ASSERT_EQ(plain_batches.size(), quick_batches.size());
    for (size_t i = 0; i < plain_batches.size(); i++) EXPECT_EQ(plain_batches[i].count, quick_batches[i].count);
  }
}

// Labels in a clipped, scrolled list, with shadows, centring, spacing, a
// line too long for its column and a column outside the list. At every
// scroll step the frame's letters must be those of drawing every line
// whole under the same clip: leaving lines out may only drop what the clip
// would cut away.
TEST(UiTextFast, LinesTheClipHidesAreLeftOutAndTheRestDrawAsEver) {
  UI_HARNESS ui(400, 300);
  const UI_ID list = ui_id("list");
  auto declare = [&] {
    STYLE s = box(size_fixed(160), size_fixed(90), 0);
    s.scroll = 1;
    s.padding[0] = 3;
    s.gap = 10;
    ui_open(list, &s);
    for (int column = 0; column < 3; column++) {
      STYLE col = box(size_fixed(column == 2 ? 40 : 70), size_fit());
      ui_open(0, &col);
      for (int i = 0; i < 9; i++) {
        TEXT_STYLE t;
        t.size = (i % 3 == 0) ? 32 : 16;
        t.align = i % 3;
        t.letter_spacing = (i % 4 == 1) ? 1.5f : 0;
        t.line_gap = (float)(i % 2);
        t.wrap = i != 4;
        if (i % 2) t.shadow_colour = colour_hex(0x102030, 0.5f);
        t.colour = colour_hex(0x405060 + (uint32_t)i, 1);
        ui_text(i == 4 ? "AAAA BBBB AAAA BBBB AAAA" : "AB BA A\nB AB", &t);
      }
      ui_close();
    }
    ui_close();
  };
  for (float scroll : {0.0f, 7.0f, 19.5f, 40.0f, 80.0f, 400.0f}) {
    ui.frame(declare);
    ui_set_scroll(list, scroll);
    ui.frame(declare);
    // The plain way: every line of every text, under the list's clip.
    RECT clip = rect(list);
    draw_begin(ui.width, ui.height);
    draw_push_clip(clip.x, clip.y, clip.w, clip.h);
    for (const ELEMENT* e : UI_HARNESS::texts()) {
      const TEXT_STYLE& ts = e->text_style;
      const float lh = font_line_height(ts.font, ts.size);
      const float step = lh + ts.line_gap, top = lh / 12 + ts.line_gap * 0.5f;
      const float d = std::floor(ts.shadow_offset * ts.size + 0.5f);
      const float along = ts.align == 1 ? 0.5f : ts.align == 2 ? 1.0f : 0.0f;
      for (size_t i = 0; i < e->lines.size(); i++) {
        const TEXT_LINE& line = e->lines[i];
        if (!line.length) continue;
        float lx = e->x + std::floor((e->w - line.width) * along), ly = e->y + (float)i * step + top;
        const char* s = e->text.data() + line.start;
        if (ts.shadow_colour.a > 0)
          draw_text_n(ts.font, s, line.length, ts.size, lx + d, ly + d, ts.shadow_colour, ts.letter_spacing);
        draw_text_n(ts.font, s, line.length, ts.size, lx, ly, ts.colour, ts.letter_spacing);
      }
    }
    std::vector<FLAT_VERTEX> plain;
    for (const FLAT_VERTEX& v : draw_vertices())
      if (v.place[2] == FLAT_LETTER) plain.push_back(v);
    draw_flush();
    std::vector<FLAT_VERTEX> drawn;
    for (const FLAT_VERTEX& v : ui.vertices)
      if (v.place[2] == FLAT_LETTER) drawn.push_back(v);
    EXPECT_TRUE(same_vertices(plain, drawn)) << "scroll " << scroll << ": " << drawn.size() << " letter vertices, "
                                             << plain.size() << " drawn whole";
    if (scroll == 19.5f) {
      EXPECT_GT(drawn.size(), 0u);
    }
  }
}

// Frames whose texts change in place (same length, other letters), whose
// slots change between texts and boxes, whose widths, scale and font pack
// change: each must lay its texts out as the first frame of a fresh
// context lays out the same declaration.
TEST(UiTextFast, LaterFramesLayTextOutAsAFreshFrameWould) {
  UI_HARNESS ui(400, 300);
  struct LAID {
    std::vector<std::string> texts;
    std::vector<float> sizes;  // pref_w, min_w, x, y, w, h of each text
    std::vector<TEXT_LINE> lines;
  };
  auto laid_out = [] {
    LAID out;
    for (const ELEMENT* e : UI_HARNESS::texts()) {
      out.texts.push_back(e->text);
      for (float v : {e->pref_w, e->min_w, e->x, e->y, e->w, e->h}) out.sizes.push_back(v);
      out.lines.insert(out.lines.end(), e->lines.begin(), e->lines.end());
    }
    return out;
  };
  auto declare = [](int n) {
    return [n] {
      STYLE row = box(size_fixed(n == 5 ? 90.0f : 130.0f), size_fit(), 0);
      ui_open(0, &row);
      if (n == 3) {  // a box where texts stood, then texts again
        STYLE b = box(size_fixed(10), size_fixed(10));
        ui_open(0, &b);
        ui_close();
      }
      const char* first = n == 2 ? "BA AB BA" : "AB BA AB";  // the same length
      ui_text(first, nullptr);
      ui_text(n == 4 ? "" : "A B\nAB AB AB", nullptr);
      TEXT_STYLE big;
      big.size = n == 6 ? 16 : 32;
      ui_text("AAA BBB \xC3\xA9 AAA", &big);
      ui_close();
    };
  };
  auto pack_for = [](int n) { return n >= 7 ? fixture::small_pack(false) : fixture::small_pack(); };
  std::vector<LAID> later;
  for (int n = 0; n < 9; n++) {
    if (n == 7) {
      ASSERT_TRUE(fixture::load(pack_for(n)));  // another pack: other widths
    }
    ui_set_metrics(n == 8 ? 1.5f : 1, 1, 0, 0, 0, 0);
    ui.frame(declare(n));
    ui.frame(declare(n));  // and once more, all of it kept
    later.push_back(laid_out());
  }
  for (int n = 0; n < 9; n++) {
    ui_reset_context();
    ASSERT_TRUE(fixture::load(pack_for(n)));
    ui_set_metrics(n == 8 ? 1.5f : 1, 1, 0, 0, 0, 0);
    ui.frame(declare(n));
    LAID fresh = laid_out();
    EXPECT_EQ(fresh.texts, later[(size_t)n].texts) << "frame " << n;
    EXPECT_EQ(fresh.sizes, later[(size_t)n].sizes) << "frame " << n;
    ASSERT_EQ(fresh.lines.size(), later[(size_t)n].lines.size()) << "frame " << n;
    for (size_t i = 0; i < fresh.lines.size(); i++) {
      EXPECT_EQ(fresh.lines[i].start, later[(size_t)n].lines[i].start) << "frame " << n;
      EXPECT_EQ(fresh.lines[i].length, later[(size_t)n].lines[i].length) << "frame " << n;
      EXPECT_EQ(fresh.lines[i].width, later[(size_t)n].lines[i].width) << "frame " << n;
    }
  }
}

// What a text or a box drew and a text's accessibility id are kept from
// frame to frame. After every change below, the first frame (which must not take stale
// drawing) and the second (which takes what the first kept) must draw and
// be heard exactly as the first frame of a fresh context with the same
// declaration: vertices bit for bit, batches, items and the signature.
TEST(UiTextFast, KeptDrawingIsWhatAFreshFrameDrawsAndHears) {
  UI_HARNESS ui(640, 480);
  struct KNOBS {
    std::string text = "AB BA AB";
    uint32_t colour = 0x405060;
    float alpha = 1;
    uint32_t shadow = 0;  // 0: none
    float size = 16, spacing = 0;
    int align = 0;
    float shift = 0;    // the width of a box before the column
    float column = 90;  // the column's width: where lines wrap
    float scroll = 0;
    bool last_text = true;  // the last text is declared
    bool box_first = false;  // a box takes the first text's slot
    const char* list_name = "list";  // the list's id: the texts' parent
    const char* list_label = "Story";
    const char* button_text = "AB";
    uint32_t card = 0x304050;
    float radius = 4, border = 1, drop = 2;
    float scale = 1;
    int target_w = 640, target_h = 480;
    bool other_pack = false;
  };
  auto declare = [](const KNOBS& k) {
    return [k] {
      const UI_ID list = ui_id(k.list_name);
      ui_set_scroll(list, k.scroll);
      STYLE s = box(size_fixed(200), size_fixed(80), 0);
      s.scroll = 1;
      s.role = ROLE_LIST;
      s.name = k.list_label;
      ui_open(list, &s);
      STYLE spacer = box(size_fixed(k.shift), size_fixed(4));
      ui_open(0, &spacer);
      ui_close();
      STYLE column = box(size_fixed(k.column), size_fit());
      ui_open(0, &column);
      STYLE card = box(size_fixed(60), size_fixed(12));  // shadow, gradient, round border
      card.background = colour_hex(k.card, 1);
      card.background_bottom = colour_hex(0x203040, 1);
      card.radius = k.radius;
      card.border_colour = colour_hex(0xC0A060, 1);
      card.border_width = k.border;
      card.shadow_colour = colour_hex(0x000000, 0.5f);
      card.shadow_size = 3;
      card.shadow_drop = k.drop;
      ui_open(0, &card);
      ui_close();
      if (k.box_first) {
        STYLE b = box(size_fixed(10), size_fixed(10));
        ui_open(0, &b);
        ui_close();
      }
      TEXT_STYLE t;
      t.size = k.size;
      t.colour = colour_hex(k.colour, k.alpha);
      t.letter_spacing = k.spacing;
      t.align = k.align;
      if (k.shadow) t.shadow_colour = colour_hex(k.shadow, 0.5f);
      ui_text(k.text.c_str(), &t);
      TEXT_STYLE across;  // one line longer than the list: letters cut at its edge
      across.wrap = 0;
      ui_text("AAAA BBBB AAAA BBBB AAAA BBBB AAAA", &across);
      ui_text("B\xC3\xA9 AB", nullptr);  // beyond ASCII
      ui_text("BB AA BB AA BB AA", nullptr);
      ui_close();
      STYLE second = box(size_fixed(60), size_fit());
      ui_open(0, &second);
      STYLE go = box(size_fit(), size_fit());
      go.role = ROLE_BUTTON;
      ui_open(ui_id("go"), &go);
      ui_text(k.button_text, nullptr);  // the button's name
      ui_close();
      if (k.last_text) ui_text("A BB A", nullptr);
      ui_close();
      ui_close();
    };
  };
  struct SEEN {
    std::vector<FLAT_VERTEX> vertices;
    std::vector<DRAW_BATCH> batches;
    std::vector<std::string> items;
    uint32_t signature = 0;
  };
  auto seen = [&ui] {
    SEEN out{ui.vertices, ui.batches, {}, ui_access_signature()};
    for (int i = 0; i < ui_access_count(); i++) {
      const ACCESS_ITEM& a = ui_access_item(i);
      char head[160];
      std::snprintf(head, sizeof head, "%08x %d %u %d %g %g %g %g ", a.id, a.role, a.state, a.parent, a.rect[0],
                    a.rect[1], a.rect[2], a.rect[3]);
      out.items.push_back(head + a.name + "|" + a.text);
    }
    return out;
  };
  auto set_up = [&ui](const KNOBS& k) {
    ui.width = k.target_w, ui.height = k.target_h;
    ui_set_metrics(k.scale, 1, 0, 0, 0, 0);
  };
  struct CASE {
    const char* what;
    void (*change)(KNOBS&);
  };
  const CASE cases[] = {
      {"nothing", [](KNOBS&) {}},
      {"the text changed in place", [](KNOBS& k) { k.text = "BA AB BA"; }},
      {"the colour", [](KNOBS& k) { k.colour = 0x405061; }},
      {"the see-through", [](KNOBS& k) { k.alpha = 0.5f; }},
      {"a shadow", [](KNOBS& k) { k.shadow = 0x102030; }},
      {"the shadow's colour", [](KNOBS& k) { k.shadow = 0x102031; }},
      {"the size", [](KNOBS& k) { k.size = 32; }},
      {"letter spacing", [](KNOBS& k) { k.spacing = 1.5f; }},
      {"the card's background", [](KNOBS& k) { k.card = 0x304051; }},
      {"the card's corners", [](KNOBS& k) { k.radius = 5; }},
      {"the card's border", [](KNOBS& k) { k.border = 2; }},
      {"the card's shadow", [](KNOBS& k) { k.drop = 3; }},
      {"centred", [](KNOBS& k) { k.align = 1; }},
      {"moved right by a box before", [](KNOBS& k) { k.shift = 7; }},
      {"moved a fraction of a pixel", [](KNOBS& k) { k.shift = 7.25f; }},
      {"wrapped narrower", [](KNOBS& k) { k.column = 40; }},
      {"scrolled: the clip cuts other letters", [](KNOBS& k) { k.scroll = 9; }},
      {"the last text left out", [](KNOBS& k) { k.last_text = false; }},
      {"still left out: its drawing let go", [](KNOBS&) {}},
      {"the last text back", [](KNOBS& k) { k.last_text = true; }},
      {"a box in the first text's slot", [](KNOBS& k) { k.box_first = true; }},
      {"the box gone again", [](KNOBS& k) { k.box_first = false; }},
      {"the texts' parent has another id", [](KNOBS& k) { k.list_name = "other list"; }},
      {"the list's name", [](KNOBS& k) { k.list_label = "Stories"; }},
      {"the button's text, heard as its name", [](KNOBS& k) { k.button_text = "BA"; }},
      {"the scale", [](KNOBS& k) { k.scale = 1.5f; }},
      {"the target's size", [](KNOBS& k) { k.target_w = 630, k.target_h = 470; }},
      {"another font pack", [](KNOBS& k) { k.other_pack = true; }},
  };
  KNOBS k;
  std::vector<KNOBS> steps;
  std::vector<SEEN> first, second;
  for (const CASE& c : cases) {
    c.change(k);
    steps.push_back(k);
    if (k.other_pack) {
      ASSERT_TRUE(fixture::load(fixture::small_pack(false)));
    }
    set_up(k);
    ui.frame(declare(k));
    first.push_back(seen());
    ui.frame(declare(k));
    second.push_back(seen());
  }
  for (size_t n = 0; n < steps.size(); n++) {
    ui_reset_context();
    ASSERT_TRUE(fixture::load(steps[n].other_pack ? fixture::small_pack(false) : fixture::small_pack()));
    set_up(steps[n]);
    ui.frame(declare(steps[n]));
    const SEEN fresh = seen();
    ASSERT_GT(fresh.vertices.size(), 0u);
    for (const SEEN* later : {&first[n], &second[n]}) {
      const char* which = later == &first[n] ? "first frame" : "second frame";
      EXPECT_TRUE(same_vertices(fresh.vertices, later->vertices))
          << cases[n].what << ", " << which << ": " << later->vertices.size() << " vertices, fresh "
          << fresh.vertices.size();
      ASSERT_EQ(fresh.batches.size(), later->batches.size()) << cases[n].what << ", " << which;
      for (size_t i = 0; i < fresh.batches.size(); i++) {
        EXPECT_EQ(fresh.batches[i].picture, later->batches[i].picture) << cases[n].what << ", " << which;
        EXPECT_EQ(fresh.batches[i].first, later->batches[i].first) << cases[n].what << ", " << which;
        EXPECT_EQ(fresh.batches[i].count, later->batches[i].count) << cases[n].what << ", " << which;
      }
      EXPECT_EQ(fresh.items, later->items) << cases[n].what << ", " << which;
      EXPECT_EQ(fresh.signature, later->signature) << cases[n].what << ", " << which;
    }
  }
}

}  // namespace
