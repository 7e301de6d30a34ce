// Another player's profile as a player meets it: the scripted world starts
// the program logged in, in a window narrow enough that the top bar carries
// "Near"; a screen reader's view finds the Near window's row of the player
// Mirelle, the pointer opens her card and its "Profile", the world answers
// the request, and her portrait shows the picture the world serves for her
// (one colour, 0x3366CC) at its middle.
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

class ProfileProgram : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    char tmpl[] = "/tmp/y3d-profile.XXXXXX";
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
};

TEST_F(ProfileProgram, NearCardProfileShowsTheServedPicture) {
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
                                 << "/yorvane3d' --gles --size=720x720 --login=Wren:wren >'" << dir << "/out' 2>'"
                                 << dir << "/err' &\n"
                                 << "echo $! >'" << dir << "/pid'\n";
  std::system(("bash '" + dir + "/run.sh'").c_str());
  std::system(("timeout 300 /usr/bin/python3 '" Y3D_SOURCE_DIR "/tests/menus/profile_player.py' >'" + dir +
               "/player' 2>'" + dir + "/player.err'")
                  .c_str());
  const std::string out = slurp(dir + "/player"), why = slurp(dir + "/player.err") + slurp(dir + "/err");
  EXPECT_TRUE(holds(out, R"("what": "bar", "shown": true)")) << out << why;
  EXPECT_TRUE(holds(out, R"("what": "row", "shown": true)")) << "the Near window lists the player\n" << out << why;
  EXPECT_TRUE(holds(out, R"("what": "card", "shown": true)")) << out << why;
  EXPECT_TRUE(holds(out, R"("what": "profile", "shown": true)")) << "the world's profile opened\n" << out << why;
  EXPECT_TRUE(holds(out, R"("what": "portrait", "found": true)")) << out << why;
  EXPECT_TRUE(holds(out, R"("what": "colour", "matches": true)"))
      << "the served picture fills the portrait's middle\n"
      << out << why;
  EXPECT_TRUE(holds(slurp(dir + "/record"), R"({\"t\":\"profile_get\",\"name\":\"Mirelle\"})")) << why;
  EXPECT_TRUE(holds(slurp(dir + "/record"), "/play/api/avatar?n=Mirelle&v=2")) << "fetched from the web folder";
}

}  // namespace
