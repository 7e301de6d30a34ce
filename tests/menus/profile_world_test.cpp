// The Near window, cards, profiles, avatars and boards against the scripted
// world over loopback, driven as a player drives them with the game's
// screens every frame: the world's near list of every kind shows; a
// player's card asks for the profile, which opens with the picture the
// world serves (fetched once per name and version, and again after
// reopening); a board message is posted and removed; one's own profile is
// saved and the world's answer reloads its fields.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../session/world_peer.h"
#include "../ui/ui_harness.h"
#include "scroll_into_view.h"
#include "base/outbox.h"
#include "base/settings.h"
#include "menus/menu_windows.h"
#include "menus/near_window.h"
#include "menus/profile_window.h"
#include "menus/profiles.h"
#include "net/fetch_jobs.h"
#include "session/session.h"
#include "session/sheet.h"
#include "ui/chrome.h"

namespace {

using namespace y3d;
namespace h = y3d::harness;

bool contains(const std::vector<std::string>& texts, const std::string& text) {
  for (const std::string& t : texts)
    if (t == text) return true;
  return false;
}

class ProfileWorld : public ::testing::Test {
 protected:
  static WORLD_PEER world;
  h::GAME_HARNESS* ui = nullptr;

  static void SetUpTestSuite() { world = start_world(); }
  static void TearDownTestSuite() { stop_world(world); }
  void SetUp() override {
    ASSERT_GT(world.port, 0) << "the scripted world did not start";
    end_session("");
    reset_settings();
    close_profile();
    set_near_open(0);
    // Narrower than the side column needs: the top bar carries "Near".
    ui = new h::GAME_HARNESS(740, 900);
    received_texts(world, 50);
    counts(true);
  }
  void TearDown() override {
    close_profile();
    set_near_open(0);
    ui->game_frames(2);  // the avatar step lets the closed window's picture go
    end_session("");
    delete ui;
    reset_settings();
  }
  void enter() {
    const std::string address = "ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws";
    set_world(address.c_str(), "Wren");
    ui->game_frames(3);
    h::click_named("Your password");
    ui->game_frames(2);
    h::type("wren");
    h::key(UI_KEY_ENTER);
    ASSERT_TRUE(ui->game_frames_until([] { return session_state() == 3 && current_room().near.size() == 9; }))
        << "the world's near list arrives after the entry";
    received_texts(world, 200);
  }
  void click(UI_ID id, int frames = 3) {
    if (profile_is_open()) test::scroll_into_view(ui_id("profile_window"), id, [this] { ui->game_frames(2); });
    h::click(id);
    ui->game_frames(frames);
  }
  void click(const char* name, int frames = 3) {
    h::click_named(name);
    ui->game_frames(frames);
  }
  std::vector<std::string> heard_by_world() { return received_texts(world, 400); }
  // The world's count of avatar requests by "name@version".
  std::string counts(bool reset = false) {
    const int job = net::start_fetch_job("http://127.0.0.1:" + std::to_string(world.port) +
                                         "/play/api/avatar/stats" + (reset ? "?reset=1" : ""));
    while (net::fetch_job_state(job) == net::FETCH_PENDING) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::vector<uint8_t> body;
    EXPECT_TRUE(net::take_fetch_job(job, body));
    return std::string(body.begin(), body.end());
  }
  int near_index(const char* name) {
    const std::vector<NEAR_ENTRY>& near = current_room().near;
    for (size_t i = 0; i < near.size(); i++)
      if (near[i].name == name) return (int)i;
    return -1;
  }
};

WORLD_PEER ProfileWorld::world;

TEST_F(ProfileWorld, NearCardOpensAProfileWithTheServedPicture) {
  enter();
  click("Near");
  ASSERT_TRUE(near_is_open());
  click(ui_id_indexed("near_filter", 0));
  // The list scrolls; its first rows show.
  for (const char* name : {"Fountain Court", "Street lamp", "Mirelle", "Tobin"})
    EXPECT_GE(h::access_index(name), 0) << name;

  click(ui_id_indexed("near_row", (uint32_t)near_index("Mirelle")));
  ASSERT_GE(h::access_index("Profile"), 0);
  click("Profile");
  EXPECT_TRUE(contains(heard_by_world(), "{\"t\":\"profile_get\",\"name\":\"Mirelle\"}"));
  ASSERT_TRUE(ui->game_frames_until([] { return profile_is_open() && avatar_picture() >= 0; }))
      << "the profile opens and its picture arrives";
  EXPECT_EQ(current_profile().name, "Mirelle");
  EXPECT_EQ(near_selection(), "") << "the card closed";
  ui->game_frames(20);
  EXPECT_EQ(counts(), "{\"Mirelle@2\": 1}") << "one GET per name and version";

  // Closing drops the picture; reopening fetches it again.
  click(window_close_id(ui_id("profile_window")));
  EXPECT_FALSE(profile_is_open());
  EXPECT_LT(avatar_picture(), 0);
  push_ui_action("profile:Mirelle");
  ASSERT_TRUE(ui->game_frames_until([] { return profile_is_open() && avatar_picture() >= 0; }));
  EXPECT_EQ(counts(), "{\"Mirelle@2\": 2}");

  // A player without a picture asks for none.
  push_ui_action("profile:Tobin");
  ASSERT_TRUE(ui->game_frames_until([] { return current_profile().name == "Tobin"; }));
  ui->game_frames(10);
  EXPECT_LT(avatar_picture(), 0);
  EXPECT_EQ(counts(), "{\"Mirelle@2\": 2}");
}

TEST_F(ProfileWorld, BoardPostAndRemoveGoThroughTheWorld) {
  enter();
  push_ui_action("profile:Mirelle");
  ASSERT_TRUE(ui->game_frames_until([] { return profile_is_open() && current_profile().board.size() == 3; }));
  click(ui_id("profile_post_field"));
  h::type("Fine brew");
  ui->game_frames(2);
  h::key(UI_KEY_ENTER);
  ASSERT_TRUE(ui->game_frames_until([] { return current_profile().board.size() == 4; }));
  EXPECT_TRUE(contains(heard_by_world(), "{\"t\":\"board_post\",\"to\":\"Mirelle\",\"text\":\"Fine brew\"}"));
  ui->game_frames(3);
  test::scroll_into_view(ui_id("profile_window"), ui_id_indexed("profile_from", 3), [this] { ui->game_frames(2); });
  EXPECT_TRUE(h::heard_anywhere("Fine brew")) << "the newest message leads the board";
  EXPECT_TRUE(h::heard_anywhere("just now"));

  // The player's older message (the second) is removable; the others' are not.
  EXPECT_FALSE(h::shown(ui_id_indexed("profile_remove", 0)));
  click(ui_id_indexed("profile_remove", 1));
  ASSERT_TRUE(ui->game_frames_until([] { return current_profile().board.size() == 3; }));
  EXPECT_TRUE(contains(heard_by_world(), "{\"t\":\"board_del\",\"id\":\"m2\",\"on\":\"Mirelle\"}"));
}

TEST_F(ProfileWorld, OwnProfileIsSavedAndReloaded) {
  enter();
  push_ui_action("profile:");
  ASSERT_TRUE(ui->game_frames_until([] { return profile_is_open() && current_profile().own; }));
  EXPECT_EQ(profile_edit().fields[0], "A wanderer.");
  EXPECT_EQ(profile_edit().hide, std::vector<std::string>{"contact"});
  click(ui_id_indexed("own_field", 3));
  h::type("Fishing");
  ui->game_frames(2);
  click(ui_id("own_save"));
  EXPECT_TRUE(contains(heard_by_world(),
                       "{\"t\":\"profile_set\",\"board_on\":true,\"hide\":[\"contact\"],\"about\":\"A wanderer.\","
                       "\"title\":\"\",\"pronouns\":\"they/them\",\"status\":\"Fishing\",\"interests\":\"\","
                       "\"contact\":\"\"}"));
  ASSERT_TRUE(ui->game_frames_until([] { return current_profile().status == "Fishing"; }));
  EXPECT_EQ(profile_edit().fields[3], "Fishing");

  click(ui_id("own_drawn_face"));
  EXPECT_TRUE(contains(heard_by_world(), "{\"t\":\"avatar_clear\"}"));
  ASSERT_TRUE(ui->game_frames_until([] { return current_profile().av == 0; }));
  EXPECT_TRUE(h::heard_anywhere("Upload picture"));
}

// Profiles the world sends unasked: one's own answers no request and opens
// nothing; another player's is taken as it comes, as the answers to board
// posts are, and opens the window on it.
TEST_F(ProfileWorld, UnaskedProfilesOpenOnlyAnotherPlayers) {
  enter();
  auto said_after = [this](const char* fence) {
    send_command(fence);
    return ui->game_frames_until([fence] {
      for (const LOG_LINE& line : session().log)
        if (line.text == std::string("You: ") + fence) return true;
      return false;
    });
  };
  send_command("unasked {\"t\":\"profile\",\"own\":true,\"name\":\"Wren\",\"about\":\"Not asked for\"}");
  ASSERT_TRUE(said_after("after the own one"));
  ui->game_frames(3);
  EXPECT_FALSE(profile_is_open());
  EXPECT_NE(current_profile().about, "Not asked for");

  send_command("unasked {\"t\":\"profile\",\"name\":\"Tobin\",\"about\":\"Unasked\",\"board_on\":true}");
  ASSERT_TRUE(said_after("after Tobin's"));
  ui->game_frames(3);
  EXPECT_TRUE(profile_is_open());
  EXPECT_EQ(current_profile().name, "Tobin");
  EXPECT_TRUE(h::heard_anywhere("Unasked"));
}

// An avatar's answer is bounded by what a picture can need: one padded past
// the bound never shows while one within it does; and the fetch of a profile
// left before its picture came is forgotten, so nothing of it is kept.
TEST_F(ProfileWorld, AvatarsPastTheirBoundOrLeftBehindKeepNothing) {
  enter();
  // The id the next fetch job takes: they are handed out in order, and
  // nothing else fetches in these frames.
  auto next_job = [] {
    const int32_t probe = net::start_fetch_job("not an address");
    while (net::fetch_job_state(probe) == net::FETCH_PENDING) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::vector<uint8_t> none;
    net::take_fetch_job(probe, none);
    return probe + 1;
  };
  auto open_unasked = [this](const char* name, int av) {
    send_command(("unasked {\"t\":\"profile\",\"name\":\"" + std::string(name) + "\",\"av\":" + std::to_string(av) +
                  "}").c_str());
    return ui->game_frames_until([name] { return profile_is_open() && current_profile().name == name; });
  };

  ASSERT_TRUE(open_unasked("Roomy", 1));
  ASSERT_TRUE(ui->game_frames_until([] { return avatar_picture() >= 0; })) << "15 MiB is within the bound";

  const int32_t heavy = next_job();
  ASSERT_TRUE(open_unasked("Heavy", 1));
  ASSERT_NE(net::fetch_job_state(heavy), 0) << "the frame that opened the profile started its fetch";
  ASSERT_TRUE(ui->game_frames_until([heavy] { return net::fetch_job_state(heavy) == 0; })) << "taken once it ended";
  ui->game_frames(3);
  EXPECT_LT(avatar_picture(), 0) << "17 MiB is past it";

  const int32_t slow = next_job();
  ASSERT_TRUE(open_unasked("Slow", 1));
  ASSERT_EQ(net::fetch_job_state(slow), net::FETCH_PENDING);
  ASSERT_TRUE(open_unasked("Tobin", 0));
  // Had it been kept, it would read as done until the process ends.
  EXPECT_TRUE(ui->game_frames_until([slow] { return net::fetch_job_state(slow) != net::FETCH_PENDING; }));
  EXPECT_EQ(net::fetch_job_state(slow), 0) << "the picture of a profile left behind was kept";
  EXPECT_LT(avatar_picture(), 0);
  EXPECT_EQ(counts(), "{\"Roomy@1\": 1, \"Heavy@1\": 1, \"Slow@1\": 1}");
}

}  // namespace
