#include "world/land_file.h"

// The land file is not read yet: nothing loads, no material table is set
// and every kind draws with its plain texture.
namespace y3d {

bool load_land_file(const uint8_t*, size_t) { return false; }
bool land_loaded() { return false; }
void set_terrain_materials(const uint8_t*, int32_t, const float*, const int32_t*, const float*) {}
bool kind_blends_materials(int) { return false; }
void store_block_materials(int32_t, const int32_t*, int32_t, const int32_t*) {}
void build_material_picture(const TERRAIN_GRID&, uint8_t*) {}
void add_block_materials(uint8_t*) {}

}  // namespace y3d
