// The program as a player with a screen reader meets the world's facing
// question, under Xvfb with the accessibility bus: after a step the ring
// and its eight buttons are found by name, the first key lands on my own
// way, the arrows and Tab go round from it and never off it to the HUD
// beside it, and Return answers the way that has the focus, once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../support/world_program.h"

namespace y3d::test {
namespace {

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) n++;
  return n;
}

TEST(FacingProgram, AScreenReaderFindsTheRingAndTheKeysGoRoundIt) {
  WORLD_PROGRAM run{"facing"};
  ASSERT_FALSE(run.dir.empty());
  run.screen_reader = true;
  run.exports = "Y3D_WORLD_QUERY='fight=3&turn=300'";
  run.start("--login", "--size=1280x720");
  // The player's waits stretch with the frames drawn; the timeout only ends a
  // hung one, inside the test's own.
  std::system(("timeout 800 /usr/bin/python3 '" Y3D_SOURCE_DIR "/tests/fight/facing_player.py' >'" + run.dir +
               "/player' 2>'" + run.dir + "/player.err'")
                  .c_str());
  const std::string out = run.read("player"), why = run.read("player.err") + run.read("err");
  EXPECT_NE(out.find(R"("what": "menu", "shown": true)"), std::string::npos) << out << why;
  EXPECT_NE(out.find(R"("what": "ring", "shown": true)"), std::string::npos) << out << why;
  EXPECT_NE(out.find(R"("what": "roles", "ring": "dialog", "ways": ["push button"])"), std::string::npos)
      << out << why;
  EXPECT_NE(out.find(R"("what": "round", "ways": ["northeast", "east", "southeast", "east"])"),
            std::string::npos)
      << out << why;
  EXPECT_NE(out.find(R"("what": "answered", "ring_gone": true)"), std::string::npos) << out << why;
  const std::string record = run.read("record");
  EXPECT_EQ(count_of(record, R"({\"t\":\"cmd\",\"text\":\"stride 1 0\"})"), 1u) << why;
  EXPECT_EQ(count_of(record, R"({\"t\":\"cmd\",\"text\":\"face east\"})"), 1u) << record << why;
  EXPECT_EQ(count_of(record, R"(\"text\":\"face )"), 1u) << "one answer" << record << why;
  run.keep = ::testing::Test::HasFailure();
}

}  // namespace
}  // namespace y3d::test
