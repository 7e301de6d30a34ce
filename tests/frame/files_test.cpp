#include "base/files.h"
#include "frame/login_file.h"
#include "base/options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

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

TEST_F(ConfigTest, ReadingWholeFiles) {
  std::string out = "old";
  EXPECT_FALSE(read_text_file("", out));
  EXPECT_FALSE(read_text_file((root / "missing").string(), out));
  EXPECT_EQ(out, "old");
  std::string big(10000, 'q');
  big[5000] = '\0';
  std::ofstream(root / "big", std::ios::binary) << big;
  ASSERT_TRUE(read_text_file((root / "big").string(), out));
  EXPECT_EQ(out, big);
  std::ofstream(root / "empty");
  ASSERT_TRUE(read_text_file((root / "empty").string(), out));
  EXPECT_EQ(out, "");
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

TEST_F(ConfigTest, ReplacingAFileLeavesTheOldOneWholeOnFailure) {
  fs::path path = root / "settings.txt";
  ASSERT_TRUE(write_file_replacing(path.string(), "gamma=105\n"));
  std::string out;
  ASSERT_TRUE(read_text_file(path.string(), out));
  EXPECT_EQ(out, "gamma=105\n");
  ASSERT_TRUE(write_file_replacing(path.string(), "gamma=110\n"));
  ASSERT_TRUE(read_text_file(path.string(), out));
  EXPECT_EQ(out, "gamma=110\n");
  // A disk that fills up mid-write (a file size limit, which binds root
  // too): the write fails and the old file stays whole.
  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit tiny = saved;
  tiny.rlim_cur = 4;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  bool wrote = write_file_replacing(path.string(), "gamma=50\nbrightness=60\n");
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(wrote);
  ASSERT_TRUE(read_text_file(path.string(), out));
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

}  // namespace
