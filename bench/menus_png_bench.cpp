// The avatar's PNG decoder beside libpng on the same 256 x 256 and
// 1024 x 1024 RGBA pictures (Paeth-filtered rows, zlib level 6, made at
// start by the tests' fixture writer), each read whole into 8-bit RGBA.
// Goals: at most 1.5 times libpng's time, and the 1024 x 1024 picture
// under 20 ms on one core; the run ends with the ratios.
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "menus/png_decoder.h"

#include "ratio_reporter.h"

namespace {

using BYTES = std::vector<uint8_t>;
// Times two PNG decoders on the same in-memory files and prints how they compare. The index 0 or 1
// ties the parts together: it is the benchmark argument, the file that picture() returns and the
// name in the final table. picture() makes both files on its first call, ahead of the timed loops.
// The reporter gathers times under benchmark names, which main rebuilds as strings to look them up
// after the run.
const char* const names[2] = {"ok_bench_256", "ok_bench_1024"};

const BYTES& picture(int i) {
  static BYTES files[2];
  // An empty first file means nothing is loaded yet; once it holds bytes, later calls skip the
  // script.
  if (files[0].empty()) {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char tmpl[] = "/tmp/y3d-png-bench-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string cmd = "/usr/bin/python3 " Y3D_SOURCE_DIR "/tests/menus/png_fixtures.py " + dir;
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "yorvane3d: the PNG fixtures could not be made\n");
    for (int k = 0; k < 2; k++)
      if (FILE* f = std::fopen((dir + "/" + names[k] + ".png").c_str(), "rb")) {
        uint8_t chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) files[k].insert(files[k].end(), chunk, chunk + n);
        std::fclose(f);
      }
    std::system(("rm -rf " + dir).c_str());
  }
  return files[i];
}

struct MEMORY {
  const BYTES* bytes;
  size_t at;
};

void read_memory(png_structp png, png_bytep into, png_size_t n) {
  MEMORY* m = static_cast<MEMORY*>(png_get_io_ptr(png));
  // at never passes the size, so the subtraction cannot wrap. png_error does not return: it jumps
  // to the setjmp in libpng_rgba, and the copy below is skipped.
  if (n > m->bytes->size() - m->at) png_error(png, "past the end");
  std::memcpy(into, m->bytes->data() + m->at, n);
  m->at += n;
}

bool libpng_rgba(const BYTES& bytes, BYTES& pixels) {
  MEMORY m{&bytes, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &m, read_memory);
  png_read_info(png, info);
  const size_t w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  // These four settings bring palette, grey, 16-bit and alpha-less pictures to four 8-bit
  // channels, which the buffer size and row stride below rely on. The filler adds opaque alpha
  // only where there is none.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  pixels.resize(w * h * 4);
  std::vector<png_bytep> rows(h);
  // Rows point into pixels, so it must not be resized until the read ends. At width 256, row 1
  // starts at byte 1024.
  for (size_t y = 0; y < h; y++) rows[y] = pixels.data() + y * w * 4;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

void BM_png_ours(benchmark::State& state) {
  const BYTES& file = picture((int)state.range(0));
  int w = 0, h = 0;
  BYTES pixels;
  for (auto _ : state) {
    if (!y3d::decode_png(file.data(), file.size(), w, h, pixels)) state.SkipWithError("refused");
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed((int64_t)state.iterations() * w * h);
}

void BM_png_libpng(benchmark::State& state) {
  const BYTES& file = picture((int)state.range(0));
  // Kept across iterations, so after the first one the resize finds its storage already there.
  BYTES pixels;
  for (auto _ : state) {
    if (!libpng_rgba(file, pixels)) state.SkipWithError("libpng refused");
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)(pixels.size() / 4));
}

// An empty list gives 0, since its end iterator must not be dereferenced.
double least(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

// The least of a few repetitions: the run other work on a shared machine disturbed least.
BENCHMARK(BM_png_ours)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", least);
BENCHMARK(BM_png_libpng)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", least);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RATIO_REPORTER reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-14s %10s %12s %20s %8s\n", "picture", "ours (ms)", "libpng (ms)", "ours / libpng (<=1.5)",
              "goal");
  for (int i = 0; i < 2; i++) {
    // Must match the registrations above: the argument, then the repetition count, as in
    // "BM_png_ours/0/repeats:5". Changing Repetitions there means changing it here.
    const std::string arg = "/" + std::to_string(i) + "/repeats:5";
    const std::string ours = "BM_png_ours" + arg, theirs = "BM_png_libpng" + arg;
    // A benchmark left out by a filter has no time, so its row is skipped.
    if (!reporter.ns.count(ours) || !reporter.ns.count(theirs)) continue;
    // Times come in the benchmarks' own unit, milliseconds.
    const double a = reporter.ns[ours], b = reporter.ns[theirs];
    // The 20 ms limit binds only the larger picture: there 21 ms against 15 ms has a ratio of 1.4
    // yet misses.
    const bool met = a / b <= 1.5 && (i == 0 || a < 20);
    std::printf("%-14s %10.2f %12.2f %20.2f %8s\n", names[i], a, b, a / b, met ? "met" : "MISSED");
  }
  benchmark::Shutdown();
  return 0;
}
