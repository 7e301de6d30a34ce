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

namespace {

std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class ChatPickerProgram : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    char tmpl[] = "/tmp/y3d-chat-picker.XXXXXX";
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
  // Polls the file until it holds the text (or about a minute passes).
  bool file_holds(const std::string& name, const std::string& text) {
    for (int i = 0; i < 600; i++) {
      if (holds(slurp(dir + "/" + name), text)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
};

TEST_F(ChatPickerProgram, AnEmojiWordsAndAChosenGifGoToTheWorldAsOneSay) {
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
                                 << "/yorvane3d' --gles --size=1280x720 --login=Wren:wren >'" << dir << "/out' 2>'"
                                 << dir << "/err' &\n"
                                 << "echo $! >'" << dir << "/pid'\n";
  std::system(("bash '" + dir + "/run.sh'").c_str());
  std::system(("timeout 250 /usr/bin/python3 '" Y3D_SOURCE_DIR "/tests/menus/chat_player.py' >'" + dir +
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
