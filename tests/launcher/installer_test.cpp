// The installed layout's paths, the desktop entry as desktops read it, the
// all-or-nothing copy and the cases in which nothing is installed.
#include "launcher/installer.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "launcher/launcher_mode.h"
#include "launcher_fixture.h"

using namespace y3d::test;
using namespace y3d::launcher;

namespace {

// A closing newline adds no empty last line, but a blank line in the middle is kept: "a\n\nb\n"
// gives the three lines "a", "" and "b". The count of fourteen entry lines rests on both.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Runs a program with these arguments; its exit code (-1 when it did not
// end normally), with what it wrote to standard output and error.
int run_command(const std::vector<std::string>& arguments, std::string* output = nullptr) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    // Both streams go to the one pipe, so a program's complaints land in the same text as its
    // normal output, in the order written.
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[0]);
    // execvp takes a null-ended array of non-const pointers. They point into the strings of
    // arguments, which stay alive until the exec replaces the process.
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails; 127 is also the shell's code for a command not found. _exit
    // rather than exit, so that the forked copy of the test program runs no exit handlers and
    // flushes no buffers inherited from its parent.
    _exit(127);
  }
  // The parent's own write end has to go first, or the read below would never see the end of the
  // pipe. That end comes once the program and whatever inherited its output have closed theirs.
  close(fds[1]);
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  // Waited for only after the pipe is drained: a program that writes more than the pipe holds
  // would block, and waiting first would then hang both sides.
  waitpid(pid, &status, 0);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits up to 10 s for a record file to hold a whole record.
std::string wait_for_record(const std::string& path) {
  // 1000 rounds of 10 ms. "pwd=" begins the record's last line, so once it is there the "0=", argc
  // and arg lines that the callers compare are there too.
  for (int i = 0; i < 1000; ++i) {
    std::string text = read_whole(path);
    if (text.find("pwd=") != std::string::npos) return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Time is up: whatever has been written is returned, so that the caller's failed expectation
  // prints it.
  return read_whole(path);
}

}  // namespace

TEST(InstallPaths, FollowTheEnvironment) {
  // An absolute XDG_DATA_HOME wins. An empty or relative one counts as unset and gives way to
  // HOME/.local/share. With neither to go by, both folders are "". Paths are joined without
  // tidying, hence "/x/data//yorvane" for a value that ends in a slash.
  struct CASE {
    const char* xdg;   // null: unset
    const char* home;  // null: unset
    const char* data;
    const char* data_home;
  } cases[] = {
      {"/x/data", "/h", "/x/data/yorvane", "/x/data"},
      {"rel/data", "/h", "/h/.local/share/yorvane", "/h/.local/share"},
      {"", "/h", "/h/.local/share/yorvane", "/h/.local/share"},
      {nullptr, "/h", "/h/.local/share/yorvane", "/h/.local/share"},
      {"/x/data/", "/h", "/x/data//yorvane", "/x/data/"},
      {"/", nullptr, "//yorvane", "/"},
      {nullptr, "", "", ""},
      {"rel", nullptr, "", ""},
      {nullptr, nullptr, "", ""},
  };
  for (const CASE& c : cases) {
    ENVIRONMENT env;
    env.set("XDG_DATA_HOME", c.xdg);
    env.set("HOME", c.home);
    std::string data = c.data;
    // Null is replaced by "(unset)" because a std::string must not be built from a null pointer.
    SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdg ? c.xdg : "(unset)") + " HOME=" + (c.home ? c.home : "(unset)"));
    EXPECT_EQ(data_dir(), data);
    EXPECT_EQ(data_home(), c.data_home);
    // No data folder, no game folder: an update must never write into "/".
    EXPECT_EQ(game_dir(), data.empty() ? "" : data + "/game/");
    EXPECT_EQ(installed_appimage_path(), data.empty() ? "" : data + "/Yorvane-x86_64.AppImage");
  }
}

TEST(InstallPaths, DesktopFolderFromUserDirs) {
  TEMP_FOLDER t;
  std::string home = t / "home";
  // The empty name comes first, since it makes home itself and mkdir makes only one level at a
  // time.
  for (const char* dir : {"", "/Desktop", "/Schreibtisch", "/.config", "/conf"}) mkdir((home + dir).c_str(), 0755);
  // Named here rather than written in the table, because the table keeps only c_str() pointers and
  // the strings must outlive it.
  const std::string absolute_line = "XDG_DESKTOP_DIR=\"" + home + "/Schreibtisch\"\n";
  const std::string other_config = home + "/conf";
  // The rows also fix how the file is read: a line behind '#' does not count, of two settings the
  // last wins, and both $HOME and a full path are understood.
  struct CASE {
    const char* config_home;  // XDG_CONFIG_HOME; null unset
    const char* user_dirs;    // written to <config>/user-dirs.dirs; null: no file
    std::string expected;
  } cases[] = {
      {nullptr, nullptr, home + "/Desktop"},
      {nullptr, "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", home + "/Schreibtisch"},
      {nullptr, "# XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", home + "/Desktop"},
      {nullptr, "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", home + "/Desktop"},
      {nullptr, absolute_line.c_str(), home + "/Schreibtisch"},
      // Named but missing: no shortcut, even though ~/Desktop exists.
      {nullptr, "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n", ""},
      // No closing quote: the line end stays in the value.
      {nullptr, "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\n", ""},
      {other_config.c_str(), "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", home + "/Schreibtisch"},
      {"conf", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", home + "/Schreibtisch"},
  };
  for (const CASE& c : cases) {
    ENVIRONMENT env;
    env.set("HOME", home.c_str());
    env.set("XDG_CONFIG_HOME", c.config_home);
    // Where the file is expected to be read from: an absolute XDG_CONFIG_HOME is used, a relative
    // one is passed over for ~/.config.
    std::string config = c.config_home && c.config_home[0] == '/' ? c.config_home : home + "/.config";
    // A decoy for the relative value: an empty file in ~/conf. Code that resolved "conf" against
    // HOME would find no setting there and answer ~/Desktop instead of ~/Schreibtisch.
    if (c.config_home && c.config_home[0] != '/') write_whole(home + "/" + c.config_home + "/user-dirs.dirs", "");
    // Clears away the file of the case before, so that a row with null user_dirs really meets no
    // file.
    unlink((config + "/user-dirs.dirs").c_str());
    if (c.user_dirs) write_whole(config + "/user-dirs.dirs", c.user_dirs);
    EXPECT_EQ(desktop_dir(), c.expected) << (c.user_dirs ? c.user_dirs : "(no user-dirs.dirs)");
  }
  {
    // A pipe with no writer, or a link to an endless device, in its place
    // neither holds nor floods the installer: it is named and passed over.
    ENVIRONMENT env;
    env.set("HOME", home.c_str());
    env.set("XDG_CONFIG_HOME", nullptr);
    const std::string user_dirs = home + "/.config/user-dirs.dirs";
    for (bool pipe : {true, false}) {
      // mkfifo and symlink both fail if the name exists, so the pipe of the first round must go
      // before the link of the second is made.
      unlink(user_dirs.c_str());
      ASSERT_EQ(pipe ? mkfifo(user_dirs.c_str(), 0600) : symlink("/dev/zero", user_dirs.c_str()), 0);
      ::testing::internal::CaptureStderr();
      EXPECT_EQ(desktop_dir(), home + "/Desktop");
      // Compared whole, so the warning must appear exactly once and nothing else may be written to
      // standard error.
      EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                "yorvane3d: " + user_dirs + " is not a regular file; the desktop is taken to be ~/Desktop\n");
    }
    unlink(user_dirs.c_str());
  }
  ENVIRONMENT env;
  env.set("HOME", nullptr);
  EXPECT_EQ(desktop_dir(), "");
}

TEST(DesktopEntry, HasItsFourteenLines) {
  std::vector<std::string> lines = lines_of(desktop_entry_text("/home/ada/.local/share/yorvane/Yorvane-x86_64.AppImage"));
  const std::vector<std::string> expected = {
      "[Desktop Entry]",
      "Type=Application",
      "Name=Yorvane",
      "Comment=",  // masked: any one-line description
      "Exec=\"/home/ada/.local/share/yorvane/Yorvane-x86_64.AppImage\"",
      "Icon=com.yorvane.Yorvane",
      "Categories=Game;RolePlaying;",
      "Terminal=false",
      "StartupWMClass=com.yorvane.Yorvane",
      "Actions=Uninstall;",
      "",
      "[Desktop Action Uninstall]",
      "Name=Uninstall Yorvane",
      "Exec=\"/home/ada/.local/share/yorvane/Yorvane-x86_64.AppImage\" --uninstall",
  };
  // ASSERT, not EXPECT: with fewer lines than expected the loop would index past the end.
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == 3) {
      EXPECT_EQ(lines[i].rfind("Comment=", 0), 0u);
      // "Comment=" is 8 characters long, so more than 8 means that some description follows it.
      EXPECT_GT(lines[i].size(), 8u);
    } else {
      EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    }
  }
}

// The entry is judged by desktop-file-validate and started the way a desktop
// starts it (GIO), from folders whose names would break an unescaped entry.
TEST(DesktopEntry, StartsTheInstalledCopyFromAnyFolder) {
  // Each odd name holds a character with a meaning of its own in an Exec line: a space parts
  // arguments, '$', '"', '\' and '`' need escaping inside quotes, and '%' starts a field code.
  const char* const folders[] = {
      "plain", "with space", "dollar $HOME x", "quote \"q\"", "back\\slash", "tick `id`", "per%cent %u",
  };
  // GLib looks for the program before it turns "%%" into "%", so it passes
  // over an entry whose path holds a '%'; that one is checked by its text.
  const char* launch =
      "import gi, os, sys\n"
      "gi.require_version('Gio', '2.0')\n"
      "from gi.repository import Gio\n"
      "for entry, main, action in zip(*[iter(sys.argv[1:])] * 3):\n"
      "  if '%' in entry: continue\n"
      "  app = Gio.DesktopAppInfo.new_from_filename(entry)\n"
      "  os.environ['STAND_IN_RECORD'] = main\n"
      "  app.launch([], None)\n"
      "  os.environ['STAND_IN_RECORD'] = action\n"
      "  app.launch_action('Uninstall', None)\n";
  TEMP_FOLDER t;
  // One Python run launches all the entries. The loop below appends three arguments per folder,
  // and the script takes them back in threes because zip draws on the same iterator three times.
  std::vector<std::string> command = {"/usr/bin/python3", "-c", launch};
  std::vector<std::string> appimages;
  for (size_t i = 0; i < std::size(folders); ++i) {
    std::string dir = t / folders[i];
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    appimages.push_back(dir + "/Yorvane-x86_64.AppImage");
    write_stand_in(appimages.back());
    std::string entry = dir + "/com.yorvane.Yorvane.desktop";
    write_whole(entry, desktop_entry_text(appimages.back()));
    std::string said;
    EXPECT_EQ(run_command({"desktop-file-validate", entry}, &said), 0) << folders[i] << ": " << said;
    // The validator can print warnings and still exit with 0, so its silence is checked as well.
    EXPECT_EQ(said, "") << folders[i];
    command.insert(command.end(), {entry, dir + "/main.txt", dir + "/action.txt"});
  }
  std::string said;
  ASSERT_EQ(run_command(command, &said), 0) << said;
  for (size_t i = 0; i < std::size(folders); ++i) {
    SCOPED_TRACE(folders[i]);
    std::string dir = t / folders[i];
    if (std::string(folders[i]).find('%') != std::string::npos) {
      std::vector<std::string> lines = lines_of(read_whole(dir + "/com.yorvane.Yorvane.desktop"));
      ASSERT_EQ(lines.size(), 14u);
      EXPECT_EQ(lines[4], "Exec=\"" + t.path + "/per%%cent %%u/Yorvane-x86_64.AppImage\"");
      continue;
    }
    // Launching does not wait for the started program, so python3 may have ended before the
    // records are written; hence the polling.
    std::string main_record = wait_for_record(dir + "/main.txt");
    std::string action_record = wait_for_record(dir + "/action.txt");
    EXPECT_NE(main_record.find("0=" + appimages[i] + "\nargc=0\n"), std::string::npos) << main_record;
    EXPECT_NE(action_record.find("0=" + appimages[i] + "\nargc=1\narg=--uninstall\n"), std::string::npos)
        << action_record;
  }
}

TEST(DesktopEntry, NoEntryForAPathWithControlBytes) {
  // A line break in the path could start a key of its own in the entry, as the "Exec=evil" path
  // tries to. The answer is an empty text, not an escaped path.
  for (const char* path : {"/home/a\nExec=evil/Y.AppImage", "/home/a\tb/Y.AppImage", "/home/a\rb/Y", "/home/\x7f/Y",
                           "/home/\x1b[31m/Y"})
    EXPECT_EQ(desktop_entry_text(path), "") << path;
  // The bytes of UTF-8 letters lie above 0x7f and are negative where char is signed, so a plain
  // "less than 0x20" test would wrongly refuse them.
  EXPECT_NE(desktop_entry_text("/home/\xc3\xa9t\xc3\xa9/Y.AppImage"), "");  // UTF-8 is fine
}

TEST(CopyFile, CopiesWholeOrLeavesTheDestination) {
  TEMP_FOLDER t;
  const std::string source = t / "source", dest = t / "dir/a/b/dest";
  make_dirs(t / "dir/a/b/");
  struct stat info {};
  ASSERT_EQ(stat((t / "dir/a/b").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));

  // An empty file, a round 64 KiB and an odd size above it. From the second size on, the
  // destination already exists and has to be replaced.
  for (size_t size : {size_t{0}, size_t{65536}, size_t{200001}}) {
    std::string bytes = pattern_bytes(size, static_cast<unsigned>(size));
    write_whole(source, bytes);
    EXPECT_TRUE(copy_file(source, dest)) << size;
    EXPECT_EQ(read_whole(dest), bytes) << size;
    EXPECT_FALSE(file_exists(dest + ".part"));
  }
  // The 200001 bytes of the last round, which the three failing copies below must leave as they
  // are.
  const std::string kept = read_whole(dest);
  EXPECT_FALSE(copy_file(t / "missing", dest));
  EXPECT_FALSE(copy_file(source, t / "no/such/folder/dest"));
  EXPECT_FALSE(copy_file(source, t / "dir"));  // renaming a file over a folder fails
  // Here the source is readable and only the final rename can fail, so a finished ".part" would be
  // left if that failure did not remove it.
  EXPECT_FALSE(file_exists(t / "dir.part"));
  EXPECT_EQ(read_whole(dest), kept);

  // A leftover ".part" that is a link must not carry the copy elsewhere.
  write_whole(t / "outside", "outside");
  // Opening this name for writing without removing the link first would follow it and overwrite
  // the file "outside".
  ASSERT_EQ(symlink((t / "outside").c_str(), (dest + ".part").c_str()), 0);
  EXPECT_TRUE(copy_file(source, dest));
  EXPECT_EQ(read_whole(t / "outside"), "outside");
  EXPECT_EQ(read_whole(dest), read_whole(source));
}

// On a full disk the copy fails, the ".part" goes and the old copy stays.
// Needs a mount namespace of its own (root, as in CI).
TEST(CopyFile, FullDiskKeepsTheOldCopy) {
  TEMP_FOLDER t;
  std::string small = t / "small";
  mkdir(small.c_str(), 0755);
  write_whole(t / "big", pattern_bytes(1 << 20, 7));
  // The mounts are made in a child, so the test program's own view of the file system stays as it
  // was and the tmpfs goes when the child ends.
  pid_t pid = fork();
  if (pid == 0) {
    // The new namespace is made private all the way down before anything is mounted; with shared
    // propagation the tmpfs would show up outside it too.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k") != 0)
      _exit(77);
    // Written after the mount, so the old copy lies on the 256 KiB disk that the 1 MiB source
    // cannot fit on.
    write_whole(small + "/dest", "old copy");
    bool copied = copy_file(t / "big", small + "/dest");
    // The child reports by exit code, as a failed expectation in it would not reach the parent.
    // Each fault has its own bit: 5 means copied and ".part" left. The sum stays below 8 and
    // cannot be taken for the 77 of a skip.
    int faults = (copied ? 1 : 0) | (read_whole(small + "/dest") != "old copy" ? 2 : 0) |
                 (file_exists(small + "/dest.part") ? 4 : 0);
    _exit(faults);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace here (needs root)";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1 copied, 2 old copy changed, 4 .part left";
}

TEST(Install, NothingToInstallGoesOnInLauncherMode) {
  TEMP_FOLDER t;
  std::string home = t / "home";
  mkdir(home.c_str(), 0755);
  const std::string running = t / "Running.AppImage";
  write_stand_in(running);
  std::string installed = home + "/.local/share/yorvane/Yorvane-x86_64.AppImage";
  struct CASE {
    const char* what;
    const char* appimage;
    const char* home;
  } cases[] = {
      {"no AppImage", nullptr, home.c_str()},
      {"an empty AppImage variable", "", home.c_str()},
      {"no data folder", running.c_str(), nullptr},
      {"already the installed copy", installed.c_str(), home.c_str()},
  };
  // Only the data folder and the installed copy are made beforehand. The game and applications
  // folders are left out on purpose: finding either afterwards shows that an installation was
  // begun.
  make_dirs(home + "/.local/share/yorvane");
  write_stand_in(installed);
  std::string before = read_whole(installed);
  char* argv[] = {nullptr};
  for (const CASE& c : cases) {
    ENVIRONMENT env;
    env.set("APPIMAGE", c.appimage);
    env.set("HOME", c.home);
    env.set("XDG_DATA_HOME", nullptr);
    // -1 means that nothing was done and the program goes on as the launcher, unlike the 1 of a
    // failed installation in the next test.
    EXPECT_EQ(y3d::install_or_uninstall("--launcher", argv), -1) << c.what;
    EXPECT_EQ(read_whole(installed), before) << c.what;
    EXPECT_FALSE(file_exists(home + "/.local/share/applications")) << c.what;
    EXPECT_FALSE(file_exists(home + "/.local/share/yorvane/game")) << c.what;
  }
}

TEST(Install, AFailedCopyAnswersOneAndLeavesNoPart) {
  TEMP_FOLDER t;
  std::string home = t / "home";
  mkdir(home.c_str(), 0755);
  ENVIRONMENT env;
  env.set("HOME", home.c_str());
  env.set("XDG_DATA_HOME", nullptr);
  // The path names a file that was never made, so the installation gets as far as the copy and
  // fails there.
  env.set("APPIMAGE", (t / "vanished.AppImage").c_str());
  // The error box has nowhere to show; it must not hold the test.
  env.set("DISPLAY", nullptr);
  env.set("WAYLAND_DISPLAY", nullptr);
  char* argv[] = {nullptr};
  EXPECT_EQ(y3d::install_or_uninstall("--launcher", argv), 1);
  std::string data = home + "/.local/share/yorvane";
  EXPECT_FALSE(file_exists(data + "/Yorvane-x86_64.AppImage"));
  EXPECT_FALSE(file_exists(data + "/Yorvane-x86_64.AppImage.part"));
  // An entry written in spite of the failed copy would start a program that is not there.
  EXPECT_FALSE(file_exists(home + "/.local/share/applications/com.yorvane.Yorvane.desktop"));
}
