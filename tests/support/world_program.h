// The program as a player meets it, inside the test's own Xvfb and session
// bus: started by the scripted world as scripts/run starts it, with a
// private settings folder, and stopped with the world at the end.
//
// Waits are counted in the frames the program draws, not in seconds alone:
// a sanitized program under a software renderer on a loaded machine may
// draw one frame a second where a quiet one draws six, and what a test waits
// for comes a frame or a few after its cause. The program already tells its
// rate in its window's title ("... - N frames a second", once a second);
// nothing is added to it for the tests. A wait of ms ends when what it waits
// for holds, or once ms have passed and the program has also drawn as many
// frames as it would in ms at NOMINAL_FPS. With no window telling a rate
// (not yet drawing, or gone) the clock alone decides; a program that draws
// ever slower fails the wait after FRAME_WAIT_CEILING times ms, inside the
// window tests' ctest timeout.
#pragma once
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "../world/window_shot.h"

namespace y3d::test {

// The rate a quiet machine's sanitized program draws at 1280x720, at which
// a wait's frames are counted.
constexpr double NOMINAL_FPS = 6;
constexpr int FRAME_WAIT_CEILING = 10;

// The rate the program's title tells, or -1 when no window tells one.
inline double titled_frame_rate() {
  FILE* p = popen("xdotool search --name ' frames a second$' getwindowname %@ 2>/dev/null", "r");
  if (!p) return -1;
  char line[256];
  double rate = -1;
  while (fgets(line, sizeof line, p)) {
    const std::string title = line;
    const size_t end = title.rfind(" frames a second");
    const size_t start = title.rfind(" - ", end);
    if (end != std::string::npos && start != std::string::npos) rate = std::atof(title.c_str() + start + 3);
  }
  pclose(p);
  return rate;
}

// Frames drawn since the wait began, estimated from the titled rate read
// about once a second.
struct FRAME_WAIT {
  using CLOCK = std::chrono::steady_clock;
  CLOCK::time_point start = CLOCK::now(), sampled = start;
  double rate = 0, frames = 0;
  int ms;
  explicit FRAME_WAIT(int ms) : ms(ms) {}
  // False once the wait is over. The first second counts no frames.
  bool going_on() {
    const CLOCK::time_point now = CLOCK::now();
    if (seconds(now - sampled) >= 1) {
      frames += std::max(rate, 0.0) * seconds(now - sampled);
      rate = titled_frame_rate();
      sampled = now;
    }
    const double spent = seconds(now - start) * 1000;
    if (spent < ms) return true;
    // No window telling its rate: no frames are coming, the clock decides.
    if (rate < 0 || spent >= (double)ms * FRAME_WAIT_CEILING) return false;
    return frames + rate * seconds(now - sampled) < (double)ms / 1000 * NOMINAL_FPS;
  }
  static double seconds(CLOCK::duration d) { return std::chrono::duration<double>(d).count(); }
};

// Polls done() every poll_ms until it holds (true) or the frame-counted wait
// of ms is over (false).
template <typename DONE>
bool frames_until(DONE done, int ms, int poll_ms = 100) {
  FRAME_WAIT wait(ms);
  do {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
  } while (wait.going_on());
  return done();
}

struct WORLD_PROGRAM {
  // The private folder: config/yorvane, and the world's record, out, err
  // and pid beside it; empty when it could not be made.
  std::string dir;
  // More NAME=value words for the environment of the world and the program.
  std::string exports;
  // Accessibility switched on and the registry started first, as a screen
  // reader's desktop has them.
  bool screen_reader = false;
  // Keeps the folder for a look after a failure.
  bool keep = false;

  // kind names the folder: /tmp/y3d-KIND.XXXXXX
  explicit WORLD_PROGRAM(const std::string& kind) {
    std::string pattern = "/tmp/y3d-" + kind + ".XXXXXX";
    if (mkdtemp(pattern.data()) && std::system(("mkdir -p '" + pattern + "/config/yorvane'").c_str()) == 0)
      dir = pattern;
  }
  ~WORLD_PROGRAM() {
    stop();
    if (!keep && !dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
  }
  WORLD_PROGRAM(const WORLD_PROGRAM&) = delete;
  WORLD_PROGRAM& operator=(const WORLD_PROGRAM&) = delete;

  void settings(const std::string& text) const { std::ofstream(dir + "/config/yorvane/settings.txt") << text; }

  // The world with world_args (e.g. "--login") runs the program with
  // program_args (e.g. "--size=1280x720"), in the background.
  void start(const std::string& world_args, const std::string& program_args) const {
    std::ofstream run(dir + "/run.sh");
    run << "export XDG_CONFIG_HOME='" << dir << "/config' MESA_GLES_VERSION_OVERRIDE=3.0 " << exports << "\n";
    if (screen_reader)
      run << "gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method "
             "org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' >/dev/null 2>&1\n"
             "A=$(gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus "
             "--method org.a11y.Bus.GetAddress | sed \"s/^('\\(.*\\)',)$/\\1/\")\n"
             "gdbus call --address \"$A\" --dest org.a11y.atspi.Registry --object-path "
             "/org/a11y/atspi/accessible/root --method org.a11y.atspi.Accessible.GetChildren >/dev/null 2>&1\n";
    run << "/usr/bin/python3 '" Y3D_SOURCE_DIR "/tests/peers/scripted_world.py' " << world_args << " --record '" << dir
        << "/record' --run '" Y3D_BINARY_DIR "/yorvane3d' --gles " << program_args << " >'" << dir << "/out' 2>'"
        << dir << "/err' &\n"
        << "echo $! >'" << dir << "/pid'\n";
    run.close();
    std::system(("bash '" + dir + "/run.sh'").c_str());
  }
  // True once the program draws frames (its title counts them).
  static bool drawing(int seconds = 180) {
    return std::system(("timeout " + std::to_string(seconds) +
                        " sh -c 'until xdotool search --name \"frames a second\" >/dev/null 2>&1; do sleep 0.2; done'")
                           .c_str()) == 0;
  }
  // The world and the program it started, ended: politely, then not.
  void stop() const {
    std::string pid = read("pid");
    while (!pid.empty() && pid.back() == '\n') pid.pop_back();
    if (pid.empty()) return;
    std::system(("pkill -TERM -P " + pid + "; for i in $(seq 100); do kill -0 " + pid +
                 " 2>/dev/null || break; sleep 0.1; done; pkill -KILL -P " + pid + " 2>/dev/null; kill " + pid +
                 " 2>/dev/null")
                    .c_str());
  }

  // Pictures of the 1280x720 window, every half second, until done() holds
  // of one or the wait of tries half seconds (counted in frames) is over;
  // answers the last.
  template <typename DONE>
  SHOT shot_until(DONE done, int tries = 120) const {
    SHOT shot;
    frames_until(
        [&] {
          shot = shoot_window("Yorvane", dir + "/shot.xwd");
          return shot.width == 1280 && shot.height == 720 && done(shot);
        },
        tries * 500, 500);
    return shot;
  }

  std::string read(const std::string& name) const {
    std::ifstream f(dir + "/" + name);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // Polls the file until it holds the text, for a wait of ms counted in
  // frames.
  bool holds(const std::string& name, const std::string& text, int ms = 60000) const {
    return frames_until([&] { return read(name).find(text) != std::string::npos; }, ms);
  }
};

}  // namespace y3d::test
