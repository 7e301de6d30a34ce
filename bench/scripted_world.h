// The scripted world of tests/peers run beside a benchmark, on a loopback
// port of its own.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

struct WORLD {
  pid_t pid = -1;
  int port = 0;  // 0: it did not start
};

inline WORLD start_world() {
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

inline void stop_world(WORLD& world) {
  if (world.pid > 0) {
    kill(world.pid, SIGTERM);
    waitpid(world.pid, nullptr, 0);
  }
  world.pid = -1;
}
