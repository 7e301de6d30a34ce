// The scripted world of tests/peers run beside a benchmark, on a loopback
// port of its own.
#pragma once
#include <unistd.h>

#include <thread>

#include "../tests/net/peer.h"

using WORLD = y3d::test::PEER;

inline WORLD start_world() {
  WORLD w = y3d::test::start_peer_script("scripted_world.py", {});
  // The world goes on writing what it receives, which no benchmark reads:
  // keep reading it away so the world never blocks on a full pipe.
  if (w.out >= 0) {
    std::thread([fd = w.out] {
      char buffer[4096];
      while (read(fd, buffer, sizeof buffer) > 0) {
      }
      close(fd);
    }).detach();
    w.out = -1;
  }
  return w;
}

inline void stop_world(WORLD& world) { y3d::test::stop_peer(world); }
