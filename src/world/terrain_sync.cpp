/*
 * Carries the world store's view into the terrain grid when its generation has moved, and turns
 * block-kind names into a texture layer, a shape and flags. sync_terrain_from_store loads the
 * ground area first, then adds sharp cells and blocks as offsets from the view centre, pushing a
 * block kind's row the first time a block uses it. The material table shares one SYNC_STATE with
 * the sync and must be filled before kinds are pushed, since a pushed row carries the layer found
 * at that moment.
 */
#include "world/terrain_sync.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "session/world_store.h"
#include "world/block_shapes.h"
#include "world/scene_state.h"

namespace y3d {
namespace {

// Kept with the land file reader's name table: the sync's state.
struct SYNC_STATE {
  bool synced = false;
  uint32_t last_generation = 0;
  std::string last_zone;
  std::vector<bool> pushed;  // by block-kind index
  std::unordered_map<std::string, int32_t> material_layers;
};

SYNC_STATE& state() {
  static SYNC_STATE* s = new SYNC_STATE;
  return *s;
}

// Subtracts as unsigned, so coordinates at opposite ends of the range wrap instead of overflowing:
// -2147483648 less 1 gives 2147483647.
int32_t relative(int32_t v, int32_t centre) { return (int32_t)((uint32_t)v - (uint32_t)centre); }

void push_block_kind(int index) {
  TERRAIN_BLOCK_KIND row = block_kind_for_name(block_kind_name(index));
  set_terrain_block_kind(index, row.layer, row.shape, row.flags);
}

}  // namespace

TERRAIN_BLOCK_KIND block_kind_for_name(std::string_view name) {
  std::string_view material = name, shape_name = "full";
  size_t colon = name.find(':');
  if (colon != std::string_view::npos) {
    material = name.substr(0, colon);
    shape_name = name.substr(colon + 1);
  }
  int shape = block_shape_index(shape_name.data(), shape_name.size());
  if (shape < 0) shape = 0;
  // Stairs take shape 26 whatever follows the colon; for other materials an unknown shape name has
  // already become 0.
  if (material == "stairs") shape = 26;
  int32_t flags = (material == "water" || material == "glowwater" || material == "lava") ? BLOCK_LIQUID : BLOCK_SOLID;
  if (material == "ladder" || material == "rope" || material == "chain" || material == "door" || material == "rail")
    flags = BLOCK_THIN;
  if (material == "glass") flags = BLOCK_SOLID | BLOCK_SEE_THROUGH;
  if (material == "lava") flags |= BLOCK_GLOWS;
  // The liquid bit is set by now and the glow bit is not, so the sum is 2 + 16 = 18.
  if (material == "glowwater") flags += BLOCK_GLOWS;
  return TERRAIN_BLOCK_KIND{material_layer(material), shape, flags, 1};
}

void clear_material_layers() { state().material_layers.clear(); }

void set_material_layer(std::string_view name, int32_t layer) {
  state().material_layers[std::string(name)] = layer;
}

int32_t material_layer(std::string_view name) {
  const auto& table = state().material_layers;
  auto it = table.find(std::string(name));
  return it == table.end() ? 0 : it->second;
}

void reset_terrain_sync() {
  state().synced = false;
  state().last_zone.clear();
}

void forget_pushed_block_kinds() {
  // Without this an unchanged generation would return early, and the kinds in view would keep
  // their old rows.
  state().synced = false;
  state().pushed.clear();
}

void sync_terrain_from_store() {
  SYNC_STATE& s = state();
  int radius = view_radius();
  if (!have_view() || radius <= 0) return;
  uint32_t generation = view_generation();
  const char* zone = current_zone_id();
  if (s.synced) {
    if (generation == s.last_generation) return;
    // Nothing of the old zone survives: meshes, chunks, far land, shapes.
    if (s.last_zone != zone) clear_terrain();
  }
  // Recorded before the size check below, so an area that fails it is not tried again until the
  // generation moves.
  s.synced = true;
  s.last_generation = generation;
  s.last_zone = zone;

  int32_t cx, cy, cz;
  view_centre(cx, cy, cz);
  const std::vector<uint8_t>& rows = view_rows();
  const std::vector<int16_t>& heights = view_heights();
  // Rows and columns run from -radius to radius: radius 7 gives side 15 and 225 cells.
  uint64_t side = 2 * (uint64_t)radius + 1;
  // An area whose lists do not match its radius is not written.
  if (rows.size() == side * side && heights.size() == side * side) {
    load_terrain_area(cx, cy, cz, radius, rows.data(), heights.data());
  }

  std::vector<CELL> sharp(sharp_count());
  sharp.resize(copy_sharp_cells(sharp.data(), sharp.size()));
  std::vector<int32_t> offsets;
  offsets.reserve(2 * sharp.size());
  for (const CELL& c : sharp) {
    offsets.push_back(relative(c.x, cx));
    offsets.push_back(relative(c.y, cy));
  }
  apply_sharp_cells(sharp.size(), offsets.data());

  std::vector<BLOCK> blocks(block_count());
  blocks.resize(copy_blocks(blocks.data(), blocks.size()));
  std::vector<TERRAIN_BLOCK> relative_blocks;
  relative_blocks.reserve(blocks.size());
  for (const BLOCK& b : blocks) {
    // The list is indexed by kind, so kind 5 needs six entries.
    if (s.pushed.size() <= b.kind) s.pushed.resize((size_t)b.kind + 1, false);
    if (!s.pushed[b.kind]) {
      s.pushed[b.kind] = true;
      push_block_kind(b.kind);
    }
    relative_blocks.push_back(TERRAIN_BLOCK{relative(b.x, cx), relative(b.y, cy), relative(b.z, cz), b.kind});
  }
  apply_terrain_blocks(relative_blocks.size(), relative_blocks.data());
}

}  // namespace y3d
