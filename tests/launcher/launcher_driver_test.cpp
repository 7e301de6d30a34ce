// The launcher's driver in this process against the maker's site stand-in:
// its workers post to the window through the queue, launcher_frame hands
// the messages on and carries out the window's words; the window is read
// as a screen reader hears it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "../ui/ui_harness.h"
#include "launcher/launcher_mode.h"
#include "launcher/launcher_window.h"
#include "net/http_client.h"
#include "update_fixture.h"

using namespace y3d;
using namespace y3d::test;
namespace h = y3d::harness;

namespace {

const char* const STATUS = R"({"ok":true,"online":3,"uptime_s":7200})";
const char* const NOTES = R"([{"title":"Spring fair","items":["Stalls in the square"]}])";

class LauncherDriver : public UpdateTest {
 protected:
  h::UI_HARNESS ui{1100, 680};
  ENVIRONMENT env;
  std::string data;

  void SetUp() override {
    UpdateTest::SetUp();
    ASSERT_TRUE(h::UI_HARNESS::use_built_fonts());
    reset_launcher_view();
    data = folder.path + "/data";
    env.set("YORVANE_SITE", site.base().c_str());
    env.set("XDG_DATA_HOME", data.c_str());
    env.set("HOME", (folder.path + "/home").c_str());
    env.set("APPIMAGE", nullptr);
    game = data + "/yorvane/game/";
    std::filesystem::create_directories(site.root() + "/api");
    write_whole(site.root() + "/api/status", STATUS);
    write_whole(site.root() + "/api/patch_notes", NOTES);
  }
  void TearDown() override { reset_launcher_view(); }

  // Passes of the main loop until the window shows a settled state (or the
  // loop was asked to end); false when the loop ended.
  bool run_until_settled(int timeout_ms = 20000) {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < give_up) {
      bool going = launcher_frame();
      ui.frame([] { draw_launcher_window(1); });
      if (!going) return false;
      const std::string& s = launcher_view().state;
      if (s == "ready" || s == "failed" || s == "offline") return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "no settled state; still " << launcher_view().state;
    return true;
  }
  // The window as a new run finds it, so that settling means this run's end.
  static void expect_new_run() { on_launcher_event(R"({"t":"state","state":"checking"})"); }
  // A few passes for whatever is still on its way; false when the loop ended.
  bool pass(int n = 1) {
    for (int i = 0; i < n; i++) {
      bool going = launcher_frame();
      ui.frame([] { draw_launcher_window(1); });
      if (!going) return false;
    }
    return true;
  }
  // Waits until the run's thread has let go (the state is posted just before).
  static void let_run_end() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

  void publish_release(const std::string& game_bytes) {
    RELEASE_FILE program = publish("yorvane3d", "1/yorvane3d", game_bytes);
    RELEASE_FILE land = publish("land.bin", "1/land.bin", "land bytes");
    write_whole(site.root() + "/releases/manifest.json",
                "{\"version\":\"1.2.3\",\"linux\":{\"files\":" + files_json({program, land}) + "}}");
  }
  static std::vector<std::string> gets() {
    std::vector<std::string> lines;
    for (const std::string& line : requests()) lines.push_back(line.substr(4, line.find(' ', 4) - 4));
    return lines;
  }
  static long count(const std::vector<std::string>& lines, const std::string& what) {
    return std::count(lines.begin(), lines.end(), what);
  }
};

TEST_F(LauncherDriver, StartsUpdatesShowsTheWorldAndPlaysOnReturn) {
  publish_release("#!/bin/sh\nexit 0\n");
  start_launcher_page(nullptr);
  ASSERT_TRUE(run_until_settled());
  ASSERT_TRUE(pass(3));
  EXPECT_TRUE(launcher_is_open());
  for (const char* name : {"Spring fair", "Stalls in the square", "World online \xC2\xB7 3 playing now",
                           "Ready to play"})
    EXPECT_GE(h::access_index(name), 0) << name;
  bool version_shown = false;
  for (const ELEMENT* e : h::UI_HARNESS::texts()) version_shown |= e->text == "Version 1.2.3.";
  EXPECT_TRUE(version_shown);
  EXPECT_EQ(file_mode(game + "yorvane3d"), 0755u);

  // The notes, then the manifest, then the files; the status is asked on its
  // own thread, so it may reach the site between any of them.
  std::vector<std::string> lines = gets();
  ASSERT_EQ(lines.size(), 5u);
  auto at = [&](const char* what) { return std::find(lines.begin(), lines.end(), what) - lines.begin(); };
  EXPECT_EQ(count(lines, "/api/status"), 1);
  EXPECT_EQ(count(lines, "/api/patch_notes"), 1);
  EXPECT_LT(at("/api/patch_notes"), at("/releases/manifest.json"));
  EXPECT_LT(at("/releases/manifest.json"), at("/releases/1/yorvane3d"));
  EXPECT_LT(at("/releases/manifest.json"), at("/releases/1/land.bin"));
  EXPECT_EQ(count(lines, "/releases/1/yorvane3d") + count(lines, "/releases/1/land.bin"), 2);

  // A second run fetches only what differs: nothing.
  let_run_end();
  clear_site_log(site);
  expect_new_run();
  start_updating();
  ASSERT_TRUE(run_until_settled());
  EXPECT_EQ(gets(), (std::vector<std::string>{"/api/patch_notes", "/releases/manifest.json"}));

  // The focus moved to Play on entering "ready": Return plays.
  ASSERT_TRUE(pass(2));
  h::key(UI_KEY_ENTER);
  ui.frames(2, [] { draw_launcher_window(1); });
  EXPECT_FALSE(launcher_frame());
}

// The site's manifest adds an element the game folder cannot hold for it
// alone: the verified game is put in place, the launcher is ready, and
// Return plays it.
TEST_F(LauncherDriver, AHostileElementNeitherReplacesNorHoldsTheGame) {
  const std::string program = "#!/bin/sh\nexit 0\n";
  RELEASE_FILE game_file = publish("yorvane3d", "v2/yorvane3d", program);
  RELEASE_FILE land = publish("land.bin", "v2/land.bin", pattern_bytes(20000, 5));
  for (const std::string& name : {std::string("yorvane3d.new"), std::string(300, 'n')}) {
    SCOPED_TRACE(name.size() > 20 ? "a name of 300 bytes" : name);
    std::filesystem::remove_all(game);
    std::filesystem::create_directories(game);
    write_whole(game + "yorvane3d", "#!/bin/sh\nexit 1\n");
    chmod((game + "yorvane3d").c_str(), 0755);
    RELEASE_FILE hostile = land;
    hostile.name = name;
    write_whole(site.root() + "/releases/manifest.json",
                "{\"version\":\"2\",\"linux\":{\"files\":" + files_json({game_file, land, hostile}) + "}}");
    ASSERT_TRUE(pass());  // what the row before may have left on its way
    reset_launcher_view();
    start_updating();
    ASSERT_TRUE(run_until_settled());
    EXPECT_EQ(launcher_view().state, "ready");
    EXPECT_EQ(launcher_view().doing, "Ready to play");
    EXPECT_TRUE(read_whole(game + "yorvane3d") == program) << "the game is not the verified one";
    EXPECT_EQ(file_mode(game + "yorvane3d"), 0755u);
    EXPECT_EQ(sha256sum_of(game + "land.bin"), land.sha256);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(game)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"land.bin", "yorvane3d"}));
    let_run_end();
    ASSERT_TRUE(pass(2));
    h::key(UI_KEY_ENTER);
    ui.frames(2, [] { draw_launcher_window(1); });
    EXPECT_FALSE(launcher_frame()) << "Play did not start the game";
  }
}

TEST_F(LauncherDriver, TwoRetriesInOnePassStartOneRun) {
  publish_release("#!/bin/sh\n");
  start_updating();
  start_updating();
  ASSERT_TRUE(run_until_settled());
  let_run_end();
  EXPECT_EQ(count(gets(), "/releases/manifest.json"), 1);
}

TEST_F(LauncherDriver, WithoutAManifestPlaysTheGameItHasOrFails) {
  struct ROW {
    bool notes, runnable;
    const char* state;
    const char* doing;
  } rows[] = {
      {true, true, "offline", "No version of the game has been published yet. Try again in a while."},
      {true, false, "failed", "No version of the game has been published yet. Try again in a while."},
      {false, true, "offline", "The world could not be reached to look for updates."},
      {false, false, "failed", "The world could not be reached."},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(std::string(r.state) + " " + r.doing);
    set_site_rules(site, std::string("{\"/releases/manifest.json\":{\"status\":404}") +
                             (r.notes ? "" : ",\"/api/patch_notes\":{\"status\":500}") + "}");
    std::filesystem::create_directories(game);
    write_whole(game + "yorvane3d", "#!/bin/sh\n");
    chmod((game + "yorvane3d").c_str(), r.runnable ? 0755 : 0644);
    reset_launcher_view();
    start_updating();
    ASSERT_TRUE(run_until_settled());
    let_run_end();
    EXPECT_EQ(launcher_view().state, r.state);
    EXPECT_EQ(launcher_view().doing, r.doing);
    EXPECT_EQ(launcher_view().notes_loaded, r.notes);
  }
}

// A site that sends its status line and then a byte every second: no read
// ever stalls, yet each text gives up at its kind's time, as from a silent
// site, and Play starts the game that is installed.
TEST_F(LauncherDriver, ATricklingSiteLetsPlayStartTheInstalledGame) {
  set_site_rules(site, R"({"/api/patch_notes":{"trickle":1},"/releases/manifest.json":{"trickle":1},
                           "/api/status":{"trickle":1}})");
  std::filesystem::create_directories(game);
  write_whole(game + "yorvane3d", "#!/bin/sh\n");
  chmod((game + "yorvane3d").c_str(), 0755);
  start_updating();
  // The notes' head, then the manifest's: twice a head's time, with room
  // for a busy machine.
  ASSERT_TRUE(run_until_settled(2 * (int)net::HTTP_TEXT_TIMES.head_ms + 60000));
  let_run_end();
  EXPECT_EQ(launcher_view().state, "offline");
  EXPECT_EQ(launcher_view().doing, "The world could not be reached to look for updates.");
  EXPECT_EQ(count(gets(), "/releases/manifest.json"), 1) << "the manifest was asked for";
  ASSERT_TRUE(pass(2));
  h::key(UI_KEY_ENTER);
  ui.frames(2, [] { draw_launcher_window(1); });
  EXPECT_FALSE(launcher_frame()) << "Play starts the installed game";
}

// A site slow at every step, for every path: the TLS handshake of each
// connection starts 12 s late, each head takes 12 s, each path redirects
// five times and each body takes 26 s. No step alone passes a time, and
// answered in full each text would take nearly three minutes. Each text's
// time runs across all its connections, so from the page's start the world
// shows as not answering within one text's time, and Play starts the
// installed game within two (the notes, then the manifest): a minute.
TEST_F(LauncherDriver, ASiteSlowAtEveryStepLetsPlayOnWithinAMinute) {
  publish_release("#!/bin/sh\n");
  set_site_rules(site, R"({"*":{"handshake_after":12,"head_over":12,"redirects":5,"body_over":26}})");
  std::filesystem::create_directories(game);
  write_whole(game + "yorvane3d", "#!/bin/sh\n");
  chmod((game + "yorvane3d").c_str(), 0755);
  const int64_t text_ms = net::HTTP_TEXT_TIMES.whole_ms, late_ms = 10000;  // a busy machine's share
  auto start = std::chrono::steady_clock::now();
  auto since = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  };
  start_launcher_page(nullptr);
  int64_t status_ms = -1, play_ms = -1;
  while ((status_ms < 0 || play_ms < 0) && since() < 2 * text_ms + late_ms) {
    ASSERT_TRUE(pass());
    const std::string& s = launcher_view().state;
    if (status_ms < 0 && launcher_view().status_known) status_ms = since();
    if (play_ms < 0 && (s == "ready" || s == "offline" || s == "failed")) play_ms = since();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_GE(play_ms, 0) << "Play was still off after " << since() / 1000 << " s";
  EXPECT_LE(play_ms, 2 * text_ms + late_ms);
  EXPECT_EQ(launcher_view().state, "offline");
  EXPECT_EQ(launcher_view().doing, "The world could not be reached to look for updates.");
  ASSERT_GE(status_ms, 0) << "the status was still unknown after " << since() / 1000 << " s";
  EXPECT_LE(status_ms, text_ms + late_ms);
  EXPECT_GE(h::access_index("World not answering"), 0);
  let_run_end();
  ASSERT_TRUE(pass(2));
  h::key(UI_KEY_ENTER);
  ui.frames(2, [] { draw_launcher_window(1); });
  EXPECT_FALSE(launcher_frame()) << "Play starts the installed game";
}

TEST_F(LauncherDriver, PlayAfterOfflineOnAGameThatLostItsExecuteBit) {
  set_site_rules(site, "{\"/releases/manifest.json\":{\"status\":404}}");
  std::filesystem::create_directories(game);
  write_whole(game + "yorvane3d", "#!/bin/sh\n");
  chmod((game + "yorvane3d").c_str(), 0755);
  start_updating();
  ASSERT_TRUE(run_until_settled());
  ASSERT_EQ(launcher_view().state, "offline");
  ASSERT_TRUE(pass());
  chmod((game + "yorvane3d").c_str(), 0644);
  h::key(UI_KEY_ENTER);
  ASSERT_TRUE(pass(5));  // the key lands, the word is queued and taken, the failure shown
  EXPECT_EQ(launcher_view().state, "failed");
  EXPECT_EQ(launcher_view().doing, "The game could not be started.");
  EXPECT_GE(h::access_index("The game could not be started."), 0);
}

TEST_F(LauncherDriver, WithoutADataFolderNothingIsFetchedOrRun) {
  publish_release("#!/bin/sh\n");
  env.set("XDG_DATA_HOME", nullptr);
  env.set("HOME", nullptr);
  start_updating();
  ASSERT_TRUE(run_until_settled());
  EXPECT_EQ(launcher_view().state, "failed");
  EXPECT_EQ(launcher_view().doing, "Yorvane could not be installed in your user folder.");
  EXPECT_EQ(count(gets(), "/releases/manifest.json"), 0);
  h::key(UI_KEY_ENTER);
  EXPECT_TRUE(pass(2));
}

TEST_F(LauncherDriver, OneStatusRequestAtATime) {
  // About a second and a half on the way.
  set_site_rules(site, "{\"/api/status\":{\"rate\":30}}");
  fetch_status();
  ASSERT_TRUE(wait_for_site_line(site, "GET /api/status -"));
  for (int i = 0; i < 3; i++) fetch_status();
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!launcher_view().status_known && std::chrono::steady_clock::now() < give_up) {
    pass();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(launcher_view().status_known);
  EXPECT_TRUE(launcher_view().world_ok);
  EXPECT_EQ(count(gets(), "/api/status"), 1);
  // Once the answer is in, the next click asks again.
  set_site_rules(site, "{\"/api/status\":{\"status\":503}}");
  let_run_end();
  fetch_status();
  give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (launcher_view().world_ok && std::chrono::steady_clock::now() < give_up) {
    pass();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(launcher_view().world_ok);
  EXPECT_EQ(count(gets(), "/api/status"), 2);
}

class LauncherHandOver : public LauncherDriver {
 protected:
  std::string installed;
  void SetUp() override {
    LauncherDriver::SetUp();
    installed = data + "/yorvane/Yorvane-x86_64.AppImage";
    std::filesystem::create_directories(data + "/yorvane");
    env.set("APPIMAGE", installed.c_str());
    RELEASE_FILE program = publish("yorvane3d", "1/yorvane3d", "#!/bin/sh\n");
    RELEASE_FILE launcher = publish("launcher", "1/Yorvane-x86_64.AppImage", "the new launcher");
    write_whole(site.root() + "/releases/manifest.json",
                "{\"version\":\"1.2.3\",\"linux\":{\"files\":" + files_json({program}) +
                    ",\"launcher\":{\"path\":\"1/Yorvane-x86_64.AppImage\",\"sha256\":\"" + launcher.sha256 + "\"}}}");
  }
  // Passes until the loop ends or the window settles.
  bool run_for_hand_over() {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < give_up) {
      if (!pass()) return false;
      const std::string& s = launcher_view().state;
      if (s == "failed" || s == "ready") return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
};

TEST_F(LauncherHandOver, ANewerLauncherTakesThePlaceOfTheInstalledOne) {
  write_whole(installed, "the old launcher");
  start_updating();
  EXPECT_FALSE(run_for_hand_over());
  EXPECT_EQ(read_whole(installed), "the new launcher");
  EXPECT_EQ(file_mode(installed), 0755u);
  EXPECT_FALSE(file_exists(installed + ".new"));
  EXPECT_EQ(launcher_view().doing, "Starting the new launcher");
  EXPECT_EQ(count(gets(), "/releases/1/yorvane3d"), 0);  // the new launcher updates the game
}

TEST_F(LauncherHandOver, ALauncherThatCannotBePutInPlaceIsFetchedOnceMoreOnly) {
  // A folder with something in it cannot be renamed over.
  std::filesystem::create_directories(installed + "/busy");
  start_updating();
  ASSERT_TRUE(run_for_hand_over());
  let_run_end();
  ASSERT_TRUE(pass(5));
  EXPECT_EQ(launcher_view().state, "failed");
  EXPECT_EQ(launcher_view().doing, "Some files could not be fetched. Try again.");
  EXPECT_EQ(count(gets(), "/releases/1/Yorvane-x86_64.AppImage"), 2);
  EXPECT_EQ(count(gets(), "/releases/manifest.json"), 2);
}

TEST_F(LauncherHandOver, AnotherAppImageNeverFetchesALauncher) {
  env.set("APPIMAGE", (folder.path + "/elsewhere.AppImage").c_str());
  start_updating();
  ASSERT_TRUE(run_until_settled());
  EXPECT_EQ(launcher_view().state, "ready");
  EXPECT_EQ(count(gets(), "/releases/1/Yorvane-x86_64.AppImage"), 0);
  EXPECT_EQ(count(gets(), "/releases/1/yorvane3d"), 1);
}

}  // namespace
