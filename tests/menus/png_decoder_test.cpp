// The PNG decoder beside libpng on files written by our own small writer
// (every colour type and depth, every filter, transparency, split and
// skipped chunks) and by ImageMagick: the same RGBA for every file it
// accepts, and the refusals: interlaced, over 1024, a bad filter byte, a
// chunk past the end, a palette image without its palette, and more.
#include <png.h>
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

#include "menus/png_decoder.h"

namespace {

using y3d::decode_png;
using BYTES = std::vector<uint8_t>;

// Made by png_fixtures.py at build time.
std::string fixture_dir() { return Y3D_BINARY_DIR "/tests/menus/png_fixtures"; }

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

std::vector<std::string> fixtures(const char* prefix) {
  std::vector<std::string> out;
  if (DIR* d = opendir(fixture_dir().c_str())) {
    while (dirent* e = readdir(d))
      if (std::strncmp(e->d_name, prefix, std::strlen(prefix)) == 0) out.push_back(e->d_name);
    closedir(d);
  }
  return out;
}

struct MEMORY {
  const BYTES* bytes;
  size_t at;
};

void read_memory(png_structp png, png_bytep into, png_size_t n) {
  MEMORY* m = static_cast<MEMORY*>(png_get_io_ptr(png));
  if (n > m->bytes->size() - m->at) png_error(png, "past the end");
  std::memcpy(into, m->bytes->data() + m->at, n);
  m->at += n;
}

// libpng's reading as 8-bit RGBA: palettes and low depths expanded, tRNS
// as alpha, 16-bit samples cut to their high byte, grey copied to RGB.
bool libpng_rgba(const BYTES& bytes, int& w, int& h, BYTES& pixels) {
  MEMORY m{&bytes, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &m, read_memory);
  png_read_info(png, info);
  w = (int)png_get_image_width(png, info);
  h = (int)png_get_image_height(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != (size_t)w * 4) png_error(png, "not RGBA");
  pixels.assign((size_t)w * h * 4, 0);
  std::vector<png_bytep> rows((size_t)h);
  for (int y = 0; y < h; y++) rows[(size_t)y] = pixels.data() + (size_t)y * w * 4;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

TEST(PngDecoder, DecodesLikeLibpng) {
  const std::vector<std::string> names = fixtures("ok_");
  ASSERT_GE(names.size(), 40u) << "the fixtures were not made";
  for (const std::string& name : names) {
    const BYTES bytes = read_file(fixture_dir() + "/" + name);
    int w = 0, h = 0, rw = 0, rh = 0;
    BYTES ours, theirs;
    ASSERT_TRUE(libpng_rgba(bytes, rw, rh, theirs)) << name;
    ASSERT_TRUE(decode_png(bytes.data(), bytes.size(), w, h, ours)) << name;
    EXPECT_EQ(w, rw) << name;
    EXPECT_EQ(h, rh) << name;
    ASSERT_EQ(ours.size(), theirs.size()) << name;
    size_t first = 0;
    while (first < ours.size() && ours[first] == theirs[first]) first++;
    EXPECT_EQ(first, ours.size()) << name << ": first difference at byte " << first;
  }
}

TEST(PngDecoder, RefusesWhatItDoesNotRead) {
  const std::vector<std::string> names = fixtures("bad_");
  ASSERT_GE(names.size(), 13u);
  for (const std::string& name : names) {
    const BYTES bytes = read_file(fixture_dir() + "/" + name);
    ASSERT_FALSE(bytes.empty()) << name;
    int w = 0, h = 0;
    BYTES pixels;
    EXPECT_FALSE(decode_png(bytes.data(), bytes.size(), w, h, pixels)) << name;
    // Every cut of a refused file is refused as well, inside its bytes.
    for (size_t n = 0; n < bytes.size(); n += 1 + n / 8)
      EXPECT_FALSE(decode_png(bytes.data(), n, w, h, pixels)) << name << " cut at " << n;
  }
  int w = 0, h = 0;
  BYTES pixels;
  EXPECT_FALSE(decode_png(nullptr, 0, w, h, pixels));
}

TEST(PngDecoder, OwnRulesAndCutsOfGoodFiles) {
  int w = 0, h = 0;
  BYTES px;
  const BYTES past = read_file(fixture_dir() + "/own_palette_past.png");
  ASSERT_TRUE(decode_png(past.data(), past.size(), w, h, px));
  EXPECT_EQ(px, (BYTES{10, 20, 30, 255, 40, 50, 60, 255, 0, 0, 0, 255, 0, 0, 0, 255}))
      << "an index past the palette is black and opaque";

  // 2-bit grey: 0, 1, 2, 3 map to 0, 85, 170, 255.
  const BYTES grey = read_file(fixture_dir() + "/ok_type0_depth2.png");
  ASSERT_TRUE(decode_png(grey.data(), grey.size(), w, h, px));
  for (size_t i = 0; i < px.size(); i += 4) EXPECT_EQ(px[i] % 85, 0) << i;

  // A good file cut anywhere before its IEND still never reads past the cut.
  const BYTES good = read_file(fixture_dir() + "/ok_split_idat.png");
  for (size_t n = 0; n + 12 < good.size(); n += 7) EXPECT_FALSE(decode_png(good.data(), n, w, h, px)) << n;
}

}  // namespace
