// Lists of the world's that name very many things, at 1,000, 10,000 and
// 100,000 entries (many_messages.h): the people in view of
// a view and of a "folk", the creatures of "mobs" and "mobs_at", and the
// name plates of a frame. What the client keeps stops at its limit, the
// nearest stay in the world's order, and one line on standard error says
// so, once until a list of that kind fits again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fixture.h"
#include "many_messages.h"
#include "session/creatures.h"
#include "session/positions.h"
#include "session/session.h"
#include "session/world_store.h"
#include "world/camera.h"

namespace y3d {

bool handle_position_message(const json::VALUE& message);

namespace {

using many::spot;

double distance2(size_t i) {
  int dx, dy;
  spot(i, dx, dy);
  return (double)dx * dx + (double)dy * dy;
}

// The number at the end of each name ("Guest12", "Wolf 12").
template <typename T>
std::vector<size_t> indices(const std::vector<T>& list) {
  std::vector<size_t> out;
  for (const T& e : list) out.push_back(std::stoul(e.name.substr(e.name.find_first_of("0123456789"))));
  return out;
}

// The kept ones are in the world's order and none lies farther than any
// left out.
void nearest_in_order(const std::vector<size_t>& kept, size_t named) {
  ASSERT_TRUE(std::is_sorted(kept.begin(), kept.end()));
  ASSERT_TRUE(std::adjacent_find(kept.begin(), kept.end()) == kept.end());
  std::vector<bool> is_kept(named);
  double farthest_kept = 0;
  for (size_t i : kept) {
    is_kept[i] = true;
    farthest_kept = std::max(farthest_kept, distance2(i));
  }
  for (size_t i = 0; i < named; i++) {
    if (!is_kept[i]) {
      ASSERT_GE(distance2(i), farthest_kept) << "Guest" << i << " is nearer than one kept";
    }
  }
}

class ManyThings : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_world_store();
    clear_positions();
    session().mobs.clear();
    session().plates.clear();
    // Lists that fit: no list is cut when a test begins.
    ASSERT_EQ(on_view_message(parsed_text(many::view(0, 1))), 1);
    on_mobs(parsed_text(many::mobs(0)));
    handle_position_message(parsed_text(many::mobs_at(0)));
  }
  void TearDown() override {
    reset_world_store();
    clear_positions();
    session().mobs.clear();
    session().plates.clear();
  }
};

TEST_F(ManyThings, AViewKeepsItsNearestPeopleInView) {
  struct CASE {
    size_t named, kept;
    const char* said;  // on standard error
  } cases[] = {
      {100, 100, ""},
      {1000, 256, "yorvane3d: the world named 1000 people in view, more than 256; the 256 nearest are kept\n"},
      {10000, 256, ""},  // said already
      {100000, 256, ""},
      {0, 0, ""},
      {100000, 256, "yorvane3d: the world named 100000 people in view, more than 256; the 256 nearest are kept\n"},
  };
  int vseq = 2;
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::to_string(c.named) + " people");
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(on_view_message(parsed_text(many::view(c.named, vseq++))), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said);
    ASSERT_EQ(other_persons().size(), c.kept);
    nearest_in_order(indices(other_persons()), c.named);
    if (c.kept) {
      int dx, dy;
      spot(indices(other_persons())[0], dx, dy);
      EXPECT_EQ(other_persons()[0].x, many::AT_X + dx);
      EXPECT_EQ(other_persons()[0].y, many::AT_Y + dy);
    }
  }
}

TEST_F(ManyThings, AFolkMessageKeepsTheSamePeopleInTheViewAndThePositions) {
  for (size_t n : {1000u, 10000u, 100000u}) {
    SCOPED_TRACE(std::to_string(n) + " people");
    const json::VALUE message = parsed_text(many::folk(n));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(handle_position_message(message));
    apply_folk(message);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), n == 1000 ? 1 : 0) << said;
    ASSERT_EQ(other_persons().size(), MOST_PEOPLE);
    EXPECT_EQ(folk_entry_count(), MOST_PEOPLE);
    nearest_in_order(indices(other_persons()), n);
    // Every person drawn finds its own position: none is made afresh.
    for (const PERSON& p : other_persons()) {
      float x = (float)p.x, y = (float)p.y, h = 0;
      folk_position(p.name, x, y, h, nullptr);
    }
    EXPECT_EQ(folk_entry_count(), MOST_PEOPLE);
  }
}

TEST_F(ManyThings, ACreatureListAndItsPositionsKeepTheNearest) {
  struct CASE {
    size_t named, kept;
  } cases[] = {{100, 100}, {1000, 512}, {10000, 512}, {100000, 512}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::to_string(c.named) + " creatures");
    ::testing::internal::CaptureStderr();
    on_mobs(parsed_text(many::mobs(c.named)));
    clear_positions();
    EXPECT_TRUE(handle_position_message(parsed_text(many::mobs_at(c.named))));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, c.named != 1000 ? ""
                                    : "yorvane3d: the world named 1000 creatures, more than 512; the 512 nearest are "
                                      "kept\nyorvane3d: the world named 1000 creature positions, more than 512; the "
                                      "512 nearest are kept\n");
    ASSERT_EQ(session().mobs.size(), c.kept);
    EXPECT_EQ(mob_entry_count(), c.kept);
    nearest_in_order(indices(session().mobs), c.named);
    // The positions kept are those of the creatures kept.
    for (const MOB& m : session().mobs) {
      float dx, dy;
      float x = (float)m.x, y = (float)m.y, h = 3;
      mob_position(m.u, x, y, h, nullptr, 0);
      EXPECT_TRUE(mob_facing(m.u, dx, dy));
    }
    EXPECT_EQ(mob_entry_count(), c.kept);
  }
}

TEST_F(ManyThings, AFramesPlatesAreItsNearest) {
  set_camera(40.5f, 3, 19.5f, 0, 0.5f, 12, 55);
  update_camera_at(camera().last_update + 250.0);
  float eye[3];
  camera_eye(&eye[0], &eye[1], &eye[2]);
  // Labels in a line going away from the eye, offered in a scattered order.
  const size_t n = 1000;
  for (size_t k = 0; k < n; k++) {
    const size_t i = (k * 7919) % n;
    PLATE_LABEL label;
    label.name = "Wolf " + std::to_string(i);
    label.x = eye[0] + (float)i, label.y = eye[1], label.z = eye[2];
    add_plate_label(label);
  }
  ASSERT_EQ(session().plates.size(), 128u);
  std::vector<size_t> kept = indices(session().plates);
  std::sort(kept.begin(), kept.end());
  for (size_t i = 0; i < kept.size(); i++) EXPECT_EQ(kept[i], i);
  // A fresh frame's list keeps what it is given, in order.
  session().plates.clear();
  for (size_t i = 0; i < 3; i++) {
    PLATE_LABEL label;
    label.name = "Wolf " + std::to_string(900 + i);
    add_plate_label(label);
  }
  EXPECT_EQ(indices(session().plates), (std::vector<size_t>{900, 901, 902}));
}

}  // namespace
}  // namespace y3d
