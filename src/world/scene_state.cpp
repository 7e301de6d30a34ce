/*
 * Takes what the program says about the world and passes it to the terrain grid, the renderer, the
 * picture pack and the prop shapes, keeping the view size, sky record and shared mesh ids itself.
 * Most terrain setters store their data elsewhere and then clear the material picture's built flag
 * here, so that the picture is made anew. load_terrain_area should come before sharp cells and
 * blocks, because it sets the centre and radius those are measured from.
 */
#include "world/scene_state.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "render/renderer.h"
#include "ui/draw_list.h"
#include "world/chunk_lighting.h"
#include "world/far_land.h"
#include "world/land_file.h"
#include "world/prop_shapes.h"

namespace y3d {
namespace {
int width = 1, height = 1;
int layer_size = 0;
FRAME_SCENE scene = neutral_scene();
SCENE_MESHES meshes;

// The pack opened from memory; the caller keeps the bytes alive.
struct MEMORY_PACK {
  const uint8_t* bytes;
  uint64_t length;
};
// Lives outside any call because the pack reader is handed its address and reads through it while
// the pack is open.
MEMORY_PACK memory_pack = {nullptr, 0};

bool read_memory_pack(void* argument, uint64_t offset, uint8_t* destination, uint32_t length) {
  const MEMORY_PACK& pack = *(const MEMORY_PACK*)argument;
  // The offset is checked first so that the subtraction cannot wrap. In a pack of 100 bytes, a
  // read of 20 at offset 90 fails because 20 is more than the 10 left.
  if (!destination || offset > pack.length || length > pack.length - offset) return false;
  std::memcpy(destination, pack.bytes + offset, length);
  return true;
}

void mark_chunks_holding_glowing_layer(int layer) {
  TERRAIN_GRID& grid = terrain_grid();
  // The block kinds that glow with this layer are found first, so each chunk's blocks need one
  // table lookup apiece and no chunk is scanned when there is no such kind.
  std::vector<uint8_t> glowing(grid.block_kinds.size(), 0);
  bool any = false;
  for (size_t i = 0; i < grid.block_kinds.size(); i++) {
    const TERRAIN_BLOCK_KIND& row = grid.block_kinds[i];
    glowing[i] = row.set && row.layer == layer && (row.flags & BLOCK_GLOWS);
    any = any || glowing[i];
  }
  if (!any) return;
  for (auto& entry : grid.chunks) {
    TERRAIN_CHUNK& c = *entry.second;
    for (uint64_t e : c.blocks)
      if (entry_kind(e) < glowing.size() && glowing[entry_kind(e)]) {
        c.dirty = 1;
        break;
      }
  }
}
}  // namespace

bool open_renderer(sdl3::SDL_Window* window) {
  // The ids of a previous renderer are gone with it: forget, do not free.
  draw_reset_textures();
  meshes.material_picture = -1;
  meshes.material_built = false;
  forget_page_pictures();
  meshes.shape_mesh = -1;
  meshes.shape_vertices = 0;
  // start_renderer takes no window, so it has to be set beforehand.
  set_window(window);
  return start_renderer();
}

void set_view_size(int w, int h) {
  width = w > 1 ? w : 1;
  height = h > 1 ? h : 1;
  resize_renderer(width, height);
}

int view_width() { return width; }
int view_height() { return height; }

// ---- Terrain textures and tables ----

void create_terrain_layers(int size, int count) {
  // Kept because the pixels of a later upload come without a size; until this is above 0,
  // upload_terrain_layer works out no mean colour.
  layer_size = size;
  create_texture_array(size, count);
}

void upload_terrain_layer(int layer, const uint8_t* pixels) {
  upload_texture_layer(layer, pixels);
  if (!pixels || layer < 0 || layer_size <= 0) return;
  TERRAIN_GRID& grid = terrain_grid();
  // Each layer has three floats, so layer 4 needs 15. Layers not yet given a colour start as
  // white.
  size_t wanted = 3 * ((size_t)layer + 1);
  if (grid.glow.size() < wanted) grid.glow.resize(wanted, 1.0f);
  // A layer without any pixel of alpha above 15 keeps its previous colour.
  uint64_t count = (uint64_t)layer_size * (uint64_t)layer_size;
  bool seen = false;
  for (uint64_t i = 0; i < count && !seen; i++) seen = pixels[4 * i + 3] > 15;
  if (seen) {
    float colour[3];
    layer_mean_colour(pixels, layer_size, colour);
    store_glow_colour(layer, colour);
  }
  // Must follow the storing of the colour, which itself marks nothing. Chunks are marked even if
  // the layer kept its previous colour.
  mark_chunks_holding_glowing_layer(layer);
}

void set_kind_layer(int kind, int32_t layer, int32_t flags) { store_kind_row(kind, layer, flags); }

void apply_terrain_materials(const uint8_t* kinds, int32_t count, const float* materials, const int32_t* named,
                             const float* border) {
  // The tables go in first, because the flags set next are worked out from them.
  set_terrain_materials(kinds, count, materials, named, border);
  update_kind_material_flags();
}

void update_kind_material_flags() {
  bool loaded = land_loaded();
  // Without a loaded land no kind blends, whatever the tables say.
  for (int k = 0; k < 256; k++) store_kind_blends(k, loaded && kind_blends_materials(k));
  mark_all_chunks_dirty();
  meshes.material_built = false;
}

void set_block_materials(int32_t flat_count, const int32_t* flat, int32_t wide_count, const int32_t* wide) {
  store_block_materials(flat_count, flat, wide_count, wide);
  meshes.material_built = false;
}

void set_terrain_block_kind(int index, int32_t layer, int32_t shape, int32_t flags) {
  store_block_kind_row(index, layer, shape, flags);
}

// ---- Terrain area ----

void load_terrain_area(int32_t x, int32_t y, int32_t z, int32_t radius, const uint8_t* kinds,
                       const int16_t* heights) {
  // Has to run first: it stores the new centre and radius, and the two distance passes below
  // measure from that centre.
  apply_terrain_patch(x, y, z, radius, kinds, heights);
  meshes.material_built = false;
  // Added in 64 bits and capped, so a huge radius cannot overflow. A radius of 30 keeps chunks
  // whose centre is up to 54 cells away on each axis.
  int32_t keep = (int32_t)((int64_t)radius + 24 > INT32_MAX ? INT32_MAX : (int64_t)radius + 24);
  // Meshes go before chunks, because evict_far_chunks passes over a chunk that still holds mesh
  // slices.
  free_far_chunk_meshes(keep);
  evict_far_chunks(keep);
}

void set_sharp_cells(size_t count, const int32_t* offsets) { apply_sharp_cells(count, offsets); }

void set_terrain_blocks(size_t count, const TERRAIN_BLOCK* blocks) { apply_terrain_blocks(count, blocks); }

void clear_terrain() {
  // The chunks hold the mesh ids, so the meshes must be freed before clear_grid drops the chunks.
  free_all_chunk_meshes();
  clear_grid();
  clear_far_land();
  meshes.material_built = false;
  if (meshes.shape_mesh >= 0) free_mesh(meshes.shape_mesh);
  // Back to -1 so that a second clear does not free the same mesh again.
  meshes.shape_mesh = -1;
  meshes.shape_vertices = 0;
  clear_shapes();
}

// ---- Lights ----

void set_lights(size_t count, const float* items) {
  // The list replaces the former one whole; null items give an empty list and so put out every
  // light.
  std::vector<LIGHT> lights;
  lights.reserve(items ? count : 0);
  for (size_t i = 0; items && i < count; i++) {
    const float* f = items + 6 * i;
    auto floor_int = [](float v) -> int32_t {
      // Beyond int range (or not a number) no cell is meant; park it far off.
      if (!(v > -2147483520.0f && v < 2147483520.0f)) return INT32_MIN;
      // Floor keeps negative places in their own cell: -0.5 belongs to cell -1, where a plain cast
      // would give 0.
      return (int32_t)std::floor(v);
    };
    lights.push_back(LIGHT{floor_int(f[0]), floor_int(f[1]), floor_int(f[2]), f[3], f[4], f[5]});
  }
  store_lights(lights);
}

// ---- Sky ----

void set_sky_and_fog(float r, float g, float b, float daylight, float fog_near, float fog_far) {
  scene.sky[0] = r;
  scene.sky[1] = g;
  scene.sky[2] = b;
  scene.daylight = daylight;
  scene.fog_near = fog_near;
  scene.fog_far = fog_far;
}

FRAME_SCENE& frame_scene() { return scene; }

SCENE_MESHES& scene_meshes() { return meshes; }

// ---- Pictures ----

PICTURE_ID api_create_picture(int w, int h, const uint8_t* pixels) { return create_picture(w, h, pixels); }
void api_update_picture(PICTURE_ID id, int w, int h, const uint8_t* pixels) { update_picture(id, w, h, pixels); }
void api_free_picture(PICTURE_ID id) { free_picture(id); }

int open_pictures(const uint8_t* bytes, uint64_t length) {
  // Null bytes count as a pack of length 0, so a read of one byte or more is refused before the
  // pointer is used.
  memory_pack = MEMORY_PACK{bytes, bytes ? length : 0};
  return open_pictures(read_memory_pack, &memory_pack);
}

int open_pictures(PACK_READER read, void* argument) {
  return read && open_picture_pack(read, argument) ? picture_count() : 0;
}

void close_pictures() { close_picture_pack(); }

int picture_by_name(const char* name, PICTURE_REF* out) {
  if (!out) return 0;
  return find_picture(name, out);
}

bool picture_part(const char* name, int x, int y, int w, int h, PICTURE_REF* out) {
  return out && find_picture_part(name, x, y, w, h, out);
}

// ---- Prop shapes ----

void api_add_shape_box(int32_t kind, int32_t layer, uint8_t flags, const float box[8]) {
  // The eight floats fill the box's fields in order, from offset_x to height. Bit 2 makes it glow
  // and bit 8 stretches its texture, so flags of 10 do both.
  SHAPE_BOX b = {box[0], box[1], box[2], box[3], box[4], box[5], box[6], box[7],
                 (float)layer, (flags & 2) ? 2.0f : 0.0f, (uint8_t)((flags & 8) ? 1 : 0)};
  add_shape_box(kind, b);
}

void api_add_shape_instance(int32_t kind, float x, float y, float z, float angle) {
  add_shape_instance(kind, x, y, z, angle);
}

// ---- Account capabilities ----

bool chat_allowed() { return true; }
bool own_words_allowed() { return true; }
const char* chat_limit_text() { return ""; }

}  // namespace y3d
