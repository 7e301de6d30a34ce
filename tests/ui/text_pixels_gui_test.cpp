// The draw list and text through the real OpenGL ES 3 back end, read back
// from the window's framebuffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/sdl_layer.h"
#include "render/renderer.h"
#include "ui/emoji.h"
#include "gles_window.h"
#include "ui_fixtures.h"

namespace {

using namespace y3d;
using namespace y3d::fixture;

constexpr int W = 320, H = 160;

struct TextPixels : GlesWindow<W, H> {
  void begin_black_frame() {
    FRAME_SCENE scene = neutral_scene();
    scene.sky[0] = scene.sky[1] = scene.sky[2] = 0;
    begin_frame(scene);
    draw_begin(W, H);
  }
};

TEST_F(TextPixels, GradientRoundRectAndALineOfText) {
  // The body font from the maker, letters only, for speed.
  MADE_PACK pack;
  std::string error;
  std::vector<uint32_t> letters;
  for (uint32_t c = 0x20; c < 0x7F; c++) letters.push_back(c);
  ASSERT_TRUE(render_font_strikes({{"body", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", {16, 32}}}, letters,
                                  1024, pack, error))
      << error;
  add_placeholder_images(pack, "");
  ASSERT_TRUE(load(pack));
  const int body = font_index("body");

  begin_black_frame();
  // A box 200 x 60 at (20, 10), red at the top to blue at the bottom,
  // corners of radius 16.
  draw_round_rect(20, 10, 200, 60, 16, colour_hex(0xFF0000, 1), colour_hex(0x0000FF, 1));
  const char* line = "Hello, Yorvane";
  const float tx = 24, ty = 100, size = 24;
  const float width = measure_text(body, line, size);
  ASSERT_GT(width, 100);
  float pen = draw_text(body, line, size, tx, ty, colour_hex(0xFFFFFF, 1));
  EXPECT_NEAR(pen, tx + width, 0.01);
  draw_flush();
  PIXELS p = read_back();
  end_frame();
  ASSERT_EQ(p.rgba.size(), (size_t)W * H * 4);
  // The cleared ground, far from anything drawn.
  const uint8_t* ground = p.at(W - 5, H - 5);
  ASSERT_LT(ground[0] + ground[1] + ground[2], 60);
  auto near_ground = [&](const uint8_t* c) {
    return std::abs(c[0] - ground[0]) < 8 && std::abs(c[1] - ground[1]) < 8 && std::abs(c[2] - ground[2]) < 8;
  };

  // The gradient: red near the top band, blue near the bottom, a mix at the middle.
  const uint8_t* top = p.at(120, 12);
  const uint8_t* mid = p.at(120, 40);
  const uint8_t* bottom = p.at(120, 68);
  EXPECT_GT(top[0], 230);
  EXPECT_LT(top[2], 25);
  EXPECT_GT(bottom[2], 230);
  EXPECT_LT(bottom[0], 25);
  EXPECT_NEAR(mid[0], 127, 12);
  EXPECT_NEAR(mid[2], 127, 12);
  EXPECT_LT(mid[1], 20);
  // The rounded corner leaves its outer corner to the ground, but the edge
  // midpoints are filled.
  EXPECT_TRUE(near_ground(p.at(21, 11)));
  EXPECT_GT(p.at(21, 40)[0] + p.at(21, 40)[2], 200);
  EXPECT_GT(p.at(120, 11)[0], 200);
  // Outside the box: the dark ground.
  EXPECT_TRUE(near_ground(p.at(10, 40)));
  EXPECT_TRUE(near_ground(p.at(225, 40)));

  // The text: ink inside its measured box, none beyond it on the same rows.
  const float line_h = font_line_height(body, size);
  int ink = 0, stray = 0, left_most = W, right_most = -1;
  for (int y = (int)ty; y < (int)(ty + line_h) && y < H; y++)
    for (int x = 0; x < W; x++) {
      const uint8_t* c = p.at(x, y);
      bool lit = c[0] > 128 && c[1] > 128 && c[2] > 128;
      if (!lit) continue;
      if (x >= (int)tx - 1 && x <= (int)(tx + width) + 1) {
        ink++;
        left_most = std::min(left_most, x);
        right_most = std::max(right_most, x);
      } else {
        stray++;
      }
    }
  EXPECT_GT(ink, 300);
  EXPECT_EQ(stray, 0);
  EXPECT_LE(left_most, (int)tx + 4);       // "H" starts at the pen
  EXPECT_GE(right_most, (int)(tx + width) - 6);  // "e" ends near the advance
  // Between the lines of text and the box nothing is lit.
  for (int x = 0; x < W; x++) ASSERT_TRUE(near_ground(p.at(x, 85))) << x;
}

// The pack the build makes, as the program reads it.
bool load_built_pack() {
  std::vector<uint8_t> bytes;
  if (FILE* f = std::fopen(Y3D_BINARY_DIR "/ui_font.bin", "rb")) {
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
  }
  return !bytes.empty() && load_ui_fonts(bytes.data(), bytes.size());
}

// A box of the read-back frame, and where ink (half lit or more) lies in it.
struct CELL {
  const PIXELS* p;
  int x0, y0, x1, y1;
  bool ink(int x, int y) const { return p->at(x, y)[1] >= 128; }
  // The runs of rows that hold ink, top to bottom: an i's dot and stem are
  // two when a row nowhere half lit parts them.
  int runs_down() const {
    int runs = 0;
    bool before = false;
    for (int y = y0; y < y1; y++) {
      bool here = false;
      for (int x = x0; x < x1 && !here; x++) here = ink(x, y);
      runs += here && !before;
      before = here;
    }
    return runs;
  }
  // The pieces of ink a third lit or more (8-connected); with half, only
  // those half lit somewhere, so that a faint speck does not count. A stroke
  // that breaks parts a letter in two.
  int pieces(bool half = true) const {
    const int w = x1 - x0, h = y1 - y0;
    std::vector<char> seen((size_t)w * h, 0);
    auto lit = [&](int x, int y) { return p->at(x0 + x, y0 + y)[1] > 85; };
    int found = 0;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        if (seen[(size_t)y * w + x] || !lit(x, y)) continue;
        bool seen_half = false;
        std::vector<std::pair<int, int>> stack = {{x, y}};
        seen[(size_t)y * w + x] = 1;
        while (!stack.empty()) {
          auto [cx, cy] = stack.back();
          stack.pop_back();
          seen_half = seen_half || ink(x0 + cx, y0 + cy);
          for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++) {
              const int nx = cx + dx, ny = cy + dy;
              if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[(size_t)ny * w + nx] || !lit(nx, ny)) continue;
              seen[(size_t)ny * w + nx] = 1;
              stack.push_back({nx, ny});
            }
        }
        found += seen_half || !half;
      }
    return found;
  }
  int top() const {
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++)
        if (ink(x, y)) return y;
    return y1;
  }
  // The box's lit part as text, for a failure's message.
  std::string picture() const {
    int left = x1, right = x0 - 1, top = y1, bottom = y0 - 1;
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++)
        if (p->at(x, y)[1] >= 64)
          left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    std::string out;
    for (int y = top; y <= bottom; y++) {
      out += '\n';
      for (int x = left; x <= right; x++) out += " .:+#"[p->at(x, y)[1] * 5 / 256];
    }
    return out;
  }
};

// The pieces of ink (8-connected pixels at least a third lit) in a box.
int ink_pieces(const PIXELS& p, int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, W), y1 = std::min(y1, H);
  if (x1 <= x0 || y1 <= y0) return 0;
  return CELL{&p, x0, y0, x1, y1}.pieces(false);
}

// "HP" at the smallest sizes the screens write words at, in each font of
// the built pack and at pen places between pixels, reads as two letters:
// an H alone is one piece of ink (its bar joins its stems, else it reads
// "II"), and "HP" is at most two.
TEST_F(TextPixels, HPReadsAsTwoLettersAtTheSmallestSizes) {
  ASSERT_TRUE(load_built_pack());
  // Each font from the smallest size the screens give it.
  const struct {
    const char* name;
    float sizes[3];
  } fonts[] = {{"body", {8, 9, 10}},
               {"body_bold", {8, 9, 10}},
               {"title", {8, 9, 10}},
               {"numbers", {8, 9, 10}},
               {"mono", {9.5f, 10, 11}}};
  const float offsets[] = {0, 0.5f};
  struct PLACED {
    const char* font;
    const char* text;
    float size, x, y, width, height;
  };
  std::vector<PLACED> placed;
  begin_black_frame();
  float y = 4;
  for (const auto& [name, sizes] : fonts) {
    const int font = font_index(name);
    ASSERT_GE(font, 0) << name;
    float x = 4;
    for (float size : sizes)
      for (float offset : offsets)
        for (const char* text : {"H", "HP"}) {
          const float width = measure_text(font, text, size);
          draw_text(font, text, size, x + offset, y + offset, colour_hex(0xFFFFFF, 1));
          placed.push_back({name, text, size, x + offset, y + offset, width, font_line_height(font, size)});
          x += width + 6;
        }
    ASSERT_LT(x, W);
    y += font_line_height(font, sizes[2]) + 6;
  }
  ASSERT_LT(y, H);
  draw_flush();
  PIXELS p = read_back();
  end_frame();
  for (const PLACED& t : placed) {
    const int pieces = ink_pieces(p, (int)std::floor(t.x) - 1, (int)std::floor(t.y) - 1,
                                  (int)std::ceil(t.x + t.width) + 1, (int)std::ceil(t.y + t.height) + 1);
    if (std::string(t.text) == "H")
      EXPECT_EQ(pieces, 1) << "H in " << t.font << " at " << t.size << " from " << t.x << "," << t.y;
    else
      EXPECT_TRUE(pieces == 1 || pieces == 2) << pieces << " pieces of HP in " << t.font << " at " << t.size;
  }
}


// Rows of a 0's middle half that its ink crosses unbroken from its left
// stroke to its right: a bar, which makes the 0 an 8.
int barred_rows(const CELL& c) {
  int top = -1, bottom = -1, left = c.x1, right = -1;
  for (int y = c.y0; y < c.y1; y++)
    for (int x = c.x0; x < c.x1; x++)
      if (c.ink(x, y)) {
        if (top < 0) top = y;
        bottom = y;
        left = std::min(left, x);
        right = std::max(right, x);
      }
  if (top < 0) return 0;
  const int quarter = (bottom - top + 3) / 4;
  int barred = 0;
  for (int y = top + quarter; y <= bottom - quarter; y++) {
    bool whole = true;
    for (int x = left + 1; x < right; x++) whole &= c.ink(x, y);
    barred += whole;
  }
  return barred;
}

// Room for a letter at every place between pixels that a line of text puts
// it at, up to 32 pixels.
struct MonoPixels : GlesWindow<640, 480> {
  PIXELS shot;
  // Each of the characters after none to nine spaces, in the font at the
  // size, on odd or even pixels across (parity bit 0) and down (bit 1), in
  // cells room pixels wider than ten spaces, read back into shot: the cells
  // by the spaces before, in the characters' order; none when they do not
  // fit the window.
  std::vector<std::vector<CELL>> after_spaces(int font, float size, int parity, const std::string& characters,
                                              float room) {
    const int row = 2 * (int)std::ceil(font_line_height(font, size) / 2 + 1);
    const int column = 2 * (int)std::ceil(measure_text(font, "          ", size) / 2 + room);
    if (4 + (int)characters.size() * column >= 640 || 4 + 10 * row >= 480) {
      ADD_FAILURE() << "no room for ten lines of " << characters << " at " << size;
      return {};
    }
    FRAME_SCENE scene = neutral_scene();
    scene.sky[0] = scene.sky[1] = scene.sky[2] = 0;
    begin_frame(scene);
    draw_begin(640, 480);
    std::vector<std::vector<CELL>> cells(10);
    for (int spaces = 0; spaces < 10; spaces++) {
      const int y = 4 + spaces * row + parity / 2;
      for (size_t k = 0; k < characters.size(); k++) {
        const std::string text = std::string((size_t)spaces, ' ') + characters[k];
        const int x = 4 + (int)k * column + parity % 2;
        draw_text(font, text.c_str(), size, (float)x, (float)y, colour_hex(0xFFFFFF, 1));
        cells[(size_t)spaces].push_back(CELL{&shot, x - 1, y - 1, x + column - 2, y + row - 1});
      }
    }
    draw_flush();
    shot = read_back();
    end_frame();
    if (shot.rgba.size() != (size_t)640 * 480 * 4) {
      ADD_FAILURE() << "the frame was not read back";
      return {};
    }
    return cells;
  }
};

// The small monospace text of the party list and the fight bar, drawn from
// the built pack at the sizes the screens write it at and at each strike's
// own size: each letter after none to nine spaces, so at every place
// between pixels a line of text gives it, and at odd and even pixels both
// ways (the shader's slope of the distance is taken over pairs of pixels).
// A 0 has no bar across its middle, as an 8 has, and a d's stem stands
// clear above the top of a u. From the 10-pixel strike the 0 was barred
// ("78%" for 70 %), and at 9.5 and 11 pixels the stem of a d could fade to
// the height of its bowl ("leauer").
TEST_F(MonoPixels, SmallMonoZeroAndDReadAsThemselves) {
  ASSERT_TRUE(load_built_pack());
  const int mono = font_index("mono");
  ASSERT_GE(mono, 0);
  for (float size : {9.5f, 10.0f, 11.0f, 12.0f, 13.0f, 16.0f, 32.0f})
    for (int parity = 0; parity < 4; parity++) {
      // By the spaces before: the 0, the d and the u.
      const std::vector<std::vector<CELL>> cells = after_spaces(mono, size, parity, "0du", 3);
      if (cells.empty()) return;
      for (int spaces = 0; spaces < 10; spaces++) {
        const CELL& zero = cells[(size_t)spaces][0];
        const CELL& d = cells[(size_t)spaces][1];
        const CELL& u = cells[(size_t)spaces][2];
        ASSERT_LT(d.top(), d.y1) << "no d drawn at " << size;
        char where[64];
        std::snprintf(where, sizeof where, "%g px after %d spaces at parity %d", size, spaces, parity);
        EXPECT_EQ(barred_rows(zero), 0) << "the 0 at " << where << " reads as 8:" << zero.picture();
        EXPECT_GE(u.top() - d.top(), std::max(2.0f, 0.15f * size))
            << "the d at " << where << " reads as u:" << d.picture() << u.picture();
      }
    }
}

// The small body text of the fight's plates and bars and the map's labels,
// drawn from the built pack at the sizes the screens write it at: each
// character after none to nine spaces, at odd and even pixels both ways, as
// the monospace test above places it. A 1, a 2 and a 0 stay one stroke
// each and a % at most three pieces, a 0 has no bar across its middle, a
// d's stem stands clear above a u and an i's dot apart from its stem.
// Hinted down only, the 10-pixel strike put the d's stem between pixel
// centres (an a), scaled to 9 and 9.5 pixels the 1's stem and the % broke
// apart, and the fight's turn order read "Tobln" for Tobin.
TEST_F(MonoPixels, SmallBodyDigitsAndDReadAsThemselves) {
  ASSERT_TRUE(load_built_pack());
  const int body = font_index("body");
  ASSERT_GE(body, 0);
  const std::string shown = "0d12%ui";
  int failed = 0;
  for (float size : {9.0f, 9.5f, 10.0f, 11.0f})
    for (int parity = 0; parity < 4; parity++) {
      const std::vector<std::vector<CELL>> cells = after_spaces(body, size, parity, shown, 4);
      if (cells.empty()) return;
      for (int spaces = 0; spaces < 10 && failed < 12; spaces++) {
        const std::vector<CELL>& c = cells[(size_t)spaces];
        char where[64];
        std::snprintf(where, sizeof where, "%g px after %d spaces at parity %d", size, spaces, parity);
        for (int k : {0, 2, 3})
          if (c[(size_t)k].pieces() != 1) {
            failed++;
            ADD_FAILURE() << "the " << shown[k] << " at " << where << " breaks:" << c[(size_t)k].picture();
          }
        if (c[4].pieces() > 3) failed++, ADD_FAILURE() << "the % at " << where << " breaks:" << c[4].picture();
        if (barred_rows(c[0]) != 0) failed++, ADD_FAILURE() << "the 0 at " << where << " reads as 8:" << c[0].picture();
        if (c[5].top() - c[1].top() < 2)
          failed++, ADD_FAILURE() << "the d at " << where << " reads as a:" << c[1].picture() << c[5].picture();
        // One stroke rising above a u is an l; a dot faded at a place
        // between pixels leaves a stroke no taller than the u.
        if (c[6].runs_down() < 2 && c[6].top() < c[5].top() - 1)
          failed++, ADD_FAILURE() << "the i at " << where << " reads as l:" << c[6].picture();
      }
    }
}

// An emoji sheet whose every cell is the one picture made here.
PICTURE_ID sheet_picture = -1;
bool one_cell_sheet(int, int, int, int, int32_t* picture, float rect[4]) {
  *picture = sheet_picture;
  rect[0] = 0, rect[1] = 0, rect[2] = 1, rect[3] = 1;
  return sheet_picture >= 0;
}

TEST_F(TextPixels, AtlasImagesAndInlineEmoji) {
  MADE_PACK pack;
  std::string error;
  ASSERT_TRUE(render_font_strikes({{"body", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", {32}}}, {'A', 'B'}, 256,
                                  pack, error))
      << error;
  // One image: a 4 x 4 block, its left half opaque yellow, its right half clear.
  pack.images.clear();
  pack.image_width = 4;
  pack.image_height = 4;
  pack.image_pixels.assign(4 * 4 * 4, 0);
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 2; x++) {
      uint8_t* px = &pack.image_pixels[(size_t)(y * 4 + x) * 4];
      px[0] = 255, px[1] = 255, px[2] = 0, px[3] = 255;
    }
  pack.images.push_back(MADE_IMAGE{"half", 0, 0, 4, 4, 0, 0});
  ASSERT_TRUE(load(pack));
  std::vector<uint8_t> green(32 * 32 * 4);
  for (size_t i = 0; i < green.size(); i += 4) green[i] = 0, green[i + 1] = 255, green[i + 2] = 0, green[i + 3] = 255;
  sheet_picture = create_picture(32, 32, green.data());
  ASSERT_GE(sheet_picture, 0);
  use_emoji_sheet_lookup(one_cell_sheet);

  begin_black_frame();
  // The image over 80 x 40 at (10, 10), tinted to half its red.
  draw_image(image_index("half"), 10, 10, 80, 40, 0, 0, 1, 1, COLOUR{0.5f, 1, 1, 1});
  // "A", a grinning face, "B" at size 32 from (10, 70).
  const int body = font_index("body");
  const std::string text = "A\xF0\x9F\x98\x80" "B";
  const float a = measure_text(body, "A", 32);
  float pen = draw_text(body, text.c_str(), 32, 10, 70, colour_hex(0xFFFFFF, 1));
  EXPECT_FLOAT_EQ(pen, 10 + a + 1.25f * 32 + measure_text(body, "B", 32));
  draw_flush();
  PIXELS p = read_back();
  end_frame();
  use_emoji_sheet_lookup(nullptr);
  ASSERT_EQ(p.rgba.size(), (size_t)W * H * 4);

  const uint8_t* left = p.at(25, 30);
  EXPECT_NEAR(left[0], 128, 6);  // the tint scales the picture's colour
  EXPECT_GT(left[1], 245);
  EXPECT_LT(left[2], 10);
  const uint8_t* right = p.at(75, 30);  // the clear half shows the ground
  EXPECT_LT(right[0] + right[1], 60);
  // The emoji's square: 1.15 x 32 from the pen + 0.05 x 32, up from the baseline.
  const STRIKE* s = choose_strike(body, 32);
  const float baseline = std::floor(s->ascent * 32 + 70 + 0.5f);
  const int ex = (int)(10 + a + 0.05f * 32 + 1.15f * 32 / 2), ey = (int)(baseline - 0.93f * 32 + 1.15f * 32 / 2);
  const uint8_t* e = p.at(ex, ey);
  EXPECT_LT(e[0], 10);
  EXPECT_GT(e[1], 245);
  EXPECT_LT(e[2], 10);
  // And the letters around it stay white ink: some pixel in each letter's cell.
  auto white_in = [&](int x0, int x1) {
    for (int y = (int)(baseline - 30); y < (int)baseline; y++)
      for (int x = x0; x < x1; x++)
        if (p.at(x, y)[0] > 200 && p.at(x, y)[1] > 200 && p.at(x, y)[2] > 200) return true;
    return false;
  };
  EXPECT_TRUE(white_in(10, (int)(10 + a)));
  EXPECT_TRUE(white_in((int)(10 + a + 1.25f * 32), (int)pen));
  EXPECT_FALSE(white_in((int)(10 + a + 0.1f * 32), (int)(10 + a + 1.1f * 32)));
}

}  // namespace
