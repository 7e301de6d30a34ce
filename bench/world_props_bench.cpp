// Zone props each frame and the decor scatter's rebuild, on the recording
// back end with a small pack: placing 260 props and decor items in range
// (goal: at most 0.5 ms) and rebuilding the scatter of a view of radius 22
// whose every decor letter has rules (goal: at most 2 ms); and the first
// frames after entering with a pack of 4,096 pages of 8192 x 8192 (goal: no
// frame's own work past a few ms, the pages within the pack's total).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "picture_pack_maker.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "session/world_store.h"
#include "world/decor_scatter.h"
#include "world/frame_sprites.h"
#include "world/looks.h"
#include "world/picture_pack.h"
#include "world/scene_state.h"
#include "world/zone_props.h"

#include "../tests/world/huge_pages.h"

namespace {

using namespace y3d;

std::vector<uint8_t> pack_bytes;

bool read_memory(void*, uint64_t offset, uint8_t* to, uint32_t length) {
  if (offset > pack_bytes.size() || length > pack_bytes.size() - offset) return false;
  std::memcpy(to, pack_bytes.data() + offset, length);
  return true;
}

NAMED_PICTURE plain(const std::string& name, int w, int h) {
  return {name, (uint32_t)w, (uint32_t)h, std::vector<uint8_t>((size_t)w * h * 4, 200)};
}

// A meadow of radius 22 in bands of every decor letter, with props
// scattered over it, and rules growing several pictures on every letter.
void set_up(int props) {
  use_renderer_tables(&recording_renderer_ops, nullptr);
  open_renderer(nullptr);
  recording().keep_vertices = false;
  std::string rules = R"({"rules":{)";
  const char* letters = "emuy1zoxf4v623573";
  for (const char* l = letters; *l; l++)
    rules += std::string(l == letters ? "" : ",") + "\"" + *l +
             R"(":[[0.15,[["grass",3,0,1],["willow",1,1.6,2]]],[0.05,[["flower",1,0.8,1]]]])";
  rules += R"(},"shore":[0.3,[["reed",1,1,1]]],"pond":[0.2,[["lily",1,0,1]]]})";
  std::vector<NAMED_PICTURE> pictures = {plain("obj_barrel", 24, 28), plain("decor/grass", 12, 12),
                                         plain("decor/willow", 32, 64), plain("decor/flower", 8, 10),
                                         plain("decor/reed", 8, 20), plain("decor/lily", 10, 6),
                                         payload_picture("data/decor_rules", std::vector<uint8_t>(rules.begin(), rules.end()))};
  pack_bytes = write_picture_pack(lay_out_pictures(pictures, 256, 1, 256)).bytes;
  open_picture_pack(read_memory, nullptr);
  load_prop_data();
  reset_world_store();
  std::string rows, heights, list;
  for (int i = 0; i < 45; i++) {
    std::string row;
    for (int j = 0; j < 45; j++) row += letters[(i / 3 + j / 5) % 17];
    rows += std::string(i ? "," : "") + "\"" + row + "\"";
    heights += std::string(i ? "," : "") + "\"" + std::string(45, '0') + "\"";
  }
  for (int i = 0; i < props; i++)
    list += std::string(i ? "," : "") + "{\"k\":\"barrel\",\"dx\":" + std::to_string(i % 21 - 10) +
            ",\"dy\":" + std::to_string(i / 21 - 10) + "}";
  std::string view = R"({"t":"mini","blockview":true,"vseq":1,"at":[0,0,0],"zone_id":"meadow","radius":22,"rows":[)" +
                     rows + "],\"heights\":[" + heights + "],\"props\":[" + list + "]}";
  on_view_message(view.data(), view.size());
}

void BM_PlaceZoneProps(benchmark::State& state) {
  set_up(300);
  place_zone_props(0, false, 0, 0, 0, 1);
  double t = 1;
  for (auto _ : state) {
    begin_world_sprites();
    place_zone_props(0, false, 0, 0, 0.3f, t += 0.016);
  }
  state.counters["decor"] = (double)decor_sprites().size();
  close_picture_pack();
}
BENCHMARK(BM_PlaceZoneProps)->Unit(benchmark::kMicrosecond);

void BM_DecorScatterRebuild(benchmark::State& state) {
  set_up(0);
  for (auto _ : state) {
    mark_decor_unbuilt();
    update_decor_scatter();
    benchmark::DoNotOptimize(decor_sprites().data());
  }
  state.counters["items"] = (double)decor_sprites().size();
  close_picture_pack();
}
BENCHMARK(BM_DecorScatterRebuild)->Unit(benchmark::kMicrosecond);

// The round's pack: 4,096 pages of 8192 x 8192, every page record pointing
// at one stream of 256 MiB of zeros (some 260 KB), and the pictures entering
// reads for their pixels (the props' three data files, a body's fitting and
// the reference's, the hand points) each on a page of its own. Each frame
// places the props and composes a person's look, then gives the pack its
// turn, as the tick and the frame do, 16 ms apart, until nothing has waited
// for three frames. Counters: the first frame's and the longest frame's own
// time, the frames it took, what the frame's thread unpacked itself, and
// what the pages let in unpack to.
void BM_EnterWithManyLargePages(benchmark::State& state) {
  pack_bytes = test::many_huge_pages({"data/boxes", "data/objects8", "data/decor_rules", "data/fits/human_male",
                                      "data/fits/humans_neutral", "data/weap_hands"});

  use_renderer_tables(&recording_renderer_ops, nullptr);
  open_renderer(nullptr);
  recording().keep_vertices = false;
  reset_world_store();
  const std::string view =
      R"({"t":"mini","blockview":true,"vseq":1,"at":[0,0,0],"zone_id":"meadow","radius":1,"rows":["mmm","mmm","mmm"],)"
      R"("heights":["000","000","000"],"props":[]})";
  on_view_message(view.data(), view.size());
  APPEARANCE look;
  look.outfit = "Knight", look.wi = "Sword";
  auto ms_since = [](std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  double first = 0, longest = 0;
  int frames = 0;
  PICTURE_PACK_WORK work{};
  for (auto _ : state) {
    if (!open_picture_pack(read_memory, nullptr)) return state.SkipWithError("pack did not open");
    clear_look_cache();
    first = longest = 0;
    frames = 0;
    double t = 1;
    for (int quiet = 0; quiet < 3 && frames < 100000; frames++) {
      const auto start = std::chrono::steady_clock::now();
      begin_world_sprites();
      if (frames == 0) load_prop_data();  // the first frame in the world reads them
      place_zone_props(0, false, 0, 0, 0, t += 0.016);
      compose_figure_look("human_male", 0, look);
      picture_pack_frame();
      const double ms = ms_since(start);
      if (frames == 0) first = ms;
      longest = std::max(longest, ms);
      quiet = picture_pack_work().waiting == 0 ? quiet + 1 : 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    work = picture_pack_work();
    close_picture_pack();
  }
  clear_look_cache();
  stop_renderer();
  use_renderer_tables(nullptr, nullptr);
  state.counters["first_frame_ms"] = first;
  state.counters["longest_frame_ms"] = longest;
  state.counters["frames"] = frames;
  state.counters["unpacked_here_MiB"] = (double)(work.unpacked_here >> 20);
  state.counters["unpacked_MiB"] = (double)(work.admitted >> 20);
}
BENCHMARK(BM_EnterWithManyLargePages)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
