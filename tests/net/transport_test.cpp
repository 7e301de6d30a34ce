// The transport over a real loopback TCP listener of the test's own.
#include "net/transport.h"

#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "../peers/http_peer_process.h"
#include "../support/own_names.h"
#include "peer.h"

using namespace y3d::net;

namespace {

struct LISTENER {
  int fd = -1;
  int port = 0;
};

LISTENER listen_loopback(int backlog = 4) {
  LISTENER l;
  l.fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  if (bind(l.fd, reinterpret_cast<sockaddr*>(&a), size) != 0 || listen(l.fd, backlog) != 0) return l;
  getsockname(l.fd, reinterpret_cast<sockaddr*>(&a), &size);
  l.port = ntohs(a.sin_port);
  return l;
}

int64_t elapsed_ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

class Transport : public ::testing::Test {
 protected:
  void SetUp() override {
    listener = listen_loopback();
    ASSERT_GT(listener.port, 0);
    std::string error;
    t = open_transport("localhost", listener.port, false, error);
    ASSERT_NE(t, nullptr) << error;
    server = accept(listener.fd, nullptr, nullptr);
    ASSERT_GE(server, 0);
  }
  void TearDown() override {
    close_transport(t);
    if (server >= 0) close(server);
    close(listener.fd);
  }
  LISTENER listener;
  TRANSPORT* t = nullptr;
  int server = -1;
};

TEST_F(Transport, WakeInterruptsOneWait) {
  char buffer[16];
  wake_transport(t);
  wake_transport(t);  // any number of wakes count as one
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(transport_read(t, buffer, sizeof buffer, 5000), 0);
  EXPECT_LT(elapsed_ms(start), 1000);
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(transport_read(t, buffer, sizeof buffer, 300), 0);
  EXPECT_GE(elapsed_ms(start), 250) << "the counter was reset, so this read waits";
}

TEST_F(Transport, ReadsInPiecesAndSeesTheEnd) {
  char small[4];
  EXPECT_EQ(transport_read(t, small, 0, 10), -1);
  EXPECT_EQ(transport_read(nullptr, small, sizeof small, 10), -1);
  std::vector<char> sent(200000, 'q');
  std::vector<char> big(300000);
  ASSERT_EQ(write(server, sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
  size_t got = 0;
  while (got < sent.size()) {
    long n = transport_read(t, big.data(), big.size(), 2000);
    ASSERT_GT(n, 0);
    EXPECT_LE(n, 65536);
    got += static_cast<size_t>(n);
  }
  EXPECT_EQ(got, sent.size());
  close(server);
  server = -1;
  EXPECT_EQ(transport_read(t, big.data(), big.size(), 2000), -1);
}

TEST_F(Transport, WritesAllAndFailsOnAResetPeer) {
  std::vector<char> data(300000, 'w');
  EXPECT_TRUE(transport_write(t, data.data(), 0));
  EXPECT_FALSE(transport_write(nullptr, data.data(), 1));
  std::thread reader([this] {
    std::vector<char> in(65536);
    size_t total = 0;
    while (total < 300000) {
      ssize_t n = read(server, in.data(), in.size());
      if (n <= 0) break;
      total += static_cast<size_t>(n);
    }
    EXPECT_EQ(total, 300000u);
  });
  EXPECT_TRUE(transport_write(t, data.data(), data.size()));
  reader.join();
  // A reset (linger 0) makes writes fail; the process lives on.
  linger hard{1, 0};
  setsockopt(server, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  close(server);
  server = -1;
  bool failed = false;
  for (int i = 0; i < 50 && !failed; ++i) failed = !transport_write(t, data.data(), 1000);
  EXPECT_TRUE(failed);
}

// A peer that takes the connection and then never reads: a write of more
// than the two sides' buffers hold gives up at the transport's write limit,
// over plain TCP and over TLS. The write runs on a thread of its own so that
// one that never returns fails the test instead of hanging it.
TEST(TransportWrite, APeerThatStopsReadingEndsTheWriteAtItsLimit) {
  for (bool tls : {false, true}) {
    SCOPED_TRACE(tls ? "TLS" : "plain");
    std::vector<std::string> arguments;
    if (tls) arguments = y3d::test::tls_arguments("localhost");
    arguments.insert(arguments.end(), {"raw", R"([{"op":"sleep","seconds":600}])"});
    y3d::test::PEER peer = y3d::test::start_peer(arguments);
    ASSERT_GT(peer.port, 0);
    std::string error;
    TRANSPORT* t = open_transport("localhost", peer.port, tls, error);
    ASSERT_NE(t, nullptr) << error;
    EXPECT_EQ(t->write_limit_ms, WRITE_LIMIT_MS);
    t->write_limit_ms = 1000;
    struct OUTCOME {
      std::mutex mutex;
      std::condition_variable done;
      bool finished = false, written = true;
      int64_t took_ms = 0;
    };
    auto outcome = std::make_shared<OUTCOME>();
    std::thread([t, outcome] {
      std::vector<char> data(64u << 20, 'w');
      int64_t start = monotonic_ms();
      bool written = transport_write(t, data.data(), data.size());
      std::lock_guard<std::mutex> hold(outcome->mutex);
      outcome->written = written;
      outcome->took_ms = monotonic_ms() - start;
      outcome->finished = true;
      outcome->done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> hold(outcome->mutex);
    ASSERT_TRUE(outcome->done.wait_for(hold, std::chrono::seconds(60), [&] { return outcome->finished; }))
        << "the write waited on past its limit";
    EXPECT_FALSE(outcome->written);
    EXPECT_GE(outcome->took_ms, 900) << "it waited for the peer first";
    close_transport(t);
    y3d::test::stop_peer(peer);
  }
}

TEST(TransportOpen, RefusedAndUnknown) {
  LISTENER l = listen_loopback();
  int port = l.port;
  close(l.fd);
  std::string error;
  EXPECT_EQ(open_transport("localhost", port, false, error), nullptr);
  EXPECT_EQ(error, "The world could not be reached.");
  EXPECT_EQ(open_transport("nowhere.invalid", 80, false, error), nullptr);
  EXPECT_EQ(error, "The world's address could not be found. Is this computer on the internet?");
}

// A server that takes the connection and never answers the TLS greeting.
TEST(TransportOpen, SilentTlsServerRunsOutOfTime) {
  LISTENER l = listen_loopback();
  std::string error;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(open_transport("localhost", l.port, true, error, 500), nullptr);
  EXPECT_EQ(error, "The world could not be reached.");
  EXPECT_GE(elapsed_ms(start), 450);
  EXPECT_LT(elapsed_ms(start), 5000);
  close(l.fd);
}

// A caller's deadline ends the opening wherever it waits: in the TCP
// connect to a listener whose queue is full, which answers no greeting,
// and in a TLS handshake that a server never answers, both long before
// their own limits (10 s a connect, the handshake's 15 s).
TEST(TransportOpen, ADeadlineEndsTheConnectAndTheHandshake) {
  y3d::test::HANGING full = y3d::test::hanging_listeners(1, 1);
  LISTENER silent = listen_loopback();
  ASSERT_GT(full.port, 0);
  struct CASE {
    const char* what;
    int port;
    bool tls;
  } cases[] = {{"a connect to a full queue", full.port, false}, {"a silent TLS server", silent.port, true}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(open_transport("127.0.0.1", c.port, c.tls, error, HANDSHAKE_LIMIT_MS, monotonic_ms() + 500), nullptr);
    EXPECT_EQ(error, "The world could not be reached.");
    EXPECT_GE(elapsed_ms(start), 450);
    EXPECT_LT(elapsed_ms(start), 5000);
  }
  y3d::test::close_hanging(full);
  close(silent.fd);
}

// A TLS server that finishes the handshake and then says nothing: its
// session tickets make the socket readable with no data behind them, and
// every read must still come back within its time-out. The reads run on a
// thread of their own so that a read that never returns fails the test
// instead of hanging it.
TEST(TransportOpen, SilentTlsServerLetsEveryReadGiveUp) {
  y3d::test::HTTP_PEER peer = y3d::test::start_http_peer(true);
  ASSERT_GT(peer.tls_port, 0);
  struct OUTCOME {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::vector<long> results;
  };
  auto outcome = std::make_shared<OUTCOME>();
  std::string error;
  // The peer waits for a request that never comes.
  TRANSPORT* t = open_transport("localhost", peer.tls_port, true, error);
  ASSERT_NE(t, nullptr) << error;
  std::thread([t, outcome] {
    char buffer[256];
    std::vector<long> results;
    for (int i = 0; i < 4; ++i) results.push_back(transport_read(t, buffer, sizeof buffer, 250));
    std::lock_guard<std::mutex> hold(outcome->mutex);
    outcome->results = results;
    outcome->finished = true;
    outcome->done.notify_all();
  }).detach();
  std::unique_lock<std::mutex> hold(outcome->mutex);
  ASSERT_TRUE(outcome->done.wait_for(hold, std::chrono::seconds(60), [&] { return outcome->finished; }))
      << "a read waited on past its time-out";
  EXPECT_EQ(outcome->results, (std::vector<long>{0, 0, 0, 0}));
  // The line still works both ways once the peer has something to say.
  const char request[] = "GET /echo HTTP/1.1\r\nHost: x\r\n\r\n";
  EXPECT_TRUE(transport_write(t, request, sizeof request - 1));
  std::string answer;
  char buffer[4096];
  for (int i = 0; i < 100; ++i) {
    long n = transport_read(t, buffer, sizeof buffer, 5000);
    if (n < 0) break;  // the peer closes after its answer
    answer.append(buffer, static_cast<size_t>(n));
  }
  EXPECT_EQ(answer.rfind("HTTP/1.1 200 X\r\n", 0), 0u) << answer;
  EXPECT_NE(answer.find("\r\n\r\nGET /echo HTTP/1.1\r\n"), std::string::npos) << answer;
  close_transport(t);
  y3d::test::stop_http_peer(peer);
}

}  // namespace

namespace {

// A name with two addresses, the first of which refuses: the second is
// tried. The name is given its two addresses by a hosts file of a child's
// own mount namespace, so root only.
TEST(TransportOpen, NextAddressAfterARefusal) {
  if (getuid() != 0) GTEST_SKIP() << "a hosts file of its own takes a mount namespace, so root";
  LISTENER l = listen_loopback();
  ASSERT_GT(l.port, 0);
  setenv("Y3D_TEST_PORT", std::to_string(l.port).c_str(), 1);
  EXPECT_EQ(y3d::test::run_child_with_files(
                {{"/etc/hosts", "127.0.0.1 localhost\n::1 twoplaces.test\n127.0.0.1 twoplaces.test\n"}},
                "TransportOpen.DISABLED_TwoPlacesChild"),
            0);
  int server = accept(l.fd, nullptr, nullptr);
  ASSERT_GE(server, 0);
  char got[3] = {};
  EXPECT_EQ(read(server, got, 2), 2);
  EXPECT_STREQ(got, "ok");
  close(server);
  close(l.fd);
}

TEST(TransportOpen, DISABLED_TwoPlacesChild) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  ASSERT_EQ(getaddrinfo("twoplaces.test", "1", &hints, &found), 0);
  ASSERT_NE(found->ai_next, nullptr) << "two addresses";
  int first_family = found->ai_family;
  freeaddrinfo(found);
  if (first_family != AF_INET6) GTEST_SKIP() << "this machine's resolver puts IPv4 first";
  std::string error;
  TRANSPORT* t = open_transport("twoplaces.test", std::atoi(std::getenv("Y3D_TEST_PORT")), false, error);
  ASSERT_NE(t, nullptr) << error;
  EXPECT_TRUE(transport_write(t, "ok", 2));
  close_transport(t);
}

}  // namespace

namespace {

// A name server that takes every question and answers none, given to a
// child's own mount namespace by its resolv.conf: a lookup there waits the
// resolver's whole time, and a deadline must end the opening at its time all
// the same. The lookups its callers leave behind hold one thread a name,
// however often it is asked for, and no more than the most for many names.
// Root only, as above.
TEST(TransportOpen, ADeadlineEndsANameLookupThatHangs) {
  if (getuid() != 0) GTEST_SKIP() << "a resolv.conf of its own takes a mount namespace, so root";
  y3d::test::SILENT_NAME_SERVER silent = y3d::test::silent_name_server();
  ASSERT_GE(silent.fd, 0) << "port 53 of 127.0.0.77 to 99 is taken";
  int status = y3d::test::run_child_with_files(
      {{"/etc/resolv.conf", "nameserver " + silent.address + "\noptions timeout:30 attempts:1\n"}},
      "TransportOpen.DISABLED_SilentResolverChild");
  close(silent.fd);
  EXPECT_EQ(status, 0);
}

TEST(TransportOpen, DISABLED_SilentResolverChild) {
  const int threads_before = y3d::test::thread_count();
  struct CASE {
    const char* what;
    bool tls;
  } cases[] = {{"a plain line", false}, {"a TLS line", true}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(open_transport("unanswered.test", 443, c.tls, error, HANDSHAKE_LIMIT_MS, monotonic_ms() + 500), nullptr);
    EXPECT_EQ(error, "The world's address could not be found. Is this computer on the internet?");
    EXPECT_GE(elapsed_ms(start), 450);
    EXPECT_LT(elapsed_ms(start), 3000) << "the lookup held the opening past its deadline";
  }
  // Asked again and again, and then for many names, each caller leaving as
  // soon as its deadline is up.
  struct TRIES {
    const char* what;
    bool many_names;
    size_t most_left_behind;
  } tries[] = {{"the same name", false, 1}, {"many names", true, NAME_LOOKUPS_MOST}};
  for (const TRIES& t : tries) {
    SCOPED_TRACE(t.what);
    for (int i = 0; i < 12; i++) {
      std::string name = t.many_names ? "unanswered" + std::to_string(i) + ".test" : "unanswered.test";
      std::string error;
      EXPECT_EQ(open_transport(name.c_str(), 443, false, error, HANDSHAKE_LIMIT_MS, monotonic_ms() + 100), nullptr);
      EXPECT_EQ(error, "The world's address could not be found. Is this computer on the internet?");
    }
    EXPECT_LE(y3d::test::thread_count(), threads_before + static_cast<int>(t.most_left_behind));
  }
}

}  // namespace
