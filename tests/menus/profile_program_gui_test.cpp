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

#include "../support/world_program.h"

namespace {

using y3d::test::WORLD_PROGRAM;

std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class ProfileProgram : public ::testing::Test {
 protected:
  WORLD_PROGRAM run{"profile"};
  const std::string& dir = run.dir;
  void SetUp() override { ASSERT_FALSE(dir.empty()); }
};

TEST_F(ProfileProgram, NearCardProfileShowsTheServedPicture) {
  run.screen_reader = true;
  run.start("", "--size=720x720 --login=Wren:wren");
  // The player's waits stretch with the frames drawn; the timeout only ends a
  // hung one, inside the test's own.
  std::system(("timeout 800 /usr/bin/python3 '" Y3D_SOURCE_DIR "/tests/menus/profile_player.py' >'" + dir +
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
