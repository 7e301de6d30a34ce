// The world line against a real loopback world (tests/peers/world.py).
#include "frame/api.h"
#include "net/connection.h"
#include "net/transport.h"
#include "peer.h"
#include "../support/own_names.h"
#include "../support/without_library.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <netinet/in.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <netdb.h>
#include <dlfcn.h>
#include <deque>
#include <thread>

using namespace y3d;
using namespace y3d::test;
using net::LINE_MESSAGE;

namespace {

const char NOT_AN_ADDRESS[] = "That is not an address of a world.";
const char NO_OPENSSL[] =
    "This computer has no OpenSSL to reach the world with. Installing the package libssl3 may help.";
const char NOT_FOUND[] = "The world's address could not be found. Is this computer on the internet?";
const char NOT_REACHED[] = "The world could not be reached.";
const char NOT_TRUSTED[] = "The world's certificate could not be trusted, or the line could not be locked.";
const char NOT_THE_GAME[] = "The world answered with something that is not the game.";
const char BROKE[] = "The line to the world broke.";

class Line : public ::testing::Test {
 protected:
  int threads_before = 0;
  // The queue outlives lines on purpose; start each case with it empty.
  void SetUp() override {
    net::close_line();
    LINE_MESSAGE m;
    while (net::receive_line(m)) {
    }
    threads_before = thread_count();
  }
  // A closed line's thread still says goodbye and frees its TLS records;
  // the process must not end under it, or they are reported as leaks.
  void TearDown() override {
    net::set_line_handshake_limit(net::HANDSHAKE_LIMIT_MS);
    net::set_line_write_limit(net::WRITE_LIMIT_MS);
    net::close_line();
    for (PEER& p : peers) stop_peer(p);
    for (int i = 0; i < 500 && thread_count() > threads_before; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  // A peer that must have started; its address with scheme and path.
  PEER& peer(const std::vector<std::string>& arguments) {
    peers.push_back(start_peer(arguments));
    EXPECT_GT(peers.back().port, 0) << "the loopback world did not start";
    return peers.back();
  }
  PEER& raw(const std::string& script, const char* certificate = nullptr) {
    std::vector<std::string> arguments;
    if (certificate) arguments = tls_arguments(certificate);
    arguments.push_back("raw");
    arguments.push_back(script);
    return peer(arguments);
  }
  PEER& standard(const char* certificate = nullptr) {
    std::vector<std::string> arguments;
    if (certificate) arguments = tls_arguments(certificate);
    arguments.push_back("standard");
    return peer(arguments);
  }
  static std::string address(const char* scheme, const PEER& p, const char* path, const char* host = "localhost") {
    return std::string(scheme) + "://" + host + ":" + std::to_string(p.port) + path;
  }

  // The next frame the raw peer logged; false at the end or after timeout_ms.
  static bool next_frame(PEER& p, json::VALUE& frame, int timeout_ms = 5000) {
    json::VALUE event;
    while (peer_event(p, event, timeout_ms)) {
      if (event.get("eof").kind) return false;
      if (event.get("frame").kind == 5) {
        frame = std::move(const_cast<json::VALUE&>(event.get("frame")));
        return true;
      }
    }
    return false;
  }

  std::deque<PEER> peers;  // references stay valid as peers are added
};

// The handshake and what the world receives, byte for byte.
TEST_F(Line, RequestBytesAndMaskedClientFrames) {
  PEER& p = raw(R"([{"op":"read_request"},{"op":"answer"},{"op":"read_until_close"}])");
  net::open_line(address("ws", p, "/game?x=1").c_str());
  EXPECT_EQ(net::line_state(), 1);
  json::VALUE event;
  ASSERT_TRUE(peer_event(p, event));
  std::string request = event.text("request", "");
  std::string key_line = "Sec-WebSocket-Key: ";
  size_t key_at = request.find(key_line);
  ASSERT_NE(key_at, std::string::npos) << request;
  std::string key = request.substr(key_at + key_line.size(), 24);
  EXPECT_EQ(request, "GET /game?x=1 HTTP/1.1\r\nHost: localhost:" + std::to_string(p.port) +
                         "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key +
                         "\r\nSec-WebSocket-Version: 13\r\nUser-Agent: Yorvane\r\n\r\n");

  ASSERT_TRUE(wait_for_state(2));
  EXPECT_TRUE(net::send_line("hello", 5, true));
  const uint8_t binary[3] = {0, 1, 255};
  EXPECT_TRUE(net::send_line(binary, 3, false));
  std::string big(70000, 'z');
  EXPECT_TRUE(net::send_line(big.data(), big.size(), true));
  net::close_line();
  EXPECT_EQ(net::line_state(), 0);

  struct EXPECTED {
    int opcode;
    std::string hex;
  };
  std::string big_hex;
  for (size_t i = 0; i < big.size(); ++i) big_hex += "7a";
  const EXPECTED expected[] = {{1, "68656c6c6f"}, {2, "0001ff"}, {1, big_hex}, {8, "03e8"}};
  for (const EXPECTED& e : expected) {
    json::VALUE frame;
    ASSERT_TRUE(next_frame(p, frame)) << "opcode " << e.opcode;
    EXPECT_EQ(frame.get("opcode").number_value, e.opcode);
    EXPECT_TRUE(frame.get("masked").truthy()) << "opcode " << e.opcode;
    EXPECT_TRUE(frame.get("fin").truthy());
    EXPECT_EQ(frame.get("rsv").number_value, 0);
    EXPECT_TRUE(frame.text("hex", "") == e.hex) << "opcode " << e.opcode;
  }
}

TEST_F(Line, EchoOverWsAndWss) {
  PEER& plain = standard();
  PEER& secure = standard("localhost");
  for (std::string where : {address("ws", plain, "/echo"), address("wss", secure, "/echo")}) {
    net::open_line(where.c_str());
    ASSERT_TRUE(wait_for_state(2)) << where << ": " << net::line_error();
    LINE_MESSAGE m;
    ASSERT_TRUE(wait_for_message(m));
    EXPECT_EQ(m.kind, 1);
    EXPECT_EQ(text_of(m), "welcome");
    EXPECT_TRUE(net::send_line("hello there", 11, true));
    ASSERT_TRUE(wait_for_message(m));
    EXPECT_EQ(text_of(m), "hello there");
    std::vector<uint8_t> blob(100000);
    for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<uint8_t>(i * 13);
    EXPECT_TRUE(net::send_line(blob.data(), blob.size(), false));
    ASSERT_TRUE(wait_for_message(m));
    EXPECT_EQ(m.kind, 0);
    EXPECT_EQ(m.bytes, blob);
    EXPECT_STREQ(net::line_error(), "");
    net::close_line();
  }
}

// A message far larger than the socket's buffers leaves in pieces as the
// TLS socket, non-blocking, takes them, and comes back whole.
TEST_F(Line, LargeMessagesCrossTlsBothWays) {
  PEER& secure = standard("localhost");
  net::open_line(address("wss", secure, "/echo").c_str());
  ASSERT_TRUE(wait_for_state(2)) << net::line_error();
  LINE_MESSAGE m;
  ASSERT_TRUE(wait_for_message(m));
  EXPECT_EQ(text_of(m), "welcome");
  std::vector<uint8_t> blob(12 << 20);
  for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<uint8_t>(i * 7 + (i >> 16));
  ASSERT_TRUE(net::send_line(blob.data(), blob.size(), false));
  ASSERT_TRUE(wait_for_message(m, 60000)) << net::line_error();
  EXPECT_EQ(m.kind, 0);
  EXPECT_TRUE(m.bytes == blob) << m.bytes.size() << " bytes came back";
  EXPECT_EQ(net::line_state(), 2);
}

TEST_F(Line, SendWaitsForTheHandshake) {
  PEER& p = raw(R"([{"op":"read_request"},{"op":"sleep","seconds":0.3},{"op":"answer"},{"op":"read_frames","count":1}])");
  net::open_line(address("ws", p, "/").c_str());
  EXPECT_EQ(net::line_state(), 1);
  EXPECT_FALSE(net::send_line("early", 5, true));
  ASSERT_TRUE(wait_for_state(2));
  EXPECT_TRUE(net::send_line("late", 4, true));
  json::VALUE frame;
  ASSERT_TRUE(next_frame(p, frame));
  EXPECT_STREQ(frame.text("hex", ""), "6c617465");
}

TEST_F(Line, WorldMessagesArriveWhole) {
  PEER& p = standard();
  struct CASE {
    const char* path;
    int kind;
    size_t length;
    std::string start;
  };
  const CASE cases[] = {
      {"/fragments", 1, 11, "Hello world"},
      {"/binary/70000", 0, 70000, std::string("\x00\x01\x02", 3)},
      {"/text/1000000", 1, 1000000, "abcdefghijklmnopqrstuvwxyzabc"},
  };
  for (const CASE& c : cases) {
    net::open_line(address("ws", p, c.path).c_str());
    LINE_MESSAGE m;
    ASSERT_TRUE(wait_for_message(m)) << c.path;
    EXPECT_EQ(m.kind, c.kind) << c.path;
    ASSERT_EQ(m.bytes.size(), c.length) << c.path;
    EXPECT_EQ(text_of(m).substr(0, c.start.size()), c.start) << c.path;
    if (c.kind == 0) {
      for (size_t i = 0; i < m.bytes.size(); ++i) ASSERT_EQ(m.bytes[i], i % 251) << i;
    }
    EXPECT_EQ(net::line_state(), 2);
    if (c.kind == 0) {
      ASSERT_TRUE(wait_for_message(m));
      EXPECT_EQ(text_of(m), "done");
    }
  }
}

// Frames that come in the same write as the 101 answer, a ping between
// fragments, and a frame dribbled one byte at a time.
TEST_F(Line, ScriptedFramesAndPings) {
  PEER& p = raw(R"([{"op":"read_request"},{"op":"answer"},{"op":"frame","text":"first"},{"op":"flush"},
    {"op":"frame","fin":0,"text":"Hel"},{"op":"frame","opcode":9,"text":"ping!"},
    {"op":"frame","opcode":0,"fin":0,"text":"lo "},{"op":"frame","opcode":0,"text":"world"},{"op":"flush"},
    {"op":"frame","opcode":2,"size":300},{"op":"flush","drip":true},
    {"op":"frame","text":"masked","mask":true},{"op":"frame","opcode":9},
    {"op":"read_frames","count":2},{"op":"stall"}])");
  net::open_line(address("ws", p, "/").c_str());
  LINE_MESSAGE m;
  ASSERT_TRUE(wait_for_message(m));
  EXPECT_EQ(text_of(m), "first");
  ASSERT_TRUE(wait_for_message(m));
  EXPECT_EQ(text_of(m), "Hello world");
  ASSERT_TRUE(wait_for_message(m));
  EXPECT_EQ(m.kind, 0);
  EXPECT_EQ(m.bytes.size(), 300u);
  ASSERT_TRUE(wait_for_message(m));
  EXPECT_EQ(text_of(m), "masked");
  const char* pongs[] = {"70696e6721", ""};
  for (const char* payload : pongs) {
    json::VALUE frame;
    ASSERT_TRUE(next_frame(p, frame));
    EXPECT_EQ(frame.get("opcode").number_value, 10);
    EXPECT_TRUE(frame.get("masked").truthy());
    EXPECT_STREQ(frame.text("hex", "?"), payload);
  }
  EXPECT_EQ(net::line_state(), 2);
}

// The websockets package checks that the pong carries its ping's payload.
TEST_F(Line, PingAnsweredWithoutTraffic) {
  PEER& p = standard("localhost");
  net::open_line(address("wss", p, "/ping/xyz123").c_str());
  LINE_MESSAGE m;
  ASSERT_TRUE(wait_for_message(m)) << net::line_error();
  EXPECT_EQ(text_of(m), "pong xyz123");
}

TEST_F(Line, WorldClosesTheLine) {
  struct CASE {
    const char* close_hex;
    const char* answer_hex;
  };
  const CASE cases[] = {{"03e9676f6e65", "03e9"}, {"03", ""}, {"", ""}};
  for (const CASE& c : cases) {
    std::string script = std::string(R"([{"op":"read_request"},{"op":"answer"},{"op":"frame","text":"bye"},)") +
                         R"({"op":"frame","opcode":8,"hex":")" + c.close_hex + R"("},{"op":"read_frames","count":1}])";
    PEER& p = raw(script);
    net::open_line(address("ws", p, "/").c_str());
    ASSERT_TRUE(wait_for_state(0));
    EXPECT_STREQ(net::line_error(), "");
    json::VALUE frame;
    ASSERT_TRUE(next_frame(p, frame)) << c.close_hex;
    EXPECT_EQ(frame.get("opcode").number_value, 8);
    EXPECT_TRUE(frame.get("masked").truthy());
    EXPECT_STREQ(frame.text("hex", "?"), c.answer_hex);
    // What came before the close can still be taken.
    LINE_MESSAGE m;
    ASSERT_TRUE(net::receive_line(m));
    EXPECT_EQ(text_of(m), "bye");
    EXPECT_FALSE(net::send_line("late", 4, true));
  }
  // The websockets package sees its own close code answered.
  PEER& p = standard();
  net::open_line(address("ws", p, "/close/4001").c_str());
  LINE_MESSAGE m;
  ASSERT_TRUE(wait_for_message(m));
  EXPECT_EQ(text_of(m), "bye");
  ASSERT_TRUE(wait_for_state(0));
  EXPECT_STREQ(net::line_error(), "");
}

TEST_F(Line, ClosingSendsStatus1000OnlyWhenOpen) {
  PEER& open = raw(R"([{"op":"read_request"},{"op":"answer"},{"op":"read_until_close"}])");
  net::open_line(address("ws", open, "/").c_str());
  ASSERT_TRUE(wait_for_state(2));
  net::close_line();
  json::VALUE event;
  ASSERT_TRUE(peer_event(open, event));
  ASSERT_TRUE(peer_event(open, event));
  EXPECT_EQ(event.get("frame").get("opcode").number_value, 8);
  EXPECT_STREQ(event.get("frame").text("hex", ""), "03e8");

  PEER& opening = raw(R"([{"op":"read_request"},{"op":"sleep","seconds":0.3},{"op":"answer"},{"op":"read_until_close"}])");
  net::open_line(address("ws", opening, "/").c_str());
  ASSERT_TRUE(peer_event(opening, event));
  net::close_line();
  EXPECT_EQ(net::line_state(), 0);
  ASSERT_TRUE(peer_event(opening, event));
  EXPECT_EQ(event.get("frame").kind, 0u) << "no close frame on a line still opening";
  EXPECT_TRUE(event.get("eof").kind);
}

// A line that was closed or replaced changes nothing of the current one.
TEST_F(Line, StaleLineTouchesNothing) {
  PEER& slow = raw(R"([{"op":"read_request"},{"op":"sleep","seconds":0.3},{"op":"answer"},
    {"op":"frame","text":"from the old line"},{"op":"frame","opcode":8,"hex":"03e8"},{"op":"read_frames","count":1}])");
  PEER& echo = standard();
  net::open_line(address("ws", slow, "/").c_str());
  json::VALUE event;
  ASSERT_TRUE(peer_event(slow, event));
  net::open_line(address("ws", echo, "/echo").c_str());
  ASSERT_TRUE(wait_for_state(2));
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_EQ(net::line_state(), 2);
  LINE_MESSAGE m;
  ASSERT_TRUE(net::receive_line(m));
  EXPECT_EQ(text_of(m), "welcome");
  EXPECT_FALSE(net::receive_line(m)) << text_of(m);
  EXPECT_TRUE(net::send_line("still mine", 10, true));
  ASSERT_TRUE(wait_for_message(m));
  EXPECT_EQ(text_of(m), "still mine");
}

TEST_F(Line, QueueKeepsTheNewest4096) {
  PEER& p = standard();
  net::open_line(address("ws", p, "/many/5000").c_str());
  ASSERT_TRUE(wait_for_state(2));
  ASSERT_TRUE(wait_for_state(0, 20000));
  int taken = 0;
  LINE_MESSAGE m;
  char expected[16];
  while (net::receive_line(m)) {
    std::snprintf(expected, sizeof expected, "m%06d", 904 + taken);
    ASSERT_EQ(text_of(m).substr(0, 7), expected);
    ASSERT_EQ(m.bytes.size(), 100u);
    ++taken;
  }
  EXPECT_EQ(taken, 4096);
}

// A flood of large messages: past the queue's bytes the oldest give way as
// they do past 4096 messages, and no more of them than that.
TEST_F(Line, QueueKeepsTheNewestWithinItsBytes) {
  PEER& p = standard();
  constexpr int sent = 200;
  constexpr size_t size = 1 << 20;
  net::open_line(address("ws", p, "/large/200/1024").c_str());
  ASSERT_TRUE(wait_for_state(2));
  ASSERT_TRUE(wait_for_state(0, 60000));
  std::vector<int> kept;
  size_t bytes = 0;
  LINE_MESSAGE m;
  while (net::receive_line(m)) {
    ASSERT_EQ(m.bytes.size(), size);
    kept.push_back(std::atoi(text_of(m).substr(1, 6).c_str()));
    bytes += m.bytes.size();
  }
  EXPECT_LE(bytes, net::LINE_QUEUE_BYTES);
  EXPECT_EQ(kept.size(), net::LINE_QUEUE_BYTES / size);
  ASSERT_FALSE(kept.empty());
  for (size_t i = 0; i < kept.size(); i++) ASSERT_EQ(kept[i], sent - (int)kept.size() + (int)i) << "newest, in order";
}

// Every sentence of a failure, each from a real situation.
TEST_F(Line, FailureSentences) {
  test_certificates();
  net::set_line_handshake_limit(800);
  int refused_port;
  {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), size), 0);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
    refused_port = ntohs(a.sin_port);
    close(s);
  }
  PEER& web = standard();
  PEER& self_signed = raw("[]", "selfsigned");
  PEER& elsewhere = raw("[]", "elsewhere");
  PEER& teller = raw(R"([{"op":"read_request"},{"op":"send","text":"HTTP/1.1 200 OK\r\n"},{"op":"send","size":20000},{"op":"stall"}])");
  PEER& no_upgrade = raw(R"([{"op":"read_request"},{"op":"answer","status":"101 OK","header":"Sec-WebSocket-Accept: bm90IHRoZSByaWdodCBrZXk="}])");
  PEER& dropper = raw(R"([{"op":"read_request"},{"op":"answer"},{"op":"frame","text":"one"},{"op":"close_tcp"}])");
  PEER& reserved = raw(R"([{"op":"read_request"},{"op":"answer"},{"op":"frame","opcode":3},{"op":"stall"}])");
  PEER& lone = raw(R"([{"op":"read_request"},{"op":"answer"},{"op":"frame","opcode":0,"text":"x"},{"op":"stall"}])");
  PEER& bits = raw(R"([{"op":"read_request"},{"op":"answer"},{"op":"frame","rsv":4,"text":"x"},{"op":"stall"}])");
  PEER& oversize = raw(R"([{"op":"read_request"},{"op":"answer"},{"op":"frame","opcode":2,"len64":true,"declared":16777217},{"op":"stall"}])");
  PEER& silent = raw(R"([{"op":"stall"}])");
  PEER& silent_after_request = raw(R"([{"op":"read_request"},{"op":"stall"}])");
  PEER& secure_silent_after_request = raw(R"([{"op":"read_request"},{"op":"stall"}])", "localhost");
  PEER& half_head = raw(R"([{"op":"read_request"},{"op":"send","text":"HTTP/1.1 101 OK\r\nUpgrade: websocket\r\n"},{"op":"stall"}])");
  struct CASE {
    std::string address;
    const char* sentence;
  };
  const CASE cases[] = {
      {"http://localhost/", NOT_AN_ADDRESS},
      {"ws://:80/", NOT_AN_ADDRESS},
      {"ws://nowhere.invalid/", NOT_FOUND},
      {"ws://localhost:" + std::to_string(refused_port) + "/", NOT_REACHED},
      {address("wss", self_signed, "/"), NOT_TRUSTED},
      {address("wss", elsewhere, "/"), NOT_TRUSTED},
      {address("ws", web, "/http200"), NOT_THE_GAME},
      {address("ws", teller, "/"), NOT_THE_GAME},
      {address("ws", no_upgrade, "/"), NOT_THE_GAME},
      {address("ws", dropper, "/"), BROKE},
      {address("ws", reserved, "/"), BROKE},
      {address("ws", lone, "/"), BROKE},
      {address("ws", bits, "/"), BROKE},
      {address("ws", oversize, "/"), BROKE},
      // Worlds that take the connection and then say nothing.
      {address("ws", silent, "/"), NOT_REACHED},
      {address("wss", silent, "/"), NOT_REACHED},
      {address("ws", silent_after_request, "/"), NOT_REACHED},
      // Its session tickets make the socket readable with nothing behind them.
      {address("wss", secure_silent_after_request, "/"), NOT_REACHED},
      {address("ws", half_head, "/"), NOT_REACHED},
  };
  for (const CASE& c : cases) {
    net::open_line(c.address.c_str());
    ASSERT_TRUE(wait_for_state(3, 8000)) << c.address << " state " << net::line_state();
    EXPECT_STREQ(net::line_error(), c.sentence) << c.address;
    EXPECT_FALSE(net::send_line("x", 1, true));
  }
  // Closing keeps the sentence; the next open empties it.
  net::close_line();
  EXPECT_EQ(net::line_state(), 0);
  EXPECT_STREQ(net::line_error(), NOT_REACHED);
  net::open_line(address("ws", web, "/echo").c_str());
  EXPECT_STREQ(net::line_error(), "");
  ASSERT_TRUE(wait_for_state(2));
}

// A message joined from fragments may not outgrow the largest frame.
TEST_F(Line, JoinedMessageOverTheLimitBreaksTheLine) {
  PEER& p = raw(R"([{"op":"read_request"},{"op":"answer"},{"op":"frame","text":"small"},
    {"op":"frame","fin":0,"opcode":2,"size":16777216},{"op":"frame","fin":0,"opcode":0,"size":1},{"op":"stall"}])");
  net::open_line(address("ws", p, "/").c_str());
  ASSERT_TRUE(wait_for_state(3, 15000)) << net::line_state();
  EXPECT_STREQ(net::line_error(), BROKE);
  LINE_MESSAGE m;
  ASSERT_TRUE(net::receive_line(m));
  EXPECT_EQ(text_of(m), "small");
  EXPECT_FALSE(net::receive_line(m));
}

// The line thread writes outside the mutex: with a world that stops reading
// and the thread stuck in a write, the main thread's calls still return at once.
TEST_F(Line, MainThreadNeverWaitsOnTheSocket) {
  // The world reads nothing more until it is stopped with the test.
  PEER& p = raw(R"([{"op":"read_request"},{"op":"answer"},{"op":"sleep","seconds":20}])");
  net::open_line(address("ws", p, "/").c_str());
  ASSERT_TRUE(wait_for_state(2));
  std::string chunk(1 << 20, 'b');
  for (int i = 0; i < 24; ++i) ASSERT_TRUE(net::send_line(chunk.data(), chunk.size(), true)) << i << net::line_error();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the thread is deep in its write now
  int64_t slowest = 0;
  for (int i = 0; i < 50; ++i) {
    int64_t start = net::monotonic_ms();
    net::LINE_MESSAGE m;
    net::line_state();
    net::receive_line(m);
    EXPECT_TRUE(net::send_line("x", 1, true));
    slowest = std::max(slowest, net::monotonic_ms() - start);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_LT(slowest, 200);
  EXPECT_EQ(net::line_state(), 2);
}

// A world that completes the upgrade and then stops reading: the answers to
// its pings (or the player's own messages) fill both sides' buffers, and the
// line breaks as a lost one does once a write has waited out its limit,
// over TLS and plain alike. A ping of 16 MiB is no ping at all and breaks
// the line at its header. The limit is shortened but for one row, which
// keeps the program's own; the opening may take long, since the world makes
// tens of MB before it answers.
TEST_F(Line, AWorldThatStopsReadingBreaksTheLineWithinTheWriteLimit) {
  test_certificates();
  net::set_line_handshake_limit(60000);
  const char* stops_reading = R"([{"op":"read_request"},{"op":"answer"},{"op":"flush"},
    {"op":"sleep","seconds":600}])";
  // 200,000 pings of the largest size a control frame may have: some 25 MB
  // of pongs, more than the two sides' buffers hold.
  const char* ping_flood = R"([{"op":"read_request"},{"op":"answer"},
    {"op":"frame","opcode":9,"size":125,"repeat":200000},{"op":"flush"},{"op":"sleep","seconds":600}])";
  const char* huge_ping = R"([{"op":"read_request"},{"op":"answer"},
    {"op":"frame","opcode":9,"size":16777216},{"op":"flush"},{"op":"sleep","seconds":600}])";
  struct ROW {
    const char* what;
    const char* script;
    bool tls;
    int limit_ms;
    bool sends;  // the player sends up to 32 MiB himself
  } rows[] = {
      {"a ping of 16 MiB, wss", huge_ping, true, 2000, false},
      {"a ping of 16 MiB, ws", huge_ping, false, 2000, false},
      {"a flood of pings, wss, the program's own limit", ping_flood, true, net::WRITE_LIMIT_MS, false},
      {"a flood of pings, ws", ping_flood, false, 2000, false},
      {"the player's own messages, wss", stops_reading, true, 2000, true},
      {"the player's own messages, ws", stops_reading, false, 2000, true},
  };
  EXPECT_EQ(net::WRITE_LIMIT_MS, 15000);
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.what);
    net::set_line_write_limit(r.limit_ms);
    PEER& p = raw(r.script, r.tls ? "localhost" : nullptr);
    net::open_line(address(r.tls ? "wss" : "ws", p, "/").c_str());
    if (r.sends) {
      ASSERT_TRUE(wait_for_state(2, 60000)) << net::line_error();
      // Until the line refuses: on a slow machine it may break before all
      // of it is queued.
      std::string chunk(1 << 20, 's');
      for (int i = 0; i < 32 && net::send_line(chunk.data(), chunk.size(), true); ++i) {
      }
    }
    // The limit, with room for a busy machine; without one the line would
    // wait in its write for ever.
    EXPECT_TRUE(wait_for_state(3, 60000 + r.limit_ms + 30000)) << "state " << net::line_state();
    EXPECT_STREQ(net::line_error(), BROKE);
    net::close_line();
  }
}

TEST_F(Line, OpeningLimitsDefaultTo15And30Seconds) {
  EXPECT_EQ(net::HANDSHAKE_LIMIT_MS, 15000);
  // From the login's start to the upgrade, whatever the name stands for.
  EXPECT_EQ(net::LINE_OPEN_LIMIT_MS, 30000);
  PEER& silent = raw(R"([{"op":"stall"}])");
  net::open_line(address("ws", silent, "/").c_str());
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(net::line_state(), 1) << "a short wait is no reason to give up";
}

TEST_F(Line, FlatInterfaceEntries) {
  PEER& p = raw(R"([{"op":"read_request"},{"op":"answer"},{"op":"frame","hex":"61006263"},
    {"op":"frame","opcode":2,"hex":"ff00"},{"op":"read_frames","count":1}])");
  EXPECT_EQ(api_receive_line(), 0);
  EXPECT_EQ(api_received_length(), 0);
  EXPECT_STREQ(api_received_text(), "");
  api_open_line(address("ws", p, "/").c_str());
  for (int i = 0; i < 1000 && api_line_state() != 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(api_line_state(), 2);
  EXPECT_STREQ(api_line_error(), "");
  int kind = 0;
  for (int i = 0; i < 1000 && (kind = api_receive_line()) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(kind, 1);
  ASSERT_EQ(api_received_length(), 4);
  EXPECT_EQ(std::memcmp(api_received_text(), "a\0bc", 5), 0);
  for (int i = 0; i < 1000 && (kind = api_receive_line()) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(kind, 2);
  ASSERT_EQ(api_received_length(), 2);
  EXPECT_EQ(std::memcmp(api_received_text(), "\xff\0\0", 3), 0);
  // Nothing waiting leaves the last message where it was.
  EXPECT_EQ(api_receive_line(), 0);
  EXPECT_EQ(api_received_length(), 2);
  EXPECT_EQ(api_send_line_text(nullptr), 0);
  EXPECT_EQ(api_send_line_text("hi"), 1);
  json::VALUE frame;
  ASSERT_TRUE(next_frame(p, frame));
  EXPECT_STREQ(frame.text("hex", ""), "6869");
  EXPECT_EQ(frame.get("opcode").number_value, 1);
  api_close_line();
  EXPECT_EQ(api_line_state(), 0);
  api_open_line(nullptr);
  EXPECT_EQ(api_line_state(), 3);
  EXPECT_STREQ(api_line_error(), NOT_AN_ADDRESS);
}

}  // namespace

namespace {

// Without libssl a wss line fails with the OpenSSL sentence, for good, while
// a plain line still opens. libssl is hidden from a child of this test in a
// mount namespace of its own.
TEST(NoOpenSsl, WssFailsWhilePlainLinesWork) {
  if (getuid() != 0) GTEST_SKIP() << "hiding libssl takes a mount namespace, so root";
  PEER p = start_peer({"standard"});
  ASSERT_GT(p.port, 0);
  setenv("Y3D_TEST_PORT", std::to_string(p.port).c_str(), 1);
  int status = test::run_child_without("libssl[.]so", "NoOpenSsl.DISABLED_Child");
  stop_peer(p);
  EXPECT_EQ(status, 0);
}

TEST(NoOpenSsl, DISABLED_Child) {
  ASSERT_EQ(dlopen("libssl.so.3", RTLD_NOW), nullptr) << "libssl is not hidden";
  std::string port = std::getenv("Y3D_TEST_PORT") ? std::getenv("Y3D_TEST_PORT") : "0";
  for (int attempt = 0; attempt < 2; ++attempt) {
    net::open_line(("wss://localhost:" + port + "/echo").c_str());
    ASSERT_TRUE(wait_for_state(3));
    EXPECT_STREQ(net::line_error(), NO_OPENSSL);
  }
  net::open_line(("ws://localhost:" + port + "/echo").c_str());
  LINE_MESSAGE m;
  ASSERT_TRUE(wait_for_message(m)) << net::line_error();
  EXPECT_EQ(text_of(m), "welcome");
  net::close_line();
}

// Reaching the world has one deadline from the opening on, whatever the
// world's name stands for: twenty addresses whose connects all hang (10 s
// each), or a resolver that never answers (30 s, five times). A world behind
// twenty addresses that refuse, or twenty that hang, is still reached within
// it, and every try after a failure starts at once, leaving no more than the
// one lookup of a name behind, and no socket. The names come from a hosts
// file and a resolv.conf of a child's own, so root only; the deadline is
// shortened.
TEST(LineDeadline, ReachingTheWorldEndsByItsDeadline) {
  if (getuid() != 0) GTEST_SKIP() << "names of its own take a mount namespace, so root";
  // Refused addresses sort before this one: it shares the fewest leading
  // bits with the machine's own 127.0.0.1.
  PEER world = start_peer({"--host", "127.0.0.200", "standard"});
  ASSERT_GT(world.port, 0);
  HANGING hanging = hanging_listeners(2, 21, world.port);
  SILENT_NAME_SERVER silent = silent_name_server();
  std::string hosts = "127.0.0.1 localhost\n";
  for (int at = 2; at <= 41; at++)
    hosts += "127.0.0." + std::to_string(at) + (at <= 21 ? " hanging.test\n" : " refusing.test\n");
  hosts += "127.0.0.200 refusing.test\n";
  for (int at = 2; at <= 21; at++) hosts += "127.0.0." + std::to_string(at) + " behind.test\n";
  hosts += "127.0.0.200 behind.test\n";
  int status = -1;
  if (hanging.port == world.port && silent.fd >= 0) {
    setenv("Y3D_TEST_PORT", std::to_string(world.port).c_str(), 1);
    status = run_child_with_files(
        {{"/etc/hosts", hosts}, {"/etc/resolv.conf", "nameserver " + silent.address + "\noptions timeout:30 attempts:5\n"}},
        "LineDeadline.DISABLED_Child");
  }
  close_hanging(hanging);
  if (silent.fd >= 0) close(silent.fd);
  stop_peer(world);
  ASSERT_EQ(hanging.port, world.port) << "the hanging listeners could not be made";
  ASSERT_GE(silent.fd, 0) << "no loopback address for a silent name server";
  EXPECT_EQ(status, 0);
}

TEST(LineDeadline, DISABLED_Child) {
  const int threads_before = thread_count();
  const int files_before = open_file_count();
  const std::string port = std::getenv("Y3D_TEST_PORT") ? std::getenv("Y3D_TEST_PORT") : "0";
  {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    ASSERT_EQ(getaddrinfo("refusing.test", port.c_str(), &hints, &found), 0);
    std::vector<std::string> order;
    char text[64];
    for (addrinfo* a = found; a; a = a->ai_next)
      if (getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0) order.push_back(text);
    freeaddrinfo(found);
    ASSERT_EQ(order.size(), 21u);
    ASSERT_EQ(order.back(), "127.0.0.200") << "the world comes after every address that refuses";
  }
  constexpr int limit = 1000, slack = 2500;
  // Twenty hanging addresses before the world: at 10 s each, tried in turn,
  // it came after 200 s.
  constexpr int behind_limit = 10000;
  struct ROW {
    std::string address;
    int limit;
    net::LINE_STATE state;
    const char* sentence;
  } rows[] = {
      {"ws://hanging.test:" + port + "/", limit, 3, NOT_REACHED},
      {"wss://hanging.test:" + port + "/", limit, 3, NOT_REACHED},
      {"ws://unanswered.test:" + port + "/", limit, 3, NOT_FOUND},
      {"wss://unanswered.test:" + port + "/", limit, 3, NOT_FOUND},
      {"ws://refusing.test:" + port + "/echo", limit, 2, ""},
      {"ws://behind.test:" + port + "/echo", behind_limit, 2, ""},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.address);
    net::set_line_open_limit(r.limit);
    int64_t start = net::monotonic_ms();
    net::open_line(r.address.c_str());
    bool reached = wait_for_state(r.state, r.limit + slack);
    int64_t took = net::monotonic_ms() - start;
    EXPECT_TRUE(reached) << "state " << net::line_state() << " after " << took << " ms";
    EXPECT_STREQ(net::line_error(), r.sentence);
    if (r.state == 3) {
      EXPECT_GE(took, r.limit - 20) << "gave up before the deadline";
    }
  }
  LINE_MESSAGE m;
  ASSERT_TRUE(wait_for_message(m)) << net::line_error();
  EXPECT_EQ(text_of(m), "welcome");
  // Trying again and again while the resolver still holds the name's first
  // lookup starts no other.
  net::set_line_open_limit(300);
  for (int i = 0; i < 4; i++) {
    net::open_line(("ws://unanswered.test:" + port + "/").c_str());
    EXPECT_TRUE(wait_for_state(3, 300 + slack));
    EXPECT_STREQ(net::line_error(), NOT_FOUND);
  }
  net::close_line();
  for (int i = 0; i < 300 && thread_count() > threads_before + 1; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_LE(thread_count(), threads_before + 1) << "threads left behind";
  // That lookup may hold its question's socket; the hanging addresses hold none.
  EXPECT_LE(open_file_count(), files_before + 1) << "sockets left behind";
}

}  // namespace
