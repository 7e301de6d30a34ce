// Writes picture packs ("YPAK" version 3): pages of raw or zlib-compressed
// RGBA, BC7 or ASTC blocks, named pictures on them (tiled or not) and data
// files carried in pictures' colour bytes. make_pictures packs PNG pictures
// and data files from a manifest; make_demo_pictures draws the demo pack
// beside the program; the tests write small and broken packs with it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace y3d {

struct PACK_PAGE {
  uint32_t width = 0, height = 0, format = 0;  // 0 raw, 1 zlib RGBA, 2 zlib BC7, 3 zlib ASTC 4x4
  std::vector<uint8_t> data;                   // RGBA pixels, or blocks in rows
  // When set, data are written as the stored bytes just as they are, and
  // stored_size (when not 0) is what the page record claims.
  bool as_stored = false;
  uint32_t stored_size = 0;
};

constexpr uint16_t PACK_TILED = 0xFFFF;

struct PACK_ENTRY {
  std::string name;
  uint16_t page = 0, x = 0, y = 0, width = 0, height = 0, first = 0;  // x, y: tile size when tiled
};

struct PACK_SOURCE {
  std::vector<PACK_PAGE> pages;
  std::vector<PACK_ENTRY> entries;  // sorted by name on writing
  int level = 9;
};

struct PACK_BYTES {
  std::vector<uint8_t> bytes;
  std::vector<uint64_t> page_offsets;  // where each page's stored bytes begin
};

PACK_BYTES write_picture_pack(const PACK_SOURCE& source);

// One RGBA picture with its name, premultiplied already.
struct NAMED_PICTURE {
  std::string name;
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// Lays pictures onto pages of at most page_side pixels, row by row on
// shelves, in the given format (0 or 1); a picture wider or taller than a
// page becomes a tiled picture of tile_side tiles on pages of its own.
PACK_SOURCE lay_out_pictures(const std::vector<NAMED_PICTURE>& pictures, uint32_t page_side, uint32_t format,
                             uint32_t tile_side);

// The picture that carries data: a u32 length then the bytes, three a pixel
// in R, G, B, alpha 255, width pixels a row.
NAMED_PICTURE payload_picture(const std::string& name, const std::vector<uint8_t>& data, uint32_t width = 64);

// Each colour channel times alpha, rounded.
void premultiply(std::vector<uint8_t>& rgba);

// Premultiplied unless asked otherwise.
bool read_png(const std::string& path, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height,
              bool premultiplied = true);
bool write_png(const std::string& path, const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height);

// ASTC 4x4 blocks of a picture (sides multiples of 4) from Debian's astcenc,
// its 16-byte header dropped; empty when astcenc failed.
std::vector<uint8_t> astc_blocks(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height,
                                 const std::string& scratch_dir);

// A BC7 block (mode 6) of one colour; exact when every channel's lowest bit
// equals alpha's.
void bc7_solid_block(uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint8_t out[16]);

// The demo pack's pictures: figure sheets of the scripted world's peoples,
// the sample scene's lamp and character, creatures with ways, an emoji sheet.
std::vector<NAMED_PICTURE> demo_pictures();

}  // namespace y3d
