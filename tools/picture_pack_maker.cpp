/*
 * Arranges named RGBA pictures on pages and turns the pages and their entries into the bytes of a
 * picture pack. Pictures come from PNG files, from data wrapped as pixels or from the demo
 * drawings; lay_out_pictures places them and yields a PACK_SOURCE, which write_picture_pack
 * serialises. Entries refer to pages by index, so pages may be appended after the layout but not
 * reordered. ASTC pages take their blocks from an external encoder run on scratch files, while
 * bc7_solid_block builds its block directly.
 */
#include "picture_pack_maker.h"

#include "demo_art.h"
#include "demo_canvas.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace y3d {
namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back((uint8_t)v);
  out.push_back((uint8_t)(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
// Low half first, which keeps the whole number little-endian.
void put64(std::vector<uint8_t>& out, uint64_t v) {
  put32(out, (uint32_t)v);
  put32(out, (uint32_t)(v >> 32));
}

std::vector<uint8_t> deflate_bytes(const std::vector<uint8_t>& data, int level) {
  // compress2 takes the buffer's room in size and leaves the length used there, hence the resize
  // afterwards.
  uLongf size = compressBound((uLong)data.size());
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, data.data(), (uLong)data.size(), level) != Z_OK) return {};
  out.resize(size);
  return out;
}

}  // namespace

PACK_BYTES write_picture_pack(const PACK_SOURCE& source) {
  std::vector<PACK_ENTRY> entries = source.entries;
  // The sort works on a copy, so the source keeps its order; entries with equal names stay in the
  // order given.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const PACK_ENTRY& a, const PACK_ENTRY& b) { return a.name < b.name; });
  std::vector<uint8_t> names;
  std::vector<uint32_t> name_at;
  for (const PACK_ENTRY& e : entries) {
    // Offsets are taken after the sort, so name_at[i] belongs to entries[i]. Each name ends in a
    // zero byte.
    name_at.push_back((uint32_t)names.size());
    names.insert(names.end(), e.name.begin(), e.name.end());
    names.push_back(0);
  }
  // A pack without entries still gets a name block of one byte.
  if (names.empty()) names.push_back(0);

  std::vector<std::vector<uint8_t>> stored;
  for (const PACK_PAGE& p : source.pages)
    stored.push_back(p.as_stored || p.format == 0 ? p.data : deflate_bytes(p.data, source.level));

  PACK_BYTES out;
  std::vector<uint8_t>& b = out.bytes;
  b = {'Y', 'P', 'A', 'K'};
  put32(b, 3);
  put32(b, (uint32_t)source.pages.size());
  put32(b, (uint32_t)entries.size());
  put32(b, (uint32_t)names.size());
  // Stored bytes begin after the 20-byte header, 24 bytes a page, 16 bytes an entry and the names:
  // with 1 page, 2 entries and 10 name bytes, at 20 + 24 + 32 + 10 = 86. A change to a record's
  // fields must change this sum too.
  uint64_t at = 20 + 24ull * source.pages.size() + 16ull * entries.size() + names.size();
  for (size_t i = 0; i < source.pages.size(); i++) {
    const PACK_PAGE& p = source.pages[i];
    put32(b, p.width);
    put32(b, p.height);
    put32(b, p.format);
    // A claimed stored_size alters only the record; the offsets still advance by the real length.
    put32(b, p.as_stored && p.stored_size ? p.stored_size : (uint32_t)stored[i].size());
    put64(b, at);
    out.page_offsets.push_back(at);
    at += stored[i].size();
  }
  for (size_t i = 0; i < entries.size(); i++) {
    const PACK_ENTRY& e = entries[i];
    put32(b, name_at[i]);
    for (uint16_t v : {e.page, e.x, e.y, e.width, e.height, e.first}) put16(b, v);
  }
  b.insert(b.end(), names.begin(), names.end());
  for (const std::vector<uint8_t>& s : stored) b.insert(b.end(), s.begin(), s.end());
  return out;
}

PACK_SOURCE lay_out_pictures(const std::vector<NAMED_PICTURE>& pictures, uint32_t page_side, uint32_t format,
                             uint32_t tile_side) {
  PACK_SOURCE pack;
  // Tallest first, so each shelf wastes little.
  std::vector<const NAMED_PICTURE*> order;
  // Pointers into pictures are sorted rather than the pictures, which saves copying pixels.
  for (const NAMED_PICTURE& p : pictures) order.push_back(&p);
  std::stable_sort(order.begin(), order.end(),
                   [](const NAMED_PICTURE* a, const NAMED_PICTURE* b) { return a->height > b->height; });
  uint32_t shelf_x = 0, shelf_y = 0, shelf_h = 0;
  int page = -1;
  auto new_page = [&] {
    PACK_PAGE p;
    p.width = p.height = page_side;
    p.format = format;
    p.data.assign((size_t)page_side * page_side * 4, 0);
    pack.pages.push_back(std::move(p));
    page = (int)pack.pages.size() - 1;
    shelf_x = shelf_y = shelf_h = 0;
  };
  auto blit = [](PACK_PAGE& to, uint32_t x, uint32_t y, const NAMED_PICTURE& from, uint32_t fx, uint32_t fy,
                 uint32_t w, uint32_t h) {
    for (uint32_t row = 0; row < h; row++)
      std::memcpy(to.data.data() + (((size_t)y + row) * to.width + x) * 4,
                  from.rgba.data() + (((size_t)fy + row) * from.width + fx) * 4, (size_t)w * 4);
  };
  std::vector<const NAMED_PICTURE*> big;
  for (const NAMED_PICTURE* p : order) {
    if (p->width > page_side || p->height > page_side) {
      big.push_back(p);
      continue;
    }
    // A picture that does not fit beside the last one opens a shelf below the current one. At
    // page_side 1024, shelf_x 1000 and width 48 end at 1048, so the picture moves down.
    if (page < 0 || shelf_x + p->width > page_side) {
      shelf_y += shelf_h;
      shelf_x = shelf_h = 0;
    }
    // This check follows the shelf change because it needs the new shelf_y; new_page sets the
    // shelf position back to 0.
    if (page < 0 || shelf_y + p->height > page_side) new_page();
    blit(pack.pages[page], shelf_x, shelf_y, *p, 0, 0, p->width, p->height);
    pack.entries.push_back({p->name, (uint16_t)page, (uint16_t)shelf_x, (uint16_t)shelf_y, (uint16_t)p->width,
                            (uint16_t)p->height, 0});
    shelf_x += p->width;
    shelf_h = std::max(shelf_h, p->height);
  }
  // Each shared page ends below its last shelf.
  std::vector<uint32_t> used(pack.pages.size(), 0);
  // Only pictures on shared pages have entries so far, so e.page is a real index here; tiled
  // entries, which hold PACK_TILED instead, must come later.
  for (const PACK_ENTRY& e : pack.entries) used[e.page] = std::max(used[e.page], (uint32_t)e.y + e.height);
  for (size_t i = 0; i < pack.pages.size(); i++) {
    // Heights round up to a multiple of 4, so 61 used rows become 64, but never pass page_side.
    // The width stays, so cutting the data's end drops whole rows.
    pack.pages[i].height = std::min(page_side, (used[i] + 3) / 4 * 4);
    pack.pages[i].data.resize((size_t)pack.pages[i].width * pack.pages[i].height * 4);
  }
  for (const NAMED_PICTURE* p : big) {
    // Both counts round up: 2500 x 1100 with tiles of 1024 gives 3 across and 2 down, the last
    // column 452 wide and the bottom row 76 high.
    uint32_t across = (p->width + tile_side - 1) / tile_side, down = (p->height + tile_side - 1) / tile_side;
    // The last field is the index of the first tile's page, so it is read before any tile is
    // pushed. The tiles then follow one another, left to right and top to bottom.
    PACK_ENTRY e{p->name, PACK_TILED, (uint16_t)tile_side, (uint16_t)tile_side, (uint16_t)p->width,
                 (uint16_t)p->height, (uint16_t)pack.pages.size()};
    for (uint32_t r = 0; r < down; r++)
      for (uint32_t c = 0; c < across; c++) {
        uint32_t w = std::min(tile_side, p->width - c * tile_side), h = std::min(tile_side, p->height - r * tile_side);
        PACK_PAGE tile;
        tile.width = w;
        tile.height = h;
        tile.format = format;
        tile.data.assign((size_t)w * h * 4, 0);
        blit(tile, 0, 0, *p, c * tile_side, r * tile_side, w, h);
        pack.pages.push_back(std::move(tile));
      }
    pack.entries.push_back(e);
  }
  return pack;
}

NAMED_PICTURE payload_picture(const std::string& name, const std::vector<uint8_t>& data, uint32_t width) {
  std::vector<uint8_t> bytes;
  put32(bytes, (uint32_t)data.size());
  bytes.insert(bytes.end(), data.begin(), data.end());
  // Rounds up to whole pixels: 5 data bytes and the 4 of the length make 9, so 3 pixels. The rest
  // of the last row is zeros, which the length tells apart from data.
  uint32_t pixels = (uint32_t)(bytes.size() + 2) / 3;
  NAMED_PICTURE p{name, width, (pixels + width - 1) / width, {}};
  p.rgba.assign((size_t)p.width * p.height * 4, 0);
  for (size_t i = 0; i < (size_t)p.width * p.height; i++) {
    for (int c = 0; c < 3; c++) p.rgba[4 * i + c] = 3 * i + c < bytes.size() ? bytes[3 * i + c] : 0;
    // Full alpha means premultiplying would leave the carried bytes unchanged.
    p.rgba[4 * i + 3] = 255;
  }
  return p;
}

void premultiply(std::vector<uint8_t>& rgba) {
  // Adding 127 rounds to the nearest: 101 at alpha 128 is 12928, plus 127 is 13055, and over 255
  // gives 51 where plain division gives 50. A second call would darken the pixels again.
  for (size_t i = 0; i + 3 < rgba.size(); i += 4)
    for (int c = 0; c < 3; c++) rgba[i + c] = (uint8_t)((rgba[i + c] * rgba[i + 3] + 127) / 255);
}

bool read_png(const std::string& path, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height,
              bool premultiplied) {
  png_image image;
  // libpng's simplified API wants the struct zeroed and its version set before the first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGBA;
  rgba.assign(PNG_IMAGE_SIZE(image), 0);
  // On failure width and height keep their old values, though rgba has already been overwritten.
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return false;
  width = image.width;
  height = image.height;
  if (premultiplied) premultiply(rgba);
  return true;
}

bool write_png(const std::string& path, const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  // The pixels are written as they stand, so premultiplied input stays premultiplied in the file.
  return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

std::vector<uint8_t> astc_blocks(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height,
                                 const std::string& scratch_dir) {
  std::string png = scratch_dir + "/astc_in.png", astc = scratch_dir + "/astc_out.astc";
  if (!write_png(png, rgba, width, height)) return {};
  std::string cmd = "astcenc -cl '" + png + "' '" + astc + "' 4x4 -medium -silent >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return {};
  std::ifstream f(astc, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::remove(png.c_str());
  std::remove(astc.c_str());
  // Expects the header plus 16 bytes a block: 8 x 8 gives 16 + 2 * 2 * 16 = 80. A side that is no
  // multiple of 4 fails here, since the encoder rounds blocks up and this division rounds down.
  if (bytes.size() != 16 + (size_t)(width / 4) * (height / 4) * 16) return {};
  return std::vector<uint8_t>(bytes.begin() + 16, bytes.end());
}

void bc7_solid_block(uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint8_t out[16]) {
  // Mode 6: both endpoints alike, every index 0.
  std::memset(out, 0, 16);
  int at = 0;
  auto put = [&](uint32_t v, int bits) {
    // Bits fill each byte from the lowest up and are ORed in, so out must be zero beforehand.
    for (int i = 0; i < bits; i++, at++) out[at >> 3] |= (uint8_t)(((v >> i) & 1) << (at & 7));
  };
  // Six zero bits and then a one select mode 6.
  put(1u << 6, 7);
  // Each endpoint keeps the top 7 bits of a channel, and the two bits written last supply the
  // lowest bit for all four. With alpha 255, red 200 is stored as 100 and read back as 201.
  for (uint8_t c : {r, g, b, a}) put(c >> 1, 7), put(c >> 1, 7);
  put(a & 1, 1);
  put(a & 1, 1);
}

// ---- The demo pack's art ----
namespace {

// Ten frames side by side: nine of the lit lamp flickering, then unlit.
NAMED_PICTURE street_lamp() {
  const int w = 16, h = 64;
  CANVAS c(10 * w, h);
  for (int f = 0; f < 10; f++) {
    int x0 = f * w;
    c.box(x0 + 7, 12, 2, 50, 0x3A3D42);
    c.box(x0 + 4, 61, 8, 3, 0x2A2C30);
    c.box(x0 + 4, 2, 8, 2, 0x2A2C30);
    // The sine keeps the factor between 0.7 and 1; frame 9 takes a fixed grey instead.
    uint32_t glow = f < 9 ? shade(0xFFD070, 0.85f + 0.15f * (float)std::sin(f * 0.7f)) : 0x606468;
    c.box(x0 + 5, 4, 6, 8, glow);
  }
  return c.named("scenery/street_lamp_tall");
}

NAMED_PICTURE beast(const std::string& name, uint32_t colour, int w, int h, int way) {
  CANVAS c(w, h);
  // Sizes are drawn for a width of 48 and scaled from there: at 96, u is 2 and the body's 16 and 8
  // become 32 and 16.
  float u = w / 48.0f;
  c.ellipse(w / 2.0f, h * 0.55f, 16 * u, 8 * u, colour);
  for (int leg = 0; leg < 4; leg++) c.box((int)((10 + leg * 8) * u), (int)(h * 0.6f), (int)(3 * u), (int)(h * 0.38f), shade(colour, 0.6f));
  // The head toward where the way points, east by default.
  static const float DX[8] = {1, 0.7f, 0, -0.7f, -1, -0.7f, 0, 0.7f};
  // way indexes DX, so it must be 0..7, in the order of WAYS in demo_pictures. North and south
  // have 0 there, which leaves the head centred.
  float hx = w / 2.0f + DX[way] * 16 * u;
  c.ellipse(hx, h * 0.38f, 6 * u, 6 * u, shade(colour, 1.2f));
  c.box((int)(hx + DX[way] * 2 * u), (int)(h * 0.34f), 2, 2, 0x101010);
  return c.named(name);
}

}  // namespace

std::vector<NAMED_PICTURE> demo_pictures() {
  std::vector<NAMED_PICTURE> out;
  add_demo_people(out);
  add_demo_props(out);
  add_demo_fight(out);
  out.push_back(street_lamp());
  static const char* WAYS[8] = {"east", "northeast", "north", "northwest", "west", "southwest", "south", "southeast"};
  out.push_back(beast("creatures2/wolf", 0x8A8A90, 48, 32, 0));
  // South, way 6, gets no picture, so the wolf has its plain name and seven with a way.
  for (int way = 0; way < 8; way++)
    if (way != 6) out.push_back(beast(std::string("creatures2/wolf_") + WAYS[way], 0x8A8A90, 48, 32, way));
  out.push_back(beast("creatures2/titan", 0x7A5A3A, 96, 64, 0));
  out.push_back(beast("creatures2/warden", 0x5A7A6A, 48, 48, 0));
  out.push_back(demo_emoji_sheet(DEMO_EMOJI_FONT));
  return out;
}

}  // namespace y3d
