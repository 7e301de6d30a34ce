#include "net/fetch_jobs.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../peers/http_peer_process.h"

using namespace y3d::net;
using y3d::test::http_pattern;

namespace {

class FetchJobs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    peer = y3d::test::start_http_peer(true);
    ASSERT_GT(peer.port, 0);
  }
  static void TearDownTestSuite() { y3d::test::stop_http_peer(peer); }

  static std::string plain(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(peer.port) + path;
  }
  static std::string secure(const std::string& path) {
    return "https://localhost:" + std::to_string(peer.tls_port) + path;
  }
  // Polls once a millisecond, as a frame would, until the job has ended.
  static int32_t wait_until_ended(int32_t id, int timeout_ms = 10000) {
    int32_t state = fetch_job_state(id);
    for (int waited = 0; state == FETCH_PENDING && waited < timeout_ms; ++waited) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      state = fetch_job_state(id);
    }
    return state;
  }

  static y3d::test::HTTP_PEER peer;
};

y3d::test::HTTP_PEER FetchJobs::peer;

}  // namespace

// Run in a fresh copy of the test program, so no earlier job took id 1.
TEST(FetchJobIds, FirstIdIsOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(start_fetch_job("not an address") == 1 ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST_F(FetchJobs, PendingThenDoneThenTaken) {
  // The peer holds the body of unknown length open for a second.
  int32_t id = start_fetch_job(plain("/unknown?send=10&stall=1"));
  EXPECT_EQ(fetch_job_state(id), FETCH_PENDING);
  std::vector<uint8_t> bytes = {42};
  EXPECT_FALSE(take_fetch_job(id, bytes));
  EXPECT_EQ(bytes, std::vector<uint8_t>{42});
  EXPECT_EQ(fetch_job_state(id), FETCH_PENDING);

  ASSERT_EQ(wait_until_ended(id), FETCH_DONE);
  EXPECT_TRUE(take_fetch_job(id, bytes));
  EXPECT_EQ(bytes, http_pattern(10));
  EXPECT_EQ(fetch_job_state(id), 0);
  EXPECT_FALSE(take_fetch_job(id, bytes));
}

TEST_F(FetchJobs, FailedJobsAnswerFalseAndThenZero) {
  for (const std::string& url : {plain("/status?code=404"), secure("/length?promise=100&send=60"),
                                 std::string("ftp://127.0.0.1/")}) {
    int32_t id = start_fetch_job(url);
    ASSERT_EQ(wait_until_ended(id), FETCH_FAILED) << url;
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(take_fetch_job(id, bytes)) << url;
    EXPECT_EQ(fetch_job_state(id), 0) << url;
  }
}

TEST_F(FetchJobs, UnknownIdsAnswerZeroAndIdsKeepGrowing) {
  int32_t a = start_fetch_job(plain("/file?size=5"));
  for (int32_t id : {0, -1, a + 1, a + 1000000})
    EXPECT_EQ(fetch_job_state(id), 0) << id;
  std::vector<uint8_t> bytes = {1, 2};
  EXPECT_FALSE(take_fetch_job(a + 1, bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2}));
  ASSERT_EQ(wait_until_ended(a), FETCH_DONE);
  ASSERT_TRUE(take_fetch_job(a, bytes));
  int32_t b = start_fetch_job(plain("/file?size=5"));
  EXPECT_EQ(b, a + 1);
  ASSERT_EQ(wait_until_ended(b), FETCH_DONE);
  EXPECT_TRUE(take_fetch_job(b, bytes));
}

TEST_F(FetchJobs, ManyJobsAtOnceEachGetTheirOwnBody) {
  std::vector<int32_t> ids;
  for (size_t i = 0; i < 24; ++i)
    ids.push_back(start_fetch_job((i % 2 ? secure("/file?size=") : plain("/file?size=")) + std::to_string(1000 * i + 1)));
  for (size_t i = 0; i < ids.size(); ++i) {
    ASSERT_EQ(wait_until_ended(ids[i]), FETCH_DONE) << i;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(take_fetch_job(ids[i], bytes));
    EXPECT_EQ(bytes, http_pattern(1000 * i + 1)) << i;
  }
}

// Jobs nobody takes do not pile up: past the bound the oldest finished job
// goes, while a job still running is kept whatever its age.
TEST_F(FetchJobs, UntakenFinishedJobsAreBounded) {
  int32_t slow = start_fetch_job(plain("/unknown?send=3&stall=4"));
  std::vector<int32_t> ids;
  for (size_t i = 0; i < FETCH_JOBS_KEPT + 5; ++i) {
    ids.push_back(start_fetch_job("not an address"));
    ASSERT_EQ(wait_until_ended(ids.back()), FETCH_FAILED);
  }
  for (size_t i = 0; i < ids.size(); ++i)
    EXPECT_EQ(fetch_job_state(ids[i]), i < 5 ? 0 : FETCH_FAILED) << i;
  EXPECT_EQ(fetch_job_state(slow), FETCH_PENDING);
  // When the slow job ends it is the newest finished one; the oldest failed
  // job makes room.
  ASSERT_EQ(wait_until_ended(slow), FETCH_DONE);
  EXPECT_EQ(fetch_job_state(ids[5]), 0);
  EXPECT_EQ(fetch_job_state(ids[6]), FETCH_FAILED);
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(take_fetch_job(slow, bytes));
  EXPECT_EQ(bytes, http_pattern(3));
  for (size_t i = 6; i < ids.size(); ++i) take_fetch_job(ids[i], bytes);
}

// A caller that drops a job forgets it: a finished one is gone at once, a
// pending one when it finishes, its body never kept; other jobs, and ids
// that name nothing, are not touched.
TEST_F(FetchJobs, ForgottenJobsKeepNoBody) {
  int32_t finished = start_fetch_job(plain("/file?size=100000"));
  int32_t pending = start_fetch_job(plain("/unknown?send=100000&stall=1"));
  int32_t kept = start_fetch_job(plain("/unknown?send=10&stall=1"));
  ASSERT_EQ(wait_until_ended(finished), FETCH_DONE);
  forget_fetch_job(finished);
  EXPECT_EQ(fetch_job_state(finished), 0);
  std::vector<uint8_t> bytes = {7};
  EXPECT_FALSE(take_fetch_job(finished, bytes));
  EXPECT_EQ(bytes, std::vector<uint8_t>{7});

  ASSERT_EQ(fetch_job_state(pending), FETCH_PENDING);
  forget_fetch_job(pending);
  EXPECT_EQ(fetch_job_state(pending), FETCH_PENDING) << "it runs on until it ends";
  EXPECT_FALSE(take_fetch_job(pending, bytes));
  forget_fetch_job(pending);
  for (int32_t nothing : {0, -1, pending + 1000000}) forget_fetch_job(nothing);
  EXPECT_EQ(wait_until_ended(pending), 0) << "it ended without being kept, done or failed";
  EXPECT_FALSE(take_fetch_job(pending, bytes));
  EXPECT_EQ(bytes, std::vector<uint8_t>{7});

  ASSERT_EQ(wait_until_ended(kept), FETCH_DONE);
  EXPECT_TRUE(take_fetch_job(kept, bytes));
  EXPECT_EQ(bytes, http_pattern(10));
}

// Twelve sound cues at once, each answered with a Content-Length of 250 MiB
// by a world that then holds the line: no more of them than the budget of
// bodies in flight holds are let in, the others fail at once, a small fetch
// still fits beside them, and once they end the budget is free again.
TEST_F(FetchJobs, BodiesInFlightAreHeldToTheBudget) {
  const uint64_t promise = 262144000;
  const size_t admitted = HTTP_BODIES_BUDGET / promise;
  ASSERT_GE(admitted, 1u);
  ASSERT_LT(admitted, 12u);
  auto held = [](const std::string& group) {
    return plain("/hold?group=" + group + "&promise=" + std::to_string(promise));
  };
  auto release = [](const std::string& group) {
    std::vector<uint8_t> body;
    std::string type;
    EXPECT_TRUE(http_get(plain("/release?group=" + group), body, type));
  };
  // Waits, polling as a frame would, until count of the jobs have failed.
  auto until_failed = [](const std::vector<int32_t>& ids, size_t count) {
    size_t failed = 0;
    for (int waited = 0; waited < 60000; ++waited) {
      failed = 0;
      for (int32_t id : ids) failed += fetch_job_state(id) == FETCH_FAILED;
      if (failed >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return failed;
  };
  std::vector<int32_t> cues;
  for (int i = 0; i < 12; ++i) cues.push_back(start_fetch_job(held("cues")));
  ASSERT_EQ(until_failed(cues, 12 - admitted), 12 - admitted);
  size_t pending = 0;
  for (int32_t id : cues) pending += fetch_job_state(id) == FETCH_PENDING;
  EXPECT_EQ(pending, admitted) << "the world holds every line, so only the refused ended";
  EXPECT_GE(http_bytes_in_flight(), admitted * promise);
  EXPECT_LE(http_bytes_in_flight(), HTTP_BODIES_BUDGET);
  int32_t small = start_fetch_job(plain("/file?size=100000"));
  ASSERT_EQ(wait_until_ended(small), FETCH_DONE);
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(take_fetch_job(small, bytes));
  EXPECT_EQ(bytes, http_pattern(100000));

  release("cues");
  for (int32_t id : cues) {
    EXPECT_EQ(wait_until_ended(id), FETCH_FAILED) << "the world closed the held ones short";
    take_fetch_job(id, bytes);
  }
  EXPECT_EQ(http_bytes_in_flight(), 0u);

  // The budget is whole again: as many as before are let in.
  std::vector<int32_t> again;
  for (size_t i = 0; i <= admitted; ++i) again.push_back(start_fetch_job(held("again")));
  ASSERT_EQ(until_failed(again, 1), 1u);
  pending = 0;
  for (int32_t id : again) pending += fetch_job_state(id) == FETCH_PENDING;
  EXPECT_EQ(pending, admitted);
  release("again");
  for (int32_t id : again) {
    wait_until_ended(id);
    take_fetch_job(id, bytes);
  }
  EXPECT_EQ(http_bytes_in_flight(), 0u);
}

// The desktop is asked through xdg-open; a stand-in on PATH records what it
// was handed.
TEST(OpenUrl, HandsTheAddressToTheDesktop) {
  char pattern[] = "/tmp/y3d-open-url.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string dir = pattern;
  std::string record = dir + "/opened";
  {
    std::ofstream script(dir + "/xdg-open");
    script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << record << ".part' && mv '" << record << ".part' '" << record
           << "'\n";
  }
  chmod((dir + "/xdg-open").c_str(), 0755);
  std::string path = dir + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
  setenv("PATH", path.c_str(), 1);

  EXPECT_FALSE(open_url(nullptr));
  EXPECT_FALSE(open_url(""));
  const char* address = "https://w.example/signup?from=game&x='1'";
  EXPECT_TRUE(open_url(address));
  std::string opened;
  for (int waited = 0; waited < 5000 && opened.empty(); waited += 5) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    opened = text.str();
  }
  EXPECT_EQ(opened, address);
  std::system(("rm -rf '" + dir + "'").c_str());
}
