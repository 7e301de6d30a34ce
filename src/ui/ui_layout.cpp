// Layout and drawing of the element tree: fit sizes bottom-up, grow sizes
// top-down, wrap texts, place, then draw into the draw list while the hit
// list is collected; floating layers last, then the focus pointer.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/settings.h"
#include "base/text_start.h"
#include "ui/font_pack.h"
#include "ui/ui_context.h"

namespace y3d {

namespace {

inline float k_align(int a) { return a == 1 ? 0.5f : a == 2 ? 1.0f : 0.0f; }

inline bool in_flow(const ELEMENT& e) { return !(e.kind == 0 && e.style.floating); }
inline int main_axis(const ELEMENT& e) { return e.style.direction == 0 ? 0 : 1; }
inline const SIZING& sizing(const ELEMENT& e, int a) { return a == 0 ? e.style.width : e.style.height; }
inline float& size_of(ELEMENT& e, int a) { return a == 0 ? e.w : e.h; }
inline float size_of_const(const ELEMENT& e, int a) { return a == 0 ? e.w : e.h; }
inline float& pref_of(ELEMENT& e, int a) { return a == 0 ? e.pref_w : e.pref_h; }
inline float& min_of(ELEMENT& e, int a) { return a == 0 ? e.min_w : e.min_h; }
inline float pad_near(const ELEMENT& e, int a) { return e.style.padding[a]; }
inline float pad_far(const ELEMENT& e, int a) { return e.style.padding[a + 2]; }
inline float pad_sum(const ELEMENT& e, int a) { return pad_near(e, a) + pad_far(e, a); }

// min(M, v) when M > 0, then max(L, v).
inline float clamp_sizing(const SIZING& s, float v) {
  if (s.max > 0) v = std::min(s.max, v);
  return std::max(s.min, v);
}

// ---- Text measuring ----

inline bool is_break(char ch) { return ch == ' ' || ch == '\n'; }

// Measures spans of text: ASCII through a table of the widths at one font,
// size and spacing, anything else (emoji, other scripts) by the font pack.
// Most texts of a frame share a style, so the table is made again only
// when it changes. Each width is the sum draw_text_n's pen makes.
struct MEASURE {
  const STRIKE* strike = nullptr;
  int font = -1;
  float size = 0, spacing = 0;
  bool ready = false;
  float advance[128];  // 0 for a character without a glyph, nor "?"

  void use(const TEXT_STYLE& ts) {
    if (ready && ts.font == font && std::memcmp(&ts.size, &size, sizeof size) == 0 &&
        std::memcmp(&ts.letter_spacing, &spacing, sizeof spacing) == 0)
      return;
    ready = true;
    font = ts.font, size = ts.size, spacing = ts.letter_spacing;
    strike = choose_strike(font, size);
    if (!strike) return;
    for (int ch = 0; ch < 128; ch++) {
      const GLYPH* g = strike->ascii[ch] ? strike->ascii[ch] : strike->question;
      // Adding 0 leaves a sum that starts at +0 exactly as it was.
      advance[ch] = g ? g->advance * size + spacing : 0.0f;
    }
  }
  float span(const char* t, size_t n) const {
    if (!strike) return 0;
    float w = 0;
    for (size_t i = 0; i < n; i++) {
      unsigned char ch = (unsigned char)t[i];
      if (ch >= 0x80) return w + measure_text_n(font, t + i, n - i, size, spacing);
      w += advance[ch];
    }
    return w;
  }
};

// How far along a line of this text can show: a line that does not wrap
// shows no more of itself than the view is wide, from its start, unless a
// clipping row aligned to its end holds it (a field typed past its width
// shows its end). Infinity: the whole text.
float line_bound(const UI_CONTEXT& c, const ELEMENT& e) {
  if (e.text_style.wrap) return HUGE_VALF;
  // Most lines are too short to reach the view's edge whatever their
  // letters (none is wider than twice its size): no walk up for them.
  const TEXT_STYLE& ts = e.text_style;
  if ((double)e.text.size() * (2.0 * ts.size + std::fabs(ts.letter_spacing)) <= (double)c.width) return HUGE_VALF;
  for (int a = e.parent; a >= 0; a = c.elements[(size_t)a].parent) {
    const STYLE& st = c.elements[(size_t)a].style;
    if (!st.clip) continue;
    if (st.direction == 0 && st.align_main == 2) return HUGE_VALF;
    break;
  }
  return c.width > 0 ? c.width : HUGE_VALF;
}

// Keeps count of a text slot that holds more than SLOT_SPARE_MOST.
void note_spacious(UI_CONTEXT& c, int index) {
  const ELEMENT& e = c.elements[(size_t)index];
  TEXT_MEASURE& tm = c.text_measures[(size_t)index];
  if (tm.spacious ||
      (e.text.capacity() <= SLOT_SPARE_MOST && tm.words.capacity() * sizeof(TEXT_WORD) <= SLOT_SPARE_MOST &&
       e.lines.capacity() * sizeof(TEXT_LINE) <= SLOT_SPARE_MOST))
    return;
  tm.spacious = true;
  c.spacious.push_back(index);
}

// The height a wrapped text in this box can show its lines in, from its
// first, in pixels: the nearest clipping box's above it when that box's
// height is bounded, else the view's. Infinity in a box that scrolls, or
// in a clipping column aligned to its end (it shows the end): all of its
// lines can show. A float drawn in a layer of its own leaves the clips
// above it behind.
float text_room(const UI_CONTEXT& c, int box) {
  float room = c.height;
  for (int a = box; a >= 0; a = c.elements[(size_t)a].parent) {
    const ELEMENT& b = c.elements[(size_t)a];
    const STYLE& st = b.style;
    if (st.clip) {
      if (st.scroll || (st.direction == 1 && st.align_main == 2)) return HUGE_VALF;
      const SIZING& h = st.height;
      const float most = h.kind == 2 ? h.value : h.max > 0 ? h.max : HUGE_VALF;
      if (most < HUGE_VALF) return std::min(room, most - pad_sum(b, 1));
    }
    if (st.floating && st.layer != 0) break;
  }
  return room;
}

// How many lines of a step fit in the room, one at least; UINT64_MAX all.
uint64_t lines_in(float room, float step) {
  if (room == HUGE_VALF || !(step > 0)) return UINT64_MAX;
  const float lines = std::floor(room / step);
  return lines >= 1 ? (uint64_t)lines : 1;
}

// Words longer than this are measured a piece at a time where a bound
// applies, so that measuring stops at the bound: no honest word comes
// near it, and shorter ones are measured whole, as they are drawn.
constexpr size_t WORD_PIECE = 1024;

// The widest line unwrapped and the widest word, from the words of the
// text, measured unless the slot's last ones still hold. A line that does
// not wrap is measured up to its bound, and what lies beyond is neither
// measured nor kept: laid out and drawn, it would lie past the view. A
// wrapped text is measured as far as the lines that can show need: words
// wider in all than those lines hold, or more line feeds.
void fit_text_x(UI_CONTEXT& c, int index, MEASURE& m) {
  ELEMENT& e = c.elements[(size_t)index];
  const TEXT_STYLE& ts = e.text_style;
  TEXT_MEASURE& tm = c.text_measures[(size_t)index];
  const uint64_t fonts = font_pack_generation();
  const float bound = line_bound(c, e);
  // Found only for a text long enough to need it: the walk up its boxes
  // would cost every text of every frame.
  uint64_t most = UINT64_MAX;
  bool most_found = !ts.wrap;
  auto lines_most = [&] {
    if (!most_found) most = lines_in(text_room(c, e.parent), font_line_height(ts.font, ts.size) + ts.line_gap);
    most_found = true;
    return most;
  };
  const bool kept = tm.reusable && tm.font == ts.font && std::memcmp(&tm.size, &ts.size, sizeof tm.size) == 0 &&
                    std::memcmp(&tm.spacing, &ts.letter_spacing, sizeof tm.spacing) == 0 && tm.fonts == fonts &&
                    std::memcmp(&tm.bound, &bound, sizeof bound) == 0 &&
                    (tm.lines_most == UINT64_MAX || tm.lines_most == lines_most());
  tm.measured = !kept;
  if (!kept) {
    m.use(ts);
    const float space = m.span(" ", 1);
    const char* t = e.text.data();
    const size_t n = e.text.size();
    tm.words.clear();
    bool plain = true;
    float widest_line = 0, widest_word = 0, line = 0;
    // Of a wrapped text: the words' widths summed (a line holds no more of
    // them than its width, or one word) and the line feeds.
    float words = 0;
    uint64_t feeds = 0;
    size_t i = 0;
    tm.shown = n;
    tm.lines_most = UINT64_MAX;
    while (i < n) {
      if (ts.wrap) {
        const float line_most = std::max(c.width + 1, widest_word);
        if ((feeds > 1 || words > 2 * line_most) && lines_most() != UINT64_MAX &&
            (feeds > most || words > (float)(most + 1) * line_most)) {
          // More lines than can show are measured: the rest lies past them.
          tm.lines_most = most;
          break;
        }
      }
      if (line > bound) {
        // The rest of the line lies past the bound.
        tm.shown = std::min<uint64_t>(tm.shown, i);
        const void* feed = std::memchr(t + i, '\n', n - i);
        i = feed ? (size_t)((const char*)feed - t) : n;
        continue;
      }
      if (t[i] == '\n') {
        widest_line = std::max(widest_line, line);
        line = 0;
        tm.words.push_back(TEXT_WORD{i, 0, 0});
        feeds++;
        i++;
      } else if (t[i] == ' ') {
        line += space;
        i++;
      } else {
        size_t k = i;
        for (; k < n && !is_break(t[k]) && k - i <= WORD_PIECE; k++) plain = plain && (unsigned char)t[k] < 0x80;
        // How far a word past the piece is measured: to the line's bound,
        // or in a wrapped text to what the lines that can show hold.
        float reach = HUGE_VALF;
        if (k - i > WORD_PIECE) {
          if (bound != HUGE_VALF)
            reach = bound - line;
          else if (ts.wrap && lines_most() != UINT64_MAX)
            reach = (float)(most + 1) * (c.width + 1) - words;
        }
        float word;
        if (reach == HUGE_VALF) {
          for (; k < n && !is_break(t[k]); k++) plain = plain && (unsigned char)t[k] < 0x80;
          word = m.span(t + i, k - i);
        } else {
          // A word past the piece: pieces cut where characters begin, until
          // the word passes its reach or ends.
          k = i;
          word = 0;
          while (k < n && !is_break(t[k]) && (k == i || word <= reach)) {
            size_t end = std::min(n, k + WORD_PIECE);
            const char* brk = std::find_if(t + k, t + end, is_break);
            if (brk != t + end)
              end = (size_t)(brk - t);
            else if (end < n)
              end = k + cut_at(std::string_view(t + k, n - k), WORD_PIECE);
            if (end <= k) end = k + 1;
            for (size_t q = k; q < end; q++) plain = plain && (unsigned char)t[q] < 0x80;
            word += m.span(t + k, end - k);
            k = end;
          }
        }
        widest_word = std::max(widest_word, word);
        line += word;
        words += word;
        tm.words.push_back(TEXT_WORD{i, k - i, word});
        i = k;
        if (ts.wrap && reach != HUGE_VALF && k < n && !is_break(t[k])) {
          // The rest of the word lies past the lines that can show.
          tm.lines_most = most;
          break;
        }
      }
    }
    tm.widest_line = std::max(widest_line, line);
    tm.widest_word = widest_word;
    tm.space = space;
    tm.font = ts.font, tm.size = ts.size, tm.spacing = ts.letter_spacing, tm.fonts = fonts, tm.bound = bound;
    tm.line_height = font_line_height(ts.font, ts.size);
    tm.reusable = plain;
    c.kept_drawing[(size_t)index].kept = false;
    tm.access_kept = false;
    note_spacious(c, index);
  }
  e.pref_w = ceil_px(tm.widest_line);
  e.min_w = ts.wrap ? ceil_px(tm.widest_word) : e.pref_w;
}

// Lines from the words fit_text_x measured; the slot's lines of last frame
// when the words, the width and the lines that can show are the same. A
// wrapped text that goes on past the lines that can show, or past its
// words measured, ends its last line in "…". room: text_room of the
// text's parent, shared by its texts; NaN until one asks for it.
void wrap_text(UI_CONTEXT& c, int index, float& room) {
  ELEMENT& e = c.elements[(size_t)index];
  const TEXT_STYLE& ts = e.text_style;
  TEXT_MEASURE& tm = c.text_measures[(size_t)index];
  const float space = tm.space;
  const float limit = e.w + 0.5f;
  const float step = tm.line_height + ts.line_gap;
  if (!tm.measured && tm.wrapped_wrap == ts.wrap && std::memcmp(&tm.wrapped_limit, &limit, sizeof limit) == 0) {
    // The room was asked only of a text of more than one line, or cut: a
    // line can always show.
    if (!ts.wrap || std::isnan(tm.wrapped_room)) return;
    if (std::isnan(room)) room = text_room(c, e.parent);
    if (std::memcmp(&tm.wrapped_room, &room, sizeof room) == 0 &&
        std::memcmp(&tm.wrapped_step, &step, sizeof step) == 0)
      return;
  }
  uint64_t most = UINT64_MAX;
  bool most_found = !ts.wrap;
  auto lines_most = [&] {
    if (!most_found) {
      if (std::isnan(room)) room = text_room(c, e.parent);
      most = lines_in(room, step);
    }
    most_found = true;
    return most;
  };
  tm.wrapped_limit = limit;
  tm.wrapped_wrap = ts.wrap;
  c.kept_drawing[(size_t)index].kept = false;
  e.lines.clear();
  const bool was_cut = tm.cut;
  tm.cut = false;
  TEXT_LINE cur{0, 0, 0};
  bool line_empty = true;
  // The words of the line being made, and of the last line closed.
  size_t first = 0, last_first = 0, last_end = 0;
  auto close_line = [&](size_t end) {
    e.lines.push_back(cur);
    last_first = first, last_end = end;
    tm.cut = e.lines.size() >= lines_most();
  };
  for (size_t k = 0; k < tm.words.size() && !tm.cut; k++) {
    const TEXT_WORD& word = tm.words[k];
    const size_t j = word.start;
    if (word.length == 0) {
      close_line(k);
      cur = TEXT_LINE{j + 1, 0, 0};
      line_empty = true;
      first = k + 1;
      continue;
    }
    if (line_empty) {
      cur = TEXT_LINE{j, word.length, word.width};
      line_empty = false;
      first = k;
    } else {
      // The spaces between the line and the word, then the word.
      float extended = cur.width + (float)(j - (cur.start + cur.length)) * space + word.width;
      if (extended <= limit || !ts.wrap) {
        cur.length = j + word.length - cur.start;
        cur.width = extended;
      } else {
        close_line(k);
        cur = TEXT_LINE{j, word.length, word.width};
        first = k;
      }
    }
  }
  if (!tm.cut) {
    if (line_empty) cur.length = 0;
    e.lines.push_back(cur);
    last_first = first, last_end = tm.words.size();
    tm.cut = ts.wrap && tm.lines_most != UINT64_MAX;
  }
  if (tm.cut) lines_most();
  tm.wrapped_room = ts.wrap && most_found ? room : NAN;
  tm.wrapped_step = step;
  note_spacious(c, index);
  if (!ts.wrap) return;
  const uint64_t shown = tm.shown;
  if (tm.cut) {
    // The last line keeps the words that leave room for "…" after them,
    // its first word at least.
    tm.ellipsis = measure_text_n(ts.font, UI_ELLIPSIS, UI_ELLIPSIS_BYTES, ts.size, ts.letter_spacing);
    TEXT_LINE& last = e.lines.back();
    if (last_first < last_end) {
      const TEXT_WORD& w = tm.words[last_first];
      last = TEXT_LINE{w.start, w.length, w.width};
      for (size_t k = last_first + 1; k < last_end; k++) {
        const TEXT_WORD& next = tm.words[k];
        const float extended = last.width + (float)(next.start - (last.start + last.length)) * space + next.width;
        if (extended + tm.ellipsis > limit) break;
        last.length = next.start + next.length - last.start;
        last.width = extended;
      }
    }
    last.width += tm.ellipsis;
    tm.shown = last.start + last.length;
  } else {
    tm.shown = e.text.size();
  }
  // What is heard is what shows.
  if (tm.shown != shown || tm.cut != was_cut) tm.access_kept = false;
}

// Storage past SLOT_SPARE_MOST held for what its slot no longer holds
// (the slot was left, or holds a far shorter text) is let go; false once
// it holds no more than that.
template <typename STORAGE>
bool spare_let_go(STORAGE& storage, bool used) {
  if (!used) storage.clear();
  const size_t unit = sizeof(storage[0]);
  if (storage.capacity() * unit > SLOT_SPARE_MOST && storage.capacity() > 2 * storage.size()) storage.shrink_to_fit();
  return storage.capacity() * unit > SLOT_SPARE_MOST;
}

// What a window laid out of a long text is not kept once the window closed.
void let_go_spare(UI_CONTEXT& c) {
  for (size_t k = 0; k < c.spacious.size();) {
    const int index = c.spacious[k];
    ELEMENT& e = c.elements[(size_t)index];
    TEXT_MEASURE& tm = c.text_measures[(size_t)index];
    const bool used = index < c.count && e.kind == 1;
    if (!used) tm.reusable = false;
    bool still = spare_let_go(e.text, used);
    still = spare_let_go(e.lines, used) || still;
    still = spare_let_go(tm.words, used) || still;
    if (still) {
      k++;
      continue;
    }
    tm.spacious = false;
    c.spacious[k] = c.spacious.back();
    c.spacious.pop_back();
  }
}

// ---- Fit and grow ----

void fit_pass(UI_CONTEXT& c, int a, MEASURE& m) {
  for (int i = c.count - 1; i >= 0; i--) {
    ELEMENT& e = c.elements[(size_t)i];
    if (e.kind == 2) continue;
    if (e.kind == 1) {
      if (a == 0) {
        fit_text_x(c, i, m);
      } else {
        // The line height was found with the words (fit_text_x, this frame
        // or when the words were measured, in the same font and size).
        size_t lines = std::max<size_t>(e.lines.size(), 1);
        e.pref_h = e.min_h =
            ceil_px((float)lines * (c.text_measures[(size_t)i].line_height + e.text_style.line_gap));
      }
      continue;
    }
    const int m = main_axis(e);
    float pref = 0, mins = 0;
    int n = 0;
    for (int ch = e.first_child; ch >= 0; ch = c.elements[(size_t)ch].next_sibling) {
      ELEMENT& child = c.elements[(size_t)ch];
      if (!in_flow(child)) continue;
      float cp = pref_of(child, a), cm = min_of(child, a);
      if (a == m) {
        pref += cp;
        mins += cm;
      } else {
        pref = std::max(pref, cp);
        mins = std::max(mins, cm);
      }
      n++;
    }
    if (a == m && n >= 2) {
      pref += (float)(n - 1) * e.style.gap;
      mins += (float)(n - 1) * e.style.gap;
    }
    const float pad = pad_sum(e, a);
    float content = pref + pad;
    (a == 0 ? e.content_w : e.content_h) = content;
    const SIZING& s = sizing(e, a);
    if (s.kind == 2) {
      pref_of(e, a) = min_of(e, a) = s.value;
      continue;
    }
    float p = content;
    if (s.max > 0) p = std::min(s.max, p);
    p = std::max(s.min, p);
    float content_min = e.style.clip ? 0 : mins + pad;
    float cm = content_min;
    if (s.max > 0) cm = std::min(s.max, cm);
    cm = std::max(s.min, cm);
    pref_of(e, a) = p;
    min_of(e, a) = std::min(p, cm);
  }
}

// The view span on an axis for floats: the window less insets (and, on y,
// the bars unless the float covers them).
float view_span(const UI_CONTEXT& c, int a, bool over_bars) {
  if (a == 0) return c.width - c.inset[0] - c.inset[2];
  float r = c.height - c.inset[1] - c.inset[3];
  if (!over_bars) r -= (c.bar_top + c.bar_bottom) * c.scale;
  return r;
}

// A float's size on one axis, against the view or the parent's full size;
// it depends on nothing else, so the passes over the children size floats
// as they meet them.
void size_float(const UI_CONTEXT& c, const ELEMENT& p, ELEMENT& f, int a) {
  const SIZING& s = sizing(f, a);
  const float r = (f.style.float_in_view || s.kind == 0) ? view_span(c, a, f.style.over_bars) : size_of_const(p, a);
  float v;
  if (s.kind == 2)
    v = s.value;
  else if (s.kind == 1)
    v = clamp_sizing(s, std::max(min_of(f, a), r));
  else if (s.kind == 3)
    v = clamp_sizing(s, r * s.value);
  else
    v = std::min(pref_of(f, a), std::max(r, min_of(f, a)));
  size_of(f, a) = v;
}

void grow_pass(UI_CONTEXT& c, int a) {
  for (int i = 0; i < c.count; i++) {
    ELEMENT& p = c.elements[(size_t)i];
    if (p.kind != 0 || p.first_child < 0) continue;
    const float g = std::max(size_of(p, a) - pad_sum(p, a), 0.0f);
    if (a == main_axis(p)) {
      float sum = 0, weights = 0;
      int n = 0;
      for (int ch = p.first_child; ch >= 0; ch = c.elements[(size_t)ch].next_sibling) {
        ELEMENT& e = c.elements[(size_t)ch];
        if (!in_flow(e)) {
          size_float(c, p, e, a);
          continue;
        }
        float v;
        const SIZING& s = sizing(e, a);
        if (e.kind != 0)
          v = pref_of(e, a);
        else if (s.kind == 3)
          v = clamp_sizing(s, g * s.value);
        else
          v = pref_of(e, a);
        size_of(e, a) = v;
        sum += v;
        if (e.kind == 0 && s.kind == 1) weights += std::max(s.value, 0.0f);
        n++;
      }
      if (n >= 2) sum += (float)(n - 1) * p.style.gap;
      float t = g - sum;
      for (int round = 0; round < 4 && t > 0.01f && weights > 0; round++) {
        float handed = 0, next_weights = 0;
        for (int ch = p.first_child; ch >= 0; ch = c.elements[(size_t)ch].next_sibling) {
          ELEMENT& e = c.elements[(size_t)ch];
          const SIZING& s = sizing(e, a);
          if (!in_flow(e) || e.kind != 0 || s.kind != 1) continue;
          float& size = size_of(e, a);
          if (s.max > 0 && size >= s.max - 0.001f) continue;
          float w = std::max(s.value, 0.0f);
          float grown = size + t * w / weights;
          if (s.max > 0 && s.max <= grown) {
            handed += s.max - size;
            size = s.max;
          } else {
            handed += grown - size;
            size = grown;
            next_weights += w;
          }
        }
        t -= handed;
        weights = next_weights;
      }
      // A box that scrolls down never squeezes its children down: it scrolls.
      if (t < -0.01f && !(p.style.scroll && a == 1)) {
        float d = 0;
        for (int ch = p.first_child; ch >= 0; ch = c.elements[(size_t)ch].next_sibling) {
          ELEMENT& e = c.elements[(size_t)ch];
          if (in_flow(e)) d += std::max(size_of(e, a) - min_of(e, a), 0.0f);
        }
        if (d > 0) {
          float share = std::min(-t / d, 1.0f);
          for (int ch = p.first_child; ch >= 0; ch = c.elements[(size_t)ch].next_sibling) {
            ELEMENT& e = c.elements[(size_t)ch];
            if (in_flow(e)) size_of(e, a) -= std::max(size_of(e, a) - min_of(e, a), 0.0f) * share;
          }
        }
      }
      // Along, a text's width is final once the growing and shrinking are
      // done: it is wrapped now rather than in a sweep of its own.
      float room = NAN;
      if (a == 0)
        for (int ch = p.first_child; ch >= 0; ch = c.elements[(size_t)ch].next_sibling)
          if (c.elements[(size_t)ch].kind == 1) wrap_text(c, ch, room);
    } else {
      // A text's width is final once its parent is sized: across, that is
      // as soon as it is set, so it is wrapped here.
      float room = NAN;
      for (int ch = p.first_child; ch >= 0; ch = c.elements[(size_t)ch].next_sibling) {
        ELEMENT& e = c.elements[(size_t)ch];
        if (!in_flow(e)) {
          size_float(c, p, e, a);
          continue;
        }
        const SIZING& s = sizing(e, a);
        float v;
        if (e.kind != 0 || s.kind == 0)
          v = std::min(pref_of(e, a), std::max(g, min_of(e, a)));
        else if (s.kind == 2)
          v = s.value;
        else if (s.kind == 1)
          v = clamp_sizing(s, std::max(min_of(e, a), g));
        else
          v = clamp_sizing(s, g * s.value);
        size_of(e, a) = v;
        if (a == 0 && e.kind == 1) wrap_text(c, ch, room);
      }
    }
  }
}

// ---- Placement ----

// A float's place, against the view or its parent; it depends on nothing
// else, so the placing pass puts floats as it meets them.
void place_float(const UI_CONTEXT& c, const ELEMENT& p, ELEMENT& f, float view_top_bars, float view_bottom_bars) {
  const STYLE& st = f.style;
  const float top = st.over_bars ? c.inset[1] : view_top_bars;
  const float bottom = st.over_bars ? c.height - c.inset[3] : view_bottom_bars;
  float rx, ry, rw, rh;
  if (st.float_in_view) {
    rx = c.inset[0], rw = c.width - c.inset[0] - c.inset[2];
    ry = top, rh = bottom - top;
  } else {
    rx = p.x, ry = p.y, rw = p.w, rh = p.h;
  }
  float x = rx + rw * k_align(st.anchor_x) - f.w * k_align(st.pivot_x) + st.offset_x;
  float y = ry + rh * k_align(st.anchor_y) - f.h * k_align(st.pivot_y) + st.offset_y;
  if (st.layer >= 1) {
    x = std::max(c.inset[0], std::min(x, c.width - c.inset[2] - f.w));
    y = std::max(top, std::min(y, bottom - f.h));
  }
  f.x = round_px(x);
  f.y = round_px(y);
}

void place_pass(UI_CONTEXT& c) {
  const float view_top_bars = c.inset[1] + c.bar_top * c.scale;
  const float view_bottom_bars = c.height - c.inset[3] - c.bar_bottom * c.scale;
  for (int i = 0; i < c.count; i++) {
    ELEMENT& p = c.elements[(size_t)i];
    if (p.kind != 0) continue;
    float offset = 0;
    if (p.style.scroll && p.id) {
      ELEMENT_STATE& st = ui_state_of(p.id);
      st.scroll_max = std::max(p.content_h - p.h, 0.0f) / c.scale;
      st.scroll = std::min(std::max(st.scroll, 0.0f), st.scroll_max);
      offset = round_px(st.scroll * c.scale);
    }
    if (p.first_child < 0) continue;
    const int m = main_axis(p), x_axis = 1 - m;
    float sum = 0;
    int n = 0;
    for (int ch = p.first_child; ch >= 0; ch = c.elements[(size_t)ch].next_sibling) {
      ELEMENT& e = c.elements[(size_t)ch];
      if (!in_flow(e)) continue;
      sum += size_of(e, m);
      n++;
    }
    if (n >= 2) sum += (float)(n - 1) * p.style.gap;
    float free = size_of(p, m) - pad_sum(p, m) - sum;
    // A clipped box aligned to its end shows the end of what overflows it;
    // one that scrolls down lays it from the top, so that its offset runs
    // from the first child to the last.
    const bool end_shown = p.style.clip && p.style.align_main == 2 && !(p.style.scroll && m == 1);
    if (free < 0 && !end_shown) free = 0;
    const float pos_main = m == 0 ? p.x : p.y, pos_cross = m == 0 ? p.y : p.x;
    float cursor = pos_main + pad_near(p, m) + free * k_align(p.style.align_main);
    const float inner_cross = std::max(size_of(p, x_axis) - pad_sum(p, x_axis), 0.0f);
    for (int ch = p.first_child; ch >= 0; ch = c.elements[(size_t)ch].next_sibling) {
      ELEMENT& e = c.elements[(size_t)ch];
      if (!in_flow(e)) {
        place_float(c, p, e, view_top_bars, view_bottom_bars);
        continue;
      }
      float cross = pos_cross + pad_near(p, x_axis) +
                    std::max(inner_cross - size_of(e, x_axis), 0.0f) * k_align(p.style.align_cross);
      float x = m == 0 ? cursor : cross, y = m == 0 ? cross : cursor;
      e.x = round_px(x);
      e.y = floor_px(y - offset + 0.5f);
      cursor += size_of(e, m) + p.style.gap;
    }
  }
}

// ---- Drawing ----

// What a kept drawing depends on, bit for bit, with the clip in force and
// the target's size. It is written over the slot's last key word by word,
// noting whether every word is the same (words compared as they are
// written, not read back wider).
struct KEY {
  KEPT_DRAWING& kd;
  int n = 0;
  bool same;
  void add(uint32_t bits) {
    same = same && n < kd.key_size && kd.key[n] == bits;
    kd.key[n++] = bits;
  }
  void add(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    add(bits);
  }
  void add(int32_t i) { add((uint32_t)i); }
  void add(const COLOUR& c) { add(c.r), add(c.g), add(c.b), add(c.a); }
  KEY(KEPT_DRAWING& slot, int32_t kind) : kd(slot), same(slot.kept) {
    add(kind);
    float clip[4], target[2];
    const bool clipped = draw_clip_rect(clip);
    draw_target_size(&target[0], &target[1]);
    add((int32_t)clipped);
    for (float f : clip) add(clipped ? f : 0.0f);
    add(target[0]), add(target[1]);
  }
  // Whether the slot's kept drawing was made with this key.
  bool matches() {
    same = same && n == kd.key_size;
    kd.key_size = n;
    return same;
  }
};
static_assert(sizeof(KEPT_DRAWING::key) / sizeof(uint32_t) >= 32, "a box's key has 32 words");

// Adds the slot's kept drawing when it was made with this key, after
// choosing the picture it chose; false when it must be drawn.
bool take_kept(UI_CONTEXT& c, KEY& key, PICTURE_ID picture) {
  KEPT_DRAWING& kd = key.kd;
  kd.frame = c.frame;
  if (!key.matches()) {
    kd.kept = false;
    return false;
  }
  if (kd.began) {
    draw_set_texture(picture);
    draw_add_kept(kd.drawn);
  }
  return true;
}

// Keeps what was drawn since the mark (the key is already in place), when
// it all went to the batch in force (else it is drawn again next frame).
void keep(UI_CONTEXT& c, int index, bool began, const DRAW_MARK& mark) {
  KEPT_DRAWING& kd = c.kept_drawing[(size_t)index];
  kd.kept = draw_take_since(began ? mark : draw_mark(), kd.drawn);
  kd.began = began;
  if (!kd.held && (kd.drawn.letters.capacity() || kd.drawn.vertices.capacity() || kd.drawn.runs.capacity())) {
    kd.held = true;
    c.kept_holders.push_back(index);
  }
}

inline bool outside(const float* r, const float* clip) {
  return r[0] + r[2] <= clip[0] || clip[0] + clip[2] <= r[0] || r[1] + r[3] <= clip[1] ||
         clip[1] + clip[3] <= r[1];
}

void intersect(const float* a, const float* b, float* out) {
  float x0 = std::max(a[0], b[0]), y0 = std::max(a[1], b[1]);
  float x1 = std::min(a[0] + a[2], b[0] + b[2]), y1 = std::min(a[1] + a[3], b[1] + b[3]);
  out[0] = x0, out[1] = y0, out[2] = x1 - x0, out[3] = y1 - y0;
}

// Where a text on one line that runs past the box clipping it is cut, with
// "…" ending it inside the box: the right edge of the clip in force (or of
// the target), or of the box's content where that lies further left, when
// the nearest box that clips the text holds it in flow and is not a row
// showing its end (a field typed past its width). No cut (infinity) for a
// text that wraps or ends inside the clip.
float cut_edge(const UI_CONTEXT& c, const ELEMENT& e, bool clipped, const float* clip) {
  if (e.text_style.wrap || !clipped) return HUGE_VALF;
  float target_w = 0, target_h = 0;
  draw_target_size(&target_w, &target_h);
  const float edge = target_w > 0 ? std::min(clip[0] + clip[2], target_w) : clip[0] + clip[2];
  const float k = k_align(e.text_style.align);
  bool past = false;
  for (const TEXT_LINE& line : e.lines)
    past = past || e.x + floor_px((e.w - line.width) * k) + line.width > edge + 0.5f;
  if (!past) return HUGE_VALF;
  for (int a = e.parent; a >= 0; a = c.elements[(size_t)a].parent) {
    const ELEMENT& box = c.elements[(size_t)a];
    if (box.style.clip) {
      if (box.style.direction == 0 && box.style.align_main == 2) return HUGE_VALF;
      return std::min(edge, box.x + box.w - box.style.padding[2]);
    }
    if (box.style.floating) break;
  }
  return HUGE_VALF;
}

// A line cut at the edge: the characters that leave room for "…" before
// it, then the "…", measured and drawn in the line's font, size and
// spacing; the shadow (offset d) cut where the line is.
void draw_cut_line(const TEXT_STYLE& ts, const char* s, size_t n, float x, float y, float edge, float d, bool shadow) {
  const float dots = measure_text_n(ts.font, UI_ELLIPSIS, UI_ELLIPSIS_BYTES, ts.size, ts.letter_spacing);
  // The pen starts rounded, and rounds again where the "…" begins: half a
  // pixel spare for that.
  const float room = edge - std::floor(x + 0.5f) - dots - 0.5f;
  const size_t kept = fit_text_n(ts.font, s, n, ts.size, ts.letter_spacing, room, nullptr);
  for (int pass = shadow ? 0 : 1; pass < 2; pass++) {
    const float o = pass == 0 ? d : 0;
    const COLOUR& colour = pass == 0 ? ts.shadow_colour : ts.colour;
    const float pen = draw_text_n(ts.font, s, kept, ts.size, x + o, y + o, colour, ts.letter_spacing);
    draw_text_n(ts.font, UI_ELLIPSIS, UI_ELLIPSIS_BYTES, ts.size, pen, y + o, colour, ts.letter_spacing);
  }
}

void draw_element(UI_CONTEXT& c, int index) {
  ELEMENT& e = c.elements[(size_t)index];
  float r[4] = {e.x, e.y, round_px(e.w), round_px(e.h)};
  const float* clip_top = c.hit_clips.empty() ? nullptr : &c.hit_clips[c.hit_clips.size() - 4];
  c.drawn_state[(size_t)index] = nullptr;
  if (e.id) {
    ELEMENT_STATE& st = ui_state_of(e.id);
    st.rect[0] = r[0], st.rect[1] = r[1], st.rect[2] = r[2], st.rect[3] = r[3];
    st.size[0] = e.w, st.size[1] = e.h;
    st.seen = st.drawn = c.frame;
    st.hidden = clip_top ? outside(r, clip_top) : 0;
    c.drawn_state[(size_t)index] = &st;
  }
  if (e.kind == 2) {
    if (e.draw_fn)
      e.draw_fn(r, e.user);
    else
      draw_texture(e.picture, r[0], r[1], r[2], r[3], e.uv[0], e.uv[1], e.uv[2], e.uv[3], e.tint);
    return;
  }
  if (e.kind == 1) {
    const TEXT_STYLE& ts = e.text_style;
    const STRIKE* strike = choose_strike(ts.font, ts.size);
    if (!strike) return;
    float clip[4];
    const bool clipped = draw_clip_rect(clip);
    KEPT_DRAWING& kd = c.kept_drawing[(size_t)index];
    const float cut = cut_edge(c, e, clipped, clip);
    KEY key(kd, 1);
    key.add(e.x), key.add(e.y), key.add(e.w), key.add(cut);
    key.add(ts.font), key.add(ts.size), key.add(ts.colour), key.add((int32_t)ts.wrap), key.add(ts.align);
    key.add(ts.line_gap), key.add(ts.letter_spacing), key.add(ts.shadow_colour), key.add(ts.shadow_offset);
    if (take_kept(c, key, draw_letter_picture())) return;
    // Kept when the lines added to the letters' batch only (no emoji).
    bool began = false;
    DRAW_MARK mark{};
    auto begin = [&] {
      if (began) return;
      began = true;
      draw_set_texture(draw_letter_picture());
      mark = draw_mark();
    };
    const float lh = font_line_height(ts.font, ts.size);
    const float step = lh + ts.line_gap, top = lh / 12 + ts.line_gap * 0.5f;
    const float d = round_px(ts.shadow_offset * ts.size);
    const float spacing = ts.letter_spacing;
    // Lines the clip hides whole are not drawn: their letters would all be
    // cut away.
    auto shows = [&](float x, float y, float width) {
      return !clipped || !text_line_hidden(*strike, ts.size, spacing, x, y, width, clip);
    };
    const TEXT_MEASURE& tm = c.text_measures[(size_t)index];
    for (size_t i = 0; i < e.lines.size(); i++) {
      const TEXT_LINE& line = e.lines[i];
      const bool goes_on = tm.cut && i + 1 == e.lines.size();
      if (!line.length && !goes_on) continue;
      float lx = e.x + floor_px((e.w - line.width) * k_align(ts.align));
      float ly = e.y + (float)i * step + top;
      const char* s = e.text.data() + line.start;
      if (lx + line.width > cut + 0.5f) {
        if (shows(lx, ly, line.width)) {
          begin();
          draw_cut_line(ts, s, line.length, lx, ly, cut, d, ts.shadow_colour.a > 0);
        }
        continue;
      }
      // The line, and "…" after the last when the text goes on.
      auto draw_line = [&](float x, float y, const COLOUR& colour) {
        begin();
        draw_text_n(ts.font, s, line.length, ts.size, x, y, colour, spacing);
        if (goes_on) {
          const float after = x + line.width - tm.ellipsis;
          draw_text_n(ts.font, UI_ELLIPSIS, UI_ELLIPSIS_BYTES, ts.size, after, y, colour, spacing);
        }
      };
      if (ts.shadow_colour.a > 0 && shows(lx + d, ly + d, line.width)) draw_line(lx + d, ly + d, ts.shadow_colour);
      if (shows(lx, ly, line.width)) draw_line(lx, ly, ts.colour);
    }
    // Words beyond ASCII are measured again next frame, which drops what
    // would be kept: it is not copied.
    if (c.text_measures[(size_t)index].reusable)
      keep(c, index, began, mark);
    else
      kd.kept = false;
    return;
  }
  const STYLE& st = e.style;
  bool scroll_area = false, ring = false;
  if (st.role != 0 || st.scroll) {
    HIT_ITEM h;
    h.id = e.id;
    h.role = st.role;
    for (int k = 0; k < 4; k++) h.rect[k] = r[k];
    if (clip_top)
      intersect(r, clip_top, h.clipped);
    else
      for (int k = 0; k < 4; k++) h.clipped[k] = r[k];
    h.hidden = !(h.clipped[2] > 0) || !(h.clipped[3] > 0);
    scroll_area = e.id != 0 && st.scroll;
    h.scroll_area = scroll_area;
    h.no_key_focus = st.no_key_focus;
    h.keeps_focus = st.keeps_focus;
    h.focus_when_disabled = st.focus_when_disabled;
    h.no_focus_pointer = st.no_focus_pointer;
    h.region = c.region_index;
    h.scroll_parent = c.scroll_stack.empty() ? -1 : c.scroll_stack.back();
    h.ring = c.ring_stack.empty() ? -1 : c.ring_stack.back();
    c.hits.push_back(h);
    if (scroll_area) c.scroll_stack.push_back((int)c.hits.size() - 1);
    ring = st.keys_go_round != 0;
    if (ring) c.ring_stack.push_back((int)c.hits.size() - 1);
  }
  const bool shadow = st.shadow_colour.a > 0 && st.shadow_size > 0;
  const bool background = st.background.a > 0 || st.background_bottom.a > 0;
  const bool border = st.border_colour.a > 0 && st.border_width > 0;
  if (shadow || background || border) {
    // Each of the three begins by asking for no particular picture.
    KEY key(c.kept_drawing[(size_t)index], 0);
    key.add(r[0]), key.add(r[1]), key.add(r[2]), key.add(r[3]), key.add(st.radius);
    key.add(shadow ? st.shadow_colour : UI_CLEAR), key.add(shadow ? st.shadow_size : 0);
    key.add(shadow ? st.shadow_drop : 0);
    key.add(background ? st.background : UI_CLEAR), key.add(background ? st.background_bottom : UI_CLEAR);
    key.add(border ? st.border_colour : UI_CLEAR), key.add(border ? st.border_width : 0);
    if (!take_kept(c, key, -1)) {
      draw_set_texture(-1);
      const DRAW_MARK mark = draw_mark();
      if (shadow)
        draw_soft_rect(r[0], r[1] + st.shadow_drop, r[2], r[3], st.radius, st.shadow_size, st.shadow_colour);
      if (background) draw_round_rect(r[0], r[1], r[2], r[3], st.radius, st.background, st.background_bottom);
      if (border) draw_round_rect_outline(r[0], r[1], r[2], r[3], st.radius, st.border_width, st.border_colour);
      keep(c, index, true, mark);
    }
  }
  if (st.frame_image >= 0 && st.frame_corner > 0)
    draw_image_frame(st.frame_image, r[0], r[1], r[2], r[3], st.frame_corner, st.frame_outset, UI_WHITE);
  if (st.nine_image >= 0)
    draw_image_nine(st.nine_image, st.nine_overlay, st.nine_insets[0], st.nine_insets[1], st.nine_insets[2],
                    st.nine_insets[3], r[0], r[1], r[2], r[3], st.nine_scale, st.nine_tint);
  if (st.clip) {
    draw_push_clip(r[0], r[1], r[2], r[3]);
    float pushed[4];
    if (clip_top)
      intersect(r, clip_top, pushed);
    else
      for (int k = 0; k < 4; k++) pushed[k] = r[k];
    c.hit_clips.insert(c.hit_clips.end(), pushed, pushed + 4);
  }
  for (int ch = e.first_child; ch >= 0; ch = c.elements[(size_t)ch].next_sibling) {
    const ELEMENT& child = c.elements[(size_t)ch];
    if (child.kind == 0 && child.style.floating && child.style.layer >= 1)
      c.deferred.push_back(ch);
    else if (!(child.kind == 0 && child.style.floating && child.style.layer < 0))
      draw_element(c, ch);
  }
  if (st.clip) {
    draw_pop_clip();
    c.hit_clips.resize(c.hit_clips.size() - 4);
  }
  if (scroll_area) c.scroll_stack.pop_back();
  if (ring) c.ring_stack.pop_back();
  if (st.image >= 0) {
    const float* uv = st.image_uv;
    if (uv[0] != 0 || uv[1] != 0 || uv[2] != 1 || uv[3] != 1)
      draw_image(st.image, r[0], r[1], r[2], r[3], uv[0], uv[1], uv[2], uv[3], st.image_tint);
    else
      draw_image_caps(st.image, r[0], r[1], r[2], r[3], st.image_tint);
  }
}

// Whether a text is a mark (a chosen line's "▸", an arrow): no letter or
// digit, nothing beyond ASCII but the three-byte marks that begin with 0xE2.
bool only_marks(const std::string& text) {
  for (size_t i = 0; i < text.size(); i++) {
    const unsigned char b = (unsigned char)text[i];
    if ((b >= '0' && b <= '9') || ((b | 0x20) >= 'a' && (b | 0x20) <= 'z')) return false;
    if (b == 0xE2)
      i += 2;
    else if (b >= 0x80)
      return false;
  }
  return true;
}

// Where the label of the button with this id begins, in pixels: the left
// of the first line of its first text that is not a mark; its right edge
// when it holds none.
float label_left(const UI_CONTEXT& c, UI_ID id, const float rect[4]) {
  int button = -1;
  for (int i = 1; i < c.count; i++)
    if (c.elements[(size_t)i].id == id) button = i;
  if (button < 0) return rect[0] + rect[2];
  for (int i = button + 1; i < c.count; i++) {
    const ELEMENT& e = c.elements[(size_t)i];
    int p = e.parent;
    while (p > button) p = c.elements[(size_t)p].parent;
    if (p != button) break;  // past its subtree
    if (e.kind == 1 && !e.lines.empty() && !only_marks(e.text))
      return e.x + floor_px((e.w - e.lines[0].width) * k_align(e.text_style.align));
  }
  return rect[0] + rect[2];
}

// The pointing glove on the hovered button, or the focused one.
void draw_glove(UI_CONTEXT& c) {
  if (c.glove < 0) c.glove = image_index("glove");
  if (c.glove < 0) return;
  const HIT_ITEM* target = nullptr;
  if (c.pointer_inside && c.hovered)
    for (int i = (int)c.hits.size() - 1; i >= 0 && !target; i--)
      if (!c.hits[(size_t)i].hidden && c.hits[(size_t)i].role == 4 && c.hits[(size_t)i].id == c.hovered &&
          !c.hits[(size_t)i].no_focus_pointer)
        target = &c.hits[(size_t)i];
  if (!target && c.focus_shown && c.focused)
    for (int i = (int)c.hits.size() - 1; i >= 0 && !target; i--)
      if (!c.hits[(size_t)i].hidden && c.hits[(size_t)i].role == 4 && c.hits[(size_t)i].id == c.focused &&
          !c.hits[(size_t)i].no_focus_pointer)
        target = &c.hits[(size_t)i];
  if (!target) return;
  const float s = c.scale;
  float bob = -6;
  if (!reduce_motion()) {
    double t = std::fmod(ui_now(), 1.4);
    if (t < 0) t += 1.4;
    int p = (int)((std::fmod(t, 0.7) / 0.7) * 4);
    bob = t < 0.7 ? (float)(2 * p - 6) : (float)(2 * (4 - p) - 6);
  }
  // It stands in the button's own box, in the room left of its label (the
  // room a menu line keeps for its mark), as large as that room allows up
  // to 36 x 25 units, bobbing within it: beside the box it lay over the
  // neighbours there. A button without that room shows its focus alone.
  const float* r = target->rect;
  const float room = std::min(label_left(c, target->id, r), r[0] + r[2]) - r[0] - 2 * s;
  const float w = std::min({36 * s, room, r[3] * 36 / 25});
  if (w < 10 * s) return;
  const float h = w * 25 / 36;
  const float x = r[0] + (room - w) * (bob + 6) / 8, y = r[1] + (r[3] - h) / 2;
  draw_push_clip(target->clipped[0], target->clipped[1], target->clipped[2], target->clipped[3]);
  draw_image(c.glove, x + s, y + 2 * s, w, h, 0, 0, 1, 1, colour_hex(0x000000, 0.6f));
  draw_image(c.glove, x, y, w, h, 0, 0, 1, 1, UI_WHITE);
  draw_pop_clip();
}

}  // namespace

void ui_layout_and_draw(UI_CONTEXT& c) {
  ELEMENT& root = c.elements[0];
  if (c.text_measures.size() < (size_t)c.count) c.text_measures.resize((size_t)c.count);
  if (c.kept_drawing.size() < (size_t)c.count) c.kept_drawing.resize((size_t)c.count);
  MEASURE m;
  fit_pass(c, 0, m);
  root.w = c.width;
  grow_pass(c, 0);  // wraps the texts too
  fit_pass(c, 1, m);
  root.h = c.height;
  grow_pass(c, 1);
  root.x = root.y = 0;
  place_pass(c);

  c.deferred.clear();
  c.hit_clips.clear();
  c.scroll_stack.clear();
  c.ring_stack.clear();
  c.regions.clear();
  c.hits.clear();
  c.drawn_state.resize((size_t)c.count);
  c.regions.push_back(1);
  c.region_index = 0;
  // World-anchored floats first, lowest layer first, so every panel covers
  // them and is hit before them.
  c.beneath.clear();
  for (int i = 1; i < c.count; i++) {
    const ELEMENT& e = c.elements[(size_t)i];
    if (e.kind == 0 && e.style.floating && e.style.layer < 0) c.beneath.push_back(i);
  }
  std::stable_sort(c.beneath.begin(), c.beneath.end(), [&c](int a, int b) {
    return c.elements[(size_t)a].style.layer < c.elements[(size_t)b].style.layer;
  });
  for (int index : c.beneath) draw_element(c, index);
  draw_element(c, 0);
  while (!c.deferred.empty()) {
    size_t best = 0;
    for (size_t i = 1; i < c.deferred.size(); i++) {
      const ELEMENT& a = c.elements[(size_t)c.deferred[i]];
      const ELEMENT& b = c.elements[(size_t)c.deferred[best]];
      if (a.style.layer < b.style.layer || (a.style.layer == b.style.layer && c.deferred[i] < c.deferred[best]))
        best = i;
    }
    int index = c.deferred[best];
    c.deferred.erase(c.deferred.begin() + (long)best);
    c.regions.push_back(c.elements[(size_t)index].id);
    c.region_index = (int)c.regions.size() - 1;
    draw_element(c, index);
  }
  draw_glove(c);
  let_go_spare(c);
  // What no element drew in this frame or the last is let go.
  for (size_t i = 0; i < c.kept_holders.size();) {
    KEPT_DRAWING& kd = c.kept_drawing[(size_t)c.kept_holders[i]];
    if (kd.frame >= c.frame - 1) {
      i++;
      continue;
    }
    kd.drawn = DRAW_KEPT{};
    kd.kept = kd.held = false;
    c.kept_holders[i] = c.kept_holders.back();
    c.kept_holders.pop_back();
  }
}

}  // namespace y3d
