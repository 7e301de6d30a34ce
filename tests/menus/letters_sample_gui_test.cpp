// The letters sample as "--ui=1" shows it under Xvfb: the gold heading's
// ink on the card, and the cutting bar's fill moving between shots.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "../world/window_shot.h"

namespace y3d::test {
namespace {

bool greenish(uint32_t c) { return green(c) > 90 && green(c) > red(c) + 40 && green(c) > blue(c) + 10; }

bool goldish(uint32_t c) {
  return std::abs(red(c) - 0xd9) < 40 && std::abs(green(c) - 0xb4) < 40 && std::abs(blue(c) - 0x5a) < 50 &&
         red(c) > blue(c) + 60;
}

// Where the bar's fill ends: the bar is the lowest run of rows in the card
// whose left edge is fill; its top fill row lies above the clipped sentence, so the
// fill runs unbroken along it to its end. -1 with no fill.
int fill_edge(const SHOT& s, int left) {
  // From inside the card's lower edge (692 at this size): below it the
  // world's picture shows.
  int y = 685;
  while (y > 0 && !greenish(s.at(left, y))) y--;
  if (y <= 0) return -1;
  while (y > 0 && greenish(s.at(left, y - 1))) y--;
  int x = left;
  while (x + 1 < s.width && greenish(s.at(x + 1, y))) x++;
  return x;
}

TEST(LettersSampleProgram, TheGoldHeadingAndTheMovingBar) {
  char tmpl[] = "/tmp/y3d-letters.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  std::system(("mkdir -p '" + dir + "/config/yorvane'").c_str());
  std::ofstream(dir + "/run.sh") << "export XDG_CONFIG_HOME='" << dir << "/config' MESA_GLES_VERSION_OVERRIDE=3.0\n"
                                 << "'" Y3D_BINARY_DIR "/yorvane3d' --ui=1 --gles --size=604x720 --scale=1 >'" << dir
                                 << "/out' 2>'" << dir << "/err' &\necho $! >'" << dir << "/pid'\n";
  std::system(("bash '" + dir + "/run.sh'").c_str());

  // At 604 x 720 the scale is 1: the card from 22, the text from 50.
  std::set<int> edges;
  int gold = 0, shots = 0;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < give_up && (edges.size() < 3 || shots < 4)) {
    SHOT s = shoot_window("frames a second", dir + "/shot.xwd");
    if (s.width != 604 || s.height != 720) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      continue;
    }
    shots++;
    int ink = 0;
    for (int y = 40; y < 100; y++)
      for (int x = 50; x < 250; x++) ink += goldish(s.at(x, y));
    gold = std::max(gold, ink);
    edges.insert(fill_edge(s, 53));
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
  }
  std::string pid = slurp(dir + "/pid");
  while (!pid.empty() && pid.back() == '\n') pid.pop_back();
  // Ended before the next test of the run starts its own: a window or an
  // accessible application left standing would be found in its place.
  ASSERT_FALSE(pid.empty());
  std::system(("kill " + pid + "; for i in $(seq 100); do kill -0 " + pid +
               " 2>/dev/null || break; sleep 0.1; done; kill -KILL " + pid + " 2>/dev/null")
                  .c_str());
  EXPECT_GT(gold, 300) << "the heading \"Yorvane\" in gold; " << slurp(dir + "/err");
  EXPECT_GE(edges.size(), 3u) << "the bar's end moves from shot to shot";
  for (int e : edges) EXPECT_LE(e, 50 + 504) << "the fill stays inside the bar";
  if (!::testing::Test::HasFailure()) std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
}  // namespace y3d::test
