// The live map as a new user meets it, in the program against the scripted
// world's larger map, read and driven through the accessibility bus and the
// pointer: the game menu's "Live map" opens the window on the player's
// zone with its chips and status line; the world chip shows the golden rim
// and the night-tinted sea; a click on the meadow opens its zone view and
// "Zoom out" goes back; "Zoom in" past the close-zoom threshold brings area
// requests to the host (none for the pantheon zone, none twice); Escape
// closes the window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "../a11y/a11y_session.h"
#include "../support/world_program.h"
#include "../world/window_shot.h"
#include "reader_lines.h"
#include "livemap/live_map.h"
#include "livemap/map_view.h"

using namespace a11y_test;
using y3d::json::VALUE;

namespace {

// The channels of a over b at alpha.
uint32_t over(uint32_t a, uint32_t b, float alpha) {
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    const float x = (float)((a >> shift) & 255), y = (float)((b >> shift) & 255);
    out |= (uint32_t)std::lround(y + (x - y) * alpha) << shift;
  }
  return out;
}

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

TEST(LiveMapProgram, ANewUserOpensTheMapTurnsToTheWorldAndZoomsIntoTheMeadow) {
  char name[] = "/tmp/y3d-lmap.XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const std::string dir = name;
  set_accessibility(true);
  const std::string address = accessibility_bus();
  ASSERT_FALSE(address.empty());
  registry_children(address);
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "/config/yorvane'").c_str()), 0);
  std::ofstream(dir + "/run.sh") << "export XDG_CONFIG_HOME='" << dir
                                 << "/config' MESA_GLES_VERSION_OVERRIDE=3.0 Y3D_LIVE_WORLD=atlas\n"
                                 << "exec /usr/bin/python3 '" Y3D_SOURCE_DIR "/tests/peers/scripted_world.py' --record '"
                                 << dir << "/record' --login --run '" Y3D_BINARY_DIR
                                 << "/yorvane3d' --gles --size=1280x720\n";
  std::ofstream(dir + "/record").flush();
  PLAYERS players;
  players.bus = address;
  players.world = spawn({"/bin/bash", dir + "/run.sh"}, dir + "/world.out", dir + "/world.err");
  players.user = spawn({"/usr/bin/python3", Y3D_SOURCE_DIR "/tests/livemap/map_user.py", dir + "/record", dir},
                       dir + "/user.out", dir + "/user.err");
  const std::string out = dir + "/user.out";
  auto diagnose = [&] { return slurp(out) + slurp(dir + "/user.err") + slurp(dir + "/world.err"); };

  // Opened on the player's zone with its chips and the status line.
  VALUE opened;
  ASSERT_TRUE(wait_line(out, "opened", opened, 240)) << diagnose();
  for (const char* chip : {"Yorvane", "Continents \xE2\x96\xBE", "Show \xE2\x96\xBE"})
    EXPECT_TRUE(opened.get("chips").get(chip).truthy()) << chip;
  EXPECT_STREQ(opened.text("status", ""), "One character is walking the world \xC2\xB7 3 monsters \xC2\xB7 1 world monster.");

  // The world view: the canvas as the program fits it, worked out here from
  // the same description and the canvas's size.
  VALUE world_line;
  ASSERT_TRUE(wait_line(out, "world", world_line, 120)) << diagnose();
  const auto& e = world_line.get("extents").items;
  ASSERT_EQ(e.size(), 4u);
  // Screen coordinates less the window's corner: pixels of the window's picture.
  const auto& corner = world_line.get("window").items;
  ASSERT_EQ(corner.size(), 2u);
  const float gx = (float)(e[0].number_value - corner[0].number_value),
              gy = (float)(e[1].number_value - corner[1].number_value), gw = (float)e[2].number_value,
              gh = (float)e[3].number_value;
  float scale = gw / 944;
  if (1280 / scale - 28 < 980) scale = (1280 - gw) / 64;
  const std::string description =
      run("cd '" Y3D_SOURCE_DIR "/tests/peers' && /usr/bin/python3 -c 'import json, world_live_atlas as w; "
          "print(json.dumps(w.description()))'");
  VALUE reply;
  ASSERT_TRUE(y3d::json::parse(description.data(), description.size(), reply));
  y3d::read_world_map(reply);
  y3d::MAP_VIEW& v = y3d::map_view();
  v.width = gw / scale, v.height = gh / scale;
  y3d::fit_world_view();
  auto pixel = [&](float wx, float wy, float z) {
    const y3d::MAP_POINT p = y3d::project(wx, wy, z);
    return y3d::MAP_POINT{gx + p.x * scale, gy + p.y * scale};
  };
  // A point of the meadow that no zone drawn over it hides, for the next step.
  const int32_t meadow_zone = y3d::zone_by_id("meadow");
  y3d::MAP_POINT meadow = {0, 0};
  for (float f : {0.5f, 0.4f, 0.6f, 0.3f, 0.7f}) {
    const y3d::MAP_POINT p = y3d::project(2600 + 600 * f, 2200 + 480 * f, 0);
    const int32_t i = y3d::placement_at(p.x, p.y);
    if (i >= 0 && y3d::world_map().placements[(size_t)i].zone == meadow_zone) {
      meadow = {(float)e[0].number_value + p.x * scale, (float)e[1].number_value + p.y * scale};
      break;
    }
  }
  ASSERT_GT(meadow.x, 0) << "the meadow shows on the canvas";
  std::ofstream(dir + "/meadow.new") << meadow.x << " " << meadow.y << "\n";
  std::rename((dir + "/meadow.new").c_str(), (dir + "/meadow").c_str());

  y3d::test::SHOT shot;
  ASSERT_TRUE(y3d::test::read_xwd(slurp(dir + "/world.xwd"), shot)) << diagnose();
  // The night tint: sun height -0.2 gives 0.32 × 0.28 of 0x060A20.
  const float tint = 0.32f * 0.28f;
  const uint32_t sea = over(0x060A20, 0x1D4A63, tint), rim = over(0x060A20, 0xF2CF6E, tint);
  int sea_seen = 0;
  for (float wy : {1900.0f, 2200.0f, 2400.0f, 2600.0f, 2900.0f}) {
    const y3d::MAP_POINT p = pixel(1000, wy, 0);
    sea_seen += near_colour(shot.at((int)p.x, (int)p.y), sea, 4);
  }
  EXPECT_GE(sea_seen, 4) << "sea " << hex(sea) << " at the west: " << hex(shot.at((int)pixel(1000, 2400, 0).x, (int)pixel(1000, 2400, 0).y));
  // The rim's golden edge at the disc's leftmost point.
  y3d::MAP_POINT west = {1e9f, 0};
  const float R = std::hypot(6000.0f, 4800.0f) / 2;
  for (int i = 0; i < 120; i++) {
    const float a = (float)i / 120 * 6.2831853f;
    const y3d::MAP_POINT p = pixel(3000 + R * std::cos(a), 2400 + R * std::sin(a), 0);
    if (p.x < west.x) west = p;
  }
  bool gold = false;
  for (int dx = -4; dx <= 4 && !gold; dx++) gold = near_colour(shot.at((int)west.x + dx, (int)west.y), rim, 6);
  EXPECT_TRUE(gold) << "rim " << hex(rim) << " near " << west.x << "," << west.y << ": "
                    << hex(shot.at((int)west.x, (int)west.y));

  // A click on the meadow opens its zone view; "Zoom out" goes back.
  VALUE zone, back, zoomed, closed;
  ASSERT_TRUE(wait_line(out, "zone", zone, 120)) << diagnose();
  EXPECT_TRUE(zone.get("opened").truthy()) << diagnose();
  ASSERT_TRUE(wait_line(out, "back", back, 120)) << diagnose();
  ASSERT_TRUE(wait_line(out, "zoomed", zoomed, 120)) << diagnose();
  ASSERT_TRUE(wait_line(out, "closed", closed, 120)) << diagnose();
  EXPECT_TRUE(closed.get("gone").truthy());
  players.let_user_finish(60);
  players.end();

  // The host's log: area requests only after "Zoom in", each cell once,
  // none for the pantheon zone; the Grey Mire's are answered 404.
  const std::vector<VALUE> lines = json_lines(slurp(dir + "/record"));
  std::map<std::string, int> asked;
  size_t before = 0;
  for (size_t i = 0; i < lines.size(); i++) {
    const std::string path = lines[i].text("path", "");
    if (std::string(lines[i].text("event", "")) != "http" || path.find("/api/map/area?") == std::string::npos) continue;
    asked[path]++;
    before += i < (size_t)back.number("lines", 0);
  }
  EXPECT_EQ(before, 0u) << "nothing asked before zooming past 1.2";
  EXPECT_GE(asked.size(), 8u);
  int meadow_cells = 0, mire_cells = 0;
  for (const auto& [path, n] : asked) {
    EXPECT_EQ(n, 1) << path;
    EXPECT_EQ(path.find("pantheon_"), std::string::npos) << path;
    meadow_cells += path.find("zone=meadow&") != std::string::npos;
    mire_cells += path.find("zone=mire&") != std::string::npos;
  }
  EXPECT_GT(meadow_cells, 4);
  EXPECT_GT(mire_cells, 0) << "a zone answered 404 is asked once per cell";
  if (!HasFailure()) std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
