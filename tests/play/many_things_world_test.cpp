// One message that names very many things, sent by the scripted world over
// the line as a hostile or very busy world would: a view with N people in
// view, a "folk" with N people, a "mobs" list with N creatures and a
// "battle" with N fighters (and a "near" list with N entries), for N =
// 1,000, 10,000 and 100,000. The frames
// after each are played as the main loop plays them, and what the client
// keeps, lays out, draws and gives a plate stops growing at its limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../support/game_world_test.h"
#include "base/outbox.h"
#include "fight/battle.h"
#include "fight/fight_stage.h"
#include "fight/stage_figures.h"
#include "play/picture_modes.h"
#include "render/recording_ops.h"
#include "session/session.h"
#include "session/sheet.h"
#include "session/world_store.h"
#include "ui/draw_list.h"
#include "ui/ui_frame.h"
#include "world/frame_sprites.h"

namespace {

using namespace y3d;

// What one frame after the message held.
struct FRAME_COUNT {
  size_t kept = 0;           // people, creatures or fighters the client keeps
  size_t plates = 0;         // plates of the frame
  size_t map_figures = 0;    // people on the picture minimap
  size_t sprites = 0;        // sprites of the world
  size_t anchors = 0;        // fighters on the fight stage
  size_t elements = 0;       // elements laid out
  size_t vertices = 0;       // vertices of the interface
};

const size_t SIZES[] = {1000, 10000, 100000};

class ManyThingsWorld : public GAME_WORLD_TEST {
 protected:
  void enter() {
    set_world(("ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws").c_str(), "Wren");
    enter_world("Wren", "wren");
    ASSERT_TRUE(ui->game_frames_until([] { return session_state() == 3 && have_view(); }));
    set_picture_mode(1);
    ui->game_frames(3);
  }

  // The world sends one such message naming none, then one naming n;
  // frames run until each is taken, then three more, and the last is
  // counted. none: what the client keeps of the first.
  FRAME_COUNT after(const char* kind, size_t n, const std::function<size_t()>& kept, size_t expected,
                    size_t none = 0) {
    for (size_t m : {(size_t)0, n}) {
      send_command(("many " + std::string(kind) + " " + std::to_string(m)).c_str());
      const size_t wanted = m ? expected : none;
      EXPECT_TRUE(ui->game_frames_until([&] { return kept() == wanted; }))
          << kind << " " << m << ": kept " << kept() << ", not " << wanted;
    }
    ui->game_frames(3);
    FRAME_COUNT c;
    c.kept = kept();
    c.plates = session().plates.size();
    // The minimap draws a person's body and head as 48 triangles of its blue.
    const COLOUR blue = colour_hex(0x7FB8E8, 1);
    size_t blue_vertices = 0;
    for (const FLAT_VERTEX& v : ui->vertices)
      if (std::fabs(v.tint[0] - blue.r) < 0.004f && std::fabs(v.tint[1] - blue.g) < 0.004f &&
          std::fabs(v.tint[2] - blue.b) < 0.004f)
        blue_vertices++;
    c.map_figures = blue_vertices / 144;
    recording().sprite_vertices.clear();
    draw_opaque_sprites();
    float eye[3] = {0, 50, 50};
    draw_blended_sprites(eye);
    c.sprites = recording().sprite_vertices.size();
    c.anchors = stage_built() ? stage_anchors().size() : 0;
    c.elements = (size_t)ui_element_count();
    c.vertices = ui->vertices.size();
    std::printf("%s %6zu: kept %zu, plates %zu, map figures %zu, sprites %zu, stage fighters %zu, elements %zu, "
                "vertices %zu\n",
                kind, n, c.kept, c.plates, c.map_figures, c.sprites, c.anchors, c.elements, c.vertices);
    return c;
  }

  // The line still carries a command and its answer after the message.
  void still_answers() {
    send_command("hello after the flood");
    EXPECT_TRUE(ui->game_frames_until([] {
      for (const LOG_LINE& line : session().log)
        if (line.text == "You: hello after the flood") return true;
      return false;
    }));
  }

  // Past the limit the frame stops growing: no more kept, and no more laid
  // out, drawn or given a plate than the limits allow, whatever the size
  // (the whole list drawn would be tens of times more at 100,000). extra:
  // things the message names besides the N.
  static void stops_growing(const std::vector<FRAME_COUNT>& counts, size_t limit, size_t extra = 0) {
    for (size_t i = 0; i < counts.size(); i++) {
      SCOPED_TRACE("size " + std::to_string(SIZES[i]));
      EXPECT_EQ(counts[i].kept, std::min(SIZES[i] + extra, limit));
      EXPECT_LE(counts[i].plates, 128u);
      EXPECT_LE(counts[i].map_figures, MOST_PEOPLE);
      EXPECT_LE(counts[i].sprites, MOST_CREATURES + 8);
      EXPECT_LE(counts[i].elements, 4000u);
      EXPECT_LE(counts[i].vertices, 300000u);
    }
  }
};

TEST_F(ManyThingsWorld, AViewWithVeryManyPeopleInView) {
  enter();
  std::vector<FRAME_COUNT> counts;
  for (size_t n : SIZES) counts.push_back(after("mini", n, [] { return other_persons().size(); }, std::min(n, MOST_PEOPLE)));
  stops_growing(counts, MOST_PEOPLE);
  for (const FRAME_COUNT& c : counts) {
    EXPECT_GT(c.map_figures, 0u) << "the nearest people are on the minimap";
    EXPECT_GT(c.plates, 0u) << "and have plates";
  }
  still_answers();
}

TEST_F(ManyThingsWorld, AFolkMessageWithVeryManyPeople) {
  enter();
  std::vector<FRAME_COUNT> counts;
  for (size_t n : SIZES) counts.push_back(after("folk", n, [] { return other_persons().size(); }, std::min(n, MOST_PEOPLE)));
  stops_growing(counts, MOST_PEOPLE);
  EXPECT_GT(counts.back().map_figures, 0u);
  still_answers();
}

TEST_F(ManyThingsWorld, AMobsListWithVeryManyCreatures) {
  enter();
  std::vector<FRAME_COUNT> counts;
  for (size_t n : SIZES)
    counts.push_back(after("mobs", n, [] { return session().mobs.size(); }, std::min(n, MOST_CREATURES)));
  stops_growing(counts, MOST_CREATURES);
  for (const FRAME_COUNT& c : counts) EXPECT_EQ(c.plates, 128u) << "every other wolf is hurt: the nearest get plates";
  still_answers();
}

TEST_F(ManyThingsWorld, ABattleWithVeryManyFighters) {
  enter();
  std::vector<FRAME_COUNT> counts;
  // Past the first fighters my own stands too, listed first here.
  for (size_t n : SIZES)
    counts.push_back(
        after("battle", n, [] { return battle().fighters.size(); }, std::min(n + 1, MOST_FIGHTERS), 1));
  stops_growing(counts, MOST_FIGHTERS, 1);
  EXPECT_TRUE(in_battle());
  EXPECT_EQ(battle().fighters[0].id, "p1");
  EXPECT_EQ(battle().my_id, "p1");
  still_answers();
}

TEST_F(ManyThingsWorld, ANearListWithVeryManyEntries) {
  enter();
  std::vector<FRAME_COUNT> counts;
  // The room keeps them all; the side column's list lays out those in its window.
  for (size_t n : SIZES) counts.push_back(after("near", n, [] { return current_room().near.size(); }, n));
  stops_growing(counts, SIZE_MAX);
  still_answers();
}

}  // namespace
