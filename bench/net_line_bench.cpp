// Small world messages on loopback, from the peer's socket to the main
// thread's hands. Goal: at least 100,000 messages a second.
#include "../tests/net/peer.h"
#include "net/connection.h"
#include "net/websocket.h"

#include <benchmark/benchmark.h>
#include "brief.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

constexpr int MESSAGES = 200000;
constexpr int BATCH = 2000;

void BM_LineReceive100ByteTexts(benchmark::State& state) {
  using namespace y3d;
  // The world sends batches of 2,000 and waits for a go-ahead after each, so
  // that the 4,096-message queue never overflows and every message counts.
  std::string script = R"([{"op":"read_request"},{"op":"answer"},{"op":"batches","size":100,"per":)" +
                       std::to_string(BATCH) + R"(,"count":)" + std::to_string(MESSAGES / BATCH) +
                       R"(},{"op":"frame","opcode":8,"hex":"03e8"},{"op":"stall"}])";
  // Argument 1: the same over TLS.
  bool tls = state.range(0) != 0;
  std::vector<std::string> arguments;
  if (tls) arguments = test::tls_arguments("localhost");
  arguments.push_back("raw");
  arguments.push_back(script);
  test::PEER peer = test::start_peer(arguments);
  if (peer.port == 0) {
    state.SkipWithError("the loopback world did not start");
    return;
  }
  std::string address = (tls ? "wss://localhost:" : "ws://localhost:") + std::to_string(peer.port) + "/";
  int64_t received = 0;
  for (auto _ : state) {
    net::open_line(address.c_str());
    net::LINE_MESSAGE message;
    int taken = 0;
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (taken < MESSAGES && std::chrono::steady_clock::now() < give_up) {
      if (!net::receive_line(message)) {
        std::this_thread::yield();
        continue;
      }
      if (message.bytes.size() != 100) state.SkipWithError("a message came out wrong");
      if (++taken % BATCH == 0) net::send_line("more", 4, true);
    }
    if (taken < MESSAGES) state.SkipWithError("messages went missing");
    received += taken;
    net::close_line();
  }
  state.SetItemsProcessed(received);
  test::stop_peer(peer);
}
BENCHMARK(BM_LineReceive100ByteTexts)->Arg(0)->Arg(1)->Iterations(bench_iterations(3))->UseRealTime()->Unit(benchmark::kMillisecond);

// The decoding share alone: 100-byte frames out of one 64 KiB read.
void BM_DecodeFramesOfOneRead(benchmark::State& state) {
  using namespace y3d::net;
  std::vector<uint8_t> wire;
  std::string text(100, 'x');
  while (wire.size() + 102 <= 65536) {
    wire.push_back(0x81);
    wire.push_back(100);
    wire.insert(wire.end(), text.begin(), text.end());
  }
  int64_t frames = 0;
  std::vector<uint8_t> replies;
  for (auto _ : state) {
    WS_BUFFER in;
    in.bytes = wire;
    WS_FRAME frame;
    WS_ASSEMBLY assembly;
    while (read_ws_frame(in, frame) == 1) {
      if (apply_ws_frame(assembly, frame, replies) == WS_STEP_MESSAGE) {
        LINE_MESSAGE message{assembly.kind, std::move(assembly.bytes)};
        benchmark::DoNotOptimize(message.bytes.data());
        finish_ws_message(assembly);
        ++frames;
      }
    }
  }
  state.SetItemsProcessed(frames);
}
BENCHMARK(BM_DecodeFramesOfOneRead);

}  // namespace
