// The program itself against the scripted world with a fight a few seconds
// after entry: before it the middle of the picture shows no mark colours,
// during it the foes' squares glow red and ours blue.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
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

struct COUNTS {
  int red = 0, blue = 0;
};

// Mark-coloured pixels within the middle three fifths of the picture.
COUNTS mark_pixels(const PICTURE& p) {
  COUNTS c;
  for (int y = p.height / 5; y < p.height * 4 / 5; y++) {
    for (int x = p.width / 5; x < p.width * 4 / 5; x++) {
      const unsigned char* px = &p.rgb[((size_t)y * (size_t)p.width + (size_t)x) * 3];
      int r = px[0], g = px[1], b = px[2];
      if (r > 140 && g < 90 && b < 90) c.red++;
      if (b > 140 && r < 90 && b > g + 40) c.blue++;
    }
  }
  return c;
}

TEST(FightMarks, TheFightsSquaresAreMarkedInThePicture) {
  char tmpl[] = "/tmp/y3d-fight.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  std::string script = dir + "/run.sh";
  // The world starts first and tells its port; the program logs in with a
  // fight four seconds after entry. One picture once the program asked for
  // its view, one when the fight has been on for a few seconds.
  std::ofstream(script)
      << "export XDG_CONFIG_HOME='" << dir << "/config' MESA_GLES_VERSION_OVERRIDE=3.0\n"
      << "mkdir -p \"$XDG_CONFIG_HOME/yorvane\"\n"
      << "/usr/bin/python3 '" Y3D_SOURCE_DIR "/tests/peers/scripted_world.py' --record '" << dir
      << "/record' >'" << dir << "/world' &\n"
      << "WP=$!\n"
      << "for i in $(seq 200); do grep -q '^PORT' '" << dir << "/world' && break; sleep 0.05; done\n"
      << "PORT=$(sed -n 's/^PORT //p' '" << dir << "/world')\n"
      << "'" Y3D_BINARY_DIR "/yorvane3d' --gles --size=480x360 --world=ws://127.0.0.1:$PORT/play/ws?fight=4 "
      << "--login=Wren:wren >'" << dir << "/out' 2>'" << dir << "/err' &\n"
      << "P=$!\n"
      << "shot() {\n"
      << "  G=$(xdotool getwindowgeometry $W)\n"
      << "  X=$(echo \"$G\" | sed -n 's/.*Position: \\([0-9]*\\),.*/\\1/p')\n"
      << "  Y=$(echo \"$G\" | sed -n 's/.*Position: [0-9]*,\\([0-9]*\\).*/\\1/p')\n"
      << "  xwd -root -silent | xwdtopnm 2>/dev/null | pnmcut -left $X -top $Y -width 480 -height 360 | pnmdepth 255 >\"$1\"\n"
      << "}\n"
      << "for i in $(seq 1200); do W=$(xdotool search --name 'frames a second' 2>/dev/null | head -1)\n"
      << "  [ -n \"$W\" ] && grep -q 'radius' '" << dir << "/record' 2>/dev/null && break\n"
      << "  kill -0 $P 2>/dev/null || break; sleep 0.05; done\n"
      << "sleep 1\n"
      << "shot '" << dir << "/before.ppm'\n"
      << "sleep 5.5\n"
      << "shot '" << dir << "/during.ppm'\n"
      << "kill -TERM $P; ( sleep 15; kill -KILL $P 2>/dev/null ) & K=$!\n"
      << "wait $P; echo $? >'" << dir << "/code'; kill $K 2>/dev/null\n"
      << "kill $WP; wait $WP 2>/dev/null\n";
  std::system(("bash '" + script + "'").c_str());

  PICTURE before = read_ppm(dir + "/before.ppm"), during = read_ppm(dir + "/during.ppm");
  ASSERT_EQ(before.width, 480) << slurp(dir + "/err");
  ASSERT_EQ(during.width, 480) << slurp(dir + "/err");
  COUNTS b = mark_pixels(before), d = mark_pixels(during);
  EXPECT_LT(b.red, 20) << "before the fight";
  EXPECT_LT(b.blue, 20) << "before the fight";
  EXPECT_GT(d.red, 150) << "the foes' squares";
  EXPECT_GT(d.blue, 150) << "our squares";
  std::string record = slurp(dir + "/record");
  EXPECT_NE(record.find("\"event\": \"entered\""), std::string::npos) << record.substr(0, 2000);
  EXPECT_EQ(slurp(dir + "/code"), "0\n") << slurp(dir + "/err");
  if (!::testing::Test::HasFailure()) std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
