/*
 * Keeps one in-memory record, rec, in place of a graphics device, and offers it through a table of
 * back-end functions. Drawing and resource calls go through note, which counts them and, while
 * vertices are kept, logs them. Pictures and meshes live in rows whose index is their id, and
 * freed rows are handed out again. Start wipes the record, so what it holds belongs to the run
 * since then.
 */
#include "render/recording_ops.h"

#include <cstring>
#include <utility>

namespace y3d {
namespace {
RECORDING rec;

// Counting comes before the keep_vertices test, so calls_made goes on rising when the log is off.
// The defaults fit operations without an id, a count or a flag.
void note(const char* operation, int id = -1, int count = 0, int flag = 0) {
  rec.calls_made++;
  if (rec.keep_vertices) rec.calls.push_back({operation, id, count, flag});
}

bool picture_ok(PICTURE_ID id) { return id >= 0 && id < (int)rec.pictures.size() && rec.pictures[id].in_use; }
// A count of -1 marks a free row, while 0 is a mesh in use that has no vertices, hence the test
// for >= 0.
bool mesh_ok(MESH_ID id) { return id >= 0 && id < (int)rec.mesh_counts.size() && rec.mesh_counts[id] >= 0; }

bool r_start(sdl3::SDL_Window*) {
  // keep_vertices is a setting of the caller, not recorded data, so it is carried across the wipe.
  // The call is noted last; noted earlier, it would be erased with the old record.
  bool keep = rec.keep_vertices;
  rec = RECORDING();
  rec.keep_vertices = keep;
  rec.scene = neutral_scene();
  rec.width = rec.height = 1;
  note("start");
  return true;
}
// Only notes the call, so the record can still be read after a stop; the next start clears it.
void r_stop() { note("stop"); }
void r_resize(int w, int h) {
  rec.width = w;
  rec.height = h;
  note("resize", -1, w * h);
}
void r_create_texture_array(int size, int layers) {
  note("create_texture_array", size, layers);
  // If either number is not positive, the size becomes 0 and there are no layers, so later uploads
  // fail their range check. The log still shows the numbers as passed, with the size in the id
  // field.
  rec.layer_size = size > 0 && layers > 0 ? size : 0;
  rec.layers.assign(rec.layer_size ? (size_t)layers : 0, {});
}
void r_upload_texture_layer(int layer, const uint8_t* rgba) {
  note("upload_texture_layer", layer);
  if (!rec.keep_vertices || !rgba || layer < 0 || layer >= (int)rec.layers.size()) return;
  // Four bytes a pixel: a layer size of 16 copies 16 * 16 * 4 = 1024 bytes.
  rec.layers[layer].assign(rgba, rgba + (size_t)rec.layer_size * (size_t)rec.layer_size * 4);
}
void r_update_picture(PICTURE_ID id, int w, int h, const uint8_t* rgba) {
  note("update_picture", id);
  // A bad id or size leaves the picture as it was, though the call has already been noted.
  if (!picture_ok(id) || w <= 0 || h <= 0) return;
  RECORDED_PICTURE& p = rec.pictures[id];
  p.width = w;
  p.height = h;
  p.blocks = false;
  // Filled with zeros first, so null pixels give a blank picture of the right size.
  p.rgba.assign((size_t)w * (size_t)h * 4, 0);
  if (rgba) std::memcpy(p.rgba.data(), rgba, p.rgba.size());
}
// The first free picture row, taken.
PICTURE_ID take_picture_row(RECORDED_PICTURE picture) {
  int id = 0;
  while (id < (int)rec.pictures.size() && rec.pictures[id].in_use) id++;
  // No free row was found, so one is added at the end. With rows 0 and 2 in use and 1 free, the
  // loop stops at 1 and nothing grows.
  if (id == (int)rec.pictures.size()) rec.pictures.push_back({});
  rec.pictures[id] = std::move(picture);
  return id;
}
PICTURE_ID r_create_picture(int w, int h, const uint8_t* rgba) {
  // The row is taken before the note because the log needs its id. Filling goes through
  // r_update_picture, so one creation logs create_picture and then update_picture. With a size of
  // 0 or less the row stays in use, but empty.
  PICTURE_ID id = take_picture_row({true, 0, 0, {}});
  note("create_picture", id);
  r_update_picture(id, w, h, rgba);
  return id;
}
void r_free_picture(PICTURE_ID id) {
  note("free_picture", id);
  if (picture_ok(id)) rec.pictures[id] = {false, 0, 0, {}};
}
void keep_mesh_vertices(MESH_ID id, const WORLD_VERTEX* v, int count) {
  // Grown to match mesh_counts, so that any id passing mesh_ok can also index mesh_vertices, as
  // r_free_mesh does.
  if (rec.mesh_vertices.size() < rec.mesh_counts.size()) rec.mesh_vertices.resize(rec.mesh_counts.size());
  std::vector<WORLD_VERTEX>& kept = rec.mesh_vertices[(size_t)id];
  // Cleared even when nothing will be kept, so vertices of an earlier mesh in this row don't
  // linger.
  kept.clear();
  if (rec.keep_vertices && v && count > 0) kept.assign(v, v + count);
}
MESH_ID r_create_mesh(const WORLD_VERTEX* v, int count) {
  int id = 0;
  while (id < (int)rec.mesh_counts.size() && rec.mesh_counts[id] >= 0) id++;
  // The new row starts as free and is claimed by the next line, where a negative count becomes 0;
  // left negative, it would read as free.
  if (id == (int)rec.mesh_counts.size()) rec.mesh_counts.push_back(-1);
  rec.mesh_counts[id] = count > 0 ? count : 0;
  keep_mesh_vertices(id, v, count);
  note("create_mesh", id, count);
  return id;
}
void r_update_mesh(MESH_ID id, const WORLD_VERTEX* v, int count) {
  note("update_mesh", id, count);
  if (!mesh_ok(id)) return;
  rec.mesh_counts[id] = count > 0 ? count : 0;
  keep_mesh_vertices(id, v, count);
}
void r_free_mesh(MESH_ID id) {
  note("free_mesh", id);
  if (!mesh_ok(id)) return;
  rec.mesh_counts[id] = -1;
  rec.mesh_vertices[(size_t)id].clear();
}
void r_begin_frame(const FRAME_SCENE* scene) {
  rec.scene = *scene;
  note("begin_frame");
}
// Logs the vertex count the mesh holds now, or 0 when the id is not in use.
void r_draw_mesh(MESH_ID id) { note("draw_mesh", id, mesh_ok(id) ? rec.mesh_counts[id] : 0); }
void r_draw_sprites(PICTURE_ID picture, const SPRITE_VERTEX* v, int count, int blended) {
  note("draw_sprites", picture, count, blended);
  if (rec.keep_vertices && v && count > 0) rec.sprite_vertices.insert(rec.sprite_vertices.end(), v, v + count);
}
void r_begin_clear_pass() { note("begin_clear_pass"); }
void r_draw_clear_mesh(MESH_ID id) { note("draw_clear_mesh", id); }
void r_end_frame() {
  note("end_frame");
  rec.frames++;
}
// Shifted by one so that 0 can mean no texture: picture 0 gives 1.
uint32_t r_native_texture(PICTURE_ID id) { return picture_ok(id) ? (uint32_t)id + 1 : 0; }
void r_flat(const char* op, PICTURE_ID picture, const FLAT_VERTEX* v, int count, int additive) {
  note(op, picture, count, additive);
  if (rec.keep_vertices && v && count > 0) rec.flat_vertices.insert(rec.flat_vertices.end(), v, v + count);
}
void r_draw_flat_quads(PICTURE_ID picture, const FLAT_VERTEX* v, int count) {
  r_flat("draw_flat_quads", picture, v, count, 0);
}
void r_draw_flat_additive(PICTURE_ID picture, const FLAT_VERTEX* v, int count) {
  r_flat("draw_flat_additive", picture, v, count, 1);
}
// Recorded as the triangles the batch stands for, in one call.
void r_draw_flat_batch(PICTURE_ID picture, const FLAT_BATCH* batch, int additive) {
  if (!batch) return;
  // Logged under the names of the plain flat calls, so the log reads alike whichever way the
  // triangles came. A run of 6 vertices and a run of 2 letters log a count of 6 + 12 = 18.
  note(additive ? "draw_flat_additive" : "draw_flat_quads", picture, (int)flat_batch_vertex_count(*batch),
       additive ? 1 : 0);
  if (rec.keep_vertices) flat_batch_vertices(*batch, rec.flat_vertices);
}
void r_set_material_picture(PICTURE_ID id) { note("set_material_picture", id); }
PICTURE_ID r_create_compressed_picture(int w, int h, int kind, const uint8_t*, uint64_t, int) {
  // Kinds other than 1 are refused before anything is logged. For kind 1 the data is ignored and a
  // blank picture of that size is made.
  if (kind != 1) return -1;
  return r_create_picture(w, h, nullptr);
}
void r_run_post_pass() { note("run_post_pass"); }
// Pixels are kept only with the vertices; without them each band is still
// copied once, as a card's upload copies it to be staged.
PICTURE_ID r_create_picture_for_rows(int w, int h, int kind) {
  if (kind > 1) return -1;
  PICTURE_ID id = take_picture_row({true, w, h, {}, kind == 1});
  // Left empty for kind 1, or when vertices are not kept; r_fill_picture_rows takes that emptiness
  // as its cue to stage the band instead.
  if (rec.keep_vertices && !kind) rec.pictures[id].rgba.assign((size_t)w * (size_t)h * 4, 0);
  note("create_picture_for_rows", id, w * h, kind);
  return id;
}
// Recorded with the rows' count.
void r_fill_picture_rows(PICTURE_ID id, int y, int rows, const uint8_t* data) {
  note("fill_picture_rows", id, rows);
  if (!picture_ok(id)) return;
  RECORDED_PICTURE& p = rec.pictures[id];
  // Rows are subtracted from the height rather than added to y, which could overflow. With height
  // 8 and 4 rows, y may be at most 4.
  if (y > p.height - rows) return;
  // Blocks take 16 bytes for 4 by 4 pixels, so one byte a pixel: 4 rows of a picture 8 wide are 32
  // bytes, against 128 for plain pixels.
  const size_t bytes = (size_t)rows * (size_t)p.width * (p.blocks ? 1 : 4);
  if (p.rgba.empty())
    rec.staged.assign(data, data + bytes);
  else
    std::memcpy(p.rgba.data() + (size_t)y * p.width * 4, data, bytes);
}
}  // namespace

// Entries are matched to slots by position. Swapping two of the same signature, such as
// r_draw_flat_quads and r_draw_flat_additive, would still compile and log the wrong names.
const RENDERER_OPS recording_renderer_ops = {
    "Recording",         r_start,           r_stop,           r_resize,         r_create_texture_array,
    r_upload_texture_layer, r_create_picture, r_update_picture, r_free_picture,  r_create_mesh,
    r_update_mesh,       r_free_mesh,       r_begin_frame,    r_draw_mesh,      r_draw_sprites,
    r_begin_clear_pass,  r_draw_clear_mesh, r_end_frame,      r_native_texture, r_draw_flat_quads,
    r_set_material_picture, r_create_compressed_picture, nullptr, r_run_post_pass, r_draw_flat_additive,
    r_draw_flat_batch,   nullptr,           nullptr,          nullptr,          r_create_picture_for_rows,
    r_fill_picture_rows,
};

RECORDING& recording() { return rec; }

}  // namespace y3d
