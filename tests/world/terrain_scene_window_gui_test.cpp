// "yorvane3d --gles --scene" started from outside on this test's own Xvfb:
// the window's picture, taken with xwd, shows the scene's ground below and
// its sky above, right of the letters card drawn over it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "window_shot.h"

namespace {

using namespace y3d::test;

TEST(SampleSceneWindow, ShowsGroundBelowAndSkyAbove) {
  char tmpl[] = "/tmp/y3d-scene.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  std::string script = dir + "/run.sh";
  std::ofstream(script)
      << "export XDG_CONFIG_HOME='" << dir << "' MESA_GLES_VERSION_OVERRIDE=3.0\n"
      << "'" Y3D_BINARY_DIR "/yorvane3d' --gles --scene --size=960x480 >'" << dir << "/out' 2>'" << dir << "/err' &\n"
      << "P=$!\n"
      << "for i in $(seq 1200); do W=$(xdotool search --name 'frames a second' 2>/dev/null | head -1)\n"
      << "  [ -n \"$W\" ] && break; kill -0 $P 2>/dev/null || break; sleep 0.05; done\n"
      << "[ -n \"$W\" ] && xwd -id $W -silent >'" << dir << "/shot.xwd'\n"
      << "kill $P 2>/dev/null; wait $P\n";
  std::system(("bash '" + script + "'").c_str());
  std::string dump = slurp(dir + "/shot.xwd");
  std::string err = slurp(dir + "/err");
  std::system(("rm -rf '" + dir + "'").c_str());

  SHOT shot;
  ASSERT_TRUE(read_xwd(dump, shot)) << "no window picture; stderr: " << err;
  const int w = shot.width, h = shot.height, left = letters_card_right(w, h);
  ASSERT_LT(left, w * 2 / 3) << w << "x" << h;
  // The bottom third is ground: grass or the road's stone, never blue.
  int ground = 0, samples = 0;
  for (int y = h * 2 / 3; y < h; y += h / 30 + 1)
    for (int x = left; x < w; x += (w - left) / 24 + 1) {
      uint32_t c = shot.at(x, y);
      samples++;
      bool grass = green(c) > red(c) + 15 && green(c) > blue(c) + 15;
      bool stone = std::abs(red(c) - green(c)) < 20 && std::abs(green(c) - blue(c)) < 20 && red(c) > 60;
      ground += grass || stone;
    }
  EXPECT_GT(ground, samples * 7 / 10) << ground << " of " << samples;
  // The top rows are the sky. The scene's day lasts a minute and a loaded
  // machine can take a good part of it to show the first frame, so the test
  // holds at any hour: blue over red and green, as no ground colour is.
  uint32_t top = shot.at(w - 3, 2);
  EXPECT_GT(blue(top), red(top) + 25) << std::hex << top;
  EXPECT_GT(blue(top), green(top) + 15) << std::hex << top;
}

}  // namespace
