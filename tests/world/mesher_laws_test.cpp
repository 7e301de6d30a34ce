// What every triangle and every light word of the pinned lands must be,
// beside their digests: a digest says something changed, these say what
// is wrong when it did.
#include <gtest/gtest.h>

#include <cmath>

#include "mesh_pins.h"

namespace {

using namespace y3d;

// Each land meshed (and lit when asked), chunk by chunk.
template <typename SEE>
void each_chunk(int land, bool lit, SEE see) {
  mesh_pins::each_chunk(land, [&](MESH_SLOT& slot, int cx, int cy) {
    if (lit) light_chunk(terrain_grid(), cx, cy, slot);
    see(slot);
  });
}

// A ground triangle (a top quarter: centre, then two corners counter-
// clockwise seen from above; a wall: foot a, foot b, top b) is wound so
// that its front faces the way its vertices say, and every facing is a
// unit vector. Block shapes set their own facings (bevels keep the side's)
// and are left to their own tests.
TEST(MeshLaws, EveryGroundTriangleFacesTheWayItsVerticesSay) {
  {
    const int land = 0;  // ground alone
    size_t checked = 0, wrong = 0;
    each_chunk(land, false, [&](const MESH_SLOT& s) {
      for (const auto* list : {&s.solid, &s.clear}) {
        ASSERT_EQ(list->size() % 3, 0u);
        for (size_t i = 0; i < list->size(); i += 3) {
          const WORLD_VERTEX* v = list->data() + i;
          float e1[3], e2[3], mean[3];
          for (int k = 0; k < 3; k++) {
            e1[k] = v[1].place[k] - v[0].place[k];
            e2[k] = v[2].place[k] - v[0].place[k];
            mean[k] = v[0].facing[k] + v[1].facing[k] + v[2].facing[k];
          }
          const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                              e1[0] * e2[1] - e1[1] * e2[0]};
          const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
          if (length < 1e-6f) continue;  // a wall of no height
          checked++;
          const float along = (n[0] * mean[0] + n[1] * mean[1] + n[2] * mean[2]) / length;
          if (along <= 0 && wrong++ < 5)
            ADD_FAILURE() << "land " << land << ": the triangle at (" << v[0].place[0] << ", " << v[0].place[1]
                          << ", " << v[0].place[2] << ") is wound against its facing";
          for (int k = 0; k < 3; k++) {
            const float* f = v[k].facing;
            EXPECT_NEAR(f[0] * f[0] + f[1] * f[1] + f[2] * f[2], 1.0f, 1e-4f) << "a facing is a unit vector";
          }
        }
      }
    });
    EXPECT_GT(checked, 10000u) << "land " << land;
    EXPECT_EQ(wrong, 0u) << "land " << land;
  }
}

// A lit vertex's flags are its own three bits plus 8 times a light word of
// 65536 and four levels of 0..15. The glowing pool and road tint the
// ground; roofs and walls keep the sky from some of what is under them.
TEST(MeshLaws, LightWordsHoldFourLevelsAndBlocksShadeWhatIsUnderThem) {
  for (int land = 0; land < 4; land++) {
    size_t vertices = 0, full_sky = 0, tinted = 0;
    each_chunk(land, true, [&](const MESH_SLOT& s) {
      for (const auto* list : {&s.solid, &s.clear})
        for (const WORLD_VERTEX& v : *list) {
          vertices++;
          const double f = v.flags;
          ASSERT_EQ(f, std::floor(f)) << "flags are a whole number";
          const int64_t word = (int64_t)f / 8 - 65536, own = (int64_t)f % 8;
          ASSERT_TRUE(word >= 0 && word < 65536) << "land " << land << ": flags " << f;
          ASSERT_LE(own, 7);
          full_sky += (word & 15) == 15;
          tinted += (word >> 4) != 0;
        }
    });
    EXPECT_GT(vertices, 10000u);
    EXPECT_GT(tinted, 0u) << "land " << land << ": the glowing pool and road give colour";
    if (land != 0) {
      EXPECT_LT(full_sky, vertices) << "land " << land << ": blocks shade what is under them";
    }
  }
}

}  // namespace
