#include "ui/font_pack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "base/settings.h"
#include "ui/emoji.h"
#include "ui_fixtures.h"
#include "ui_harness.h"

namespace {

using namespace y3d;
using namespace y3d::fixture;

const char* const DEJAVU = "/usr/share/fonts/truetype/dejavu";

// Offsets of the small pack's parts, for breaking it on purpose.
constexpr size_t STRIKE0 = 20;
constexpr size_t GLYPH_BYTES = 24;

size_t image_header_offset(const MADE_PACK& p) {
  size_t at = 20;
  for (const MADE_STRIKE& s : p.strikes) at += 40 + s.glyphs.size() * GLYPH_BYTES;
  return at + (size_t)p.letter_width * p.letter_height;
}

void put_u32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + (size_t)i] = (uint8_t)(v >> (8 * i));
}
void put_f32(std::vector<uint8_t>& b, size_t at, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  put_u32(b, at, u);
}

TEST(FontPack, MakerPackLoadsWithEveryNamedFont) {
  MADE_PACK pack;
  std::string error;
  ASSERT_TRUE(render_font_strikes(interface_fonts(DEJAVU), {'A', 'g', '?', ' ', 0xE9}, 1024, pack, error)) << error;
  add_placeholder_images(pack, std::string(DEJAVU) + "/DejaVuSans-Bold.ttf");
  ASSERT_TRUE(load(pack));
  for (const char* name : {"title", "body", "body_bold", "body_italic", "mono", "numbers"}) {
    int f = font_index(name);
    ASSERT_GE(f, 0) << name;
    ASSERT_EQ(font_at(f)->strikes.size(), 3u) << name;
    EXPECT_EQ(font_at(f)->strikes[0].size, 10);
    EXPECT_EQ(font_at(f)->strikes[1].size, 16);
    EXPECT_EQ(font_at(f)->strikes[2].size, 32);
    EXPECT_GT(measure_text(f, "Ag", 20), 10) << name;
    EXPECT_GT(font_line_height(f, 20), 20) << name;
  }
  const STRIKE* s = choose_strike(font_index("body"), 32);
  const GLYPH& a = s->glyphs.at('A');
  EXPECT_TRUE(a.ink);
  EXPECT_LT(a.top, -0.5f);  // the box starts above the baseline
  EXPECT_FALSE(s->glyphs.at(' ').ink);
  // The distance field's edge is 128: the box holds inside values (the
  // stroke) and its corner, in the padding, is outside.
  int w = 0, h = 0;
  const uint8_t* px = letter_atlas_pixels(&w, &h);
  ASSERT_NE(px, nullptr);
  int x0 = (int)std::lround(a.u0 * w), y0 = (int)std::lround(a.v0 * h);
  int x1 = (int)std::lround(a.u1 * w), y1 = (int)std::lround(a.v1 * h);
  int most = 0;
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++) most = std::max(most, (int)px[((size_t)y * w + x) * 4]);
  EXPECT_GT(most, 150);
  EXPECT_LT(px[((size_t)y0 * w + x0) * 4 + 3], 100);
  for (const char* name : {"glove", "vine", "vine_gold", "diamond", "chevron_back", "figure_1"}) {
    float iw = 0, ih = 0;
    EXPECT_TRUE(image_size(image_index(name), &iw, &ih)) << name;
    EXPECT_GT(iw * ih, 0) << name;
  }
}

// The pack the build puts beside the program.
bool load_built_pack() {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(Y3D_BINARY_DIR "/ui_font.bin", "rb");
  if (!f) return false;
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(f);
  return load_ui_fonts(bytes.data(), bytes.size());
}

TEST(FontPack, TheBuiltPackHoldsWhatTheScreensUse) {
  ASSERT_TRUE(load_built_pack()) << "the build makes ui_font.bin beside the program";
  for (const char* name : {"title", "body", "body_bold", "body_italic", "mono", "numbers"}) {
    const FONT* font = font_at(font_index(name));
    ASSERT_NE(font, nullptr) << name;
    ASSERT_EQ(font->strikes.size(), 3u) << name;
    for (const STRIKE& s : font->strikes) {
      for (uint32_t c = 0x20; c < 0x7F; c++) EXPECT_TRUE(s.glyphs.count(c)) << name << " " << c;
      // Letters, dashes, quotes and marks the screens write.
      for (uint32_t c : {0xE9u, 0xD7u, 0xB7u, 0xB0u, 0x2013u, 0x2014u, 0x2019u, 0x201Cu, 0x201Du, 0x2026u, 0x2022u,
                         0x2192u, 0x2212u})
        EXPECT_TRUE(s.glyphs.count(c)) << name << " U+" << std::hex << c;
    }
  }
  const STRIKE* body = choose_strike(font_index("body"), 16);
  for (uint32_t c : {0x2713u, 0x2605u, 0x25BEu, 0x25B8u, 0x263Eu, 0x2600u, 0x29C9u})
    EXPECT_TRUE(body->glyphs.count(c)) << c;
  for (const char* name : {"glove", "vine", "vine_gold", "panel_leaf", "diamond", "compass_ring", "joy_ring",
                           "chevron_back", "remove", "figure_1", "voice_mic", "chat_emoji", "filter_all",
                           "filter_places", "filter_things", "filter_beings", "bar_crest", "bar_whisper", "bar_mail",
                           "bar_level", "bar_gold", "bar_xp", "bar_fed", "bar_mind", "skill_attack", "skill_other",
                           "slot_ring", "slot_trinket"})
    EXPECT_GE(image_index(name), 0) << name;
  // Frames keep their corners when stretched.
  EXPECT_GT(image_at(image_index("vine"))->inset_x, 0);
}

// A glyph's distance values in its box of the letter atlas, as its
// strike's own size draws them: inside the outline from 128 up.
struct GLYPH_BOX {
  int width = 0, height = 0;
  std::vector<uint8_t> value;
  bool ink(int x, int y) const { return value[(size_t)y * width + (size_t)x] >= 128; }
};

GLYPH_BOX glyph_box(const GLYPH& g) {
  int aw = 0, ah = 0;
  const uint8_t* atlas = letter_atlas_pixels(&aw, &ah);
  const int x0 = (int)std::lround(g.u0 * aw), y0 = (int)std::lround(g.v0 * ah);
  GLYPH_BOX b;
  b.width = (int)std::lround(g.u1 * aw) - x0;
  b.height = (int)std::lround(g.v1 * ah) - y0;
  for (int y = 0; y < b.height; y++)
    for (int x = 0; x < b.width; x++) b.value.push_back(atlas[((size_t)(y0 + y) * aw + (size_t)(x0 + x)) * 4]);
  return b;
}

// The counters the ink encloses: pieces of the outside (joined side to
// side) that do not reach the box's border. An 8 has two, a 0 one, dot or not.
int counters(const GLYPH_BOX& b) {
  std::vector<char> seen((size_t)b.width * b.height, 0);
  int found = 0;
  for (int y = 0; y < b.height; y++)
    for (int x = 0; x < b.width; x++) {
      if (seen[(size_t)y * b.width + x] || b.ink(x, y)) continue;
      bool open = false;
      std::vector<std::pair<int, int>> stack = {{x, y}};
      seen[(size_t)y * b.width + x] = 1;
      while (!stack.empty()) {
        auto [cx, cy] = stack.back();
        stack.pop_back();
        open |= cx == 0 || cy == 0 || cx == b.width - 1 || cy == b.height - 1;
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& d : steps) {
          const int nx = cx + d[0], ny = cy + d[1];
          if (nx < 0 || ny < 0 || nx >= b.width || ny >= b.height) continue;
          if (seen[(size_t)ny * b.width + nx] || b.ink(nx, ny)) continue;
          seen[(size_t)ny * b.width + nx] = 1;
          stack.push_back({nx, ny});
        }
      }
      if (!open) found++;
    }
  return found;
}

// The joined squares, which no font has, are two white squares in the box of
// one: they take its room and stand where it stands, their ink turns its
// top left and its bottom right corners as its own does, and it encloses
// three counters (each square's and their overlap) where the white square
// encloses one.
TEST(FontPack, TheJoinedSquaresAreTwoWhiteSquaresInTheBoxOfOne) {
  ASSERT_TRUE(load_built_pack());
  for (const STRIKE& s : font_at(font_index("body"))->strikes) {
    const std::string where = "at " + std::to_string((int)s.size);
    ASSERT_TRUE(s.glyphs.count(0x29C9u) && s.glyphs.count(0x25A1u));
    const GLYPH& j = s.glyphs.at(0x29C9u);
    const GLYPH& q = s.glyphs.at(0x25A1u);
    ASSERT_TRUE(j.ink && q.ink);
    EXPECT_EQ(j.width, q.width) << where;
    EXPECT_EQ(j.height, q.height) << where;
    EXPECT_EQ(j.advance, q.advance) << where;
    EXPECT_EQ(j.left, q.left) << where;
    EXPECT_EQ(j.top, q.top) << where;
    const GLYPH_BOX jb = glyph_box(j), qb = glyph_box(q);
    ASSERT_EQ(jb.width, qb.width);
    ASSERT_EQ(jb.height, qb.height);
    int differ = 0, corner_ink = 0;
    for (int y = 0; y < qb.height; y++)
      for (int x = 0; x < qb.width; x++) {
        const bool top_left = 3 * x < qb.width && 3 * y < qb.height;
        const bool bottom_right = 3 * x >= 2 * qb.width && 3 * y >= 2 * qb.height;
        if (!top_left && !bottom_right) continue;
        differ += jb.ink(x, y) != qb.ink(x, y);
        corner_ink += qb.ink(x, y);
      }
    EXPECT_EQ(differ, 0) << where;
    EXPECT_GT(corner_ink, 0) << where;
    EXPECT_EQ(counters(qb), 1) << where;
    EXPECT_EQ(counters(jb), 3) << where;
  }
}

// Every letter of the built pack lies whole inside its atlas box, with
// margin to spare, at every strike: a box that cut a letter would hold its
// edge (128) or ink on its border, as would a field filled wrongly around
// its outline. And the 0 reads as 0 at every strike of
// every font: its dot, where it has one, stays apart from its sides. The
// monospace 0 at 10 pixels had its dot and its sides joined into one bar,
// two counters like an 8, and the party list read 70 % as "78%".
TEST(FontPack, BuiltLettersAreWholeInTheirBoxesAndNoZeroReadsAsEight) {
  ASSERT_TRUE(load_built_pack());
  int glyphs = 0;
  for (int f = 0; f < font_count(); f++)
    for (const STRIKE& s : font_at(f)->strikes) {
      const std::string where = font_at(f)->name + " at " + std::to_string((int)s.size);
      std::string cut;
      for (const auto& [code, g] : s.glyphs) {
        if (!g.ink) continue;
        glyphs++;
        const GLYPH_BOX b = glyph_box(g);
        ASSERT_GT(b.width, 2) << where << " U+" << std::hex << code;
        ASSERT_GT(b.height, 2) << where << " U+" << std::hex << code;
        int most = 0;
        for (int x = 0; x < b.width; x++)
          most = std::max({most, (int)b.value[(size_t)x], (int)b.value[(size_t)(b.height - 1) * b.width + x]});
        for (int y = 0; y < b.height; y++)
          most = std::max({most, (int)b.value[(size_t)y * b.width], (int)b.value[(size_t)y * b.width + b.width - 1]});
        char named[32];
        std::snprintf(named, sizeof named, " U+%04X (%d)", code, most);
        if (most >= 112 && cut.size() < 200) cut += named;
      }
      EXPECT_EQ(cut, "") << "letters that reach the border of their box in " << where;
      ASSERT_TRUE(s.glyphs.count('0') && s.glyphs.count('8')) << where;
      EXPECT_EQ(counters(glyph_box(s.glyphs.at('0'))), 1) << "the 0 of " << where;
      EXPECT_EQ(counters(glyph_box(s.glyphs.at('8'))), 2) << "the 8 of " << where;
    }
  EXPECT_GT(glyphs, 1000);
}

std::string utf8(uint32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += (char)cp;
  } else if (cp < 0x800) {
    out += (char)(0xC0 | cp >> 6), out += (char)(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += (char)(0xE0 | cp >> 12), out += (char)(0x80 | (cp >> 6 & 0x3F)), out += (char)(0x80 | (cp & 0x3F));
  } else {
    out += (char)(0xF0 | cp >> 18), out += (char)(0x80 | (cp >> 12 & 0x3F));
    out += (char)(0x80 | (cp >> 6 & 0x3F)), out += (char)(0x80 | (cp & 0x3F));
  }
  return out;
}

// Every glyph of every font, at the size of each of its strikes, written
// alone in a box as tall as its line that clips what it holds (as the
// party card's name box and a page's title box do), keeps every row of its
// ink: the rows of its field that the shader draws about half covered or
// more (from 120 up; the edge is 128 and the field falls 128 over 4 to 6
// pixels). The fonts' own ascents put the baseline so low in the line
// that a clipping box cut the tail off every descender, two or three rows
// of a g at 16 pixels.
TEST(FontPack, EveryGlyphLiesWholeInsideItsLine) {
  harness::UI_HARNESS ui(2048, 1200);
  ASSERT_TRUE(harness::UI_HARNESS::use_built_fonts());
  use_emoji_sheet_lookup(nullptr);
  int aw = 0, ah = 0;
  const uint8_t* atlas = letter_atlas_pixels(&aw, &ah);
  ASSERT_NE(atlas, nullptr);
  int checked = 0;
  for (int f = 0; f < font_count(); f++)
    for (const STRIKE& s : font_at(f)->strikes) {
      const std::string where = font_at(f)->name + " at " + std::to_string((int)s.size);
      std::vector<uint32_t> codes;
      // A character that shows nothing (the soft hyphen) takes no room.
      for (const auto& [code, g] : s.glyphs)
        if (g.ink && measure_text(f, utf8(code).c_str(), s.size) > 0) codes.push_back(code);
      std::sort(codes.begin(), codes.end());
      const int across = (int)(2048 / (2.5f * s.size));
      ui.frame([&] {
        STYLE page = harness::box(size_fit(), size_fit(), 1);
        ui_open(0, &page);
        for (size_t first = 0; first < codes.size(); first += (size_t)across) {
          STYLE row = harness::box(size_fit(), size_fit(), 0);
          ui_open(0, &row);
          for (size_t i = first; i < codes.size() && i < first + (size_t)across; i++) {
            // Room on the left for letters that reach back past the pen.
            STYLE cell = harness::box(size_fixed(2.5f * s.size), size_fit(), 1);
            cell.padding[0] = 0.5f * s.size;
            cell.clip = 1;
            ui_open(0, &cell);
            TEXT_STYLE t;
            t.font = f;
            t.size = s.size;
            t.wrap = 0;
            ui_text(utf8(codes[i]).c_str(), &t);
            ui_close();
          }
          ui_close();
        }
        ui_close();
      });
      std::vector<const FLAT_VERTEX*> quads;
      for (size_t v = 0; v + 5 < ui.vertices.size(); v += 6)
        if (ui.vertices[v].place[2] == FLAT_LETTER) quads.push_back(&ui.vertices[v]);
      size_t next = 0;
      std::string cut;
      for (uint32_t code : codes) {
        const GLYPH& g = s.glyphs.at(code);
        const int x0 = (int)std::lround(g.u0 * aw), x1 = (int)std::lround(g.u1 * aw);
        const int y0 = (int)std::lround(g.v0 * ah), y1 = (int)std::lround(g.v1 * ah);
        int top = -1, bottom = -1;
        for (int y = y0; y < y1; y++)
          for (int x = x0; x < x1; x++)
            if (atlas[((size_t)y * aw + (size_t)x) * 4] >= 120) {
              if (top < 0) top = y;
              bottom = y + 1;
              break;
            }
        if (top < 0) continue;
        checked++;
        // The glyph's quad, its atlas rows cut in proportion by the clip;
        // none when the clip hid it all.
        float kept_top = 0, kept_bottom = 0;
        const auto mine = [&](const FLAT_VERTEX* q) {
          const float u = (q[0].texture[0] + q[2].texture[0]) / 2, v = (q[0].texture[1] + q[2].texture[1]) / 2;
          return u > g.u0 && u < g.u1 && v > g.v0 && v < g.v1;
        };
        if (next < quads.size() && mine(quads[next])) {
          kept_top = quads[next][0].texture[1] * (float)ah, kept_bottom = quads[next][2].texture[1] * (float)ah;
          next++;
        }
        const int lost_above = std::max(0, (int)std::ceil(kept_top - (float)top - 0.01f));
        const int lost_below = std::max(0, (int)std::ceil((float)bottom - kept_bottom - 0.01f));
        char named[64];
        std::snprintf(named, sizeof named, " U+%04X (%d above, %d below)", code, lost_above, lost_below);
        if ((lost_above || lost_below) && cut.size() < 400) cut += named;
      }
      EXPECT_EQ(next, quads.size()) << where;
      EXPECT_EQ(cut, "") << "glyphs the line cuts in " << where;
    }
  EXPECT_GT(checked, 4000);
}

TEST(FontPack, BrokenPacksAreRefusedAndKeepThePreviousTables) {
  const MADE_PACK good = small_pack();
  ASSERT_TRUE(load(good));
  const int body = font_index("body");
  const float width = measure_text(body, "AB", 16);
  ASSERT_EQ(width, (0.5f + 0.625f) * 16);
  const std::vector<uint8_t> bytes = write_font_pack(good);
  const size_t images = image_header_offset(good);
  const size_t first_image = images + 12;

  struct BREAK {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> change;
  };
  const BREAK breaks[] = {
      {"magic", [](auto& b) { b[0] = 'X'; }},
      {"version 2", [](auto& b) { put_u32(b, 4, 2); }},
      {"letter atlas 8193 wide", [](auto& b) { put_u32(b, 8, 8193); }},
      {"letter atlas 0 high", [](auto& b) { put_u32(b, 12, 0); }},
      {"65 strikes", [](auto& b) { put_u32(b, 16, 65); }},
      {"no strikes", [](auto& b) { put_u32(b, 16, 0); }},
      {"a strike more than there is", [](auto& b) { put_u32(b, 16, 4); }},
      {"strike size 0", [](auto& b) { put_f32(b, STRIKE0 + 16, 0); }},
      {"strike size NaN", [](auto& b) { put_f32(b, STRIKE0 + 16, NAN); }},
      // Metrics that are not numbers would place every letter nowhere.
      {"strike size infinite", [](auto& b) { put_f32(b, STRIKE0 + 16, INFINITY); }},
      {"ascent NaN", [](auto& b) { put_f32(b, STRIKE0 + 24, NAN); }},
      {"line height infinite", [](auto& b) { put_f32(b, STRIKE0 + 32, -INFINITY); }},
      {"glyph left NaN", [](auto& b) { put_f32(b, STRIKE0 + 40 + 12, NAN); }},
      {"glyph top infinite", [](auto& b) { put_f32(b, STRIKE0 + 40 + 16, INFINITY); }},
      {"glyph advance NaN", [](auto& b) { put_f32(b, STRIKE0 + 40 + 20, NAN); }},
      {"65537 glyphs", [](auto& b) { put_u32(b, STRIKE0 + 36, 65537); }},
      {"glyphs past the end", [](auto& b) { put_u32(b, STRIKE0 + 36, 60000); }},
      {"image atlas 8193 wide", [&](auto& b) { put_u32(b, images, 8193); }},
      {"image atlas 0 high", [&](auto& b) { put_u32(b, images + 4, 0); }},
      {"257 images", [&](auto& b) { put_u32(b, images + 8, 257); }},
      {"images past the end", [&](auto& b) { put_u32(b, images + 8, 200); }},
      {"an image 0 wide", [&](auto& b) { b[first_image + 20] = 0, b[first_image + 21] = 0; }},
      {"an image 0 high", [&](auto& b) { b[first_image + 22] = 0, b[first_image + 23] = 0; }},
      {"image pixels cut", [](auto& b) { b.pop_back(); }},
  };
  for (const BREAK& br : breaks) {
    std::vector<uint8_t> broken = bytes;
    br.change(broken);
    EXPECT_FALSE(load_ui_fonts(broken.data(), broken.size())) << br.what;
    EXPECT_EQ(font_index("body"), body) << br.what;
    EXPECT_EQ(measure_text(body, "AB", 16), width) << br.what;
  }
  // Every cut of the file is refused.
  for (size_t n = 0; n < bytes.size(); n++) ASSERT_FALSE(load_ui_fonts(bytes.data(), n)) << n;
  EXPECT_FALSE(load_ui_fonts(nullptr, 100));
  EXPECT_EQ(measure_text(body, "AB", 16), width);
  // Bytes past the image atlas are ignored.
  std::vector<uint8_t> longer = bytes;
  longer.insert(longer.end(), 10, 0xAB);
  EXPECT_TRUE(load_ui_fonts(longer.data(), longer.size()));
}

TEST(FontPack, DamagedBytesNeverCrash) {
  RECORDING_RENDERER renderer;
  const std::vector<uint8_t> bytes = write_font_pack(small_pack());
  uint32_t seed = 7;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  int loaded = 0;
  for (int round = 0; round < 3000; round++) {
    std::vector<uint8_t> b = bytes;
    int flips = 1 + (int)(next() % 4);
    for (int i = 0; i < flips; i++) b[next() % b.size()] = (uint8_t)(next() >> 24);
    if (next() % 4 == 0) b.resize(next() % b.size());
    if (!load_ui_fonts(b.data(), b.size())) continue;
    loaded++;
    // Whatever was read must measure and draw any text without harm.
    std::string text;
    for (int i = 0; i < 24; i++) text += (char)(next() >> 24);
    draw_begin(64, 64);
    for (int f = 0; f < font_count(); f++) {
      measure_text_n(f, text.data(), text.size(), 15, 1);
      draw_text_n(f, text.data(), text.size(), 15, 3, 3, colour_hex(0xFFFFFF, 1), 0);
    }
    for (int im = 0; im < image_count(); im++) {
      draw_image_caps(im, 0, 0, 30, 9, colour_hex(0xFFFFFF, 1));
      draw_image_frame(im, 0, 0, 30, 9, 4, 1, colour_hex(0xFFFFFF, 1));
      draw_image_nine(im, im, 2, 2, 2, 2, 0, 0, 30, 9, 1, colour_hex(0xFFFFFF, 1));
    }
    draw_flush();
  }
  EXPECT_GT(loaded, 100);  // most flips land in pixels, and those packs still read
}

TEST(FontPack, StrikesSortBySizeAndTheChoiceRule) {
  ASSERT_TRUE(load(small_pack()));
  const int body = font_index("body");
  ASSERT_EQ(font_at(body)->strikes.size(), 2u);
  EXPECT_EQ(font_at(body)->strikes[0].size, 16);
  EXPECT_EQ(font_at(body)->strikes[1].size, 32);
  const struct {
    float asked, strike;
  } cases[] = {{18, 16}, {8, 16}, {18.8f, 16}, {20, 32}, {60, 32}};
  for (const auto& c : cases) EXPECT_EQ(choose_strike(body, c.asked)->size, c.strike) << c.asked;
  EXPECT_EQ(font_line_height(body, 18), 18 * 1.25f);
  EXPECT_EQ(font_line_height(-1, 18), 18);
  EXPECT_EQ(font_line_height(99, 18), 18);
  EXPECT_EQ(measure_text(-1, "AB", 16), 0);
  COLOUR white = colour_hex(0xFFFFFF, 1);
  EXPECT_EQ(draw_text(-1, "AB", 16, 12.5f, 0, white), 12.5f);
  // The first record of a code point counts.
  EXPECT_EQ(measure_text(body, "A", 20), 0.5f * 20);
}

TEST(FontPack, FontNamesAndTheMonoTextStyle) {
  ASSERT_TRUE(load(small_pack()));
  EXPECT_EQ(font_index("body"), 0);
  EXPECT_EQ(font_index("mono"), 1);
  EXPECT_EQ(font_index("title"), -1);
  ASSERT_TRUE(set_setting_text("text_style", "mono"));
  EXPECT_EQ(font_index("body"), 1);
  ASSERT_TRUE(load(small_pack(true, false)));
  EXPECT_EQ(font_index("body"), 0);
  set_setting_text("text_style", "plex");
  EXPECT_EQ(image_index("vine"), 1);
  EXPECT_EQ(image_index("nothing"), -1);
}

// Names are remembered by their address for the pack they were found in:
// a buffer naming each in turn, and a new pack with the images in another
// order and no mono font, must each find their own.
TEST(FontPack, NamesAreFoundAfreshForEachBufferAndPack) {
  ASSERT_TRUE(load(small_pack()));
  char name[16];
  const struct {
    const char* name;
    int image, font;
  } first[] = {{"glove", 0, -1}, {"vine", 1, -1}, {"mono", -1, 1}, {"nothing", -1, -1}};
  for (int round = 0; round < 2; round++)
    for (const auto& c : first) {
      std::snprintf(name, sizeof name, "%s", c.name);
      EXPECT_EQ(image_index(name), c.image) << c.name;
      EXPECT_EQ(font_index(name), c.font) << c.name;
      EXPECT_EQ(image_index(c.name), c.image) << c.name;
      EXPECT_EQ(font_index(c.name), c.font) << c.name;
    }
  MADE_PACK swapped = small_pack(true, false);
  std::swap(swapped.images[0], swapped.images[1]);
  ASSERT_TRUE(load(swapped));
  EXPECT_EQ(image_index("glove"), 1);
  EXPECT_EQ(image_index("vine"), 0);
  EXPECT_EQ(font_index("mono"), -1);
  EXPECT_EQ(font_index("body"), 0);
}

TEST(FontPack, ImageInsetsAreClamped) {
  ASSERT_TRUE(load(small_pack()));
  const IMAGE* vine = image_at(image_index("vine"));
  ASSERT_NE(vine, nullptr);
  EXPECT_EQ(vine->inset_x, 0.5f);
  EXPECT_EQ(vine->inset_y, 0);
  EXPECT_EQ(vine->u0, 0.5f);
  EXPECT_EQ(vine->v1, 1.0f);
  float w = 0, h = 0;
  EXPECT_TRUE(image_size(0, &w, &h));
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 2);
  EXPECT_FALSE(image_size(2, &w, &h));
}

TEST(FontPack, Utf8DecodingWithQuestionMarks) {
  ASSERT_TRUE(load(small_pack()));
  const int body = font_index("body");
  const float A = 0.5f, B = 0.625f, E = 0.75f, Q = 0.375f, SPACE = 0.25f;
  const struct {
    const char* what;
    std::string text;
    float width;  // in sizes
  } cases[] = {
      {"plain", "AB A", A + B + SPACE + A},
      {"two-byte letter", "A\xC3\xA9", A + E},
      {"missing code point", "A\xE4\xB8\x80" "B", A + Q + B},
      {"lone continuation", "\x80" "A", Q + A},
      {"text ends inside a two-byte character", "A\xC3", A + Q},
      {"three-byte character cut before a letter", "\xE2\x82" "A", Q + A},
      {"four-byte lead then ASCII", "\xF0" "AB", Q + A + B},
      {"zero byte ends the text", std::string("A\0B", 3), A},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(measure_text_n(body, c.text.data(), c.text.size(), 16, 0), c.width * 16) << c.what;
  // Spacing is added per character.
  EXPECT_FLOAT_EQ(measure_text_n(body, "AB", 2, 16, 3), (A + B) * 16 + 6);
  // Without "?" a missing character takes no room.
  ASSERT_TRUE(load(small_pack(false)));
  EXPECT_FLOAT_EQ(measure_text_n(body, "A\xE4\xB8\x80" "B", 5, 16, 0), (A + B) * 16);
}

TEST(FontPack, InlineEmojiTakeAFixedWidth) {
  ASSERT_TRUE(load(small_pack()));
  const int body = font_index("body");
  const std::string text = "A\xE2\x8C\x9B\xEF\xB8\x8F" "B";  // hourglass with a stray selector
  // Without the sheet the emoji reads as a character this font lacks, and
  // the selector as one that shows nothing.
  use_emoji_sheet_lookup(nullptr);
  EXPECT_FLOAT_EQ(measure_text_n(body, text.data(), text.size(), 16, 0), (0.5f + 0.375f + 0.625f) * 16);
  use_emoji_sheet_lookup(every_cell);
  EXPECT_FLOAT_EQ(measure_text_n(body, text.data(), text.size(), 16, 0), (0.5f + 1.25f + 0.625f) * 16);
  EXPECT_FLOAT_EQ(measure_text_n(body, text.data(), text.size(), 16, 2), (0.5f + 1.25f + 0.625f) * 16 + 6);
  // The same width whatever the font.
  EXPECT_FLOAT_EQ(measure_text(font_index("mono"), "\xF0\x9F\x98\x80", 20), 1.25f * 20);
  use_emoji_sheet_lookup(nullptr);
}

// Joiners and the other characters that show nothing take no room and
// draw nothing, however many a text holds: what a text costs to draw does
// not grow with them.
TEST(FontPack, CharactersThatShowNothingDrawNothing) {
  RECORDING_RENDERER renderer;
  ASSERT_TRUE(load(small_pack()));
  use_emoji_sheet_lookup(nullptr);
  const int body = font_index("body");
  const struct {
    const char* what;
    const char* character;
  } kinds[] = {{"zero-width joiner", "\xE2\x80\x8D"},
               {"zero-width space", "\xE2\x80\x8B"},
               {"variation selector", "\xEF\xB8\x8F"},
               {"byte order mark", "\xEF\xBB\xBF"},
               {"tag", "\xF3\xA0\x80\xA1"}};
  for (const auto& k : kinds)
    for (size_t count : {size_t(1), size_t(16), size_t(1024), size_t(65536)}) {
      std::string text = "A";
      for (size_t i = 0; i < count; i++) text += k.character;
      text += "B";
      EXPECT_FLOAT_EQ(measure_text_n(body, text.data(), text.size(), 16, 2), (0.5f + 0.625f) * 16 + 4)
          << k.what << " " << count;
      draw_begin(200, 100);
      const float pen = draw_text_n(body, text.data(), text.size(), 16, 10, 20, colour_hex(0x336699, 1), 2);
      EXPECT_FLOAT_EQ(pen, 10 + (0.5f + 0.625f) * 16 + 4) << k.what << " " << count;
      EXPECT_EQ(draw_vertices().size(), 12u) << k.what << " " << count;  // A and B
    }
}

TEST(FontPack, DrawTextPlacesLettersAndEmoji) {
  RECORDING_RENDERER renderer;
  ASSERT_TRUE(load(small_pack()));
  use_emoji_sheet_lookup(every_cell);
  const int body = font_index("body");
  draw_begin(200, 100);
  const COLOUR ink = colour_hex(0x336699, 0.5f);
  const std::string text = "A \xE2\x8C\x9B" "B";
  float pen = draw_text_n(body, text.data(), text.size(), 16, 10.4f, 20, ink, 0);
  EXPECT_FLOAT_EQ(pen, 10 + (0.5f + 0.25f + 1.25f + 0.625f) * 16);
  const std::vector<FLAT_VERTEX>& v = draw_vertices();
  ASSERT_EQ(v.size(), 18u);  // A, the emoji, B; the space has no ink
  auto px = [](const FLAT_VERTEX& f) { return (f.place[0] + 1) / 2 * 200; };
  auto py = [](const FLAT_VERTEX& f) { return (1 - f.place[1]) / 2 * 100; };
  const float baseline = std::floor(0.75f * 16 + 20 + 0.5f);
  EXPECT_FLOAT_EQ(px(v[0]), 10 + 0.05f * 16);
  EXPECT_NEAR(py(v[0]), baseline - 0.7f * 16, 1e-4);
  EXPECT_NEAR(px(v[2]) - px(v[0]), 8, 1e-4);  // the 16-pixel strike's box, at size 16
  EXPECT_EQ(v[0].place[2], FLAT_LETTER);
  EXPECT_FLOAT_EQ(v[0].tint[2], 0x99 / 255.0f);
  EXPECT_EQ(v[0].see_through, 0.5f);
  // The emoji: a picture square of 1.15 x size from baseline - 0.93 x size,
  // tinted with the colour's alpha in every channel.
  const FLAT_VERTEX& e = v[6];
  EXPECT_EQ(e.place[2], FLAT_PICTURE);
  EXPECT_NEAR(px(e), 10 + 0.75f * 16 + 0.05f * 16, 1e-4);
  EXPECT_NEAR(py(e), baseline - 0.93f * 16, 1e-4);
  EXPECT_NEAR(px(v[8]) - px(e), 1.15f * 16, 1e-3);
  EXPECT_EQ(e.tint[0], 0.5f);
  EXPECT_EQ(e.see_through, 0.5f);
  EXPECT_NEAR(e.texture[0], (1126 % 40) * 32 / 1280.0f, 1e-6);
  // Letters, the sheet, letters again.
  const std::vector<DRAW_BATCH>& b = draw_batches();
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[0].picture, draw_letter_picture());
  EXPECT_EQ(b[1].picture, 77);
  EXPECT_EQ(b[2].picture, draw_letter_picture());
  EXPECT_EQ(b[0].count + b[1].count + b[2].count, 18);
  use_emoji_sheet_lookup(nullptr);
}

TEST(FontPack, ReloadReplacesAtlasPicturesThatExist) {
  RECORDING_RENDERER renderer;
  ASSERT_TRUE(load(small_pack()));
  draw_begin(10, 10);
  PICTURE_ID letters = draw_letter_picture();
  ASSERT_GE(letters, 0);
  const RECORDED_PICTURE& pic = recording().pictures[(size_t)letters];
  EXPECT_EQ(pic.width, 64);
  EXPECT_EQ(pic.rgba[4 * 5 + 0], 5);  // the distance repeated in all four bytes
  EXPECT_EQ(pic.rgba[4 * 5 + 3], 5);
  MADE_PACK wider = small_pack();
  wider.letter_width = 128;
  ASSERT_TRUE(load(wider));
  EXPECT_EQ(draw_letter_picture(), letters);
  EXPECT_EQ(recording().pictures[(size_t)letters].width, 128);
}

}  // namespace
