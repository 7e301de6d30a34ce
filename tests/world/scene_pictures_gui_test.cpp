// "yorvane3d --gles --scene" beside the demo picture pack on this test's own
// Xvfb: the character of the dark elves' sheet stands in purple, and the
// street lamp shows its unlit frame by day and burns yellow once night falls
// in the scene, as the window's pictures (taken with xwd) show right of the
// letters card drawn over the scene.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "window_shot.h"

namespace {

using namespace y3d::test;

struct COUNTS {
  int lamp = 0, character = 0;
};

COUNTS count(const SHOT& shot) {
  COUNTS c;
  for (int y = 0; y < shot.height; y += 2)
    for (int x = letters_card_right(shot.width, shot.height); x < shot.width; x += 2) {
      uint32_t p = shot.at(x, y);
      int r = red(p), g = green(p), b = blue(p);
      c.lamp += r > 100 && g * 10 >= r * 7 && b * 2 < g && r > g + 15;
      c.character += b > g + 40 && r > g + 15;
    }
  return c;
}

TEST(ScenePictures, TheLampBurnsOnlyAtNightAndTheCharacterStands) {
  char tmpl[] = "/tmp/y3d-scene-pictures.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  std::ofstream(dir + "/run.sh") << "export XDG_CONFIG_HOME='" << dir << "' MESA_GLES_VERSION_OVERRIDE=3.0\n"
                                 << "'" Y3D_BINARY_DIR "/yorvane3d' --gles --scene --size=960x360 >'" << dir
                                 << "/out' 2>'" << dir << "/err' &\n"
                                 << "echo $! >'" << dir << "/pid'\n";
  std::system(("bash '" + dir + "/run.sh'").c_str());
  SHOT shot;
  bool day = false, night = false;
  auto start = std::chrono::steady_clock::now();
  // The scene's night lasts from about 18 to 42 seconds of its clock.
  while (!(day && night) && std::chrono::steady_clock::now() - start < std::chrono::seconds(150)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    shot = shoot_window("frames a second", dir + "/shot.xwd");
    if (shot.width == 0) continue;
    COUNTS seen = count(shot);
    day = day || (seen.character > 20 && seen.lamp == 0);
    night = night || (seen.character > 20 && seen.lamp > 4);
  }
  std::system(("kill $(cat '" + dir + "/pid') 2>/dev/null").c_str());
  std::string err = slurp(dir + "/err");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::system(("rm -rf '" + dir + "'").c_str());
  ASSERT_GT(shot.width, 0) << "no window; " << err;
  EXPECT_TRUE(day) << "no picture of the character with an unlit lamp; " << err;
  EXPECT_TRUE(night) << "no picture of the character with the lamp burning; " << err;
}

}  // namespace
