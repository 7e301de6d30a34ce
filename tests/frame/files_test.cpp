#include "base/files.h"
#include "frame/login_file.h"
#include "base/options.h"
#include "base/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <fstream>
#include <csignal>
#include <sys/resource.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace y3d;

namespace {

TEST(Options, FoundAsSubstringsAnywhere) {
  std::string joined = "--name=Ann --world= --size=800x600--gles --login=a:b:c --scale=2x";
  EXPECT_EQ(option_text(joined, "--name="), "Ann");
  EXPECT_EQ(option_text(joined, "--world="), "");
  EXPECT_TRUE(option_given(joined, "--world="));
  EXPECT_EQ(option_text(joined, "--size="), "800x600--gles");
  EXPECT_TRUE(option_given(joined, "--gles"));  // glued to another option's value
  EXPECT_EQ(option_text(joined, "--login="), "a:b:c");
  EXPECT_EQ(option_text(joined, "--say="), "");
  EXPECT_EQ(option_number(joined, "--scale=", 1), 2);
  EXPECT_EQ(option_number(joined, "--world=", 5), 0);  // present but empty
  EXPECT_EQ(option_number(joined, "--safe=", 0.5), 0.5);
  EXPECT_EQ(option_number("--ui=-1.7", "--ui=", 3), -1.7);
  // The first occurrence wins, wherever it stands.
  EXPECT_EQ(option_text("x--name=A --name=B", "--name="), "A");
}

TEST(Options, JoinsArgumentsWithSingleSpaces) {
  char a0[] = "yorvane3d", a1[] = "--name=Ann", a2[] = "", a3[] = "--gles";
  char* argv[] = {a0, a1, a2, a3};
  EXPECT_EQ(join_arguments(4, argv), "--name=Ann  --gles");
  EXPECT_EQ(join_arguments(1, argv), "");
}

// Each test gets its own HOME and XDG_CONFIG_HOME, put back afterwards.
struct ConfigTest : ::testing::Test {
  fs::path root;
  std::string saved_home, saved_xdg;
  bool had_home = false, had_xdg = false;

  void SetUp() override {
    char tmpl[] = "/tmp/y3d-config-XXXXXX";
    root = mkdtemp(tmpl);
    if (const char* h = std::getenv("HOME")) had_home = true, saved_home = h;
    if (const char* x = std::getenv("XDG_CONFIG_HOME")) had_xdg = true, saved_xdg = x;
  }
  void TearDown() override {
    if (had_home) setenv("HOME", saved_home.c_str(), 1); else unsetenv("HOME");
    if (had_xdg) setenv("XDG_CONFIG_HOME", saved_xdg.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(root);
  }
  static mode_t mode_of(const fs::path& p) {
    struct stat st {};
    stat(p.c_str(), &st);
    return st.st_mode & 0777;
  }
};

TEST_F(ConfigTest, AbsoluteXdgConfigHomeIsUsedAndNotCreated) {
  fs::path xdg = root / "xdg";
  fs::create_directory(xdg);
  setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
  setenv("HOME", (root / "home").c_str(), 1);
  EXPECT_EQ(config_path("settings.txt"), (xdg / "yorvane" / "settings.txt").string());
  EXPECT_EQ(mode_of(xdg / "yorvane"), 0700u);
  EXPECT_FALSE(fs::exists(root / "home"));
}

TEST_F(ConfigTest, RelativeXdgConfigHomeIsIgnoredForHome) {
  fs::path home = root / "home";
  fs::create_directory(home);
  setenv("XDG_CONFIG_HOME", "relative/config", 1);
  setenv("HOME", home.c_str(), 1);
  EXPECT_EQ(config_path("login.txt"), (home / ".config" / "yorvane" / "login.txt").string());
  EXPECT_EQ(mode_of(home / ".config"), 0700u);
  EXPECT_EQ(mode_of(home / ".config" / "yorvane"), 0700u);
  EXPECT_FALSE(fs::exists("relative"));
}

TEST_F(ConfigTest, NeitherVariableMeansNoFolderAndNothingMade) {
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  EXPECT_EQ(config_path("settings.txt"), "");
  setenv("HOME", "", 1);
  EXPECT_EQ(config_path("settings.txt"), "");
  EXPECT_TRUE(fs::is_empty(root));
}

TEST_F(ConfigTest, AFolderThatCannotBeMadeGivesNoPath) {
  fs::path blocker = root / "file";
  std::ofstream(blocker) << "x";
  setenv("XDG_CONFIG_HOME", blocker.c_str(), 1);
  EXPECT_EQ(config_path("settings.txt"), "");
}

TEST_F(ConfigTest, AMissingConfigHomeIsMadeWholeAndWritten) {
  fs::path xdg = root / "made" / "by" / "us";
  setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(config_path("settings.txt"), (xdg / "yorvane" / "settings.txt").string());
  for (const fs::path& made : {root / "made", root / "made" / "by", xdg, xdg / "yorvane"})
    EXPECT_EQ(mode_of(made), 0700u) << made;
  EXPECT_TRUE(write_config_file("settings.txt", "gamma=105\n"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  std::string text;
  ASSERT_EQ(read_text_file((xdg / "yorvane" / "settings.txt").string(), 100, text), FILE_READ);
  EXPECT_EQ(text, "gamma=105\n");
  // A folder given with a trailing or doubled slash is the same folder.
  setenv("XDG_CONFIG_HOME", (root.string() + "//made/by/us/").c_str(), 1);
  EXPECT_TRUE(write_config_file("login.txt", "x\n"));
  EXPECT_TRUE(fs::exists(xdg / "yorvane" / "login.txt"));

  // Under HOME, a missing .config is made too.
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", (root / "new_home").c_str(), 1);
  EXPECT_EQ(config_path("login.txt"), (root / "new_home" / ".config" / "yorvane" / "login.txt").string());
  EXPECT_EQ(mode_of(root / "new_home" / ".config"), 0700u);
}

// A file standing where a folder of the path should be: no path, and the
// reason said once however often the program asks.
TEST_F(ConfigTest, AFolderBlockedByAFileIsSaidOnce) {
  std::ofstream(root / "file") << "x";
  fs::create_directory(root / "xdg");
  std::ofstream(root / "xdg" / "yorvane") << "x";
  const fs::path cases[] = {root / "file", root / "file" / "deeper", root / "xdg"};
  for (const fs::path& xdg : cases) {
    setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(config_path("settings.txt"), "") << xdg;
    EXPECT_FALSE(write_config_file("settings.txt", "gamma=105\n")) << xdg;
    EXPECT_EQ(config_path("login.txt"), "") << xdg;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "yorvane3d: the configuration folder " + (xdg / "yorvane").string() +
                  " cannot be made (Not a directory); settings, the last login and the line log are not kept\n");
  }
  EXPECT_TRUE(fs::is_regular_file(root / "file"));
  EXPECT_TRUE(fs::is_regular_file(root / "xdg" / "yorvane"));
}

// Runs check in a child that cannot override permissions (root drops to
// nobody), with its standard error taken; the child's exit code is what
// check returned.
int run_unprivileged(int (*check)(), std::string& said) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipe_ends[1], 2);
    close(pipe_ends[0]);
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
    _exit(check());
  }
  close(pipe_ends[1]);
  char buffer[512];
  for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) said.append(buffer, (size_t)n);
  close(pipe_ends[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(ConfigTest, AReadOnlyFolderIsSaidOnce) {
  fs::permissions(root, fs::perms(0755));
  const fs::path xdg = root / "xdg";
  const std::string folder = (xdg / "yorvane").string();
  setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
  // Where yorvane cannot be made: no path.
  fs::create_directory(xdg);
  fs::permissions(xdg, fs::perms(0555));
  std::string said;
  EXPECT_EQ(run_unprivileged(
                [] {
                  const bool none = config_path("settings.txt").empty() && config_path("login.txt").empty();
                  return none && !write_config_file("settings.txt", "a\n") ? 0 : 1;
                },
                said),
            0);
  EXPECT_EQ(said, "yorvane3d: the configuration folder " + folder +
                      " cannot be made (Permission denied); settings, the last login and the line log are not kept\n");
  // Where it stands read-only: what is there still reads, writes are refused
  // and said once.
  fs::permissions(xdg, fs::perms(0755));
  fs::create_directory(folder);
  std::ofstream(folder + "/settings.txt") << "gamma=105\n";
  fs::permissions(folder, fs::perms(0555));
  said.clear();
  EXPECT_EQ(run_unprivileged(
                [] {
                  std::string text;
                  const bool read = read_text_file(config_path("settings.txt"), 100, text) == FILE_READ &&
                                    text == "gamma=105\n";
                  const bool refused = !write_config_file("settings.txt", "a\n") && !write_config_file("login.txt", "b\n");
                  return read && refused ? 0 : 1;
                },
                said),
            0);
  EXPECT_EQ(said, "yorvane3d: the configuration folder " + folder +
                      " cannot be written (Permission denied); settings, the last login and the line log are not kept\n");
}

TEST_F(ConfigTest, ReadingWholeFiles) {
  std::string out = "old";
  EXPECT_EQ(read_text_file("", 100, out), FILE_MISSING);
  EXPECT_EQ(read_text_file((root / "missing").string(), 100, out), FILE_MISSING);
  EXPECT_EQ(read_text_file((root / "missing" / "below").string(), 100, out), FILE_MISSING);
  EXPECT_EQ(out, "old");
  std::string big(10000, 'q');
  big[5000] = '\0';
  std::ofstream(root / "big", std::ios::binary) << big;
  ASSERT_EQ(read_text_file((root / "big").string(), 10000, out), FILE_READ);
  EXPECT_EQ(out, big);
  std::ofstream(root / "empty");
  ASSERT_EQ(read_text_file((root / "empty").string(), 100, out), FILE_READ);
  EXPECT_EQ(out, "");
}

// What lies where a data or settings file should be: only a regular file is
// read, nothing waits, and nothing is read past the limit, whatever the
// file's size says.
TEST_F(ConfigTest, OnlyRegularFilesAreReadAndNeverPastTheirLimit) {
  const std::string dir = (root / "dir").string(), pipe = (root / "pipe").string(),
                    zero = (root / "zero").string(), sparse = (root / "sparse").string(),
                    exact = (root / "exact").string(), link = (root / "link").string();
  fs::create_directory(dir);
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", zero);
  {
    // 3 GiB that take no room on disk.
    int fd = open(sparse.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 3ll << 30), 0);
    close(fd);
  }
  std::ofstream(exact, std::ios::binary) << "0123456789";
  fs::create_symlink(exact, link);
  const std::string loop = (root / "loop").string();
  fs::create_symlink(loop, loop);

  struct CASE {
    std::string path;
    uint64_t most;
    OVER_LIMIT over;
    FILE_FAULT fault;
    const char* bytes;  // what is read, when it is
  } cases[] = {
      {dir, 1 << 20, REFUSE_LARGER, FILE_NOT_REGULAR, nullptr},
      {pipe, 1 << 20, REFUSE_LARGER, FILE_NOT_REGULAR, nullptr},  // no writer: a blocking open never returns
      {zero, 1 << 20, REFUSE_LARGER, FILE_NOT_REGULAR, nullptr},  // endless
      {zero, 1 << 20, READ_START, FILE_NOT_REGULAR, nullptr},
      {sparse, 1ull << 30, REFUSE_LARGER, FILE_TOO_LARGE, nullptr},
      {exact, 10, REFUSE_LARGER, FILE_READ, "0123456789"},
      {exact, 9, REFUSE_LARGER, FILE_TOO_LARGE, nullptr},
      {exact, 4, READ_START, FILE_READ, "0123"},
      {exact, 40, READ_START, FILE_READ, "0123456789"},
      {link, 10, REFUSE_LARGER, FILE_READ, "0123456789"},  // a link to a regular file is followed
      {loop, 10, REFUSE_LARGER, FILE_UNREADABLE, nullptr},
      // Its size says 0, yet it holds more: the limit still holds.
      {"/proc/self/maps", 16, REFUSE_LARGER, FILE_TOO_LARGE, nullptr},
  };
  for (const CASE& c : cases) {
    std::vector<uint8_t> out = {'o', 'l', 'd'};
    const FILE_FAULT fault = read_file_bytes(c.path, c.most, c.over, out);
    const int error = errno;
    EXPECT_EQ(fault, c.fault) << c.path << " " << c.most;
    if (fault == FILE_UNREADABLE) {
      EXPECT_EQ(error, ELOOP) << "errno tells why";
    }
    const std::string got(out.begin(), out.end());
    EXPECT_EQ(got, c.bytes ? c.bytes : "old") << c.path << " " << c.most;
    std::string text = "old";
    if (c.over == REFUSE_LARGER) {
      EXPECT_EQ(read_text_file(c.path, c.most, text), c.fault) << c.path;
      EXPECT_EQ(text, c.bytes ? c.bytes : "old") << c.path;
    }
  }
  // A sparse file at its limit is read through the holes, not refused.
  std::vector<uint8_t> out;
  ASSERT_EQ(truncate(sparse.c_str(), 1 << 20), 0);
  ASSERT_EQ(read_file_bytes(sparse, 1 << 20, REFUSE_LARGER, out), FILE_READ);
  EXPECT_EQ(out, std::vector<uint8_t>(1 << 20, 0));
  ASSERT_EQ(read_file_bytes("/proc/self/maps", 1 << 20, REFUSE_LARGER, out), FILE_READ);
  EXPECT_NE(std::string(out.begin(), out.end()).find('\n'), std::string::npos);

  // A file kept open for reading piecemeal: the same rule.
  for (const std::string& path : {dir, pipe, zero}) {
    FILE_FAULT fault = FILE_READ;
    EXPECT_EQ(open_regular_file(path, fault), nullptr) << path;
    EXPECT_EQ(fault, FILE_NOT_REGULAR) << path;
  }
  FILE_FAULT fault = FILE_READ;
  EXPECT_EQ(open_regular_file((root / "missing").string(), fault), nullptr);
  EXPECT_EQ(fault, FILE_MISSING);
  FILE* f = open_regular_file(link, fault);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(fault, FILE_READ);
  char buffer[4] = {};
  EXPECT_TRUE(read_pack_bytes(f, 6, buffer, 4));
  EXPECT_EQ(std::string(buffer, 4), "6789");
  std::fclose(f);
}

// The line that names a file refused or missing: one line, the path, what
// is wrong and what happens instead.
TEST(FileFaults, AreNamedOnOneLine) {
  struct CASE {
    FILE_FAULT fault;
    uint64_t most;
    const char* line;
  } cases[] = {
      {FILE_READ, 0, ""},
      {FILE_MISSING, 0, "yorvane3d: /d/land.bin is missing; the ground is bare\n"},
      {FILE_EMPTY, 0, "yorvane3d: /d/land.bin is empty; the ground is bare\n"},
      {FILE_NOT_REGULAR, 0, "yorvane3d: /d/land.bin is not a regular file; the ground is bare\n"},
      {FILE_TOO_LARGE, 1ull << 30, "yorvane3d: /d/land.bin is larger than 1 GiB; the ground is bare\n"},
      {FILE_TOO_LARGE, 262144, "yorvane3d: /d/land.bin is larger than 256 KiB; the ground is bare\n"},
      {FILE_TOO_LARGE, 67108872, "yorvane3d: /d/land.bin is larger than 67108872 bytes; the ground is bare\n"},
      {FILE_UNUSABLE, 0, "yorvane3d: /d/land.bin is damaged or not of its kind; the ground is bare\n"},
  };
  for (const CASE& c : cases) {
    ::testing::internal::CaptureStderr();
    report_file_fault("/d/land.bin", c.fault, c.most, "the ground is bare");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
  }
  ::testing::internal::CaptureStderr();
  errno = EACCES;
  report_file_fault("/d/x", FILE_UNREADABLE, 0, "none");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "yorvane3d: /d/x could not be read (Permission denied); none\n");
}

TEST_F(ConfigTest, PackReadsAreExact) {
  std::ofstream(root / "pack", std::ios::binary) << "0123456789";
  FILE* f = std::fopen((root / "pack").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buffer[8] = {};
  EXPECT_TRUE(read_pack_bytes(f, 3, buffer, 4));
  EXPECT_EQ(std::string(buffer, 4), "3456");
  EXPECT_FALSE(read_pack_bytes(f, 8, buffer, 4));       // runs past the end
  EXPECT_FALSE(read_pack_bytes(f, ~0ull, buffer, 1));   // an offset no file has
  std::fclose(f);
}

// Runs step as on a disk with room for `most` bytes a file: a file size
// limit, which binds root too.
template <typename STEP>
void with_room_for(rlim_t most, STEP step) {
  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit tiny = saved;
  tiny.rlim_cur = most;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  step();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
}

TEST_F(ConfigTest, ReplacingAFileLeavesTheOldOneWholeOnFailure) {
  fs::path path = root / "settings.txt";
  ASSERT_TRUE(write_file_replacing(path.string(), "gamma=105\n"));
  std::string out;
  ASSERT_EQ(read_text_file(path.string(), 100, out), FILE_READ);
  EXPECT_EQ(out, "gamma=105\n");
  ASSERT_TRUE(write_file_replacing(path.string(), "gamma=110\n"));
  ASSERT_EQ(read_text_file(path.string(), 100, out), FILE_READ);
  EXPECT_EQ(out, "gamma=110\n");
  // A disk that fills up mid-write: the write fails and the old file stays
  // whole.
  bool wrote = true;
  with_room_for(4, [&] { wrote = write_file_replacing(path.string(), "gamma=50\nbrightness=60\n"); });
  EXPECT_FALSE(wrote);
  ASSERT_EQ(read_text_file(path.string(), 100, out), FILE_READ);
  EXPECT_EQ(out, "gamma=110\n");
  // A path whose folder is gone fails and leaves no temporary behind.
  EXPECT_FALSE(write_file_replacing((root / "gone" / "x.txt").string(), "y"));
  EXPECT_FALSE(write_file_replacing("", "y"));
  int files = 0;
  for (auto& e : fs::directory_iterator(root)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST(LoginFile, Lines) {
  struct {
    const char* text;
    bool ok;
    const char* address;
    const char* name;
  } cases[] = {
      {"wss://w.example/play/ws\nAnn\n", true, "wss://w.example/play/ws", "Ann"},
      {"wss://a\r\nAnn\r\n", true, "wss://a\r", "Ann"},
      {"wss://a\nAnn", true, "wss://a", "Ann"},
      {"one line only", false, "", ""},
      {"\n\n", true, "", ""},
      {"a\nB\nextra\n", true, "a", "B"},
  };
  for (auto& c : cases) {
    std::string address = "x", name = "y";
    EXPECT_EQ(parse_login_text(c.text, address, name), c.ok) << c.text;
    EXPECT_EQ(address, c.address) << c.text;
    EXPECT_EQ(name, c.name) << c.text;
  }
}

// settings.txt read and written as the program does at start-up and on
// every change, in a configuration folder of the test's own.
struct SettingsFileTest : ConfigTest {
  std::string folder, path, kept;
  void SetUp() override {
    ConfigTest::SetUp();
    folder = (root / "xdg" / "yorvane").string();
    path = folder + "/settings.txt";
    kept = path + ".unread";
    setenv("XDG_CONFIG_HOME", (root / "xdg").c_str(), 1);
    fs::create_directories(folder);
    reset_settings();
  }
  void TearDown() override {
    reset_settings();
    ConfigTest::TearDown();
  }
  void lay(const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  static std::string bytes_of(const std::string& file) {
    std::string text;
    return read_text_file(file, 16 << 20, text) == FILE_READ ? text : "(unread)";
  }
  // What the program says on standard error while doing step.
  template <typename STEP>
  static std::string said(STEP step) {
    ::testing::internal::CaptureStderr();
    step();
    return ::testing::internal::GetCapturedStderr();
  }
};

// A file the program could not read whole: what it could read is used, and
// the first save keeps the file as it was beside the new one, so a save of
// one changed setting loses none of the others.
TEST_F(SettingsFileTest, AFileNotReadWholeIsKeptBesideByTheFirstSave) {
  const std::string player = "gamma=105\nbrightness=60\nmotion=reduce\n";
  std::string binary(4096, '\0');
  std::minstd_rand random(69);
  for (char& c : binary) c = (char)(random() & 0xFF);
  const std::string next = "the next save keeps it as ";
  struct CASE {
    const char* name;
    std::string bytes, line;
  } cases[] = {
      {"over 256 KiB", player + std::string(300 << 10, 'x') + "\nsharpen=20\n",
       path + " is larger than 256 KiB; the settings in its first 256 KiB are used, and " + next + kept},
      {"a NUL byte", "gamma=105\n" + std::string(1, '\0') + "\nbrightness=60\nmotion=reduce\n",
       path + " holds 1 line that is not a setting; the others are used, and " + next + kept},
      {"4 KiB of binary bytes first", binary + "\n" + player, ""},
  };
  for (CASE& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(kept);
    lay(c.bytes);
    const std::string at_start = said([] { load_settings_file(); });
    if (!c.line.empty()) {
      EXPECT_EQ(at_start, "yorvane3d: " + c.line + "\n");
    } else {
      EXPECT_EQ(at_start.rfind("yorvane3d: " + path + " holds ", 0), 0u) << at_start;
      EXPECT_NE(at_start.find(" that are not settings; the others are used, and " + next + kept + "\n"),
                std::string::npos)
          << at_start;
      EXPECT_EQ(std::count(at_start.begin(), at_start.end(), '\n'), 1) << at_start;
    }
    EXPECT_EQ(setting_number("gamma"), 105);
    EXPECT_EQ(setting_number("brightness"), 60);
    EXPECT_EQ(setting_text("motion"), "reduce");

    set_setting_number("sound_loudness", 30);
    EXPECT_EQ(said([] { save_settings_file(); }), "");
    EXPECT_EQ(bytes_of(path), "sound_loudness=30\nbrightness=60\ngamma=105\nmotion=reduce\n");
    EXPECT_TRUE(bytes_of(kept) == c.bytes) << "the file as it was";
    // Later saves replace only the new file.
    set_setting_number("sound_loudness", 40);
    EXPECT_EQ(said([] { save_settings_file(); }), "");
    EXPECT_EQ(bytes_of(path), "sound_loudness=40\nbrightness=60\ngamma=105\nmotion=reduce\n");
    EXPECT_TRUE(bytes_of(kept) == c.bytes);
    // And the next start reads it whole, without a word.
    reset_settings();
    EXPECT_EQ(said([] { load_settings_file(); }), "");
    EXPECT_EQ(setting_number("sound_loudness"), 40);
    EXPECT_EQ(setting_number("gamma"), 105);
  }
}

TEST_F(SettingsFileTest, AFileReadWholeRoundTripsAndNothingIsKept) {
  for (const std::string& bytes : {std::string("gamma=105\nmotion=reduce\n"), std::string("gamma=105\r\nmotion=reduce")}) {
    lay(bytes);
    reset_settings();
    EXPECT_EQ(said([] { load_settings_file(); }), "");
    const uint32_t generation = settings_generation();
    EXPECT_EQ(setting_number("gamma"), 105);
    EXPECT_EQ(setting_text("motion"), "reduce");
    set_setting_text("chat_tab", "trade");
    EXPECT_NE(settings_generation(), generation);
    EXPECT_EQ(said([] { save_settings_file(); }), "");
    EXPECT_EQ(bytes_of(path), "gamma=105\nmotion=reduce\nchat_tab=trade\n");
    EXPECT_FALSE(fs::exists(kept));
  }
  // None at all: the defaults, and a save writes what changed.
  fs::remove(path);
  reset_settings();
  EXPECT_EQ(said([] { load_settings_file(); }), "");
  set_setting_number("gamma", 110);
  save_settings_file();
  EXPECT_EQ(bytes_of(path), "gamma=110\n");
  EXPECT_FALSE(fs::exists(kept));
}

// Where the file cannot be kept beside, nothing is saved, said once.
TEST_F(SettingsFileTest, ASaveThatCannotKeepTheFileIsRefused) {
  const std::string bytes = "gamma=105\n" + std::string(1, '\0') + "\n";
  lay(bytes);
  fs::create_directories(kept + "/in_the_way");
  said([] { load_settings_file(); });
  set_setting_number("sound_loudness", 30);
  EXPECT_EQ(said([] { save_settings_file(); }),
            "yorvane3d: " + path + " could not be kept as " + kept + " (Is a directory); the settings are not saved\n");
  set_setting_number("sound_loudness", 35);
  EXPECT_EQ(said([] { save_settings_file(); }), "");
  EXPECT_TRUE(bytes_of(path) == bytes);
  int files = 0;
  for (auto& e : fs::directory_iterator(folder)) files += e.is_regular_file();
  EXPECT_EQ(files, 1) << "no temporary file is left";
  // Once the way is clear, the next save keeps it.
  fs::remove_all(kept);
  EXPECT_EQ(said([] { save_settings_file(); }), "");
  EXPECT_TRUE(bytes_of(kept) == bytes);
  EXPECT_EQ(bytes_of(path), "sound_loudness=35\ngamma=105\n");
}

// A full disk (room for the line said, not for the settings) leaves the
// file as it was and says so; a later save, with room, keeps it beside.
TEST_F(SettingsFileTest, AFullDiskLeavesTheFileAsItWas) {
  const std::string bytes = "gamma=105\n" + std::string(1, '\0') + "\nbrightness=60\n";
  lay(bytes);
  said([] { load_settings_file(); });
  const std::string bar(390, 'b');
  set_setting_text("skill_bar", bar.c_str());
  std::string full;
  with_room_for(300, [&] { full = said([] { save_settings_file(); }); });
  EXPECT_EQ(full, "yorvane3d: the configuration folder " + folder +
                      " cannot be written (File too large); settings, the last login and the line log are not kept\n");
  EXPECT_TRUE(bytes_of(path) == bytes);
  EXPECT_FALSE(fs::exists(kept));
  save_settings_file();
  EXPECT_TRUE(bytes_of(kept) == bytes);
  EXPECT_EQ(bytes_of(path), "brightness=60\ngamma=105\nskill_bar=" + bar + "\n");
}

// As a player without the rights: a file the program may not read is kept
// beside (moved, where a second link to another's file is refused), and a
// read-only folder keeps the file as it was and says so.
TEST_F(SettingsFileTest, WithoutTheRightsNothingOfThePlayersIsLost) {
  fs::permissions(root, fs::perms(0755));
  fs::permissions(root / "xdg", fs::perms(0755));
  const std::string bytes = "gamma=105\nbrightness=60\n";
  lay(bytes);
  fs::permissions(path, fs::perms::none);
  fs::permissions(folder, fs::perms(0777));
  std::string output;
  EXPECT_EQ(run_unprivileged(
                [] {
                  load_settings_file();
                  set_setting_number("sound_loudness", 30);
                  save_settings_file();
                  return setting_number("gamma") == 100 ? 0 : 1;
                },
                output),
            0);
  EXPECT_EQ(output, "yorvane3d: " + path + " could not be read (Permission denied); the default settings are used, and "
                    "the next save keeps it as " + kept + "\n");
  EXPECT_TRUE(bytes_of(kept) == bytes);
  EXPECT_EQ(bytes_of(path), "sound_loudness=30\n");

  // A damaged file in a folder that cannot be written.
  const std::string damaged = "gamma=105\n" + std::string(1, '\0') + "\n";
  fs::remove(kept);
  lay(damaged);
  fs::permissions(path, fs::perms(0644));
  fs::permissions(folder, fs::perms(0555));
  output.clear();
  EXPECT_EQ(run_unprivileged(
                [] {
                  load_settings_file();
                  set_setting_number("sound_loudness", 30);
                  save_settings_file();
                  save_settings_file();
                  return setting_number("gamma") == 105 ? 0 : 1;
                },
                output),
            0);
  EXPECT_EQ(output, "yorvane3d: " + path + " holds 1 line that is not a setting; the others are used, and the next "
                    "save keeps it as " + kept + "\nyorvane3d: the configuration folder " + folder +
                    " cannot be written (Permission denied); settings, the last login and the line log are not kept\n");
  EXPECT_TRUE(bytes_of(path) == damaged);
  EXPECT_FALSE(fs::exists(kept));
  fs::permissions(folder, fs::perms(0700));
}

}  // namespace
