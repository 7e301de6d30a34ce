// The world's message mix through our parser, RapidJSON and simdjson, side
// by side; the run ends with our time over each of theirs for every
// message. Goal: at most RapidJSON's time for the four messages of play,
// and at least 500 MB/s on the full view. The last, a long near list, is
// too dense for a parse's one pass and is measured first: it shows what
// that costs.
#include "base/json.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <simdjson.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "ratio_reporter.h"

namespace {

// What the program holds, counted by its own operator new below.
size_t held_most = 0, held_now = 0;

}  // namespace

// Not inlined into callers: the compiler would pair malloc with the delete
// below and warn of a mismatch that is none.
[[gnu::noinline]] void* operator new(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  held_now += malloc_usable_size(p);
  held_most = std::max(held_most, held_now);
  return p;
}
// simdjson's parser takes the nothrow form, which must pair with the delete
// below too.
[[gnu::noinline]] void* operator new(size_t n, const std::nothrow_t&) noexcept {
  void* p = std::malloc(n ? n : 1);
  if (p) {
    held_now += malloc_usable_size(p);
    held_most = std::max(held_most, held_now);
  }
  return p;
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept {
  if (p) held_now -= malloc_usable_size(p);
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  if (p) held_now -= malloc_usable_size(p);
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept {
  if (p) held_now -= malloc_usable_size(p);
  std::free(p);
}

namespace {

std::string cmd_message() { return "{\"t\":\"cmd\",\"text\":\"say hello to everyone\"}"; }

std::string move_message() {
  return "{\"t\":\"move\",\"l\":[[1041,1,0,0,3],[1042,1,1,0,2],[1043,0,1,1,1],[1044,-1,1,0,4],"
         "[1045,-1,0,2,2],[1046,0,-1,0,1],[1047,1,-1,0,5]]}";
}

std::string text_message() {
  return "{\"t\":\"text\",\"text\":\"The old miller leans on his stick and says: \\\"The river rose again "
         "last night, and the east road is under water past the bridge.\\\"\",\"c\":\"#c8b890\",\"k\":\"say\","
         "\"who\":\"Miller\"}";
}

// A full view of radius 60: area letters, the height alphabet, blocks, props.
std::string mini_view() {
  const char* alphabet =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!#$%&()*+,-./:;<=>?@[]^_{|}~";
  const int r = 60, s = 2 * r + 1;
  std::string v = "{\"t\":\"mini\",\"vseq\":88,\"full\":true,\"r\":60,\"at\":[1200,-340,12],\"zone_id\":\"vale\",\"rows\":[";
  unsigned seed = 7;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  for (int i = 0; i < s; i++) {
    v += i ? ",\"" : "\"";
    for (int j = 0; j < s; j++) v += "gggwdsr."[next() % 8];
    v += '"';
  }
  v += "],\"h\":[";
  for (int i = 0; i < s; i++) {
    v += i ? ",\"" : "\"";
    for (int j = 0; j < s; j++) {
      char c = alphabet[40 + next() % 8];
      if (c == '"' || c == '\\') c = 'a';
      v += c;
    }
    v += '"';
  }
  v += "],\"kinds\":[\"stone:full\",\"wood:slab\",\"glass:pane\"],\"blocks\":[";
  for (int i = 0; i < 1800; i++) {
    if (i) v += ',';
    v += std::to_string((int)(next() % 121) - 60) + "," + std::to_string((int)(next() % 121) - 60) + "," +
         std::to_string((int)(next() % 6)) + "," + std::to_string((int)(next() % 3));
  }
  v += "],\"props\":[";
  for (int i = 0; i < 120; i++) {
    if (i) v += ',';
    v += "{\"k\":\"tree_oak\",\"dx\":" + std::to_string((int)(next() % 121) - 60) +
         ",\"dy\":" + std::to_string((int)(next() % 121) - 60) + ",\"dh\":1,\"up\":0.5,\"f\":\"n\"}";
  }
  v += "]}";
  return v;
}

// The near list of a crowded place: six hundred entries of short members,
// seven times its bytes as a tree.
std::string near_list() {
  const char* ways[] = {"north", "east", "south", "west"};
  std::string v = "{\"t\":\"near\",\"near\":[";
  for (int i = 0; i < 600; i++)
    v += std::string(i ? "," : "") + "{\"name\":\"Wolf " + std::to_string(i) + "\",\"kind\":\"mob\",\"where\":\"" +
         ways[i % 4] + "\",\"dist\":" + std::to_string(i % 9) + ",\"hp\":" + std::to_string(10 + i % 30) +
         ",\"hostile\":" + (i % 3 ? "true" : "false") + "}";
  return v + "]}";
}

const std::string& message(int which) {
  static const std::string messages[] = {cmd_message(), move_message(), text_message(), mini_view(), near_list()};
  return messages[which];
}

const char* names[] = {"cmd", "move", "text", "mini", "near"};
constexpr int message_count = 5;

void BM_y3d(benchmark::State& state) {
  const std::string& m = message((int)state.range(0));
  y3d::json::VALUE v;
  for (auto _ : state) {
    bool ok = y3d::json::parse(m.data(), m.size(), v);
    benchmark::DoNotOptimize(ok);
    if (!ok) state.SkipWithError("parse failed");
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)m.size());
  state.SetLabel(names[state.range(0)]);
}

void BM_rapidjson(benchmark::State& state) {
  const std::string& m = message((int)state.range(0));
  for (auto _ : state) {
    rapidjson::Document d;
    d.Parse(m.data(), m.size());
    benchmark::DoNotOptimize(d.HasParseError());
    if (d.HasParseError()) state.SkipWithError("parse failed");
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)m.size());
  state.SetLabel(names[state.range(0)]);
}

// simdjson's own way: one parser reused, the input padded once.
void BM_simdjson(benchmark::State& state) {
  const std::string& m = message((int)state.range(0));
  simdjson::padded_string padded(m);
  simdjson::dom::parser parser;
  for (auto _ : state) {
    simdjson::dom::element e;
    auto error = parser.parse(padded).get(e);
    benchmark::DoNotOptimize(e);
    if (error) state.SkipWithError("parse failed");
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)m.size());
  state.SetLabel(names[state.range(0)]);
}

// A "say" message with a long list no reader wants, of 1, 4 and 16 MiB (the
// largest message the line takes), as a hostile world sends it: each parse
// also tells what it took at its most, per byte of the message (goal: a few
// times, where each number of the list took 96).
std::string padded(size_t bytes) {
  std::string t = "{\"t\":\"text\",\"kind\":\"say\",\"text\":\"Hello.\",\"pad\":[0";
  t.reserve(bytes + 8);
  while (t.size() + 4 < bytes) t += ",0";
  return t + "]}";
}


void BM_y3d_padded(benchmark::State& state) {
  const std::string m = padded((size_t)state.range(0) << 20);
  size_t most = 0;
  for (auto _ : state) {
    y3d::json::VALUE v;
    held_most = held_now;
    const size_t before = held_now;
    bool ok = y3d::json::parse(m.data(), m.size(), v);
    benchmark::DoNotOptimize(ok);
    if (!ok) state.SkipWithError("parse failed");
    most = std::max(most, held_most - before);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)m.size());
  state.counters["bytes_per_byte"] = (double)most / (double)m.size();
}
BENCHMARK(BM_y3d_padded)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

double least(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

BENCHMARK(BM_y3d)->DenseRange(0, message_count - 1)->ComputeStatistics("min", least);
BENCHMARK(BM_rapidjson)->DenseRange(0, message_count - 1)->ComputeStatistics("min", least);
BENCHMARK(BM_simdjson)->DenseRange(0, message_count - 1)->ComputeStatistics("min", least);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RATIO_REPORTER reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-6s %8s %10s %15s %14s %17s %16s\n", "msg", "bytes", "ours (ns)", "rapidjson (ns)",
              "simdjson (ns)", "ours / rapidjson", "ours / simdjson");
  for (int i = 0; i < message_count; i++) {
    std::string n = "/" + std::to_string(i);
    if (!reporter.ns.count("BM_y3d" + n) || !reporter.ns.count("BM_rapidjson" + n) ||
        !reporter.ns.count("BM_simdjson" + n))
      continue;
    double a = reporter.ns["BM_y3d" + n], b = reporter.ns["BM_rapidjson" + n], c = reporter.ns["BM_simdjson" + n];
    std::printf("%-6s %8zu %10.1f %15.1f %14.1f %17.2f %16.2f", names[i], message(i).size(), a, b, c, a / b, a / c);
    if (i == 3) std::printf("   (ours %.0f MB/s)", message(i).size() / a * 1e3);
    std::printf("\n");
  }
  benchmark::Shutdown();
  return 0;
}
