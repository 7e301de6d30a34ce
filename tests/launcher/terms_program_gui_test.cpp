// The program itself at the terms door, as a new user meets it: the
// scripted world starts it logged in as a character that must agree to the
// terms first; a screen reader's view of the window tells what it shows and
// the pointer and keys drive it. Agreeing logs in again with the terms'
// version; Escape or Back ends the session at the login form.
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

class TermsProgram : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    char tmpl[] = "/tmp/y3d-terms.XXXXXX";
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

  // The world starts the program logged in as Newcomer; the player script
  // then does its part and ends. Answers its output.
  std::string play(const char* way) {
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
                                   << "/usr/bin/python3 '" Y3D_SOURCE_DIR "/tests/peers/scripted_world.py' --record '"
                                   << dir << "/record' --run '" Y3D_BINARY_DIR
                                   << "/yorvane3d' --gles --size=1280x720 --login=Newcomer:fresh >'" << dir
                                   << "/out' 2>'" << dir << "/err' &\n"
                                   << "echo $! >'" << dir << "/pid'\n";
    std::system(("bash '" + dir + "/run.sh'").c_str());
    std::system(("timeout 280 /usr/bin/python3 '" Y3D_SOURCE_DIR "/tests/launcher/door_player.py' " +
                 std::string(way) + " >'" + dir + "/player' 2>'" + dir + "/player.err'")
                    .c_str());
    return slurp(dir + "/player");
  }
  // Polls the world's record until it holds the text (or about a minute passes).
  bool recorded(const std::string& text) {
    for (int i = 0; i < 600; i++) {
      if (slurp(dir + "/record").find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  std::string why() { return slurp(dir + "/player.err") + slurp(dir + "/err"); }
};

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(TermsProgram, AgreeingEntersWithTheTermsVersion) {
  const std::string out = play("agree");
  EXPECT_TRUE(holds(out, R"("what": "window", "title": "The Oath of the Road")")) << out << why();
  EXPECT_TRUE(holds(out, R"("what": "agree", "enabled": false)")) << "disabled until the box is ticked\n" << out;
  EXPECT_TRUE(holds(out, R"("what": "ticked", "ticked": true)")) << out;
  EXPECT_TRUE(holds(out, R"("what": "agree", "enabled": true)")) << out;
  EXPECT_TRUE(holds(out, R"("what": "gone", "gone": true)")) << out;
  EXPECT_TRUE(recorded(R"({\"t\":\"login\",\"name\":\"Newcomer\",\"password\":\"fresh\",\"terms\":3})"))
      << slurp(dir + "/record");
  EXPECT_TRUE(recorded(R"({\"t\":\"view\")")) << "the world let the character in\n" << slurp(dir + "/record");
}

TEST_F(TermsProgram, EscapeEndsTheSessionAtTheLoginForm) {
  const std::string out = play("escape");
  EXPECT_TRUE(holds(out, R"("what": "form", "shown": true, "door": false)")) << out << why();
  EXPECT_TRUE(recorded(R"("event": "closed")")) << slurp(dir + "/record");
  EXPECT_FALSE(holds(slurp(dir + "/record"), R"(\"terms\":)"));
}

TEST_F(TermsProgram, BackEndsTheSessionAtTheLoginForm) {
  const std::string out = play("back");
  EXPECT_TRUE(holds(out, R"("what": "form", "shown": true, "door": false)")) << out << why();
  EXPECT_TRUE(recorded(R"("event": "closed")")) << slurp(dir + "/record");
}

}  // namespace
