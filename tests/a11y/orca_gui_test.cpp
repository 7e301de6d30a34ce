// Orca, the screen reader Debian ships, reading and driving the program as
// a blind player meets it: on the test's own Xvfb and session bus, with the
// accessibility bus and its registry, Orca started with its debug file (its
// "SPEECH OUTPUT" lines are what it says; orca_run.py flushes each line as
// it is written), the program started by the scripted world or alone on
// its sample settings page, keys pressed with xdotool.
//
// Orca refuses to start while another Orca of the same user runs anywhere
// on the machine, so these tests take a machine-wide lock and wait for any
// other Orca to be gone first; and Orca gives up on its own start when it
// takes more than a few seconds, which a loaded machine can cause, so a
// start that died is tried again.
#include <gtest/gtest.h>

#include <sys/file.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "../support/world_program.h"
#include "a11y_session.h"

using namespace a11y_test;
using y3d::test::frames_until;
using y3d::test::WORLD_PROGRAM;

namespace {

using CLOCK = std::chrono::steady_clock;

double ms_since(CLOCK::time_point t) { return std::chrono::duration<double, std::milli>(CLOCK::now() - t).count(); }

// Orca's profile: speech on, key echo on, no tutorial hints and no
// braille display, as a player who listens has it, so that what it says
// follows from what the program shows. Speech goes to the debug
// file alone: with no sound device, speech-dispatcher never finishes an
// utterance, and Orca waits on it.
const char ORCA_SETTINGS[] = R"({
 "general": {"startingProfile": ["Default", "default"], "activeProfile": ["Default", "default"]},
 "profiles": {"default": {"profile": ["Default", "default"], "enableSpeech": true,
   "speechServerFactory": "none", "speechFactoryModules": [], "enableKeyEcho": true,
   "enableEchoByCharacter": false, "enableTutorialMessages": false, "enableBraille": false}},
 "pronunciations": {},
 "keybindings": {}
})";

struct ORCA {
  std::string dir;
  pid_t pid = -1;
  int lock = -1;

  explicit ORCA(const std::string& dir) : dir(dir) {}
  ~ORCA() {
    stop_orca();
    if (lock >= 0) close(lock);
  }

  static bool other_orca() { return !run("pgrep -u \"$(id -u)\" -x orca").empty(); }

  // Orca's own shutdown can hang on a bus going away: it gets ten seconds.
  void stop_orca() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status;
    bool ended = false;
    for (int i = 0; i < 100 && !(ended = finished(pid, &status)); i++) sleep_ms(100);
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    pid = -1;
  }

  std::string debug() const { return slurp(dir + "/orca.debug"); }

  // Starts Orca and waits until it listens to the registry. False when it
  // would not start.
  bool start() {
    lock = open("/tmp/y3d-orca.lock", O_CREAT | O_RDWR, 0600);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) return false;
    // An Orca of another test may still be on its way out.
    for (int i = 0; i < 300 && other_orca(); i++) sleep_ms(100);
    if (other_orca()) return false;
    std::system(("mkdir -p '" + dir + "/orca-prefs'").c_str());
    std::ofstream(dir + "/orca-prefs/user-settings.conf") << ORCA_SETTINGS;
    // The accessibility bus and the registry up first, as on a desktop.
    set_accessibility(true);
    const std::string address = accessibility_bus();
    if (address.empty()) return false;
    registry_children(address);
    for (int attempt = 0; attempt < 3; attempt++) {
      pid = spawn({"/usr/bin/python3", Y3D_SOURCE_DIR "/tests/a11y/orca_run.py", "--user-prefs", dir + "/orca-prefs",
                   "--debug-file", dir + "/orca.debug"},
                  dir + "/orca.out", dir + "/orca.err");
      if (pid <= 0) return false;
      int status;
      for (int i = 0; i < 1200; i++) {
        if (debug().find("ORCA: Starting registry") != std::string::npos) return true;
        if (finished(pid, &status)) break;
        sleep_ms(100);
      }
      stop_orca();
    }
    return false;
  }

  // What Orca said, one line each, in order.
  std::vector<std::string> spoken() const {
    std::vector<std::string> out;
    const std::string text = debug();
    const std::string mark = "SPEECH OUTPUT: ";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
      const size_t end = text.find('\n', at);
      out.push_back(text.substr(at + mark.size(), end == std::string::npos ? std::string::npos : end - at - mark.size()));
    }
    return out;
  }

  // Waits until Orca has written nothing for a second and a half: it has
  // done with what came before.
  void settle() const {
    size_t size = debug().size();
    CLOCK::time_point still = CLOCK::now();
    frames_until(
        [&] {
          const size_t now = debug().size();
          if (now != size) {
            size = now;
            still = CLOCK::now();
          }
          return ms_since(still) >= 1500;
        },
        30000, 100);
  }

  // The index of the first line from `from` on that holds the text; -1.
  long said(const std::string& what, size_t from = 0) const {
    const std::vector<std::string> lines = spoken();
    for (size_t k = from; k < lines.size(); k++)
      if (lines[k].find(what) != std::string::npos) return (long)k;
    return -1;
  }
};

// The words of one SPEECH OUTPUT line: Orca writes them in single quotes,
// followed by the voice, a dictionary in braces.
std::string words_of(const std::string& line) {
  // The voice follows in braces, after a bracket when Orca spoke a list.
  std::string w = line.substr(0, std::min(line.find("{'"), line.find("[{'")));
  while (!w.empty() && w.back() == ' ') w.pop_back();
  if (!w.empty() && w.back() == '\'') w.pop_back();
  if (!w.empty() && w.front() == '\'') w.erase(0, 1);
  while (!w.empty() && w.back() == ' ') w.pop_back();
  return w;
}

std::string window_id() {
  std::string id = run("xdotool search --name ' frames a second$' | head -1");
  while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  return id;
}

// Keys as xdotool names them, to the program's window (found first when
// not given: the search alone takes a tenth of a second or more).
void keys(const std::string& names, const std::string& window = window_id()) {
  std::system(("xdotool key --window " + window + " --delay 60 " + names).c_str());
}
void focus_window() { std::system(("xdotool windowfocus --sync " + window_id()).c_str()); }

std::string transcript(const ORCA& orca, size_t from = 0) {
  std::string out;
  const std::vector<std::string> lines = orca.spoken();
  for (size_t k = from; k < lines.size(); k++) out += "  " + lines[k] + "\n";
  return out;
}

// Orca, then the program on its login form with the name filled in and the
// password field holding the focus, made the active window.
struct SESSION {
  WORLD_PROGRAM program;
  ORCA orca;
  explicit SESSION(const std::string& kind) : program(kind), orca(program.dir) { program.screen_reader = true; }
  // A failed test's folder stays for a look at Orca's whole debug file.
  ~SESSION() {
    orca.stop_orca();
    if (::testing::Test::HasFailure()) {
      program.keep = true;
      std::printf("yorvane3d: Orca's debug file stays in %s\n", program.dir.c_str());
    }
  }
  bool start(const std::string& world_args) {
    if (program.dir.empty() || !orca.start()) return false;
    program.start(world_args, "--size=1280x720");
    if (!WORLD_PROGRAM::drawing()) return false;
    focus_window();
    // Orca has found the program once it speaks of its window.
    if (!frames_until([&] { return orca.said("Yorvane") >= 0; }, 30000)) return false;
    orca.settle();
    return true;
  }
};

TEST(Orca, ReadsTheLoginFormLogsInAndHearsTheWorld) {
  SESSION s("orca-login");
  ASSERT_TRUE(s.start("")) << s.orca.debug().substr(0, 4000) << s.program.read("err");
  const ORCA& orca = s.orca;

  // Each Tab is answered with the element it reaches. How long Orca takes
  // is printed, not held to: a sanitized program on a busy machine draws a
  // frame a second or less, and the focus moves with the frame.
  // From the password field: the save switch (shown when the desktop keeps
  // passwords), the three buttons, the name, back to the password.
  std::vector<std::string> reached = {"Save password", "Create a Character", "Forgot password", "Enter", "Wren",
                                      "password"};
  for (size_t k = 0; k < reached.size(); k++) {
    const size_t before = orca.spoken().size();
    // The first Tab reaches the switch, or the first button without one.
    auto heard = [&] {
      if (k == 0 && orca.said(reached[0], before) < 0 && orca.said(reached[1], before) >= 0) reached.erase(reached.begin());
      return orca.said(reached[k], before) >= 0;
    };
    const std::string window = window_id();
    const CLOCK::time_point pressed = CLOCK::now();
    keys("Tab", window);
    EXPECT_TRUE(frames_until(heard, 3000, 10)) << "after Tab to " << reached[k] << ", Orca said:\n"
                                               << transcript(orca, before);
    std::printf("yorvane3d: Tab to %s heard after %.0f ms\n", reached[k].c_str(), ms_since(pressed));
    orca.settle();
  }

  // The password as typed is never spoken: each character is heard as a
  // hidden one (several typed within one frame are heard together).
  size_t before = orca.spoken().size();
  std::system(("xdotool type --window " + window_id() + " --delay 150 wren").c_str());
  auto hidden_heard = [&] {
    int hidden = 0;
    const std::vector<std::string> all = orca.spoken();
    for (size_t k = before; k < all.size(); k++) {
      std::string words = words_of(all[k]);
      if (words == "star" || words == "bullet") {
        hidden++;
        continue;
      }
      // Several heard at once: "4 bullet characters".
      int many = 0;
      char kind[16] = {};
      if (std::sscanf(words.c_str(), " %d %15s characters", &many, kind) == 2 &&
          words.find(" characters") != std::string::npos &&
          (std::string(kind) == "bullet" || std::string(kind) == "star")) {
        hidden += many;
        continue;
      }
      int dots = 0;
      for (size_t at = 0; (at = words.find("\xE2\x80\xA2", at)) != std::string::npos; at += 3) dots++;
      const size_t stars = (size_t)std::count(words.begin(), words.end(), '*');
      if (!words.empty() && (size_t)dots * 3 + stars == words.size()) hidden += dots + (int)stars;
    }
    return hidden;
  };
  frames_until([&] { return hidden_heard() >= 4; }, 5000);
  sleep_ms(500);
  for (size_t k = before; k < orca.spoken().size(); k++) {
    const std::string words = words_of(orca.spoken()[k]);
    EXPECT_EQ(words.find("wren"), std::string::npos) << words;
    for (const char* letter : {"w", "r", "e", "n"}) EXPECT_NE(words, letter) << words;
  }
  EXPECT_GE(hidden_heard(), 4) << "typing the password, Orca said:\n" << transcript(orca, before);

  // Entering: the world's first story line is heard.
  before = orca.spoken().size();
  keys("Return");
  ASSERT_TRUE(s.program.holds("record", "\"event\": \"entered\"", 120000)) << s.program.read("err");
  EXPECT_TRUE(frames_until([&] { return orca.said("Welcome to the clearing", before) >= 0; }, 20000))
      << "after entering, Orca said:\n" << transcript(orca, before);

  // A chat line is heard when it arrives. Typing waits until Orca tells
  // that Enter put the focus on the command line, as a player waits for it.
  before = orca.spoken().size();
  keys("Return");
  ASSERT_TRUE(frames_until([&] { return orca.said("Type a command", before) >= 0; }, 20000))
      << "after Enter in the world, Orca said:\n" << transcript(orca, before);
  std::system(("xdotool type --window " + window_id() + " --delay 60 'chat Hello from the pond'").c_str());
  before = orca.spoken().size();
  keys("Return");
  ASSERT_TRUE(s.program.holds("record", "chat Hello from the pond", 30000));
  EXPECT_TRUE(frames_until([&] { return orca.said("Wren: Hello from the pond", before) >= 0; }, 20000))
      << "after the chat line went out, Orca said:\n" << transcript(orca, before);
}

TEST(Orca, HearsTheFightsTurn) {
  SESSION s("orca-fight");
  s.program.exports = "Y3D_WORLD_QUERY=fight=2";
  ASSERT_TRUE(s.start("--login")) << s.orca.debug().substr(0, 4000) << s.program.read("err");
  ASSERT_TRUE(s.program.holds("record", "\"event\": \"entered\"", 120000)) << s.program.read("err");
  const size_t before = 0;
  EXPECT_TRUE(frames_until(
      [&] {
        for (const std::string& line : s.orca.spoken()) {
          std::string lower = line;
          std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
          if (lower.find("your turn") != std::string::npos) return true;
        }
        return false;
      },
      60000))
      << "in the fight, Orca said:\n" << transcript(s.orca, before);
}

// The program's sample settings page, without a world: the choice of views
// is heard as radio buttons, the current one selected, and Right moves the
// selection and Orca with it.
TEST(Orca, HearsAChoiceAsRadioButtons) {
  char name[] = "/tmp/y3d-orca-choice.XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const std::string dir = name;
  ORCA orca(dir);
  ASSERT_TRUE(orca.start()) << orca.debug().substr(0, 4000);
  const pid_t program = spawn({Y3D_BINARY_DIR "/yorvane3d", "--gles", "--ui=3", "--size=800x600"},
                              dir + "/program.out", dir + "/program.err");
  ASSERT_TRUE(WORLD_PROGRAM::drawing()) << slurp(dir + "/program.err");
  focus_window();
  ASSERT_TRUE(frames_until([&] { return orca.said("Yorvane") >= 0; }, 30000)) << transcript(orca);
  orca.settle();
  // Tab by Tab to the choice, past the page's tabs, sliders and switches.
  const std::string window = window_id();
  long heard = -1;
  for (int k = 0; k < 20 && heard < 0; k++) {
    const size_t before = orca.spoken().size();
    keys("Tab", window);
    orca.settle();
    heard = orca.said("radio button", before);
  }
  ASSERT_GE(heard, 0) << transcript(orca);
  const std::vector<std::string> lines = orca.spoken();
  std::string around;
  for (long k = std::max(0L, heard - 3); k <= heard; k++) around += words_of(lines[(size_t)k]) + " ";
  EXPECT_NE(around.find("View panel"), std::string::npos) << around;
  EXPECT_NE(around.find("Isometric"), std::string::npos) << around;
  EXPECT_NE(around.find("selected radio button"), std::string::npos) << around;
  const size_t before = orca.spoken().size();
  keys("Right", window);
  EXPECT_TRUE(frames_until([&] { return orca.said("3D", before) >= 0; }, 20000)) << transcript(orca, before);
  // Orca first, while the program it reads still answers.
  orca.stop_orca();
  stop(program);
  if (!::testing::Test::HasFailure()) std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
