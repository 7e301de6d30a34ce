// Views from the scripted world through the session tick into the store:
// a full view then a delta, as text and as a binary frame, and a delta the
// client cannot place, which must make it ask for a full view.
#include "net/connection.h"
#include "session/receive_loop.h"
#include "session/session.h"
#include "session/world_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "world_peer.h"

namespace {

using namespace y3d;

class SessionViews : public ::testing::Test {
 protected:
  static WORLD_PEER world;
  float now = 1;

  static void SetUpTestSuite() { world = start_world(); }
  static void TearDownTestSuite() { stop_world(world); }
  void SetUp() override {
    ASSERT_GT(world.port, 0);
    end_session("");
    while (!world_line(world, 50).empty()) {
    }
  }
  void TearDown() override { end_session(""); }

  bool tick_until(const std::function<bool()>& done) { return tick_session_until(now, done); }

  void enter(const char* query) {
    set_world(("ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws" + query).c_str(), "Wren");
    start_connecting("wren");
  }

  // The view requests the world received, in order.
  std::vector<std::string> view_requests() {
    std::vector<std::string> out;
    for (std::string line; !(line = world_line(world, 300)).empty();)
      if (line.find("\\\"t\\\": \\\"view\\\"") != std::string::npos ||
          line.find("{\\\"t\\\":\\\"view\\\"") != std::string::npos)
        out.push_back(line);
    return out;
  }
};

WORLD_PEER SessionViews::world;

void expect_meadow_after_delta() {
  EXPECT_EQ(view_seq(), 2);
  EXPECT_STREQ(current_zone_id(), "meadow");
  int32_t x, y, z;
  view_centre(x, y, z);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, -20);
  ASSERT_EQ(view_radius(), 12);
  size_t s = 25, centre = 12 * s + 12;
  EXPECT_EQ(view_rows()[centre], 'r');        // re-grounded by the delta
  EXPECT_EQ(view_heights()[centre], 1);
  EXPECT_EQ(view_rows()[12 * s + 10], 's');   // the path, two cells west
  EXPECT_EQ(view_rows()[15 * s + 16], 'w');   // the pond
  EXPECT_EQ(zone_title(), "The Meadow");
  EXPECT_EQ(block_count(), 41u);              // the hut, and the block the delta set
  EXPECT_TRUE(is_sharp_cell(43, -17));
  // The delta's own list of persons in view, in their looks: Tobin moved on.
  ASSERT_EQ(other_persons().size(), 3u);
  EXPECT_EQ(other_persons()[0].name, "Tobin");
  EXPECT_EQ(other_persons()[0].x, 43);
  EXPECT_EQ(other_persons()[0].look.outfit, "Knight");
  EXPECT_EQ(own_people(), "human");
}

TEST_F(SessionViews, FullViewThenDeltaAsText) {
  enter("");
  ASSERT_TRUE(tick_until([] { return view_seq() == 2; })) << view_seq();
  expect_meadow_after_delta();
  auto requests = view_requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].find("full"), std::string::npos);
}

TEST_F(SessionViews, FullViewThenDeltaAsBinaryFrame) {
  enter("?view=binary");
  ASSERT_TRUE(tick_until([] { return view_seq() == 2; })) << view_seq();
  expect_meadow_after_delta();
}

TEST_F(SessionViews, ADeltaThatDoesNotFitAsksForAFullView) {
  enter("?view=stale");
  ASSERT_TRUE(tick_until([] { return view_seq() == 2; })) << view_seq();
  expect_meadow_after_delta();
  auto requests = view_requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].find("full"), std::string::npos);
  EXPECT_NE(requests[1].find("\\\"full\\\":1"), std::string::npos) << requests[1];
}

}  // namespace
