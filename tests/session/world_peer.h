// Starts and stops the scripted loopback world and reads what it received.
#pragma once
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../net/peer.h"
#include "base/json.h"
#include "net/connection.h"
#include "session/receive_loop.h"

// The scripted world is a peer like the line tests' world, run from its own script.
using WORLD_PEER = y3d::test::PEER;

// One line of the world's output, or "" when none came within timeout_ms.
inline std::string world_line(WORLD_PEER& peer, int timeout_ms) { return y3d::test::peer_line(peer, timeout_ms); }

inline WORLD_PEER start_world(const std::vector<std::string>& arguments = {}) {
  return y3d::test::start_peer_script("scripted_world.py", arguments);
}

inline void stop_world(WORLD_PEER& peer) { y3d::test::stop_peer(peer); }

// A message the scripted world takes and does nothing with: sent on the
// program's line after what a test waits for, it reaches the world after
// all of that, however busy the machine.
inline bool is_fence(const std::string& text) { return text.rfind("{\"t\":\"fence\"", 0) == 0; }

// The text frames the world received from now on. With the program's line
// open and no count asked, until a fence sent now reaches the world: all the
// program sent so far, never cut short by a slow line (a line to another
// peer gives up after 20 s). Otherwise until quiet_ms pass without one, or
// until count were read.
inline std::vector<std::string> received_texts(WORLD_PEER& peer, int quiet_ms, size_t count = 1000) {
  static int fences = 0;
  std::string fence;
  if (count == 1000 && y3d::net::line_state() == 2) {
    fence = "{\"t\":\"fence\",\"n\":" + std::to_string(++fences) + "}";
    if (!y3d::net::send_line(fence.data(), fence.size(), true)) fence.clear();
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::vector<std::string> texts;
  while (texts.size() < count) {
    int wait = quiet_ms;
    if (!fence.empty())
      wait = (int)std::max<long long>(
          0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    std::string line = world_line(peer, wait);
    if (line.empty()) break;
    y3d::json::VALUE v;
    if (!y3d::json::parse(line.data(), line.size(), v)) continue;
    if (std::string(v.text("kind", "")) != "text") continue;
    const std::string& data = v.get("data").text_value;
    if (!fence.empty() && data == fence) break;
    if (!is_fence(data)) texts.push_back(data);
  }
  return texts;
}

// Reads the world's output until it tells that a connection closed; false
// when none did within timeout_ms.
inline bool world_saw_close(WORLD_PEER& peer, int timeout_ms = 5000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (left <= 0) return false;
    std::string line = world_line(peer, left);
    if (line.empty()) return false;
    y3d::json::VALUE v;
    if (y3d::json::parse(line.data(), line.size(), v) && std::string(v.text("event", "")) == "closed") return true;
  }
}

// Ticks the session like the main loop, a frame every 2 ms, until done() or
// ms pass; now is the session's clock.
inline bool tick_session_until(float& now, const std::function<bool()>& done, int ms = 5000) {
  for (int i = 0; i < ms / 2; i++) {
    now += 0.016f;
    y3d::session_tick(now);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// Ticks the session for about ms milliseconds.
inline void tick_session_for(float& now, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    now += 0.016f;
    y3d::session_tick(now);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}
