// Fetching a large file over loopback into memory: the client's own copying
// must stay well above what TLS costs. The peer is tests/peers/http_peer.py.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../tests/peers/http_peer_process.h"
#include "net/http_client.h"

namespace {

// Times whole GETs of one 64 MiB body, over TLS, plain and chunked over TLS. Three thin benchmarks
// hand their flags to fetch, which builds the URL and repeats the request against a peer they all
// share.
constexpr size_t kFileSize = 64u << 20;

y3d::test::HTTP_PEER& peer() {
  // Started on the first call and never deleted, so no destructor runs for it at exit.
  static y3d::test::HTTP_PEER* started = new y3d::test::HTTP_PEER(y3d::test::start_http_peer(true));
  return *started;
}

void fetch(benchmark::State& state, bool tls, bool chunked) {
  y3d::test::HTTP_PEER& p = peer();
  // Both ports are required, even though each benchmark uses just one.
  if (p.port == 0 || p.tls_port == 0) {
    state.SkipWithError("the loopback HTTP peer did not start");
    return;
  }
  std::string url = tls ? "https://localhost:" + std::to_string(p.tls_port) : "http://127.0.0.1:" + std::to_string(p.port);
  url += "/file?size=" + std::to_string(kFileSize) + (chunked ? "&chunked=1" : "");
  std::vector<uint8_t> body;
  std::string type;
  for (auto _ : state) {
    // The exact size check keeps a short body from counting as a fast fetch.
    if (!y3d::net::http_get(url, body, type) || body.size() != kFileSize) {
      state.SkipWithError("the fetch failed");
      return;
    }
    benchmark::DoNotOptimize(body.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
}

void BM_HttpsGet64MiB(benchmark::State& state) { fetch(state, true, false); }
void BM_HttpGet64MiB(benchmark::State& state) { fetch(state, false, false); }
void BM_HttpsGet64MiBChunked(benchmark::State& state) { fetch(state, true, true); }

}  // namespace

// Wall time counts the waits on the socket, which CPU time would leave out.
BENCHMARK(BM_HttpsGet64MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_HttpGet64MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_HttpsGet64MiBChunked)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
