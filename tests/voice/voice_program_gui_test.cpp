// The program in voice mode, as scripts/run starts it, on SDL's disk audio
// driver: lines typed into the chat line reach the world, which answers with
// its room, a question and the player's turn. The world is asked to speak
// the room's sentences, hears the typed "yes" as the question's own command,
// and gets one "turn_heard" once the turn's sentence has been fetched and
// played.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../support/world_program.h"
#include "base/json.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// One line of the world's record: a text frame the program sent, or a plain
// HTTP request it made.
struct HEARD {
  double time = 0;
  std::string frame;  // the frame's JSON text; empty for a request
  std::string path;   // the request's path
};

class VoiceProgram : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    char tmpl[] = "/tmp/y3d-voice.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "/config/yorvane'").c_str()), 0);
    std::ofstream(dir + "/config/yorvane/settings.txt") << "view_picture=none\nvoice_mode=1\n";
  }
  void TearDown() override {
    std::string pid = slurp(dir + "/pid");
    while (!pid.empty() && pid.back() == '\n') pid.pop_back();
    if (!pid.empty())
      std::system(("pkill -TERM -P " + pid + "; for i in $(seq 100); do kill -0 " + pid +
                   " 2>/dev/null || break; sleep 0.1; done; pkill -KILL -P " + pid + " 2>/dev/null; kill " + pid +
                   " 2>/dev/null")
                      .c_str());
    std::system(("rm -rf '" + dir + "'").c_str());
  }
  std::vector<HEARD> heard() {
    std::vector<HEARD> out;
    std::istringstream lines(slurp(dir + "/record"));
    for (std::string line; std::getline(lines, line);) {
      y3d::json::VALUE v;
      if (!y3d::json::parse(line.data(), line.size(), v)) continue;
      HEARD h;
      h.time = v.number("time", -1);
      if (std::string(v.text("kind", "")) == "text") {
        h.frame = v.text("data", "");
      } else if (std::string(v.text("event", "")) == "http") {
        h.path = v.text("path", "");
      } else {
        continue;
      }
      out.push_back(h);
    }
    return out;
  }
  // The record's frames that hold the text, in order.
  std::vector<HEARD> frames_with(const std::string& text) {
    std::vector<HEARD> out;
    for (const HEARD& h : heard())
      if (h.frame.find(text) != std::string::npos) out.push_back(h);
    return out;
  }
  // Polls the record until done(), for about two minutes counted in frames.
  bool until(const std::function<bool()>& done) { return y3d::test::frames_until(done, 120000); }
  // Enter opens the chat line; the text and Enter send it.
  static void chat(const std::string& text) {
    std::system(("W=$(xdotool search --name 'Yorvane' | head -1); xdotool windowfocus --sync $W key --delay 100 "
                 "Return type --delay 100 '" +
                 text + "'; xdotool key --delay 100 Return")
                    .c_str());
  }
  std::string why() { return slurp(dir + "/record").substr(0, 6000) + slurp(dir + "/err"); }
};

TEST_F(VoiceProgram, TheRoomIsSpokenYesAnswersTheQuestionAndTheTurnIsHeard) {
  std::ofstream(dir + "/run.sh") << "export XDG_CONFIG_HOME='" << dir << "/config' MESA_GLES_VERSION_OVERRIDE=3.0"
                                 << " SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" << dir << "/audio.raw'\n"
                                 << "/usr/bin/python3 '" Y3D_SOURCE_DIR "/tests/peers/scripted_world.py' --login"
                                 << " --record '" << dir << "/record' --run '" Y3D_BINARY_DIR "/yorvane3d' --gles"
                                 << " --size=640x360 >'" << dir << "/out' 2>'" << dir << "/err' &\n"
                                 << "echo $! >'" << dir << "/pid'\n";
  ASSERT_EQ(std::system(("bash '" + dir + "/run.sh'").c_str()), 0);
  ASSERT_EQ(std::system("timeout 180 sh -c 'until xdotool search --name \"frames a second\" >/dev/null 2>&1; do "
                        "sleep 0.2; done'"),
            0)
      << slurp(dir + "/err");
  // In the world: the speech client has asked what the world speaks.
  ASSERT_TRUE(until([&] { return !frames_with(R"("t":"tts_info")").empty(); })) << why();

  // The room, gathered and cut into sentences, each asked of the world.
  chat("look");
  ASSERT_TRUE(until([&] { return !frames_with(R"("text":"Exits: north, east.")").empty(); })) << why();
  const double looked = frames_with(R"({"t":"cmd","text":"look"})").at(0).time;
  std::vector<std::string> spoken;
  for (const HEARD& h : frames_with(R"({"t":"tts",)")) {
    if (h.time < looked) continue;
    y3d::json::VALUE v;
    ASSERT_TRUE(y3d::json::parse(h.frame.data(), h.frame.size(), v)) << h.frame;
    spoken.push_back(v.text("text", ""));
  }
  EXPECT_EQ(spoken, (std::vector<std::string>{"The Meadow.", "Grass runs down to a pond.", "A stone hut stands here.",
                                              "Exits: north, east."}));

  // A question, then "yes" typed into the chat line: the world gets the
  // question's own command, never the word.
  chat("ask");
  ASSERT_TRUE(until([&] { return !frames_with(R"("text":"Say yes to buy, or no.")").empty(); })) << why();
  chat("yes");
  ASSERT_TRUE(until([&] { return !frames_with(R"({"t":"cmd","text":"buy sword"})").empty(); })) << why();
  EXPECT_TRUE(frames_with(R"({"t":"cmd","text":"yes"})").empty()) << "the voice took the line";

  // The player's turn: its sentence is fetched and played, then the world
  // hears that it was heard, once.
  chat("turn");
  ASSERT_TRUE(until([&] { return !frames_with(R"({"t":"turn_heard"})").empty(); })) << why();
  const double asked = frames_with(R"("text":"Your turn.")").at(0).time;
  const double heard_at = frames_with(R"({"t":"turn_heard"})").at(0).time;
  // Its audio is the last the program fetched.
  double fetched = -1;
  for (const HEARD& h : heard())
    if (h.path.rfind("/speech/", 0) == 0) fetched = h.time;
  EXPECT_GT(fetched, asked) << "the turn's sentence was fetched\n" << why();
  // espeak-ng's "Your turn." lasts almost a second, played in real time.
  EXPECT_GT(heard_at - fetched, 0.5) << "after its audio had played\n" << why();
  // The same turn brings no second one while the program runs on for some
  // seconds' frames.
  y3d::test::frames_until([] { return false; }, 3000);
  EXPECT_EQ(frames_with(R"({"t":"turn_heard"})").size(), 1u) << why();
  EXPECT_EQ(frames_with(R"("text":"Your turn.")").size(), 1u) << why();
}

}  // namespace
