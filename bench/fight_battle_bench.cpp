// Rebuilding the battle model from a large snapshot (20 fighters, 30 skills,
// 12 turns in the queue) beside the JSON parse of the same text; the run
// ends with both times and their ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "base/json.h"
#include "fight/battle.h"
#include "ratio_reporter.h"

namespace {

// Writes the battle message that both benchmarks read through snapshot_text(), so their times
// refer to the same bytes. BM_json_parse times text to VALUE, while BM_parse_battle parses once
// before its loop and times only VALUE to model. The text depends on nothing but loop indexes,
// which keeps runs comparable. main() then sets the two times against each other, provided both
// cases ran.
std::string big_snapshot() {
  std::string s = "{\"t\":\"battle\",\"fighters\":[";
  for (int i = 0; i < 20; i++) {
    // Odd indexes are foes: 7 gives "wolf#7" on side 2 with the mob flag and at [102,-41]. The
    // remainder and quotient by 5 put the twenty fighters on twenty different squares.
    bool foe = i % 2 == 1;
    std::string id = foe ? "wolf#" + std::to_string(i) : "p" + std::to_string(i);
    if (i) s += ',';
    s += "{\"id\":\"" + id + "\",\"name\":\"Fighter " + std::to_string(i) + "\",\"side\":" + (foe ? "2" : "1") +
         ",\"alive\":true,\"hp\":" + std::to_string(40 + i) + ",\"max_hp\":80,\"mp\":12,\"max_mp\":30,\"sp\":9,"
         "\"max_sp\":20,\"known\":true,\"level\":" + std::to_string(3 + i % 7) + (foe ? ",\"mob\":true" : "") +
         ",\"at\":[" + std::to_string(100 + i % 5) + "," + std::to_string(-40 - i / 5) + "],\"h\":3,\"face\":\"" +
         (foe ? "sw" : "ne") + "\",\"fp\":1,\"cm\":" + std::to_string(120 + 10 * i) +
         ",\"status\":[\"slowed\",\"blessed\"],\"reach\":{\"hit\":true,\"near\":" + (i % 3 ? "true" : "false") +
         ",\"shot\":true},\"parts\":[{\"name\":\"head\",\"pct\":90},{\"name\":\"tail\",\"near\":true}]" +
         (i == 5 ? ",\"tier\":\"boss\",\"cast\":{\"skill\":\"Grave Chill\",\"target\":\"p0\"}" : "") + "}";
  }
  s += "],\"objects\":[{\"id\":\"o1\",\"name\":\"Boulder\",\"x\":101,\"y\":-39},{\"id\":\"o2\",\"name\":\"Brazier\","
       "\"look\":\"brazier\",\"x\":104,\"y\":-44,\"pct\":40,\"burning\":true}],";
  s += "\"you\":{\"id\":\"p0\",\"my_turn\":true,\"facing\":false,\"moved\":false,\"move\":4,\"row\":\"front\","
       "\"reach\":[";
  // Squares are strings of the form "x,y" in a 4 by 4 block: 5 gives "99,-39". The std::string
  // around the comma is needed, since two plain literals can't be joined with +.
  for (int i = 0; i < 16; i++) s += std::string(i ? "," : "") + "\"" + std::to_string(98 + i % 4) + "," +
                                    std::to_string(-38 - i / 4) + "\"";
  s += "],\"skills\":[";
  for (int i = 0; i < 30; i++) {
    if (i) s += ',';
    // The remainders vary the costs and optional fields: skill 5 costs mp 5, sp 1 and hp_pct 10,
    // and, as a multiple of 5, also carries a "why".
    s += "{\"name\":\"Skill " + std::to_string(i) + "\",\"id\":\"skill" + std::to_string(i) +
         "\",\"cls\":\"mage\",\"family\":\"bolt\",\"cost\":{\"mp\":" + std::to_string(i % 9) + ",\"sp\":" +
         std::to_string(i % 4) + ",\"hp_pct\":" + std::to_string(i % 3 * 5) + "},\"target\":\"" +
         (i % 3 ? "enemy" : "ally") + "\",\"melee\":" + (i % 2 ? "true" : "false") + ",\"ok\":true,\"dtype\":\"" +
         (i % 4 ? "fire" : "frost") + "\"" + (i % 5 ? "" : ",\"why\":\"Not enough spirit.\"") + "}";
  }
  s += "],\"items\":[{\"name\":\"Healing Draught\",\"count\":3},{\"name\":\"Smoke Pellet\"}]},";
  s += "\"round\":3,\"left\":27.5,\"turn_seconds\":30,\"paused\":false,\"current\":\"p0\",\"queue\":[";
  for (int i = 0; i < 12; i++) s += std::string(i ? "," : "") + "{\"id\":\"p" + std::to_string(i) +
                                    "\",\"name\":\"Fighter " + std::to_string(i) + "\",\"side\":1,\"now\":" +
                                    (i ? "false" : "true") + ",\"next_round\":" + (i > 8 ? "true" : "false") + "}";
  s += "]}";
  return s;
}

const std::string& snapshot_text() {
  // Built on the first call, whichever case that comes from, and then kept, so the returned
  // reference stays good until the program exits.
  static const std::string text = big_snapshot();
  return text;
}

void BM_parse_battle(benchmark::State& state) {
  const std::string& text = snapshot_text();
  y3d::json::VALUE value;
  if (!y3d::json::parse(text.data(), text.size(), value)) state.SkipWithError("parse failed");
  double now = 1;
  // One pass before the timing, so that the loop measures rebuilding over a battle already held,
  // not the very first fill.
  y3d::parse_battle(value, now);
  for (auto _ : state) {
    now += 0.016;
    y3d::parse_battle(value, now);
    benchmark::DoNotOptimize(y3d::battle().fighters.data());
  }
  // Exact counts, not minimums: entries dropped in reading would fail here, and so would entries
  // piling up from one pass to the next.
  if (y3d::battle().fighters.size() != 20 || y3d::battle().skills.size() != 30 || y3d::turn_queue().size() != 12)
    state.SkipWithError("the snapshot was not read whole");
  // Counts the JSON text's length although the loop reads only the parsed value, so the bytes per
  // second compare directly with BM_json_parse.
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}

void BM_json_parse(benchmark::State& state) {
  const std::string& text = snapshot_text();
  y3d::json::VALUE value;
  for (auto _ : state) {
    bool ok = y3d::json::parse(text.data(), text.size(), value);
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}

BENCHMARK(BM_parse_battle);
BENCHMARK(BM_json_parse);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RATIO_REPORTER reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // A benchmark filter can leave either case out. The keys must match the registered function
  // names, and count() comes first because operator[] would add a missing one as zero and spoil
  // the ratio.
  if (reporter.ns.count("BM_parse_battle") && reporter.ns.count("BM_json_parse")) {
    double model = reporter.ns["BM_parse_battle"], parse = reporter.ns["BM_json_parse"];
    // Times are held in nanoseconds, so 50,000 prints as 50.0 us. A ratio under 1 means building
    // the model takes less time than parsing its text.
    std::printf("\nsnapshot %zu bytes: parse_battle %.1f us (goal 100 us), JSON parse %.1f us, "
                "parse_battle / JSON parse %.2f\n",
                snapshot_text().size(), model / 1e3, parse / 1e3, model / parse);
  }
  benchmark::Shutdown();
  return 0;
}
