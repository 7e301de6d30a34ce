#include "world/frame_sprites.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "render/renderer.h"
#include "world/scene_state.h"

namespace y3d {
namespace {

struct BLENDED_SPRITE {
  PICTURE_ID picture;
  float feet[3];
  uint32_t first;  // index of its record in the blended pool
  float key;       // squared distance from the eye while sorting
};

// A picture's list stays once made, so a steady scene allocates nothing.
std::unordered_map<PICTURE_ID, std::vector<SPRITE_VERTEX>> opaque;
std::vector<BLENDED_SPRITE> blended;
std::vector<SPRITE_VERTEX> blended_pool;
std::vector<SPRITE_VERTEX> scratch;

struct GROUND_POINT {
  float place[3];
  float value;  // radius of a shadow, kind of a mark
  float key;    // squared distance from the target while sorting
};
std::vector<GROUND_POINT> shadows;
std::vector<GROUND_POINT> marks;

// A sort key that is never NaN: the sorts must see a strict order even for
// places that came in as nonsense.
float distance_squared(const float a[3], const float b[3]) {
  float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  float d = x * x + y * y + z * z;
  return d == d ? d : INFINITY;
}

// The nearest points to the target, at most `room`, nearest first.
int put_nearest(std::vector<GROUND_POINT>& points, const float target[3], int room, float (*out)[4]) {
  int n = (int)std::min<size_t>(points.size(), (size_t)room);
  for (GROUND_POINT& p : points) p.key = distance_squared(p.place, target);
  auto nearer = [](const GROUND_POINT& a, const GROUND_POINT& b) { return a.key < b.key; };
  std::partial_sort(points.begin(), points.begin() + n, points.end(), nearer);
  for (int i = 0; i < n; i++) {
    out[i][0] = points[i].place[0];
    out[i][1] = points[i].place[1];
    out[i][2] = points[i].place[2];
    out[i][3] = points[i].value;
  }
  return n;
}

}  // namespace

void begin_world_sprites() {
  for (auto& entry : opaque) entry.second.clear();
  blended.clear();
  blended_pool.clear();
  shadows.clear();
  marks.clear();
}

void add_sprite(PICTURE_ID picture, uint32_t colour, float x, float y, float z, float w, float h, float part0,
                float part1, float part2, float part3, float alpha) {
  SPRITE_VERTEX v = {{x, y, z},
                     {w, h},
                     {part0, part1, part2, part3},
                     alpha,
                     {(float)((colour >> 16) & 0xFF) / 255.0f, (float)((colour >> 8) & 0xFF) / 255.0f,
                      (float)(colour & 0xFF) / 255.0f}};
  if (alpha < 0.99f) {
    blended.push_back({picture, {x, y, z}, (uint32_t)blended_pool.size(), 0.0f});
    blended_pool.push_back(v);
  } else {
    opaque[picture].push_back(v);
  }
}

void add_shadow(float x, float y, float z, float radius) { shadows.push_back({{x, y, z}, radius, 0.0f}); }

void add_mark(int kind, float x, float y, float z) { marks.push_back({{x, y, z}, (float)kind, 0.0f}); }

void set_battle_board(float x0, float z0, float x1, float z1, float top) {
  FRAME_SCENE& scene = frame_scene();
  scene.board_area[0] = x0;
  scene.board_area[1] = z0;
  scene.board_area[2] = x1;
  scene.board_area[3] = z1;
  scene.board_top = top;
}

void put_shadows_and_marks(FRAME_SCENE& scene, const float target[3]) {
  scene.shadow_count = put_nearest(shadows, target, SCENE_SHADOWS, scene.shadows);
  scene.mark_count = put_nearest(marks, target, SCENE_MARKS, scene.marks);
}

void draw_opaque_sprites() {
  for (const auto& entry : opaque) {
    // Emptied lists stay in the map; a missing picture draws nothing.
    if (entry.second.empty() || entry.first < 0) continue;
    draw_sprites(entry.first, entry.second.data(), (int)entry.second.size(), false);
  }
}

void draw_blended_sprites(const float eye[3]) {
  for (BLENDED_SPRITE& s : blended) s.key = distance_squared(s.feet, eye);
  std::sort(blended.begin(), blended.end(),
            [](const BLENDED_SPRITE& a, const BLENDED_SPRITE& b) { return a.key > b.key; });
  // Back to front across pictures: a picture that comes back after another
  // starts a run of its own.
  size_t i = 0;
  while (i < blended.size()) {
    PICTURE_ID picture = blended[i].picture;
    scratch.clear();
    for (; i < blended.size() && blended[i].picture == picture; i++) scratch.push_back(blended_pool[blended[i].first]);
    if (picture >= 0) draw_sprites(picture, scratch.data(), (int)scratch.size(), true);
  }
}

}  // namespace y3d
