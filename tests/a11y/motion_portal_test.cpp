// The desktop's wish for less motion from a stand-in settings portal on
// this test's private session bus (tests/peers/settings_portal.py).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "a11y/motion_portal.h"
#include "base/settings.h"

namespace {

using namespace y3d;
using CLOCK = std::chrono::steady_clock;

// The stand-in portal with its standard input and output held by the test.
struct PORTAL {
  pid_t pid = -1;
  int to = -1, from = -1;
};

// The next line the portal prints, waiting up to 10 s; empty on none.
std::string portal_line(const PORTAL& p) {
  std::string line;
  pollfd in{p.from, POLLIN, 0};
  char c;
  while (poll(&in, 1, 10000) == 1 && read(p.from, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

PORTAL start_portal(const char* value) {
  PORTAL p;
  int to[2], from[2];
  if (pipe2(to, O_CLOEXEC) != 0 || pipe2(from, O_CLOEXEC) != 0) return p;
  p.pid = fork();
  if (p.pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(to[0], 0);
    dup2(from[1], 1);
    execl("/usr/bin/python3", "python3", Y3D_SOURCE_DIR "/tests/peers/settings_portal.py", value, (char*)nullptr);
    _exit(127);
  }
  close(to[0]);
  close(from[1]);
  p.to = to[1];
  p.from = from[0];
  EXPECT_EQ(portal_line(p), "READY");
  return p;
}

void tell(const PORTAL& p, const std::string& command) {
  std::string line = command + "\n";
  ASSERT_EQ(write(p.to, line.data(), line.size()), (ssize_t)line.size());
  ASSERT_EQ(portal_line(p), "DONE") << command;
}

void stop_portal(PORTAL& p) {
  if (p.pid > 0) {
    close(p.to);
    close(p.from);
    kill(p.pid, SIGKILL);
    waitpid(p.pid, nullptr, 0);
  }
  p = PORTAL();
}

// Pumps as frames would, until the wish is reduced (or not), for at most
// the given time; whether it got there.
bool pump_until(bool reduced, int ms = 10000) {
  const CLOCK::time_point end = CLOCK::now() + std::chrono::milliseconds(ms);
  do {
    pump_motion_portal();
    if (reduce_motion() == reduced) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (CLOCK::now() < end);
  return false;
}

// Pumps for the whole time; true when the wish stayed as it was.
bool stays(bool reduced, int ms = 500) {
  const CLOCK::time_point end = CLOCK::now() + std::chrono::milliseconds(ms);
  while (CLOCK::now() < end) {
    pump_motion_portal();
    if (reduce_motion() != reduced) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class MotionPortal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run under tests/support/with-session";
    reset_settings();
    set_system_reduced_motion(false);
  }
  void TearDown() override {
    stop_motion_portal();
    stop_portal(portal);
    set_system_reduced_motion(false);
  }
  PORTAL portal;
};

TEST_F(MotionPortal, FollowsTheDesktopAtStartAndWhenItChanges) {
  portal = start_portal("false");
  start_motion_portal();
  ASSERT_TRUE(pump_until(true)) << "animations off at start: reduced motion";
  tell(portal, "set true");
  EXPECT_TRUE(pump_until(false));
  tell(portal, "set false");
  EXPECT_TRUE(pump_until(true));
  // Another key of the namespace changes nothing.
  tell(portal, "other true");
  EXPECT_TRUE(stays(true));
  // The "motion" setting still decides unless it is "auto".
  set_setting_text("motion", "full");
  EXPECT_FALSE(reduce_motion());
}

// Anyone on the bus can send us a signal: only the portal that answered is
// believed.
TEST_F(MotionPortal, ASignalFromAnotherPeerIsNotBelieved) {
  portal = start_portal("false");
  start_motion_portal();
  ASSERT_TRUE(pump_until(true));
  tell(portal, "spoof true");
  EXPECT_TRUE(stays(true));
  tell(portal, "set true");
  EXPECT_TRUE(pump_until(false)) << "the portal is still heard";
}

// No portal, or one whose answer is no boolean: no wish, full motion.
TEST_F(MotionPortal, NoAnswerMeansFullMotion) {
  start_motion_portal();
  EXPECT_TRUE(stays(false));
  stop_motion_portal();
  portal = start_portal("maybe");
  start_motion_portal();
  EXPECT_TRUE(stays(false));
  tell(portal, "set false");
  EXPECT_TRUE(pump_until(true)) << "a later boolean is followed";
}

}  // namespace
