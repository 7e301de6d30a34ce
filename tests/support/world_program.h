// The program as a player meets it, inside the test's own Xvfb and session
// bus: started by the scripted world as scripts/run starts it, with a
// private settings folder, and stopped with the world at the end.
#pragma once
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "../world/window_shot.h"

namespace y3d::test {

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
  // of one or tries run out; answers the last.
  template <typename DONE>
  SHOT shot_until(DONE done, int tries = 120) const {
    SHOT shot;
    for (int i = 0; i < tries; i++) {
      shot = shoot_window("Yorvane", dir + "/shot.xwd");
      if (shot.width == 1280 && shot.height == 720 && done(shot)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return shot;
  }

  std::string read(const std::string& name) const {
    std::ifstream f(dir + "/" + name);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // Polls the file until it holds the text, for at most about ms.
  bool holds(const std::string& name, const std::string& text, int ms = 60000) const {
    for (int i = 0; i < ms / 100; i++) {
      if (read(name).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
};

}  // namespace y3d::test
