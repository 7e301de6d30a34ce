// The updater's two long jobs on a 256 MiB file, each beside its peer in the
// same run: hash_file against libcrypto's one-shot digest of the same bytes
// in memory, and fetch_file (streamed, hashed, written and synced) over
// loopback HTTPS against the HTTP client's fetch into memory. The site is
// tests/peers/maker_site.py, kept off the benchmark's own core.
#include <benchmark/benchmark.h>
#include "brief.h"
#include <openssl/sha.h>
#include <sched.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "../tests/peers/maker_site.h"
#include "launcher/updater.h"
#include "net/http_client.h"

namespace {

// A brief run moves 8 MiB: enough to pass through every buffer.
const size_t FILE_SIZE = bench_brief() ? 8u << 20 : 256u << 20;
// The in-memory fetch keeps its head and body under 256 MiB.
const size_t MEMORY_FETCH_SIZE = FILE_SIZE - (1u << 20);

struct SETUP {
  y3d::test::MAKER_SITE site;
  std::string bytes;
  std::string digest;
  std::string file;  // the bytes on disk
  std::string url;
  std::string memory_url;
  std::string folder;
  bool ready = false;
};

std::string hex_of(const unsigned char* digest) {
  static const char hex[] = "0123456789abcdef";
  std::string text;
  for (int i = 0; i < SHA256_DIGEST_LENGTH; ++i) text += {hex[digest[i] >> 4], hex[digest[i] & 15]};
  return text;
}

SETUP& setup() {
  static SETUP* s = [] {
    auto* made = new SETUP();
    made->bytes.resize(FILE_SIZE);
    uint32_t x = 12345;
    for (char& c : made->bytes) c = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(made->bytes.data()), made->bytes.size(), digest);
    made->digest = hex_of(digest);
    made->site = y3d::test::start_maker_site();
    if (made->site.port == 0) return made;
    // The site's threads run on any core but ours.
    cpu_set_t ours, others;
    sched_getaffinity(0, sizeof ours, &ours);
    CPU_ZERO(&others);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (!CPU_ISSET(cpu, &ours) && cpu < static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN))) CPU_SET(cpu, &others);
    if (CPU_COUNT(&others) > 0) sched_setaffinity(made->site.pid, sizeof others, &others);
    std::filesystem::create_directories(made->site.root() + "/releases");
    y3d::test::write_whole(made->site.root() + "/releases/big.bin", made->bytes);
    made->file = made->site.folder + "/big.bin";
    y3d::test::write_whole(made->file, made->bytes);
    made->url = made->site.base() + "releases/big.bin";
    y3d::test::write_whole(made->site.root() + "/releases/smaller.bin", made->bytes.substr(0, MEMORY_FETCH_SIZE));
    made->memory_url = made->site.base() + "releases/smaller.bin";
    made->folder = made->site.folder;
    made->ready = true;
    return made;
  }();
  return *s;
}

// Kilobytes of the process's peak resident set since the last reset.
long peak_kib(bool reset) {
  if (reset) {
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (f) {
      std::fputs("5", f);
      std::fclose(f);
    }
  }
  FILE* f = std::fopen("/proc/self/status", "r");
  char line[256];
  long kib = -1;
  while (f && std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::atol(line + 6);
  if (f) std::fclose(f);
  return kib;
}

void BM_OneShotDigestInMemory(benchmark::State& state) {
  SETUP& s = setup();
  unsigned char digest[SHA256_DIGEST_LENGTH];
  for (auto _ : state) {
    SHA256(reinterpret_cast<const unsigned char*>(s.bytes.data()), s.bytes.size(), digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FILE_SIZE));
}

void BM_HashFile(benchmark::State& state) {
  SETUP& s = setup();
  if (!s.ready) return state.SkipWithError("the maker's site did not start");
  y3d::launcher::hash_file(s.file);  // the page cache holds it from here on
  for (auto _ : state)
    if (y3d::launcher::hash_file(s.file) != s.digest) return state.SkipWithError("wrong digest");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FILE_SIZE));
}

void BM_HttpGetIntoMemory(benchmark::State& state) {
  SETUP& s = setup();
  if (!s.ready) return state.SkipWithError("the maker's site did not start");
  std::vector<uint8_t> body;
  std::string type;
  for (auto _ : state)
    if (!y3d::net::http_get(s.memory_url, body, type) || body.size() != MEMORY_FETCH_SIZE)
      return state.SkipWithError("fetch failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * MEMORY_FETCH_SIZE));
}

// Into the disk's folder (argument 0) or into /dev/shm (1), where syncing
// costs nothing and what is left is the fetch's own work.
void BM_FetchFile(benchmark::State& state) {
  SETUP& s = setup();
  if (!s.ready) return state.SkipWithError("the maker's site did not start");
  std::string path = (state.range(0) ? std::string("/dev/shm") : s.folder) + "/y3d-bench-fetched.new";
  long before = peak_kib(true);
  for (auto _ : state)
    if (!y3d::launcher::fetch_file(s.url, path, s.digest, FILE_SIZE)) return state.SkipWithError("fetch failed");
  state.counters["peak_growth_MiB"] = static_cast<double>(peak_kib(false) - before) / 1024.0;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FILE_SIZE));
  unlink(path.c_str());
}

// The file fetch goes first, so that the in-memory fetch's 256 MiB body has
// not yet raised the process's peak.
BENCHMARK(BM_FetchFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench_iterations(4));
BENCHMARK(BM_HttpGetIntoMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench_iterations(4));
BENCHMARK(BM_OneShotDigestInMemory)->Unit(benchmark::kMillisecond)->Iterations(bench_iterations(6));
BENCHMARK(BM_HashFile)->Unit(benchmark::kMillisecond)->Iterations(bench_iterations(6));

struct RATIO_REPORTER : benchmark::ConsoleReporter {
  std::map<std::string, double> rate;  // bytes a second
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (!run.error_occurred && run.counters.count("bytes_per_second"))
        rate[run.benchmark_name()] = run.counters.at("bytes_per_second");
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RATIO_REPORTER reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto rate_of = [&](const std::string& prefix) {
    for (auto& [name, value] : reporter.rate)
      if (name.rfind(prefix, 0) == 0) return value / 1e6;
    return 0.0;
  };
  double hash = rate_of("BM_HashFile/"), one_shot = rate_of("BM_OneShotDigestInMemory/");
  double to_disk = rate_of("BM_FetchFile/0/"), to_memory_fs = rate_of("BM_FetchFile/1/");
  double in_memory = rate_of("BM_HttpGetIntoMemory/");
  std::printf("\nhash_file %.0f MB/s, one-shot digest in memory %.0f MB/s: ratio %.2f (goal >= 0.9)\n", hash,
              one_shot, one_shot > 0 ? hash / one_shot : 0);
  std::printf("fetch_file %.0f MB/s into /dev/shm, %.0f MB/s onto the disk (synced); in-memory fetch %.0f MB/s: "
              "ratios %.2f, %.2f (goal >= 300 MB/s)\n",
              to_memory_fs, to_disk, in_memory, in_memory > 0 ? to_memory_fs / in_memory : 0,
              in_memory > 0 ? to_disk / in_memory : 0);
  y3d::test::stop_maker_site(setup().site);
  benchmark::Shutdown();
  return 0;
}
