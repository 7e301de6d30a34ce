// The program started from outside with and without a Vulkan driver: it
// draws on Vulkan under lavapipe and on OpenGL ES when no driver is there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

struct RUN {
  std::string out, title;
};

// Runs the sample scene with the given driver list until its title shows a
// frame rate, then presses Escape.
RUN run_scene(const std::string& dir, const std::string& drivers) {
  std::system(("mkdir -p '" + dir + "/config'").c_str());
  std::string script = dir + "/run.sh";
  std::ofstream(script) << "export XDG_CONFIG_HOME='" << dir << "/config' MESA_GLES_VERSION_OVERRIDE=3.0\n"
                        << "export VK_DRIVER_FILES='" << drivers << "' VK_ICD_FILENAMES='" << drivers << "'\n"
                        << "'" Y3D_BINARY_DIR "/yorvane3d' --scene --size=320x240 >'" << dir << "/out' 2>&1 &\n"
                        << "P=$!\n"
                        << "for i in $(seq 800); do W=$(xdotool search --name 'frames a second' 2>/dev/null | head -1)\n"
                        << "  [ -n \"$W\" ] && break; kill -0 $P 2>/dev/null || break; sleep 0.05; done\n"
                        << "if [ -n \"$W\" ]; then\n"
                        << "  xprop -id $W _NET_WM_NAME >'" << dir << "/title'\n"
                        << "  xdotool key --window $W Escape\n"
                        << "fi\n"
                        << "( sleep 40; kill $P 2>/dev/null ) & K=$!\n"
                        << "wait $P; kill $K 2>/dev/null\n";
  std::system(("bash '" + script + "'").c_str());
  return {slurp(dir + "/out"), slurp(dir + "/title")};
}

TEST(VulkanStartup, DrawsOnLavapipeAndFallsBackWithoutADriver) {
  char tmpl[] = "/tmp/y3d-vulkan-start.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;

  RUN vulkan = run_scene(dir + "/a", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json");
  EXPECT_NE(vulkan.title.find("\"Yorvane - Vulkan 1.2 - "), std::string::npos) << vulkan.title << vulkan.out;
  EXPECT_EQ(vulkan.out.find("yorvane3d: Vulkan: "), std::string::npos) << vulkan.out;

  RUN none = run_scene(dir + "/b", dir + "/no-such-driver.json");
  EXPECT_NE(none.title.find("\"Yorvane - OpenGL ES 3 - "), std::string::npos) << none.title << none.out;
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
