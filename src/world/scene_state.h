// What the rest of the program tells the world view between frames: the
// renderer and its size, the terrain's layers, tables and area, the point
// lights, the sky and fog, pictures and prop shapes. Changes mark the
// terrain chunks whose look they affect dirty, or clear the material
// picture's built flag, and the next frame rebuilds them. Main thread only.
#pragma once
#include <cstdint>

#include "render/render_records.h"
#include "world/picture_pack.h"
#include "world/terrain_grid.h"

namespace sdl3 {
struct SDL_Window;
}

namespace y3d {

// Forgets every id of a previous renderer, then starts one on the window
// (Vulkan first unless set_gles_only). False when none started.
bool open_renderer(sdl3::SDL_Window* window);
// Each at least 1; resizes the renderer.
void set_view_size(int width, int height);
int view_width();
int view_height();

// ---- Terrain textures and tables ----

void create_terrain_layers(int size, int count);
// Uploads a layer and keeps its mean colour as the glow it gives off.
void upload_terrain_layer(int layer, const uint8_t* pixels);
// A cell kind's layer and flags (2 liquid, 16 glows); kind 0..255.
void set_kind_layer(int kind, int32_t layer, int32_t flags);
// Forwards to the land file's tables, then sets which kinds blend.
void apply_terrain_materials(const uint8_t* kinds, int32_t count, const float* materials, const int32_t* named,
                             const float* border);
// Sets which kinds blend from the tables and whether a land is loaded,
// marking every chunk dirty and the material picture for a rebuild.
void update_kind_material_flags();
void set_block_materials(int32_t flat_count, const int32_t* flat, int32_t wide_count, const int32_t* wide);
// index 0..0xFFFF.
void set_terrain_block_kind(int index, int32_t layer, int32_t shape, int32_t flags);

// ---- Terrain area ----

// kinds and heights: (2 radius + 1)^2 cells, northernmost row first,
// heights relative to z. Chunks more than 24 cells outside are dropped.
void load_terrain_area(int32_t x, int32_t y, int32_t z, int32_t radius, const uint8_t* kinds,
                       const int16_t* heights);
// offsets: count pairs (dx, dy) from the area's centre.
void set_sharp_cells(size_t count, const int32_t* offsets);
// Blocks relative to the area's centre.
void set_terrain_blocks(size_t count, const TERRAIN_BLOCK* blocks);
// Everything of the terrain goes: meshes, chunks, far land, prop shapes.
void clear_terrain();

// ---- Lights ----

// items: six floats each, x, y, z, r, g, b.
void set_lights(size_t count, const float* items);

// ---- Sky ----

void set_sky_and_fog(float r, float g, float b, float daylight, float fog_near, float fog_far);
// The frame's scene record that run_frame hands to the renderer.
FRAME_SCENE& frame_scene();

// ---- Material picture and prop-shape mesh, for the frame driver ----

struct SCENE_MESHES {
  PICTURE_ID material_picture = -1;
  bool material_built = false;
  MESH_ID shape_mesh = -1;
  int shape_vertices = 0;
};
SCENE_MESHES& scene_meshes();

// ---- Pictures ----

PICTURE_ID api_create_picture(int width, int height, const uint8_t* pixels);
void api_update_picture(PICTURE_ID id, int width, int height, const uint8_t* pixels);
void api_free_picture(PICTURE_ID id);
// The number of pictures, 0 when the pack cannot be opened. The bytes, or
// what the reader reads from, must stay while the pack is open.
int open_pictures(const uint8_t* bytes, uint64_t length);
int open_pictures(PACK_READER read, void* argument);
void close_pictures();

// ---- Prop shapes ----

void api_add_shape_box(int32_t kind, int32_t layer, uint8_t flags, const float box[8]);
void api_add_shape_instance(int32_t kind, float x, float y, float z, float angle);

// ---- Account capabilities, answered by the client alone ----

bool chat_allowed();
bool own_words_allowed();
const char* chat_limit_text();

}  // namespace y3d
