// The picture pack's hot paths: decoding a 2048 x 2048 ASTC 4x4 page on
// the CPU beside libastcenc's decompressor on one thread, same blocks, same
// run (goal: at least as fast), looking a known name up among 100,000
// (goal: at most 0.2 us, no allocation), and the frames of a pack of 4,096
// pages of 8192 x 8192 (goal: no frame's own unpacking past a few ms, and
// the pages within the pack's total). The run ends with the ratio.
#include <astcenc.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "picture_pack_maker.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "world/astc_decode.h"
#include "world/picture_pack.h"

#include "../tests/world/huge_pages.h"
#include "ratio_reporter.h"

namespace {

constexpr unsigned SIDE = 2048;

// Blocks of a page of smooth shading, flat areas, edges and noise, made
// once with libastcenc's fastest preset.
const std::vector<uint8_t>& page_blocks() {
  static std::vector<uint8_t> blocks;
  if (!blocks.empty()) return blocks;
  std::vector<uint8_t> rgba((size_t)SIDE * SIDE * 4);
  uint32_t seed = 1;
  for (unsigned y = 0; y < SIDE; y++)
    for (unsigned x = 0; x < SIDE; x++) {
      seed = seed * 1664525 + 1013904223;
      uint8_t* p = rgba.data() + ((size_t)y * SIDE + x) * 4;
      unsigned tile = (x / 64 + y / 64) % 4;
      p[0] = (uint8_t)(tile == 0 ? x / 8 : tile == 1 ? 200 : (seed >> 24));
      p[1] = (uint8_t)(128 + 100 * std::sin(x * 0.05 + y * 0.02));
      p[2] = (uint8_t)(tile == 3 ? ((x ^ y) & 32 ? 240 : 20) : y / 8);
      p[3] = (uint8_t)(tile == 2 ? 255 - (x % 64) * 3 : 255);
    }
  astcenc_config config;
  astcenc_context* context = nullptr;
  if (astcenc_config_init(ASTCENC_PRF_LDR, 4, 4, 1, ASTCENC_PRE_FASTEST, 0, &config) != ASTCENC_SUCCESS ||
      astcenc_context_alloc(&config, 1, &context) != ASTCENC_SUCCESS)
    return blocks;
  void* slices[1] = {rgba.data()};
  astcenc_image image{SIDE, SIDE, 1, ASTCENC_TYPE_U8, slices};
  astcenc_swizzle swizzle{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
  blocks.resize((size_t)(SIDE / 4) * (SIDE / 4) * 16);
  if (astcenc_compress_image(context, &image, &swizzle, blocks.data(), blocks.size(), 0) != ASTCENC_SUCCESS)
    blocks.clear();
  astcenc_context_free(context);
  return blocks;
}

void BM_astc_ours(benchmark::State& state) {
  const std::vector<uint8_t>& blocks = page_blocks();
  if (blocks.empty()) return state.SkipWithError("no blocks");
  std::vector<uint8_t> rgba((size_t)SIDE * SIDE * 4);
  uint8_t texels[64];
  for (auto _ : state) {
    for (unsigned by = 0; by < SIDE / 4; by++)
      for (unsigned bx = 0; bx < SIDE / 4; bx++) {
        y3d::decode_astc_block(blocks.data() + ((size_t)by * (SIDE / 4) + bx) * 16, texels);
        for (int row = 0; row < 4; row++)
          std::memcpy(rgba.data() + (((size_t)by * 4 + row) * SIDE + bx * 4) * 4, texels + row * 16, 16);
      }
    benchmark::DoNotOptimize(rgba.data());
  }
  state.counters["Mtexels/s"] =
      benchmark::Counter((double)SIDE * SIDE * (double)state.iterations() / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_astc_ours)->Unit(benchmark::kMillisecond);

void BM_astc_astcenc(benchmark::State& state) {
  const std::vector<uint8_t>& blocks = page_blocks();
  astcenc_config config;
  astcenc_context* context = nullptr;
  if (blocks.empty() ||
      astcenc_config_init(ASTCENC_PRF_LDR, 4, 4, 1, ASTCENC_PRE_FASTEST, ASTCENC_FLG_DECOMPRESS_ONLY, &config) !=
          ASTCENC_SUCCESS ||
      astcenc_context_alloc(&config, 1, &context) != ASTCENC_SUCCESS)
    return state.SkipWithError("no astcenc context");
  std::vector<uint8_t> rgba((size_t)SIDE * SIDE * 4);
  void* slices[1] = {rgba.data()};
  astcenc_image image{SIDE, SIDE, 1, ASTCENC_TYPE_U8, slices};
  astcenc_swizzle swizzle{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
  for (auto _ : state) {
    astcenc_decompress_image(context, blocks.data(), blocks.size(), &image, &swizzle, 0);
    astcenc_decompress_reset(context);
    benchmark::DoNotOptimize(rgba.data());
  }
  astcenc_context_free(context);
  state.counters["Mtexels/s"] =
      benchmark::Counter((double)SIDE * SIDE * (double)state.iterations() / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_astc_astcenc)->Unit(benchmark::kMillisecond);

struct MEMORY {
  std::vector<uint8_t> bytes;
};
bool read_memory(void* a, uint64_t offset, uint8_t* to, uint32_t length) {
  auto* m = static_cast<MEMORY*>(a);
  if (offset > m->bytes.size() || length > m->bytes.size() - offset) return false;
  std::memcpy(to, m->bytes.data() + offset, length);
  return true;
}

// 100,000 pictures of one pixel on one page, named like the pack's paths,
// looked up in turn from a working set of the given size: one name (a
// frame's usual case), a thousand, or all of them in scattered order.
void BM_find_picture(benchmark::State& state) {
  using namespace y3d;
  PACK_SOURCE source;
  PACK_PAGE page;
  page.width = page.height = 4;
  page.format = 0;
  page.data.assign(64, 255);
  source.pages.push_back(page);
  std::vector<std::string> names;
  for (int i = 0; i < 100000; i++) {
    names.push_back("creatures2/beast_" + std::to_string(i * 7919 % 100000) + "_east");
    source.entries.push_back({names.back(), 0, 1, 1, 1, 1, 0});
  }
  static MEMORY memory;
  memory.bytes = write_picture_pack(source).bytes;
  recording().keep_vertices = false;
  use_renderer_tables(&recording_renderer_ops, nullptr);
  start_renderer();
  if (!open_picture_pack(read_memory, &memory)) return state.SkipWithError("pack did not open");
  PICTURE_REF ref;
  size_t i = 0;
  size_t set = (size_t)state.range(0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(find_picture(names[i].c_str(), &ref));
    i = i + 1 == set ? 0 : i + 1;
  }
  close_picture_pack();
  stop_renderer();
  use_renderer_tables(nullptr, nullptr);
}
BENCHMARK(BM_find_picture)->Arg(1)->Arg(1000)->Arg(100000)->Unit(benchmark::kNanosecond);

// The round's pack: 4,096 pages of 8192 x 8192, every page record pointing
// at one stream of 256 MiB of zeros (some 260 KB), a picture on each, and
// every picture looked up each frame, as entering a place full of them
// would, until the pack has settled. Counters: the longest frame's look-ups,
// the longest tick (which hands a page unpacked apart to the back end, a
// frame's share of rows at a time: here the recording one, whose copy of
// each band stands for a card's upload), the frames it took, what the
// frame's thread unpacked itself, and what the pages let in unpack to.
void BM_many_large_pages(benchmark::State& state) {
  using namespace y3d;
  constexpr uint32_t PAGES = 4096;
  static MEMORY memory;
  if (memory.bytes.empty()) {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < PAGES; i++) {
      char name[8];
      std::snprintf(name, sizeof name, "p%04u", i);
      names.push_back(name);
    }
    memory.bytes = test::many_huge_pages(names);
  }
  recording().keep_vertices = false;
  use_renderer_tables(&recording_renderer_ops, nullptr);
  start_renderer();
  auto ms_since = [](std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  double longest_lookups = 0, longest_tick = 0;
  int frames = 0;
  PICTURE_PACK_WORK work{};
  for (auto _ : state) {
    if (!open_picture_pack(read_memory, &memory)) return state.SkipWithError("pack did not open");
    longest_lookups = longest_tick = 0;
    frames = 0;
    for (int quiet = 0; quiet < 3 && frames < 100000; frames++) {
      auto start = std::chrono::steady_clock::now();
      picture_pack_frame();
      longest_tick = std::max(longest_tick, ms_since(start));
      start = std::chrono::steady_clock::now();
      PICTURE_REF ref;
      char name[8];
      for (uint32_t i = 0; i < PAGES; i++) {
        std::snprintf(name, sizeof name, "p%04u", i);
        find_picture(name, &ref);
      }
      longest_lookups = std::max(longest_lookups, ms_since(start));
      quiet = picture_pack_work().waiting == 0 ? quiet + 1 : 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    work = picture_pack_work();
    close_picture_pack();
  }
  stop_renderer();
  use_renderer_tables(nullptr, nullptr);
  state.counters["longest_lookups_ms"] = longest_lookups;
  state.counters["longest_tick_ms"] = longest_tick;
  state.counters["frames"] = frames;
  state.counters["unpacked_here_MiB"] = (double)(work.unpacked_here >> 20);
  state.counters["unpacked_MiB"] = (double)(work.admitted >> 20);
}
BENCHMARK(BM_many_large_pages)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RATIO_REPORTER reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (reporter.ns.count("BM_astc_ours") && reporter.ns.count("BM_astc_astcenc"))
    std::printf("\nASTC 2048 x 2048 page: ours %.2f ms, libastcenc %.2f ms, our speed / libastcenc's %.2f\n",
                reporter.ns["BM_astc_ours"], reporter.ns["BM_astc_astcenc"],
                reporter.ns["BM_astc_astcenc"] / reporter.ns["BM_astc_ours"]);
  benchmark::Shutdown();
  return 0;
}
