// The program itself against the scripted world with a fight some seconds
// after entry: before it the middle of the picture is the 3D world, during
// it the fight's stage takes its place, its ground blocks in the flat
// colours of the meadow's cell kinds.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

// A binary PPM as netpbm writes it: "P6", width, height, 255, then pixels.
PICTURE read_ppm(const std::string& path) {
  PICTURE p;
  std::string data = slurp(path);
  std::istringstream in(data);
  std::string magic;
  int max = 0;
  if (!(in >> magic >> p.width >> p.height >> max) || magic != "P6" || max != 255) return PICTURE();
  size_t start = (size_t)in.tellg() + 1;
  size_t size = (size_t)p.width * (size_t)p.height * 3;
  if (data.size() < start + size) return PICTURE();
  p.rgb.assign(data.begin() + (std::ptrdiff_t)start, data.begin() + (std::ptrdiff_t)(start + size));
  return p;
}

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
  // The world starts first and tells its port; the program logs in with a
  // fight twenty seconds after entry, so that a loaded machine's slow start
  // still shows the world before it. One picture a second after the program
  // asked for its view, then a picture every half second from shortly before
  // the fight until the test has seen the stage (a "stop" file) or a minute
  // has passed: a loaded machine may draw late.
  std::ofstream(script)
      << "export XDG_CONFIG_HOME='" << dir << "/config' MESA_GLES_VERSION_OVERRIDE=3.0\n"
      << "cd '" << dir << "'\n"
      << "mkdir -p \"$XDG_CONFIG_HOME/yorvane\"\n"
      << "/usr/bin/python3 '" Y3D_SOURCE_DIR "/tests/peers/scripted_world.py' --record record >world &\n"
      << "WP=$!\n"
      << "for i in $(seq 200); do grep -q '^PORT' world && break; sleep 0.05; done\n"
      << "PORT=$(sed -n 's/^PORT //p' world)\n"
      << "'" Y3D_BINARY_DIR "/yorvane3d' --gles --size=480x360 --world=ws://127.0.0.1:$PORT/play/ws?fight=20 "
      << "--login=Wren:wren >out 2>err &\n"
      << "P=$!\n"
      << "shot() {\n"
      << "  G=$(xdotool getwindowgeometry $W)\n"
      << "  X=$(echo \"$G\" | sed -n 's/.*Position: \\([0-9]*\\),.*/\\1/p')\n"
      << "  Y=$(echo \"$G\" | sed -n 's/.*Position: [0-9]*,\\([0-9]*\\).*/\\1/p')\n"
      << "  xwd -root -silent | xwdtopnm 2>/dev/null | pnmcut -left $X -top $Y -width 480 -height 360 |"
      << " pnmdepth 255 >shot.tmp && mv shot.tmp \"$1\"\n"
      << "}\n"
      << "for i in $(seq 1200); do W=$(xdotool search --name 'frames a second' 2>/dev/null | head -1)\n"
      << "  [ -n \"$W\" ] && grep -q 'radius' record 2>/dev/null && break\n"
      << "  kill -0 $P 2>/dev/null || break; sleep 0.05; done\n"
      << "sleep 1\n"
      << "shot before.ppm\n"
      << "sleep 6\n"
      << "for i in $(seq 120); do [ -e stop ] && break; kill -0 $P 2>/dev/null || break\n"
      << "  shot during_$i.ppm; sleep 0.5; done\n"
      << "kill -TERM $P; ( sleep 15; kill -KILL $P 2>/dev/null ) & K=$!\n"
      << "wait $P; echo $? >code; kill $K 2>/dev/null\n"
      << "kill $WP; wait $WP 2>/dev/null\n"
      << "touch ended\n";
  std::thread run([&] { std::system(("bash '" + script + "'").c_str()); });

  int during = 0;
  bool seen = false;
  for (int i = 1; !seen; i++) {
    std::string shot = dir + "/during_" + std::to_string(i) + ".ppm";
    while (!std::ifstream(shot).good() && !std::ifstream(dir + "/ended").good())
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    PICTURE p = read_ppm(shot);
    if (p.width != 480) break;
    during = ground_pixels(p);
    seen = during > 5000;
  }
  std::ofstream(dir + "/stop") << "seen\n";
  run.join();

  PICTURE before = read_ppm(dir + "/before.ppm");
  ASSERT_EQ(before.width, 480) << slurp(dir + "/err");
  EXPECT_LT(ground_pixels(before), 500) << "before the fight";
  EXPECT_TRUE(seen) << "the stage's ground " << during << " pixels";
  std::string record = slurp(dir + "/record");
  EXPECT_NE(record.find("\"event\": \"entered\""), std::string::npos) << record.substr(0, 2000);
  EXPECT_EQ(slurp(dir + "/code"), "0\n") << slurp(dir + "/err");
  if (!::testing::Test::HasFailure()) std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
