// The program as a player meets it, inside the test's own Xvfb and session
// bus: started by the scripted world as scripts/run starts it, with a
// private settings folder, and stopped with the world at the end.
//
// Waits are counted in the frames the program draws, not in seconds alone:
// a sanitized program under a software renderer on a loaded machine may
// draw one frame a second where a quiet one draws six, and what a test waits
// for comes a frame or a few after its cause. The program already counts
// its frames in its window's title ("... - N frames a second", changed once
// a second or once a frame, whichever is slower); nothing is added to it
// for the tests. A wait of ms ends when what it waits for holds, or once ms
// have passed and the program has also drawn as many frames as it would in
// ms at NOMINAL_FPS. With no window telling a rate (not yet drawing, or
// gone) the clock alone decides; a program that draws ever slower fails the
// wait after FRAME_WAIT_CEILING times ms and a few seconds, inside the
// window tests' ctest timeout.
#pragma once
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../world/window_shot.h"

namespace y3d::test {

// The rate a quiet machine's sanitized program draws at 1280x720, at which
// a wait's frames are counted.
constexpr double NOMINAL_FPS = 6;
constexpr int FRAME_WAIT_CEILING = 10;
// The first change a wait sees may tell frames begun before it, so a wait
// counts from the second: a short one needs a few seconds more at one frame
// a second.
constexpr int FRAME_WAIT_SLACK_MS = 4000;
// wait_frames takes a program drawing slower than this for one that stopped.
constexpr double SLOWEST_FPS = 0.2;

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

inline double steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The program's frames as its title counts them. The title changes at the
// end of the first frame that began a second or more after the frame that
// changed it last, and tells the frames drawn since; xprop reports every
// change as it comes, the same text set again too. So the frames counted
// are exact however long each one takes, every frame lies between two
// neighbouring changes, and the time between them bounds its length. Each
// change also holds the size a file (the world's record) had then, which
// places the file's lines among the frames.
class TITLE_SPY {
 public:
  struct CHANGE {
    double seconds;  // steady_seconds() when it was told
    int frames;      // drawn since the change before
    long long file_size;
  };
  explicit TITLE_SPY(std::string file = "") : file_(std::move(file)) {}
  TITLE_SPY(const TITLE_SPY&) = delete;
  TITLE_SPY& operator=(const TITLE_SPY&) = delete;
  ~TITLE_SPY() { stop(); }

  // True while it watches the window that tells its frame rate; looks for
  // one when none is watched, at once when asked to, else at most once a
  // second.
  bool look(bool at_once = false) {
    if (watching()) return true;
    const double now = steady_seconds();
    if (!at_once && now - looked_ < 1) return false;
    looked_ = now;
    stop();
    return start();
  }
  // True while the window it watches is there.
  bool watching() const { return pid_ > 0 && reading_; }
  std::vector<CHANGE> changes() const {
    std::lock_guard<std::mutex> hold(lock_);
    return changes_;
  }
  // The frames begun and ended since the watch began: those told by the
  // changes after its first (whose may have begun before).
  int frames() const {
    std::lock_guard<std::mutex> hold(lock_);
    int n = 0;
    for (size_t i = 1; i < changes_.size(); i++) n += changes_[i].frames;
    return n;
  }

 private:
  bool start() {
    FILE* ids = popen("xdotool search --name ' frames a second$' 2>/dev/null", "r");
    if (!ids) return false;
    char id[32] = "";
    const bool found = fscanf(ids, "%31s", id) == 1;
    pclose(ids);
    if (!found) return false;
    spy_ = popen(("echo $$; exec stdbuf -oL xprop -spy -id " + std::string(id) + " WM_NAME 2>/dev/null").c_str(), "r");
    char pid[32];
    if (spy_ && fgets(pid, sizeof pid, spy_) && (pid_ = std::atoi(pid)) > 0) {
      reading_ = true;
      reader_ = std::thread([this] { read_changes(); });
      return true;
    }
    if (spy_) pclose(spy_);
    spy_ = nullptr;
    pid_ = -1;
    return false;
  }
  void stop() {
    if (pid_ > 0) kill(pid_, SIGTERM);
    if (reader_.joinable()) reader_.join();
    if (spy_) pclose(spy_);
    spy_ = nullptr;
    pid_ = -1;
  }
  void read_changes() {
    char line[512];
    bool first = true;  // xprop tells the title it found before any change
    while (fgets(line, sizeof line, spy_)) {
      const double now = steady_seconds();
      const char* end = std::strstr(line, " frames a second");
      if (first || !end) {
        first = false;
        continue;
      }
      const std::string title(line, (size_t)(end - line));
      const size_t dash = title.rfind(" - ");
      struct stat s {};
      const long long size = !file_.empty() && stat(file_.c_str(), &s) == 0 ? (long long)s.st_size : 0;
      std::lock_guard<std::mutex> hold(lock_);
      changes_.push_back({now, dash == std::string::npos ? 0 : std::atoi(title.c_str() + dash + 3), size});
    }
    reading_ = false;
  }
  std::string file_;
  double looked_ = -1e9;
  FILE* spy_ = nullptr;
  int pid_ = -1;
  std::atomic<bool> reading_{false};
  std::thread reader_;
  mutable std::mutex lock_;
  std::vector<CHANGE> changes_;
};

// The longest time between neighbouring changes from `before` seconds ahead
// of the file's growing past offset to the first change after it: a bound
// on each frame drawn meanwhile. Infinite when no change came before or
// after it.
inline double longest_frame(const std::vector<TITLE_SPY::CHANGE>& changes, long long offset, double before) {
  size_t after = 0;
  while (after < changes.size() && changes[after].file_size < offset) after++;
  if (after == 0 || after == changes.size()) return INFINITY;
  const double from = changes[after - 1].seconds - before;
  double longest = 0;
  for (size_t i = 0; i < after; i++)
    if (changes[i + 1].seconds >= from) longest = std::max(longest, changes[i + 1].seconds - changes[i].seconds);
  return longest;
}

// The end of the line in text that first holds part, as an offset in the
// file the text was read from; -1 when none does.
inline long long line_end(const std::string& text, const std::string& part) {
  const size_t at = text.find(part);
  const size_t end = at == std::string::npos ? at : text.find('\n', at);
  return end == std::string::npos ? -1 : (long long)end + 1;
}

// A wait of ms, counted in the frames the title tells from its beginning.
struct FRAME_WAIT {
  using CLOCK = std::chrono::steady_clock;
  CLOCK::time_point start = CLOCK::now();
  int ms;
  TITLE_SPY title;
  explicit FRAME_WAIT(int ms) : ms(ms) { title.look(true); }
  // False once the wait is over.
  bool going_on() {
    // A window that starts telling its rate during the wait is watched from then.
    const bool watched = title.look();
    const double spent = std::chrono::duration<double>(CLOCK::now() - start).count() * 1000;
    if (spent < ms) return true;
    // No window telling its rate: no frames are coming, the clock decides.
    if (!watched || spent >= (double)ms * FRAME_WAIT_CEILING + FRAME_WAIT_SLACK_MS) return false;
    return title.frames() < (double)ms / 1000 * NOMINAL_FPS;
  }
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

// Returns once the program has drawn count frames more, or after the time a
// frame more takes at SLOWEST_FPS.
inline void wait_frames(int count) {
  TITLE_SPY title;
  title.look(true);
  const double give_up = steady_seconds() + (count + 1) / SLOWEST_FPS;
  while (title.frames() < count && steady_seconds() < give_up) {
    title.look();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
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
