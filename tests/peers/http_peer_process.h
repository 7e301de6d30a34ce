// Starts and stops tests/peers/http_peer.py for the HTTP client's tests and
// benchmark, with TLS certificates from the loopback test CA.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_certificates.h"

namespace y3d::test {

struct HTTP_PEER {
  pid_t pid = -1;
  int out = -1;    // the peer's standard output
  int in = -1;     // its standard input; closing it ends the peer
  int port = 0;    // plain, 127.0.0.1
  int tls_port = 0;
  int port6 = 0;   // plain, ::1; 0 when the machine has no IPv6 loopback
};

// The certificates of the one test CA of this process.
inline const std::string& http_test_certificates() { return test_certificates(); }

// Lines of the peer's output up to "READY"; false when it did not come
// within 10 s.
inline bool read_http_peer_ports(HTTP_PEER& peer) {
  std::string pending;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (line == "READY") return peer.port > 0;
      if (line.rfind("PORT ", 0) == 0) peer.port = std::atoi(line.c_str() + 5);
      if (line.rfind("TLSPORT ", 0) == 0) peer.tls_port = std::atoi(line.c_str() + 8);
      if (line.rfind("PORT6 ", 0) == 0) peer.port6 = std::atoi(line.c_str() + 6);
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{peer.out, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    ssize_t n = read(peer.out, buffer, sizeof buffer);
    if (n <= 0) return false;
    pending.append(buffer, static_cast<size_t>(n));
  }
}

// Runs the peer, with a TLS port when tls is set; port 0 when it did not
// start.
inline HTTP_PEER start_http_peer(bool tls) {
  HTTP_PEER peer;
  std::vector<std::string> all = {"/usr/bin/python3", std::string(Y3D_SOURCE_DIR) + "/tests/peers/http_peer.py"};
  if (tls) {
    const std::string& dir = http_test_certificates();
    all.insert(all.end(), {"--tls", dir + "/localhost.pem", dir + "/localhost.key"});
  }
  int out_fds[2], in_fds[2];
  if (pipe2(out_fds, O_CLOEXEC) != 0) return peer;
  if (pipe2(in_fds, O_CLOEXEC) != 0) {
    close(out_fds[0]);
    close(out_fds[1]);
    return peer;
  }
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out_fds[1], 1);
    dup2(in_fds[0], 0);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out_fds[1]);
  close(in_fds[0]);
  peer.pid = pid;
  peer.out = out_fds[0];
  peer.in = in_fds[1];
  if (pid < 0 || !read_http_peer_ports(peer)) peer.port = 0;
  return peer;
}

inline void stop_http_peer(HTTP_PEER& peer) {
  if (peer.pid > 0) {
    kill(peer.pid, SIGTERM);
    waitpid(peer.pid, nullptr, 0);
    peer.pid = -1;
  }
  if (peer.out >= 0) close(peer.out);
  if (peer.in >= 0) close(peer.in);
  peer.out = peer.in = -1;
}

// Byte i of the peer's files.
inline std::vector<uint8_t> http_pattern(size_t size, size_t from = 0) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((from + i) % 251);
  return bytes;
}

}  // namespace y3d::test
