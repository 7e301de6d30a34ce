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

namespace {

std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class SettingsProgram : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    char tmpl[] = "/tmp/y3d-settings.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "/config/yorvane'").c_str()), 0);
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
  // The world starts the program logged in as Wren; the player script then
  // does its part. Answers the script's output.
  std::string play() {
    // Accessibility on and the registry started, as a screen reader's desktop has them.
    std::ofstream(dir + "/run.sh") << "export XDG_CONFIG_HOME='" << dir << "/config' MESA_GLES_VERSION_OVERRIDE=3.0\n"
                                   << "gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method "
                                      "org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' "
                                      ">/dev/null 2>&1\n"
                                   << "A=$(gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus "
                                      "--method org.a11y.Bus.GetAddress | sed \"s/^('\\(.*\\)',)$/\\1/\")\n"
                                   << "gdbus call --address \"$A\" --dest org.a11y.atspi.Registry --object-path "
                                      "/org/a11y/atspi/accessible/root --method org.a11y.atspi.Accessible.GetChildren "
                                      ">/dev/null 2>&1\n"
                                   << "/usr/bin/python3 '" Y3D_SOURCE_DIR "/tests/peers/scripted_world.py' --login "
                                   << "--record '" << dir << "/record' --run '" Y3D_BINARY_DIR
                                   << "/yorvane3d' --gles --size=1280x720 >'" << dir << "/out' 2>'" << dir
                                   << "/err' &\n"
                                   << "echo $! >'" << dir << "/pid'\n";
    std::system(("bash '" + dir + "/run.sh'").c_str());
    std::system(("timeout 900 /usr/bin/python3 '" Y3D_SOURCE_DIR "/tests/menus/program/settings_player.py' '" + dir +
                 "/record' >'" + dir + "/player' 2>'" + dir + "/player.err'")
                    .c_str());
    return slurp(dir + "/player");
  }
  // Polls the file until it holds the text (or about a minute passes).
  bool file_holds(const std::string& name, const std::string& text) {
    for (int i = 0; i < 600; i++) {
      if (holds(slurp(dir + "/" + name), text)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  std::string why() { return slurp(dir + "/player.err") + slurp(dir + "/err"); }
};

// One start of the program for both, as a start is slow under the sanitizers.
TEST_F(SettingsProgram, KeysSoundAndVoiceAsAPlayerMeetsThem) {
  const std::string out = play();
  EXPECT_TRUE(holds(out, R"("what": "menu", "line": "Controls", "shown": true)")) << out << why();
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
