// A suite that plays against the scripted world in process: one world for
// the suite, and for each test a fresh session, settings and 1280x720 game
// harness.
#pragma once
#include <gtest/gtest.h>

#include "../session/world_peer.h"
#include "../ui/ui_harness.h"
#include "base/settings.h"
#include "fight/battle.h"
#include "session/session.h"

class GAME_WORLD_TEST : public ::testing::Test {
 protected:
  static inline WORLD_PEER world;
  y3d::harness::GAME_HARNESS* ui = nullptr;

  static void SetUpTestSuite() { world = start_world(); }
  static void TearDownTestSuite() { stop_world(world); }
  void SetUp() override {
    ASSERT_GT(world.port, 0) << "the scripted world did not start";
    y3d::end_session("");
    y3d::reset_settings();
    ui = new y3d::harness::GAME_HARNESS(1280, 720);
    // Each harness starts its clock again: the fight of a test before, run
    // in the same process, would keep its effects' and its view's times
    // from the old clock and shut this test's gate for as long.
    y3d::battle() = y3d::BATTLE();
    // The camera orbit outlives a session, as the program keeps it for the
    // player: a test before (a target picked turns the camera, a test of
    // figures sets its own yaw) would turn this test's walking keys.
    const y3d::SESSION fresh;
    y3d::SESSION& s = y3d::session();
    s.yaw = fresh.yaw, s.pitch = fresh.pitch, s.distance = fresh.distance;
    s.effective_pitch = fresh.effective_pitch, s.effective_distance = fresh.effective_distance;
    received_texts(world, 50);
  }
  void TearDown() override {
    y3d::end_session("");
    delete ui;
    y3d::reset_settings();
  }
};
