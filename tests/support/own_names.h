// A child of this test program with names and a name server of its own, and
// the loopback places such names lead to: listeners that never take a
// connection and a name server that never answers; and the threads a name's
// lookup leaves behind, counted. The child's files stand in for /etc/hosts
// or /etc/resolv.conf in a mount namespace of its own, so the machine is
// left as it was; that takes root.
#pragma once
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "process_counts.h"

namespace y3d::test {

struct OWN_FILE {
  const char* path;  // the file the text stands in for
  std::string text;
};

// Runs one disabled test of this program again in a child that sees each
// text in place of its file. The child's exit status, or -1 when it did not
// run or did not exit.
inline int run_child_with_files(const std::vector<OWN_FILE>& files, const std::string& test_name) {
  std::string binds;
  std::vector<std::string> made;
  for (const OWN_FILE& f : files) {
    char name[] = "/tmp/y3d-own.XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) break;
    made.push_back(name);
    bool written = write(fd, f.text.data(), f.text.size()) == static_cast<ssize_t>(f.text.size());
    close(fd);
    if (!written) break;
    binds += std::string("mount --bind ") + name + " " + f.path + " && ";
  }
  int status = -1;
  char self[4096] = {};
  if (made.size() == files.size() && readlink("/proc/self/exe", self, sizeof self - 1) > 0) {
    std::string command = "unshare -m sh -c '" + binds + "exec " + self +
                          " --gtest_also_run_disabled_tests --gtest_filter=" + test_name + "'";
    int s = std::system(command.c_str());
    if (WIFEXITED(s)) status = WEXITSTATUS(s);
  }
  for (const std::string& m : made) unlink(m.c_str());
  return status;
}

inline sockaddr_in loopback_address(int last, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(0x7F000000u | static_cast<uint32_t>(last));
  a.sin_port = htons(static_cast<uint16_t>(port));
  return a;
}

// A TCP socket bound to 127.0.0.last at port, or at one the kernel chooses
// when port is 0, which port then receives; -1 when it could not be bound.
inline int bind_loopback(int last, int& port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = loopback_address(last, port);
  socklen_t size = sizeof a;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), size) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
    close(fd);
    return -1;
  }
  port = ntohs(a.sin_port);
  return fd;
}

// Port 53 of the first loopback address from 127.0.0.77 on that no name
// server of this machine holds, taken and never read: a resolver sent there
// waits out all its time-outs. fd -1 when 127.0.0.77 to 99 are all taken.
struct SILENT_NAME_SERVER {
  int fd = -1;
  std::string address;
};

inline SILENT_NAME_SERVER silent_name_server() {
  SILENT_NAME_SERVER s;
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  for (int last = 77; last < 100; last++) {
    sockaddr_in a = loopback_address(last, 53);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
      s.fd = fd;
      s.address = "127.0.0." + std::to_string(last);
      return s;
    }
  }
  close(fd);
  return s;
}

// Listeners on 127.0.0.first to last, all on one port (port, or one the
// kernel chooses when 0), whose queues are full: the kernel drops every
// further greeting, so a connect to any of them waits out its own time.
// port 0 when one could not be made; close_hanging lets them all go.
struct HANGING {
  int port = 0;
  std::vector<int> fds;
};

inline void close_hanging(HANGING& h) {
  for (int fd : h.fds) close(fd);
  h.fds.clear();
}

inline HANGING hanging_listeners(int first, int last, int port = 0) {
  HANGING h;
  for (int at = first; at <= last; at++) {
    int fd = bind_loopback(at, port);
    if (fd < 0 || listen(fd, 0) != 0) {
      if (fd >= 0) close(fd);
      close_hanging(h);
      return h;
    }
    h.fds.push_back(fd);
    sockaddr_in a = loopback_address(at, port);
    // Never accepted: these fill its queue.
    for (int i = 0; i < 3; i++) {
      int waiting = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      connect(waiting, reinterpret_cast<sockaddr*>(&a), sizeof a);
      h.fds.push_back(waiting);
    }
  }
  h.port = port;
  return h;
}

}  // namespace y3d::test
