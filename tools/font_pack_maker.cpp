#include "font_pack_maker.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>

namespace y3d {

namespace {

// ---- Byte writing ----

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; i++) out.push_back((uint8_t)(v >> (8 * i)));
}
void put_u16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back((uint8_t)v);
  out.push_back((uint8_t)(v >> 8));
}
void put_f32(std::vector<uint8_t>& out, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  put_u32(out, u);
}
void put_name(std::vector<uint8_t>& out, const std::string& name) {
  for (size_t i = 0; i < 16; i++) out.push_back(i < name.size() ? (uint8_t)name[i] : 0);
}

// ---- Rendering letters ----

struct RENDERED {
  size_t strike;
  uint32_t code;
  int width, height;
  std::vector<uint8_t> sdf;
  float left, top, advance;
};

// Gap between glyph boxes so linear filtering never reads a neighbour.
constexpr int ATLAS_GAP = 1;

}  // namespace

std::vector<uint8_t> write_font_pack(const MADE_PACK& pack) {
  std::vector<uint8_t> out = {'Y', '3', 'D', 'F'};
  put_u32(out, pack.version);
  put_u32(out, pack.letter_width);
  put_u32(out, pack.letter_height);
  put_u32(out, (uint32_t)pack.strikes.size());
  for (const MADE_STRIKE& s : pack.strikes) {
    put_name(out, s.name);
    put_f32(out, s.size);
    put_f32(out, 0);
    put_f32(out, s.ascent);
    put_f32(out, 0);
    put_f32(out, s.line_height);
    put_u32(out, (uint32_t)s.glyphs.size());
    for (const MADE_GLYPH& g : s.glyphs) {
      put_u32(out, g.code);
      put_u16(out, g.x);
      put_u16(out, g.y);
      put_u16(out, g.width);
      put_u16(out, g.height);
      put_f32(out, g.left);
      put_f32(out, g.top);
      put_f32(out, g.advance);
    }
  }
  uint64_t letter_bytes = (uint64_t)pack.letter_width * pack.letter_height;
  std::vector<uint8_t> letters = pack.letters;
  letters.resize(letter_bytes, 0);
  out.insert(out.end(), letters.begin(), letters.end());
  put_u32(out, pack.image_width);
  put_u32(out, pack.image_height);
  put_u32(out, (uint32_t)pack.images.size());
  for (const MADE_IMAGE& im : pack.images) {
    put_name(out, im.name);
    put_u16(out, im.x);
    put_u16(out, im.y);
    put_u16(out, im.width);
    put_u16(out, im.height);
    put_f32(out, im.inset_x);
    put_f32(out, im.inset_y);
  }
  std::vector<uint8_t> pixels = pack.image_pixels;
  pixels.resize((uint64_t)pack.image_width * pack.image_height * 4, 0);
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

namespace {

// No font of ours has the two joined squares the float buttons show; they
// are made from the white square, in its box: two copies of it a quarter of
// the size smaller, one at the top left and one at the bottom right, joined
// where their distance fields meet. A copy is the square's field with its
// right and bottom halves slid in, which keeps the strokes as thick as the
// square's and the pair where a white square stands.
constexpr uint32_t JOINED_SQUARES = 0x29C9;

template <typename RENDER>
bool join_squares(RENDER& render, int size, RENDERED& out) {
  RENDERED square;
  if (!render(0x25A1, square) || square.width <= 0 || square.height <= 0) return false;
  const int shift = std::max(2, size / 4);
  const int w = square.width - shift, h = square.height - shift;
  if (w < 2 * shift || h < 2 * shift) return false;
  out = square;
  out.code = JOINED_SQUARES;
  out.sdf.assign((size_t)out.width * out.height, 0);
  // Inside lies above the edge value, so the union is the larger distance.
  for (int copy = 0; copy < 2; copy++)
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        const int from_x = x < w / 2 ? x : x + shift, from_y = y < h / 2 ? y : y + shift;
        uint8_t& d = out.sdf[(size_t)(y + copy * shift) * out.width + (size_t)(x + copy * shift)];
        d = std::max(d, square.sdf[(size_t)from_y * square.width + (size_t)from_x]);
      }
  return true;
}

}  // namespace

namespace {

// A face of a source or of its fallbacks; a colour face has fixed strikes of
// coloured bitmaps instead of outlines.
struct FACE {
  FT_Face face = nullptr;
  bool colour = false;
};

// An outline glyph as FreeType's distance field, hinted as asked.
bool render_outline_glyph(FT_Face face, FT_UInt index, FT_Int32 hinting, size_t strike, uint32_t cp, int size,
                          RENDERED& r) {
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | hinting)) return false;
  r = RENDERED{strike, cp, 0, 0, {}, 0, 0, (float)face->glyph->advance.x / 64.0f / (float)size};
  bool has_outline = face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && face->glyph->outline.n_contours > 0;
  if (has_outline && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_SDF) == 0) {
    const FT_Bitmap& b = face->glyph->bitmap;
    r.width = (int)b.width;
    r.height = (int)b.rows;
    r.sdf.resize((size_t)r.width * r.height);
    for (int y = 0; y < r.height; y++)
      std::memcpy(&r.sdf[(size_t)y * r.width], b.buffer + (ptrdiff_t)y * b.pitch, (size_t)r.width);
    r.left = (float)face->glyph->bitmap_left / (float)size;
    r.top = -(float)face->glyph->bitmap_top / (float)size;
  }
  return true;
}

// Whether a glyph's distance field has ink only where its outline, hinted
// the same way, covers at least a quarter of the pixel. FreeType fills an
// outline that crosses itself wrongly, and whole-pixel hints cross a few:
// the monospace trade mark at 10 pixels came out a block.
bool field_follows_outline(FT_Face face, FT_UInt index, FT_Int32 hinting, int size, const RENDERED& r) {
  if (r.width == 0 || r.height == 0) return true;
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | hinting) || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL))
    return false;
  const FT_Bitmap& b = face->glyph->bitmap;
  const int dx = (int)std::lround(r.left * (float)size) - face->glyph->bitmap_left;
  const int dy = face->glyph->bitmap_top + (int)std::lround(r.top * (float)size);
  for (int y = 0; y < r.height; y++)
    for (int x = 0; x < r.width; x++) {
      if (r.sdf[(size_t)y * r.width + x] < 128) continue;
      const int ax = x + dx, ay = y + dy;
      const bool covered = ax >= 0 && ay >= 0 && ax < (int)b.width && ay < (int)b.rows &&
                           b.buffer[(ptrdiff_t)ay * b.pitch + ax] >= 64;
      if (!covered) return false;
    }
  return true;
}

// A colour glyph's shape (where it is not see-through), scaled to the
// strike's size, as a distance field like FreeType's: the edge at 128,
// inside above it, spread pixels to either end of the range.
bool render_colour_glyph(FT_Face face, FT_UInt index, size_t strike, uint32_t cp, int size, int spread,
                         RENDERED& r) {
  if (FT_Load_Glyph(face, index, FT_LOAD_COLOR)) return false;
  const FT_GlyphSlot g = face->glyph;
  const FT_Bitmap& b = g->bitmap;
  const float ppem = (float)face->size->metrics.y_ppem;
  if (b.pixel_mode != FT_PIXEL_MODE_BGRA || b.width == 0 || b.rows == 0 || !(ppem > 0)) return false;
  const float k = (float)size / ppem;
  const int w = std::max(1, (int)std::ceil((float)b.width * k)), h = std::max(1, (int)std::ceil((float)b.rows * k));
  const int pw = w + 2 * spread, ph = h + 2 * spread;
  // Each pixel's share of the source pixels under it that are not see-through.
  std::vector<float> cover((size_t)pw * ph, 0);
  std::vector<float> count((size_t)pw * ph, 0);
  for (unsigned sy = 0; sy < b.rows; sy++)
    for (unsigned sx = 0; sx < b.width; sx++) {
      const int x = spread + std::min(w - 1, (int)((float)sx * k)), y = spread + std::min(h - 1, (int)((float)sy * k));
      const size_t at = (size_t)y * pw + (size_t)x;
      cover[at] += b.buffer[(ptrdiff_t)sy * b.pitch + (ptrdiff_t)sx * 4 + 3] / 255.0f;
      count[at] += 1;
    }
  std::vector<uint8_t> inside((size_t)pw * ph, 0);
  for (size_t i = 0; i < inside.size(); i++) inside[i] = count[i] > 0 && cover[i] / count[i] >= 0.5f;
  r = RENDERED{strike, cp, pw, ph, std::vector<uint8_t>((size_t)pw * ph), 0, 0, 0};
  for (int y = 0; y < ph; y++)
    for (int x = 0; x < pw; x++) {
      const bool in = inside[(size_t)y * pw + (size_t)x];
      float nearest = (float)spread + 0.5f;
      for (int dy = -spread; dy <= spread; dy++)
        for (int dx = -spread; dx <= spread; dx++) {
          const int nx = x + dx, ny = y + dy;
          const bool other = nx >= 0 && ny >= 0 && nx < pw && ny < ph ? inside[(size_t)ny * pw + (size_t)nx] : false;
          if (other != in) nearest = std::min(nearest, std::sqrt((float)(dx * dx + dy * dy)));
        }
      const float d = std::min(nearest - 0.5f, (float)spread) * (in ? 1.0f : -1.0f);
      r.sdf[(size_t)y * pw + (size_t)x] = (uint8_t)std::clamp(std::lround(128 + d / (float)spread * 127), 0L, 255L);
    }
  r.left = ((float)g->bitmap_left * k - (float)spread) / (float)size;
  r.top = -((float)g->bitmap_top * k + (float)spread) / (float)size;
  r.advance = (float)g->advance.x / 64.0f * k / (float)size;
  return true;
}

// The rows of a glyph's field that the shader draws about half covered or
// more: it draws a letter a fifth of a pixel heavier than its outline, and
// the field falls 128 values over 4 to 6 pixels. ink_rows answers the top
// and bottom of those rows, in pixels from the baseline; false for a glyph
// without ink.
constexpr uint8_t INK_EDGE = 120;

bool ink_rows(const RENDERED& r, int size, float& top, float& bottom) {
  int first = -1, last = -1;
  for (int y = 0; y < r.height; y++)
    for (int x = 0; x < r.width; x++)
      if (r.sdf[(size_t)y * r.width + x] >= INK_EDGE) {
        if (first < 0) first = y;
        last = y;
        break;
      }
  if (first < 0) return false;
  top = r.top * (float)size + (float)first;
  bottom = r.top * (float)size + (float)(last + 1);
  return true;
}

// Letters and digits stand on the baseline and are never moved off it.
bool is_letter(uint32_t cp) {
  return (cp >= '0' && cp <= '9') || (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') || cp == 0xAA ||
         cp == 0xB5 || cp == 0xBA || (cp >= 0xC0 && cp <= 0xFF && cp != 0xD7 && cp != 0xF7) ||
         (cp >= 0x152 && cp <= 0x17E);
}

// Places a strike's glyphs inside the line the interface draws them in and
// answers the ascent (a fraction of the size) that does it. A line of
// line_px pixels starts its letters a twelfth of its height below its top,
// the baseline the ascent below that: with the font's own ascent the
// baseline sat so low that descenders hung out of the line, and a box that
// clips its text (a party card's name) cut their tails off. The baseline
// rises to hold the deepest letter. A letter whose top the light hints then
// put above the line takes the font's own hints (rehint) where they keep
// its advance: they set an accent a pixel lower. A sign or a symbol that
// still hangs out (a low line, a bar, an emoji's shape) is moved into the
// line; letters never leave the baseline.
template <typename REHINT>
float fit_line(std::vector<RENDERED>& glyphs, size_t first, int size, float font_ascent, int line_px,
               REHINT rehint) {
  const float lead = (float)line_px / 12;
  int below = 0;
  for (size_t i = first; i < glyphs.size(); i++) {
    float top, bottom;
    if (is_letter(glyphs[i].code) && ink_rows(glyphs[i], size, top, bottom))
      below = std::max(below, (int)std::ceil(bottom - 0.001f));
  }
  const int baseline = std::min((int)std::floor(font_ascent * (float)size + lead + 0.5f), line_px - below);
  const float highest = (float)-baseline, lowest = (float)(line_px - baseline);
  auto inside = [&](const RENDERED& r) {
    float top, bottom;
    return !ink_rows(r, size, top, bottom) || (top >= highest - 0.001f && bottom <= lowest + 0.001f);
  };
  for (size_t i = first; i < glyphs.size(); i++) {
    RENDERED& r = glyphs[i];
    if (inside(r)) continue;
    if (is_letter(r.code)) {
      RENDERED again;
      if (rehint(r.code, again) && again.advance == r.advance && inside(again)) r = std::move(again);
      continue;
    }
    float top = 0, bottom = 0;
    ink_rows(r, size, top, bottom);
    if (bottom - top > (float)line_px + 0.001f) continue;
    r.top += (top < highest ? highest - top : lowest - bottom) / (float)size;
  }
  return ((float)baseline - lead) / (float)size;
}

// Sizes the face for a strike: an outline face to the size, a colour face
// to its strike nearest above it (or its largest).
void size_face(const FACE& f, int size) {
  if (!f.colour) {
    FT_Set_Pixel_Sizes(f.face, 0, (FT_UInt)size);
    return;
  }
  int best = 0;
  for (int i = 0; i < f.face->num_fixed_sizes; i++) {
    const int here = f.face->available_sizes[i].height, chosen = f.face->available_sizes[best].height;
    if ((here >= size && (chosen < size || here < chosen)) || (chosen < size && here > chosen)) best = i;
  }
  if (f.face->num_fixed_sizes > 0) FT_Select_Size(f.face, best);
}

}  // namespace

bool render_font_strikes(const std::vector<FONT_SOURCE>& fonts, const std::vector<uint32_t>& code_points,
                         uint32_t atlas_width, MADE_PACK& pack, std::string& error) {
  FT_Library library;
  if (FT_Init_FreeType(&library)) {
    error = "FreeType could not start";
    return false;
  }
  std::vector<RENDERED> rendered;
  bool ok = true;
  for (const FONT_SOURCE& source : fonts) {
    std::vector<FACE> faces;
    FT_Face face;
    if (FT_New_Face(library, source.path.c_str(), 0, &face)) {
      error = "the font " + source.path + " could not be read";
      ok = false;
      break;
    }
    faces.push_back(FACE{face, false});
    // A fallback that cannot be read leaves its characters to "?".
    for (const std::string& path : source.fallbacks)
      if (FT_New_Face(library, path.c_str(), 0, &face) == 0)
        faces.push_back(FACE{face, FT_HAS_COLOR(face) && !FT_IS_SCALABLE(face)});
    for (int size : source.sizes) {
      // A few pixels of distance on each side of the outline; the shader
      // only needs the edge and its slope, so a small spread keeps the atlas small.
      FT_Int spread = size >= 24 ? 6 : 4;
      FT_Property_Set(library, "sdf", "spread", &spread);
      for (const FACE& f : faces) size_face(f, size);
      face = faces[0].face;
      MADE_STRIKE strike;
      strike.name = source.name;
      strike.size = (float)size;
      strike.ascent = (float)face->size->metrics.ascender / 64.0f / (float)size;
      strike.line_height = (float)face->size->metrics.height / 64.0f / (float)size;
      size_t strike_index = pack.strikes.size();
      // The distance field is sampled at pixel centres: hinted down only, a
      // thin stem may fall between two of them and fade, and a small
      // counter fills (the monospace zero's dot met its sides: an 8). Fitted
      // across, a letter may take a pixel more or less of advance, which
      // would move every text: it keeps the advance hinted down and is set
      // in the middle of it. Symbols fitted across lose strokes (a square's
      // top and left thinned to half a pixel) and are hinted down only.
      const bool small = size < source.whole_pixels_below;
      const int heavier = small ? (int)std::lround(source.heavier * 128.0f / (float)spread) : 0;
      auto render_hinted = [&](uint32_t cp, FT_Int32 own, RENDERED& r) {
        for (const FACE& f : faces) {
          FT_UInt index = FT_Get_Char_Index(f.face, cp);
          if (index == 0) continue;
          if (f.colour) return render_colour_glyph(f.face, index, strike_index, cp, size, spread, r);
          const FT_Int32 hinting = &f == &faces[0] ? own : FT_LOAD_TARGET_LIGHT;
          if (!render_outline_glyph(f.face, index, hinting, strike_index, cp, size, r)) return false;
          if (hinting == FT_LOAD_TARGET_LIGHT || field_follows_outline(f.face, index, hinting, size, r)) return true;
          return render_outline_glyph(f.face, index, FT_LOAD_TARGET_LIGHT, strike_index, cp, size, r);
        }
        return false;
      };
      auto render = [&](uint32_t cp, RENDERED& r) {
        if (!render_hinted(cp, FT_LOAD_TARGET_LIGHT, r)) return false;
        RENDERED whole;
        if (small && cp < 0x250 && render_hinted(cp, FT_LOAD_TARGET_MONO, whole)) {
          whole.left += std::round((r.advance - whole.advance) * (float)size / 2) / (float)size;
          whole.advance = r.advance;
          r = std::move(whole);
        }
        for (uint8_t& d : r.sdf) d = (uint8_t)std::min(255, d + heavier);
        return true;
      };
      auto rehint = [&](uint32_t cp, RENDERED& r) {
        if (!render_hinted(cp, FT_LOAD_TARGET_NORMAL, r)) return false;
        for (uint8_t& d : r.sdf) d = (uint8_t)std::min(255, d + heavier);
        return true;
      };
      const size_t first = rendered.size();
      for (uint32_t cp : code_points) {
        RENDERED r;
        if (render(cp, r) || (cp == JOINED_SQUARES && join_squares(render, size, r))) rendered.push_back(std::move(r));
      }
      strike.ascent =
          fit_line(rendered, first, size, strike.ascent, (int)std::lround(strike.line_height * (float)size), rehint);
      pack.strikes.push_back(std::move(strike));
    }
    for (const FACE& f : faces) FT_Done_Face(f.face);
  }
  FT_Done_FreeType(library);
  if (!ok) return false;

  // Shelf packing, tallest first so the shelves waste little.
  std::vector<size_t> order(rendered.size());
  for (size_t i = 0; i < order.size(); i++) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return rendered[a].height > rendered[b].height; });
  std::vector<int> px(rendered.size()), py(rendered.size());
  int x = 0, y = 0, shelf = 0;
  for (size_t i : order) {
    const RENDERED& r = rendered[i];
    if (r.width == 0 || r.height == 0) continue;
    if (x + r.width + ATLAS_GAP > (int)atlas_width) {
      x = 0;
      y += shelf + ATLAS_GAP;
      shelf = 0;
    }
    px[i] = x;
    py[i] = y;
    x += r.width + ATLAS_GAP;
    shelf = std::max(shelf, r.height);
  }
  pack.letter_width = atlas_width;
  pack.letter_height = (uint32_t)std::max(y + shelf, 1);
  pack.letters.assign((size_t)pack.letter_width * pack.letter_height, 0);
  for (size_t i = 0; i < rendered.size(); i++) {
    const RENDERED& r = rendered[i];
    MADE_GLYPH g{r.code, 0, 0, 0, 0, r.left, r.top, r.advance};
    if (r.width > 0 && r.height > 0) {
      g.x = (uint16_t)px[i], g.y = (uint16_t)py[i], g.width = (uint16_t)r.width, g.height = (uint16_t)r.height;
      for (int row = 0; row < r.height; row++)
        std::memcpy(&pack.letters[(size_t)(py[i] + row) * atlas_width + (size_t)px[i]], &r.sdf[(size_t)row * r.width],
                    (size_t)r.width);
    }
    pack.strikes[r.strike].glyphs.push_back(g);
  }
  return true;
}

// ---- Placeholder images ----

namespace {

using SHAPE = std::function<float(float x, float y)>;  // coverage 0..1 at a point of the unit square

struct IMAGE_PLAN {
  const char* name;
  int width, height;
  float inset_x, inset_y;
  uint32_t colour;  // 0xRRGGBB of the drawing; white takes the caller's tint
  int shape;        // see paint_shape
};

enum { SHAPE_FRAME, SHAPE_RING, SHAPE_DIAMOND, SHAPE_CHEVRON, SHAPE_CROSS, SHAPE_POINTER, SHAPE_FIGURE, SHAPE_BADGE,
       SHAPE_LEAF, SHAPE_DISC };

float inside_round_box(float x, float y, float x0, float y0, float x1, float y1, float r) {
  float cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r && x >= x0 && x <= x1 && y >= y0 && y <= y1 ? 1 : 0;
}

float segment_distance(float x, float y, float ax, float ay, float bx, float by) {
  float dx = bx - ax, dy = by - ay;
  float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  float ex = x - (ax + t * dx), ey = y - (ay + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

// Coverage of the shape at (x, y) in a w x h image, x and y in pixels.
float paint_shape(int shape, float x, float y, float w, float h) {
  float u = x / w, v = y / h;
  switch (shape) {
    case SHAPE_FRAME: {
      // A border with a leaf knot in each corner.
      float t = 3;
      bool border = x < t || y < t || x > w - t || y > h - t;
      bool knot = false;
      for (float cx : {8.0f, w - 8}) {
        for (float cy : {8.0f, h - 8}) knot |= std::fabs(x - cx) + std::fabs(y - cy) < 6;
      }
      return border || knot ? 1 : 0;
    }
    case SHAPE_RING: {
      float d = std::hypot(u - 0.5f, v - 0.5f);
      return d < 0.48f && d > 0.38f ? 1 : 0;
    }
    case SHAPE_DIAMOND:
      return std::fabs(u - 0.5f) + std::fabs(v - 0.5f) < 0.45f ? 1 : 0;
    case SHAPE_CHEVRON:
      return std::min(segment_distance(u, v, 0.65f, 0.15f, 0.3f, 0.5f), segment_distance(u, v, 0.3f, 0.5f, 0.65f, 0.85f)) <
                     0.09f
                 ? 1
                 : 0;
    case SHAPE_CROSS:
      return std::min(segment_distance(u, v, 0.2f, 0.2f, 0.8f, 0.8f), segment_distance(u, v, 0.8f, 0.2f, 0.2f, 0.8f)) <
                     0.08f
                 ? 1
                 : 0;
    case SHAPE_POINTER:
      // A hand-like arrow pointing right.
      return (u > 0.1f && u < 0.55f && std::fabs(v - 0.5f) < 0.14f) || (u >= 0.5f && std::fabs(v - 0.5f) < (0.92f - u) * 0.9f)
                 ? 1
                 : 0;
    case SHAPE_FIGURE: {
      bool head = std::hypot(u - 0.5f, (v - 0.12f) * h / w) < 0.16f;
      bool body = inside_round_box(u, v, 0.3f, 0.24f, 0.7f, 0.6f, 0.08f) > 0;
      bool legs = (std::fabs(u - 0.4f) < 0.08f || std::fabs(u - 0.6f) < 0.08f) && v >= 0.58f && v < 0.97f;
      bool arms = (std::fabs(u - 0.2f) < 0.07f || std::fabs(u - 0.8f) < 0.07f) && v > 0.26f && v < 0.55f;
      return head || body || legs || arms ? 1 : 0;
    }
    case SHAPE_BADGE: {
      // A rounded outline; the initial letter is added over it.
      float outer = inside_round_box(x, y, 1, 1, w - 1, h - 1, w * 0.22f);
      float inner = inside_round_box(x, y, 3.5f, 3.5f, w - 3.5f, h - 3.5f, w * 0.16f);
      return outer > 0 && inner == 0 ? 1 : 0;
    }
    case SHAPE_LEAF: {
      float d = std::fabs(v - 0.5f) / 0.48f + std::pow(std::fabs(u - 0.5f) / 0.5f, 4.0f);
      return d < 1 ? 1 : 0;
    }
    default:
      return std::hypot(u - 0.5f, v - 0.5f) < 0.45f ? 1 : 0;
  }
}

const IMAGE_PLAN image_plans[] = {
    {"vine", 48, 48, 0.33f, 0.33f, 0x6FCF9C, SHAPE_FRAME},
    {"vine_gold", 48, 48, 0.33f, 0.33f, 0xE6C675, SHAPE_FRAME},
    // On the status card's grid of 208 x 72: a dark leaf under light names and bars.
    {"panel_leaf", 208, 72, 0.16f, 0.14f, 0x1A3524, SHAPE_LEAF},
    {"glove", 32, 32, 0, 0, 0xFFFFFF, SHAPE_POINTER},
    {"diamond", 16, 16, 0, 0, 0xFFFFFF, SHAPE_DIAMOND},
    {"compass_ring", 64, 64, 0, 0, 0xFFFFFF, SHAPE_RING},
    {"joy_ring", 64, 64, 0, 0, 0xFFFFFF, SHAPE_RING},
    {"chevron_back", 32, 32, 0, 0, 0xFFFFFF, SHAPE_CHEVRON},
    {"remove", 32, 32, 0, 0, 0xFFFFFF, SHAPE_CROSS},
    {"figure_1", 48, 96, 0, 0, 0xFFFFFF, SHAPE_FIGURE},
    {"voice_mic", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"chat_emoji", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"filter_all", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"filter_places", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"filter_things", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"filter_beings", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"bar_crest", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"bar_whisper", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"bar_mail", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"bar_level", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"bar_gold", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"bar_xp", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"bar_fed", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"bar_mind", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"skill_attack", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"skill_healing", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"skill_support", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"skill_control", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"skill_summon", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"skill_form", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"skill_other", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"slot_head", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"slot_neck", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"slot_shoulders", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"slot_back", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"slot_chest", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"slot_belt", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"slot_hands", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"slot_legs", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"slot_feet", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"slot_ring", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"slot_trinket", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"slot_mainhand", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"slot_offhand", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    // The bag's things by kind, and the doll's weapon slot.
    {"slot_weapon", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"it_apple", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"it_berry", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"it_mushroom", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"it_fish", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"it_meat", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"it_bread", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"it_potion", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"it_axe", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"it_pick", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"it_wood", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"it_ore", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"it_herb", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"it_pelt", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"it_gem", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"it_key", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"it_bone", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"it_shell", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"it_scroll", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"it_book", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
    {"it_pouch", 32, 32, 0, 0, 0xFFFFFF, SHAPE_BADGE},
};

// A leaf's colour at pixel (i, j): a light rim 3 pixels wide, the blade
// darkening toward its lower edge, a midrib along its length.
uint32_t leaf_colour(const IMAGE_PLAN& p, int i, int j) {
  const float x = (float)i + 0.5f, y = (float)j + 0.5f, w = (float)p.width, h = (float)p.height;
  if (paint_shape(SHAPE_LEAF, x - 3, y - 3, w - 6, h - 6) < 1) return 0x5E9E6C;
  if (std::fabs(y - h / 2) < 0.75f) return 0x2C5238;
  const float t = std::clamp(y / h, 0.0f, 1.0f);
  auto mix = [&](int shift) {
    const float a = (float)(p.colour >> shift & 255), b = a * 0.6f;
    return (uint32_t)std::lround(a + (b - a) * t) << shift;
  };
  return mix(16) | mix(8) | mix(0);
}

// The letter that labels a badge: the first letter after the prefix.
char badge_letter(const char* name) {
  const char* under = std::strchr(name, '_');
  char c = under && under[1] ? under[1] : name[0];
  return (char)std::toupper((unsigned char)c);
}

}  // namespace

void add_placeholder_images(MADE_PACK& pack, const std::string& label_font) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (!label_font.empty() && FT_Init_FreeType(&library) == 0 && FT_New_Face(library, label_font.c_str(), 0, &face) != 0)
    face = nullptr;

  // Shelf packing as for the letters, in a fixed-width atlas.
  const int atlas_w = 256;
  int x = 0, y = 0, shelf = 0;
  std::vector<std::pair<int, int>> places;
  for (const IMAGE_PLAN& p : image_plans) {
    if (x + p.width + 1 > atlas_w) x = 0, y += shelf + 1, shelf = 0;
    places.push_back({x, y});
    x += p.width + 1;
    shelf = std::max(shelf, p.height);
  }
  pack.image_width = atlas_w;
  pack.image_height = (uint32_t)(y + shelf);
  pack.image_pixels.assign((size_t)pack.image_width * pack.image_height * 4, 0);
  pack.images.clear();

  for (size_t k = 0; k < sizeof image_plans / sizeof image_plans[0]; k++) {
    const IMAGE_PLAN& p = image_plans[k];
    int ox = places[k].first, oy = places[k].second;
    std::vector<float> cover((size_t)p.width * p.height, 0);
    // 4 x 4 samples per pixel for smooth edges.
    for (int j = 0; j < p.height; j++)
      for (int i = 0; i < p.width; i++) {
        float sum = 0;
        for (int s = 0; s < 16; s++)
          sum += paint_shape(p.shape, i + (s % 4 + 0.5f) / 4, j + (s / 4 + 0.5f) / 4, (float)p.width, (float)p.height);
        cover[(size_t)j * p.width + i] = sum / 16;
      }
    if (p.shape == SHAPE_BADGE && face) {
      FT_Set_Pixel_Sizes(face, 0, (FT_UInt)(p.height * 0.6f));
      if (FT_Load_Char(face, (FT_ULong)(unsigned char)badge_letter(p.name), FT_LOAD_RENDER) == 0) {
        const FT_Bitmap& b = face->glyph->bitmap;
        int bx = (p.width - (int)b.width) / 2, by = (p.height - (int)b.rows) / 2;
        for (int j = 0; j < (int)b.rows; j++)
          for (int i = 0; i < (int)b.width; i++) {
            int tx = bx + i, ty = by + j;
            if (tx < 0 || ty < 0 || tx >= p.width || ty >= p.height) continue;
            float& c = cover[(size_t)ty * p.width + tx];
            c = std::max(c, b.buffer[(ptrdiff_t)j * b.pitch + i] / 255.0f);
          }
      }
    }
    for (int j = 0; j < p.height; j++)
      for (int i = 0; i < p.width; i++) {
        uint8_t* px = &pack.image_pixels[((size_t)(oy + j) * pack.image_width + (size_t)(ox + i)) * 4];
        const uint32_t colour = p.shape == SHAPE_LEAF ? leaf_colour(p, i, j) : p.colour;
        px[0] = (uint8_t)(colour >> 16);
        px[1] = (uint8_t)(colour >> 8);
        px[2] = (uint8_t)colour;
        px[3] = (uint8_t)std::lround(cover[(size_t)j * p.width + i] * 255);
      }
    pack.images.push_back(MADE_IMAGE{p.name, (uint16_t)ox, (uint16_t)oy, (uint16_t)p.width, (uint16_t)p.height,
                                     p.inset_x, p.inset_y});
  }
  if (face) FT_Done_Face(face);
  if (library) FT_Done_FreeType(library);
}

std::vector<uint32_t> interface_code_points() {
  std::vector<uint32_t> cps;
  for (uint32_t c = 0x20; c < 0x7F; c++) cps.push_back(c);
  for (uint32_t c = 0xA0; c <= 0xFF; c++) cps.push_back(c);
  const uint32_t more[] = {0x152,  0x153,  0x160,  0x161,  0x178,  0x17D,  0x17E,  0x2013, 0x2014, 0x2018, 0x2019,
                           0x201C, 0x201D, 0x2022, 0x2026, 0x2039, 0x203A, 0x20AC, 0x2122, 0x2190, 0x2191, 0x2192,
                           0x2193, 0x2194, 0x2195, 0x2212, 0x221A, 0x2248, 0x2260, 0x2264, 0x2265, 0x221E, 0x232B,
                           0x25A0, 0x25A1, 0x25A3, 0x25B2, 0x25B4, 0x25B6, 0x25B8, 0x25BC, 0x25BE, 0x25C0, 0x25C2, 0x25CF,
                           0x25CB, 0x25C6, 0x2600, 0x2601, 0x2605, 0x2606, 0x263E, 0x2665, 0x2694, 0x2713, 0x2715,
                           0x2717, 0x2726, 0x29C9, 0xFFFD,
                           // The weather of the map's labels, written without the emoji selector.
                           0x26C8, 0x2744, 0x1F327, 0x1F328, 0x1F32B};
  cps.insert(cps.end(), std::begin(more), std::end(more));
  return cps;
}

std::vector<FONT_SOURCE> interface_fonts(const std::string& dir, const std::string& emoji_font) {
  // The smallest texts (8 to 11 pixels) draw from a strike hinted at 10:
  // scaled down from 16, the bar of an H fades between two rows of pixels.
  // Monospace and body letters at 10 are fitted to whole pixels across too,
  // which keeps the zero's dot apart from its sides and the stem of a d
  // above its bowl; the monospace advances are whole cells either way. The
  // body's are drawn an eighth of a pixel heavier as well: scaled to 9 and
  // 9.5 pixels, the stem of a 1 and the strokes of a % broke apart. A
  // sixteenth left a 7 broken at 9 pixels; a quarter filled the 0.
  const std::vector<int> sizes = {10, 16, 32};
  const std::vector<std::string> regular = {dir + "/DejaVuSans.ttf", emoji_font},
                                 bold = {dir + "/DejaVuSans-Bold.ttf", emoji_font};
  return {
      {"title", dir + "/DejaVuSerif-Bold.ttf", sizes, bold},
      {"body", dir + "/DejaVuSans.ttf", sizes, {emoji_font}, 16, 0.125f},
      {"body_bold", dir + "/DejaVuSans-Bold.ttf", sizes, {emoji_font}},
      {"body_italic", dir + "/DejaVuSans-Oblique.ttf", sizes, regular},
      {"mono", dir + "/DejaVuSansMono.ttf", sizes, regular, 16},
      {"numbers", dir + "/DejaVuSansCondensed-Bold.ttf", sizes, bold},
  };
}

}  // namespace y3d
