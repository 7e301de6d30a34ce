// Starts and stops the scripted loopback world and reads what it received.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/json.h"

struct WORLD_PEER {
  pid_t pid = -1;
  int out = -1;
  int port = 0;
  std::string pending;
};

// One line of the world's output, or "" when none came within timeout_ms.
inline std::string world_line(WORLD_PEER& peer, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    size_t end = peer.pending.find('\n');
    if (end != std::string::npos) {
      std::string line = peer.pending.substr(0, end);
      peer.pending.erase(0, end + 1);
      return line;
    }
    int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                   .count();
    if (left <= 0) return "";
    pollfd p{peer.out, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) continue;
    char buffer[65536];
    ssize_t n = read(peer.out, buffer, sizeof buffer);
    if (n <= 0) return "";
    peer.pending.append(buffer, (size_t)n);
  }
}

inline WORLD_PEER start_world(const std::vector<std::string>& arguments = {}) {
  WORLD_PEER peer;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return peer;
  std::vector<std::string> all = {"/usr/bin/python3", std::string(Y3D_SOURCE_DIR) + "/tests/peers/scripted_world.py"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  peer.pid = pid;
  peer.out = fds[0];
  std::string first = world_line(peer, 10000);
  if (first.rfind("PORT ", 0) == 0) peer.port = std::atoi(first.c_str() + 5);
  return peer;
}

inline void stop_world(WORLD_PEER& peer) {
  if (peer.pid > 0) {
    kill(peer.pid, SIGTERM);
    waitpid(peer.pid, nullptr, 0);
    peer.pid = -1;
  }
  if (peer.out >= 0) close(peer.out);
  peer.out = -1;
}

// The text frames the world received from now until quiet_ms pass without
// one (or until count were read).
inline std::vector<std::string> received_texts(WORLD_PEER& peer, int quiet_ms, size_t count = 1000) {
  std::vector<std::string> texts;
  while (texts.size() < count) {
    std::string line = world_line(peer, quiet_ms);
    if (line.empty()) break;
    y3d::json::VALUE v;
    if (!y3d::json::parse(line.data(), line.size(), v)) continue;
    if (std::string(v.text("kind", "")) == "text") texts.push_back(v.get("data").text_value);
  }
  return texts;
}
