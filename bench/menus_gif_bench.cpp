// The picker's still decoder beside giflib on the same 200 x 200 and
// 480 x 480 stills (made with ImageMagick at start), each read whole and
// composed onto its screen as RGBA. Goal: no slower than giflib; the run
// ends with the ratios.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "menus/gif_decoder.h"

#include "ratio_reporter.h"

namespace {

using BYTES = std::vector<uint8_t>;
const char* const names[2] = {"still_200", "still_480"};

// Both stills are made and read on the first call, then kept in the static array, so the fixture
// script and disk reads are not repeated for later runs. The first file being non-empty marks the
// pair as loaded.
const BYTES& still(int i) {
  static BYTES files[2];
  if (files[0].empty()) {
    // A writable array, because mkdtemp replaces the X's in place.
    char tmpl[] = "/tmp/y3d-gif-bench-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string cmd = "/usr/bin/python3 " Y3D_SOURCE_DIR "/tests/menus/gif_fixtures.py " + dir;
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "yorvane3d: the GIF fixtures could not be made\n");
    for (int k = 0; k < 2; k++)
      if (FILE* f = std::fopen((dir + "/" + names[k] + ".gif").c_str(), "rb")) {
        uint8_t chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) files[k].insert(files[k].end(), chunk, chunk + n);
        std::fclose(f);
      }
    std::system(("rm -rf " + dir).c_str());
  }
  return files[i];
}

// A read cursor over bytes it does not own; the vector must outlive the decoder reading through
// it.
struct MEMORY {
  const BYTES* bytes;
  size_t at;
};

// giflib's input callback. It copies at most what is left, so `at` never passes the end and the
// subtraction cannot wrap; at the end it returns 0, which giflib sees as a short read.
int read_memory(GifFileType* gif, GifByteType* into, int n) {
  MEMORY* m = static_cast<MEMORY*>(gif->UserData);
  const size_t take = std::min((size_t)n, m->bytes->size() - m->at);
  std::memcpy(into, m->bytes->data() + m->at, take);
  m->at += take;
  return (int)take;
}

void BM_gif_ours(benchmark::State& state) {
  const BYTES& file = still((int)state.range(0));
  int w = 0, h = 0;
  BYTES pixels;
  for (auto _ : state) {
    if (!y3d::decode_gif(file.data(), file.size(), w, h, pixels)) state.SkipWithError("refused");
    benchmark::DoNotOptimize(pixels.data());
  }
  // Items are screen pixels, counted as in the giflib run, so the two rates compare directly.
  state.SetItemsProcessed((int64_t)state.iterations() * w * h);
}

void BM_gif_giflib(benchmark::State& state) {
  const BYTES& file = still((int)state.range(0));
  BYTES pixels;
  int64_t area = 0;
  for (auto _ : state) {
    MEMORY m{&file, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&m, read_memory, &error);
    if (!gif || DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
      state.SkipWithError("giflib refused");
      break;
    }
    const SavedImage& image = gif->SavedImages[0];
    // An image's own colour table takes precedence over the screen's.
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    GraphicsControlBlock gcb{};
    // Set beforehand because a still without a graphics control extension leaves gcb unfilled, and
    // a zero here would make colour index 0 transparent.
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, 0, &gcb);
    const int w = gif->SWidth, h = gif->SHeight;
    const GifImageDesc& d = image.ImageDesc;
    // Pixels the image does not cover, or marks transparent, stay at RGBA zero.
    pixels.assign((size_t)w * h * 4, 0);
    // The loops clip the image at the screen's bottom and right edges.
    for (int y = 0; y < d.Height && d.Top + y < h; y++)
      for (int x = 0; x < d.Width && d.Left + x < w; x++) {
        const int i = image.RasterBits[y * d.Width + x];
        if (i == gcb.TransparentColor || !map || i >= map->ColorCount) continue;
        // With w = 200, no offset, x = 3 and y = 2, this is byte (400 + 3) * 4 = 1612.
        uint8_t* p = &pixels[((size_t)(d.Top + y) * w + d.Left + x) * 4];
        p[0] = map->Colors[i].Red;
        p[1] = map->Colors[i].Green;
        p[2] = map->Colors[i].Blue;
        p[3] = 255;
      }
    area = (int64_t)w * h;
    DGifCloseFile(gif, &error);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed((int64_t)state.iterations() * area);
}

BENCHMARK(BM_gif_ours)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_gif_giflib)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RATIO_REPORTER reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-12s %12s %14s %22s\n", "still", "ours (us)", "giflib (us)", "giflib's time / ours");
  for (int i = 0; i < 2; i++) {
    const std::string ours = "BM_gif_ours/" + std::to_string(i), theirs = "BM_gif_giflib/" + std::to_string(i);
    // Without both times, as when a filter leaves one benchmark out, there is no ratio to print.
    if (!reporter.ns.count(ours) || !reporter.ns.count(theirs)) continue;
    const double a = reporter.ns[ours], b = reporter.ns[theirs];
    // Times of 50000 and 100000 ns print as 50.0, 100.0 and 2.00; above 1 means ours is faster.
    std::printf("%-12s %12.1f %14.1f %22.2f\n", names[i], a / 1000, b / 1000, b / a);
  }
  benchmark::Shutdown();
  return 0;
}
