// Orca, the screen reader Debian ships, reading and driving the program as
// a blind player meets it: on the test's own Xvfb and session bus, with the
// accessibility bus and its registry, Orca started with its debug file (its
// "SPEECH OUTPUT" lines are what it says; orca_run.py flushes each line as
// it is written), the program started by the scripted world or alone on
// its sample settings page, keys pressed with xdotool.
//
// Orca refuses to start while another Orca of the same user runs anywhere
// on the machine, so these tests take a machine-wide lock (another run's
// test may hold it for some minutes: the wait says who holds it, and gives
// up well inside the test's time) and wait for any other Orca to be gone
// first; and Orca gives up on its own start when it takes more than a few
// seconds, which a loaded machine can cause, so a start that died is tried
// again.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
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

constexpr char LOCK_PATH[] = "/tmp/y3d-orca.lock";
// How long a test waits for another's Orca: one of these tests takes a
// few minutes on a loaded machine, where another run's may hold the lock
// all along, and the wait must leave its own time (the tests' timeout).
constexpr int LOCK_WAIT_MS = 600000;

// Who holds the lock: the process the kernel names for it (/proc/locks),
// with its command line, and what it wrote there when it is one of these
// tests.
std::string lock_holder() {
  struct stat file;
  if (stat(LOCK_PATH, &file) != 0) return "nobody";
  const std::string inode = ":" + std::to_string(file.st_ino) + " ";
  std::istringstream locks(slurp("/proc/locks"));
  std::string pid;
  for (std::string line; pid.empty() && std::getline(locks, line);) {
    if (line.find("FLOCK") == std::string::npos || line.find(inode) == std::string::npos) continue;
    std::istringstream fields(line);
    std::string field;
    for (int k = 0; k < 5 && fields >> field; k++) pid = field;  // "1:", FLOCK, ADVISORY, WRITE, the pid
  }
  if (pid.empty()) return "a process the kernel does not name";
  std::string command = slurp("/proc/" + pid + "/cmdline");
  std::replace(command.begin(), command.end(), '\0', ' ');
  std::string holder = "pid " + pid + " (" + command.substr(0, 200) + ")";
  const std::string signed_by = slurp(LOCK_PATH);
  if (signed_by.rfind("pid " + pid + " ", 0) == 0) holder = signed_by.substr(0, signed_by.find('\n'));
  return holder;
}

struct ORCA {
  std::string dir;
  pid_t pid = -1;
  int lock = -1;
  std::string why;  // why it would not start

  explicit ORCA(const std::string& dir) : dir(dir) {}
  ~ORCA() {
    stop_orca();
    if (lock >= 0) close(lock);
  }

  static bool other_orca() { return !run("pgrep -u \"$(id -u)\" -x orca").empty(); }

  // The machine-wide lock, taken and signed with this test's name; false,
  // with why, when another holds it past the wait.
  bool take_lock() {
    // Not handed to Orca, the world or the program: one of them left
    // behind by a test that was killed would hold the lock for ever.
    lock = open(LOCK_PATH, O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (lock < 0) {
      why = "cannot open " + std::string(LOCK_PATH);
      return false;
    }
    const CLOCK::time_point since = CLOCK::now();
    for (int tries = 0; flock(lock, LOCK_EX | LOCK_NB) != 0; tries++) {
      if (ms_since(since) >= LOCK_WAIT_MS) {
        why = "Orca's lock is still held after " + std::to_string(LOCK_WAIT_MS / 1000) + " s, by " + lock_holder();
        return false;
      }
      if (tries % 30 == 0) std::printf("yorvane3d: waiting for Orca's lock, held by %s\n", lock_holder().c_str());
      std::fflush(stdout);
      sleep_ms(1000);
    }
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const time_t now = time(nullptr);
    char when[32] = "";
    strftime(when, sizeof when, "%H:%M:%S", localtime(&now));
    const std::string signature = "pid " + std::to_string(getpid()) + " (" +
                                  (test ? std::string(test->test_suite_name()) + "." + test->name() : "an Orca test") +
                                  " in " + dir + "), since " + when + "\n";
    if (ftruncate(lock, 0) != 0 || pwrite(lock, signature.data(), signature.size(), 0) < 0) {
      // Unsigned: a waiter says only that the lock is held.
    }
    return true;
  }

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
    if (!take_lock()) return false;
    // An Orca of another test may still be on its way out.
    for (int i = 0; i < 300 && other_orca(); i++) sleep_ms(100);
    if (other_orca()) {
      why = "another Orca of this user runs: " + run("pgrep -a -u \"$(id -u)\" -x orca");
      return false;
    }
    std::system(("mkdir -p '" + dir + "/orca-prefs'").c_str());
    std::ofstream(dir + "/orca-prefs/user-settings.conf") << ORCA_SETTINGS;
    // The accessibility bus and the registry up first, as on a desktop.
    set_accessibility(true);
    const std::string address = accessibility_bus();
    if (address.empty()) {
      why = "no accessibility bus";
      return false;
    }
    registry_children(address);
    for (int attempt = 0; attempt < 3; attempt++) {
      pid = spawn({"/usr/bin/python3", Y3D_SOURCE_DIR "/tests/a11y/orca_run.py", "--user-prefs", dir + "/orca-prefs",
                   "--debug-file", dir + "/orca.debug"},
                  dir + "/orca.out", dir + "/orca.err");
      if (pid <= 0) {
        why = "Orca could not be started";
        return false;
      }
      int status;
      for (int i = 0; i < 1200; i++) {
        if (debug().find("ORCA: Starting registry") != std::string::npos) return true;
        if (finished(pid, &status)) break;
        sleep_ms(100);
      }
      stop_orca();
    }
    why = "Orca did not reach the registry in three starts";
    return false;
  }

  // What Orca said, one utterance each, in order. An utterance of several
  // lines (announcements that came together) runs on over the debug file's
  // lines that follow it indented; its lines are joined by newlines.
  std::vector<std::string> spoken() const {
    std::vector<std::string> out;
    const std::string text = debug();
    const std::string mark = "SPEECH OUTPUT: ";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
      std::string said;
      size_t from = at + mark.size();
      for (;;) {
        const size_t end = text.find('\n', from);
        said += text.substr(from, end == std::string::npos ? std::string::npos : end - from);
        if (end == std::string::npos || end + 1 >= text.size() || text[end + 1] != ' ') break;
        from = text.find_first_not_of(' ', end + 1);
        if (from == std::string::npos) break;
        said += '\n';
      }
      out.push_back(said);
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

// How many lines from `from` on Orca said holding the words.
size_t times_said(const ORCA& orca, const std::string& words, size_t from = 0) {
  size_t n = 0;
  const std::vector<std::string> lines = orca.spoken();
  for (size_t k = from; k < lines.size(); k++) n += lines[k].find(words) != std::string::npos;
  return n;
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
  ASSERT_TRUE(s.start("")) << s.orca.why << "\n" << s.orca.debug().substr(0, 4000) << s.program.read("err");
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
  // Left with Escape, the line says where the keys went; Enter opens it
  // again.
  orca.settle();
  before = orca.spoken().size();
  keys("Escape");
  EXPECT_TRUE(frames_until([&] { return orca.said("The keys are back with the world.", before) >= 0; }, 20000))
      << "after Escape in the chat line, Orca said:\n" << transcript(orca, before);
  // Orca takes the line for where its focus still is, and says nothing
  // as the program's focus comes back to it.
  orca.settle();
  const size_t looked = orca.debug().size();
  keys("Return");
  ASSERT_TRUE(frames_until(
      [&] { return orca.debug().find("EVENT MANAGER: focus: for [entry | Type a command]", looked) != std::string::npos; },
      20000))
      << "after Enter in the world, Orca said:\n" << transcript(orca, before);
  std::system(("xdotool type --window " + window_id() + " --delay 60 'chat Hello from the pond'").c_str());
  before = orca.spoken().size();
  keys("Return");
  ASSERT_TRUE(s.program.holds("record", "chat Hello from the pond", 30000));
  EXPECT_TRUE(frames_until([&] { return orca.said("Wren: Hello from the pond", before) >= 0; }, 20000))
      << "after the chat line went out, Orca said:\n" << transcript(orca, before);

  // The game menu by keys, to the character sheet: the menu's frame is no
  // dialog of its own, so the sheet's texts are told once, with its page.
  orca.settle();
  before = orca.spoken().size();
  keys("Escape");
  ASSERT_TRUE(frames_until([&] { return orca.said("Items", before) >= 0; }, 30000))
      << "after Escape, Orca said:\n" << transcript(orca, before);
  for (const char* line : {"Equipment", "Skills & stats"}) {
    const size_t pressed = orca.spoken().size();
    keys("Down");
    ASSERT_TRUE(frames_until([&] { return orca.said(line, pressed) >= 0; }, 30000))
        << "for " << line << ", Orca said:\n" << transcript(orca, before);
  }
  const size_t page = orca.spoken().size();
  keys("Return");
  ASSERT_TRUE(frames_until([&] { return orca.said("Skills & stats", page) >= 0; }, 30000))
      << "after Return, Orca said:\n" << transcript(orca, before);
  orca.settle();
  EXPECT_EQ(times_said(orca, "Menu dialog"), 0u) << transcript(orca, before);
  EXPECT_EQ(times_said(orca, "points to place", page), 1u) << transcript(orca, before);
}

// Every line of the fight the world sent, in order, as its record has them.
std::vector<std::string> fight_lines(const WORLD_PROGRAM& program) {
  std::vector<std::string> lines;
  for (const y3d::json::VALUE& v : json_lines(program.read("record")))
    if (std::string(v.text("event", "")) == "fight_line") lines.push_back(v.text("text", ""));
  return lines;
}

// A blind player in the 3D view: Tab picks a creature, which Orca tells;
// the chat line starts a fight; each turn is answered with Return alone
// (the turn's Attack, the first foe of the list, the go of its odds), and
// Orca tells each control as it takes the focus and every line of the
// fight as it comes, to the victory and its spoils.
TEST(Orca, WinsTheFightByKeysHearingEveryLine) {
  SESSION s("orca-fight");
  s.program.exports = "Y3D_WORLD_QUERY='hud=on&far=none&turn=600'";
  ASSERT_TRUE(s.start("--login")) << s.orca.why << "\n" << s.orca.debug().substr(0, 4000) << s.program.read("err");
  ASSERT_TRUE(s.program.holds("record", "\"event\": \"entered\"", 120000)) << s.program.read("err");
  const ORCA& orca = s.orca;

  // The target: the nearest creature, told as the target card names it.
  size_t before = orca.spoken().size();
  std::string window = window_id();
  for (int k = 0; k < 5 && orca.said("Target: ", before) < 0; k++) {
    keys("Tab", window);
    frames_until([&] { return orca.said("Target: ", before) >= 0; }, 10000);
  }
  EXPECT_GE(orca.said("Target: Lean Wolf", before), 0) << "after Tab, Orca said:\n" << transcript(orca, before);

  // The fight, asked for from the chat line.
  before = orca.spoken().size();
  keys("Return", window);
  ASSERT_TRUE(frames_until([&] { return orca.said("Type a command", before) >= 0; }, 20000))
      << "after Enter, Orca said:\n" << transcript(orca, before);
  std::system(("xdotool type --window " + window + " --delay 60 fight").c_str());
  keys("Return", window);
  ASSERT_TRUE(s.program.holds("record", R"({\"t\":\"cmd\",\"text\":\"fight\"})", 30000));

  // Four blows: each turn's Return on Attack, on the first foe, on the go
  // of its odds, each once Orca has told the control it comes to.
  const char* const blows[] = {"Wren's firebolt scorches the Grey Wolf for 7.", "Wren smashes the Grey Wolf for 24.",
                               "Wren smashes the Lean Wolf for 24.", "The Lean Wolf falls."};
  size_t blown = 0;  // where Orca told the last blow
  for (int blow = 0; blow < 4; blow++) {
    SCOPED_TRACE(blow);
    const std::string round = "Round " + std::to_string(blow + 1);
    ASSERT_TRUE(frames_until([&] { return orca.said(round, before) >= 0; }, 120000))
        << "Orca said:\n" << transcript(orca, before);
    // Each turn's menu gives its Attack the focus as it shows, and Orca
    // tells it with no key pressed; the focus and the round come in one
    // frame, and Orca may tell either first.
    const size_t turn = blow == 0 ? before : blown + 1;
    ASSERT_TRUE(frames_until([&] { return orca.said("Attack", turn) >= 0; }, 60000))
        << "Orca said:\n" << transcript(orca, before);
    if (blow == 0) {
      // The skills first: one that cannot be used now is still reached, and
      // says why; Escape goes back to the turn's Attack. From Attack, where
      // the player hears they are, the first Tab goes on to Skills.
      before = orca.spoken().size();
      for (const char* control : {"Skills", "Firebolt"}) {
        const size_t pressed = orca.spoken().size();
        keys(control[0] == 'S' ? "Tab" : "Return", window);
        ASSERT_TRUE(frames_until([&] { return orca.said(control, pressed) >= 0; }, 60000))
            << "for " << control << ", Orca said:\n" << transcript(orca, before);
      }
      for (const char* control : {"Cleave", "Mend", "Starfall"}) {
        const size_t pressed = orca.spoken().size();
        keys("Tab", window);
        ASSERT_TRUE(frames_until([&] { return orca.said(control, pressed) >= 0; }, 60000))
            << "for " << control << ", Orca said:\n" << transcript(orca, before);
      }
      orca.settle();
      EXPECT_GE(orca.said("Not enough spirit.", (size_t)orca.said("Starfall", before)), 0)
          << "Orca said:\n" << transcript(orca, before);
      const size_t pressed = orca.spoken().size();
      keys("Escape", window);
      ASSERT_TRUE(frames_until([&] { return orca.said("Attack", pressed) >= 0; }, 60000))
          << "after Escape, Orca said:\n" << transcript(orca, before);
    }
    before = orca.spoken().size();
    for (const char* control : {"Wolf", "Attack"}) {
      const size_t pressed = orca.spoken().size();
      keys("Return", window);
      ASSERT_TRUE(frames_until([&] { return orca.said(control, pressed) >= 0; }, 60000))
          << "after Return, for " << control << ", Orca said:\n" << transcript(orca, before);
    }
    keys("Return", window);
    ASSERT_TRUE(frames_until([&] { return orca.said(blows[blow], before) >= 0; }, 120000))
        << "after the blow, Orca said:\n" << transcript(orca, before);
    blown = (size_t)orca.said(blows[blow], before);
  }
  ASSERT_TRUE(frames_until([&] { return orca.said("+35 gold") >= 0; }, 120000)) << transcript(orca, before);
  orca.settle();
  for (const char* end : {"Victory!", "+140 experience", "+35 gold", "Found: Wolf pelt"})
    EXPECT_GE(orca.said(end), 0) << end;
  // Every line the world sent, heard as often as it came, and no more.
  const std::vector<std::string> lines = fight_lines(s.program);
  ASSERT_GE(lines.size(), 20u) << s.program.read("record").substr(0, 4000);
  for (const std::string& line : lines) {
    const size_t came = (size_t)std::count(lines.begin(), lines.end(), line);
    EXPECT_EQ(times_said(orca, line), came) << line << "\nOrca said:\n" << transcript(orca);
  }
}

// The steps that go somewhere among the "move" messages the world recorded.
size_t steps_walked(const WORLD_PROGRAM& program) {
  size_t n = 0;
  for (const y3d::json::VALUE& line : json_lines(program.read("record"))) {
    if (std::string(line.text("kind", "")) != "text") continue;
    const std::string data = line.text("data", "");
    y3d::json::VALUE v;
    if (!y3d::json::parse(data.data(), data.size(), v) || std::string(v.text("t", "")) != "move") continue;
    for (const y3d::json::VALUE& step : v.get("l").items)
      n += step.items.size() >= 3 && (step.items[1].number_value != 0 || step.items[2].number_value != 0);
  }
  return n;
}

// A blind player presses an arrow as the world lets them in, while Orca
// reads the world's first lines: Left held from the moment the world
// records the entry walks, and held again later walks still; no focus
// that no key asked for takes Orca to a status card.
TEST(Orca, AnArrowHeldAsTheWorldLetsThePlayerInWalks) {
  SESSION s("orca-walk");
  s.program.exports = "Y3D_WORLD_QUERY='mobs=on&rooms=on'";
  ASSERT_TRUE(s.start("")) << s.orca.why << "\n" << s.orca.debug().substr(0, 4000) << s.program.read("err");
  const ORCA& orca = s.orca;
  const std::string window = window_id();
  std::system(("xdotool type --window " + window + " --delay 150 wren").c_str());
  keys("Return", window);
  ASSERT_TRUE(s.program.holds("record", "\"event\": \"entered\"", 120000)) << s.program.read("err");
  const size_t entered = orca.spoken().size();
  // Held as a player holds it: the window has the keyboard's focus, and
  // the key repeats.
  std::system("xdotool keydown Left");
  const bool walked = frames_until([&] { return steps_walked(s.program) > 0; }, 30000);
  std::system("xdotool keyup Left");
  EXPECT_TRUE(walked) << "Orca said:\n" << transcript(orca, entered);
  orca.settle();
  EXPECT_LT(orca.said("push button", entered), 0) << "no focus moved\n" << transcript(orca, entered);

  const size_t before = steps_walked(s.program);
  std::system("xdotool keydown Left");
  const bool again = frames_until([&] { return steps_walked(s.program) > before; }, 30000);
  std::system("xdotool keyup Left");
  EXPECT_TRUE(again) << "held again, Left walked";
  orca.settle();
  EXPECT_LT(orca.said("push button", entered), 0) << transcript(orca, entered);
  EXPECT_GE(orca.said("Welcome to the clearing", entered), 0) << transcript(orca, entered);
}

// Everything Orca said, one utterance a line, and where in it the first
// occurrence of each of the words stands, each looked for after the one
// before; npos from the first not found on.
std::vector<size_t> said_in_order(const ORCA& orca, const std::vector<std::string>& words) {
  std::string all;
  for (const std::string& line : orca.spoken()) all += line + "\n";
  std::vector<size_t> at;
  size_t from = 0;
  for (const std::string& w : words) {
    from = from == std::string::npos ? from : all.find(w, from);
    at.push_back(from);
    if (from != std::string::npos) from += w.size();
  }
  return at;
}

// A blind player in the text view, the fight coming three seconds after
// the entry: the world's first lines are heard once each, whole (a line of
// links too); each turn is told and its Attack takes the focus; Return on
// Attack and the foe's name typed short win it; and every line of the
// fight is heard once, in the order it came, the last blow before the
// victory.
TEST(Orca, HearsTheTextViewsFightFromItsFirstLinesOnce) {
  SESSION s("orca-text");
  s.program.exports = "Y3D_WORLD_QUERY='fight=3&turn=600&mobs=on&rooms=on'";
  s.program.settings("view_picture=none\nview_text=1\n");
  ASSERT_TRUE(s.start("")) << s.orca.why << "\n" << s.orca.debug().substr(0, 4000) << s.program.read("err");
  const ORCA& orca = s.orca;
  const std::string window = window_id();
  // The password typed, as a blind player logs in.
  std::system(("xdotool type --window " + window + " --delay 150 wren").c_str());
  keys("Return", window);
  ASSERT_TRUE(s.program.holds("record", "\"event\": \"entered\"", 120000)) << s.program.read("err");

  const char* const foes[] = {"grey", "grey", "lean", "lean"};
  const char* const blows[] = {"Wren's firebolt scorches the Grey Wolf for 7.", "Wren smashes the Grey Wolf for 24.",
                               "Wren smashes the Lean Wolf for 24.", "The Lean Wolf falls."};
  size_t before = 0;
  size_t struck = 0;  // where the last blow was asked for
  for (int blow = 0; blow < 4; blow++) {
    SCOPED_TRACE(blow);
    ASSERT_TRUE(frames_until([&] { return times_said(orca, "Your turn") > (size_t)blow; }, 120000))
        << "Orca said:\n" << transcript(orca, before);
    // The turn's Attack takes the focus in the frame the turn begins; Orca
    // may tell the focus before the turn or the last round's lines.
    ASSERT_TRUE(frames_until([&] { return orca.said("Attack", struck) >= 0; }, 60000))
        << "Orca said:\n" << transcript(orca, struck);
    before = orca.spoken().size();
    keys("Return", window);
    ASSERT_TRUE(frames_until([&] { return orca.said("press a foe", before) >= 0; }, 60000))
        << "after Return on Attack, Orca said:\n" << transcript(orca, before);
    orca.settle();
    std::system(("xdotool type --window " + window + " --delay 60 " + foes[blow]).c_str());
    struck = orca.spoken().size();
    keys("Return", window);
    ASSERT_TRUE(frames_until([&] { return orca.said(blows[blow], before) >= 0; }, 120000))
        << "after the blow, Orca said:\n" << transcript(orca, before);
    before = (size_t)orca.said(blows[blow], before) + 1;
  }
  ASSERT_TRUE(frames_until([&] { return orca.said("+35 gold") >= 0; }, 120000)) << transcript(orca);
  orca.settle();
  std::printf("yorvane3d: Orca said:\n%s", transcript(orca).c_str());

  for (const char* line : {"Tobin says: Welcome to the clearing, traveller.", "In sight: Fallen log; Old well.",
                           "Here: Mira, Tobin.", "Exits: gate, south, north (a narrow path), up."})
    EXPECT_EQ(times_said(orca, line), 1u) << line << "\nOrca said:\n" << transcript(orca);
  EXPECT_EQ(times_said(orca, "Your turn"), 4u) << transcript(orca);
  // Every line of the fight, as often as it came and in its order, the
  // last blow before the end.
  std::vector<std::string> lines = fight_lines(s.program);
  ASSERT_GE(lines.size(), 20u) << s.program.read("record").substr(0, 4000);
  for (const std::string& line : lines) {
    const size_t came = (size_t)std::count(lines.begin(), lines.end(), line);
    EXPECT_EQ(times_said(orca, line), came) << line << "\nOrca said:\n" << transcript(orca);
  }
  lines.push_back("Victory!");
  const std::vector<size_t> at = said_in_order(orca, lines);
  for (size_t k = 0; k < lines.size(); k++)
    EXPECT_NE(at[k], std::string::npos) << "heard out of order from " << lines[k] << "\nOrca said:\n"
                                        << transcript(orca);
}

// The program's sample settings page, without a world: the choice of views
// is heard as radio buttons, the current one selected, and Right moves the
// selection and Orca with it.
TEST(Orca, HearsAChoiceAsRadioButtons) {
  char name[] = "/tmp/y3d-orca-choice.XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const std::string dir = name;
  ORCA orca(dir);
  ASSERT_TRUE(orca.start()) << orca.why << "\n" << orca.debug().substr(0, 4000);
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
