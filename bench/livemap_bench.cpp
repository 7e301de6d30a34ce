// The live map's one-off costs. Goals: reading a 30-zone world description
// of about 5 MB costs no more than parsing its JSON (both measured here, the
// ratio printed at the end); the pictures of a 1000 x 1000-cell zone with
// heights take at most 30 ms and hand the renderer at most 64 MB of pixels;
// a live reply naming 100,000 creatures costs the main thread under 1 ms,
// however long the reader takes over it.
#include <benchmark/benchmark.h>
#include "brief.h"

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "base/json.h"
#include "livemap/reply_reader.h"
#include "livemap/world_map.h"
#include "livemap/zone_pictures.h"
#include "render/recording_ops.h"
#include "render/renderer.h"

namespace {

using namespace y3d;

// Deterministic terrain: an island of rolling hills with a ridge, a lake and
// ledges, the way a world draws its larger zones.
float terrain(int x, int y, int size) {
  float cx = (float)x / (float)size - 0.5f, cy = (float)y / (float)size - 0.5f;
  float island = 1.0f - std::sqrt(cx * cx + cy * cy) * 2.2f;
  float hills = 0.25f * std::sin((float)x * 0.031f) * std::cos((float)y * 0.027f) +
                0.12f * std::sin((float)(x + 2 * y) * 0.013f);
  float ridge = 0.5f * std::exp(-std::pow((cx - cy * 0.5f) * 9.0f, 2.0f)) * (island > 0 ? 1.0f : 0.0f);
  return island + hills + ridge;
}

// A zone of size × size cells as the world would describe it.
std::string zone_json(const std::string& id, int size, bool blocks) {
  std::string rows, heights;
  for (int y = 0; y < size; y++) {
    std::string row, hts;
    for (int x = 0; x < size; x++) {
      float t = terrain(x, y, size);
      float lake = std::hypot((float)x - size * 0.62f, (float)y - size * 0.4f);
      int digit = t <= 0 ? 0 : std::min(89, (int)(t * 60));
      const char* cell = t <= 0 ? "o" : lake < size * 0.06f ? "o" : digit > 60 ? "s" : digit > 40 ? "f" : digit < 4 ? "d" : "g";
      if (digit > 20 && (x * 7 + y * 13) % 97 == 0) cell = "\xC5\xBE";  // a ledge
      row += cell;
      hts += HEIGHT_DIGITS[digit];
    }
    rows += (y ? ",\"" : "\"") + row + "\"";
    heights += (y ? ",\"" : "\"") + hts + "\"";
  }
  std::string text = "{\"id\":\"" + id + "\",\"name\":\"" + id + "\",\"w\":" + std::to_string(size * 2) + ",\"h\":" +
                     std::to_string(size * 2) + ",\"step\":2,\"levels\":[\"Ground\"],\"rows\":[[" + rows +
                     "]],\"hts\":[" + heights + "],\"hz\":0,\"hs\":1,\"places\":[";
  for (int p = 0; p < 40; p++)
    text += (p ? "," : "") + std::string("{\"name\":\"") + (p % 5 ? "Stall " : "Town ") + std::to_string(p) +
            "\",\"x\":" + std::to_string(p * 7 % size) + ",\"y\":" + std::to_string(p * 13 % size) + "}";
  text += "]";
  if (blocks) {
    text += ",\"blocks\":{\"mats\":[\"stone\",\"wood\",\"thatch\"],\"tiles\":[";
    for (int t = 0; t < 12; t++) {
      text += (t ? "," : "") + std::string("{\"x\":") + std::to_string(t * 64) + ",\"y\":0,\"w\":64,\"h\":64," +
              "\"u\":[[1,0,0],[2,1,0],[3,2,1]],\"c\":[";
      for (int r = 0; r < 64; r++) text += (r ? "," : "") + std::string("40,0,12,1,8,2,4,3");
      text += "]}";
    }
    text += "]}";
  }
  return text + "}";
}

const std::string& description() {
  static std::string text;
  if (text.empty()) {
    text = "{\"zones\":[";
    for (int z = 0; z < 30; z++) text += (z ? "," : "") + zone_json("zone_" + std::to_string(z), 210 + z * 4, true);
    text += "],\"world\":{\"name\":\"Bench\",\"w\":9000,\"h\":9000,\"places\":[";
    for (int z = 0; z < 30; z++)
      text += (z ? "," : "") + std::string("{\"id\":\"zone_") + std::to_string(z) + "\",\"x\":" +
              std::to_string(z % 6 * 700) + ",\"y\":" + std::to_string(z / 6 * 700) + ",\"z\":0}";
    text += "]}}";
  }
  return text;
}

// Both on the same text in the same run: parsing the JSON, then reading the
// parsed value into the description. The ratio is of the fastest of each,
// which a loaded machine disturbs least.
void BM_DescriptionReadAgainstParse(benchmark::State& state) {
  const std::string& text = description();
  double parse = 0, read = 0, fastest_parse = 1e30, fastest_read = 1e30;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    json::VALUE v;
    if (!json::parse(text.data(), text.size(), v)) state.SkipWithError("the description does not parse");
    auto t1 = std::chrono::steady_clock::now();
    read_world_map(v);
    auto t2 = std::chrono::steady_clock::now();
    double p = std::chrono::duration<double, std::milli>(t1 - t0).count();
    double r = std::chrono::duration<double, std::milli>(t2 - t1).count();
    parse += p, read += r;
    fastest_parse = std::min(fastest_parse, p), fastest_read = std::min(fastest_read, r);
    state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
  }
  if (world_map().zones.size() != 30) state.SkipWithError("not 30 zones");
  double n = (double)state.iterations();
  state.counters["MB"] = (double)text.size() / 1048576.0;
  state.counters["parse_ms"] = parse / n;
  state.counters["read_ms"] = read / n;
  state.counters["read_per_parse"] = fastest_read / fastest_parse;  // goal: at most 1
}
BENCHMARK(BM_DescriptionReadAgainstParse)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench_iterations(30));

// A back end that only counts what it is handed: its own upload is not the
// live map's cost (the recording back end would add two copies of its own).
struct HANDED {
  double bytes = 0;
  int pictures = 0;
  std::map<PICTURE_ID, double> sizes;
  PICTURE_ID next = 0;
} handed;

PICTURE_ID take_picture(int w, int h, const uint8_t* rgba) {
  size_t n = (size_t)w * (size_t)h * 4;
  benchmark::DoNotOptimize(rgba[n - 1]);
  handed.bytes += (double)n;
  handed.pictures++;
  handed.sizes[handed.next] = (double)n;
  return handed.next++;
}
void drop_picture(PICTURE_ID id) {
  auto found = handed.sizes.find(id);
  if (found == handed.sizes.end()) return;
  handed.bytes -= found->second;
  handed.pictures--;
  handed.sizes.erase(found);
}

// Every picture of one fresh 1000 x 1000 zone, its derived heights included.
void BM_ZonePictures1000(benchmark::State& state) {
  std::string text = "{\"zones\":[" + zone_json("large", 1000, false) + "]}";
  json::VALUE v;
  if (!json::parse(text.data(), text.size(), v)) state.SkipWithError("the zone does not parse");
  read_world_map(v);
  static RENDERER_OPS uploads = recording_renderer_ops;
  uploads.name = "Uploads";
  uploads.create_picture = take_picture;
  uploads.free_picture = drop_picture;
  use_renderer_tables(&uploads, nullptr);
  start_renderer();
  recording().keep_vertices = false;
  double bytes = 0, pictures = 0, fastest = 1e30;
  MAP_ZONE zone;  // a fresh copy each time, made and unmade outside the clock
  for (auto _ : state) {
    state.PauseTiming();
    forget_all_zone_pictures();
    zone = world_map().zones[0];
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    const ZONE_PICTURES& p = zone_pictures(zone);
    fastest = std::min(fastest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    benchmark::DoNotOptimize(p.top);
    bytes = handed.bytes, pictures = handed.pictures;
  }
  state.counters["fastest_ms"] = fastest;  // goal: at most 30
  state.counters["pixel_MB"] = bytes / (1 << 20);  // goal: at most 64
  state.counters["pictures"] = pictures;
  forget_all_zone_pictures();
  stop_renderer();
  use_renderer_tables(nullptr, nullptr);
}
BENCHMARK(BM_ZonePictures1000)->Unit(benchmark::kMillisecond)->Iterations(bench_iterations(20));

// A live reply of 100,000 creatures through the reader, as the fetch cycle
// takes it: the main thread's part (handing the body over, taking what was
// read and swapping it in) is the time measured; the reader's beside it.
void BM_LiveReply100000(benchmark::State& state) {
  std::string text = "{\"players\":[],\"creatures\":[";
  for (int i = 0; i < 100000; i++)
    text += (i ? ",{" : "{") + std::string("\"zone\":\"meadow\",\"z\":0,\"x\":") + std::to_string(30 + i % 50) +
            ",\"y\":" + std::to_string(i / 50 % 50) + ",\"name\":\"Wolf " + std::to_string(i) +
            "\",\"id\":\"wolf\",\"way\":\"e\",\"level\":4,\"hp\":\"18/18\"}";
  text += "],\"online\":1}";
  LIVE_STATE kept;
  double main_ms = 0, reader_ms = 0, fastest_main = 1e30;
  for (auto _ : state) {
    auto r = std::make_unique<REPLY_READING>();
    r->kind = READ_LIVE;
    r->body.assign(text.begin(), text.end());
    auto t0 = std::chrono::steady_clock::now();
    post_reading(std::move(r));
    auto t1 = std::chrono::steady_clock::now();
    double taking = 0;
    for (;;) {
      auto a = std::chrono::steady_clock::now();
      bool done = take_reading(r);
      if (done) {
        std::swap(kept, r->live);
        r->kind = READ_NOTHING;
        post_reading(std::move(r));
      }
      taking += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
      if (done) break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    double m = std::chrono::duration<double, std::milli>(t1 - t0).count() + taking;
    main_ms += m;
    fastest_main = std::min(fastest_main, m);
    reader_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count();
    state.SetIterationTime(m / 1000);
  }
  if (kept.creatures.size() != MOST_LIVE_ENTRIES) state.SkipWithError("the creatures were not cut");
  double n = (double)state.iterations();
  state.counters["MB"] = (double)text.size() / 1048576.0;
  state.counters["main_ms"] = main_ms / n;
  state.counters["fastest_main_ms"] = fastest_main;  // goal: under 1
  state.counters["reader_ms"] = reader_ms / n;
}
BENCHMARK(BM_LiveReply100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench_iterations(10));

}  // namespace

int main(int argc, char** argv) {
  // Freed buffers stay with the process, so every iteration measures the
  // work and not the kernel handing out fresh pages: on a virtual machine
  // the first touch of a page can cost 100 us, 25 ms per megabyte.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
