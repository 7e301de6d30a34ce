// The program itself under its own Xvfb, started by the scripted world as
// scripts/run starts it, with a private settings folder: a player opens the
// settings from the game menu, seen through a screen reader's view and
// driven by pointer and keys. A key captured on the Keys tab goes to the
// world in the "keys" message; a sound slider moved is written to
// settings.txt at once, "Hear it" reaches the world as its sentence, and
// Escape and Back return to the menu.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "../../support/world_program.h"

namespace {

using y3d::test::WORLD_PROGRAM;

std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class SettingsProgram : public ::testing::Test {
 protected:
  WORLD_PROGRAM run{"settings"};
  const std::string& dir = run.dir;
  void SetUp() override { ASSERT_FALSE(dir.empty()); }
  // The world starts the program logged in as Wren; the player script then
  // does its part. Answers the script's output.
  std::string play() {
    run.screen_reader = true;
    run.start("--login", "--size=1280x720");
    std::system(("timeout 900 /usr/bin/python3 '" Y3D_SOURCE_DIR "/tests/menus/program/settings_player.py' '" + dir +
                 "/record' >'" + dir + "/player' 2>'" + dir + "/player.err'")
                    .c_str());
    return slurp(dir + "/player");
  }
  // The player has seen what these tell come about: a few seconds' frames
  // are left for the file to be written.
  bool file_holds(const std::string& name, const std::string& text) { return run.holds(name, text, 10000); }
  std::string why() { return slurp(dir + "/player.err") + slurp(dir + "/err"); }
};

// One start of the program for both, as a start is slow under the sanitizers.
TEST_F(SettingsProgram, KeysSoundAndVoiceAsAPlayerMeetsThem) {
  const std::string out = play();
  EXPECT_TRUE(holds(out, R"("what": "menu", "line": "Controls", "shown": true)")) << out << why();
  // Every window a reader meets in the game, its menu and its settings has
  // the name a player reads on it, or what the game calls it. The game
  // menu's screen and cards show no name, and are no windows to a reader:
  // a named window around a named page told the page's texts twice.
  for (const char* where : {"play", "menu", "settings"})
    EXPECT_TRUE(holds(out, std::string(R"("what": "windows", "where": ")") + where + R"(", "some": )" +
                               (where[0] == 'm' ? "false" : "true") + R"(, "unnamed": [])"))
        << where << "\n" << out;
  EXPECT_TRUE(holds(out, R"("what": "row", "shown": true)")) << out;
  EXPECT_TRUE(holds(out, R"("what": "row", "bound": true)")) << out;
  EXPECT_TRUE(file_holds("record", R"(\"map\":\"k\")")) << "the rebind goes to the world\n" << slurp(dir + "/record");
  EXPECT_TRUE(holds(out, R"("what": "escape", "menu": true, "settings": false)")) << out;

  EXPECT_TRUE(holds(out, R"("what": "menu", "line": "Sound & Voice", "shown": true)")) << out;
  EXPECT_TRUE(holds(out, R"("what": "slider", "shown": true, "before": 60.0)")) << out;
  EXPECT_TRUE(holds(out, R"("what": "slider", "moved": true)")) << out;
  EXPECT_TRUE(file_holds("config/yorvane/settings.txt", "sound_loudness=100\n"))
      << slurp(dir + "/config/yorvane/settings.txt");
  EXPECT_TRUE(holds(out, R"("what": "hear", "heard": true)")) << out;
  EXPECT_TRUE(holds(out, R"("what": "back", "menu": true, "settings": false)")) << out;
}

}  // namespace
