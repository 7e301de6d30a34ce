// The program's chat line as a player meets it: the scripted world starts
// the program logged in; a screen reader's view finds the line with its
// Emoji and GIFs buttons, the pointer puts an emoji in from the picker and
// chooses a GIF from the world's trending wall, and Enter sends the line.
// The world hears one "say" with the emoji, the words and the GIF's address;
// the emoji is kept as the recent one in settings.txt.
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

class ChatPickerProgram : public ::testing::Test {
 protected:
  WORLD_PROGRAM run{"chat-picker"};
  const std::string& dir = run.dir;
  void SetUp() override { ASSERT_FALSE(dir.empty()); }
  bool file_holds(const std::string& name, const std::string& text) { return run.holds(name, text); }
};

TEST_F(ChatPickerProgram, AnEmojiWordsAndAChosenGifGoToTheWorldAsOneSay) {
  run.screen_reader = true;
  run.start("", "--size=1280x720 --login=Wren:wren");
  // The player's waits stretch with the frames drawn; the timeout only ends a
  // hung one, inside the test's own.
  std::system(("timeout 800 /usr/bin/python3 '" Y3D_SOURCE_DIR "/tests/menus/chat_player.py' >'" + dir +
               "/player' 2>'" + dir + "/player.err'")
                  .c_str());
  const std::string out = slurp(dir + "/player"), why = slurp(dir + "/player.err") + slurp(dir + "/err");
  EXPECT_TRUE(holds(out, R"("what": "row", "shown": true)")) << "the line with its two buttons\n" << out << why;
  EXPECT_TRUE(holds(out, R"("what": "emoji tab", "shown": true)")) << out << why;
  EXPECT_TRUE(holds(out, R"("what": "line", "text": "\ud83d\ude00 over the hill")"))
      << "the emoji went in at the caret, the words after it\n"
      << out;
  EXPECT_TRUE(holds(out, R"("what": "gif tab", "shown": true)")) << "the world's trending wall\n" << out << why;
  EXPECT_TRUE(holds(out, R"("what": "chosen", "ready": true)")) << "the picker closed, the GIF ready\n" << out;
  EXPECT_TRUE(holds(out, R"("what": "sent", "bar_gone": true)")) << "the GIF went with the line\n" << out;
  // The record holds each frame as a JSON text.
  EXPECT_TRUE(file_holds("record", "{\\\"t\\\":\\\"cmd\\\",\\\"text\\\":\\\"say \xF0\x9F\x98\x80 over the hill "
                                   "https://gifs.example/g/trending/1\\\"}"))
      << slurp(dir + "/record") << why;
  EXPECT_TRUE(file_holds("config/yorvane/settings.txt", "emoji_recent=grinning_face\n"))
      << slurp(dir + "/config/yorvane/settings.txt");
}

}  // namespace
