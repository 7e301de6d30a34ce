// The built program beside its demo picture pack and land file, logged in
// at once to the scripted world as scripts/run starts it (the world's query
// chooses what the meadow holds), watched through its window's pictures.
#pragma once
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "../support/world_program.h"

namespace y3d::test {

// Takes pictures of the window every half second until done() holds for
// one (or the wait of seconds, counted in frames, is over: at one frame a
// second the longest a test under ctest's limit can give); answers the last
// picture, and the program's standard error in err. options: the program's
// window options.
inline SHOT watch_meadow(const std::string& dir, const std::string& query, const std::function<bool(const SHOT&)>& done,
                         std::string& err, int seconds = 120, const std::string& options = "--size=480x360") {
  std::string script = dir + "/run.sh";
  std::ofstream(script) << "export XDG_CONFIG_HOME='" << dir << "' MESA_GLES_VERSION_OVERRIDE=3.0 Y3D_WORLD_QUERY='"
                        << query << "'\n"
                        << "/usr/bin/python3 '" Y3D_SOURCE_DIR "/tests/peers/scripted_world.py' --record '" << dir
                        << "/record' --login --run '" Y3D_BINARY_DIR "/yorvane3d' --gles " << options << " >'" << dir
                        << "/out' 2>'" << dir << "/err' &\n"
                        << "echo $! >'" << dir << "/pid'\n";
  std::system(("bash '" + script + "'").c_str());
  SHOT shot;
  frames_until(
      [&] {
        shot = shoot_window("Yorvane - OpenGL ES 3", dir + "/shot.xwd");
        return shot.width > 0 && done(shot);
      },
      seconds * 1000, 500);
  std::string pid = slurp(dir + "/pid");
  while (!pid.empty() && pid.back() == '\n') pid.pop_back();
  std::system(("pkill -TERM -P " + pid + "; for i in $(seq 100); do kill -0 " + pid +
               " 2>/dev/null || break; sleep 0.1; done; pkill -KILL -P " + pid + " 2>/dev/null; kill " + pid +
               " 2>/dev/null")
                  .c_str());
  err = slurp(dir + "/err");
  return shot;
}

}  // namespace y3d::test
