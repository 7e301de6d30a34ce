// The program itself against the scripted world on this test's own Xvfb,
// twice from the same place: once with a world that never answers far land,
// once with one that does. Where the first picture shows sky beyond the
// meadow, the second shows land.
#include <gtest/gtest.h>

#include <cstdio>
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
  std::vector<unsigned char> rgb;  // top row first
  const unsigned char* at(int x, int y) const { return &rgb[((size_t)y * width + x) * 3]; }
};

// A binary PPM (P6, maximum 255) as netpbm writes it.
bool read_ppm(const std::string& d, PICTURE& out) {
  std::istringstream in(d);
  std::string magic;
  int w = 0, h = 0, most = 0;
  if (!(in >> magic >> w >> h >> most) || magic != "P6" || most != 255 || w <= 0 || h <= 0 || w > 4096 || h > 4096)
    return false;
  in.get();
  size_t size = (size_t)w * h * 3, start = (size_t)in.tellg();
  if (d.size() < start + size) return false;
  out.width = w;
  out.height = h;
  out.rgb.assign(d.begin() + (long)start, d.begin() + (long)(start + size));
  return true;
}

// The world's record and the window's pictures of one run.
struct RUN {
  std::vector<PICTURE> pictures;
  std::string record, err;
};

// Starts the world with the query and the program against it. Takes the
// window's picture a second after the world's record holds the second
// far_land request (the world answers the first two with a wait: the camera
// has had six seconds to settle, which a loaded machine needs), and again
// once a third one came and three seconds passed without any more.
RUN run_against_world(const std::string& dir, const std::string& query) {
  std::system(("mkdir -p '" + dir + "/config'").c_str());
  const std::string record = "'" + dir + "/record'";
  auto shot = [&](int i) {
    // The title names the frame rate only after the first second of frames,
    // which a loaded machine may take a while to draw.
    return "for t in $(seq 1200); do W=$(xdotool search --name 'frames a second' 2>/dev/null | head -1)\n"
           "  [ -n \"$W\" ] && break; kill -0 $P 2>/dev/null || break; sleep 0.05; done\n"
           "eval $(xdotool getwindowgeometry --shell $W)\n"
           "xwd -root -silent | xwdtopnm 2>/dev/null | pnmdepth 255 | pnmcut -left $X -top $Y -width $WIDTH -height $HEIGHT >'" +
           dir + "/shot" + std::to_string(i) + ".ppm'\n";
  };
  std::string script = dir + "/run.sh";
  std::ofstream(script)
      // One rasteriser thread: the pictures are small and the machine shared.
      << "export XDG_CONFIG_HOME='" << dir << "/config' MESA_GLES_VERSION_OVERRIDE=3.0 LP_NUM_THREADS=1\n"
      << "/usr/bin/python3 '" Y3D_SOURCE_DIR "/tests/peers/scripted_world.py' --record " << record << " >'" << dir
      << "/world' 2>&1 &\n"
      << "WP=$!\n"
      << "for i in $(seq 400); do PORT=$(sed -n 's/^PORT //p' '" << dir << "/world'); [ -n \"$PORT\" ] && break; sleep 0.05; done\n"
      << "'" Y3D_BINARY_DIR "/yorvane3d' --gles --size=320x200 \"--world=ws://127.0.0.1:$PORT/play/ws" << query
      << "\" --login=Wren:wren >'" << dir << "/out' 2>'" << dir << "/err' &\n"
      << "P=$!\n"
      << "asked() { cat " << record << " 2>/dev/null | grep -c far_land; }\n"
      // A slow machine may take most of a minute to start the program.
      << "for i in $(seq 1800); do [ $(asked) -ge 1 ] && break; kill -0 $P 2>/dev/null || break; sleep 0.05; done\n"
      << "for i in $(seq 400); do [ $(asked) -ge 2 ] && break; kill -0 $P 2>/dev/null || break; sleep 0.05; done\n"
      << "sleep 1\n"
      << shot(0)
      << "last=0; since=${EPOCHREALTIME/./}\n"
      << "for i in $(seq 1200); do n=$(asked); [ $n != $last ] && since=${EPOCHREALTIME/./} && last=$n\n"
      << "  now=${EPOCHREALTIME/./}; [ $n -ge 3 ] && [ $((now - since)) -ge 3000000 ] && break\n"
      << "  kill -0 $P 2>/dev/null || break; sleep 0.05; done\n"
      << shot(1)
      << "kill $P; wait $P; kill $WP; wait $WP\n";
  std::system(("bash '" + script + "'").c_str());
  RUN run;
  for (int i = 0; i < 2; i++) {
    run.pictures.emplace_back();
    read_ppm(slurp(dir + "/shot" + std::to_string(i) + ".ppm"), run.pictures.back());
  }
  run.record = slurp(dir + "/record");
  run.err = slurp(dir + "/err");
  return run;
}

// The world's clock at each far_land request it recorded.
std::vector<double> request_times(const std::string& record) {
  std::vector<double> out;
  std::istringstream lines(record);
  std::string line;
  while (std::getline(lines, line)) {
    size_t at = line.find("\"time\": ");
    if (line.find("far_land") != std::string::npos && at != std::string::npos)
      out.push_back(std::atof(line.c_str() + at + 8));
  }
  return out;
}

bool sky_like(const unsigned char* p) { return p[2] > p[0] + 25 && p[2] > 60; }

TEST(FarLandPicture, LandStandsWhereWithoutItThereIsSky) {
  char tmpl[] = "/tmp/y3d-far.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  // The world first answers "wait", twice: a picture then shows the meadow
  // alone. After the pauses the land comes (out to a distance that may
  // shrink on a slow machine).
  RUN run = run_against_world(dir, "?far=wait&waits=2");
  std::system(("rm -rf '" + dir + "'").c_str());

  std::vector<double> times = request_times(run.record);
  ASSERT_GE(times.size(), 3u) << run.err;
  EXPECT_GT(times[1] - times[0], 4.5) << "requests went on during the wait";
  EXPECT_GT(times[2] - times[1], 4.5) << "requests went on during the second wait";
  ASSERT_EQ(run.pictures.size(), 2u);
  const PICTURE& a = run.pictures[0];
  const PICTURE& b = run.pictures[1];
  ASSERT_GT(a.width, 0) << "no picture; stderr: " << run.err;
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);

  // The sky of the first picture: where the second has land, it differs
  // plainly and is no longer sky-like.
  int sky = 0, land = 0;
  for (int y = 0; y < a.height; y += 2)
    for (int x = 0; x < a.width; x += 2) {
      const unsigned char* p = a.at(x, y);
      if (!sky_like(p)) continue;
      sky++;
      const unsigned char* q = b.at(x, y);
      int d = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
      land += d > 40;
    }
  ASSERT_GT(sky, a.width * a.height / 4 / 10) << "the first picture shows too little sky";
  EXPECT_GT(land, sky / 3) << land << " of " << sky << " sky samples became land";
  // Below the meadow's horizon nothing changed: the camera stood still.
  int ground = 0, same = 0;
  for (int y = a.height * 3 / 4; y < a.height; y += 2)
    for (int x = 0; x < a.width; x += 2) {
      const unsigned char* p = a.at(x, y);
      const unsigned char* q = b.at(x, y);
      ground++;
      same += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) <= 24;
    }
  EXPECT_GT(same, ground * 9 / 10);
}

}  // namespace
