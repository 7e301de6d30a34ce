// The still decoder: real files from ImageMagick and gifsicle against
// giflib's first image composed onto the screen, and hand-made bytes for
// the refusals and the edge cases the real tools never write.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "menus/gif_decoder.h"

namespace {

using y3d::decode_gif;
using BYTES = std::vector<uint8_t>;

// Made by gif_fixtures.py at build time.
std::string fixture_dir() { return Y3D_BINARY_DIR "/tests/menus/gif_fixtures"; }

BYTES read_file(const std::string& path) {
  BYTES out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + n);
    std::fclose(f);
  }
  return out;
}

struct MEMORY {
  const BYTES* bytes;
  size_t at;
};

int read_memory(GifFileType* gif, GifByteType* into, int n) {
  MEMORY* m = static_cast<MEMORY*>(gif->UserData);
  const size_t left = m->bytes->size() - m->at;
  const size_t take = (size_t)n < left ? (size_t)n : left;
  std::memcpy(into, m->bytes->data() + m->at, take);
  m->at += take;
  return (int)take;
}

// giflib's reading of the first image, composed as a still: transparent
// black screen, the image's pixels in its table's colours where it is not
// transparent and inside the screen.
bool giflib_still(const BYTES& bytes, int& w, int& h, BYTES& pixels) {
  MEMORY m{&bytes, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&m, read_memory, &error);
  if (!gif) return false;
  bool ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0;
  if (ok) {
    w = gif->SWidth;
    h = gif->SHeight;
    pixels.assign((size_t)w * h * 4, 0);
    const SavedImage& image = gif->SavedImages[0];
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, 0, &gcb);
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; y < d.Height; y++)
      for (int x = 0; x < d.Width; x++) {
        const int i = image.RasterBits[y * d.Width + x];
        const int cx = d.Left + x, cy = d.Top + y;
        if (cx >= w || cy >= h || i == gcb.TransparentColor || !map || i >= map->ColorCount) continue;
        uint8_t* p = &pixels[((size_t)cy * w + cx) * 4];
        p[0] = map->Colors[i].Red;
        p[1] = map->Colors[i].Green;
        p[2] = map->Colors[i].Blue;
        p[3] = 255;
      }
  }
  DGifCloseFile(gif, &error);
  return ok;
}

TEST(GifDecoder, RealFilesMatchGiflibBitForBit) {
  const std::string dir = fixture_dir();
  for (const char* name : {"still_200.gif", "still_480.gif", "few_colours.gif", "interlaced.gif",
                           "interlaced_odd.gif", "transparent.gif", "animated.gif", "animated_optimised.gif",
                           "local_table.gif", "clipped.gif"}) {
    SCOPED_TRACE(name);
    const BYTES file = read_file(dir + "/" + name);
    ASSERT_GT(file.size(), 13u);
    int w = 0, h = 0, gw = 0, gh = 0;
    BYTES ours, theirs;
    ASSERT_TRUE(giflib_still(file, gw, gh, theirs));
    ASSERT_TRUE(decode_gif(file.data(), file.size(), w, h, ours));
    EXPECT_EQ(w, gw);
    EXPECT_EQ(h, gh);
    ASSERT_EQ(ours.size(), theirs.size());
    size_t differ = 0, opaque = 0;
    for (size_t i = 0; i < ours.size(); i++) differ += ours[i] != theirs[i];
    for (size_t i = 3; i < ours.size(); i += 4) opaque += ours[i] == 255;
    EXPECT_EQ(differ, 0u);
    // Not a blank canvas compared with another blank canvas.
    EXPECT_GT(opaque, ours.size() / 4 / 5);
  }
  // The clipped image covers only its part of the screen.
  const BYTES clipped = read_file(dir + "/clipped.gif");
  int w = 0, h = 0;
  BYTES px;
  ASSERT_TRUE(decode_gif(clipped.data(), clipped.size(), w, h, px));
  EXPECT_EQ(px[(119 * 256 + 255) * 4 + 3], 0) << "above the image";
  EXPECT_EQ(px[(120 * 256 + 149) * 4 + 3], 0) << "left of the image";
  EXPECT_EQ(px[(255 * 256 + 255) * 4 + 3], 255) << "the screen's last pixel";
}

// ---- Hand-made files ----

// A GIF whose image data holds only root codes, written at the widths a
// decoder reads them: each index comes out as itself.
struct GIF_MAKER {
  int screen_w = 4, screen_h = 4;
  int colours = 4;  // global table entries (a power of two, 0 for none)
  std::string extensions;
  int left = 0, top = 0, w = 4, h = 4;
  bool interlaced = false;
  int min_code = 2;
  std::vector<int> indices;  // the image's, in stream order
  bool end_code = true;

  static void u16(BYTES& out, int v) {
    out.push_back((uint8_t)(v & 255));
    out.push_back((uint8_t)(v >> 8));
  }
  static uint8_t table_bits(int n) {
    uint8_t b = 0;
    while ((2 << b) < n) b++;
    return b;
  }
  BYTES make() const {
    BYTES out = {'G', 'I', 'F', '8', '9', 'a'};
    u16(out, screen_w);
    u16(out, screen_h);
    out.push_back(colours ? (uint8_t)(0x80 | table_bits(colours)) : 0);
    out.push_back(0);
    out.push_back(0);
    // Colour i is (i * 40, 255 - i, 7).
    for (int i = 0; i < colours; i++) out.insert(out.end(), {(uint8_t)(i * 40), (uint8_t)(255 - i), 7});
    out.insert(out.end(), extensions.begin(), extensions.end());
    out.push_back(0x2C);
    u16(out, left);
    u16(out, top);
    u16(out, w);
    u16(out, h);
    out.push_back(interlaced ? 0x40 : 0);
    out.push_back((uint8_t)min_code);
    // Codes as the decoder's code size runs.
    BYTES data;
    uint64_t bits = 0;
    int have = 0, size = min_code + 1, next = (1 << min_code) + 2;
    auto put = [&](int code) {
      bits |= (uint64_t)code << have;
      have += size;
      while (have >= 8) {
        data.push_back((uint8_t)bits);
        bits >>= 8;
        have -= 8;
      }
    };
    put(1 << min_code);
    bool first = true;
    for (int i : indices) {
      put(i);
      if (!first && next < 4096) {
        next++;
        if (next == (1 << size) && size < 12) size++;
      }
      first = false;
    }
    if (end_code) put((1 << min_code) + 1);
    if (have) data.push_back((uint8_t)bits);
    for (size_t at = 0; at < data.size(); at += 255) {
      const size_t n = data.size() - at < 255 ? data.size() - at : 255;
      out.push_back((uint8_t)n);
      out.insert(out.end(), data.begin() + at, data.begin() + at + n);
    }
    out.push_back(0);
    out.push_back(0x3B);
    return out;
  }
};

std::string control(bool transparent, int index) {
  return std::string{'\x21', '\xF9', '\x04', (char)(transparent ? 1 : 0), 0, 0, (char)index, 0};
}

uint8_t alpha_at(const BYTES& px, int w, int x, int y) { return px[((size_t)y * w + x) * 4 + 3]; }

TEST(GifDecoder, Refusals) {
  GIF_MAKER good;
  good.indices = std::vector<int>(16, 1);
  const BYTES ok = good.make();
  int w, h;
  BYTES px;
  ASSERT_TRUE(decode_gif(ok.data(), ok.size(), w, h, px));

  auto with = [&](auto change) {
    GIF_MAKER m = good;
    change(m);
    return m.make();
  };
  BYTES other_version = ok;
  other_version[4] = '8';
  BYTES no_image = ok;
  no_image.resize(13 + 12);
  no_image.push_back(0x3B);
  BYTES table_cut = ok;
  table_cut.resize(13 + 5);
  BYTES extension_cut = with([](GIF_MAKER& m) { m.extensions = std::string{'\x21', '\xFE', '\x09', 'a', 'b'}; });
  extension_cut.resize(13 + 12 + 5);
  BYTES descriptor_cut = ok;
  descriptor_cut.resize(13 + 12 + 6);

  const struct {
    const char* what;
    BYTES bytes;
  } cases[] = {
      {"12 bytes", BYTES(ok.begin(), ok.begin() + 12)},
      {"GIF88a", other_version},
      {"width 0", with([](GIF_MAKER& m) { m.screen_w = 0; })},
      {"height 4097", with([](GIF_MAKER& m) { m.screen_h = 4097; })},
      {"minimum code size 1", with([](GIF_MAKER& m) { m.min_code = 1; })},
      {"minimum code size 12", with([](GIF_MAKER& m) {
         m.min_code = 12;
         m.indices.clear();
       })},
      {"image width 0", with([](GIF_MAKER& m) { m.w = 0; })},
      {"the trailer before any image", no_image},
      {"a colour table cut short", table_cut},
      {"an extension running past the end", extension_cut},
      {"an image descriptor cut short", descriptor_cut},
      {"an unknown block", with([](GIF_MAKER& m) { m.extensions = "\x01"; })},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(decode_gif(c.bytes.data(), c.bytes.size(), w, h, px)) << c.what;
  }
  EXPECT_FALSE(decode_gif(nullptr, 100, w, h, px));
  // 4096 is still a screen the decoder takes.
  const BYTES widest = with([](GIF_MAKER& m) { m.screen_w = 4096; });
  EXPECT_TRUE(decode_gif(widest.data(), widest.size(), w, h, px));
  EXPECT_EQ(px.size(), 4096u * 4 * 4);
}

TEST(GifDecoder, EdgeCases) {
  int w = 0, h = 0;
  BYTES px;

  // No colour table anywhere: every pixel stays transparent black.
  GIF_MAKER bare;
  bare.colours = 0;
  bare.indices = std::vector<int>(16, 2);
  BYTES bytes = bare.make();
  ASSERT_TRUE(decode_gif(bytes.data(), bytes.size(), w, h, px));
  EXPECT_EQ(px, BYTES(64, 0));

  // A control extension makes index 1 transparent; a later one without the
  // flag takes that back.
  GIF_MAKER seen;
  seen.indices = {1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2};
  seen.extensions = control(true, 1);
  bytes = seen.make();
  ASSERT_TRUE(decode_gif(bytes.data(), bytes.size(), w, h, px));
  EXPECT_EQ(alpha_at(px, 4, 0, 0), 0);
  EXPECT_EQ(alpha_at(px, 4, 1, 0), 255);
  EXPECT_EQ(px[4], 80);  // colour 2's red
  seen.extensions = control(true, 1) + std::string("\x21\xFE\x02hi\x00", 6) + control(false, 1);
  bytes = seen.make();
  ASSERT_TRUE(decode_gif(bytes.data(), bytes.size(), w, h, px));
  EXPECT_EQ(alpha_at(px, 4, 0, 0), 255);

  // An image of 4 x 4 at (2, 3) on a 3 x 5 screen: only (2, 3) and (2, 4).
  GIF_MAKER off;
  off.screen_w = 3;
  off.screen_h = 5;
  off.left = 2;
  off.top = 3;
  off.indices = std::vector<int>(16, 3);
  bytes = off.make();
  ASSERT_TRUE(decode_gif(bytes.data(), bytes.size(), w, h, px));
  int opaque = 0;
  for (int y = 0; y < 5; y++)
    for (int x = 0; x < 3; x++) opaque += alpha_at(px, 3, x, y) == 255;
  EXPECT_EQ(opaque, 2);
  EXPECT_EQ(alpha_at(px, 3, 2, 3), 255);
  EXPECT_EQ(alpha_at(px, 3, 2, 4), 255);

  // Interlaced 1 x 10: stream row k lands on canvas row order[k].
  GIF_MAKER lace;
  lace.screen_w = lace.w = 1;
  lace.screen_h = lace.h = 10;
  lace.colours = 16;
  lace.min_code = 4;
  lace.interlaced = true;
  for (int k = 0; k < 10; k++) lace.indices.push_back(k);
  bytes = lace.make();
  ASSERT_TRUE(decode_gif(bytes.data(), bytes.size(), w, h, px));
  const int order[10] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
  for (int k = 0; k < 10; k++) EXPECT_EQ(px[order[k] * 4], (uint8_t)(k * 40)) << "stream row " << k;

  // Data that ends after half the pixels: the lower half stays transparent.
  GIF_MAKER half;
  half.indices = std::vector<int>(8, 1);
  half.end_code = false;
  bytes = half.make();
  ASSERT_TRUE(decode_gif(bytes.data(), bytes.size(), w, h, px));
  for (int y = 0; y < 4; y++) EXPECT_EQ(alpha_at(px, 4, 3, y), y < 2 ? 255 : 0) << "row " << y;

  // Indices past the table stay transparent; a code past the table's next
  // entry ends the decoding quietly and keeps what came before.
  GIF_MAKER beyond;
  beyond.colours = 2;
  beyond.indices = {0, 3, 0, 9, 1};
  bytes = beyond.make();
  ASSERT_TRUE(decode_gif(bytes.data(), bytes.size(), w, h, px));
  EXPECT_EQ(alpha_at(px, 4, 0, 0), 255);
  EXPECT_EQ(alpha_at(px, 4, 1, 0), 0);
  EXPECT_EQ(alpha_at(px, 4, 2, 0), 255);
  EXPECT_EQ(alpha_at(px, 4, 3, 0), 0);
  EXPECT_EQ(alpha_at(px, 4, 0, 1), 0);
}

// Every prefix of a real file, and every byte of its head flipped, decodes or
// refuses without reading outside the bytes (the sanitizers watch).
TEST(GifDecoder, CutAndDamagedFilesStayInside) {
  BYTES file = read_file(fixture_dir() + "/animated_optimised.gif");
  ASSERT_GT(file.size(), 100u);
  int w, h;
  BYTES px;
  for (size_t n = 0; n <= file.size(); n += n < 900 ? 1 : 97) {
    BYTES cut(file.begin(), file.begin() + n);
    decode_gif(cut.data(), cut.size(), w, h, px);
  }
  for (size_t i = 0; i < 900 && i < file.size(); i++) {
    BYTES damaged = file;
    damaged[i] ^= 0xA5;
    if (decode_gif(damaged.data(), damaged.size(), w, h, px)) {
      EXPECT_EQ(px.size(), (size_t)w * h * 4);
    }
  }
}

}  // namespace
