// Whether the texts of the last laid-out frame are shown whole: every line
// within its own box, every box within the boxes that hold it (across only,
// where a box scrolls: what lies below is scrolled to), and within the view.
// A text that spills out of a box that does not clip is counted too: it
// runs over its neighbours.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ui/emoji.h"
#include "ui/font_pack.h"
#include "ui/ui_frame.h"

namespace y3d::harness {

inline float line_left(const ELEMENT& e, const TEXT_LINE& line) {
  const float k = e.text_style.align == 1 ? 0.5f : e.text_style.align == 2 ? 1.0f : 0.0f;
  return e.x + (e.w - line.width) * k;
}

// One line per cut text: the text and what cuts it.
inline std::vector<std::string> cut_texts(float view_w, float view_h) {
  constexpr float slack = 0.75f;
  std::vector<std::string> cuts;
  for (int i = 0; i < ui_element_count(); i++) {
    const ELEMENT& e = *ui_element_at(i);
    if (e.kind != 1 || e.text.empty()) continue;
    float left = e.x, right = e.x;
    for (const TEXT_LINE& line : e.lines) {
      if (line.width <= 0) continue;
      left = std::min(left, line_left(e, line));
      right = std::max(right, line_left(e, line) + line.width);
      if (line.width > e.w + slack) cuts.push_back("'" + e.text + "' wider than its box");
    }
    if (right <= left) continue;
    const float top = e.y, bottom = e.y + e.h;
    if (left < -slack || right > view_w + slack) cuts.push_back("'" + e.text + "' out of the view across");
    bool scrolled = false;
    for (int p = e.parent; p >= 0; p = ui_element_at(p)->parent) {
      const ELEMENT& a = *ui_element_at(p);
      const char* what = a.name.empty() ? "a box" : a.name.c_str();
      if (left < a.x - slack || right > a.x + a.w + slack) {
        cuts.push_back("'" + e.text + "' cut across by " + what);
        break;
      }
      scrolled = scrolled || a.style.scroll;
      if (!scrolled && (top < a.y - slack || bottom > a.y + a.h + slack)) {
        cuts.push_back("'" + e.text + "' cut down by " + what);
        break;
      }
      if (a.style.floating) break;  // placed on its own, not within its parent
    }
    if (!scrolled && (top < -slack || bottom > view_h + slack)) cuts.push_back("'" + e.text + "' out of the view");
  }
  return cuts;
}

// ---- Where letters put their ink ----

struct INK {
  float x0, y0, x1, y1;
};

// The part of a glyph's atlas box that holds ink (distance past the
// outline), as fractions of the box; false when none does.
inline bool glyph_ink(const GLYPH& g, INK& out) {
  static std::map<const GLYPH*, INK>* kept = new std::map<const GLYPH*, INK>;
  auto found = kept->find(&g);
  if (found == kept->end()) {
    int w = 0, h = 0;
    const uint8_t* atlas = letter_atlas_pixels(&w, &h);
    const int x0 = (int)std::lround(g.u0 * (float)w), x1 = std::min((int)std::lround(g.u1 * (float)w), w);
    const int y0 = (int)std::lround(g.v0 * (float)h), y1 = std::min((int)std::lround(g.v1 * (float)h), h);
    int left = x1, top = y1, right = x0 - 1, bottom = y0 - 1;
    for (int y = y0; atlas && y < y1; y++)
      for (int x = x0; x < x1; x++)
        if (atlas[((size_t)y * (size_t)w + (size_t)x) * 4] >= 128) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    const float bw = (float)std::max(x1 - x0, 1), bh = (float)std::max(y1 - y0, 1);
    INK ink{(float)(left - x0) / bw, (float)(top - y0) / bh, (float)(right + 1 - x0) / bw,
            (float)(bottom + 1 - y0) / bh};
    if (right < left) ink = INK{1, 1, 0, 0};
    found = kept->emplace(&g, ink).first;
  }
  out = found->second;
  return out.x1 > out.x0;
}

// The ink of each letter of line n of a text element, in pixels, placed as
// drawing places it; an emoji as its whole picture.
inline std::vector<INK> line_inks(const ELEMENT& e, size_t n) {
  std::vector<INK> out;
  const TEXT_STYLE& ts = e.text_style;
  const STRIKE* s = choose_strike(ts.font, ts.size);
  if (!s || n >= e.lines.size()) return out;
  const TEXT_LINE& line = e.lines[n];
  const float lh = font_line_height(ts.font, ts.size);
  const float y = e.y + (float)n * (lh + ts.line_gap) + lh / 12 + ts.line_gap * 0.5f;
  const float k = ts.align == 1 ? 0.5f : ts.align == 2 ? 1.0f : 0.0f;
  float pen = std::floor(e.x + std::floor((e.w - line.width) * k) + 0.5f);
  const float baseline = std::floor(s->ascent * ts.size + y + 0.5f);
  const unsigned char* p = (const unsigned char*)e.text.data() + line.start;
  for (uint64_t i = 0; i < line.length;) {
    uint64_t taken = 0;
    int32_t picture = -1;
    float rect[4];
    const int32_t emoji = p[i] < 0x80 ? -1 : emoji_match((const char*)p + i, line.length - i, &taken);
    if (emoji >= 0 && emoji_sprite((uint32_t)emoji, &picture, rect)) {
      const float side = 1.15f * ts.size, left = pen + 0.05f * ts.size, top = baseline - 0.93f * ts.size;
      out.push_back(INK{left, top, left + side, top + side});
      pen += 1.25f * ts.size + ts.letter_spacing;
      i += taken;
      continue;
    }
    uint32_t cp = p[i];
    const int more = cp < 0x80 ? 0 : cp < 0xE0 ? 1 : cp < 0xF0 ? 2 : 3;
    if (more) cp &= 0x3Fu >> more;
    i++;
    for (int m = 0; m < more && i < line.length; m++, i++) cp = cp << 6 | (p[i] & 0x3Fu);
    auto found = s->glyphs.find(cp);
    const GLYPH* g = found != s->glyphs.end() ? &found->second : s->question;
    if (!g) continue;
    INK f;
    if (g->ink && glyph_ink(*g, f)) {
      const float left = pen + g->left * ts.size, top = baseline + g->top * ts.size;
      const float w = g->width * ts.size, h = g->height * ts.size;
      out.push_back(INK{left + f.x0 * w, top + f.y0 * h, left + f.x1 * w, top + f.y1 * h});
    }
    pen += g->advance * ts.size + ts.letter_spacing;
  }
  return out;
}

// The rectangle the boxes that clip element i leave it to be drawn in, as
// drawing clips it (a float of a layer of its own leaves its parent's
// clip); false when nothing clips it. scrolled tells whether one of those
// boxes scrolls down.
inline bool clip_of(int i, INK& out, bool* scrolled = nullptr) {
  bool clipped = false;
  if (scrolled) *scrolled = false;
  out = INK{-INFINITY, -INFINITY, INFINITY, INFINITY};
  for (int at = i; at > 0;) {
    const ELEMENT& child = *ui_element_at(at);
    if (child.kind == 0 && child.style.floating && child.style.layer != 0) break;
    at = child.parent;
    const ELEMENT& a = *ui_element_at(at);
    if (at > 0 && (a.style.clip || a.style.scroll)) {
      out = INK{std::max(out.x0, a.x), std::max(out.y0, a.y), std::min(out.x1, a.x + a.w), std::min(out.y1, a.y + a.h)};
      clipped = true;
      if (scrolled && a.style.scroll) *scrolled = true;
    }
  }
  return clipped;
}

// One line per text of the last frame that is cut: a line wider than its
// box, or letters whose ink a box that clips them cuts into (across only in
// a box that scrolls down: what lies below is scrolled to). A text clipped
// away whole is not seen, and not counted. skip tells texts not to look at.
template <typename SKIP>
std::vector<std::string> glyph_cuts(SKIP skip) {
  constexpr float slack = 1;
  std::vector<std::string> cuts;
  for (int i = 0; i < ui_element_count(); i++) {
    const ELEMENT& e = *ui_element_at(i);
    if (e.kind != 1 || e.text.empty() || skip(e)) continue;
    INK ink{INFINITY, INFINITY, -INFINITY, -INFINITY};
    bool wide = false;
    for (size_t n = 0; n < e.lines.size(); n++) {
      wide = wide || e.lines[n].width > e.w + slack;
      for (const INK& g : line_inks(e, n))
        ink = INK{std::min(ink.x0, g.x0), std::min(ink.y0, g.y0), std::max(ink.x1, g.x1), std::max(ink.y1, g.y1)};
    }
    if (!(ink.x1 > ink.x0)) continue;
    INK clip;
    bool scrolled = false;
    const bool clipped = clip_of(i, clip, &scrolled);
    if (clipped && (ink.x1 <= clip.x0 || ink.x0 >= clip.x1 || ink.y1 <= clip.y0 || ink.y0 >= clip.y1)) continue;
    char at[160];
    if (wide) {
      cuts.push_back("'" + e.text + "' is wider than its box");
    } else if (clipped && (ink.x0 < clip.x0 - slack || ink.x1 > clip.x1 + slack ||
                           (!scrolled && (ink.y0 < clip.y0 - slack || ink.y1 > clip.y1 + slack)))) {
      std::snprintf(at, sizeof at, " (ink %.1f,%.1f to %.1f,%.1f; clip %.1f,%.1f to %.1f,%.1f)", ink.x0, ink.y0,
                    ink.x1, ink.y1, clip.x0, clip.y0, clip.x1, clip.y1);
      cuts.push_back("'" + e.text + "' is cut" + at);
    }
  }
  return cuts;
}

// One line per text of the last frame with a letter under a corner of the
// frame picture drawn around a box that holds it.
inline std::vector<std::string> texts_under_frame_corners() {
  std::vector<std::string> found;
  for (int i = 0; i < ui_element_count(); i++) {
    const ELEMENT& e = *ui_element_at(i);
    if (e.kind != 1 || e.text.empty()) continue;
    INK clip;
    const bool clipped = clip_of(i, clip);
    bool under = false;
    for (int p = e.parent; p > 0 && !under; p = ui_element_at(p)->parent) {
      const ELEMENT& a = *ui_element_at(p);
      if (a.style.frame_image < 0 || !(a.style.frame_corner > 0)) continue;
      const float o = a.style.frame_outset, X = a.x - o, Y = a.y - o, W = a.w + 2 * o, H = a.h + 2 * o;
      const float c = std::min({a.style.frame_corner, W / 2, H / 2});
      const float corners[4][2] = {{X, Y}, {X + W - c, Y}, {X, Y + H - c}, {X + W - c, Y + H - c}};
      for (size_t n = 0; n < e.lines.size() && !under; n++)
        for (INK g : line_inks(e, n)) {
          if (clipped) g = INK{std::max(g.x0, clip.x0), std::max(g.y0, clip.y0), std::min(g.x1, clip.x1),
                               std::min(g.y1, clip.y1)};
          if (g.x1 <= g.x0 || g.y1 <= g.y0) continue;
          for (const auto& k : corners) under = under || (g.x0 < k[0] + c && g.x1 > k[0] && g.y0 < k[1] + c && g.y1 > k[1]);
          if (under) {
            found.push_back("'" + e.text + "' under a corner of " + (a.name.empty() ? "a frame" : a.name));
            break;
          }
        }
    }
  }
  return found;
}

}  // namespace y3d::harness
