// The built program as a user meets it, under its own Xvfb: "--launcher"
// from a stand-in AppImage installs it and hands over to the installed copy;
// "--uninstall" asks in a message box (answered with xdotool) and removes
// exactly the installation.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "launcher/installer.h"
#include "launcher_fixture.h"
#include "program_run.h"

using namespace y3d::test;

namespace {

// The window id of a message box titled "Yorvane", or "" (xdotool cannot
// read the title SDL gives its boxes, xwininfo can).
std::string find_box() {
  FILE* p = popen("xwininfo -root -tree 2>/dev/null", "r");
  std::string id;
  char line[1024];
  while (p && fgets(line, sizeof line, p))
    if (id.empty() && std::strstr(line, "\"Yorvane\":")) id = std::strtok(line, " ");
  if (p) pclose(p);
  return id;
}

// Waits for the program to end, meanwhile answering every box it shows
// with key; its exit code (-1 for a signal or no end within 120 s) and the
// number of boxes answered.
int answer_boxes_until_exit(pid_t pid, const char* key, int& boxes) {
  boxes = 0;
  std::string last;
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < give_up) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::string box = find_box();
    if (!box.empty()) {
      std::string command = "xdotool windowfocus --sync " + box + " key " + key + " 2>/dev/null";
      if (std::system(command.c_str()) == 0) ++boxes;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

// An installed layout in a HOME of its own, as the installer leaves it,
// with a link from the game folder to a folder that is not ours.
struct INSTALLED {
  TEMP_FOLDER t;
  std::string home = t / "home";
  std::string data = home + "/.local/share/yorvane";
  std::string entry = home + "/.local/share/applications/com.yorvane.Yorvane.desktop";
  std::string icon = home + "/.local/share/icons/hicolor/256x256/apps/com.yorvane.Yorvane.png";
  std::string shortcut = home + "/Desktop/com.yorvane.Yorvane.desktop";
  std::string outside = t / "outside";
  INSTALLED() {
    y3d::launcher::make_dirs(data + "/game/sub");
    y3d::launcher::make_dirs(home + "/.local/share/icons/hicolor/256x256/apps");
    y3d::launcher::make_dirs(home + "/.local/share/applications");
    y3d::launcher::make_dirs(home + "/Desktop");
    y3d::launcher::make_dirs(outside);
    write_whole(outside + "/keep.txt", "not the game's");
    write_whole(data + "/Yorvane-x86_64.AppImage", "image");
    write_whole(data + "/game/yorvane3d", "game");
    write_whole(data + "/game/sub/pictures.ypak", "pack");
    symlink(outside.c_str(), (data + "/game/linked").c_str());
    for (const std::string& f : {entry, icon, shortcut}) write_whole(f, "x");
    write_whole(home + "/.local/share/applications/other.desktop", "someone else's");
  }
  RUN run() const {
    return {{"--uninstall"}, {{"HOME", home}, {"SDL_VIDEODRIVER", "x11"}}, {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}, {}, {}};
  }
};

}  // namespace

TEST(InstallProgram, InstallsTheAppImageAndHandsOverToIt) {
  TEMP_FOLDER t;
  // A HOME that an unescaped desktop entry would break.
  std::string home = t / "ho me $x \"q\"";
  y3d::launcher::make_dirs(home + "/Desktop");
  std::string appdir = t / "mounted";
  y3d::launcher::make_dirs(appdir);
  const std::string icon_bytes = pattern_bytes(5000, 1);
  write_whole(appdir + "/yorvane.png", icon_bytes);
  std::string appimage = t / "Downloaded.AppImage";
  write_stand_in(appimage);
  std::string record = t / "record.txt";
  RUN run{{"--launcher"},
          {{"HOME", home},
           {"APPIMAGE", appimage},
           {"APPDIR", appdir},
           {"ARGV0", "Downloaded.AppImage"},
           {"OWD", t.path},
           {"STAND_IN_RECORD", record}},
          {"XDG_DATA_HOME", "XDG_CONFIG_HOME"},
          {},
          {}};
  int boxes = 0;
  ASSERT_EQ(answer_boxes_until_exit(start_program(run), "Return", boxes), 0);
  EXPECT_EQ(boxes, 0);

  std::string data = home + "/.local/share/yorvane";
  std::string installed = data + "/Yorvane-x86_64.AppImage";
  EXPECT_EQ(read_whole(record), "0=" + installed + "\nargc=0\npwd=" + std::filesystem::current_path().string() + "\n");
  EXPECT_EQ(read_whole(installed), read_whole(appimage));
  EXPECT_EQ(file_mode(installed), 0755u);
  EXPECT_TRUE(std::filesystem::is_directory(data + "/game"));
  EXPECT_EQ(read_whole(home + "/.local/share/icons/hicolor/256x256/apps/com.yorvane.Yorvane.png"), icon_bytes);
  std::string entry = read_whole(home + "/.local/share/applications/com.yorvane.Yorvane.desktop");
  EXPECT_EQ(entry, y3d::launcher::desktop_entry_text(installed));
  EXPECT_EQ(read_whole(home + "/Desktop/com.yorvane.Yorvane.desktop"), entry);
  EXPECT_EQ(file_mode(home + "/Desktop/com.yorvane.Yorvane.desktop"), 0755u);
  EXPECT_FALSE(file_exists(installed + ".part"));
}

TEST(UninstallProgram, ReturnTakesOffEverythingOfOurs) {
  INSTALLED layout;
  int boxes = 0;
  ASSERT_EQ(answer_boxes_until_exit(start_program(layout.run()), "Return", boxes), 0);
  EXPECT_GE(boxes, 2) << "the question, then the box that says it is done";
  for (const std::string& gone : {layout.data, layout.entry, layout.icon, layout.shortcut})
    EXPECT_FALSE(file_exists(gone)) << gone;
  EXPECT_EQ(read_whole(layout.outside + "/keep.txt"), "not the game's");
  EXPECT_EQ(read_whole(layout.home + "/.local/share/applications/other.desktop"), "someone else's");
}

TEST(UninstallProgram, EscapeKeepsEverything) {
  INSTALLED layout;
  int boxes = 0;
  ASSERT_EQ(answer_boxes_until_exit(start_program(layout.run()), "Escape", boxes), 0);
  EXPECT_GE(boxes, 1);
  for (const std::string& kept : {layout.data + "/game/sub/pictures.ypak", layout.data + "/Yorvane-x86_64.AppImage",
                                  layout.entry, layout.icon, layout.shortcut})
    EXPECT_TRUE(file_exists(kept)) << kept;
}

// A folder bound into the data folder is the same file system seen twice:
// the walk must stop at it. Needs a mount namespace (root, as in CI).
TEST(UninstallProgram, ABoundFolderInsideStaysWhole) {
  INSTALLED layout;
  std::string bound = layout.t / "bound";
  y3d::launcher::make_dirs(bound + "/deep");
  write_whole(bound + "/deep/precious.txt", "precious");
  y3d::launcher::make_dirs(layout.data + "/game/mounted");
  RUN run = layout.run();
  run.bind_from = bound;
  run.bind_to = layout.data + "/game/mounted";
  int boxes = 0;
  int code = answer_boxes_until_exit(start_program(run), "Return", boxes);
  if (code == 77) GTEST_SKIP() << "no mount namespace here (needs root)";
  ASSERT_EQ(code, 0);
  EXPECT_GE(boxes, 2);
  EXPECT_EQ(read_whole(bound + "/deep/precious.txt"), "precious");
  EXPECT_EQ(read_whole(layout.outside + "/keep.txt"), "not the game's");
  EXPECT_FALSE(file_exists(layout.data + "/Yorvane-x86_64.AppImage"));
  EXPECT_FALSE(file_exists(layout.entry));
}
