// Small font packs for the UI tests, written with the pack maker's records.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "font_pack_maker.h"
#include "render/recording_ops.h"
#include "ui/draw_list.h"
#include "ui/font_pack.h"
#include "world/picture_pack.h"

namespace y3d::fixture {

// A glyph whose box sits at (x, 0) in the atlas.
inline MADE_GLYPH glyph(uint32_t code, uint16_t x, uint16_t w, uint16_t h, float advance) {
  return MADE_GLYPH{code, x, 0, w, h, 0.05f, -0.7f, advance};
}

// "body" at 32 then 16 pixels (out of order on purpose), "mono" at 16, and
// two images; every advance is a round fraction so widths are exact.
inline MADE_PACK small_pack(bool with_question = true, bool with_mono = true) {
  MADE_PACK p;
  p.letter_width = 64;
  p.letter_height = 16;
  p.letters.assign(64 * 16, 0);
  for (int i = 0; i < 64 * 16; i++) p.letters[(size_t)i] = (uint8_t)(i % 251);
  for (float size : {32.0f, 16.0f}) {
    MADE_STRIKE s{"body", size, 0.75f, 1.25f, {}};
    s.glyphs.push_back(glyph('A', 0, 8, 10, 0.5f));
    s.glyphs.push_back(glyph('B', 8, 8, 10, 0.625f));
    s.glyphs.push_back(glyph(' ', 0, 0, 0, 0.25f));
    s.glyphs.push_back(glyph(0xE9, 16, 8, 12, 0.75f));  // é
    if (with_question) s.glyphs.push_back(glyph('?', 24, 8, 10, 0.375f));
    s.glyphs.push_back(glyph('A', 32, 8, 10, 9.0f));  // a second 'A' that must not count
    p.strikes.push_back(s);
  }
  if (with_mono) {
    MADE_STRIKE m{"mono", 16, 0.8f, 1.5f, {}};
    m.glyphs.push_back(glyph('A', 40, 8, 10, 0.6f));
    m.glyphs.push_back(glyph('?', 48, 8, 10, 0.6f));
    p.strikes.push_back(m);
  }
  p.image_width = 8;
  p.image_height = 4;
  p.image_pixels.assign(8 * 4 * 4, 200);
  p.images.push_back(MADE_IMAGE{"glove", 0, 0, 4, 2, 0.25f, 0});
  p.images.push_back(MADE_IMAGE{"vine", 4, 0, 4, 4, 0.7f, -1});
  return p;
}

inline bool load(const MADE_PACK& pack) {
  std::vector<uint8_t> bytes = write_font_pack(pack);
  return load_ui_fonts(bytes.data(), bytes.size());
}

// The recording back end as the active renderer, for the test's lifetime.
struct RECORDING_RENDERER {
  RECORDING_RENDERER() {
    use_renderer_tables(&recording_renderer_ops, nullptr);
    start_renderer();
    draw_reset_textures();
  }
  ~RECORDING_RENDERER() {
    stop_renderer();
    use_renderer_tables(nullptr, nullptr);
    draw_reset_textures();
  }
};

// An emoji sheet in which every cell is found on picture 77.
inline bool every_cell(int x, int y, int w, int h, int32_t* picture, float rect[4]) {
  *picture = 77;
  rect[0] = x / 1280.0f, rect[1] = y / 928.0f, rect[2] = (x + w) / 1280.0f, rect[3] = (y + h) / 928.0f;
  return true;
}

}  // namespace y3d::fixture
