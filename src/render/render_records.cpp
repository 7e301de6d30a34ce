/*
 * Builds the neutral scene and post settings, and turns interface batches into plain triangles. A
 * batch is walked run by run, with vertices copied and each letter widened to six vertices. The
 * count and the expansion must skip and weigh runs alike, since the expansion reserves room by the
 * count.
 */
#include "render/render_records.h"

#include <algorithm>
#include <cstring>

namespace y3d {

FRAME_SCENE neutral_scene() {
  FRAME_SCENE s;
  // Zeroing everything first leaves no shadows, no marks and no lantern light; only values that
  // must differ from 0 are set below.
  std::memset(&s, 0, sizeof s);
  s.sun_way[0] = -0.45f;
  s.sun_way[1] = 0.8f;
  s.sun_way[2] = -0.4f;
  // The smallest x of 1 lies above the largest, still 0, which marks the board as absent.
  s.board_area[0] = 1;
  s.board_area[1] = 1;
  // Far below the -9999 limit, so there is no fade target.
  s.fade_target[1] = -100000.0f;
  s.sky[0] = 0.6f;
  s.sky[1] = 0.75f;
  s.sky[2] = 0.9f;
  s.daylight = 1;
  s.fog_near = 30;
  s.fog_far = 60;
  return s;
}

void letter_vertices(const LETTER_INSTANCE& l, FLAT_VERTEX out[6]) {
  const float x0 = l.place[0], y0 = l.place[1], x1 = l.place[2], y1 = l.place[3];
  const float u0 = l.texture[0], v0 = l.texture[1], u1 = l.texture[2], v1 = l.texture[3];
  const float a = l.see_through, r = l.tint[0], g = l.tint[1], b = l.tint[2];
  // The third value, 1, marks a distance-field letter. Both triangles share the diagonal from
  // corner x0, y0 to corner x1, y1.
  out[0] = FLAT_VERTEX{{x0, y0, 1}, {u0, v0}, a, {r, g, b}};
  out[1] = FLAT_VERTEX{{x1, y0, 1}, {u1, v0}, a, {r, g, b}};
  out[2] = FLAT_VERTEX{{x1, y1, 1}, {u1, v1}, a, {r, g, b}};
  out[3] = FLAT_VERTEX{{x0, y0, 1}, {u0, v0}, a, {r, g, b}};
  out[4] = FLAT_VERTEX{{x1, y1, 1}, {u1, v1}, a, {r, g, b}};
  out[5] = FLAT_VERTEX{{x0, y1, 1}, {u0, v1}, a, {r, g, b}};
}

void flat_batch_vertices(const FLAT_BATCH& batch, std::vector<FLAT_VERTEX>& out) {
  const FLAT_VERTEX* v = batch.vertices;
  const LETTER_INSTANCE* l = batch.letters;
  const size_t need = out.size() + (size_t)flat_batch_vertex_count(batch);
  // At least doubles the room: with capacity 100 and 101 needed, it reserves 200. Reserving just
  // the need could reallocate on every append.
  if (need > out.capacity()) out.reserve(std::max(need, 2 * out.capacity()));  // callers append many
  for (int32_t i = 0; i < batch.run_count; i++) {
    const FLAT_RUN& run = batch.runs[i];
    if (run.count <= 0) continue;
    if (run.letters) {
      FLAT_VERTEX six[6];
      for (int32_t k = 0; k < run.count; k++) {
        letter_vertices(l[k], six);
        out.insert(out.end(), six, six + 6);
      }
      // Letters and vertices have separate cursors, and a run moves only its own, so the next run
      // of that kind carries on where this one ended.
      l += run.count;
    } else {
      out.insert(out.end(), v, v + run.count);
      v += run.count;
    }
  }
}

int64_t flat_batch_vertex_count(const FLAT_BATCH& batch) {
  int64_t n = 0;
  for (int32_t i = 0; i < batch.run_count; i++)
    if (batch.runs[i].count > 0) n += batch.runs[i].letters ? 6 * (int64_t)batch.runs[i].count : batch.runs[i].count;
  return n;
}

POST_SETTINGS neutral_post_settings() {
  POST_SETTINGS p;
  std::memset(&p, 0, sizeof p);
  p.render_scale = 1;
  p.adjust[0] = 1;
  p.adjust[1] = 1;
  // Entries 0, 4 and 8 are the diagonal of the 3 by 3 matrix.
  p.colour_matrix[0] = p.colour_matrix[4] = p.colour_matrix[8] = 1;
  p.blur_reach = 3;
  return p;
}

}  // namespace y3d
