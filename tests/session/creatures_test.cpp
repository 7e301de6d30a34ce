// The creature list from "mobs" messages.
#include <gtest/gtest.h>

#include <cstdint>

#include "base/json.h"
#include "fixture.h"
#include "session/creatures.h"
#include "session/session.h"

namespace y3d {
namespace {

// Builds one "mobs" message out of the table's elements, passes it to on_mobs, then walks the
// table and the session's stored list side by side. An element without two numeric coordinates
// must vanish from the list without disturbing its neighbours, and the others must arrive in
// message order with gaps filled by defaults.
TEST(Creatures, MobsMessagesBecomeTheListWithItsDefaults) {
  struct CASE {
    const char* element;
    bool kept;
    MOB want;
  };
  // Leaves facing and offset_x out, since no element sets them; the loop below checks them against
  // fixed values.
  auto mob = [](const char* id, int32_t x, int32_t y, float size, int32_t u, float ms, int32_t z, const char* name,
                int32_t level, float hp, float mhp) {
    MOB m;
    m.id = id, m.x = x, m.y = y, m.size = size, m.u = u, m.ms = ms, m.z = z, m.name = name, m.level = level;
    m.hp = hp, m.mhp = mhp;
    return m;
  };
  // Size is cm / 170 * 1.8, so 85 gives 0.9, and a missing or negative cm gives 1.8. Coordinates
  // are cut toward zero (3.9 to 3, -2.9 to -2) and clamped to int32, ms becomes seconds, and a
  // missing mhp takes hp.
  const CASE cases[] = {
      {R"({"x":1,"y":2})", true, mob("", 1, 2, 1.8f, 0, 0, 0, "", 0, 0, 0)},
      {R"({"id":"wolf","x":3.9,"y":-2.9,"u":7,"z":-1,"ms":400,"name":"Wolf","level":3,"hp":5,"cm":170})", true,
       mob("wolf", 3, -2, 1.8f, 7, 0.4f, -1, "Wolf", 3, 5, 5)},
      {R"({"x":0,"y":0,"cm":85,"hp":3,"mhp":10})", true, mob("", 0, 0, 0.9f, 0, 0, 0, "", 0, 3, 10)},
      {R"({"x":0,"y":0,"cm":-4})", true, mob("", 0, 0, 1.8f, 0, 0, 0, "", 0, 0, 0)},
      {R"({"x":1e12,"y":-1e12,"u":1e300})", true, mob("", INT32_MAX, INT32_MIN, 1.8f, INT32_MAX, 0, 0, "", 0, 0, 0)},
      {R"({"x":1})", false, {}},
      {R"({"x":"1","y":2})", false, {}},
      {R"([1,2])", false, {}},
  };
  std::string list;
  for (const CASE& c : cases) list += std::string(list.empty() ? "" : ",") + c.element;
  on_mobs(parsed_text(R"({"t":"mobs","z":4,"list":[)" + list + "]}"));
  EXPECT_EQ(session().mobs_z, 4);
  // Moves on for kept cases only, so a wrongly kept or dropped element shows up as a mismatch in
  // the next case.
  size_t at = 0;
  for (const CASE& c : cases) {
    if (!c.kept) continue;
    ASSERT_LT(at, session().mobs.size()) << c.element;
    const MOB& m = session().mobs[at++];
    EXPECT_EQ(m.id, c.want.id) << c.element;
    EXPECT_EQ(m.x, c.want.x) << c.element;
    EXPECT_EQ(m.y, c.want.y) << c.element;
    EXPECT_FLOAT_EQ(m.size, c.want.size) << c.element;
    EXPECT_EQ(m.u, c.want.u) << c.element;
    EXPECT_FLOAT_EQ(m.ms, c.want.ms) << c.element;
    EXPECT_EQ(m.z, c.want.z) << c.element;
    EXPECT_EQ(m.name, c.want.name) << c.element;
    EXPECT_EQ(m.level, c.want.level) << c.element;
    EXPECT_FLOAT_EQ(m.hp, c.want.hp) << c.element;
    EXPECT_FLOAT_EQ(m.mhp, c.want.mhp) << c.element;
    EXPECT_EQ(m.facing, 6) << c.element;
    EXPECT_EQ(m.offset_x, 0) << c.element;
  }
  // Catches surplus creatures at the end of the list, which the loop would not reach.
  EXPECT_EQ(at, session().mobs.size());

  // A new message replaces the list; one without a list empties it.
  on_mobs(parsed_text(R"({"t":"mobs"})"));
  EXPECT_TRUE(session().mobs.empty());
  EXPECT_EQ(session().mobs_z, 0);
}

}  // namespace
}  // namespace y3d
