// The side panel's map card as a new user meets it, in the program against
// the scripted atlas world, read and driven through the accessibility bus
// and the pointer. In the grassland: the stage on the grass colour with the
// player's white dot and "You" at its middle, a long press on Mill House
// sends "walk to Mill House" and one on open ground the travel message for
// that spot. In the cave: a click on the Old Drake opens its card, which
// reads the bestiary once, shows the page and opens it on the maker's site.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "../a11y/a11y_session.h"
#include "../support/world_program.h"
#include "../world/window_shot.h"
#include "reader_lines.h"

using namespace a11y_test;
using y3d::json::VALUE;

namespace {

bool near_colour(uint32_t c, uint32_t want, int tolerance) {
  for (int shift : {0, 8, 16})
    if (std::abs((int)((c >> shift) & 255) - (int)((want >> shift) & 255)) > tolerance) return false;
  return true;
}

std::string hex(uint32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", c);
  return text;
}

void put_file(const std::string& path, const std::string& text) {
  std::ofstream(path + ".new") << text;
  std::rename((path + ".new").c_str(), path.c_str());
}

// The world with the program, a user, and the record of what reached it.
struct RUN {
  std::string dir;
  PLAYERS players;

  void start(const char* where, const char* query) {
    char name[] = "/tmp/y3d-zone.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
    set_accessibility(true);
    const std::string address = accessibility_bus();
    ASSERT_FALSE(address.empty());
    registry_children(address);
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "/config/yorvane' '" + dir + "/bin'").c_str()), 0);
    // The desktop's opener, first on the path: it writes down what it got.
    std::ofstream(dir + "/bin/xdg-open") << "#!/bin/sh\nprintf '%s' \"$1\" > '" << dir << "/opened.part' && mv '"
                                         << dir << "/opened.part' '" << dir << "/opened'\n";
    chmod((dir + "/bin/xdg-open").c_str(), 0755);
    std::ofstream(dir + "/run.sh") << "export XDG_CONFIG_HOME='" << dir << "/config' PATH='" << dir
                                   << "/bin':\"$PATH\" MESA_GLES_VERSION_OVERRIDE=3.0 Y3D_LIVE_WORLD=atlas"
                                   << " YORVANE_SITE=https://site.example/ Y3D_WORLD_QUERY='" << query << "'"
                                   << " Y3D_BESTIARY_GATE='" << dir << "/bestiary.gate'\n"
                                   << "exec /usr/bin/python3 '" Y3D_SOURCE_DIR "/tests/peers/scripted_world.py' --record '"
                                   << dir << "/record' --login --run '" Y3D_BINARY_DIR
                                   << "/yorvane3d' --gles --size=1280x720\n";
    std::ofstream(dir + "/record").flush();
    players.bus = address;
    players.world = spawn({"/bin/bash", dir + "/run.sh"}, dir + "/world.out", dir + "/world.err");
    players.user = spawn({"/usr/bin/python3", Y3D_SOURCE_DIR "/tests/livemap/zone_user.py", dir + "/record", dir, where},
                         dir + "/user.out", dir + "/user.err");
  }
  std::string out() const { return dir + "/user.out"; }
  std::string diagnose() const { return slurp(out()) + slurp(dir + "/user.err") + slurp(dir + "/world.err"); }
  // What the program sent the world, as texts, in order.
  std::vector<std::string> sent() const {
    std::vector<std::string> texts;
    for (const VALUE& v : json_lines(slurp(dir + "/record")))
      if (std::string(v.text("kind", "")) == "text") texts.push_back(v.text("data", ""));
    return texts;
  }
  int http_count(const std::string& suffix) const {
    int n = 0;
    for (const VALUE& v : json_lines(slurp(dir + "/record"))) {
      const std::string path = v.text("path", "");
      n += std::string(v.text("event", "")) == "http" && path.size() >= suffix.size() &&
           path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
    }
    return n;
  }
  void finish(bool passed) {
    players.let_user_finish(60);
    players.end();
    if (passed) std::system(("rm -rf '" + dir + "'").c_str());
  }
};

bool contains(const std::vector<std::string>& texts, const std::string& want) {
  for (const std::string& t : texts)
    if (t == want) return true;
  return false;
}

TEST(ZoneViewProgram, TheMapCardStandsOnTheGrasslandAndALongPressSendsTravel) {
  RUN run;
  run.start("meadow", "mobs=on");
  VALUE stage;
  ASSERT_TRUE(wait_line(run.out(), "stage", stage, 300)) << run.diagnose();
  const auto& e = stage.get("extents").items;
  const auto& corner = stage.get("window").items;
  ASSERT_EQ(e.size(), 4u);
  ASSERT_EQ(corner.size(), 2u);
  const double sx = e[0].number_value, sy = e[1].number_value, sw = e[2].number_value, sh = e[3].number_value;
  // The card asks for 274 × 320: that gives the UI scale.
  const double scale = sh / 320;
  EXPECT_NEAR(sw / scale, 274, 0.5);
  const int wx = (int)(sx - corner[0].number_value), wy = (int)(sy - corner[1].number_value);

  y3d::test::SHOT shot;
  ASSERT_TRUE(y3d::test::read_xwd(slurp(run.dir + "/meadow.xwd"), shot)) << run.diagnose();
  // The player stands south of the meadow's plan: around the marker the
  // stage shows the level's ground, the grass of its first cell.
  int grass = 0;
  for (double fx : {0.1, 0.3, 0.7})
    for (double fy : {0.75, 0.9}) grass += near_colour(shot.at(wx + (int)(sw * fx), wy + (int)(sh * fy)), 0xB08A45, 3);
  EXPECT_EQ(grass, 6) << hex(shot.at(wx + (int)(sw * 0.1), wy + (int)(sh * 0.9)));
  // The white dot at the middle, dark-rimmed.
  const int cx = wx + (int)std::lround(sw / 2), cy = wy + (int)std::lround(sh / 2);
  EXPECT_TRUE(near_colour(shot.at(cx, cy), 0xFFFFFF, 40)) << hex(shot.at(cx, cy));
  EXPECT_TRUE(near_colour(shot.at(cx + (int)(14 * scale), cy), 0xB08A45, 3)) << "beyond the dot's halo";

  // Mill House lies at (48, -12), the player's cell at (40, -20): 7.5 world
  // units east and north of its middle, 320 / 41 UI units each.
  const double unit = 320.0 / 41 * scale;
  const double mx = sx + sw / 2 + 7.5 * unit, my = sy + sh / 2 - 7.5 * unit;
  // An open spot 40 units right of the middle and 60 below.
  const double ox = sx + sw / 2 + 40 * scale, oy = sy + sh / 2 + 60 * scale;
  put_file(run.dir + "/points", std::to_string(mx) + " " + std::to_string(my) + " " + std::to_string(ox) + " " +
                                    std::to_string(oy) + "\n");
  VALUE mill, here;
  ASSERT_TRUE(wait_line(run.out(), "mill", mill, 120)) << run.diagnose();
  ASSERT_TRUE(wait_line(run.out(), "here", here, 120)) << run.diagnose();
  // The spot as the program reads it: the press point, less the stage's
  // corner, in UI units; then world units from the player's cell centre at
  // the middle. step 8, zoom 8 × 320 / 41: r = 1.
  const double px = (std::lround(ox) - sx) / scale, py = (std::lround(oy) - sy) / scale;
  const long X = (long)std::floor(40.5 + (px - 137) * 41 / 320);
  const long Y = (long)std::floor(-19.5 - (py - 160) * 41 / 320);
  const std::string go = "{\"t\":\"goto\",\"x\":" + std::to_string(X) + ",\"y\":" + std::to_string(Y) + ",\"z\":0,\"r\":1}";
  const std::string walk = R"({"t":"cmd","text":"walk to Mill House"})";
  // The last choice reaches the world a frame or so after its menu closes.
  std::vector<std::string> sent;
  y3d::test::frames_until(
      [&] {
        sent = run.sent();
        return contains(sent, walk) && contains(sent, go);
      },
      10000);
  EXPECT_TRUE(contains(sent, walk)) << run.diagnose();
  EXPECT_TRUE(contains(sent, go)) << go << "\n" << run.diagnose();
  run.finish(!HasFailure());
}

TEST(ZoneViewProgram, InTheCaveTheDrakesCardReadsTheBestiaryOnceAndLinksToItsPage) {
  RUN run;
  run.start("cave", "mobs=on&stand=cave");
  VALUE stage;
  ASSERT_TRUE(wait_line(run.out(), "stage", stage, 300)) << run.diagnose();
  const auto& e = stage.get("extents").items;
  ASSERT_EQ(e.size(), 4u);
  const double sx = e[0].number_value, sy = e[1].number_value, sw = e[2].number_value, sh = e[3].number_value;
  // The drake at (44, -18), the player's cell centre (40.5, -19.5) at the
  // stage's middle, 320 / 41 UI units per world unit in a cave of step 1.
  const double unit = 320.0 / 41 * (sh / 320);
  put_file(run.dir + "/drake",
           std::to_string(sx + sw / 2 + 3.5 * unit) + " " + std::to_string(sy + sh / 2 - 1.5 * unit) + "\n");
  VALUE card;
  ASSERT_TRUE(wait_line(run.out(), "card", card, 180)) << run.diagnose();
  EXPECT_STREQ(card.text("sub", ""), "World monster \xC2\xB7 900 health now");
  EXPECT_TRUE(card.get("reading").truthy()) << "the card waits for the bestiary";
  EXPECT_STREQ(card.text("page", ""), "It sleeps on the gold of three kingdoms and wakes for the fourth.");
  const VALUE& found = card.get("found");
  for (size_t i = 0; i < found.items.size(); i++) {
    const bool shown = found.items[i].truthy();
    // Seven drops at most: the eighth and ninth stay off the card.
    const bool wanted = found.names[i] != "Cinder Key" && found.names[i] != "Ash Pearl";
    EXPECT_EQ(shown, wanted) << found.names[i];
  }
  EXPECT_EQ(found.items.size(), 12u);
  EXPECT_STREQ(card.text("sub_after", ""), "Level 40 \xC2\xB7 dragon \xC2\xB7 ancient \xC2\xB7 The Barrow");
  std::string opened;
  y3d::test::frames_until([&] { return !(opened = slurp(run.dir + "/opened")).empty(); }, 10000);
  EXPECT_EQ(opened, "https://site.example/the-bestiary.html#drake") << run.diagnose();
  EXPECT_EQ(run.http_count("/bestiary.json"), 1) << "asked once";
  run.finish(!HasFailure());
}

}  // namespace
