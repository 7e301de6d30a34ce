// The land's hot paths: inflating a 16 MiB RGBA page and the demo land's
// layers, beside zlib's uncompress on the same streams in the same run
// (goal: at least half zlib's rate), and building the material picture for a
// full 251 x 251 window of 48 kinds (goal: at most 2 ms on one core, since
// it follows every new view). The run ends with the ratios.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "land_file_maker.h"
#include "world/inflate.h"
#include "world/land_file.h"
#include "world/terrain_grid.h"

#include "ratio_reporter.h"

namespace {

using BYTES = std::vector<uint8_t>;

struct STREAM {
  BYTES data, packed;
};

STREAM pack(BYTES data) {
  STREAM s;
  uLongf size = compressBound((uLong)data.size());
  s.packed.resize(size);
  compress2(s.packed.data(), &size, data.data(), (uLong)data.size(), 9);
  s.packed.resize(size);
  s.data = std::move(data);
  return s;
}

// A 2048 x 2048 page of pictures: smooth shading, flat areas, edges and
// some noise, as sprite pages hold them.
const STREAM& page() {
  static const STREAM s = [] {
    BYTES px((size_t)2048 * 2048 * 4);
    uint32_t seed = 12345;
    for (size_t i = 0; i < px.size() / 4; i++) {
      int x = (int)(i % 2048), y = (int)(i / 2048);
      seed = seed * 1664525u + 1013904223u;
      bool inside = ((x / 64 + y / 96) % 3) != 0;
      uint8_t* p = &px[i * 4];
      p[0] = inside ? (uint8_t)(120 + 60 * std::sin(x * 0.05) + (seed >> 29)) : 0;
      p[1] = inside ? (uint8_t)(90 + 50 * std::cos(y * 0.07)) : 0;
      p[2] = inside ? (uint8_t)((x ^ y) & 0x3F) : 0;
      p[3] = inside ? 255 : 0;
    }
    return pack(std::move(px));
  }();
  return s;
}

const STREAM& land_layers() {
  static const STREAM s = [] {
    y3d::LAND_SOURCE land = y3d::demo_land();
    BYTES raw;
    for (const BYTES& layer : land.layers) raw.insert(raw.end(), layer.begin(), layer.end());
    return pack(std::move(raw));
  }();
  return s;
}

const STREAM& stream_of(int which) { return which == 0 ? page() : land_layers(); }
const char* names[] = {"16 MiB page", "land layers"};

void BM_inflate_ours(benchmark::State& state) {
  const STREAM& s = stream_of((int)state.range(0));
  BYTES out(s.data.size());
  for (auto _ : state) {
    bool ok = y3d::inflate_zlib(s.packed.data(), s.packed.size(), out.data(), out.size());
    if (!ok) state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)s.data.size());
  state.SetLabel(names[state.range(0)]);
}

void BM_inflate_zlib(benchmark::State& state) {
  const STREAM& s = stream_of((int)state.range(0));
  BYTES out(s.data.size());
  for (auto _ : state) {
    uLongf size = (uLongf)out.size();
    if (uncompress(out.data(), &size, s.packed.data(), (uLong)s.packed.size()) != Z_OK) state.SkipWithError("uncompress failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)s.data.size());
  state.SetLabel(names[state.range(0)]);
}

BENCHMARK(BM_inflate_ours)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_inflate_zlib)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// A full view window of 251 x 251 squares in patches of 48 kinds, 40 of
// them natural and 8 paved.
void BM_material_picture(benchmark::State& state) {
  using namespace y3d;
  clear_grid();
  uint8_t kinds[256 * 3] = {};
  std::vector<float> materials(48 * 4, 0.3f);
  for (int k = 0; k < 48; k++) {
    uint8_t letter = (uint8_t)('0' + k);
    if (k < 40)
      kinds[letter * 3] = (uint8_t)(k + 1);
    else
      kinds[letter * 3 + 1] = (uint8_t)(k + 1), kinds[letter * 3 + 2] = (uint8_t)(k - 39);
    materials[4 * k + 2] = (float)k;
  }
  const int32_t named[6] = {0, 1, 2, 3, 40, 41};
  const float border[4] = {0.02f, 0.05f, 0.7f, 0.9f};
  set_terrain_materials(kinds, 48, materials.data(), named, border);
  const int r = 125, n = 2 * r + 1;
  std::vector<uint8_t> letters((size_t)n * n);
  std::vector<int16_t> heights((size_t)n * n, 0);
  for (int j = 0; j < n; j++)
    for (int i = 0; i < n; i++) {
      // Patches a few squares across, with ragged edges.
      uint32_t h = (uint32_t)(i / 6) * 73856093u ^ (uint32_t)(j / 5) * 19349663u;
      letters[(size_t)j * n + i] = (uint8_t)('0' + (h + (uint32_t)((i * j) % 3 == 0)) % 48);
    }
  apply_terrain_patch(1000, -500, 0, r, letters.data(), heights.data());
  std::vector<uint8_t> pixels((size_t)MATERIAL_PICTURE_WIDTH * MATERIAL_PICTURE_HEIGHT * 4);
  for (auto _ : state) {
    build_material_picture(terrain_grid(), pixels.data());
    add_block_materials(pixels.data());
    benchmark::DoNotOptimize(pixels.data());
  }
  clear_grid();
}
BENCHMARK(BM_material_picture)->Unit(benchmark::kMicrosecond);


}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RATIO_REPORTER reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-12s %12s %12s %12s %22s\n", "stream", "bytes", "ours (ms)", "zlib (ms)", "our rate / zlib's");
  for (int i = 0; i < 2; i++) {
    std::string ours = "BM_inflate_ours/" + std::to_string(i), theirs = "BM_inflate_zlib/" + std::to_string(i);
    if (!reporter.ns.count(ours) || !reporter.ns.count(theirs)) continue;
    double a = reporter.ns[ours], b = reporter.ns[theirs];
    std::printf("%-12s %12zu %12.2f %12.2f %22.2f\n", names[i], stream_of(i).data.size(), a, b, b / a);
  }
  benchmark::Shutdown();
  return 0;
}
