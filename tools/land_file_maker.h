// Writes land files ("Y3DL" version 2): texture layers compressed with
// zlib, kind rows, material names, material tables, flat materials and
// wide pictures. make_land writes the demo land beside the program; the
// tests write small and broken files with it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace y3d {

struct LAND_KIND_ROW {
  uint8_t kind;
  uint8_t flags;  // 2 liquid, 16 glows
  uint16_t layer;
};

struct LAND_NAME {
  uint16_t layer;
  std::string name;  // at most 255 bytes
};

struct LAND_MATERIAL {
  float reach, lean, texture_layer, name_length;
};

constexpr uint16_t LAND_NONE = 0xFFFF;

struct LAND_FLAT {
  uint16_t block_layer, small_layer, wide;  // LAND_NONE for none
};

struct LAND_WIDE {
  uint16_t first_layer, across, down;  // across and down in sixteenths of a block
};

struct LAND_SOURCE {
  uint32_t layer_size = 0;
  std::vector<std::vector<uint8_t>> layers;  // layer_size^2 RGBA pixels each
  std::vector<LAND_KIND_ROW> kind_rows;
  std::vector<LAND_NAME> names;
  // By kind letter: natural + 1, paved + 1, kerb rank. Written only with
  // materials; no materials means no material tables.
  uint8_t kind_materials[256][3] = {};
  std::vector<LAND_MATERIAL> materials;
  int32_t named[6] = {-1, -1, -1, -1, -1, -1};  // water, woods, beach, sand, lane, road
  float border[4] = {0, 0, 1, 1};                // line, soft, dark, dim
  std::vector<LAND_FLAT> flat;
  std::vector<LAND_WIDE> wide;
  int level = 9;  // zlib's compression level
};

// Where each part of a written file begins, so a test can cut one short.
enum LAND_SECTION {
  SECTION_KIND_ROWS,
  SECTION_NAMES,
  SECTION_MATERIALS,
  SECTION_FLAT,
  SECTION_WIDE,
  SECTION_PIXELS,
  SECTION_END,
  SECTION_COUNT
};

struct LAND_BYTES {
  std::vector<uint8_t> bytes;  // empty when the layers could not be compressed
  size_t starts[SECTION_COUNT] = {};
};

LAND_BYTES write_land_file(const LAND_SOURCE& land);

// One colour all over.
std::vector<uint8_t> plain_layer(uint32_t size, uint8_t r, uint8_t g, uint8_t b);

// The land of the scripted world's meadow: grass and sand that blend, the
// pond's water, woods floor, a lane and a road with kerbs, and stone and
// wood blocks with flat materials (a small picture and a wide one).
LAND_SOURCE demo_land(uint32_t layer_size = 128);

}  // namespace y3d
