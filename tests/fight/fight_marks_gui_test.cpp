// The program itself against the scripted world, with a fight asked for on
// the chat line: before it the middle of the picture is the 3D world, during
// it the fight's stage takes its place, its ground blocks in the flat
// colours of the meadow's cell kinds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/world_program.h"
#include "../world/window_shot.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

struct PICTURE {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

// The flat top colours of the meadow's cells on the stage: "g" 0x6e6a64
// and an unknown letter's 0x6fae4a, each channel times one of the eight
// brightness jitters 0.94 + 0.012 n, rounded.
bool stage_ground(int r, int g, int b) {
  for (uint32_t colour : {0x6e6a64u, 0x6fae4au})
    for (int n = 0; n < 8; n++) {
      const double j = 0.94 + 0.012 * n;
      if (r == (int)std::lround(((colour >> 16) & 255) * j) && g == (int)std::lround(((colour >> 8) & 255) * j) &&
          b == (int)std::lround((colour & 255) * j))
        return true;
    }
  return false;
}

// Stage ground pixels within the middle three fifths of the picture.
int ground_pixels(const PICTURE& p) {
  int n = 0;
  for (int y = p.height / 5; y < p.height * 4 / 5; y++) {
    for (int x = p.width / 5; x < p.width * 4 / 5; x++) {
      const unsigned char* px = &p.rgb[((size_t)y * (size_t)p.width + (size_t)x) * 3];
      n += stage_ground(px[0], px[1], px[2]);
    }
  }
  return n;
}

TEST(FightMarks, AFightOnSquaresIsShownOnTheStage) {
  char tmpl[] = "/tmp/y3d-fight.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  std::string script = dir + "/run.sh";
  // The world starts the program logged in and passes on its exit code.
  std::ofstream(script)
      << "export XDG_CONFIG_HOME='" << dir << "/config' MESA_GLES_VERSION_OVERRIDE=3.0\n"
      << "cd '" << dir << "'\n"
      << "mkdir -p \"$XDG_CONFIG_HOME/yorvane\"\n"
      << "/usr/bin/python3 '" Y3D_SOURCE_DIR "/tests/peers/scripted_world.py' --login --record record --run '" Y3D_BINARY_DIR
         "/yorvane3d' --gles --size=480x360 >out 2>err &\n"
      << "P=$!; echo $P >pid\n"
      << "wait $P; echo $? >code.tmp; mv code.tmp code\n";
  std::thread run([&] { std::system(("bash '" + script + "'").c_str()); });
  auto ended = [&] { return std::ifstream(dir + "/code").good(); };
  auto shoot = [&] {
    const y3d::test::SHOT shot = y3d::test::shoot_window("frames a second", dir + "/shot.xwd");
    PICTURE p;
    p.width = shot.width;
    p.height = shot.height;
    for (uint32_t c : shot.pixels)
      for (int shift : {16, 8, 0}) p.rgb.push_back((unsigned char)(c >> shift));
    return p;
  };

  // The world as the program first shows it, some frames after it asked for
  // its view and its title tells the frames it draws.
  y3d::test::frames_until(
      [&] {
        return ended() || (slurp(dir + "/record").find("radius") != std::string::npos &&
                           y3d::test::titled_frame_rate() >= 0);
      },
      120000, 50);
  y3d::test::frames_until([] { return false; }, 1000);
  const PICTURE before = shoot();
  // Then the fight, asked for on the chat line as a player asks for one.
  std::system("W=$(xdotool search --name 'frames a second' | head -1); xdotool windowfocus --sync $W key --delay 100 "
              "Return type --delay 100 'fight'; xdotool key --delay 100 Return");
  const bool asked = y3d::test::frames_until(
      [&] { return slurp(dir + "/record").find(R"({\"t\":\"cmd\",\"text\":\"fight\"})") != std::string::npos; },
      30000);
  // Pictures until the stage shows, for a minute's frames.
  int during = 0;
  const bool seen = asked && y3d::test::frames_until(
                                 [&] {
                                   const PICTURE p = shoot();
                                   during = p.width == 480 ? ground_pixels(p) : 0;
                                   return during > 5000 || ended();
                                 },
                                 60000, 500) &&
                    during > 5000;

  // A quit request; the program ends within some frames, a hung one is
  // stopped.
  const int world = std::atoi(slurp(dir + "/pid").c_str());
  if (world > 1 && !ended()) {
    std::system(("pkill -TERM -P " + std::to_string(world)).c_str());
    if (!y3d::test::frames_until(ended, 60000)) std::system(("pkill -KILL -P " + std::to_string(world)).c_str());
  }
  run.join();

  ASSERT_EQ(before.width, 480) << slurp(dir + "/err");
  EXPECT_LT(ground_pixels(before), 500) << "before the fight";
  EXPECT_TRUE(asked) << "the fight was asked for\n" << slurp(dir + "/record").substr(0, 4000);
  EXPECT_TRUE(seen) << "the stage's ground " << during << " pixels";
  std::string record = slurp(dir + "/record");
  EXPECT_NE(record.find("\"event\": \"entered\""), std::string::npos) << record.substr(0, 2000);
  EXPECT_EQ(slurp(dir + "/code"), "0\n") << slurp(dir + "/err");
  if (!::testing::Test::HasFailure()) std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
