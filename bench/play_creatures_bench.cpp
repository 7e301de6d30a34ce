// The tick's figure step on the recording back end with the demo pack: the
// own figure, 50 persons in view with their looks (cached after the first
// frame) and 100 creatures of the "mobs" list, each with its plate and
// target entry. Goal: at most 0.5 ms a frame on one core.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/json.h"
#include "picture_pack_maker.h"
#include "play/play_tick.h"
#include "render/recording_ops.h"
#include "render/renderer.h"
#include "session/creatures.h"
#include "session/session.h"
#include "session/world_store.h"
#include "world/frame_sprites.h"
#include "world/picture_pack.h"
#include "world/scene_state.h"
#include "world/terrain_sync.h"

namespace {

using namespace y3d;

std::vector<uint8_t> pack_bytes;

bool read_memory(void*, uint64_t offset, uint8_t* to, uint32_t length) {
  if (offset > pack_bytes.size() || length > pack_bytes.size() - offset) return false;
  std::memcpy(to, pack_bytes.data() + offset, length);
  return true;
}

json::VALUE parsed(const std::string& text) {
  json::VALUE v;
  json::parse(text.data(), text.size(), v);
  return v;
}

// A meadow of radius 12 with 50 persons on it, and 100 creatures around.
bool set_up() {
  use_renderer_tables(&recording_renderer_ops, nullptr);
  if (!open_renderer(nullptr)) return false;
  pack_bytes = write_picture_pack(lay_out_pictures(demo_pictures(), 1024, 1, 1024)).bytes;
  if (!open_picture_pack(read_memory, nullptr)) return false;
  const int r = 12;
  std::string rows, heights, others;
  for (int i = 0; i <= 2 * r; i++) {
    rows += std::string(i ? ",\"" : "\"") + std::string(2 * r + 1, 'g') + "\"";
    heights += std::string(i ? ",\"" : "\"") + std::string(2 * r + 1, 'h') + "\"";
  }
  static const char* const GENDERS[] = {"male", "female", "neutral"};
  for (int i = 0; i < 50; i++)
    others += std::string(i ? "," : "") + "{\"name\":\"Person" + std::to_string(i) +
              "\",\"people\":\"human\",\"dx\":" + std::to_string(i % 21 - 10) +
              ",\"dy\":" + std::to_string(i / 5 - 5) + ",\"dh\":0,\"f\":\"ne\",\"hp\":10,\"mhp\":12," +
              "\"app\":{\"gender\":\"" + GENDERS[i % 3] + "\",\"hair\":\"#804020\",\"outfit\":\"plain\"}}";
  std::string view = "{\"t\":\"mini\",\"vseq\":1,\"blockview\":true,\"at\":[0,0,0],\"zone_id\":\"b\",\"radius\":12,\"rows\":[" + rows +
                     "],\"heights\":[" + heights + "],\"others\":[" + others +
                     "],\"me\":{\"name\":\"Wren\",\"people\":\"human\",\"app\":{\"gender\":\"female\"}}}";
  if (on_view_message(parsed(view)) != 1) return false;
  sync_terrain_from_store();
  static const char* const KINDS[] = {"wolf", "titan", "warden"};
  std::string list;
  for (int i = 0; i < 100; i++)
    list += std::string(i ? "," : "") + "{\"id\":\"" + KINDS[i % 3] + "\",\"u\":" + std::to_string(i + 1) +
            ",\"x\":" + std::to_string(i % 25 - 12) + ",\"y\":" + std::to_string(i / 4 - 12) +
            ",\"z\":0,\"ways\":" + (i % 3 == 0 ? "true" : "false") + ",\"name\":\"Creature " +
            std::to_string(i) + "\",\"level\":3,\"hp\":" + std::to_string(i % 2 ? 5 : 10) +
            ",\"mhp\":10,\"ms\":400}";
  on_mobs(parsed("{\"t\":\"mobs\",\"z\":0,\"list\":[" + list + "]}"));
  return session().mobs.size() == 100 && other_persons().size() == 50;
}

void BM_FigureStep(benchmark::State& state) {
  if (!set_up()) {
    state.SkipWithError("the pack or the view did not load");
    return;
  }
  double now = 1;
  for (auto _ : state) {
    // A new tick: the target panel's list of the frame starts afresh.
    session().last_tick = now;
    begin_world_sprites();
    place_own_and_fighters(now);
    session().plates.clear();
    place_persons_and_creatures(now);
    now += 1.0 / 60;
  }
  state.counters["plates"] = (double)session().plates.size();
  close_picture_pack();
  stop_renderer();
}
BENCHMARK(BM_FigureStep)->Unit(benchmark::kMicrosecond);

}  // namespace
