// Line mode's duties pass by pass, in this process, against the loopback
// world: every state change, the text said once, and what arrives.
#include "frame/api.h"
#include "frame/line_mode.h"
#include "net/transport.h"
#include "peer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace y3d;
using namespace y3d::test;

namespace {

TEST(LineModeSteps, LogsEveryChangeAndSaysOnce) {
  char config[] = "/tmp/y3d-config.XXXXXX";
  ASSERT_NE(mkdtemp(config), nullptr);
  setenv("XDG_CONFIG_HOME", config, 1);
  // The world closes only once the log shows the binary message, so that the
  // state change cannot overtake it within one pass.
  std::string log_path = std::string(config) + "/yorvane/line_log.txt";
  PEER p = start_peer({"raw", R"([{"op":"read_request"},{"op":"sleep","seconds":0.2},{"op":"answer"},
    {"op":"frame","hex":"6869"},{"op":"frame","opcode":2,"size":70000},{"op":"read_frames","count":1},
    {"op":"wait_for_file","path":")" + log_path + R"(","text":"bytes 70000"},
    {"op":"frame","opcode":8,"hex":"03e8"},{"op":"read_frames","count":1},{"op":"stall"}])"});
  ASSERT_GT(p.port, 0);
  api_open_line(("ws://localhost:" + std::to_string(p.port) + "/").c_str());
  // Passes go on well after the line closed; the text goes out once.
  for (int pass = 0; pass < 400 && (api_line_state() != 0 || pass < 100); ++pass) {
    line_mode_step("say-it");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  line_mode_step("say-it");
  // A world that takes the connection and says nothing: the line fails once
  // the (here shortened) handshake limit has passed.
  PEER silent = start_peer({"raw", R"([{"op":"stall"}])"});
  ASSERT_GT(silent.port, 0);
  net::set_line_handshake_limit(300);
  api_open_line(("ws://localhost:" + std::to_string(silent.port) + "/").c_str());
  for (int pass = 0; pass < 400 && api_line_state() == 1; ++pass) {
    line_mode_step("");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  line_mode_step("");
  net::set_line_handshake_limit(net::HANDSHAKE_LIMIT_MS);
  stop_peer(silent);
  std::ifstream in(log_path);
  std::stringstream log;
  log << in.rdbuf();
  EXPECT_EQ(log.str(),
            "line opening \nline open \nsent say-it\nwords 2: hi\nbytes 70000\nline closed \n"
            "line opening \nline failed The world could not be reached.\n");
  json::VALUE event;
  int text_frames = 0;
  while (peer_event(p, event, 500)) {
    if (event.get("frame").get("opcode").number_value == 1) ++text_frames;
  }
  EXPECT_EQ(text_frames, 1);
  stop_peer(p);
  std::string cleanup = std::string("rm -rf ") + config;
  EXPECT_EQ(std::system(cleanup.c_str()), 0);
}

}  // namespace
