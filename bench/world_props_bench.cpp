// Zone props each frame and the decor scatter's rebuild, on the recording
// back end with a small pack: placing 260 props and decor items in range
// (goal: at most 0.5 ms) and rebuilding the scatter of a view of radius 22
// whose every decor letter has rules (goal: at most 2 ms).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "picture_pack_maker.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "session/world_store.h"
#include "world/decor_scatter.h"
#include "world/frame_sprites.h"
#include "world/picture_pack.h"
#include "world/scene_state.h"
#include "world/zone_props.h"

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

}  // namespace
