// The program loses its Vulkan device while it runs (a driver reset, made
// by tests/frame/lost_device_shim.c between it and lavapipe): it says so
// once and goes on through OpenGL ES in a new window, or, when that cannot
// start either, ends with the sentence of a failed start.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const char LOST_LINE[] = "yorvane3d: the graphics card lost its Vulkan device; OpenGL ES 3 goes on instead\n";

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

struct RUN {
  int code = -1;
  std::string out, err, title, shot;
};

class LostDevice : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    char tmpl[] = "/tmp/y3d-lost.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

  // The sample scene on lavapipe with the device lost after a few frames;
  // once an OpenGL ES title shows, its window's pixels are taken and
  // Escape is pressed.
  RUN run(const std::string& env) {
    std::string script = dir + "/run.sh";
    std::ofstream(script)
        << "export XDG_CONFIG_HOME='" << dir << "/config' MESA_GLES_VERSION_OVERRIDE=3.0\n"
        << "export VK_DRIVER_FILES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json "
           "VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json\n"
        << "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\"\n"
        << "export Y3D_LOSE_AFTER=5 " << env << "\n"
        << "LD_PRELOAD='" LOST_DEVICE_SHIM "' '" Y3D_BINARY_DIR "/yorvane3d' --scene --size=320x240 >'" << dir
        << "/out' 2>'" << dir << "/err' &\n"
        << "P=$!\n"
        << "for i in $(seq 300); do W=$(xdotool search --name 'OpenGL ES 3 - [0-9]+ frames a second' 2>/dev/null | "
           "head -1)\n"
        << "  [ -n \"$W\" ] && break; kill -0 $P 2>/dev/null || break; sleep 0.2; done\n"
        << "if [ -n \"$W\" ]; then\n"
        << "  xprop -id $W _NET_WM_NAME >'" << dir << "/title'\n"
        // The new window's first frames may come slowly: shots until one
        // shows a picture, for up to 30 s.
        << "  for i in $(seq 60); do xwd -silent -id $W | xwdtopnm 2>/dev/null | pamdepth 255 >'" << dir
        << "/shot.ppm'\n"
        << "    /usr/bin/python3 -c 'import sys; d=open(sys.argv[1],\"rb\").read(); "
           "sys.exit(len(set(d[15::3])) <= 16)' '" << dir << "/shot.ppm' && break; sleep 0.5; done\n"
        << "  xdotool key --window $W Escape\n"
        << "fi\n"
        << "( sleep 60; kill $P 2>/dev/null ) & K=$!\n"
        << "wait $P; echo $? >'" << dir << "/code'; kill $K 2>/dev/null\n";
    std::system(("bash '" + script + "'").c_str());
    RUN r;
    r.code = std::atoi(slurp(dir + "/code").c_str());
    r.out = slurp(dir + "/out");
    r.err = slurp(dir + "/err");
    r.title = slurp(dir + "/title");
    r.shot = slurp(dir + "/shot.ppm");
    return r;
  }
};

// How many distinct grey levels the picture's first channel holds; a
// window that shows the scene (sky, ground, figures) has many, a blank
// one or none at all few.
int levels(const std::string& ppm) {
  int w = 0, h = 0, maxval = 0, used = 0;
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &maxval, &used) != 3 || maxval != 255) return 0;
  size_t start = (size_t)used + 1, bytes = (size_t)w * h * 3;
  if (ppm.size() < start + bytes) return 0;
  bool seen[256] = {};
  int n = 0;
  for (size_t i = start; i < start + bytes; i += 3) {
    unsigned char v = (unsigned char)ppm[i];
    if (!seen[v]) n++;
    seen[v] = true;
  }
  return n;
}

TEST_F(LostDevice, OpenGlEsGoesOnInANewWindowAndItIsSaidOnce) {
  RUN r = run("");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.title.find("\"Yorvane - OpenGL ES 3 - "), std::string::npos) << r.title << r.out;
  EXPECT_EQ(count(r.out, LOST_LINE), 1u) << r.out;
  // The loss is met by a call or two of the frame it happens in, never
  // once a frame after it.
  EXPECT_LE(count(r.out, "yorvane3d: Vulkan: "), 2u) << r.out;
  EXPECT_GT(levels(r.shot), 16) << "the scene is drawn again";
  EXPECT_EQ(r.err.find("message box"), std::string::npos) << r.err;
}

TEST_F(LostDevice, WithoutOpenGlEsItEndsWithTheSentenceOfAFailedStart) {
  RUN r = run("Y3D_NO_GLES=1");
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  EXPECT_EQ(count(r.out, LOST_LINE), 1u) << r.out;
  EXPECT_NE(r.err.find("message box Yorvane: The graphics card could not be started with Vulkan or OpenGL ES 3. "
                       "Bringing the graphics card's drivers up to date may help.\n"),
            std::string::npos)
      << r.err;
}

}  // namespace
