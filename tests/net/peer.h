// Starts and stops the loopback world of tests/peers and reads what it saw.
#pragma once
#include "base/json.h"
#include "net/connection.h"
#include "../peers/test_certificates.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace y3d::test {

struct PEER {
  pid_t pid = -1;
  int out = -1;  // the peer's standard output
  int port = 0;
  std::string pending;
};

// One line of the peer's output, or "" when none came within timeout_ms.
inline std::string peer_line(PEER& peer, int timeout_ms = 5000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    size_t end = peer.pending.find('\n');
    if (end != std::string::npos) {
      std::string line = peer.pending.substr(0, end);
      peer.pending.erase(0, end + 1);
      return line;
    }
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (left <= 0) return "";
    pollfd p{peer.out, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) continue;
    char buffer[65536];
    ssize_t n = read(peer.out, buffer, sizeof buffer);
    if (n <= 0) return "";
    peer.pending.append(buffer, static_cast<size_t>(n));
  }
}

// Runs the peer script of tests/peers with the given arguments; port 0 when
// it did not start.
inline PEER start_peer_script(const char* name, const std::vector<std::string>& arguments) {
  PEER peer;
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return peer;
  std::string script = std::string(Y3D_SOURCE_DIR) + "/tests/peers/" + name;
  std::vector<std::string> all = {"/usr/bin/python3", script};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // A test process killed by its time-out takes its world with it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    dup2(pipe_fds[1], 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  peer.pid = pid;
  peer.out = pipe_fds[0];
  std::string first = peer_line(peer, 10000);
  if (first.rfind("PORT ", 0) == 0) peer.port = std::atoi(first.c_str() + 5);
  return peer;
}

// The loopback world of tests/peers/world.py.
inline PEER start_peer(const std::vector<std::string>& arguments) { return start_peer_script("world.py", arguments); }

inline void stop_peer(PEER& peer) {
  if (peer.pid > 0) {
    kill(peer.pid, SIGTERM);
    waitpid(peer.pid, nullptr, 0);
    peer.pid = -1;
  }
  if (peer.out >= 0) close(peer.out);
  peer.out = -1;
}

// The next line of the peer parsed; false when none came or it is no JSON.
inline bool peer_event(PEER& peer, json::VALUE& event, int timeout_ms = 5000) {
  std::string line = peer_line(peer, timeout_ms);
  return !line.empty() && json::parse(line.data(), line.size(), event);
}

inline std::vector<std::string> tls_arguments(const char* name) {
  const std::string& dir = test_certificates();
  return {"--tls", dir + "/" + name + ".pem", dir + "/" + name + ".key"};
}

// Polls the line until it reaches state or timeout_ms passes.
inline bool wait_for_state(net::LINE_STATE state, int timeout_ms = 5000) {
  for (int waited = 0; waited < timeout_ms; waited += 5) {
    if (net::line_state() == state) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return net::line_state() == state;
}

// Waits for the next received message.
inline bool wait_for_message(net::LINE_MESSAGE& message, int timeout_ms = 5000) {
  for (int waited = 0; waited < timeout_ms; waited += 2) {
    if (net::receive_line(message)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return net::receive_line(message);
}

inline std::string text_of(const net::LINE_MESSAGE& message) {
  return std::string(message.bytes.begin(), message.bytes.end());
}

}  // namespace y3d::test
