// Name plates against the scripted world when it places a person at the far
// ends of the coordinate range: the play screen's frames keep to the cells
// the view holds, in every picture mode, and the plates of people in sight
// are still drawn.
#include <gtest/gtest.h>

#include <string>

#include "../support/counting_ground.h"
#include "../support/game_world_test.h"
#include "base/outbox.h"
#include "play/picture_modes.h"
#include "session/session.h"
#include "session/world_store.h"
#include "world/scene_state.h"

namespace {

using namespace y3d;
using test::count_ground_cells;
using test::ground_count;

class PlatesWorld : public GAME_WORLD_TEST {
 protected:
  void TearDown() override {
    use_ground_reader(nullptr);
    GAME_WORLD_TEST::TearDown();
  }
  static const PLATE_LABEL* plate(const char* name) {
    for (const PLATE_LABEL& p : session().plates)
      if (p.name == name) return &p;
    return nullptr;
  }
};

TEST_F(PlatesWorld, APersonAtTheEndsOfTheRangeCostsNoWalkAndGetsNoPlate) {
  // The folk message of a hostile world, and one whose person is 2^32 cells away.
  const char* const folks[] = {
      R"({"t":"folk","zone_id":"meadow","at":[40,-20,3],"others":[{"name":"Far","people":"human","dx":2147483647,"dy":2147483647,"dh":2147483647}]})",
      R"({"t":"folk","zone_id":"meadow","at":[40,-20,3],"others":[{"name":"Far","people":"human","dx":-4294967296,"dy":4294967296,"dh":0}]})",
  };
  set_world(("ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws").c_str(), "Wren");
  enter_world("Wren", "wren");
  ASSERT_TRUE(ui->game_frames_until([] { return session_state() == 3 && have_view(); }));
  set_view_size(1280, 720);

  for (int mode : {1, 2, 3})
    for (const char* folk : folks) {
      SCOPED_TRACE("picture mode " + std::to_string(mode) + ": " + folk);
      set_picture_mode(mode);
      // A neighbour two cells east, in sight, then the one far away.
      send_command("others");
      ASSERT_TRUE(ui->game_frames_until([] { return plate("Tobin") && plate("Tobin")->screen_x != 0; }));
      count_ground_cells(2000000);
      send_command((std::string("unasked ") + folk).c_str());
      ASSERT_TRUE(ui->game_frames_until([] { return plate("Far") != nullptr; }));
      ui->game_frames(20);
      ASSERT_NE(plate("Far"), nullptr);
      EXPECT_EQ(plate("Far")->screen_x, 0) << "no plate beyond the far plane";
      // The camera's own sight line over some twenty frames, nothing more.
      EXPECT_LT(ground_count().cells, 4000u);
      use_ground_reader(nullptr);
    }
}

}  // namespace
