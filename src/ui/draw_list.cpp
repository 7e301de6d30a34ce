/*
 * Collects a frame's 2D triangles and letters in memory and hands them to the renderer as batches
 * that share a picture and a blend mode. draw_begin empties the list and sets the target size;
 * shapes then pick a batch with draw_set_texture, are cut to the top clip rectangle on the
 * processor where their path clips, and are appended as vertices or letter records. Runs record
 * how the two kinds interleave, so the drawing order survives their separate storage. draw_flush
 * filters the colours, submits the batches in order and clears the list. All functions share one
 * list, and draw_quad, draw_letter_quads and draw_add_kept add to whichever batch is last, so the
 * batch must be chosen before them.
 */
#include "ui/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "render/renderer.h"
#include "ui/font_pack.h"

namespace y3d {

namespace {

struct CLIP {
  float x, y, w, h;
};

// Where a batch's stretches start.
struct BATCH_START {
  int32_t run, vertex, letter;
};

// Letters are kept as one record each (a fifth of their six vertices'
// bytes) and drawn as instanced quads; runs keep them in order with the
// other triangles. The triangles they stand for are made only when asked.
struct DRAW_LIST {
  // Holds the triangles that are not letters, already converted to the target's -1 to 1
  // coordinates.
  std::vector<FLAT_VERTEX> vertices;
  // The letters' records: the first glyph_count are this frame's; the
  // vector only grows, so steady frames neither allocate nor clear it.
  std::vector<LETTER_INSTANCE> glyphs;
  size_t glyph_count = 0;
  std::vector<FLAT_RUN> runs;
  bool run_open = false;  // the last run may grow
  std::vector<FLAT_VERTEX> expanded;
  // Grows with both kinds, so it gives a new batch its first vertex as if letters had been
  // expanded.
  int64_t expanded_count = 0;  // vertices, letters as six
  std::vector<DRAW_BATCH> batches;
  // Parallel to batches: draw_set_texture pushes to both, and a batch ends where the next one
  // starts.
  std::vector<BATCH_START> starts;
  std::vector<CLIP> clips;
  float width = 1, height = 1;  // a 1 x 1 target until the first draw_begin
  uint8_t blend = 0;
  // Made on first use; -1 marks a picture that does not exist yet.
  PICTURE_ID white = -1, letters = -1, images = -1;
  // Reused by the polygon clipper so steady frames allocate nothing.
  std::vector<float> poly_a, poly_b;
};

constexpr int POLY_STRIDE = 8;  // x, y, u, v, r, g, b, a
constexpr float PI = 3.14159265358979f;

// Never freed, so nothing depends on the order of static destruction.
DRAW_LIST& list() {
  static DRAW_LIST* l = new DRAW_LIST;
  return *l;
}

// Turns pixels, with y running down, into coordinates from -1 to 1 with y running up. On a target
// 800 wide, x = 200 becomes -0.5; y = 0 becomes 1. The shape kind travels in the third coordinate.
inline void push_vertex(DRAW_LIST& l, float x, float y, float kind, float u, float v, const COLOUR& c) {
  l.vertices.push_back(
      FLAT_VERTEX{{x / l.width * 2 - 1, 1 - y / l.height * 2, kind}, {u, v}, c.a, {c.r, c.g, c.b}});
}

// Counts vertices (letters 0) or letters (1) just added.
inline void grow_last_batch(DRAW_LIST& l, int count, int letters = 0) {
  // A run holds one kind. Six vertices followed by ten letters make the runs {6, 0} and {10, 1}
  // and add 66 vertices to the batch. Without a batch the run is still recorded, but no batch
  // covers it and draw_flush does not submit it.
  if (count <= 0) return;
  if (!l.run_open || l.runs.back().letters != letters) {
    l.runs.push_back(FLAT_RUN{0, letters});
    l.run_open = true;
  }
  l.runs.back().count += count;
  const int vertices = letters ? 6 * count : count;
  l.expanded_count += vertices;
  if (!l.batches.empty()) l.batches.back().count += vertices;
}

inline COLOUR mix(const COLOUR& a, const COLOUR& b, float t) {
  return COLOUR{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

PICTURE_ID white_picture(DRAW_LIST& l) {
  if (l.white < 0) {
    static const uint8_t pixel[4] = {255, 255, 255, 255};
    l.white = create_picture(1, 1, pixel);
  }
  return l.white;
}

// The vertical gradient of a box at height yy.
struct GRADIENT {
  float y, h;
  COLOUR top, bottom;
  // Slices of one box ask for the colour at their own heights, so neighbouring slices meet in the
  // same colour. For y = 10 and h = 100, a height of 35 is a quarter of the way from top to
  // bottom. A box without height takes the top colour, which avoids dividing by zero.
  COLOUR at(float yy) const { return h > 0 ? mix(top, bottom, (yy - y) / h) : top; }
};

void gradient_quad(const GRADIENT& g, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                   float kind) {
  draw_quad(x0, y0, x1, y1, u0, v0, u1, v1, kind, g.at(y0), g.at(y1));
}

// The four corner quads of a round box: (u, v) is 1 at the outer corner.
void corner_quads(const GRADIENT& g, float x, float y, float w, float h, float r, float kind) {
  gradient_quad(g, x, y, x + r, y + r, 1, 1, 0, 0, kind);
  gradient_quad(g, x + w - r, y, x + w, y + r, 0, 1, 1, 0, kind);
  gradient_quad(g, x, y + h - r, x + r, y + h, 1, 0, 0, 1, kind);
  gradient_quad(g, x + w - r, y + h - r, x + w, y + h, 0, 0, 1, 1, kind);
}

// One Sutherland-Hodgman step: keeps the part of the polygon in src on the
// inner side of one clip edge; cross gives where a point pair crosses it.
template <typename INSIDE, typename CROSS>
void clip_edge(const std::vector<float>& src, std::vector<float>& dst, INSIDE inside, CROSS cross) {
  dst.clear();
  size_t n = src.size() / POLY_STRIDE;
  for (size_t i = 0; i < n; i++) {
    const float* a = &src[i * POLY_STRIDE];
    // The last point pairs with the first, which closes the outline.
    const float* b = &src[((i + 1) % n) * POLY_STRIDE];
    bool ain = inside(a), bin = inside(b);
    if (ain) dst.insert(dst.end(), a, a + POLY_STRIDE);
    if (ain != bin) {
      // Reached only when the two points lie on different sides, so they differ in the tested
      // coordinate and cross does not divide by zero. All eight numbers are then interpolated, so
      // texture position and colour follow the cut.
      float t = cross(a, b);
      for (int k = 0; k < POLY_STRIDE; k++) dst.push_back(a[k] + (b[k] - a[k]) * t);
    }
  }
}

}  // namespace

COLOUR colour_hex(uint32_t rgb, float alpha) {
  return COLOUR{((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
}

// ---- Frame ----

void clear_list(DRAW_LIST& l) {
  l.vertices.clear();
  // The records stay in place and just the count goes back to zero; code that reads glyphs must
  // stop at glyph_count, not at the vector's size. Target size and blend mode are left as they
  // are.
  l.glyph_count = 0;
  l.runs.clear();
  l.run_open = false;
  l.expanded.clear();
  l.expanded_count = 0;
  l.batches.clear();
  l.starts.clear();
  l.clips.clear();
}

void draw_begin(int width, int height) {
  DRAW_LIST& l = list();
  clear_list(l);
  l.blend = 0;
  // At least 1, because vertex positions are divided by the target size.
  l.width = (float)std::max(width, 1);
  l.height = (float)std::max(height, 1);
}

void draw_flush() {
  DRAW_LIST& l = list();
  const float* m = post_settings().colour_matrix;
  static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // The matrix is usually close to identity or clearly not; below 0.001 of difference the pass
  // over the vertices, with its powers, is skipped.
  bool change = false;
  for (int i = 0; i < 9; i++)
    if (std::fabs(m[i] - identity[i]) > 0.001f) change = true;
  if (change) {
    // In linear light, as the post pass filters the world.
    auto filter = [m](float* tint) {
      // The three inputs are copied first, since writing tint while reading it would feed changed
      // channels into the later rows. Negative values are raised to 0 before each power, as a
      // fractional power of a negative number is not a number. Alpha is not filtered.
      float c[3];
      for (int j = 0; j < 3; j++) c[j] = std::pow(std::max(tint[j], 0.0f), 2.2f);
      for (int j = 0; j < 3; j++) {
        float out = m[j * 3] * c[0] + m[j * 3 + 1] * c[1] + m[j * 3 + 2] * c[2];
        tint[j] = std::min(std::pow(std::max(out, 0.0f), 1 / 2.2f), 1.0f);
      }
    };
    for (FLAT_VERTEX& v : l.vertices) filter(v.tint);
    for (size_t i = 0; i < l.glyph_count; i++) filter(l.glyphs[i].tint);
  }
  for (size_t i = 0; i < l.batches.size(); i++) {
    const DRAW_BATCH& b = l.batches[i];
    const BATCH_START& at = l.starts[i];
    // The last batch has no successor, so its ends are the list's ends. The same holds for
    // vertices and letters below.
    const int32_t runs_end = i + 1 < l.starts.size() ? l.starts[i + 1].run : (int32_t)l.runs.size();
    // A batch stays empty when everything meant for it was clipped away or had no area.
    if (b.count <= 0) continue;
    const int32_t vertices_end = i + 1 < l.starts.size() ? l.starts[i + 1].vertex : (int32_t)l.vertices.size();
    const int32_t letters_end = i + 1 < l.starts.size() ? l.starts[i + 1].letter : (int32_t)l.glyph_count;
    FLAT_BATCH batch{l.vertices.data() + at.vertex, l.glyphs.data() + at.letter, l.runs.data() + at.run,
                     vertices_end - at.vertex, letters_end - at.letter, runs_end - at.run};
    draw_flat_batch(b.picture, batch, b.blend == 1);
  }
  clear_list(l);
}

void draw_reset_textures() {
  DRAW_LIST& l = list();
  // Forgets the ids without releasing anything, so the next use creates the pictures again.
  // Batches already begun keep the ids they took.
  l.white = l.letters = l.images = -1;
}

// Takes effect at the next draw_set_texture, which starts a new batch when the mode differs. Modes
// other than 1 count as 0.
void draw_set_blend(int mode) { list().blend = mode == 1 ? 1 : 0; }

// ---- Clipping ----

void draw_push_clip(float x, float y, float w, float h) {
  DRAW_LIST& l = list();
  CLIP c{x, y, std::max(w, 0.0f), std::max(h, 0.0f)};
  // A pushed rectangle is narrowed to the one below it, so the top of the stack alone decides what
  // shows. Inside a clip from 0 to 100, pushing x = 80 with width 50 leaves 80 to 100. Rectangles
  // that do not meet give a size of 0, which draws no quads. Changing the clip does not break a
  // batch.
  if (!l.clips.empty()) {
    const CLIP& top = l.clips.back();
    float x0 = std::max(c.x, top.x), y0 = std::max(c.y, top.y);
    float x1 = std::min(c.x + c.w, top.x + top.w), y1 = std::min(c.y + c.h, top.y + top.h);
    c = CLIP{x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
  }
  l.clips.push_back(c);
}

void draw_pop_clip() {
  DRAW_LIST& l = list();
  if (!l.clips.empty()) l.clips.pop_back();
}

bool draw_clip_rect(float out[4]) {
  DRAW_LIST& l = list();
  // Without a clip, out is left untouched.
  if (l.clips.empty()) return false;
  const CLIP& c = l.clips.back();
  out[0] = c.x, out[1] = c.y, out[2] = c.w, out[3] = c.h;
  return true;
}

// ---- Batching ----

PICTURE_ID draw_letter_picture() {
  DRAW_LIST& l = list();
  if (l.letters < 0) {
    int w = 0, h = 0;
    const uint8_t* pixels = letter_atlas_pixels(&w, &h);
    // While the atlas has no pixels the id stays -1, and the next call tries again.
    if (pixels) l.letters = create_picture(w, h, pixels);
  }
  return l.letters;
}

PICTURE_ID draw_image_picture() {
  DRAW_LIST& l = list();
  if (l.images < 0) {
    int w = 0, h = 0;
    const uint8_t* pixels = image_atlas_pixels(&w, &h);
    if (pixels) l.images = create_picture(w, h, pixels);
  }
  return l.images;
}

void draw_atlases_changed() {
  DRAW_LIST& l = list();
  int w = 0, h = 0;
  const uint8_t* pixels = letter_atlas_pixels(&w, &h);
  // Pictures not yet created are skipped; they will take the current pixels when they are first
  // needed.
  if (l.letters >= 0 && pixels) update_picture(l.letters, w, h, pixels);
  pixels = image_atlas_pixels(&w, &h);
  if (l.images >= 0 && pixels) update_picture(l.images, w, h, pixels);
}

void draw_set_texture(PICTURE_ID picture) {
  DRAW_LIST& l = list();
  // The value -1 means that any picture will do, so a plain rectangle between two stretches of
  // text joins their batch instead of splitting it. A named picture starts a batch when it differs
  // from the last one's.
  bool fresh = l.batches.empty() || l.batches.back().blend != l.blend ||
               (picture != -1 && picture != l.batches.back().picture);
  if (!fresh) return;
  if (picture == -1) {
    // Plain shapes open their batch on the letter atlas, so that text drawn next can join it.
    picture = draw_letter_picture();
    if (picture < 0) picture = white_picture(l);
  }
  l.batches.push_back(DRAW_BATCH{picture, (int32_t)l.expanded_count, 0, l.blend});
  l.starts.push_back(BATCH_START{(int32_t)l.runs.size(), (int32_t)l.vertices.size(), (int32_t)l.glyph_count});
  // Closing the run makes the next shape start a new one, so no run spans two batches and the run
  // index just stored stays exact.
  l.run_open = false;
}

const std::vector<FLAT_VERTEX>& draw_vertices() {
  DRAW_LIST& l = list();
  // With letters present the triangles are rebuilt in run order at each call; without them the
  // plain list is already the answer. The returned list changes with further drawing.
  if (l.glyph_count == 0) return l.vertices;
  l.expanded.clear();
  FLAT_BATCH all{l.vertices.data(), l.glyphs.data(), l.runs.data(), (int32_t)l.vertices.size(),
                 (int32_t)l.glyph_count, (int32_t)l.runs.size()};
  flat_batch_vertices(all, l.expanded);
  return l.expanded;
}

size_t draw_vertex_count() { return (size_t)list().expanded_count; }
const std::vector<DRAW_BATCH>& draw_batches() { return list().batches; }

// ---- Primitives ----

void draw_quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, float kind,
               const COLOUR& top, const COLOUR& bottom) {
  // Written as negated comparisons so that coordinates that are not numbers are dropped along with
  // empty and reversed quads.
  if (!(x0 < x1) || !(y0 < y1)) return;
  DRAW_LIST& l = list();
  COLOUR ct = top, cb = bottom;
  if (!l.clips.empty() && !(x0 >= l.clips.back().x && y0 >= l.clips.back().y &&
                             x1 <= l.clips.back().x + l.clips.back().w && y1 <= l.clips.back().y + l.clips.back().h)) {
    // Only quads that cross the clip are cut; those inside keep their values.
    const CLIP& c = l.clips.back();
    float nx0 = std::max(x0, c.x), ny0 = std::max(y0, c.y);
    float nx1 = std::min(x1, c.x + c.w), ny1 = std::min(y1, c.y + c.h);
    if (!(nx0 < nx1) || !(ny0 < ny1)) return;
    float w = x1 - x0, h = y1 - y0;
    // Texture positions are cut in proportion: a quad from 0 to 100 with u from 0 to 1, clipped at
    // 25, starts at u = 0.25. These sums need the uncut corners, so x0 to y1 are replaced only
    // afterwards.
    float nu0 = u0 + (u1 - u0) * (nx0 - x0) / w, nu1 = u0 + (u1 - u0) * (nx1 - x0) / w;
    float nv0 = v0 + (v1 - v0) * (ny0 - y0) / h, nv1 = v0 + (v1 - v0) * (ny1 - y0) / h;
    ct = mix(top, bottom, (ny0 - y0) / h);
    cb = mix(top, bottom, (ny1 - y0) / h);
    x0 = nx0, y0 = ny0, x1 = nx1, y1 = ny1;
    u0 = nu0, u1 = nu1, v0 = nv0, v1 = nv1;
  }
  // Two triangles that share the diagonal from top left to bottom right.
  push_vertex(l, x0, y0, kind, u0, v0, ct);
  push_vertex(l, x1, y0, kind, u1, v0, ct);
  push_vertex(l, x1, y1, kind, u1, v1, cb);
  push_vertex(l, x0, y0, kind, u0, v0, ct);
  push_vertex(l, x1, y1, kind, u1, v1, cb);
  push_vertex(l, x0, y1, kind, u0, v1, cb);
  grow_last_batch(l, 6);
}

// Text is most of what the list holds: a letter becomes one record, its
// corners worked out four at a time with the same sums as push_vertex's
// (x / width * 2 - 1 and 1 - y / height * 2, as y / height * -2 + 1), so
// it stands for the same vertices; only quads that cross the clip take
// draw_quad's way.
static_assert(sizeof(LETTER_QUAD) == 32 && offsetof(LETTER_QUAD, u0) == 16);
static_assert(offsetof(LETTER_INSTANCE, texture) == 16 && offsetof(LETTER_INSTANCE, see_through) == 32);

void draw_letter_quads(const LETTER_QUAD* quads, size_t count, const COLOUR& c) {
  typedef float F4 __attribute__((vector_size(16)));
  DRAW_LIST& l = list();
  // Room for all the letters is made before the pointer below is taken. draw_quad may add vertices
  // inside the loop but does not touch glyphs, so the pointer stays valid. Doubling keeps repeated
  // small texts from copying the records each time.
  if (l.glyphs.size() < l.glyph_count + count) l.glyphs.resize(std::max(l.glyph_count + count, 2 * l.glyphs.size()));
  LETTER_INSTANCE* const out = l.glyphs.data();
  size_t kept = l.glyph_count;
  // Counts the letters written since the last flush into the run and publishes them. With none
  // pending, grow_last_batch does nothing.
  auto flush = [&] {
    grow_last_batch(l, (int)(kept - l.glyph_count), 1);
    l.glyph_count = kept;
  };
  const F4 size = {l.width, l.height, l.width, l.height};
  const F4 twice = {2, -2, 2, -2}, shift = {-1, 1, -1, 1};
  const F4 colour = {c.a, c.r, c.g, c.b};
  // Inside the clip: x0 >= left, y0 >= top, -x1 >= -right, -y1 >= -bottom.
  const bool clipped = !l.clips.empty();
  // Negating right and bottom lets one comparison test all four sides. With a right clip edge at
  // 100, a letter ending at 104 gives -104 >= -100, which fails.
  const F4 turn = {1, 1, -1, -1};
  F4 low = {0, 0, 0, 0};
  if (clipped) {
    const CLIP& clip = l.clips.back();
    low = F4{clip.x, clip.y, -(clip.x + clip.w), -(clip.y + clip.h)};
  }
  for (size_t i = 0; i < count; i++) {
    const LETTER_QUAD& q = quads[i];
    if (!(q.x0 < q.x1) || !(q.y0 < q.y1)) continue;
    F4 box, texture;
    std::memcpy(&box, reinterpret_cast<const char*>(&q), sizeof box);
    std::memcpy(&texture, reinterpret_cast<const char*>(&q) + 16, sizeof texture);
    if (clipped) {
      const auto in = box * turn >= low;
      // A passing lane of the comparison has all its bits set and a failing one is 0, so the AND
      // is nonzero only when the four sides pass.
      if (!(in[0] & in[1] & in[2] & in[3])) {
        // Letters before this one must be counted first, or its triangles would come ahead of them
        // in the runs.
        flush();
        draw_quad(q.x0, q.y0, q.x1, q.y1, q.u0, q.v0, q.u1, q.v1, FLAT_LETTER, c, c);
        continue;
      }
    }
    // The lanes are x0, y0, x1, y1; x is scaled by 2 and shifted by -1, y by -2 and 1.
    const F4 place = box / size * twice + shift;
    char* o = reinterpret_cast<char*>(out + kept++);
    std::memcpy(o, &place, sizeof place);
    std::memcpy(o + 16, &texture, sizeof texture);
    std::memcpy(o + 32, &colour, sizeof colour);
  }
  flush();
}

DRAW_MARK draw_mark() {
  const DRAW_LIST& l = list();
  // Records the list's lengths, and the length of the run that may still grow, or -1 when none is
  // open. A mark loses its meaning once the list is cleared.
  return DRAW_MARK{l.vertices.size(), l.glyph_count, l.batches.size(), l.runs.size(),
                   l.run_open ? l.runs.back().count : -1};
}

bool draw_take_since(const DRAW_MARK& mark, DRAW_KEPT& out) {
  const DRAW_LIST& l = list();
  out.letters.clear();
  out.vertices.clear();
  out.runs.clear();
  // A batch begun since the mark means a change of picture or blend, which the kept pieces cannot
  // carry, so nothing is taken. Lists shorter than the mark were cleared in between. In both cases
  // out is left empty.
  if (l.batches.size() != mark.batches || l.runs.size() < mark.runs || l.vertices.size() < mark.vertices ||
      l.glyph_count < mark.letters)
    return false;
  // The run open at the mark may have grown; runs after it are new.
  if (mark.open_run >= 0 && l.runs[mark.runs - 1].count > mark.open_run)
    out.runs.push_back(FLAT_RUN{l.runs[mark.runs - 1].count - mark.open_run, l.runs[mark.runs - 1].letters});
  // Adds the runs begun after the mark. If an open run of 6 vertices had grown to 18, its new 12
  // were already pushed ahead of these, which keeps the order.
  out.runs.insert(out.runs.end(), l.runs.begin() + (long)mark.runs, l.runs.end());
  out.letters.assign(l.glyphs.begin() + (long)mark.letters, l.glyphs.begin() + (long)l.glyph_count);
  out.vertices.assign(l.vertices.begin() + (long)mark.vertices, l.vertices.end());
  return true;
}

// Appends a kept stretch to the current batch. Its positions were already scaled to the target and
// cut to the clip when first drawn, and neither is done again, so they hold only for the same
// target size and clip.
void draw_add_kept(const DRAW_KEPT& kept) {
  DRAW_LIST& l = list();
  const size_t letters = kept.letters.size();
  if (l.glyphs.size() < l.glyph_count + letters)
    l.glyphs.resize(std::max(l.glyph_count + letters, 2 * l.glyphs.size()));
  if (letters) std::memcpy(l.glyphs.data() + l.glyph_count, kept.letters.data(), letters * sizeof(LETTER_INSTANCE));
  l.vertices.insert(l.vertices.end(), kept.vertices.begin(), kept.vertices.end());
  // Going through grow_last_batch lets the first kept run merge with an open run of the same kind
  // and updates the batch's count.
  for (const FLAT_RUN& run : kept.runs) grow_last_batch(l, run.count, run.letters);
  l.glyph_count += letters;
}

void draw_target_size(float* width, float* height) {
  const DRAW_LIST& l = list();
  *width = l.width;
  *height = l.height;
}

void draw_rect(float x, float y, float w, float h, const COLOUR& colour) {
  draw_set_texture(-1);
  draw_quad(x, y, x + w, y + h, 0, 0, 0, 0, FLAT_PLAIN, colour, colour);
}

void draw_rect_gradient(float x, float y, float w, float h, const COLOUR& top, const COLOUR& bottom) {
  draw_set_texture(-1);
  draw_quad(x, y, x + w, y + h, 0, 0, 0, 0, FLAT_PLAIN, top, bottom);
}

void draw_rect_outline(float x, float y, float w, float h, float t, const COLOUR& colour) {
  draw_rect(x, y, w, t, colour);
  draw_rect(x, y + h - t, w, t, colour);
  // The sides stop short of the top and bottom strips, so a translucent outline is not blended
  // twice at its corners.
  draw_rect(x, y + t, t, h - 2 * t, colour);
  draw_rect(x + w - t, y + t, t, h - 2 * t, colour);
}

void draw_round_rect(float x, float y, float w, float h, float radius, const COLOUR& top, const COLOUR& bottom) {
  // Limited to half of each side, so the corners never overlap. A box of 100 x 40 with radius 30
  // gets 20; its middle band then has no height and draw_quad drops it.
  float r = std::min({radius, w / 2, h / 2});
  if (!(r >= 0.5f)) {
    draw_rect_gradient(x, y, w, h, top, bottom);
    return;
  }
  draw_set_texture(-1);
  GRADIENT g{y, h, top, bottom};
  // A full-width band in the middle and two narrower ones between the corners, without overlap, so
  // a translucent fill stays even.
  gradient_quad(g, x, y + r, x + w, y + h - r, 0, 0, 0, 0, FLAT_PLAIN);
  gradient_quad(g, x + r, y, x + w - r, y + r, 0, 0, 0, 0, FLAT_PLAIN);
  gradient_quad(g, x + r, y + h - r, x + w - r, y + h, 0, 0, 0, 0, FLAT_PLAIN);
  corner_quads(g, x, y, w, h, r, FLAT_ROUND);
}

void draw_round_rect_outline(float x, float y, float w, float h, float radius, float thickness,
                             const COLOUR& colour) {
  float r = std::min({radius, w / 2, h / 2});
  if (!(r >= 0.5f)) {
    draw_rect_outline(x, y, w, h, thickness, colour);
    return;
  }
  float t = std::min(thickness, r);
  draw_rect(x + r, y, w - 2 * r, t, colour);
  draw_rect(x + r, y + h - t, w - 2 * r, t, colour);
  draw_rect(x, y + r, t, h - 2 * r, colour);
  draw_rect(x + w - t, y + r, t, h - 2 * r, colour);
  // The inner radius as a share of the outer, carried in the fraction of the kind: radius 10 and
  // thickness 2 give 0.8, which adds 0.4. The cap keeps the added part below a half.
  float hollow = std::min(std::max((r - t) / r, 0.0f), 0.97f);
  corner_quads(GRADIENT{y, h, colour, colour}, x, y, w, h, r, FLAT_ROUND + hollow / 2);
}

void draw_soft_rect(float x, float y, float w, float h, float radius, float fade, const COLOUR& colour) {
  if (!(fade > 0) || !(colour.a > 0)) return;
  // The solid part is pulled in by the corner radius, and the fading bands start from there, so
  // their outer edge lies fade beyond the box.
  float c = std::max(std::min({radius, w / 2, h / 2}), 0.0f);
  float d = fade + c;
  // The share of a band that lies inside the box, halved into the fraction of the kind. A radius
  // of 6 and a fade of 18 make bands of 24 with a share of 0.25, which adds 0.125.
  float kind = FLAT_SHADE + std::min(c / d, 0.97f) / 2;
  float ix0 = x + c, iy0 = y + c, ix1 = x + w - c, iy1 = y + h - c;
  draw_set_texture(-1);
  draw_quad(ix0, iy0, ix1, iy1, 0, 0, 0, 0, FLAT_PLAIN, colour, colour);
  draw_quad(ix0, iy0 - d, ix1, iy0, 0, 1, 0, 0, kind, colour, colour);  // top
  draw_quad(ix0, iy1, ix1, iy1 + d, 0, 0, 0, 1, kind, colour, colour);  // bottom
  draw_quad(ix0 - d, iy0, ix0, iy1, 1, 0, 0, 0, kind, colour, colour);  // left
  draw_quad(ix1, iy0, ix1 + d, iy1, 0, 0, 1, 0, kind, colour, colour);  // right
  draw_quad(ix0 - d, iy0 - d, ix0, iy0, 1, 1, 0, 0, kind, colour, colour);
  draw_quad(ix1, iy0 - d, ix1 + d, iy0, 0, 1, 1, 0, kind, colour, colour);
  draw_quad(ix0 - d, iy1, ix0, iy1 + d, 1, 0, 0, 1, kind, colour, colour);
  draw_quad(ix1, iy1, ix1 + d, iy1 + d, 0, 0, 1, 1, kind, colour, colour);
}

void draw_texture(PICTURE_ID picture, float x, float y, float w, float h, float u0, float v0, float u1, float v1,
                  const COLOUR& tint) {
  // A negative id must stop here, because draw_set_texture would read -1 as any picture.
  if (picture < 0) return;
  draw_set_texture(picture);
  draw_quad(x, y, x + w, y + h, u0, v0, u1, v1, FLAT_PICTURE, tint, tint);
}

void draw_quad_points(PICTURE_ID picture, const float* points, const float* uvs, const COLOUR* colours) {
  if (!points || !colours) return;
  DRAW_LIST& l = list();
  bool textured = picture >= 0;
  draw_set_texture(textured ? picture : -1);
  float kind = textured ? FLAT_PICTURE : FLAT_PLAIN;
  // The four points go round the outline, and the quad is split from point 0 to point 2. The clip
  // is not applied on this path; draw_polygon with four points does apply it.
  static const int order[6] = {0, 1, 2, 0, 2, 3};
  for (int i : order) {
    float u = textured && uvs ? uvs[i * 2] : 0, v = textured && uvs ? uvs[i * 2 + 1] : 0;
    push_vertex(l, points[i * 2], points[i * 2 + 1], kind, u, v, colours[i]);
  }
  grow_last_batch(l, 6);
}

// Draws the points as a fan around the first one, which fills convex outlines correctly. An
// outline of n points makes n - 2 triangles, so five points give nine vertices.
void draw_polygon(PICTURE_ID picture, int n, const float* points, const float* uvs, const COLOUR* colours) {
  if (n < 3 || !points || !colours) return;
  DRAW_LIST& l = list();
  bool textured = picture >= 0;
  // Most polygons lie wholly inside the clip (the live map emits tens of
  // thousands a frame): those go out as their fan without being cut.
  bool inside = true;
  if (!l.clips.empty()) {
    const CLIP c = l.clips.back();
    for (int i = 0; i < n && inside; i++) {
      float x = points[i * 2], y = points[i * 2 + 1];
      // Points exactly on the clip's edge count as inside. One point beyond it sends the whole
      // polygon to the cutting path below.
      inside = x >= c.x && x <= c.x + c.w && y >= c.y && y <= c.y + c.h;
    }
  }
  if (inside) {
    draw_set_texture(textured ? picture : -1);
    float kind = textured ? FLAT_PICTURE : FLAT_PLAIN;
    bool with_uv = textured && uvs;
    // Each point is turned into a vertex once; the fan repeats them.
    auto vertex = [&](int i) {
      const float x = points[i * 2], y = points[i * 2 + 1];
      const COLOUR& c = colours[i];
      return FLAT_VERTEX{{x / l.width * 2 - 1, 1 - y / l.height * 2, kind},
                         {with_uv ? uvs[i * 2] : 0, with_uv ? uvs[i * 2 + 1] : 0},
                         c.a,
                         {c.r, c.g, c.b}};
    };
    std::vector<FLAT_VERTEX>& out = l.vertices;
    const size_t need = out.size() + (size_t)(n - 2) * 3;
    // Reserving just what is needed would reallocate for nearly each polygon, so the capacity at
    // least doubles.
    if (need > out.capacity()) out.reserve(std::max(need, out.capacity() * 2));
    const FLAT_VERTEX first = vertex(0);
    FLAT_VERTEX previous = vertex(1);
    for (int i = 2; i < n; i++) {
      const FLAT_VERTEX next = vertex(i);
      out.push_back(first);
      out.push_back(previous);
      out.push_back(next);
      previous = next;
    }
    grow_last_batch(l, (n - 2) * 3);
    return;
  }
  std::vector<float>& a = l.poly_a;
  std::vector<float>& b = l.poly_b;
  a.clear();
  for (int i = 0; i < n; i++) {
    float u = textured && uvs ? uvs[i * 2] : 0, v = textured && uvs ? uvs[i * 2 + 1] : 0;
    const COLOUR& c = colours[i];
    a.insert(a.end(), {points[i * 2], points[i * 2 + 1], u, v, c.r, c.g, c.b, c.a});
  }
  if (!l.clips.empty()) {
    const CLIP c = l.clips.back();
    float left = c.x, right = c.x + c.w, top = c.y, bottom = c.y + c.h;
    // The four cuts alternate between the two buffers, each reading what the last one wrote, and
    // the even number leaves the result in a.
    clip_edge(a, b, [&](const float* p) { return p[0] >= left; },
              [&](const float* p, const float* q) { return (left - p[0]) / (q[0] - p[0]); });
    clip_edge(b, a, [&](const float* p) { return p[0] <= right; },
              [&](const float* p, const float* q) { return (right - p[0]) / (q[0] - p[0]); });
    clip_edge(a, b, [&](const float* p) { return p[1] >= top; },
              [&](const float* p, const float* q) { return (top - p[1]) / (q[1] - p[1]); });
    clip_edge(b, a, [&](const float* p) { return p[1] <= bottom; },
              [&](const float* p, const float* q) { return (bottom - p[1]) / (q[1] - p[1]); });
  }
  size_t count = a.size() / POLY_STRIDE;
  // Nothing with an area is left. Returning before draw_set_texture avoids opening a batch that
  // would stay empty.
  if (count < 3) return;
  draw_set_texture(textured ? picture : -1);
  float kind = textured ? FLAT_PICTURE : FLAT_PLAIN;
  auto put = [&](size_t i) {
    const float* p = &a[i * POLY_STRIDE];
    push_vertex(l, p[0], p[1], kind, p[2], p[3], COLOUR{p[4], p[5], p[6], p[7]});
  };
  for (size_t i = 1; i + 1 < count; i++) {
    put(0);
    put(i);
    put(i + 1);
  }
  grow_last_batch(l, (int)(count - 2) * 3);
}

void draw_ellipse(PICTURE_ID picture, float x, float y, float w, float h, float u0, float v0, float u1, float v1,
                  const COLOUR& colour) {
  constexpr int N = 48;
  float points[N * 2], uvs[N * 2];
  COLOUR colours[N];
  for (int i = 0; i < N; i++) {
    float a = (float)i / N * 2 * PI;
    // The same fractions of the box place the point and its texture position, so a picture is cut
    // to the ellipse without being distorted inside it.
    float fx = 0.5f + 0.5f * std::cos(a), fy = 0.5f + 0.5f * std::sin(a);
    points[i * 2] = x + w * fx;
    points[i * 2 + 1] = y + h * fy;
    uvs[i * 2] = u0 + (u1 - u0) * fx;
    uvs[i * 2 + 1] = v0 + (v1 - v0) * fy;
    colours[i] = colour;
  }
  draw_polygon(picture, N, points, uvs, colours);
}

// ---- Atlas images ----

bool image_size(int image, float* w, float* h) {
  const IMAGE* im = image_at(image);
  if (!im) return false;
  if (w) *w = (float)im->width;
  if (h) *h = (float)im->height;
  return true;
}

void draw_image(int image, float x, float y, float w, float h, float fu0, float fv0, float fu1, float fv1,
                const COLOUR& tint) {
  const IMAGE* im = image_at(image);
  if (!im || !image_atlas_pixels(nullptr, nullptr) || !(w > 0) || !(h > 0)) return;
  PICTURE_ID picture = draw_image_picture();
  if (picture < 0) return;
  // The given positions are fractions of the image, mapped into its part of the atlas. An image
  // spanning u from 0.25 to 0.5 puts the fraction 0.5 at 0.375.
  float du = im->u1 - im->u0, dv = im->v1 - im->v0;
  draw_set_texture(picture);
  draw_quad(x, y, x + w, y + h, im->u0 + fu0 * du, im->v0 + fv0 * dv, im->u0 + fu1 * du, im->v0 + fv1 * dv,
            FLAT_PICTURE, tint, tint);
}

void draw_image_caps(int image, float x, float y, float w, float h, const COLOUR& tint) {
  const IMAGE* im = image_at(image);
  if (!im) return;
  float pw = (float)im->width, ph = (float)im->height, ix = im->inset_x, iy = im->inset_y;
  if (ix > 0 && iy <= 0) {
    // The caps keep the picture's proportions while the middle stretches. A 120 x 40 picture with
    // an inset of 0.25 drawn 20 high gets caps of 20 * 120 * 0.25 / 40 = 15. They are limited to
    // half the width so that they do not overlap.
    float e = std::min(std::floor(h * pw * ix / ph + 0.5f), std::floor(w / 2));
    draw_image(image, x, y, e, h, 0, 0, ix, 1, tint);
    draw_image(image, x + e, y, w - 2 * e, h, ix, 0, 1 - ix, 1, tint);
    draw_image(image, x + w - e, y, e, h, 1 - ix, 0, 1, 1, tint);
  } else if (iy > 0 && ix <= 0) {
    float e = std::min(std::floor(w * ph * iy / pw + 0.5f), std::floor(h / 2));
    draw_image(image, x, y, w, e, 0, 0, 1, iy, tint);
    draw_image(image, x, y + e, w, h - 2 * e, 0, iy, 1, 1 - iy, tint);
    draw_image(image, x, y + h - e, w, e, 0, 1 - iy, 1, 1, tint);
  } else {
    // With insets on both axes or on neither, the whole picture is stretched.
    draw_image(image, x, y, w, h, 0, 0, 1, 1, tint);
  }
}

void draw_image_frame(int image, float x, float y, float w, float h, float corner, float outset,
                      const COLOUR& tint) {
  const IMAGE* im = image_at(image);
  if (!im || !(corner > 0) || !image_atlas_pixels(nullptr, nullptr)) return;
  float X = x - outset, Y = y - outset, W = w + 2 * outset, H = h + 2 * outset;
  // The corner is the drawn size, while the insets choose which part of the picture fills it. When
  // it reaches half a side, the middle cells have no size and draw_image skips them.
  float c = std::min({corner, W / 2, H / 2});
  if (!(c > 0)) return;
  const float xs[4] = {X, X + c, X + W - c, X + W}, ys[4] = {Y, Y + c, Y + H - c, Y + H};
  const float us[4] = {0, im->inset_x, 1 - im->inset_x, 1}, vs[4] = {0, im->inset_y, 1 - im->inset_y, 1};
  for (int row = 0; row < 3; row++)
    for (int col = 0; col < 3; col++)
      draw_image(image, xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row], us[col], vs[row],
                 us[col + 1], vs[row + 1], tint);
}

void draw_image_nine(int image, int overlay, float left, float top, float right, float bottom, float x, float y,
                     float w, float h, float scale, const COLOUR& tint) {
  const IMAGE* im = image_at(image);
  if (im) {
    float pw = (float)im->width, ph = (float)im->height;
    // Shrinks both borders alike when they do not fit. Borders of 20 and 20 at scale 1 in a width
    // of 30 give 0.75, so 15 each with no middle. The floor of 1 avoids dividing by zero when
    // there are no borders.
    float fx = std::min(1.0f, w / std::max((left + right) * scale, 1.0f));
    float fy = std::min(1.0f, h / std::max((top + bottom) * scale, 1.0f));
    float bl = left * scale * fx, br = right * scale * fx, bt = top * scale * fy, bb = bottom * scale * fy;
    const float xs[4] = {x, x + bl, x + w - br, x + w}, ys[4] = {y, y + bt, y + h - bb, y + h};
    // Borders are measured in picture pixels here, so shrinking them on screen still shows the
    // whole border art.
    const float us[4] = {0, left / pw, 1 - right / pw, 1}, vs[4] = {0, top / ph, 1 - bottom / ph, 1};
    for (int row = 0; row < 3; row++)
      for (int col = 0; col < 3; col++)
        draw_image(image, xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row], us[col], vs[row],
                   us[col + 1], vs[row + 1], tint);
  }
  const IMAGE* over = image_at(overlay);
  if (over && over->height > 0) {
    // The overlay takes the full height, keeps its proportions and is centred across the box. It
    // is drawn even when the base image does not exist.
    float q = h * (float)over->width / (float)over->height;
    draw_image(overlay, x + (w - q) / 2, y, q, h, 0, 0, 1, 1, tint);
  }
}

}  // namespace y3d
