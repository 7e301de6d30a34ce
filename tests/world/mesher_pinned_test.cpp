// The mesher and the chunk lighting take shortcuts for speed; every one of
// them must give the very bits the plain way gives. These digests were
// taken from the plain way over lands that reach most of its roads.
#include <gtest/gtest.h>

#include "mesh_pins.h"

namespace {

TEST(MeshPins, MeshedAndLitLandsKeepEveryBit) {
  struct {
    int land;
    uint64_t digest;
  } cases[] = {
      {0, 0x4d65d43bcde4f391ull},  // ground only
      {1, 0x6d74896f3e84e594ull},  // with every block shape, liquids, panels, glows, lights
      {2, 0x8c16aba5e8db99dbull},  // the same on other hills
      {3, 0x40fecd25ea697771ull},  // roofs over open ground, blocks beside chunk borders
  };
  for (const auto& c : cases) EXPECT_EQ(mesh_pins::land_digest(c.land), c.digest) << "land " << c.land;
}

}  // namespace
