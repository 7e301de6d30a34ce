// "yorvane3d --gles --scene" started from outside on this test's own Xvfb:
// the window's picture, taken with xwd, shows the scene's ground below and
// its sky above.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct SHOT {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
  uint32_t at(int x, int y) const { return pixels[(size_t)y * width + x]; }
};

uint32_t big32(const std::string& d, size_t o) {
  return (uint32_t)(uint8_t)d[o] << 24 | (uint32_t)(uint8_t)d[o + 1] << 16 | (uint32_t)(uint8_t)d[o + 2] << 8 |
         (uint8_t)d[o + 3];
}

// A 32-bit TrueColor or DirectColor window dump.
bool read_xwd(const std::string& d, SHOT& out) {
  if (d.size() < 100) return false;
  uint32_t header = big32(d, 0), width = big32(d, 16), height = big32(d, 20), order = big32(d, 28);
  uint32_t bits = big32(d, 44), line = big32(d, 48), colours = big32(d, 76);
  if (bits != 32 || width == 0 || height == 0 || width > 4096 || height > 4096) return false;
  uint64_t start = (uint64_t)header + 12ull * colours;
  if (start + (uint64_t)line * height > d.size() || line < 4ull * width) return false;
  out.width = (int)width;
  out.height = (int)height;
  out.pixels.resize((size_t)width * height);
  for (uint32_t y = 0; y < height; y++)
    for (uint32_t x = 0; x < width; x++) {
      size_t o = (size_t)(start + (uint64_t)y * line + 4ull * x);
      uint32_t v = order ? big32(d, o)
                         : ((uint32_t)(uint8_t)d[o] | (uint32_t)(uint8_t)d[o + 1] << 8 |
                            (uint32_t)(uint8_t)d[o + 2] << 16 | (uint32_t)(uint8_t)d[o + 3] << 24);
      out.pixels[(size_t)y * width + x] = v & 0xFFFFFF;
    }
  return true;
}

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

int red(uint32_t c) { return (int)(c >> 16) & 255; }
int green(uint32_t c) { return (int)(c >> 8) & 255; }
int blue(uint32_t c) { return (int)c & 255; }

TEST(SampleSceneWindow, ShowsGroundBelowAndSkyAbove) {
  char tmpl[] = "/tmp/y3d-scene.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  std::string script = dir + "/run.sh";
  std::ofstream(script)
      << "export XDG_CONFIG_HOME='" << dir << "' MESA_GLES_VERSION_OVERRIDE=3.0\n"
      << "'" Y3D_BINARY_DIR "/yorvane3d' --gles --scene >'" << dir << "/out' 2>'" << dir << "/err' &\n"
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
  const int w = shot.width, h = shot.height;
  // The bottom third is ground: grass or the road's stone, never blue.
  int ground = 0, samples = 0;
  for (int y = h * 2 / 3; y < h; y += h / 30 + 1)
    for (int x = 0; x < w; x += w / 24 + 1) {
      uint32_t c = shot.at(x, y);
      samples++;
      bool grass = green(c) > red(c) + 15 && green(c) > blue(c) + 15;
      bool stone = std::abs(red(c) - green(c)) < 20 && std::abs(green(c) - blue(c)) < 20 && red(c) > 60;
      ground += grass || stone;
    }
  EXPECT_GT(ground, samples * 7 / 10) << ground << " of " << samples;
  // The top rows are the daytime sky: light, blue over red.
  uint32_t top = shot.at(w - 3, 2);
  EXPECT_GT(blue(top), red(top) + 30);
  EXPECT_GT(blue(top), 150);
}

}  // namespace
