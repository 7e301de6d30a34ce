// The program itself, started by the scripted world as scripts/run starts
// it, from a folder of its own holding a land.bin whose grass layer is plain
// red: the meadow it shows must be red, on Vulkan and with --gles.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "land_file_maker.h"
#include "window_shot.h"

namespace y3d::test {
namespace {

class LandMeadow : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    char tmpl[] = "/tmp/y3d-meadow.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

  // The program and its font beside a land.bin whose grass is red.
  void lay_out_program() {
    LAND_SOURCE land = demo_land(32);
    for (const LAND_KIND_ROW& row : land.kind_rows)
      if (row.kind == 'g') land.layers[row.layer] = plain_layer(land.layer_size, 255, 0, 0);
    LAND_BYTES file = write_land_file(land);
    ASSERT_FALSE(file.bytes.empty());
    std::ofstream(dir + "/land.bin", std::ios::binary).write((const char*)file.bytes.data(), (long)file.bytes.size());
    // The program finds its data beside its own file, so it is copied, not linked.
    ASSERT_EQ(std::system(("cp '" Y3D_BINARY_DIR "/yorvane3d' '" + dir + "/' && ln -s '" Y3D_BINARY_DIR
                           "/ui_font.bin' '" + dir + "/ui_font.bin' && mkdir -p '" + dir + "/config/yorvane'")
                              .c_str()),
              0);
    // The interface runs small (and without the side column a view so wide
    // in its units would bring), so the HUD keeps to the edges and corners.
    std::ofstream(dir + "/config/yorvane/settings.txt") << "side_shown=0\n";
  }

  // The share of pixels in the window's lower half that are red ground,
  // where the small interface leaves the picture bare: above its foot band
  // (the bottom bar and the skill bar) and beside the chat panel at the
  // lower left.
  static double red_share(const SHOT& shot) {
    int red_ones = 0, all = 0;
    for (int y = shot.height / 2; y < shot.height - 30; y += 6)
      for (int x = 0; x < shot.width; x += 6) {
        if (x < shot.width / 4 && y >= shot.height * 2 / 3) continue;
        uint32_t c = shot.at(x, y);
        red_ones += red(c) > green(c) + 60 && red(c) > blue(c) + 60;
        all++;
      }
    return all ? (double)red_ones / all : 0;
  }

  // The sky above, under the top bar.
  static bool sky_on_top(const SHOT& shot) {
    uint32_t top = shot.at(shot.width / 2, 40);
    return blue(top) > red(top);
  }

  // Runs the program logged in to the scripted world until its window shows
  // mostly red ground under the sky (or three minutes pass: a loaded machine
  // starts lavapipe slowly, and the camera settles behind the player);
  // answers the last picture.
  SHOT run(const char* renderer_option, const char* renderer_name) {
    std::string script = dir + "/run.sh";
    // No far land: its hills, once they arrive, stand where the sky is checked.
    std::ofstream(script) << "export XDG_CONFIG_HOME='" << dir
                          << "/config' MESA_GLES_VERSION_OVERRIDE=3.0 Y3D_WORLD_QUERY=far=none\n"
                          << "/usr/bin/python3 '" Y3D_SOURCE_DIR "/tests/peers/scripted_world.py' --record '" << dir
                          << "/record' --login --run '" << dir
                          << "/yorvane3d' --size=480x360 --scale=0.3 " << renderer_option << " >'" << dir << "/out' 2>'" << dir
                          << "/err' &\n"
                          << "echo $! >'" << dir << "/pid'\n";
    std::system(("bash '" + script + "'").c_str());
    SHOT shot;
    auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(180)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      shot = shoot_window(std::string("Yorvane - ") + renderer_name, dir + "/shot.xwd");
      if (shot.width > 0 && red_share(shot) > 0.4 && sky_on_top(shot)) break;
    }
    std::string pid = slurp(dir + "/pid");
    while (!pid.empty() && (pid.back() == '\n')) pid.pop_back();
    std::system(("pkill -TERM -P " + pid + "; for i in $(seq 100); do kill -0 " + pid +
                 " 2>/dev/null || break; sleep 0.1; done; pkill -KILL -P " + pid + " 2>/dev/null; kill " + pid +
                 " 2>/dev/null")
                    .c_str());
    return shot;
  }

  void expect_red_meadow(const char* option, const char* renderer) {
    lay_out_program();
    if (HasFatalFailure()) return;
    // The window's title names the back end that draws.
    SHOT shot = run(option, renderer);
    ASSERT_GT(shot.width, 0) << "no window drawn by " << renderer << "; " << slurp(dir + "/err");
    std::string record = slurp(dir + "/record");
    bool viewed = record.find("view") != std::string::npos;
    EXPECT_GT(red_share(shot), 0.4) << renderer << (viewed ? ": the view was asked for; " : ": no view was asked for; ")
                                    << slurp(dir + "/err");
    // The sky above, under the top bar, stays the sky.
    EXPECT_TRUE(sky_on_top(shot)) << renderer;
  }
};

TEST_F(LandMeadow, RedGrassLayerMakesTheMeadowRedOnVulkan) { expect_red_meadow("", "Vulkan 1.2"); }
TEST_F(LandMeadow, RedGrassLayerMakesTheMeadowRedWithGles) { expect_red_meadow("--gles", "OpenGL ES 3"); }

}  // namespace
}  // namespace y3d::test
