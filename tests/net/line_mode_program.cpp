// Line mode from the outside: the built program, run with --line= and --say=
// under its own Xvfb, against the loopback world; what it writes to
// line_log.txt and what the world receives.
#include "peer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

using namespace y3d;
using namespace y3d::test;

namespace {

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

pid_t run_program(const std::vector<std::string>& arguments) {
  std::vector<std::string> all = {std::string(Y3D_BINARY_DIR) + "/yorvane3d"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// Ends the program as a desktop would and waits for it; a program that does
// not end within 10 s is killed.
void end_program(pid_t pid) {
  kill(pid, SIGTERM);
  for (int i = 0; i < 1000; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Waits until the log ends with `last` or the program ends.
std::string wait_for_log(const std::string& path, const std::string& last, pid_t pid, bool& program_ended) {
  program_ended = false;
  std::string text;
  // A loaded machine may take long to start the program; the limit stays
  // below the test's own time-out so that a failure shows what was logged.
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(200);
  while (std::chrono::steady_clock::now() < give_up) {
    text = read_all(path);
    if (text.size() >= last.size() && text.compare(text.size() - last.size(), last.size(), last) == 0) break;
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      program_ended = true;
      return read_all(path);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return text;
}

std::string log_path() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  return std::string(config ? config : "") + "/yorvane/line_log.txt";
}

// A peer step that holds the world's answer until the program has logged its
// line opening, so that the log shows the opening before the open line. The
// program gives up on a world that has not answered within 15 s of opening,
// and on a loaded machine its first pass may come later than that: the world
// waits at most 8 s and tells whether it saw the opening logged.
std::string wait_for_opening() {
  return R"({"op":"wait_for_file","path":")" + log_path() + R"(","text":"line opening","seconds":8})";
}

// What the world saw: the request, whether it saw the opening logged before
// it answered, and the text of every frame besides the closing one.
struct SEEN {
  std::string request;
  bool opening_logged = false;
  std::vector<std::string> texts;
  int others = 0;  // frames neither text nor close
};

SEEN seen_by(PEER& peer) {
  SEEN seen;
  json::VALUE event;
  // The first event comes once the program has connected; the rest follow
  // soon after, up to the world's end.
  for (int timeout = 5000; peer_event(peer, event, timeout); timeout = 1000) {
    if (event.get("request").kind != 0) seen.request = event.text("request", "");
    if (event.get("file_held").kind != 0) seen.opening_logged = event.get("file_held").truthy();
    const json::VALUE& frame = event.get("frame");
    if (frame.kind != 5) continue;
    EXPECT_TRUE(frame.get("masked").truthy()) << "a client masks every frame";
    double opcode = frame.get("opcode").number_value;
    if (opcode == 1)
      seen.texts.push_back(frame.text("hex", ""));
    else if (opcode != 8)
      ++seen.others;
  }
  return seen;
}

// The log starts with the line opening unless the world answered before the
// program's first pass, when the line may already have been open.
void expect_log(const std::string& log, const SEEN& seen, const std::string& from_open) {
  const std::string opening = "line opening \n";
  if (seen.opening_logged || log.compare(0, opening.size(), opening) == 0)
    EXPECT_EQ(log, opening + from_open);
  else
    EXPECT_EQ(log, from_open);
}

// Each test's world looks for the line's opening in the log before the
// program has written to it: a log left by an earlier test of the same run
// would answer for it.
class LineMode : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("XDG_CONFIG_HOME"), nullptr) << "runs under with-session";
    std::remove(log_path().c_str());
  }
};

TEST_F(LineMode, LogsTheLineAndSaysItsTextOnce) {
  std::string long_text;
  for (int i = 0; i < 500; ++i) long_text += static_cast<char>('a' + i % 26);
  std::string script = R"([{"op":"read_request"},)" + wait_for_opening() + R"(,{"op":"answer"},
    {"op":"frame","text":"welcome"},{"op":"frame","text":")" + long_text + R"("},
    {"op":"frame","opcode":2,"hex":"000102"},{"op":"read_until_close"},{"op":"stall"}])";
  std::vector<std::string> arguments = tls_arguments("localhost");
  arguments.push_back("raw");
  arguments.push_back(script);
  PEER peer = start_peer(arguments);
  ASSERT_GT(peer.port, 0);

  pid_t pid = run_program({"--gles", "--line=wss://localhost:" + std::to_string(peer.port) + "/line",
                           "--say=hello-world"});
  bool ended = false;
  std::string log = wait_for_log(log_path(), "bytes 3\n", pid, ended);
  EXPECT_FALSE(ended) << "the program ended on its own";
  if (!ended) end_program(pid);

  SEEN seen = seen_by(peer);
  EXPECT_NE(seen.request.find("GET /line HTTP/1.1\r\n"), std::string::npos) << seen.request;
  expect_log(log, seen,
             "line open \nsent hello-world\nwords 7: welcome\nwords 500: " + long_text.substr(0, 160) + "\nbytes 3\n");
  EXPECT_EQ(seen.texts, std::vector<std::string>{"68656c6c6f2d776f726c64"}) << "hello-world, once";
  EXPECT_EQ(seen.others, 0) << "only the closing frame besides the text";
  stop_peer(peer);
}

TEST_F(LineMode, SaysNothingWithoutText) {
  PEER silent =
      start_peer({"raw", R"([{"op":"read_request"},)" + wait_for_opening() + R"(,{"op":"answer"},{"op":"read_until_close"}])"});
  ASSERT_GT(silent.port, 0);
  pid_t pid = run_program({"--gles", "--line=ws://localhost:" + std::to_string(silent.port) + "/"});
  bool ended = false;
  std::string log = wait_for_log(log_path(), "line open \n", pid, ended);
  EXPECT_FALSE(ended) << "the program ended on its own";
  if (!ended) end_program(pid);

  SEEN seen = seen_by(silent);
  EXPECT_NE(seen.request.find("GET / HTTP/1.1\r\n"), std::string::npos) << seen.request;
  expect_log(log, seen, "line open \n");
  EXPECT_TRUE(seen.texts.empty()) << "the world was sent no text";
  stop_peer(silent);
}

}  // namespace
