// The minimap face's drawing callback: the 23 x 23 cells around the player
// from a view of radius 12 (mixed ground, a quarter in capitals), forty zone
// edges of every kind, marks, twelve people in view and the player, drawn
// into the draw list at the picture map's 150 pixels and at the enlarged
// map's 600. Goal: at most 0.3 ms each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "play/minimap.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "session/world_store.h"
#include "ui/draw_list.h"
#include "ratio_reporter.h"

namespace {

using namespace y3d;

constexpr int W = 1920, H = 1080;

std::string busy_view() {
  const char* letters[19] = {"g", "G", "s", "p", "l", "m", "w", "o", "f", "D",
                             "d", "R", "r", "n", "1", "e", "\\u00f4", "x", "Z"};
  std::string rows;
  for (int i = 0; i < 25; i++) {
    rows += i ? ",\"" : "\"";
    // Runs of one letter, as ground comes.
    for (int j = 0; j < 25; j++) rows += letters[((i / 3) * 7 + (j / 4) * 5) % 19];
    rows += "\"";
  }
  std::string edges;
  const char* sides[] = {"n", "e", "/", "x"};
  const char* pieces[] = {"wall", "door", "window", "gate", "wall"};
  const char* materials[] = {"stone", "brick", "wood", "iron", "glass", "cloth"};
  for (int k = 0; k < 40; k++) {
    char e[160];
    std::snprintf(e, sizeof e, "%s{\"dx\":%d,\"dy\":%d,\"s\":\"%s\",\"p\":\"%s\",\"m\":\"%s\"}", k ? "," : "",
                  k % 9 - 4, k / 9 - 2, sides[k % 4], pieces[k % 5], materials[k % 6]);
    edges += e;
  }
  std::string others;
  for (int k = 0; k < 12; k++)
    others += std::string(k ? "," : "") + "{\"name\":\"P" + std::to_string(k) + "\",\"dx\":" + std::to_string(k - 6) +
              ",\"dy\":" + std::to_string(5 - k % 9) + "}";
  return "{\"t\":\"mini\",\"vseq\":1,\"blockview\":true,\"at\":[40,-20,3],\"zone_id\":\"z\",\"radius\":12,"
         "\"rows\":[" + rows + "],\"edges\":[" + edges + "],\"marks\":[{\"name\":\"Well\",\"dx\":-3,\"dy\":2},"
         "{\"name\":\"Camp\",\"dx\":6,\"dy\":-8},{\"name\":\"Gate\",\"dx\":0,\"dy\":9}],\"others\":[" + others + "]}";
}

bool start() {
  use_renderer_tables(&recording_renderer_ops, nullptr);
  start_renderer();
  recording().keep_vertices = false;
  draw_reset_textures();
  reset_world_store();
  const std::string view = busy_view();
  return on_view_message(view.data(), view.size()) == 1;
}

void stop() {
  reset_world_store();
  stop_renderer();
  use_renderer_tables(nullptr, nullptr);
  draw_reset_textures();
}

void BM_minimap_face(benchmark::State& state) {
  if (!start()) {
    state.SkipWithError("the view was refused");
    return;
  }
  const float size = (float)state.range(0);
  const float rect[4] = {1700 - size, 40, size, size};
  size_t vertices = 0;
  for (auto _ : state) {
    draw_begin(W, H);
    draw_minimap_cells(rect, nullptr);
    vertices = draw_vertices().size();
    benchmark::DoNotOptimize(vertices);
    draw_flush();
  }
  state.counters["vertices"] = (double)vertices;
  stop();
}
BENCHMARK(BM_minimap_face)->Arg(150)->Arg(600);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RATIO_REPORTER reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* name : {"BM_minimap_face/150", "BM_minimap_face/600"}) {
    const auto found = reporter.ns.find(name);
    if (found != reporter.ns.end())
      std::printf("%s: %.1f us (goal 300 us)\n", name, found->second / 1000);
  }
  benchmark::Shutdown();
  return 0;
}
