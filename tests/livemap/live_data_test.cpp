// The fetch cycle against the scripted world's HTTP paths, on a clock of the
// test's own: the first call asks for the map and the live data together,
// the live data every 4 s, the map every 20 s only while needed, the
// bestiary once while a card is open; failures, recovery and area pieces.
// The cycle keeps its state for the run, as in the program: each test
// starts it afresh against its own world.
#include "livemap/live_data.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../session/world_peer.h"
#include "livemap/live_map.h"
#include "livemap/zone_pictures.h"
#include "net/fetch_jobs.h"
#include "net/http_client.h"
#include "net/world_urls.h"
#include "render/recording_ops.h"
#include "render/renderer.h"

using namespace y3d;

namespace {

const char* const NOT_ANSWERING = "The world is not answering right now. It may be restarting; try again in a minute.";

class LiveData : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_live_map();
    world = start_world();
    ASSERT_GT(world.port, 0);
    address = "ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws";
  }
  void TearDown() override {
    if (HasFailure())
      for (const std::string& p : paths) std::printf("asked: %s\n", p.c_str());
    stop_world(world);
  }

  // Runs the cycle at fake time t, as frames would, until done() or 10 s.
  bool refresh_until(double t, const std::function<bool()>& done) {
    for (int i = 0; i < 5000; i++) {
      refresh_live_map(address.c_str(), t);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // Runs the cycle at t for a while, as frames would.
  void refresh_for(double t, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      refresh_live_map(address.c_str(), t);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // Queues the world's next answers, e.g. "live=503,stall:1".
  void script(const std::string& query) {
    std::vector<uint8_t> body;
    std::string type;
    ASSERT_TRUE(net::http_get("http://127.0.0.1:" + std::to_string(world.port) + "/play/livemap/script?" + query,
                              body, type));
  }
  // The paths the world was asked for, read until it has been quiet for ms.
  void take_log(int ms) {
    for (std::string line; !(line = world_line(world, ms)).empty();) {
      json::VALUE v;
      if (json::parse(line.data(), line.size(), v) && std::string(v.text("event", "")) == "http")
        paths.push_back(v.text("path", ""));
    }
  }
  int asked(const std::string& path) {
    int n = 0;
    for (const std::string& p : paths) n += p == path || (path.back() == '?' && p.rfind(path, 0) == 0);
    return n;
  }
  // Reads the log until the path was asked for n times in all.
  bool wait_asked(const std::string& path, int n) {
    for (int i = 0; i < 100 && asked(path) < n; i++) take_log(50);
    return asked(path) == n;
  }
  static float wolf_x() {
    const std::vector<LIVE_ENTITY>& c = live_state().creatures;
    return c.empty() ? -1 : c[0].x;
  }

  WORLD_PEER world;
  std::string address;
  std::vector<std::string> paths;
};

TEST_F(LiveData, ScheduleOfRequests) {
  EXPECT_STREQ(live_status(), "Reading the map...");
  refresh_live_map(address.c_str(), 0);
  // One call asked for both.
  ASSERT_TRUE(wait_asked("/play/api/map", 1));
  ASSERT_TRUE(wait_asked("/play/api/map/live", 1));
  ASSERT_TRUE(refresh_until(0, [] { return world_map().loaded && wolf_x() == 16; }));
  EXPECT_EQ(world_map().zones.size(), 2u);
  EXPECT_EQ(world_map().world_name, "Yorvane");
  EXPECT_STREQ(live_status(), "");
  EXPECT_EQ(live_fetch_address(), address);

  refresh_for(3.9, 200);
  take_log(100);
  EXPECT_EQ(asked("/play/api/map/live"), 1);

  // The live data every 4 s, one request at a time: a stalled reply holds
  // the next one back, and no frame waits for it.
  script("live=stall:2");
  refresh_live_map(address.c_str(), 4);
  ASSERT_TRUE(wait_asked("/play/api/map/live", 2));
  refresh_for(8, 300);
  refresh_for(12, 300);
  take_log(50);
  EXPECT_EQ(asked("/play/api/map/live"), 2);
  ASSERT_TRUE(refresh_until(12, [] { return wolf_x() == 17; }));
  ASSERT_TRUE(refresh_until(12, [] { return wolf_x() == 18; }));  // 12 is 8 s after 4: asked at once

  // A description without pending blocks is never asked for again.
  ASSERT_TRUE(refresh_until(40, [] { return wolf_x() == 19; }));
  ASSERT_TRUE(refresh_until(60, [] { return wolf_x() == 20; }));
  take_log(100);
  EXPECT_EQ(asked("/play/api/map"), 1);
  EXPECT_EQ(asked("/play/api/map/live"), 5);
  EXPECT_EQ(asked("/play/bestiary.json"), 0);  // no creature card open
}

TEST_F(LiveData, PendingBlocksAndTheSelectedZone) {
  use_renderer_tables(&recording_renderer_ops, nullptr);
  ASSERT_TRUE(start_renderer());
  script("map=pending,pending");
  ASSERT_TRUE(refresh_until(0, [] { return world_map().loaded; }));
  EXPECT_TRUE(world_map().blocks_pending);
  zone_pictures(world_map().zones[0]);
  ASSERT_GT(recording().pictures.size(), 0u);

  refresh_for(19.9, 200);
  take_log(100);
  EXPECT_EQ(asked("/play/api/map"), 1);

  // A new description: the selection outside it falls back to the first
  // zone, and the pictures of the old one are freed.
  live_map_window().view.selected_zone = 5;
  ASSERT_TRUE(refresh_until(20, [] { return live_map_window().view.selected_zone == 0; }));
  EXPECT_TRUE(world_map().blocks_pending);
  for (const RECORDED_PICTURE& p : recording().pictures) EXPECT_FALSE(p.in_use);

  live_map_window().view.selected_zone = 1;
  ASSERT_TRUE(refresh_until(40, [] { return !world_map().blocks_pending; }));
  EXPECT_EQ(live_map_window().view.selected_zone, 1);  // still within the zones
  refresh_for(60, 100);
  refresh_for(80, 100);
  take_log(100);
  EXPECT_EQ(asked("/play/api/map"), 3);
  stop_renderer();
  use_renderer_tables(nullptr, nullptr);
}

// One failed live request says nothing; two in a row say the world is not
// answering; any good reply takes the sentence back.
TEST_F(LiveData, FailuresAndRecovery) {
  script("map=503");
  ASSERT_TRUE(refresh_until(0, [] { return std::string(live_status()) == NOT_ANSWERING && wolf_x() == 16; }));
  EXPECT_FALSE(world_map().loaded);  // the live data came, the map did not
  ASSERT_TRUE(refresh_until(20, [] { return world_map().loaded && wolf_x() == 17; }));
  EXPECT_STREQ(live_status(), "");

  // A stalled request is the moment to look: the reply before it was read,
  // the stalled one not yet.
  script("live=503,stall:1.5,503,stall:1.5,503,503");
  double t = 24;
  refresh_live_map(address.c_str(), t);  // 503
  ASSERT_TRUE(wait_asked("/play/api/map/live", 3));
  for (int witness = 0; witness < 2; witness++) {
    t += 4;
    ASSERT_TRUE(refresh_until(t, [&] { return take_log(10), asked("/play/api/map/live") == 4 + 2 * witness; }));
    EXPECT_STREQ(live_status(), "") << "one failure, at " << t;
    float before = wolf_x();
    ASSERT_TRUE(refresh_until(t, [&] { return wolf_x() == before + 1; }));  // the stalled reply, good
    t += 4;
    refresh_live_map(address.c_str(), t);  // 503
  }
  EXPECT_EQ(wolf_x(), 19);  // failures keep the last lists
  t += 4;
  ASSERT_TRUE(refresh_until(t, [] { return std::string(live_status()) == NOT_ANSWERING; }));
  t += 4;
  ASSERT_TRUE(refresh_until(t, [] { return std::string(live_status()).empty(); }));
  EXPECT_EQ(wolf_x(), 20);
  take_log(100);
  EXPECT_EQ(asked("/play/api/map"), 2);
}

TEST_F(LiveData, LiveRepliesAsRead) {
  script("live=ok,odd,bare,bad,stall:1");
  ASSERT_TRUE(refresh_until(0, [] { return live_state().online == 3; }));
  const LIVE_STATE& l = live_state();
  ASSERT_EQ(l.players.size(), 1u);
  EXPECT_EQ(l.players[0].name, "Wren");
  EXPECT_EQ(l.players[0].level, "7");
  EXPECT_EQ(l.players[0].hp, "31");
  EXPECT_EQ(l.players[0].x, 4.5f);
  EXPECT_EQ(l.players[0].look, "humans_neutral");
  ASSERT_EQ(l.creatures.size(), 2u);
  EXPECT_EQ(l.creatures[0].hp, "18/18");
  EXPECT_EQ(l.creatures[0].way, "e");
  EXPECT_FALSE(l.creatures[0].world);
  EXPECT_TRUE(l.creatures[1].world);
  EXPECT_EQ(l.creatures[1].hp, "9000");
  EXPECT_EQ(l.events.size(), 1u);
  EXPECT_TRUE(l.ships.empty());
  EXPECT_TRUE(l.sky.present);
  EXPECT_TRUE(l.sky.sun_up);
  EXPECT_EQ(l.sky.hour, 14.5f);
  EXPECT_EQ(l.sky.tide, 0.3f);
  ASSERT_EQ(l.sky.moons.size(), 2u);
  EXPECT_EQ(l.sky.moons[0].colour, 0xC0D0FFu);
  EXPECT_EQ(l.sky.moons[0].light, 0.8f);
  EXPECT_TRUE(l.sky.moons[0].up);
  EXPECT_EQ(l.sky.moons[1].colour, 0xDDDDDDu);  // no hash sign
  EXPECT_EQ(l.sky.moons[1].light, 1);
  ASSERT_EQ(l.weather.size(), 2u);
  EXPECT_EQ(l.weather.at("meadow").kind, "rain");
  EXPECT_EQ(l.weather.at("meadow").s, 0.6f);
  EXPECT_EQ(l.weather.at("dg_hollow").kind, "clear");

  // Lists as objects, wrong kinds, a sky without "sun_up", no "online".
  ASSERT_TRUE(refresh_until(4, [] { return live_state().players.size() == 2; }));
  EXPECT_EQ(l.players[1].name, "Ash");
  EXPECT_EQ(l.players[1].level, "12");
  EXPECT_TRUE(l.creatures.empty());
  EXPECT_TRUE(l.sky.present);
  EXPECT_FALSE(l.sky.sun_up);
  EXPECT_EQ(l.sky.hour, 6);
  ASSERT_EQ(l.sky.moons.size(), 1u);
  EXPECT_EQ(l.sky.moons[0].colour, 0xDDDDDDu);  // "#abc"
  EXPECT_TRUE(l.weather.empty());
  EXPECT_EQ(l.online, 2);

  ASSERT_TRUE(refresh_until(8, [] { return live_state().players.empty(); }));
  EXPECT_FALSE(l.sky.present);
  EXPECT_TRUE(l.sky.sun_up);
  EXPECT_EQ(l.sky.hour, -1);
  EXPECT_TRUE(l.sky.moons.empty());
  EXPECT_EQ(l.online, 0);

  // A body that is not JSON changes nothing; read before the next (stalled)
  // request can start.
  refresh_live_map(address.c_str(), 12);
  ASSERT_TRUE(wait_asked("/play/api/map/live", 4));
  ASSERT_TRUE(refresh_until(16, [&] { return take_log(10), asked("/play/api/map/live") == 5; }));
  EXPECT_TRUE(l.players.empty());
  EXPECT_EQ(l.online, 0);
  ASSERT_TRUE(refresh_until(16, [] { return live_state().online == 3; }));
}

// A world naming tens of thousands of zones or creatures: the call that hands
// a reply to the reader returns with the last one still in place, a later
// call puts the new one in, and each list keeps its first entries.
TEST_F(LiveData, HugeRepliesAreReadAwayFromTheFrameAndCut) {
  script("map=many:20000");
  ASSERT_TRUE(refresh_until(0, [] { return world_map().loaded; }));
  const WORLD_MAP& m = world_map();
  ASSERT_EQ(m.zones.size(), MOST_MAP_ZONES);
  EXPECT_EQ(m.zones[0].id, "meadow");
  EXPECT_EQ(m.zones.back().id, "z" + std::to_string(MOST_MAP_ZONES - 3));
  EXPECT_EQ(m.placements.size(), MOST_MAP_ZONES);
  ASSERT_TRUE(refresh_until(0, [] { return wolf_x() == 16; }));

  script("live=many:50000");
  ASSERT_TRUE(refresh_until(4, [] { return live_map_reading(); }));
  EXPECT_EQ(wolf_x(), 16) << "the reply is read after the call returned";
  EXPECT_EQ(live_state().creatures.size(), 2u);
  ASSERT_TRUE(refresh_until(4, [] { return !live_map_reading(); }));
  const std::vector<LIVE_ENTITY>& c = live_state().creatures;
  ASSERT_EQ(c.size(), MOST_LIVE_ENTRIES);
  EXPECT_EQ(c[0].x, 17);
  EXPECT_EQ(c.back().name, "Wolf " + std::to_string(MOST_LIVE_ENTRIES - 3));
  EXPECT_EQ(live_state().players.size(), 1u);

  // An answer past what a live reply can need is a failed request, never
  // read: two in a row say the world is not answering, and the lists stay.
  script("live=pad:" + std::to_string(LIVE_REPLY_MOST) + ",pad:" + std::to_string(LIVE_REPLY_MOST));
  ASSERT_TRUE(refresh_until(8, [&] { return take_log(10), asked("/play/api/map/live") == 3; }));
  ASSERT_TRUE(refresh_until(12, [] { return std::string(live_status()) == NOT_ANSWERING; }));
  EXPECT_EQ(live_state().creatures.size(), MOST_LIVE_ENTRIES);
  ASSERT_TRUE(refresh_until(16, [] { return std::string(live_status()).empty(); }));
  EXPECT_EQ(live_state().creatures.size(), 2u);
}

TEST_F(LiveData, BestiaryOnceWhileACardIsOpen) {
  ASSERT_TRUE(refresh_until(0, [] { return world_map().loaded && wolf_x() == 16; }));
  EXPECT_FALSE(bestiary_done());
  set_creature_card_open(true);
  ASSERT_TRUE(refresh_until(0, [] { return bestiary_done(); }));
  const auto& b = bestiary();
  ASSERT_EQ(b.size(), 2u);  // one without an id, one id twice
  const BESTIARY_ENTRY& wolf = b.at("wolf");
  EXPECT_EQ(wolf.level, "4");
  EXPECT_EQ(wolf.tag, "A lean grey hunter.");
  EXPECT_EQ(wolf.long_text, "Wolves hunt the meadow's edges in pairs.");
  EXPECT_EQ(wolf.hp, "18");
  EXPECT_EQ(wolf.gold, "1-3");
  EXPECT_EQ(wolf.place, "Amber Meadow");
  EXPECT_EQ(wolf.skills, std::vector<std::string>({"Bite", "Howl"}));
  EXPECT_EQ(wolf.loot_names, std::vector<std::string>({"Wolf Pelt", "Fang"}));
  EXPECT_EQ(wolf.loot_chances, std::vector<std::string>({"0.5", "rare"}));
  EXPECT_TRUE(b.at("titan").boss);
  EXPECT_EQ(b.at("titan").place, "");
  EXPECT_EQ(b.at("titan").xp, "4000");
  ASSERT_TRUE(refresh_until(4, [] { return wolf_x() == 17; }));
  ASSERT_TRUE(refresh_until(8, [] { return wolf_x() == 18; }));
  take_log(100);
  EXPECT_EQ(asked("/play/bestiary.json"), 1);
}

TEST_F(LiveData, FailedBestiaryIsNotAskedAgain) {
  script("bestiary=503");
  set_creature_card_open(true);
  ASSERT_TRUE(refresh_until(0, [] { return bestiary_done(); }));
  EXPECT_TRUE(bestiary().empty());
  ASSERT_TRUE(refresh_until(0, [] { return wolf_x() == 16; }));
  ASSERT_TRUE(refresh_until(4, [] { return wolf_x() == 17; }));
  take_log(100);
  EXPECT_EQ(asked("/play/bestiary.json"), 1);
}

TEST(AreaPath, ZoneIdsArePercentEncoded) {
  struct CASE {
    const char* id;
    const char* path;
  } cases[] = {
      {"meadow", "api/map/area?zone=meadow&z=0&x=64&y=-128&h=1"},
      {"a b&c=d#e", "api/map/area?zone=a%20b%26c%3Dd%23e&z=0&x=64&y=-128&h=1"},
      {"dg_Ä.~-", "api/map/area?zone=dg_%C3%84.~-&z=0&x=64&y=-128&h=1"},
      {"", "api/map/area?zone=&z=0&x=64&y=-128&h=1"},
  };
  for (const CASE& c : cases) EXPECT_EQ(area_request_path(c.id, 64, -128), c.path);
}

// Asks for a piece the way the canvas does.
int32_t ask_piece(const std::string& zone_id, int32_t zone, int32_t x, int32_t y) {
  AREA_TILE& a = area_tile_at(zone_id + ":" + std::to_string(x) + ":" + std::to_string(y));
  a.zone = zone;
  a.x = (float)x;
  a.y = (float)y;
  a.job = net::start_fetch_job(
      net::convert_world_address(live_fetch_address().c_str(), area_request_path(zone_id, x, y).c_str()));
  return a.job;
}

TEST_F(LiveData, AreaPiecesBecomeSmallZones) {
  script("map=pending&area=ok,nohx");
  ASSERT_TRUE(refresh_until(0, [] { return world_map().loaded; }));
  ASSERT_EQ(world_map().zones[0].id, "meadow");
  for (const char* key : {"meadow:64:-64", "meadow:0:0", "no such&zone:0:0"}) {
    std::string k = key;
    size_t colon = k.find(':'), second = k.rfind(':');
    ask_piece(k.substr(0, colon), 0, std::stoi(k.substr(colon + 1, second - colon - 1)), std::stoi(k.substr(second + 1)));
    ASSERT_TRUE(refresh_until(0, [&] { return area_tiles().at(k).state != AREA_ASKED; })) << key;
  }
  const AREA_TILE& piece = area_tiles().at("meadow:64:-64");
  EXPECT_EQ(piece.state, AREA_LOADED);
  EXPECT_EQ(piece.job, 0);
  EXPECT_EQ(piece.last_use, 1u);
  const MAP_ZONE& z = piece.zone_record;
  EXPECT_EQ(z.id, "meadow@64,-64");
  EXPECT_EQ(z.name, "Amber Meadow");
  EXPECT_EQ(z.step, 1);
  EXPECT_EQ(z.band, 3);
  EXPECT_EQ(z.w, 4);
  EXPECT_EQ(z.h, 3);
  ASSERT_EQ(z.rows.size(), 1u);
  EXPECT_EQ(z.rows[0][2], PLAN_ROW({'g', 'g', ' ', 'g'}));
  EXPECT_EQ(z.zs, std::vector<int32_t>({0}));
  EXPECT_EQ(z.hw, 4);
  EXPECT_EQ(z.hh, 3);
  EXPECT_EQ(z.heights, std::vector<float>({4, 4, 5, 6, 4, 1, 1, 6, 5, 5, 0, 7}));
  EXPECT_EQ(area_tiles().at("meadow:0:0").state, AREA_FAILED);  // no heights
  EXPECT_EQ(area_tiles().at("no such&zone:0:0").state, AREA_FAILED);
  take_log(100);
  EXPECT_EQ(asked("/play/api/map/area?zone=no%20such%26zone&z=0&x=0&y=0&h=1"), 1);
  EXPECT_EQ(next_area_use(), 2u);

  // A new description drops every piece.
  ASSERT_TRUE(refresh_until(20, [] { return area_tiles().empty(); }));
}

TEST_F(LiveData, DroppedWhileARequestIsInFlight) {
  ASSERT_TRUE(refresh_until(0, [] { return world_map().loaded; }));
  script("area=stall:1");
  int32_t job = ask_piece("meadow", 0, 64, 0);
  refresh_live_map(address.c_str(), 0);
  ASSERT_TRUE(wait_asked("/play/api/map/area?", 1));
  drop_live_map_data();
  EXPECT_TRUE(area_tiles().empty());
  // The job ends: its body is thrown away, and no piece comes back.
  ASSERT_EQ(net::fetch_job_state(job), net::FETCH_PENDING);
  ASSERT_TRUE(refresh_until(0, [&] { return net::fetch_job_state(job) == 0; }));
  refresh_for(4, 50);
  EXPECT_TRUE(area_tiles().empty());
}

// Beyond 320 loaded pieces the least recently used go, with their pictures;
// pieces still being fetched are not counted.
TEST_F(LiveData, LeastUsedPiecesAreEvicted) {
  use_renderer_tables(&recording_renderer_ops, nullptr);
  ASSERT_TRUE(start_renderer());
  ASSERT_TRUE(refresh_until(0, [] { return world_map().loaded; }));
  for (int batch = 0; batch < 4; batch++) {
    for (int i = batch * 80; i < (batch + 1) * 80; i++) ask_piece("meadow", 0, i * 64, 0);
    ASSERT_TRUE(refresh_until(0, [] {
      for (auto& [key, tile] : area_tiles())
        if (tile.state != AREA_LOADED) return false;
      return true;
    }));
  }
  ASSERT_EQ(area_tiles().size(), 320u);
  // Two pieces share the oldest use: the smaller key goes first.
  area_tiles().at("meadow:0:0").last_use = 1;
  area_tiles().at("meadow:64:0").last_use = 1;
  PICTURE_ID gone_top = zone_pictures(area_tiles().at("meadow:0:0").zone_record).top;
  PICTURE_ID kept_top = zone_pictures(area_tiles().at("meadow:64:0").zone_record).top;
  ASSERT_GE(gone_top, 0);
  script("area=stall:0.5");
  ask_piece("meadow", 0, 0, 64);  // asked, not loaded yet: not counted
  refresh_live_map(address.c_str(), 0);
  ASSERT_EQ(area_tiles().size(), 321u);
  ASSERT_TRUE(refresh_until(0, [] { return area_tiles().at("meadow:0:64").state == AREA_LOADED; }));
  EXPECT_EQ(area_tiles().size(), 320u);
  EXPECT_EQ(area_tiles().count("meadow:0:0"), 0u);
  EXPECT_EQ(area_tiles().count("meadow:64:0"), 1u);
  EXPECT_FALSE(recording().pictures[(size_t)gone_top].in_use);
  EXPECT_TRUE(recording().pictures[(size_t)kept_top].in_use);
  drop_live_map_data();
  stop_renderer();
  use_renderer_tables(nullptr, nullptr);
}

}  // namespace
