// The areas of src/ stand in layers (README's Layout): a file includes
// headers of its own layer and of those below it, never of one above, so
// the model knows no screen and the screens know no frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Bottom up; the areas of a layer may include each other.
const std::vector<std::vector<std::string>> LAYERS = {
    {"base"},
    {"net", "render", "ui"},
    {"session", "world"},
    {"play", "fight", "voice", "menus", "livemap", "launcher", "a11y"},
    {"frame"},
};

int layer_of(const std::string& area) {
  for (size_t i = 0; i < LAYERS.size(); i++)
    if (std::find(LAYERS[i].begin(), LAYERS[i].end(), area) != LAYERS[i].end()) return (int)i;
  return -1;
}

// The area an include line names ("play" of #include "play/x.h"), or empty.
std::string included_area(const std::string& line) {
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return "";
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return "";
  i = line.find_first_not_of(" \t", i + 7);
  if (i == std::string::npos || (line[i] != '"' && line[i] != '<')) return "";
  size_t slash = line.find('/', i + 1);
  return slash == std::string::npos ? "" : line.substr(i + 1, slash - i - 1);
}

// One line for every include under src that reaches a higher layer, and for
// every area in no layer: "path:line: what".
std::vector<std::string> upward_includes(const fs::path& src) {
  std::vector<std::string> found;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".c" && ext != ".inc")) continue;
    const fs::path relative = entry.path().lexically_relative(src);
    const std::string area = relative.begin()->string(), name = "src/" + relative.generic_string();
    const int own = layer_of(area);
    if (own < 0) {
      found.push_back(name + ": the area " + area + " stands in no layer");
      continue;
    }
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); number++) {
      const std::string to = included_area(line);
      if (layer_of(to) > own)
        found.push_back(name + ":" + std::to_string(number) + ": includes a header of " + to + ", above " + area);
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

TEST(Layers, NoFileIncludesAHeaderOfAHigherArea) {
  const std::vector<std::string> found = upward_includes(Y3D_SOURCE_DIR "/src");
  for (const std::string& f : found) ADD_FAILURE() << f;
}

TEST(Layers, TheCheckNamesEachUpwardIncludeAndNothingElse) {
  const fs::path root = fs::temp_directory_path() / ("y3d_layers_" + std::to_string(::getpid()));
  fs::remove_all(root);
  auto write = [&](const char* path, const char* text) {
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / path) << text;
  };
  write("ui/widgets.cpp", "#include \"ui/widgets.h\"\n#include \"base/json.h\"\n#include \"menus/field_text.h\"\n");
  write("play/hud.cpp", "#include \"fight/battle.h\"\n#include <vector>\n  #  include <frame/api.h>\n");
  write("session/tick.h", "// #include \"play/hud.h\" is prose here\n#include \"world/camera.h\"\n");
  write("render/vulkan/backend.cpp", "#include \"render/renderer.h\"\n#include \"session/session.h\"\n");
  write("frame/main.cpp", "#include \"a11y/a11y_bridge.h\"\n#include \"play/play_screen.h\"\n");
  write("tools/maker.cpp", "#include \"base/json.h\"\n");
  write("render/shaders/sky.glsl", "#include \"frame/api.h\"\n");
  const std::vector<std::string> found = upward_includes(root);
  fs::remove_all(root);
  EXPECT_EQ(found, (std::vector<std::string>{
                       "src/play/hud.cpp:3: includes a header of frame, above play",
                       "src/render/vulkan/backend.cpp:2: includes a header of session, above render",
                       "src/tools/maker.cpp: the area tools stands in no layer",
                       "src/ui/widgets.cpp:3: includes a header of menus, above ui",
                   }));
}

}  // namespace
