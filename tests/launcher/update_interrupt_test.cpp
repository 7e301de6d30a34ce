// An update killed (SIGKILL, in a child process) while it downloads, while
// it patches the picture pack and at each of its renames: the game folder
// holds old files or new ones, never a mixture inside one file, and the
// next run completes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include "pack_fixture.h"

using namespace y3d;
using namespace y3d::test;

namespace {

// Counts down the renames of this process; the process is killed at the
// one that brings it to 0, before it happens.
int renames_before_kill = 0;

}  // namespace

extern "C" int rename(const char* from, const char* to) {
  if (renames_before_kill > 0 && --renames_before_kill == 0) raise(SIGKILL);
  return renameat(AT_FDCWD, from, AT_FDCWD, to);
}

namespace {

class Interrupted : public UpdateTest {
 protected:
  struct VERSION {
    std::map<std::string, std::string> files;  // name: bytes, the pack included
  };

  void SetUp() override {
    UpdateTest::SetUp();
    std::vector<std::string> pages = {pattern_bytes(3000, 50), pattern_bytes(90000, 51), pattern_bytes(5000, 52)};
    old_version.files = {{"a.dat", pattern_bytes(50000, 53)},
                         {"b.dat", pattern_bytes(80000, 54)},
                         {"yorvane3d", pattern_bytes(60000, 55)},
                         {"pictures.ypak", make_pack(pages)}};
    pages[1] = pattern_bytes(90000, 61);
    new_version.files = {{"a.dat", pattern_bytes(50000, 63)},
                         {"b.dat", pattern_bytes(80000, 64)},
                         {"yorvane3d", pattern_bytes(60000, 65)},
                         {"pictures.ypak", make_pack(pages)}};
    std::vector<RELEASE_FILE> files;
    for (const char* name : {"a.dat", "b.dat", "yorvane3d"})
      files.push_back(publish(name, std::string("new/") + name, new_version.files[name]));
    publish("pictures.ypak", "pics/pictures.ypak", new_version.files["pictures.ypak"]);
    release = manifest(files, pictures_json(new_version.files["pictures.ypak"], "pics/pictures.ypak",
                                            pack_head_size(3), sheets_json(pages)));
  }

  void place_old_version() {
    std::filesystem::remove_all(folder / "game");
    launcher::make_dirs(game);
    for (auto& [name, bytes] : old_version.files) write_whole(game + name, bytes);
    write_whole(game + "pictures.sha256", digest_of(old_version.files["pictures.ypak"]));
  }

  // Runs an update in a child that is killed at the given rename (0: none);
  // the child's wait status.
  int update_in_child(int kill_at_rename, pid_t* started = nullptr, const char* kill_at_pause = nullptr) {
    pid_t pid = fork();
    if (pid == 0) {
      renames_before_kill = kill_at_rename;
      bool ok = launcher::update_game_files(site.base(), release, game, nullptr, nullptr);
      _exit(ok ? 0 : 1);
    }
    if (started) *started = pid;
    if (kill_at_pause) {
      EXPECT_TRUE(wait_for_site_line(site, std::string("PAUSE ") + kill_at_pause)) << kill_at_pause;
      kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }

  // Each file is wholly the old or wholly the new one; the cache, when
  // there, names the pack in place.
  void expect_old_or_new(bool only_old) {
    for (auto& [name, bytes] : old_version.files) {
      std::string now = read_whole(game + name);
      if (only_old)
        EXPECT_TRUE(now == bytes) << name << " is not the old file";
      else
        EXPECT_TRUE(now == bytes || now == new_version.files[name]) << name << " is neither old nor new";
    }
    if (file_exists(game + "pictures.sha256")) {
      EXPECT_EQ(read_whole(game + "pictures.sha256"), digest_of(read_whole(game + "pictures.ypak")));
    }
  }

  void expect_next_run_completes() {
    set_site_rules(site, "{}");
    ASSERT_TRUE(update(release));
    for (auto& [name, bytes] : new_version.files) EXPECT_TRUE(read_whole(game + name) == bytes) << name;
    EXPECT_EQ(file_mode(game + "yorvane3d"), 0755u);
    for (auto& [name, bytes] : new_version.files) EXPECT_FALSE(file_exists(game + name + ".new")) << name;
  }

  VERSION old_version, new_version;
  json::VALUE release;
};

}  // namespace

TEST_F(Interrupted, KilledWhileDownloadingOrPatchingLeavesTheOldFiles) {
  struct CASE {
    const char* path;
    uint64_t pause_at;
  } cases[] = {
      {"/releases/new/b.dat", 20000},
      // Past the head's bytes, inside the one page that changed.
      {"/releases/pics/pictures.ypak", 30000},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.path);
    place_old_version();
    set_site_rules(site, std::string("{\"") + c.path + "\":{\"pause_at\":" + std::to_string(c.pause_at) + "}}");
    clear_site_log(site);
    int status = update_in_child(0, nullptr, c.path);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    expect_old_or_new(true);
    expect_next_run_completes();
  }
}

TEST_F(Interrupted, KilledAtEachRenameLeavesWholeFiles) {
  int killed = 0;
  for (int at = 1; at <= 10; ++at) {
    SCOPED_TRACE("killed before rename " + std::to_string(at));
    place_old_version();
    int status = update_in_child(at);
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
      break;  // fewer renames than that: the run went through
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ++killed;
    expect_old_or_new(false);
    expect_next_run_completes();
  }
  // The pack, its cache and the three files.
  EXPECT_EQ(killed, 5);
}
