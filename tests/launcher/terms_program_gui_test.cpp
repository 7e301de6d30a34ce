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

#include "../support/world_program.h"

namespace {

using y3d::test::WORLD_PROGRAM;

std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class TermsProgram : public ::testing::Test {
 protected:
  WORLD_PROGRAM run{"terms"};
  const std::string& dir = run.dir;
  void SetUp() override { ASSERT_FALSE(dir.empty()); }

  // The world starts the program logged in as Newcomer; the player script
  // then does its part and ends. Answers its output.
  std::string play(const char* way) {
    run.screen_reader = true;
    run.start("", "--size=1280x720 --login=Newcomer:fresh");
    // The player's waits stretch with the frames drawn; the timeout only ends a
    // hung one, inside the test's own.
    std::system(("timeout 800 /usr/bin/python3 '" Y3D_SOURCE_DIR "/tests/launcher/door_player.py' " +
                 std::string(way) + " >'" + dir + "/player' 2>'" + dir + "/player.err'")
                    .c_str());
    return slurp(dir + "/player");
  }
  bool recorded(const std::string& text) { return run.holds("record", text); }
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
