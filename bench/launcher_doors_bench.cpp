// The doors' hot spots: the appearance object written for every sent choice
// (beside RapidJSON's Writer building the same object; the run ends with the
// ratio) and a large creator_info reply read after its parse.
#include "base/json.h"
#include "launcher/doors.h"
#include "launcher/look.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <string>

namespace {

using namespace y3d;

// Both writer benchmarks start from this one look, so their times compare the writing alone. The
// sizes have at most two decimals, matching the two places the RapidJSON run is limited to. That
// run lists the fields by hand, so a field added to the object must be added there too, or the
// ratio compares unequal work.
LOOK sample_look() {
  LOOK l;
  l.outfit = "Ranger";
  l.gender = "feminine";
  l.sizes[0] = 0.71f, l.sizes[1] = 0.34f, l.sizes[2] = 0.5f, l.sizes[3] = 0.46f, l.sizes[4] = 0.62f;
  l.skin = "#a06040", l.hair_style = "ponytail", l.hair = "#d0a040", l.highlights = "#e8e4dc";
  l.highlight_style = "tips", l.eyes = "#406080", l.face = "narrow", l.facial_hair = "none", l.marks = "war paint";
  l.features = {"horns", "tail", "scales", "fangs"};
  return l;
}

void BM_write_look_json(benchmark::State& state) {
  LOOK l = sample_look();
  for (auto _ : state) {
    std::string text = write_look_json(l, "mossfolk");
    benchmark::DoNotOptimize(text.data());
  }
}

void BM_rapidjson_writer(benchmark::State& state) {
  LOOK l = sample_look();
  const char* size_names[5] = {"height", "muscle", "arms", "hands", "feet"};
  for (auto _ : state) {
    // Buffer and writer are made anew in each pass. A Writer takes one root object unless it is
    // reset, and a kept buffer would spare this side its allocations.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    // Digits past the second decimal are cut, not rounded: 0.34f widens to the double 0.3400000036
    // and is written as 0.34. Without the limit the widened digits would be written out as well.
    w.SetMaxDecimalPlaces(2);
    auto text = [&](const char* name, const std::string& value) {
      w.Key(name);
      w.String(value.data(), (rapidjson::SizeType)value.size());
    };
    w.StartObject();
    text("outfit", l.outfit);
    text("gender", l.gender);
    for (int i = 0; i < 5; i++) {
      w.Key(size_names[i]);
      w.Double(l.sizes[i]);
    }
    text("skin", l.skin);
    text("hair_style", l.hair_style);
    text("hair", l.hair);
    text("highlights", l.highlights);
    text("highlight_style", l.highlight_style);
    text("eyes", l.eyes);
    text("face", l.face);
    text("facial_hair", l.facial_hair);
    text("marks", l.marks);
    w.Key("features");
    w.StartArray();
    for (const std::string& f : l.features) w.String(f.data(), (rapidjson::SizeType)f.size());
    w.EndArray();
    std::string people = "mossfolk";
    text("people", people);
    w.EndObject();
    // The copy leaves this run with a std::string of its own, as the other run has, so both pay
    // for one.
    std::string out(buffer.GetString(), buffer.GetSize());
    benchmark::DoNotOptimize(out.data());
  }
}

// 12 peoples with attributes, abilities and sizes; 40 colours in each list;
// 40 hair styles, half of them unnamed; terms of 20 lines.
std::string large_creator_info() {
  std::string m = "{\"t\":\"creator_info\",\"peoples\":[";
  for (int i = 0; i < 12; i++) {
    if (i) m += ',';
    std::string n = std::to_string(i);
    m += "{\"id\":\"people" + n + "\",\"name\":\"People " + n + "\",\"tagline\":\"Tagline of people " + n +
         ", a little longer than a name.\",\"attrs\":{\"str\":" + std::to_string(8 + i % 5) +
         ",\"dex\":10,\"vit\":11,\"int\":9,\"spi\":12},\"abilities\":[{\"name\":\"Gift " + n +
         "\",\"kind\":\"passive\",\"text\":\"Does a small thing well.\"},{\"name\":\"Trick " + n +
         "\",\"kind\":\"active\",\"text\":\"Does a larger thing once a fight.\"}],"
         "\"size\":{\"cm\":[150,200],\"kg\":[45,115]}}";
  }
  m += "],\"looks\":{";
  const char* lists[3] = {"skin", "hair", "eyes"};
  for (int l = 0; l < 3; l++) {
    m += std::string(l ? "," : "") + "\"" + lists[l] + "\":[";
    for (int i = 0; i < 40; i++) {
      char pair[64];
      // All three channels stay within two hex digits: i * 6 ends at 234, 255 - i * 5 at 60 and l
      // * 80 at 160. For l = 1 and i = 1 the entry is ,["#06fa50","Shade 1"], and the longest
      // takes 23 characters of the 64.
      std::snprintf(pair, sizeof pair, "%s[\"#%02x%02x%02x\",\"Shade %d\"]", i ? "," : "", i * 6, 255 - i * 5, l * 80, i);
      m += pair;
    }
    m += "]";
  }
  m += ",\"hair_styles\":[";
  for (int i = 0; i < 40; i++) {
    std::string n = std::to_string(i);
    // Odd styles get a name and even ones leave the key out, so the reader meets both forms:
    // style1 is named "Style 1", style0 has only its id.
    m += std::string(i ? "," : "") + "{\"id\":\"style" + n + "\"" + (i % 2 ? ",\"name\":\"Style " + n + "\"" : "") + "}";
  }
  m += "]},\"terms\":{\"version\":7,\"title\":\"Before you enter\",\"text\":[";
  for (int i = 0; i < 20; i++) m += std::string(i ? "," : "") + "\"Line " + std::to_string(i) + " of the terms of play.\"";
  m += "]}}";
  return m;
}

void BM_read_creator_info(benchmark::State& state) {
  std::string m = large_creator_info();
  json::VALUE v;
  // Parsing happens once, before the timed loop, so the loop measures only the reading of the
  // finished value.
  if (!json::parse(m.data(), m.size(), v)) {
    state.SkipWithError("parse failed");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(on_door_message(v));
  // The same message has been read many times by now, so these exact counts also show that a
  // reading replaces the earlier lists and does not add to them.
  if (doors().peoples.size() != 12 || doors().hair_styles.size() != 40 || doors().eye_colours.size() != 40)
    state.SkipWithError("read wrong");
  state.SetLabel(std::to_string(m.size()) + " bytes");
}

// Neither writer run sets a unit, so both report in the default nanoseconds, which main's printed
// line relies on.
BENCHMARK(BM_write_look_json);
BENCHMARK(BM_rapidjson_writer);
BENCHMARK(BM_read_creator_info);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RATIO_REPORTER reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // A benchmark filter can leave out either run. Asking count first keeps the [] below from
  // inserting a zero and dividing by it.
  if (reporter.ns.count("BM_write_look_json") && reporter.ns.count("BM_rapidjson_writer")) {
    double ours = reporter.ns["BM_write_look_json"], theirs = reporter.ns["BM_rapidjson_writer"];
    std::printf("\nlook object: ours %.0f ns, RapidJSON Writer %.0f ns, ours / RapidJSON %.2f\n", ours, theirs,
                ours / theirs);
  }
  benchmark::Shutdown();
  return 0;
}
