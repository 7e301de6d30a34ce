// The session tick draining a frame's worth (200) of typical world messages
// (text lines, stats, sheets, rooms) that a scripted world sent over a real
// loopback line. Goal: under 1 ms of CPU for the batch.
#include "net/connection.h"
#include "session/receive_loop.h"
#include "session/session.h"
#include "session/sheet.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

struct WORLD {
  pid_t pid = -1;
  int port = 0;
};

WORLD start_world() {
  WORLD w;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return w;
  std::string script = std::string(Y3D_SOURCE_DIR) + "/tests/peers/scripted_world.py";
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    execl("/usr/bin/python3", "/usr/bin/python3", script.c_str(), (char*)nullptr);
    _exit(127);
  }
  close(fds[1]);
  w.pid = pid;
  std::string text;
  char c;
  pollfd p{fds[0], POLLIN, 0};
  while (text.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1) text += c;
  // The world goes on writing what it receives: keep reading it away.
  std::thread([fd = fds[0]] {
    char buffer[4096];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
    close(fd);
  }).detach();
  if (text.rfind("PORT ", 0) == 0) w.port = std::atoi(text.c_str() + 5);
  return w;
}

void BM_SessionTickDrains200(benchmark::State& state) {
  WORLD world = start_world();
  if (world.port <= 0) {
    if (world.pid > 0) {
      kill(world.pid, SIGTERM);
      waitpid(world.pid, nullptr, 0);
    }
    state.SkipWithError("the scripted world did not start");
    return;
  }
  std::string address = "ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws";
  y3d::set_world(address.c_str(), "Wren");
  y3d::start_connecting("wren");
  float now = 1;
  for (int i = 0; i < 2000 && y3d::session_state() != 3; i++) {
    y3d::session_tick(now += 0.016f);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (y3d::session_state() != 3) {
    state.SkipWithError("no entry into the world");
    kill(world.pid, SIGTERM);
    waitpid(world.pid, nullptr, 0);
    return;
  }
  // Drain the entry messages.
  for (int i = 0; i < 50; i++) {
    y3d::session_tick(now += 0.016f);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const std::string burst = "{\"t\":\"cmd\",\"text\":\"burst 200\"}";
  for (auto _ : state) {
    state.PauseTiming();
    y3d::net::send_line(burst.data(), burst.size(), true);
    // Everything must be queued before the frame that takes it.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    uint32_t sheets = y3d::sheet_generation();
    state.ResumeTiming();
    y3d::session_tick(now += 0.016f);
    state.PauseTiming();
    // 150 of each 200 are sheet-family messages.
    if (y3d::sheet_generation() - sheets != 150) {
      state.SkipWithError("the burst did not arrive whole within the wait");
      state.ResumeTiming();
      break;
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 200);
  y3d::end_session("");
  kill(world.pid, SIGTERM);
  waitpid(world.pid, nullptr, 0);
}
BENCHMARK(BM_SessionTickDrains200)->Iterations(50)->Unit(benchmark::kMicrosecond);

}  // namespace
