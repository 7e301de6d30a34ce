// The demo zone props: the three data files that steer them and a picture
// for every path a prop or a decor item takes, in plain shapes.
#include <cmath>
#include <string>

#include "demo_art.h"
#include "demo_canvas.h"

namespace y3d {
namespace {

std::vector<uint8_t> bytes_of(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Drawn rectangles of pictures with empty margins (name x y w h).
const char* BOXES =
    "decor/red_lantern 4 0 16 40\n"
    "decor/red_lantern_w 4 0 16 40\n"
    "decor/willow 8 0 32 64\n";

const char* OBJECTS8 = R"({"signpost": {"tall": 1.4}})";

// Ferns, flowers and willows in the woods; reeds at the shore, lilies on ponds.
const char* DECOR_RULES = R"({
  "rules": {"f": [[0.08, [["fern", 3, 0, 1], ["flowers", 1, 0, 1]]], [0.01, [["willow", 1, 1.6, 1.1]]]]},
  "shore": [0.35, [["reeds", 1, 0.8, 1]]],
  "pond": [0.1, [["lily", 1, 0, 1]]]
})";

// A signpost seen from direction d (north first, clockwise): the board's
// arrow points across the view, shortens toward and away from it.
NAMED_PICTURE signpost(const char* direction, int d) {
  CANVAS c(24, 32);
  c.box(11, 8, 3, 24, 0x6A4A2A);
  int across = d == 0 || d == 4 ? 0 : d < 4 ? 1 : -1, reach = d % 4 == 2 ? 11 : d % 2 ? 8 : 3;
  int left = across < 0 ? 12 - reach : across > 0 ? 12 : 12 - reach / 2;
  c.box(left, 4, reach, 6, 0xC8A46A);
  if (across) c.box(across > 0 ? left + reach : left - 2, 5, 2, 4, 0xC8A46A);
  return c.named(std::string("objects8/signpost/") + direction);
}

// A red paper lantern on a pole, 4 pixels of margin each side; the
// west-facing one hangs from an arm.
NAMED_PICTURE red_lantern(const char* name, bool arm) {
  CANVAS c(24, 40);
  c.box(11, 14, 2, 26, 0x3A3030);
  if (arm) c.box(6, 12, 7, 2, 0x3A3030);
  c.ellipse(arm ? 7.5f : 12, 10, 5, 6, 0xD02818);
  c.box(arm ? 5 : 10, 9, 5, 2, 0xFFB040);
  return c.named(name);
}

NAMED_PICTURE plant(const char* name, int w, int h, uint32_t leaf, uint32_t bloom) {
  CANVAS c(w, h);
  for (int i = 0; i < w / 2; i++) c.box(i * 2 + (i % 2), h / 3 + (i * 7) % (h / 3), 1, h - h / 3 - (i * 7) % (h / 3), leaf);
  if (bloom) for (int i = 1; i < w / 2; i += 2) c.box(i * 2, h / 3 + (i * 7) % (h / 3) - 2, 2, 2, bloom);
  return c.named(name);
}

NAMED_PICTURE willow() {
  CANVAS c(48, 64);
  c.box(22, 30, 5, 34, 0x5A4028);
  c.ellipse(24, 24, 16, 18, 0x5A8A3A);
  for (int x = 10; x < 38; x += 3) c.box(x, 24, 1, 22 + (x % 5), 0x6A9A44);
  return c.named("decor/willow");
}

NAMED_PICTURE lily() {
  CANVAS c(16, 8);
  c.ellipse(8, 5, 7, 3, 0x3A8A3A);
  c.box(7, 2, 3, 3, 0xF0D0E0);
  return c.named("decor/lily");
}

NAMED_PICTURE barrel() {
  CANVAS c(24, 28);
  c.ellipse(12, 14, 11, 14, 0x8A5A2A);
  for (int y : {5, 13, 21}) c.box(1, y, 22, 2, 0x505050);
  return c.named("obj_barrel");
}

// A small tree with a lantern hanging on its right, where its light is.
NAMED_PICTURE tree_lantern() {
  CANVAS c(34, 46);
  c.box(15, 20, 4, 26, 0x5A4028);
  c.ellipse(17, 14, 14, 13, 0x3A6A30);
  c.box(26, 20, 1, 4, 0x303030);
  c.box(24, 24, 5, 6, 0xFFC050);
  return c.named("obj_tree_lantern");
}

// Four frames of the fountain's water.
NAMED_PICTURE fountain(int frame) {
  CANVAS c(32, 28);
  c.box(2, 18, 28, 10, 0x9A9A92);
  c.box(4, 16, 24, 3, 0x4A7AB0);
  c.box(14, 6, 4, 12, 0x9A9A92);
  for (int i = 0; i < 4; i++) c.box(8 + i * 5, 4 + (i + frame) % 4 * 2, 2, 10 - (i + frame) % 4 * 2, 0x8AB8E8);
  return c.named("old_art/prop_fountain_f" + std::to_string(frame));
}

NAMED_PICTURE bush(int n) {
  CANVAS c(20, 14);
  c.ellipse(10, 8, 9 - n % 2, 6, 0x3A7A2A + (uint32_t)n * 0x060400);
  c.ellipse(6 + n, 6, 4, 4, 0x4A8A36);
  return c.named("old_art/bush_" + std::to_string(n));
}

NAMED_PICTURE bench(const char* name, bool side) {
  CANVAS c(32, 16);
  if (side) {
    c.box(12, 4, 8, 3, 0x8A6A3A), c.box(12, 8, 8, 2, 0x8A6A3A), c.box(13, 10, 2, 6, 0x5A4028), c.box(17, 10, 2, 6, 0x5A4028);
  } else {
    c.box(0, 2, 32, 3, 0x8A6A3A), c.box(0, 8, 32, 3, 0x8A6A3A), c.box(2, 11, 3, 5, 0x5A4028), c.box(27, 11, 3, 5, 0x5A4028);
  }
  return c.named(name);
}

// A wall torch whose flame leans a little further with every frame.
NAMED_PICTURE wall_torch(int frame) {
  CANVAS c(8, 24);
  c.box(3, 10, 2, 14, 0x4A3020);
  c.ellipse(4 + (frame % 2), 6, 3, 5 + frame % 3, 0xFF9020);
  c.box(3 + frame % 2, 5, 2, 3, 0xFFE080);
  return c.named(frame ? "furniture/wall_torch_f" + std::to_string(frame) : std::string("furniture/wall_torch"));
}

}  // namespace

void add_demo_props(std::vector<NAMED_PICTURE>& out) {
  out.push_back(payload_picture("data/boxes", bytes_of(std::string(BOXES) + demo_creature_boxes())));
  out.push_back(payload_picture("data/objects8", bytes_of(OBJECTS8)));
  out.push_back(payload_picture("data/decor_rules", bytes_of(DECOR_RULES)));
  static const char* DIRECTIONS[8] = {"north", "north-east", "east", "south-east",
                                      "south", "south-west", "west", "north-west"};
  for (int d = 0; d < 8; d++) out.push_back(signpost(DIRECTIONS[d], d));
  out.push_back(red_lantern("decor/red_lantern", false));
  out.push_back(red_lantern("decor/red_lantern_w", true));
  out.push_back(plant("decor/fern", 16, 12, 0x3A8A3A, 0));
  out.push_back(plant("decor/flowers", 14, 10, 0x4A9A3A, 0xE0C040));
  out.push_back(plant("decor/reeds", 12, 20, 0x7A8A4A, 0x5A3A20));
  out.push_back(willow());
  out.push_back(lily());
  out.push_back(barrel());
  out.push_back(tree_lantern());
  for (int f = 0; f < 4; f++) out.push_back(fountain(f));
  for (int n = 0; n < 4; n++) out.push_back(bush(n));
  out.push_back(bench("furniture/bench", false));
  out.push_back(bench("furniture/bench_e", true));
  for (int f = 0; f < 4; f++) out.push_back(wall_torch(f));
}

}  // namespace y3d
