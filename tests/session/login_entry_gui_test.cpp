// The program itself logged in at once to the scripted world (--login): it
// enters the world, and a login given on the command line never writes
// login.txt.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "../support/world_program.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class LoginEntry : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    char tmpl[] = "/tmp/y3d-entry.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
};

TEST_F(LoginEntry, CommandLineLoginEntersWithoutWritingLoginTxt) {
  std::string config = dir + "/config";
  std::system(("mkdir -p '" + config + "/yorvane'").c_str());
  std::string script = dir + "/run.sh";
  // The world starts the program and records what it receives; once the
  // view request arrives the program is in the world and is told to quit.
  std::ofstream(script)
      << "export XDG_CONFIG_HOME='" << config << "' MESA_GLES_VERSION_OVERRIDE=3.0\n"
      << "/usr/bin/python3 '" Y3D_SOURCE_DIR "/tests/peers/scripted_world.py' --record '" << dir
      << "/record' --login --run '" Y3D_BINARY_DIR "/yorvane3d' --gles >'" << dir << "/out' 2>'" << dir << "/err' &\n"
      << "P=$!; echo $P >'" << dir << "/pid'\n"
      << "wait $P; echo $? >'" << dir << "/code.tmp'; mv '" << dir << "/code.tmp' '" << dir << "/code'\n";
  std::thread world([&] { std::system(("bash '" + script + "'").c_str()); });
  auto ended = [&] { return std::ifstream(dir + "/code").good(); };
  // A slow machine may take most of a minute to start the program.
  y3d::test::frames_until(
      [&] {
        const std::string record = slurp(dir + "/record");
        return ended() || record.find("\\\"t\\\": \\\"view\\\"") != std::string::npos ||
               record.find("\\\"t\\\":\\\"view\\\"") != std::string::npos;
      },
      120000, 50);
  y3d::test::frames_until([] { return false; }, 300);
  // A quit request, as the desktop sends one when the session ends; the
  // program ends within some frames, and a hung one is stopped.
  const int world_pid = std::atoi(slurp(dir + "/pid").c_str());
  if (world_pid > 1 && !ended()) {
    std::system(("pkill -TERM -P " + std::to_string(world_pid)).c_str());
    if (!y3d::test::frames_until(ended, 60000)) std::system(("pkill -KILL -P " + std::to_string(world_pid)).c_str());
  }
  world.join();
  std::string record = slurp(dir + "/record");
  EXPECT_NE(record.find("{\\\"t\\\":\\\"login\\\",\\\"name\\\":\\\"Wren\\\",\\\"password\\\":\\\"wren\\\"}"),
            std::string::npos)
      << record << slurp(dir + "/err");
  EXPECT_NE(record.find("{\\\"t\\\":\\\"view\\\",\\\"radius\\\":48,\\\"deltas\\\":2}"), std::string::npos) << record;
  std::ifstream login(config + "/yorvane/login.txt");
  EXPECT_FALSE(login.good()) << "login.txt was written for a command-line login";
  EXPECT_EQ(slurp(dir + "/code"), "0\n") << slurp(dir + "/err");
}

}  // namespace
