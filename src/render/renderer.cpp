/*
 * Passes the program's drawing calls to whichever back end is running, through a table of function
 * pointers. start_renderer picks the table, trying the first and then the second, and stores it in
 * active; until then calls do nothing, or return -1, 0 or false. Slots a back end may leave null
 * are tested before use, some with a fallback built from other slots. Arguments for pictures made
 * from blocks or rows are checked here, before the back end sees them. Post settings are held here
 * too, apart from any back end.
 */
#include "render/renderer.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace y3d {
namespace {
sdl3::SDL_Window* window = nullptr;
bool gles_only = false;
// Null while no back end runs. It is set only after a start has succeeded, so the wrappers need no
// other test.
const RENDERER_OPS* active = nullptr;
bool device_lost = false;
POST_SETTINGS current_post = neutral_post_settings();
// Tables start_renderer tries; tests put their own in place.
const RENDERER_OPS* first_table = &vulkan_renderer_ops;
const RENDERER_OPS* second_table = &gles3_renderer_ops;
}  // namespace

// Two nulls bring back the built-in pair. A single null stays, and start_renderer then skips that
// attempt. The running back end is not touched; the choice counts from the next start.
void use_renderer_tables(const RENDERER_OPS* first, const RENDERER_OPS* second) {
  if (!first && !second) {
    first_table = &vulkan_renderer_ops;
    second_table = &gles3_renderer_ops;
    return;
  }
  first_table = first;
  second_table = second;
}

void set_window(sdl3::SDL_Window* w) { window = w; }
void set_gles_only(bool flag) { gles_only = flag; }

bool start_renderer() {
  // The running back end is stopped before another takes the window, so calling this again is a
  // restart.
  if (active) active->stop();
  active = nullptr;
  device_lost = false;
  if (!gles_only && first_table) {
    if (first_table->start(window)) {
      active = first_table;
      return true;
    }
    std::printf("yorvane3d: %s could not start here; the older backend is tried instead\n", first_table->name);
    std::fflush(stdout);
    // Stop also follows a failed start, here and for the second table, so a back end's stop must
    // cope with a start that got only part of the way.
    first_table->stop();
  }
  if (!second_table) return false;
  if (second_table->start(window)) {
    active = second_table;
    return true;
  }
  second_table->stop();
  return false;
}

void stop_renderer() {
  if (active) active->stop();
  active = nullptr;
  device_lost = false;
}

const char* renderer_name() { return active ? active->name : "nothing"; }
const RENDERER_OPS* active_renderer() { return active; }

void resize_renderer(int width, int height) {
  if (active) active->resize(width, height);
}
void create_texture_array(int layer_size, int layer_count) {
  if (active) active->create_texture_array(layer_size, layer_count);
}
void upload_texture_layer(int layer, const uint8_t* rgba) {
  if (active) active->upload_texture_layer(layer, rgba);
}
PICTURE_ID create_picture(int width, int height, const uint8_t* rgba) {
  return active ? active->create_picture(width, height, rgba) : -1;
}
void update_picture(PICTURE_ID id, int width, int height, const uint8_t* rgba) {
  if (active) active->update_picture(id, width, height, rgba);
}
void free_picture(PICTURE_ID id) {
  if (active) active->free_picture(id);
}
MESH_ID create_mesh(const WORLD_VERTEX* vertices, int count) {
  return active ? active->create_mesh(vertices, count) : -1;
}
void update_mesh(MESH_ID id, const WORLD_VERTEX* vertices, int count) {
  if (active) active->update_mesh(id, vertices, count);
}
void free_mesh(MESH_ID id) {
  if (active) active->free_mesh(id);
}
void begin_frame(const FRAME_SCENE& scene) {
  if (active) active->begin_frame(&scene);
}
void draw_mesh(MESH_ID id) {
  if (active) active->draw_mesh(id);
}
void draw_sprites(PICTURE_ID picture, const SPRITE_VERTEX* instances, int count, bool blended) {
  if (active) active->draw_sprites(picture, instances, count, blended ? 1 : 0);
}
void begin_clear_pass() {
  if (active) active->begin_clear_pass();
}
void draw_clear_mesh(MESH_ID id) {
  if (active) active->draw_clear_mesh(id);
}
void end_frame() {
  if (active) active->end_frame();
}
uint32_t native_texture(PICTURE_ID id) {
  // The slot may be null, and 0 then stands for no texture, just as without a back end.
  return active && active->native_texture ? active->native_texture(id) : 0;
}
void draw_flat_quads(PICTURE_ID picture, const FLAT_VERTEX* vertices, int count) {
  if (active) active->draw_flat_quads(picture, vertices, count);
}
void draw_flat_additive(PICTURE_ID picture, const FLAT_VERTEX* vertices, int count) {
  if (!active) return;
  // A back end without additive drawing gets the same triangles as ordinary quads, so they still
  // appear, only blended differently.
  if (active->draw_flat_additive)
    active->draw_flat_additive(picture, vertices, count);
  else
    active->draw_flat_quads(picture, vertices, count);
}
void draw_flat_batch(PICTURE_ID picture, const FLAT_BATCH& batch, bool additive) {
  if (!active) return;
  if (active->draw_flat_batch) {
    active->draw_flat_batch(picture, &batch, additive ? 1 : 0);
    return;
  }
  // Static so that its memory is reused from batch to batch. It is shared by all calls, so two
  // must not run at once.
  static std::vector<FLAT_VERTEX> triangles;
  triangles.clear();
  flat_batch_vertices(batch, triangles);
  // An empty batch makes no draw call on this path, while a back end with its own batch slot is
  // handed it as it is.
  if (triangles.empty()) return;
  if (additive)
    draw_flat_additive(picture, triangles.data(), (int)triangles.size());
  else
    draw_flat_quads(picture, triangles.data(), (int)triangles.size());
}
void set_material_picture(PICTURE_ID id) {
  if (active && active->set_material_picture) active->set_material_picture(id);
}

uint64_t compressed_size(int width, int height) {
  // Each block of 4 by 4 pixels takes 16 bytes: 8 by 8 pixels are 2 * 2 * 16 = 64. The sides are
  // widened before multiplying, so large pictures don't overflow an int.
  return (uint64_t)(int64_t)(width / 4) * (uint64_t)(int64_t)(height / 4) * 16u;
}

PICTURE_ID create_compressed_picture(int width, int height, int kind, const uint8_t* data, uint64_t size) {
  if (!active || !active->create_compressed_picture) return -1;
  if (width <= 0 || height <= 0 || width % 4 || height % 4 || !data) return -1;
  uint64_t want = (uint64_t)(unsigned)(width / 4) * (uint64_t)(unsigned)(height / 4) * 16u;
  // The size must match exactly, so a back end can read the whole picture from data without
  // running past its end. The last argument below is the number of blocks in a row.
  if (size != want) return -1;
  return active->create_compressed_picture(width, height, kind, data, size, width / 4);
}

PICTURE_ID create_picture_for_rows(int width, int height, int kind) {
  // Both slots are required, since a picture made for rows could not be filled without the second.
  if (!active || !active->create_picture_for_rows || !active->fill_picture_rows) return -1;
  // Kind 0 may have any positive size; kinds 1 and 2 need sides that are multiples of 4.
  if (width <= 0 || height <= 0 || kind < 0 || kind > 2 || (kind && (width % 4 || height % 4))) return -1;
  return active->create_picture_for_rows(width, height, kind);
}

void fill_picture_rows(PICTURE_ID id, int y, int rows, const uint8_t* data) {
  // Only the sign of y and rows is checked here, as the picture's height is not known; the upper
  // bound is left to the back end.
  if (active && active->fill_picture_rows && data && y >= 0 && rows > 0) active->fill_picture_rows(id, y, rows, data);
}

// Tests a box, given as its three minimums and then its three maximums, against six planes. For
// each plane it takes the corner lying furthest along the normal; if even that is behind, the
// whole box is. With plane 1, 0, 0, -5 and x from 0 to 4, that gives 4 - 5 = -1, so hidden. A box
// that only touches a plane counts as visible, and so may one just outside a corner of the view.
bool box_visible(const float* box, const float* planes) {
  for (int i = 0; i < 6; i++) {
    const float* p = planes + 4 * i;
    float x = p[0] >= 0 ? box[3] : box[0];
    float y = p[1] >= 0 ? box[4] : box[1];
    float z = p[2] >= 0 ? box[5] : box[2];
    if (p[0] * x + p[1] * y + p[2] * z + p[3] < 0) return false;
  }
  return true;
}

void cull_and_draw(const MESH_ID* ids, const float* boxes, int count, const float* planes) {
  if (!active || count <= 0) return;
  // A back end may cull the whole list itself; otherwise each box, six floats apart, is tested
  // here and its mesh drawn in list order.
  if (active->cull_and_draw) {
    active->cull_and_draw(ids, boxes, count, planes);
    return;
  }
  for (int i = 0; i < count; i++)
    if (box_visible(boxes + 6 * i, planes)) active->draw_mesh(ids[i]);
}

void set_post_settings(const POST_SETTINGS& settings) {
  current_post = settings;
  // Written so that a NaN scale also ends up inside the range.
  if (!(current_post.render_scale >= 0.25f)) current_post.render_scale = 0.25f;
  // With the line above this holds the scale between 0.25 and 1: 0.1 becomes 0.25 and 2 becomes 1.
  if (current_post.render_scale > 1) current_post.render_scale = 1;
}

const POST_SETTINGS& post_settings() { return current_post; }
bool has_post_pass() { return active && active->run_post_pass; }
void run_post_pass() {
  if (active && active->run_post_pass) active->run_post_pass();
}

// Tells whether the settings would change the picture. Scale and matrix have a small tolerance, so
// rounding doesn't switch the pass on, while brightness and gamma must be exactly 1. They are
// tested as not equal, so a NaN also asks for the pass.
bool post_pass_needed(const POST_SETTINGS& s) {
  if (s.render_scale < 0.999f) return true;
  if (!(s.adjust[0] == 1) || !(s.adjust[1] == 1)) return true;
  if (s.adjust[2] > 0.5f || s.adjust[3] > 0) return true;
  for (int i = 0; i < 9; i++) {
    // Indexes 0, 4 and 8 are the diagonal, where identity has 1; elsewhere it has 0. A diagonal
    // entry of 1.0005 is still taken as identity.
    float off = (i % 4 == 0) ? s.colour_matrix[i] - 1 : s.colour_matrix[i];
    if (std::fabs(off) > 0.001f) return true;
  }
  return s.blur_count > 0;
}

void set_pass_timing(bool on) {
  if (active && active->time_passes) active->time_passes(on ? 1 : 0);
}
void end_pass(FRAME_PASS pass) {
  if (active && active->end_pass) active->end_pass((int)pass);
}
// False means the times were not supplied, so ms should be read only after true.
bool last_pass_times(double ms[PASS_COUNT]) { return active && active->pass_times && active->pass_times(ms); }

// The flag counts only while the Vulkan table is the active one, so a loss reported there means
// nothing once another back end runs. Starting or stopping the renderer clears it.
bool vulkan_device_lost() { return device_lost && active == &vulkan_renderer_ops; }
void set_vulkan_device_lost() { device_lost = true; }

}  // namespace y3d
