// The program with music, as scripts/run starts it, on SDL's disk audio
// driver: the world's entry room and a short fight give the sound requests
// in the world's log at their times, and the disk file holds the music at
// its loudness.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../support/world_program.h"
#include "base/json.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class MusicProgram : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    char tmpl[] = "/tmp/y3d-music.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "/config/yorvane'").c_str()), 0);
    // The text view is enough here; the fight comes late enough (below)
    // that the software renderer's first frames, which build its shaders,
    // are behind it.
    std::ofstream(dir + "/config/yorvane/settings.txt") << "view_picture=none\n";
  }
  void TearDown() override {
    std::string pid = slurp(dir + "/pid");
    while (!pid.empty() && pid.back() == '\n') pid.pop_back();
    if (!pid.empty())
      std::system(("pkill -TERM -P " + pid + "; for i in $(seq 100); do kill -0 " + pid +
                   " 2>/dev/null || break; sleep 0.1; done; pkill -KILL -P " + pid + " 2>/dev/null; kill " + pid +
                   " 2>/dev/null")
                      .c_str());
    std::system(("rm -rf '" + dir + "'").c_str());
  }
  // Each sound path the world served, with the times it was asked for.
  std::map<std::string, std::vector<double>> requests() {
    std::map<std::string, std::vector<double>> out;
    std::istringstream lines(slurp(dir + "/record"));
    for (std::string line; std::getline(lines, line);) {
      y3d::json::VALUE v;
      if (!y3d::json::parse(line.data(), line.size(), v) || std::string(v.text("event", "")) != "http") continue;
      const std::string path = v.text("path", "");
      if (path.rfind("/sounds/", 0) == 0) out[path.substr(8)].push_back(v.number("time", -1));
    }
    return out;
  }
};

TEST_F(MusicProgram, TheEntryRoomAndAFightAsTheWorldHearsThemAndAsTheyPlay) {
  std::ofstream(dir + "/run.sh") << "export XDG_CONFIG_HOME='" << dir << "/config' MESA_GLES_VERSION_OVERRIDE=3.0"
                                 << " SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" << dir << "/audio.raw'"
                                 << " Y3D_WORLD_QUERY=skirmish=8\n"
                                 << "/usr/bin/python3 '" Y3D_SOURCE_DIR "/tests/peers/scripted_world.py' --login"
                                 << " --record '" << dir << "/record' --run '" Y3D_BINARY_DIR "/yorvane3d' --gles"
                                 << " --size=640x360 >'" << dir << "/out' 2>'" << dir << "/err' &\n"
                                 << "echo $! >'" << dir << "/pid'\n";
  ASSERT_EQ(std::system(("bash '" + dir + "/run.sh'").c_str()), 0);
  ASSERT_TRUE(y3d::test::WORLD_PROGRAM::drawing()) << slurp(dir + "/err");
  y3d::test::TITLE_SPY title(dir + "/record");
  ASSERT_TRUE(title.look(true));
  // Entry brings the room by day and then the clock at dusk: night music,
  // asked for again as ".wav" once no ".m4a" was found. The skirmish begins
  // 8 s after the world served that music and ends with victory 4 s later,
  // or once the program asked for the fight's music if that came later; the
  // room's music comes back.
  const bool done = y3d::test::frames_until(
      [&] {
        auto r = requests();
        return r.count("victory.wav") && r["music_overland_night.m4a"].size() >= 2;
      },
      120000);
  auto r = requests();
  std::string log;
  for (const auto& [path, times] : r)
    for (double t : times) log += std::to_string(t) + " " + path + "\n";
  SCOPED_TRACE(log);
  ASSERT_TRUE(done) << slurp(dir + "/record").substr(0, 4000) << slurp(dir + "/err");
  for (const char* path : {"music_overland_night.wav", "battle_start.m4a", "battle_start.wav", "your_turn.m4a",
                           "your_turn.wav", "hit.m4a", "hit.wav", "music_battle.m4a", "victory.m4a"})
    ASSERT_EQ(r[path].size(), 1u) << path;
  // Each ".wav" only after its ".m4a" failed.
  EXPECT_LT(r["music_overland_night.m4a"][0], r["music_overland_night.wav"][0]);
  EXPECT_LT(r["victory.m4a"][0], r["victory.wav"][0]);
  // Fight music 2.9 s of the program's clock after the cue, counted from the
  // frame before the fight's message; asked for in the first frame after
  // that, which may be the fight's own when the frame before it was long.
  // The title's changes bound that frame; a few tenths are left for the
  // loader threads that ask for the two. The unit tests time it exactly.
  const long long cue = y3d::test::line_end(slurp(dir + "/record"), "\"path\": \"/sounds/battle_start.m4a\"");
  ASSERT_GT(cue, 0);
  const double frame = y3d::test::longest_frame(title.changes(), cue, 4);
  const double delay = r["music_battle.m4a"][0] - r["battle_start.m4a"][0];
  EXPECT_GE(delay, 2.9 - frame - 0.3) << "the frames about the fight lasted at most " << frame << " s";
  EXPECT_GT(r["music_overland_night.m4a"][1], r["music_battle.m4a"][0]);

  // 48 kHz stereo float. The music tone's amplitude is 0.5, at the default
  // loudness 35 it plays at 0.35 squared: 0.06125. Peaks per tenth of a second.
  const std::string audio = slurp(dir + "/audio.raw");
  const size_t frames = audio.size() / 8;
  ASSERT_GT(frames, 48000u * 4) << "at least the seconds before the fight";
  const float* samples = reinterpret_cast<const float*>(audio.data());
  int music_windows = 0;
  float loudest = 0;
  for (size_t start = 0; start + 4800 <= frames; start += 4800) {
    float peak = 0;
    for (size_t i = start * 2; i < (start + 4800) * 2; i++) peak = std::fmax(peak, std::fabs(samples[i]));
    music_windows += peak > 0.0595f && peak < 0.0630f;
    loudest = std::fmax(loudest, peak);
  }
  EXPECT_GE(music_windows, 15) << "seconds of music alone at its loudness";
  EXPECT_LT(loudest, 0.8f) << "cues at 0.6 squared over the music never clip";
}

}  // namespace
