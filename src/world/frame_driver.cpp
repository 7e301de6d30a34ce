#include "world/frame_driver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <vector>

#include "base/outbox.h"
#include "net/outbox_flush.h"
#include "render/renderer.h"
#include "ui/draw_list.h"
#include "ui/ui_frame.h"
#include "world/camera.h"
#include "world/chunk_lighting.h"
#include "world/far_land.h"
#include "world/frame_sprites.h"
#include "world/land_file.h"
#include "world/mesher.h"
#include "world/picture_pack.h"
#include "world/prop_shapes.h"
#include "world/scene_state.h"
#include "world/terrain_grid.h"
#include "world/view_distance.h"
#include "world/worker_pool.h"

namespace y3d {
namespace {
// The clock at the previous frame's start, ms; 0 before the first.
double previous_frame_ms = 0;

// Meshing slots, slot i for the i-th chunk of a batch; they only grow.
std::vector<MESH_SLOT> slots;
std::vector<TERRAIN_CHUNK*> waiting;
std::vector<DRAW_SLICE> visible;
std::vector<MESH_ID> visible_ids;
std::vector<float> visible_boxes;
// Triangles of one chunk grouped by slice, kept for their capacity.
std::map<int32_t, std::vector<WORLD_VERTEX>> solid_groups, clear_groups;
const std::vector<WORLD_VERTEX> no_vertices;
std::vector<uint8_t> material_pixels;

double now_ms() {
  using namespace std::chrono;
  return (double)duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() / 1e6;
}

void group_by_slice(const std::vector<WORLD_VERTEX>& list, std::map<int32_t, std::vector<WORLD_VERTEX>>& groups) {
  for (auto& g : groups) g.second.clear();
  for (size_t i = 0; i + 3 <= list.size(); i += 3) {
    float mean = (list[i].place[1] + list[i + 1].place[1] + list[i + 2].place[1]) / 3.0f;
    std::vector<WORLD_VERTEX>& group = groups[(int32_t)std::floor(mean * 0.0625f)];
    group.insert(group.end(), list.begin() + (long)i, list.begin() + (long)i + 3);
  }
}

// Creates, updates or frees one mesh of a slice for its vertices.
void place_mesh(MESH_ID& id, const std::vector<WORLD_VERTEX>& vertices) {
  int v = (int)vertices.size();
  if (v > 0) {
    if (id < 0)
      id = create_mesh(vertices.data(), v);
    else
      update_mesh(id, vertices.data(), v);
  } else if (id >= 0) {
    free_mesh(id);
    id = -1;
  }
}

// A chunk's slice meshes from its freshly meshed slot; a slice that keeps
// its key keeps its mesh ids, so a re-meshed chunk does not churn ids.
void replace_chunk_meshes(TERRAIN_CHUNK& chunk, const MESH_SLOT& slot) {
  group_by_slice(slot.solid, solid_groups);
  group_by_slice(slot.clear, clear_groups);
  std::vector<int32_t> keys;
  for (auto& g : solid_groups)
    if (!g.second.empty()) keys.push_back(g.first);
  for (auto& g : clear_groups)
    if (!g.second.empty()) keys.push_back(g.first);
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());

  std::vector<CHUNK_SLICE> old;
  old.swap(chunk.slices);
  chunk.low = 1e9f;
  chunk.high = -1e9f;
  for (int32_t key : keys) {
    CHUNK_SLICE slice = {key, -1, -1, 1e9f, -1e9f};
    for (CHUNK_SLICE& o : old)
      if (o.slice == key) {
        if (o.solid >= 0) slice.solid = o.solid;
        if (o.clear >= 0) slice.clear = o.clear;
        o.solid = o.clear = -1;
      }
    auto s = solid_groups.find(key);
    auto c = clear_groups.find(key);
    const std::vector<WORLD_VERTEX>& solid = s != solid_groups.end() ? s->second : no_vertices;
    const std::vector<WORLD_VERTEX>& clear = c != clear_groups.end() ? c->second : no_vertices;
    place_mesh(slice.solid, solid);
    place_mesh(slice.clear, clear);
    for (const std::vector<WORLD_VERTEX>* list : {&solid, &clear})
      for (const WORLD_VERTEX& v : *list) {
        slice.low = std::min(slice.low, v.place[1]);
        slice.high = std::max(slice.high, v.place[1]);
      }
    chunk.low = std::min(chunk.low, slice.low);
    chunk.high = std::max(chunk.high, slice.high);
    chunk.slices.push_back(slice);
  }
  for (const CHUNK_SLICE& o : old) {
    if (o.solid >= 0) free_mesh(o.solid);
    if (o.clear >= 0) free_mesh(o.clear);
  }
  if (chunk.low > chunk.high) chunk.low = chunk.high = 0;
}

// Meshes the dirty chunks nearest the grid's centre first, a batch at a
// time on the worker pool; the first batch always runs, further ones while
// the budget lasts. Answers how many stay waiting.
int build_waiting(float budget) {
  TERRAIN_GRID& grid = terrain_grid();
  waiting.clear();
  for (auto& entry : grid.chunks)
    if (entry.second->dirty) waiting.push_back(entry.second.get());
  float centre_x = (float)grid.origin_x, centre_y = (float)grid.origin_y;
  auto distance = [&](const TERRAIN_CHUNK* c) {
    return std::hypot((float)(16 * c->cx + 8) - centre_x, (float)(16 * c->cy + 8) - centre_y);
  };
  std::sort(waiting.begin(), waiting.end(),
            [&](const TERRAIN_CHUNK* a, const TERRAIN_CHUNK* b) { return distance(a) < distance(b); });
  double t_mesh = now_ms();
  size_t batch = 2 * (size_t)mesh_worker_count() + 2;
  if (slots.size() < batch) slots.resize(batch);
  size_t meshed = 0;
  for (size_t f = 0; f < waiting.size(); f += batch) {
    if (f > 0 && now_ms() - t_mesh > budget) break;
    size_t k = std::min(batch, waiting.size() - f);
    parallel_for((int)k, [&](int i) {
      TERRAIN_CHUNK& chunk = *waiting[f + (size_t)i];
      mesh_chunk(grid, chunk, slots[(size_t)i]);
      light_chunk(grid, chunk.cx, chunk.cy, slots[(size_t)i]);
    });
    for (size_t i = 0; i < k; i++) {
      replace_chunk_meshes(*waiting[f + i], slots[i]);
      waiting[f + i]->dirty = 0;
    }
    meshed += k;
  }
  return (int)(waiting.size() - meshed);
}

// The six culling planes of a column-major matrix: left, right, bottom,
// top, near, far.
void culling_planes(const float* m, float planes[24]) {
  for (int p = 0; p < 6; p++) {
    int row = p / 2;
    float sign = p % 2 == 0 ? 1.0f : -1.0f;
    for (int c = 0; c < 4; c++) planes[p * 4 + c] = m[c * 4 + 3] + sign * m[c * 4 + row];
  }
}

// Squared distance from the eye to the box's nearest point.
float distance_to_box(const float* box, const float* eye) {
  float sum = 0;
  for (int k = 0; k < 3; k++) {
    float d = std::max(std::max(box[k] - eye[k], eye[k] - box[k + 3]), 0.0f);
    sum += d * d;
  }
  return sum;
}

// Nearest first: on a software rasteriser the depth test then spares the
// costly ground pixels of whatever the near land hides.
void build_visible_list(const float* eye) {
  visible.clear();
  visible_ids.clear();
  visible_boxes.clear();
  for (auto& entry : terrain_grid().chunks) {
    const TERRAIN_CHUNK& c = *entry.second;
    for (const CHUNK_SLICE& s : c.slices) {
      DRAW_SLICE d = {s.solid, s.clear, {(float)(16 * c.cx), s.low, (float)-(16 * c.cy + 16),
                                         (float)(16 * c.cx + 16), s.high, (float)-(16 * c.cy)}};
      visible.push_back(d);
    }
  }
  add_far_land_draw_items(visible);
  std::sort(visible.begin(), visible.end(), [eye](const DRAW_SLICE& a, const DRAW_SLICE& b) {
    return distance_to_box(a.box, eye) < distance_to_box(b.box, eye);
  });
  for (const DRAW_SLICE& d : visible)
    if (d.solid >= 0) {
      visible_ids.push_back(d.solid);
      visible_boxes.insert(visible_boxes.end(), d.box, d.box + 6);
    }
}

// The material picture, when something cleared its built flag.
void build_material_picture_once() {
  SCENE_MESHES& m = scene_meshes();
  if (m.material_built) return;
  m.material_built = true;
  if (!land_loaded()) {
    set_material_picture(-1);
    return;
  }
  material_pixels.assign((size_t)MATERIAL_PICTURE_WIDTH * MATERIAL_PICTURE_HEIGHT * 4, 0);
  build_material_picture(terrain_grid(), material_pixels.data());
  add_block_materials(material_pixels.data());
  if (m.material_picture < 0)
    m.material_picture = create_picture(MATERIAL_PICTURE_WIDTH, MATERIAL_PICTURE_HEIGHT, material_pixels.data());
  else
    update_picture(m.material_picture, MATERIAL_PICTURE_WIDTH, MATERIAL_PICTURE_HEIGHT, material_pixels.data());
  set_material_picture(m.material_picture);
}

// The prop-shape mesh, rebuilt only when the placed shapes changed; with no
// triangles the old mesh stays but is not drawn.
void build_shape_mesh() {
  SCENE_MESHES& m = scene_meshes();
  if (m.shape_mesh >= 0 && !shapes_changed()) return;
  const std::vector<WORLD_VERTEX>& triangles = build_shape_triangles();
  m.shape_vertices = (int)triangles.size();
  if (m.shape_vertices <= 0) return;
  if (m.shape_mesh < 0)
    m.shape_mesh = create_mesh(triangles.data(), m.shape_vertices);
  else
    update_mesh(m.shape_mesh, triangles.data(), m.shape_vertices);
}

void declare_screens(const FRAME_HOOKS& hooks, float t, int w, int h) {
  for (const SCREEN_SET& set : hooks.screens)
    if (!set.shown || set.shown()) {
      set.declare(t, w, h);
      return;
    }
}

void run_steps(const std::vector<void (*)()>& steps) {
  for (void (*step)() : steps) step();
}
}  // namespace

FRAME_HOOKS& frame_hooks() {
  // Never destroyed: frames may run while the program ends.
  static FRAME_HOOKS* hooks = new FRAME_HOOKS;
  return *hooks;
}

int run_frame(float t, float budget) {
  double t_frame = now_ms();
  picture_pack_frame();
  if (previous_frame_ms > 0) adapt_view_distance(t_frame - previous_frame_ms);
  previous_frame_ms = t_frame;

  int left_waiting = build_waiting(budget);

  TERRAIN_GRID& grid = terrain_grid();
  request_far_land(grid, t);
  double far_budget = std::max((double)budget - (now_ms() - t_frame), 0.5);
  int far_waiting = mesh_far_land(grid, far_budget);

  const FRAME_HOOKS& hooks = frame_hooks();
  for (void (*step)(double) : hooks.before_camera) step(t);
  update_camera();

  FRAME_SCENE& scene = frame_scene();
  const CAMERA& cam = camera();
  for (int i = 0; i < 16; i++) {
    scene.view_and_lens[i] = cam.view_and_lens[i];
    scene.undo[i] = cam.undo[i];
  }
  for (int i = 0; i < 3; i++) {
    scene.eye[i] = cam.eye[i];
    scene.fade_target[i] = cam.target[i];
    scene.lantern[i] = cam.target[i];
  }
  scene.time = t;
  float strength = (0.75f - scene.daylight) * 1.6f;
  scene.lantern_strength = strength < 0 ? 0 : strength > 1 ? 1 : strength;
  put_shadows_and_marks(scene, cam.target);

  int w = view_width(), h = view_height();
  draw_begin(w, h);
  ui_begin_frame(w, h);
  declare_screens(hooks, t, w, h);
  run_steps(hooks.after_screens);
  flush_outbox();
  ui_end_frame();
  run_steps(hooks.after_ui);

  build_material_picture_once();
  build_shape_mesh();

  POST_SETTINGS post = neutral_post_settings();
  for (void (*fill)(POST_SETTINGS&) : hooks.post_settings) fill(post);
  set_post_settings(post);
  begin_frame(scene);
  end_pass(PASS_SKY);
  build_visible_list(scene.eye);
  float planes[24];
  culling_planes(scene.view_and_lens, planes);
  cull_and_draw(visible_ids.data(), visible_boxes.data(), (int)visible_ids.size(), planes);
  const SCENE_MESHES& m = scene_meshes();
  if (m.shape_mesh >= 0 && m.shape_vertices > 0) draw_mesh(m.shape_mesh);
  end_pass(PASS_LAND);
  draw_opaque_sprites();
  draw_blended_sprites(scene.eye);
  end_pass(PASS_FIGURES);
  begin_clear_pass();
  // Water and glass blend over what lies behind them: farthest first.
  for (auto d = visible.rbegin(); d != visible.rend(); ++d)
    if (d->clear >= 0 && box_visible(d->box, planes)) draw_clear_mesh(d->clear);
  end_pass(PASS_CLEAR);
  run_post_pass();
  end_pass(PASS_FINISH);
  draw_flush();
  end_pass(PASS_INTERFACE);
  end_frame();
  return left_waiting + far_waiting;
}

}  // namespace y3d
