// What the live map's program tests read from their players' output, and
// how they end their world, its program and their user.
#pragma once
#include <signal.h>
#include <stdio.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../a11y/a11y_session.h"
#include "../support/world_program.h"

// The first line of the file whose "what" is the word, waiting for it in
// frames the program draws.
inline bool wait_line(const std::string& path, const std::string& what, y3d::json::VALUE& out, int seconds) {
  return y3d::test::frames_until(
      [&] {
        for (y3d::json::VALUE& v : a11y_test::json_lines(a11y_test::slurp(path)))
          if (what == v.text("what", "")) {
            out = std::move(v);
            return true;
          }
        return false;
      },
      seconds * 1000);
}

// Neither gone nor a zombie waiting to be reaped.
inline bool process_alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

inline std::vector<pid_t> children_of(pid_t pid) {
  std::vector<pid_t> out;
  if (FILE* p = popen(("pgrep -P " + std::to_string(pid) + " 2>/dev/null").c_str(), "r")) {
    for (int child; fscanf(p, "%d", &child) == 1;) out.push_back(child);
    pclose(p);
  }
  return out;
}

// The world and its user, ended however the test ends: the user, then the
// world with the program it started. The program is waited for until it is
// gone and the registry no longer lists it, for a minute's frames: the next
// test of the same run would otherwise find its window or its accessible
// application in place of its own program's.
struct PLAYERS {
  pid_t world = -1, user = -1;
  std::string bus;  // the accessibility bus's address
  PLAYERS() = default;
  PLAYERS(const PLAYERS&) = delete;
  PLAYERS& operator=(const PLAYERS&) = delete;
  ~PLAYERS() { end(); }
  // Gives the user the seconds to finish its own lines, then ends it.
  void let_user_finish(int seconds) {
    int status = -1;
    for (int i = 0; i < seconds * 10 && user > 0 && !a11y_test::finished(user, &status); i++) a11y_test::sleep_ms(100);
    if (status != -1) user = -1;
  }
  void end() {
    if (user > 0) a11y_test::stop(user);
    user = -1;
    if (world <= 0) return;
    const std::vector<pid_t> program = children_of(world);
    for (pid_t p : program) kill(p, SIGTERM);
    a11y_test::stop(world);
    world = -1;
    auto gone = [&] {
      for (pid_t p : program)
        if (process_alive(p)) return false;
      return true;
    };
    if (!y3d::test::frames_until(gone, 60000))
      for (pid_t p : program) kill(p, SIGKILL);
    if (!bus.empty())
      y3d::test::frames_until(
          [&] { return a11y_test::registry_children(bus).find("objectpath") == std::string::npos; }, 10000);
  }
};
