#include "ui/font_pack.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/settings.h"
#include "ui/emoji.h"

namespace y3d {

namespace {

constexpr uint32_t PACK_VERSION = 3;
constexpr uint64_t HEADER_BYTES = 20;
constexpr uint64_t STRIKE_BYTES = 40;
constexpr uint64_t GLYPH_BYTES = 24;
constexpr uint64_t IMAGE_HEADER_BYTES = 12;
constexpr uint64_t IMAGE_BYTES = 32;
constexpr uint32_t MAX_ATLAS_SIDE = 8192;
constexpr uint32_t MAX_STRIKES = 64;
constexpr uint32_t MAX_GLYPHS = 65536;
constexpr uint32_t MAX_IMAGES = 256;

struct FONT_TABLES {
  std::vector<FONT> fonts;
  std::vector<IMAGE> images;
  std::vector<uint8_t> letter_pixels;  // RGBA
  int letter_width = 0, letter_height = 0;
  std::vector<uint8_t> image_pixels;
  int image_width = 0, image_height = 0;
  uint64_t generation = 0;
};

// Never freed, so nothing depends on the order of static destruction.
FONT_TABLES& tables() {
  static FONT_TABLES* t = new FONT_TABLES;
  return *t;
}

uint32_t read_u32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }
uint16_t read_u16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
float read_f32(const uint8_t* p) {
  uint32_t u = read_u32(p);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

std::string read_name(const uint8_t* p) {
  size_t n = 0;
  while (n < 16 && p[n]) n++;
  return std::string((const char*)p, n);
}

float clamp_inset(float f) {
  if (!(f > 0)) return 0;  // also NaN
  return f > 0.5f ? 0.5f : f;
}

void link_quick_glyphs(STRIKE& s) {
  for (uint32_t c = 0; c < 128; c++) {
    auto it = s.glyphs.find(c);
    s.ascii[c] = it == s.glyphs.end() ? nullptr : &it->second;
  }
  s.question = s.ascii['?'];
}

// The emoji's box, then every glyph box that can be drawn (one with a
// value that is not finite never is).
void find_reach(STRIKE& s) {
  s.reach_left = 0.05f, s.reach_top = -0.93f, s.reach_right = 0.05f + 1.15f, s.reach_bottom = -0.93f + 1.15f;
  s.forward = true;
  for (const auto& [code, g] : s.glyphs) {
    if (!(g.advance >= 0)) s.forward = false;
    float right = g.left + g.width, bottom = g.top + g.height;
    if (!g.ink || !std::isfinite(right) || !std::isfinite(bottom)) continue;
    s.reach_left = std::min(s.reach_left, g.left);
    s.reach_top = std::min(s.reach_top, g.top);
    s.reach_right = std::max(s.reach_right, right);
    s.reach_bottom = std::max(s.reach_bottom, bottom);
  }
  s.reach_left = std::min(s.reach_left, 0.0f);
}

// One character of a text: either an emoji with its sheet cell, or a
// glyph (null when even "?" is missing), and how many bytes it took.
struct TEXT_STEP {
  uint64_t bytes;
  int32_t emoji_picture;  // -1 unless an emoji with a sprite
  float emoji_rect[4];
  const GLYPH* glyph;
};

inline const GLYPH* find_glyph(const STRIKE& s, uint32_t cp) {
  if (cp < 128) return s.ascii[cp] ? s.ascii[cp] : s.question;
  auto it = s.glyphs.find(cp);
  return it == s.glyphs.end() ? s.question : &it->second;
}

// Characters that show nothing of their own (Unicode's default ignorable
// ones: joiners, variation selectors, direction marks, tags). Outside an
// emoji they take no room and draw nothing, where the "?" of a character
// the font lacks would draw a mark for each: a name of joiners cost the
// frame one letter per three bytes.
inline bool shows_nothing(uint32_t cp) {
  if (cp < 0x00AD) return false;
  return cp == 0x00AD || cp == 0x034F || cp == 0x061C || (cp >= 0x115F && cp <= 0x1160) ||
         (cp >= 0x17B4 && cp <= 0x17B5) || (cp >= 0x180B && cp <= 0x180F) || (cp >= 0x200B && cp <= 0x200F) ||
         (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x206F) || cp == 0x3164 ||
         (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0xFEFF || cp == 0xFFA0 || (cp >= 0xFFF0 && cp <= 0xFFF8) ||
         (cp >= 0x1BCA0 && cp <= 0x1BCA3) || (cp >= 0x1D173 && cp <= 0x1D17A) || (cp >= 0xE0000 && cp <= 0xE0FFF);
}

inline void read_step(const STRIKE& s, const unsigned char* p, uint64_t left, TEXT_STEP& step) {
  step.emoji_picture = -1;
  unsigned char b = p[0];
  if (b < 0x80) {
    step.bytes = 1;
    step.glyph = find_glyph(s, b);
    return;
  }
  uint64_t taken = 0;
  int32_t emoji = emoji_match((const char*)p, left, &taken);
  if (emoji >= 0 && emoji_sprite((uint32_t)emoji, &step.emoji_picture, step.emoji_rect)) {
    step.bytes = taken;
    step.glyph = nullptr;
    return;
  }
  step.emoji_picture = -1;
  uint32_t cp;
  int follow;
  if (b < 0xC0) {
    step.bytes = 1;
    step.glyph = find_glyph(s, '?');
    return;
  } else if (b < 0xE0) {
    cp = b & 0x1F, follow = 1;
  } else if (b < 0xF0) {
    cp = b & 0x0F, follow = 2;
  } else {
    cp = b & 0x07, follow = 3;
  }
  uint64_t i = 1;
  for (; i <= (uint64_t)follow; i++) {
    if (i >= left || (p[i] & 0xC0) != 0x80) {
      // Cut short: "?" for the bytes up to the missing one.
      step.bytes = i;
      step.glyph = find_glyph(s, '?');
      return;
    }
    cp = cp << 6 | (p[i] & 0x3F);
  }
  step.bytes = i;
  step.glyph = shows_nothing(cp) ? nullptr : find_glyph(s, cp);
}

uint64_t text_length(const char* text, size_t length) {
  const void* zero = std::memchr(text, 0, length);
  return zero ? (uint64_t)((const char*)zero - text) : length;
}

}  // namespace

bool load_ui_fonts(const uint8_t* bytes, size_t length) {
  if (!bytes || length < HEADER_BYTES) return false;
  const uint64_t end = length;
  if (std::memcmp(bytes, "Y3DF", 4) != 0 || read_u32(bytes + 4) != PACK_VERSION) return false;
  uint32_t atlas_w = read_u32(bytes + 8), atlas_h = read_u32(bytes + 12), strike_count = read_u32(bytes + 16);
  if (atlas_w < 1 || atlas_w > MAX_ATLAS_SIDE || atlas_h < 1 || atlas_h > MAX_ATLAS_SIDE) return false;
  if (strike_count < 1 || strike_count > MAX_STRIKES) return false;

  std::vector<FONT> fonts;
  uint64_t at = HEADER_BYTES;
  for (uint32_t k = 0; k < strike_count; k++) {
    if (at + STRIKE_BYTES > end) return false;
    const uint8_t* r = bytes + at;
    STRIKE strike{};
    strike.size = read_f32(r + 16);
    strike.ascent = read_f32(r + 24);
    strike.line_height = read_f32(r + 32);
    uint32_t glyph_count = read_u32(r + 36);
    // A metric that is not a finite number puts every letter nowhere: the
    // pack is refused (and so named at start-up) rather than showing no text.
    if (!(strike.size > 0) || !std::isfinite(strike.size) || !std::isfinite(strike.ascent) ||
        !std::isfinite(strike.line_height) || glyph_count > MAX_GLYPHS)
      return false;
    at += STRIKE_BYTES;
    if (at + (uint64_t)glyph_count * GLYPH_BYTES > end) return false;
    strike.glyphs.reserve(glyph_count);
    for (uint32_t g = 0; g < glyph_count; g++, at += GLYPH_BYTES) {
      const uint8_t* q = bytes + at;
      GLYPH glyph{};
      glyph.code = read_u32(q);
      uint16_t x = read_u16(q + 4), y = read_u16(q + 6), w = read_u16(q + 8), h = read_u16(q + 10);
      glyph.u0 = (float)x / atlas_w;
      glyph.v0 = (float)y / atlas_h;
      glyph.u1 = (float)(x + w) / atlas_w;
      glyph.v1 = (float)(y + h) / atlas_h;
      glyph.width = w / strike.size;
      glyph.height = h / strike.size;
      glyph.left = read_f32(q + 12);
      glyph.top = read_f32(q + 16);
      glyph.advance = read_f32(q + 20);
      if (!std::isfinite(glyph.left) || !std::isfinite(glyph.top) || !std::isfinite(glyph.advance)) return false;
      glyph.ink = w != 0 && h != 0;
      strike.glyphs.emplace(glyph.code, glyph);  // the first record of a code point counts
    }
    std::string name = read_name(r);
    FONT* font = nullptr;
    for (FONT& f : fonts)
      if (f.name == name) font = &f;
    if (!font) {
      fonts.push_back(FONT{name, {}});
      font = &fonts.back();
    }
    size_t place = 0;
    while (place < font->strikes.size() && font->strikes[place].size < strike.size) place++;
    font->strikes.insert(font->strikes.begin() + (long)place, std::move(strike));
  }

  uint64_t letter_bytes = (uint64_t)atlas_w * atlas_h;
  const uint8_t* letters = bytes + at;
  if (at + letter_bytes + IMAGE_HEADER_BYTES > end) return false;
  at += letter_bytes;
  uint32_t image_w = read_u32(bytes + at), image_h = read_u32(bytes + at + 4), image_count = read_u32(bytes + at + 8);
  at += IMAGE_HEADER_BYTES;
  if (image_w < 1 || image_w > MAX_ATLAS_SIDE || image_h < 1 || image_h > MAX_ATLAS_SIDE) return false;
  if (image_count > MAX_IMAGES) return false;
  if (at + (uint64_t)image_count * IMAGE_BYTES > end) return false;
  std::vector<IMAGE> images;
  images.reserve(image_count);
  for (uint32_t i = 0; i < image_count; i++, at += IMAGE_BYTES) {
    const uint8_t* q = bytes + at;
    IMAGE image{};
    image.name = read_name(q);
    uint16_t x = read_u16(q + 16), y = read_u16(q + 18), w = read_u16(q + 20), h = read_u16(q + 22);
    // The image drawing calls divide by the image's size.
    if (w == 0 || h == 0) return false;
    image.u0 = (float)x / image_w;
    image.v0 = (float)y / image_h;
    image.u1 = (float)(x + w) / image_w;
    image.v1 = (float)(y + h) / image_h;
    image.inset_x = clamp_inset(read_f32(q + 24));
    image.inset_y = clamp_inset(read_f32(q + 28));
    image.width = w;
    image.height = h;
    images.push_back(std::move(image));
  }
  uint64_t image_bytes = (uint64_t)image_w * image_h * 4;
  if (at + image_bytes > end) return false;

  // Everything read: only now replace the tables.
  FONT_TABLES& t = tables();
  t.letter_pixels.resize(letter_bytes * 4);
  for (uint64_t i = 0; i < letter_bytes; i++) std::memset(&t.letter_pixels[i * 4], letters[i], 4);
  t.letter_width = (int)atlas_w;
  t.letter_height = (int)atlas_h;
  t.image_pixels.assign(bytes + at, bytes + at + image_bytes);
  t.image_width = (int)image_w;
  t.image_height = (int)image_h;
  t.images = std::move(images);
  t.fonts = std::move(fonts);
  for (FONT& f : t.fonts)
    for (STRIKE& s : f.strikes) {
      link_quick_glyphs(s);
      find_reach(s);
    }
  t.generation++;
  draw_atlases_changed();
  return true;
}

uint64_t font_pack_generation() { return tables().generation; }

namespace {

// Screens ask by the same literal names every frame: the index found for a
// name's address is remembered for the pack it was found in, and a hit is
// confirmed by one comparison, so a buffer reused for another name still
// finds its own.
struct NAME_MEMO {
  const char* name;
  uint64_t generation;
  int index;
};

template <typename NAMED>
int find_named(const std::vector<NAMED>& list, const char* name, NAME_MEMO (&memo)[64]) {
  const uint64_t generation = tables().generation;
  NAME_MEMO& m = memo[((uintptr_t)name * 0x9E3779B97F4A7C15ull) >> 58];
  if (m.name == name && m.generation == generation && list[(size_t)m.index].name == name) return m.index;
  for (size_t i = 0; i < list.size(); i++)
    if (list[i].name == name) {
      m = NAME_MEMO{name, generation, (int)i};
      return (int)i;
    }
  return -1;
}

int find_font(const char* name) {
  thread_local NAME_MEMO memo[64];
  return find_named(tables().fonts, name, memo);
}

}  // namespace

int font_index(const char* name) {
  if (!name) return -1;
  if (std::strcmp(name, "body") != 0) return find_font(name);
  // Most text of a frame asks for "body": its answer is kept while the
  // pack and the settings are the ones it was found with.
  static uint64_t pack_seen = UINT64_MAX;
  static uint32_t settings_seen = 0;
  static int body = -1;
  const uint64_t pack = font_pack_generation();
  const uint32_t settings = settings_generation();
  if (pack != pack_seen || settings != settings_seen) {
    body = -1;
    if (setting_text("text_style") == "mono") body = find_font("mono");
    if (body < 0) body = find_font("body");
    pack_seen = pack;
    settings_seen = settings;
  }
  return body;
}

int image_index(const char* name) {
  if (!name) return -1;
  thread_local NAME_MEMO memo[64];
  return find_named(tables().images, name, memo);
}

int font_count() { return (int)tables().fonts.size(); }

const FONT* font_at(int font) {
  if (font < 0 || font >= font_count()) return nullptr;
  return &tables().fonts[(size_t)font];
}

int image_count() { return (int)tables().images.size(); }

const IMAGE* image_at(int image) {
  if (image < 0 || image >= image_count()) return nullptr;
  return &tables().images[(size_t)image];
}

const uint8_t* letter_atlas_pixels(int* width, int* height) {
  FONT_TABLES& t = tables();
  if (width) *width = t.letter_width;
  if (height) *height = t.letter_height;
  return t.letter_pixels.empty() ? nullptr : t.letter_pixels.data();
}

const uint8_t* image_atlas_pixels(int* width, int* height) {
  FONT_TABLES& t = tables();
  if (width) *width = t.image_width;
  if (height) *height = t.image_height;
  return t.image_pixels.empty() ? nullptr : t.image_pixels.data();
}

const STRIKE* choose_strike(int font, float size) {
  const FONT* f = font_at(font);
  if (!f || f->strikes.empty()) return nullptr;
  for (const STRIKE& s : f->strikes)
    if (s.size >= 0.85f * size) return &s;
  return &f->strikes.back();
}

float font_line_height(int font, float size) {
  const STRIKE* s = choose_strike(font, size);
  return s ? size * s->line_height : size;
}

float measure_text_n(int font, const char* text, size_t length, float size, float spacing) {
  const STRIKE* s = choose_strike(font, size);
  if (!s || !text) return 0;
  const unsigned char* p = (const unsigned char*)text;
  uint64_t n = text_length(text, length);
  float width = 0;
  TEXT_STEP step;
  for (uint64_t i = 0; i < n; i += step.bytes) {
    read_step(*s, p + i, n - i, step);
    if (step.emoji_picture >= 0)
      width += 1.25f * size + spacing;
    else if (step.glyph)
      width += step.glyph->advance * size + spacing;
  }
  return width;
}

size_t fit_text_n(int font, const char* text, size_t length, float size, float spacing, float width, float* used) {
  const STRIKE* s = choose_strike(font, size);
  float w = 0;
  uint64_t i = 0;
  if (s && text) {
    const unsigned char* p = (const unsigned char*)text;
    TEXT_STEP step;
    while (i < length && p[i] != 0) {
      read_step(*s, p + i, length - i, step);
      const float advance = step.emoji_picture >= 0 ? 1.25f * size + spacing
                            : step.glyph            ? step.glyph->advance * size + spacing
                                                    : 0.0f;
      if (!(w + advance <= width)) break;
      w += advance;
      i += step.bytes;
    }
  }
  if (used) *used = w;
  return (size_t)i;
}

float measure_text(int font, const char* text, float size) {
  return text ? measure_text_n(font, text, std::strlen(text), size, 0) : 0;
}

float draw_text_n(int font, const char* text, size_t length, float size, float x, float y, const COLOUR& colour,
                  float spacing) {
  const STRIKE* s = choose_strike(font, size);
  if (!s || !text) return x;
  PICTURE_ID letters = draw_letter_picture();
  draw_set_texture(letters);
  float pen = std::floor(x + 0.5f);
  float baseline = std::floor(s->ascent * size + y + 0.5f);
  const unsigned char* p = (const unsigned char*)text;
  // The first zero byte ends the text: looked for as the text is read, so
  // that a long text drawn in part is not read to its end for it.
  const uint64_t n = length;
  // Nothing shows past the clip's right edge, nor past the target's: a pen
  // that only goes forward stops there, so a line costs what its box
  // shows, however long its text. Letters left of the clip are skipped.
  float clip[4];
  const bool clipped = draw_clip_rect(clip);
  float target_w = 0, target_h = 0;
  draw_target_size(&target_w, &target_h);
  float right = target_w > 0 ? target_w : HUGE_VALF;
  if (clipped) right = std::min(right, clip[0] + clip[2]);
  const float left_edge = clipped ? clip[0] : -HUGE_VALF;
  const bool stops = s->forward && spacing >= 0 && size > 0;
  const float reach = s->reach_left * size - 1;
  // Letters go to the list a run at a time.
  LETTER_QUAD run[64];
  size_t queued = 0;
  TEXT_STEP step;
  for (uint64_t i = 0; i < n && p[i] != 0; i += step.bytes) {
    if (stops && pen + reach >= right) break;
    if (p[i] < 0x80) {
      step.bytes = 1;
      step.emoji_picture = -1;
      step.glyph = s->ascii[p[i]] ? s->ascii[p[i]] : s->question;
    } else {
      read_step(*s, p + i, n - i, step);
    }
    if (step.emoji_picture >= 0) {
      draw_letter_quads(run, queued, colour);
      queued = 0;
      float side = 1.15f * size;
      COLOUR tint{colour.a, colour.a, colour.a, colour.a};
      draw_texture(step.emoji_picture, pen + 0.05f * size, baseline - 0.93f * size, side, side, step.emoji_rect[0],
                   step.emoji_rect[1], step.emoji_rect[2], step.emoji_rect[3], tint);
      draw_set_texture(letters);
      pen += 1.25f * size + spacing;
      continue;
    }
    const GLYPH* g = step.glyph;
    if (!g) continue;
    if (g->ink && pen + (g->left + g->width) * size > left_edge) {
      float left = pen + g->left * size, top = baseline + g->top * size;
      run[queued++] = LETTER_QUAD{left, top, left + g->width * size, top + g->height * size, g->u0, g->v0, g->u1, g->v1};
      if (queued == sizeof run / sizeof run[0]) {
        draw_letter_quads(run, queued, colour);
        queued = 0;
      }
    }
    pen += g->advance * size + spacing;
  }
  draw_letter_quads(run, queued, colour);
  return pen;
}

bool text_line_hidden(const STRIKE& s, float size, float spacing, float x, float y, float width, const float clip[4]) {
  // The box every letter lies in, a pixel wider for the rounding of the
  // pen's sums; comparisons with NaN keep the line.
  const float pen = std::floor(x + 0.5f), baseline = std::floor(s.ascent * size + y + 0.5f);
  const float top = baseline + s.reach_top * size - 1, bottom = baseline + s.reach_bottom * size + 1;
  if (bottom <= clip[1] || top >= clip[1] + clip[3]) return true;
  if (!s.forward || !(spacing >= 0) || !(width >= 0)) return false;  // the pen may step back
  const float left = pen + s.reach_left * size - 1, right = pen + width + s.reach_right * size + 1;
  return right <= clip[0] || left >= clip[0] + clip[2];
}

float draw_text(int font, const char* text, float size, float x, float y, const COLOUR& colour) {
  return text ? draw_text_n(font, text, std::strlen(text), size, x, y, colour, 0) : x;
}

}  // namespace y3d
