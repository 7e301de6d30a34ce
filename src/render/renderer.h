// The renderer's front end: one table of operations per back end (Vulkan
// 1.2 first, OpenGL ES 3 as the fallback) and free functions that forward
// to the active table. Main thread only. Every function is safe to call
// with no back end active: it then does nothing and answers -1, 0 or
// "nothing".
#pragma once
#include <cstdint>

#include "render/render_records.h"

namespace sdl3 {
struct SDL_Window;
}

namespace y3d {

// A back end. Slots native_texture, set_material_picture,
// create_compressed_picture, cull_and_draw, run_post_pass,
// draw_flat_additive, draw_flat_batch, the pass timings and the pictures
// filled in bands may be null; all others must be filled.
struct RENDERER_OPS {
  const char* name;
  // False when the back end cannot run on this window; it prints its own reason.
  bool (*start)(sdl3::SDL_Window* window);
  void (*stop)();
  void (*resize)(int width, int height);
  void (*create_texture_array)(int layer_size, int layer_count);
  void (*upload_texture_layer)(int layer, const uint8_t* rgba);
  // -1 when it failed.
  PICTURE_ID (*create_picture)(int width, int height, const uint8_t* rgba);
  void (*update_picture)(PICTURE_ID id, int width, int height, const uint8_t* rgba);
  void (*free_picture)(PICTURE_ID id);
  // -1 when it failed.
  MESH_ID (*create_mesh)(const WORLD_VERTEX* vertices, int count);
  void (*update_mesh)(MESH_ID id, const WORLD_VERTEX* vertices, int count);
  void (*free_mesh)(MESH_ID id);
  void (*begin_frame)(const FRAME_SCENE* scene);
  void (*draw_mesh)(MESH_ID id);
  void (*draw_sprites)(PICTURE_ID picture, const SPRITE_VERTEX* instances, int count, int blended);
  void (*begin_clear_pass)();
  void (*draw_clear_mesh)(MESH_ID id);
  void (*end_frame)();
  // The back end's own texture name, 0 for none.
  uint32_t (*native_texture)(PICTURE_ID id);
  void (*draw_flat_quads)(PICTURE_ID picture, const FLAT_VERTEX* vertices, int count);
  void (*set_material_picture)(PICTURE_ID id);
  // kind 1 BC7, 2 ASTC 4x4; -1 for a kind the back end cannot take.
  PICTURE_ID (*create_compressed_picture)(int width, int height, int kind, const uint8_t* data, uint64_t size,
                                          int blocks_across);
  // planes: six planes of (a, b, c, d); boxes: six floats each.
  void (*cull_and_draw)(const MESH_ID* ids, const float* boxes, int count, const float* planes);
  void (*run_post_pass)();
  void (*draw_flat_additive)(PICTURE_ID picture, const FLAT_VERTEX* vertices, int count);
  // Letters as instanced quads between the batch's triangles; additive 1
  // adds light as draw_flat_additive does.
  void (*draw_flat_batch)(PICTURE_ID picture, const FLAT_BATCH* batch, int additive);
  // Timing of a frame's passes: on or off, the end of a pass of the frame
  // being drawn, and the ms of each pass of the latest timed frame whose
  // times are known (false when none). All three may be null.
  void (*time_passes)(int on);
  void (*end_pass)(int pass);
  bool (*pass_times)(double* ms);
  // A picture whose pixels come later in bands of rows, so that a large one
  // is not copied whole in one frame: kind 0 RGBA, 1 BC7, 2 ASTC 4x4 (-1
  // for a kind the back end cannot take); then rows [y, y + rows) of it,
  // RGBA or those rows' blocks (y and rows multiples of 4 for a block
  // kind, rows ending at the picture's bottom).
  PICTURE_ID (*create_picture_for_rows)(int width, int height, int kind);
  void (*fill_picture_rows)(PICTURE_ID id, int y, int rows, const uint8_t* data);
};

// The two back ends' tables.
extern const RENDERER_OPS vulkan_renderer_ops;
extern const RENDERER_OPS gles3_renderer_ops;

// Replaces the tables start_renderer tries (first, then second; either may
// be null); null for both puts the real back ends back. For tests.
void use_renderer_tables(const RENDERER_OPS* first, const RENDERER_OPS* second);

void set_window(sdl3::SDL_Window* window);
// When set, the next start skips Vulkan.
void set_gles_only(bool flag);
bool start_renderer();
void stop_renderer();
// The active table's name, "nothing" when none.
const char* renderer_name();
// The active table, or null.
const RENDERER_OPS* active_renderer();

void resize_renderer(int width, int height);
void create_texture_array(int layer_size, int layer_count);
void upload_texture_layer(int layer, const uint8_t* rgba);
PICTURE_ID create_picture(int width, int height, const uint8_t* rgba);
void update_picture(PICTURE_ID id, int width, int height, const uint8_t* rgba);
void free_picture(PICTURE_ID id);
MESH_ID create_mesh(const WORLD_VERTEX* vertices, int count);
void update_mesh(MESH_ID id, const WORLD_VERTEX* vertices, int count);
void free_mesh(MESH_ID id);
void begin_frame(const FRAME_SCENE& scene);
void draw_mesh(MESH_ID id);
void draw_sprites(PICTURE_ID picture, const SPRITE_VERTEX* instances, int count, bool blended);
void begin_clear_pass();
void draw_clear_mesh(MESH_ID id);
// Presents the frame.
void end_frame();
uint32_t native_texture(PICTURE_ID id);
void draw_flat_quads(PICTURE_ID picture, const FLAT_VERTEX* vertices, int count);
// Ordinary blending when the back end has no additive slot.
void draw_flat_additive(PICTURE_ID picture, const FLAT_VERTEX* vertices, int count);
// Without the back end's own slot, the batch goes out as its triangles.
void draw_flat_batch(PICTURE_ID picture, const FLAT_BATCH& batch, bool additive);
void set_material_picture(PICTURE_ID id);

// Bytes of a 4x4-block picture of 16-byte blocks.
uint64_t compressed_size(int width, int height);
// -1 unless the sizes are positive multiples of 4, the data is there and
// size is exactly compressed_size.
PICTURE_ID create_compressed_picture(int width, int height, int kind, const uint8_t* data, uint64_t size);
// A picture filled later by fill_picture_rows (kind 0 RGBA, 1 BC7, 2 ASTC
// 4x4); -1 when the back end cannot take it in bands, or the kind at all.
// It is not to be drawn until its last row is in.
PICTURE_ID create_picture_for_rows(int width, int height, int kind);
// Rows [y, y + rows) of such a picture: width * 4 bytes a row of RGBA, or
// width bytes a row of blocks.
void fill_picture_rows(PICTURE_ID id, int y, int rows, const uint8_t* data);

// box: min x, y, z, max x, y, z. planes: six (a, b, c, d); a point p is
// inside a plane when a*p.x + b*p.y + c*p.z + d >= 0.
bool box_visible(const float* box, const float* planes);
// The back end's own culling when it has one, else box_visible per mesh.
void cull_and_draw(const MESH_ID* ids, const float* boxes, int count, const float* planes);

// Stores the record with the render scale clamped to 0.25..1.
void set_post_settings(const POST_SETTINGS& settings);
const POST_SETTINGS& post_settings();
bool has_post_pass();
void run_post_pass();
bool post_pass_needed(const POST_SETTINGS& settings);

// While on, the back end times each pass of the frames it draws (Vulkan by
// timestamps, OpenGL ES by waiting for each pass on the CPU), which slows
// them: for benchmarks.
void set_pass_timing(bool on);
// The frame driver ends each pass of FRAME_PASS in order, the sky's right
// after begin_frame.
void end_pass(FRAME_PASS pass);
// The ms of each pass of the latest timed frame; false when none is known.
bool last_pass_times(double ms[PASS_COUNT]);

// True only while Vulkan is active and a call reported the device lost.
bool vulkan_device_lost();
// Called by the Vulkan back end when a call answers device lost.
void set_vulkan_device_lost();

}  // namespace y3d
