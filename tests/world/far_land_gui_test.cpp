// The program itself against the scripted world on this test's own Xvfb,
// twice from the same place: once with a world that never answers far land,
// once with one that does. Where the first picture shows sky beyond the
// meadow, the second shows land.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../support/world_program.h"

namespace {

using y3d::test::FRAME_WAIT;
using y3d::test::SHOT;

// The world's record and the window's pictures of one run.
struct RUN {
  std::vector<SHOT> pictures;
  std::string record, err;
  // The far_land requests the record held when the first picture was taken.
  int asked_at_first = 0;
  // The title's changes, which place the record's lines among the frames.
  std::vector<y3d::test::TITLE_SPY::CHANGE> frames;
};

int far_land_requests(const std::string& record) {
  int n = 0;
  for (size_t at = record.find("far_land"); at != std::string::npos; at = record.find("far_land", at + 1)) n++;
  return n;
}

// Starts the world with the query and the program against it. Takes the
// window's picture two frames after the world's record holds the second
// far_land request (the world answers the first three with a wait: the
// camera has had the first pause to settle, which a loaded machine needs,
// and the picture two pauses to be taken before the land is asked for), and
// again once a fourth one came and three seconds' frames passed without any
// more.
RUN run_against_world(const std::string& query) {
  y3d::test::WORLD_PROGRAM program{"far"};
  RUN run;
  if (program.dir.empty()) return run;
  // One rasteriser thread: the pictures are small and the machine shared.
  program.exports = "LP_NUM_THREADS=1 Y3D_WORLD_QUERY='" + query + "'";
  program.start("--login", "--size=320x200");
  y3d::test::TITLE_SPY title(program.dir + "/record");
  auto asked = [&] {
    title.look();
    return far_land_requests(program.read("record"));
  };
  auto shoot = [&] {
    SHOT shot = y3d::test::shoot_window("Yorvane", program.dir + "/shot.xwd");
    run.pictures.push_back(shot);
  };
  // A slow machine may take most of a minute to start the program.
  if (y3d::test::frames_until([&] { return asked() >= 1; }, 90000, 50) &&
      y3d::test::frames_until([&] { return asked() >= 2; }, 20000, 50)) {
    FRAME_WAIT two_frames(1000 / 3);
    while (two_frames.going_on()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    shoot();
    run.asked_at_first = asked();
    int last = run.asked_at_first;
    auto quiet = std::make_unique<FRAME_WAIT>(3000);
    y3d::test::frames_until(
        [&] {
          const int n = asked();
          if (n != last) {
            last = n;
            quiet = std::make_unique<FRAME_WAIT>(3000);
          }
          return n >= 4 && !quiet->going_on();
        },
        60000, 50);
    shoot();
  }
  run.frames = title.changes();
  program.stop();
  run.record = program.read("record");
  run.err = program.read("err");
  return run;
}

// The world's clock at each far_land request it recorded, and where its
// line ends in the record.
struct REQUEST {
  double time;
  long long end;
};
std::vector<REQUEST> requests(const std::string& record) {
  std::vector<REQUEST> out;
  std::istringstream lines(record);
  std::string line;
  while (std::getline(lines, line)) {
    size_t at = line.find("\"time\": ");
    if (line.find("far_land") != std::string::npos && at != std::string::npos)
      out.push_back({std::atof(line.c_str() + at + 8), (long long)lines.tellg()});
  }
  return out;
}

bool sky_like(uint32_t p) { return y3d::test::blue(p) > y3d::test::red(p) + 25 && y3d::test::blue(p) > 60; }

int difference(uint32_t p, uint32_t q) {
  using namespace y3d::test;
  return std::abs(red(p) - red(q)) + std::abs(green(p) - green(q)) + std::abs(blue(p) - blue(q));
}

TEST(FarLandPicture, LandStandsWhereWithoutItThereIsSky) {
  // The world first answers "wait", three times: a picture then shows the
  // meadow alone. After the pauses the land comes (out to a distance that
  // may shrink on a slow machine).
  RUN run = run_against_world("far=wait&waits=3");

  // Each wait lasts 5 s of the program's clock from the frame that sent the
  // request it answers, whose length the title's changes bound; a few
  // tenths are left for the line.
  const std::vector<REQUEST> asked = requests(run.record);
  ASSERT_GE(asked.size(), 3u) << run.err;
  for (int i : {0, 1}) {
    const double frame = y3d::test::longest_frame(run.frames, asked[i].end, 4);
    EXPECT_GT(asked[i + 1].time - asked[i].time, 5 - frame - 0.3)
        << "requests went on during wait " << i + 1 << ", after a frame of at most " << frame << " s";
  }
  ASSERT_EQ(run.pictures.size(), 2u) << run.err;
  ASSERT_LE(run.asked_at_first, 3) << "the first picture came after the land was asked for";
  const SHOT& a = run.pictures[0];
  const SHOT& b = run.pictures[1];
  ASSERT_GT(a.width, 0) << "no picture; stderr: " << run.err;
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);

  // The sky of the first picture: where the second has land, it differs
  // plainly and is no longer sky-like.
  int sky = 0, land = 0;
  for (int y = 0; y < a.height; y += 2)
    for (int x = 0; x < a.width; x += 2) {
      const uint32_t p = a.at(x, y);
      if (!sky_like(p)) continue;
      sky++;
      land += difference(p, b.at(x, y)) > 40;
    }
  ASSERT_GT(sky, a.width * a.height / 4 / 10) << "the first picture shows too little sky";
  EXPECT_GT(land, sky / 3) << land << " of " << sky << " sky samples became land";
  // Below the meadow's horizon nothing changed: the camera stood still.
  int ground = 0, same = 0;
  for (int y = a.height * 3 / 4; y < a.height; y += 2)
    for (int x = 0; x < a.width; x += 2) {
      ground++;
      same += difference(a.at(x, y), b.at(x, y)) <= 24;
    }
  EXPECT_GT(same, ground * 9 / 10);
}

}  // namespace
