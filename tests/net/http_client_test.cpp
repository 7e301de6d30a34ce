#include "net/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <random>

#include <string>
#include <thread>
#include <vector>

#include "../peers/http_peer_process.h"
#include "../peers/maker_site.h"
#include "net/transport.h"

using namespace y3d::net;
using y3d::test::http_pattern;

namespace {

class HttpClient : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    peer = y3d::test::start_http_peer(true);
    ASSERT_GT(peer.port, 0);
    ASSERT_GT(peer.tls_port, 0);
  }
  static void TearDownTestSuite() { y3d::test::stop_http_peer(peer); }

  static std::string plain(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(peer.port) + path;
  }
  static std::string secure(const std::string& path) {
    return "https://localhost:" + std::to_string(peer.tls_port) + path;
  }
  static bool get_text(const std::string& url, std::string& text) {
    std::vector<uint8_t> body;
    std::string type;
    bool ok = http_get(url, body, type);
    text.assign(body.begin(), body.end());
    return ok;
  }
  // The whole streamed body, or false.
  static bool stream(const std::string& url, std::vector<uint8_t>& body, bool ranged = false,
                     uint64_t first = 0, uint64_t last = 0) {
    body.clear();
    return http_get_stream(url, ranged, first, last, [&](const uint8_t* data, size_t length) {
      body.insert(body.end(), data, data + length);
      return true;
    });
  }

  static y3d::test::HTTP_PEER peer;
};

y3d::test::HTTP_PEER HttpClient::peer;

// Runs call on a thread of its own and waits up to seconds for it, so that a
// read that never gives up fails the test instead of hanging it. False when
// it did not return in that time.
bool returns_within(int seconds, std::function<void()> call) {
  struct DONE {
    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false;
  };
  auto done = std::make_shared<DONE>();
  std::thread([done, call = std::move(call)] {
    call();
    std::lock_guard<std::mutex> hold(done->mutex);
    done->finished = true;
    done->changed.notify_all();
  }).detach();
  std::unique_lock<std::mutex> hold(done->mutex);
  return done->changed.wait_for(hold, std::chrono::seconds(seconds), [&] { return done->finished; });
}

}  // namespace

TEST(HttpUrl, SplitsAddresses) {
  struct CASE {
    const char* text;
    bool ok;
    bool tls;
    const char* host;
    int port;
    const char* path;
  } cases[] = {
      {"https://w.example/a/b?c=1#top", true, true, "w.example", 443, "/a/b?c=1"},
      {"http://w.example", true, false, "w.example", 80, "/"},
      {"http://w.example?q=1", true, false, "w.example", 80, "/?q=1"},
      {"http://w.example#frag", true, false, "w.example", 80, "/"},
      {"http://w.example:8080/x", true, false, "w.example", 8080, "/x"},
      {"https://[::1]:8443/x", true, true, "::1", 8443, "/x"},
      {"https://[::1]/x", true, true, "::1", 443, "/x"},
      {"http://127.0.0.1:65535", true, false, "127.0.0.1", 65535, "/"},
      {"http://w.example:0/", false, false, "", 0, ""},
      {"http://w.example:70000/", false, false, "", 0, ""},
      {"http://w.example:/", false, false, "", 0, ""},
      {"http:///path", false, false, "", 0, ""},
      {"ftp://w.example/", false, false, "", 0, ""},
      {"wss://w.example/", false, false, "", 0, ""},
      {"http://w.example/a\r\nX-Evil: 1", false, false, "", 0, ""},
  };
  for (const CASE& c : cases) {
    HTTP_URL url;
    ASSERT_EQ(split_http_url(c.text, url), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(url.tls, c.tls) << c.text;
    EXPECT_EQ(url.host, c.host) << c.text;
    EXPECT_EQ(url.port, c.port) << c.text;
    EXPECT_EQ(url.path, c.path) << c.text;
  }
}

TEST(HttpUrl, FindsHeaderValues) {
  const std::string head =
      "HTTP/1.1 200 OK\r\n"
      "content-TYPE:\t  text/plain; charset=utf-8\r\n"
      "Location : /nowhere\r\n"
      "X-Twice: first\r\n"
      "X-Twice: second\r\n"
      "Empty:\r\n";
  EXPECT_EQ(header_value(head, "Content-Type"), "text/plain; charset=utf-8");
  EXPECT_EQ(header_value(head, "x-twice"), "first");
  EXPECT_EQ(header_value(head, "Location"), "");  // a blank before the colon is another name
  EXPECT_EQ(header_value(head, "Empty"), "");
  EXPECT_EQ(header_value(head, "Missing"), "");
  EXPECT_EQ(header_value("Content-Type: a\r\n", "Content-Type"), "");  // first line is the status
}

TEST_F(HttpClient, GetsWholeBodiesPlainAndOverTls) {
  struct CASE {
    std::string path;
    size_t size;
    const char* type;
  } cases[] = {
      {"/file?size=0", 0, "application/octet-stream"},
      {"/file?size=100000&type=image/png", 100000, "image/png"},
      {"/file?size=300001&chunked=1", 300001, "application/octet-stream"},
      {"/unknown?send=60", 60, "text/plain"},
  };
  for (const CASE& c : cases) {
    for (const std::string& url : {plain(c.path), secure(c.path)}) {
      std::vector<uint8_t> body;
      std::string type;
      ASSERT_TRUE(http_get(url, body, type)) << url;
      EXPECT_EQ(body, http_pattern(c.size)) << url;
      EXPECT_EQ(type, c.type) << url;
      std::vector<uint8_t> streamed;
      ASSERT_TRUE(stream(url, streamed)) << url;
      EXPECT_EQ(streamed, http_pattern(c.size)) << url;
    }
  }
}

TEST_F(HttpClient, SendsTheRequestAsSpecified) {
  std::string text;
  ASSERT_TRUE(get_text(plain("/echo?x=1#fragment"), text));
  EXPECT_EQ(text, "GET /echo?x=1 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(peer.port) +
                      "\r\nUser-Agent: yorvane3d\r\nAccept-Encoding: identity\r\nConnection: close\r\n\r\n");
  std::vector<uint8_t> body;
  ASSERT_TRUE(stream(secure("/echo"), body, true, 5, 10));
  EXPECT_EQ(std::string(body.begin(), body.end()),
            "GET /echo HTTP/1.1\r\nHost: localhost:" + std::to_string(peer.tls_port) +
                "\r\nUser-Agent: yorvane3d\r\nAccept-Encoding: identity\r\nConnection: close\r\n"
                "Range: bytes=5-10\r\n\r\n");
}

TEST_F(HttpClient, IPv6LiteralIsBracketedInTheHostLine) {
  if (peer.port6 == 0) GTEST_SKIP() << "no IPv6 loopback here";
  std::string text;
  ASSERT_TRUE(get_text("http://[::1]:" + std::to_string(peer.port6) + "/echo", text));
  EXPECT_NE(text.find("\r\nHost: [::1]:" + std::to_string(peer.port6) + "\r\n"), std::string::npos) << text;
}

TEST_F(HttpClient, FollowsFiveRedirectsButNotSix) {
  struct CASE {
    std::string url;
    bool ok;
  } cases[] = {
      {plain("/redirect?n=5"), true},          {plain("/redirect?n=6"), false},
      {plain("/redirect?n=5&abs=1"), true},    {plain("/redirect?n=6&abs=1"), false},
      {secure("/redirect?n=5"), true},         {secure("/redirect?n=6"), false},
  };
  for (const CASE& c : cases) {
    std::string text;
    EXPECT_EQ(get_text(c.url, text), c.ok) << c.url;
    if (c.ok) {
      EXPECT_EQ(text, "arrived");
    }
    std::vector<uint8_t> body;
    EXPECT_EQ(stream(c.url, body), c.ok) << c.url;
  }
}

TEST_F(HttpClient, RefusesRedirectsThatLeaveTls) {
  std::string to_plain = plain("/redirect?n=0");
  std::string to_secure = secure("/redirect?n=0");
  struct CASE {
    std::string url;
    bool ok;
  } cases[] = {
      {secure("/status?code=302&loc=" + to_plain), false},
      {secure("/status?code=301&loc=" + to_secure), true},
      {plain("/status?code=307&loc=" + to_secure), true},
      {plain("/status?code=308&loc=" + to_plain), true},
  };
  for (const CASE& c : cases) {
    std::string text;
    EXPECT_EQ(get_text(c.url, text), c.ok) << c.url;
    std::vector<uint8_t> body;
    EXPECT_EQ(stream(c.url, body), c.ok) << c.url;
  }
}

TEST_F(HttpClient, FailsOnBadStatusesAndCutBodies) {
  const char* paths[] = {
      "/status?code=304",                      // not a redirect
      "/status?code=302",                      // redirect without Location
      "/status?code=303&loc=ftp://x/",         // Location that is no http address
      "/status?code=404",
      "/length?promise=100&send=60",           // closed before the promised length
      "/chunked?sizes=5,7,300&cut=1",          // closed before the last chunk
      "/headless?send=100",                    // no end of head
      "/nothing-listens-here",
  };
  for (const char* path : paths) {
    for (const std::string& url : {plain(path), secure(path)}) {
      std::string text;
      EXPECT_FALSE(get_text(url, text)) << url;
      std::vector<uint8_t> body;
      EXPECT_FALSE(stream(url, body)) << url;
    }
  }
  std::string text;
  EXPECT_FALSE(get_text("http://127.0.0.1:1/", text));
}

TEST_F(HttpClient, DecodesChunkedBodiesSplitOverReads) {
  // Extensions after the sizes, every piece a separate write, and a
  // Content-Length that chunking overrides.
  const std::string path = "/chunked?sizes=1,16,255,4096,3&ext=1&split=1&length=3";
  for (const std::string& url : {plain(path), secure(path)}) {
    std::vector<uint8_t> body;
    std::string type;
    ASSERT_TRUE(http_get(url, body, type)) << url;
    EXPECT_EQ(body, http_pattern(1 + 16 + 255 + 4096 + 3)) << url;
    std::vector<uint8_t> streamed;
    ASSERT_TRUE(stream(url, streamed)) << url;
    EXPECT_EQ(streamed, http_pattern(1 + 16 + 255 + 4096 + 3)) << url;
  }
}

TEST_F(HttpClient, RangedStreamsNeedA206) {
  for (const std::string& base : {plain("/file?size=200000"), secure("/file?size=200000")}) {
    std::vector<uint8_t> body;
    ASSERT_TRUE(stream(base, body, true, 70000, 140000)) << base;
    EXPECT_EQ(body, http_pattern(70001, 70000));
    EXPECT_FALSE(stream(base + "&norange=1", body, true, 0, 99)) << base;
    // Without a range a 206 would be wrong, and a 200 is right.
    ASSERT_TRUE(stream(base + "&norange=1", body)) << base;
    EXPECT_EQ(body.size(), 200000u);
  }
}

TEST_F(HttpClient, StreamStopsWhenThePieceSaysSo) {
  size_t pieces = 0;
  EXPECT_FALSE(http_get_stream(plain("/file?size=500000"), false, 0, 0, [&](const uint8_t*, size_t) {
    ++pieces;
    return false;
  }));
  EXPECT_EQ(pieces, 1u);
}

// Answers that break the rules anywhere (flipped, cut or inserted bytes in
// heads, sizes and chunk lines) end in true or false, never in a crash or a
// read out of bounds.
TEST_F(HttpClient, SurvivesMangledAnswers) {
  const std::string bases[] = {
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=y\r\nhello\r\n10\r\n0123456789abcdef\r\n0\r\n\r\n",
      "HTTP/1.1 200 OK\r\nContent-Length: 11\r\nContent-Type: text/plain\r\n\r\nhello world",
      "HTTP/1.1 206 Partial\r\nContent-Length: 4\r\n\r\nabcd",
      "HTTP/1.1 302 Found\r\nLocation: /raw?hex=485454502f312e3120323030204f4b0d0a0d0a6f6b\r\n\r\n",
  };
  const char digits[] = "0123456789abcdef";
  std::mt19937 random(1234);
  for (int round = 0; round < 120; ++round) {
    std::string answer = bases[round % 4];
    int changes = 1 + static_cast<int>(random() % 4);
    for (int c = 0; c < changes && !answer.empty(); ++c) {
      size_t at = random() % answer.size();
      switch (random() % 4) {
        case 0: answer[at] = static_cast<char>(random() % 256); break;
        case 1: answer.erase(at, 1 + random() % 8); break;
        case 2: answer.insert(at, 1, "\r\n0fF:; "[random() % 9]); break;
        default: answer.resize(at); break;
      }
    }
    std::string hex;
    for (unsigned char ch : answer) hex += {digits[ch >> 4], digits[ch & 15]};
    std::string url = (round % 2 ? secure("/raw?hex=") : plain("/raw?hex=")) + hex;
    std::string text;
    bool got = get_text(url, text);
    if (got) {
      EXPECT_LE(text.size(), answer.size()) << answer;
    }
    std::vector<uint8_t> body;
    bool streamed = stream(url, body, round % 3 == 0, 0, 3);
    if (streamed) {
      EXPECT_LE(body.size(), answer.size()) << answer;
    }
  }
  // The unmangled answers still work through the same path.
  std::string hex;
  for (unsigned char ch : bases[0]) hex += {digits[ch >> 4], digits[ch & 15]};
  std::string text;
  ASSERT_TRUE(get_text(plain("/raw?hex=") + hex, text));
  EXPECT_EQ(text, "hello0123456789abcdef");
}

// http_get holds at most 256 MiB of head and body: a longer body is refused,
// not handed out cut at the cap.
TEST_F(HttpClient, BodyBeyondTheCapFails) {
  std::vector<uint8_t> body;
  std::string type;
  EXPECT_FALSE(http_get(plain("/length?promise=268435456&send=10"), body, type));  // refused before it arrives
  EXPECT_FALSE(http_get(plain("/endless?mib=257"), body, type));
}

// A body of unknown length that stops arriving for the read time-out (15 s)
// is not known to be whole: both entry points fail rather than hand out a
// truncated file.
TEST_F(HttpClient, StalledBodyOfUnknownLengthFails) {
  bool got = true, streamed = true;
  std::vector<uint8_t> body;
  std::thread other([&] {
    std::vector<uint8_t> pieces;
    streamed = stream(secure("/unknown?send=60&stall=17"), pieces);
  });
  std::string type;
  got = http_get(plain("/unknown?send=60&stall=17"), body, type);
  other.join();
  EXPECT_FALSE(got);
  EXPECT_FALSE(streamed);
}

// A server that takes the request and then says nothing: every request gives
// up after the read limit (15 s), over TLS as over plain TCP, where its
// session tickets make the socket readable with nothing behind them.
TEST_F(HttpClient, SilentServersEndRequestsWithinTheReadLimit) {
  struct CASE {
    std::string url;
    bool streamed;
    std::shared_ptr<bool> ok = std::make_shared<bool>(true);
    std::shared_ptr<int64_t> took = std::make_shared<int64_t>(0);
  };
  std::vector<CASE> cases;
  for (const std::string& url : {plain("/silent"), secure("/silent")})
    for (bool streamed : {false, true}) cases.push_back({url, streamed});
  // Side by side, so the whole takes one read limit.
  ASSERT_TRUE(returns_within(120, [&cases] {
    std::vector<std::thread> each;
    for (CASE& c : cases)
      each.emplace_back([&c] {
        auto start = std::chrono::steady_clock::now();
        std::vector<uint8_t> body;
        std::string type;
        *c.ok = c.streamed ? http_get_stream(c.url, false, 0, 0, [](const uint8_t*, size_t) { return true; })
                           : http_get(c.url, body, type);
        *c.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                      .count();
      });
    for (std::thread& t : each) t.join();
  })) << "a request waited on past its read limit";
  for (const CASE& c : cases) {
    EXPECT_FALSE(*c.ok) << c.url << (c.streamed ? " streamed" : "");
    EXPECT_GE(*c.took, 14000) << c.url << (c.streamed ? " streamed" : "") << ": a silence shorter than the limit";
  }
}

// A server that never stalls a read but trickles: its status line, then a
// byte of header every second, or a body at 20 bytes a second. The per-read
// limit never ends such a request; the times of its kind do, as a silence
// would: a head within 15 s for every kind, the whole within its kind's
// time, which grows for a body that keeps a sound pace. Each case runs on a
// thread of its own, side by side, so the whole takes one head's time.
TEST_F(HttpClient, TricklingServersEndRequestsWithinTheirKindsTimes) {
  static const HTTP_TIMES short_whole = {15000, 2000, 0};
  static const HTTP_TIMES paced = {15000, 1000, 2000};  // a MiB buys two seconds more
  struct CASE {
    std::string url;
    bool streamed;
    const HTTP_TIMES* times;
    bool ok;
    int64_t at_least_ms;
    bool got = false;
    int64_t took = 0;
  };
  // Shared with the requests' threads, which a failing run leaves behind.
  auto cases = std::make_shared<std::vector<CASE>>();
  for (const std::string& url : {plain("/trickle_head?every=1"), secure("/trickle_head?every=1")})
    for (const HTTP_TIMES* kind : {&HTTP_TEXT_TIMES, &HTTP_FILE_TIMES})
      for (bool streamed : {false, true}) cases->push_back({url, streamed, kind, false, 14000});
  for (const std::string& url :
       {plain("/trickle?promise=1000000&every=0.05"), secure("/trickle?promise=1000000&every=0.05")})
    for (const HTTP_TIMES* kind : {&short_whole, &paced})
      for (bool streamed : {false, true}) cases->push_back({url, streamed, kind, false, 900});
  // Eight MiB at the loopback's pace arrive within the time they earn.
  for (bool streamed : {false, true}) cases->push_back({secure("/file?size=8388608"), streamed, &paced, true, 0});
  EXPECT_EQ(HTTP_TEXT_TIMES.head_ms, 15000);
  EXPECT_EQ(HTTP_FILE_TIMES.head_ms, 15000);
  ASSERT_TRUE(returns_within(120, [cases] {
    std::vector<std::thread> each;
    for (CASE& c : *cases)
      each.emplace_back([&c] {
        int64_t start = monotonic_ms();
        std::vector<uint8_t> body;
        std::string type;
        c.got = c.streamed ? http_get_stream(
                                 c.url, false, 0, 0, [](const uint8_t*, size_t) { return true; }, *c.times)
                           : http_get(c.url, body, type, HTTP_GET_LIMIT, *c.times);
        c.took = monotonic_ms() - start;
      });
    for (std::thread& t : each) t.join();
  })) << "a trickle held a request past its kind's times";
  for (const CASE& c : *cases) {
    SCOPED_TRACE(c.url + (c.streamed ? " streamed" : "") + " head " + std::to_string(c.times->head_ms) + " whole " +
                 std::to_string(c.times->whole_ms));
    EXPECT_EQ(c.got, c.ok);
    EXPECT_GE(c.took, c.at_least_ms) << "it ended before its time";
  }
  EXPECT_EQ(http_bytes_in_flight(), 0u);
}

// A site slow at every step: the TLS handshake of each connection starts
// late, each head comes slowly, each path redirects five times and its body
// trickles. No step alone passes a time, but the request's clock runs from
// the call across every connection, so the request ends by its head's time
// instead of after six slow heads; a site that is slow but keeps within the
// times still answers, and a body ends by the whole's time however quick
// the head was. The delays and the texts' times are scaled to a fifth; each
// case has a site of its own, as the handshake comes before any path, and
// the cases and both entry points run side by side.
TEST(HttpSlowSite, OneClockCoversConnectionsHandshakesRedirectsAndBody) {
  static const HTTP_TIMES fifth = {HTTP_TEXT_TIMES.head_ms / 5, HTTP_TEXT_TIMES.whole_ms / 5, 0};
  const std::string text = "[{\"title\":\"Spring fair\",\"items\":[\"Stalls in the square\"]}]";
  const int64_t late = 2000;  // a busy machine's share
  struct CASE {
    const char* what;
    const char* rules;
    bool ok;
    int64_t at_least_ms, at_most_ms;
  } cases[] = {
      {"late at every step", R"({"*":{"handshake_after":2.4,"head_over":2.4,"redirects":5,"body_over":5.2}})", false,
       fifth.head_ms - 100, fifth.head_ms + late},
      {"slow within its times", R"({"*":{"handshake_after":0.2,"head_over":0.2,"redirects":2,"body_over":1}})", true,
       1000, fifth.whole_ms + late},
      {"a body past the whole's time", R"({"*":{"handshake_after":0.2,"head_over":0.2,"redirects":2,"body_over":10}})",
       false, fifth.whole_ms - 100, fifth.whole_ms + late},
  };
  // Each case's site and what its two requests, plain and streamed, got.
  struct RUN {
    y3d::test::MAKER_SITE site;
    bool got[2] = {false, false};
    std::string body[2];
    int64_t took[2] = {0, 0};
  };
  // Shared with the requests' threads, which a failing run leaves behind.
  auto runs = std::make_shared<std::vector<RUN>>(std::size(cases));
  for (size_t i = 0; i < std::size(cases); i++) {
    RUN& r = (*runs)[i];
    r.site = y3d::test::start_maker_site();
    ASSERT_GT(r.site.port, 0) << "the site did not start";
    y3d::test::write_whole(r.site.root() + "/notes", text);
    y3d::test::set_site_rules(r.site, cases[i].rules);
  }
  ASSERT_TRUE(returns_within(120, [runs] {
    std::vector<std::thread> each;
    for (RUN& r : *runs)
      for (int streamed : {0, 1})
        each.emplace_back([&r, streamed] {
          int64_t start = monotonic_ms();
          std::string url = r.site.base() + "notes";
          if (streamed) {
            r.got[1] = http_get_stream(
                url, false, 0, 0,
                [&r](const uint8_t* data, size_t length) {
                  r.body[1].append(reinterpret_cast<const char*>(data), length);
                  return true;
                },
                fifth);
          } else {
            std::vector<uint8_t> body;
            std::string type;
            r.got[0] = http_get(url, body, type, HTTP_GET_LIMIT, fifth);
            r.body[0].assign(body.begin(), body.end());
          }
          r.took[streamed] = monotonic_ms() - start;
        });
    for (std::thread& t : each) t.join();
  })) << "a slow site held a request for minutes";
  for (size_t i = 0; i < std::size(cases); i++) {
    const CASE& c = cases[i];
    RUN& r = (*runs)[i];
    for (int streamed : {0, 1}) {
      SCOPED_TRACE(std::string(c.what) + (streamed ? ", streamed" : ""));
      EXPECT_EQ(r.got[streamed], c.ok);
      if (c.ok) {
        EXPECT_EQ(r.body[streamed], text);
      }
      EXPECT_GE(r.took[streamed], c.at_least_ms) << "it gave up early";
      EXPECT_LE(r.took[streamed], c.at_most_ms) << "it ran past the request's time";
    }
    y3d::test::stop_maker_site(r.site);
  }
}

// A head is a few KiB: one longer than 64 KiB, or one that never ends, is
// no answer; a caller's smaller bound holds for the head too.
TEST_F(HttpClient, HeadsAreBounded) {
  struct CASE {
    const char* path;
    uint64_t limit;
    bool ok;
  } cases[] = {
      {"/headlines?kib=60&end=1", HTTP_GET_LIMIT, true},
      {"/headlines?kib=64&end=1", HTTP_GET_LIMIT, false},
      {"/headlines?kib=1", HTTP_GET_LIMIT, false},  // lines until the client leaves
      {"/headlines?kib=8&end=1", 16384, true},
      {"/headlines?kib=8&end=1", 4096, false},
  };
  for (const CASE& c : cases) {
    for (const std::string& url : {plain(c.path), secure(c.path)}) {
      SCOPED_TRACE(url + " within " + std::to_string(c.limit));
      std::vector<uint8_t> body;
      std::string type;
      ASSERT_TRUE(returns_within(60, [&] { EXPECT_EQ(http_get(url, body, type, c.limit), c.ok); }));
      if (c.ok) {
        EXPECT_EQ(std::string(body.begin(), body.end()), "ok");
      }
      if (c.limit == HTTP_GET_LIMIT) {
        std::vector<uint8_t> streamed;
        ASSERT_TRUE(returns_within(60, [&] { EXPECT_EQ(stream(url, streamed), c.ok); }));
      }
    }
  }
  EXPECT_EQ(http_bytes_in_flight(), 0u);
}

// A caller that knows its kind of answer needs little bounds the body, however
// it is framed; what fits still arrives whole.
TEST_F(HttpClient, BodiesAreBoundedByTheCallersLimit) {
  const uint64_t limit = 1048576;
  struct CASE {
    const char* path;
    bool ok;
  } cases[] = {
      {"/file?size=1000000", true},
      {"/file?size=1048576", false},             // with its head past the limit
      {"/trickle?promise=1048577", false},        // refused before it arrives, not waited for
      {"/endless?mib=64", false},                 // no length, running on
      {"/file?size=2000000&chunked=1", false},
  };
  for (const CASE& c : cases) {
    for (const std::string& url : {plain(c.path), secure(c.path)}) {
      SCOPED_TRACE(url);
      std::vector<uint8_t> body;
      std::string type;
      ASSERT_TRUE(returns_within(60, [&] { EXPECT_EQ(http_get(url, body, type, limit), c.ok); }));
      if (c.ok) {
        EXPECT_EQ(body, http_pattern(1000000));
      }
      EXPECT_EQ(http_bytes_in_flight(), 0u) << "an ended fetch holds nothing";
    }
  }
}
