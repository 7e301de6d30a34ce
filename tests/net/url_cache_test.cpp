#include "net/url_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace y3d::net;

namespace {

const size_t kDefaultBudget = 134217728;

class UrlCache : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    for (const char* url : {"a", "b", "c", "d"}) {
      pin_url(url, false);
      release_pending(url);
    }
    clear_cache();
    set_cache_budget(kDefaultBudget);
  }
  static std::vector<uint8_t> body(size_t size, uint8_t fill = 7) { return std::vector<uint8_t>(size, fill); }
};

}  // namespace

TEST_F(UrlCache, StoresCopiesAndRefusesEmptyOrOversizedBodies) {
  EXPECT_EQ(cache_budget(), kDefaultBudget);
  // The rest scaled down to a budget of 1000 bytes.
  set_cache_budget(1000);
  cache_put("a", body(3, 1), "audio/mpeg");
  std::vector<uint8_t> got;
  std::string type;
  ASSERT_TRUE(cache_get("a", got, type));
  EXPECT_EQ(got, body(3, 1));
  EXPECT_EQ(type, "audio/mpeg");
  // A miss leaves the outputs alone.
  EXPECT_FALSE(cache_get("b", got, type));
  EXPECT_EQ(got, body(3, 1));
  EXPECT_EQ(type, "audio/mpeg");

  // Neither an empty body nor one beyond the whole budget replaces "a".
  cache_put("a", {}, "x");
  cache_put("a", body(1001), "x");
  ASSERT_TRUE(cache_get("a", got, type));
  EXPECT_EQ(got, body(3, 1));
  EXPECT_EQ(cache_count(), 1u);
  EXPECT_EQ(cache_bytes(), 3u);

  // Replacing counts only the new size.
  cache_put("a", body(5, 2), "audio/wav");
  EXPECT_EQ(cache_bytes(), 5u);
  EXPECT_EQ(cache_count(), 1u);

  // A body of exactly the budget fits and pushes everything else out.
  cache_put("b", body(1000), "x");
  EXPECT_TRUE(is_cached("b"));
  EXPECT_FALSE(is_cached("a"));
  EXPECT_EQ(cache_bytes(), 1000u);
}

// Scaled down: a budget of 128 and bodies of 60, as 128 MiB and 60 MiB.
TEST_F(UrlCache, EvictsLeastRecentlyUsedUnpinnedFirst) {
  struct CASE {
    const char* what;
    const char* pinned;    // pinned before the stores, or null
    bool touch_a;          // "a" read back between the second and third store
    const char* evicted;
  } cases[] = {
      {"plain", nullptr, false, "a"},
      {"first pinned", "a", false, "b"},
      {"first read again", nullptr, true, "b"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    set_cache_budget(128);
    if (c.pinned) pin_url(c.pinned, true);
    cache_put("a", body(60), "");
    cache_put("b", body(60), "");
    if (c.touch_a) {
      std::vector<uint8_t> got;
      std::string type;
      ASSERT_TRUE(cache_get("a", got, type));
    }
    cache_put("c", body(60), "");
    EXPECT_EQ(cache_count(), 2u);
    EXPECT_EQ(cache_bytes(), 120u);
    EXPECT_TRUE(is_cached("c"));
    for (const char* url : {"a", "b"})
      EXPECT_EQ(is_cached(url), std::string(url) != c.evicted) << url;
  }
}

TEST_F(UrlCache, PinnedEntriesOutstayTheBudgetUntilUnpinned) {
  set_cache_budget(128);
  pin_url("a", true);  // pinned before it is cached
  pin_url("b", true);
  EXPECT_TRUE(is_pinned("a"));
  EXPECT_FALSE(is_cached("a"));
  cache_put("a", body(60), "");
  cache_put("b", body(60), "");
  // Only pinned entries and the new one: the new one itself is dropped.
  cache_put("c", body(60), "");
  EXPECT_FALSE(is_cached("c"));
  EXPECT_EQ(cache_bytes(), 120u);

  // Lowering the budget leaves pinned entries over it...
  set_cache_budget(50);
  EXPECT_EQ(cache_count(), 2u);
  // ...and unpinning evicts at once.
  pin_url("a", false);
  EXPECT_FALSE(is_cached("a"));
  EXPECT_TRUE(is_cached("b"));
  EXPECT_EQ(cache_bytes(), 60u);

  // Clearing drops bodies but not the pinned set.
  clear_cache();
  EXPECT_EQ(cache_count(), 0u);
  EXPECT_EQ(cache_bytes(), 0u);
  EXPECT_TRUE(is_pinned("b"));
}

TEST_F(UrlCache, PendingClaimsAreExclusiveAndNeverEvicted) {
  cache_put("a", body(10), "");
  EXPECT_FALSE(claim_pending("a"));  // already cached
  EXPECT_TRUE(claim_pending("b"));
  EXPECT_FALSE(claim_pending("b"));
  // A pending URL holds no bytes and survives clearing and trimming.
  set_cache_budget(1);
  clear_cache();
  EXPECT_FALSE(claim_pending("b"));
  release_pending("b");
  EXPECT_TRUE(claim_pending("b"));
  // The loader's round: fetch, store, release; a later claim sees it cached.
  set_cache_budget(kDefaultBudget);
  cache_put("b", body(4), "");
  release_pending("b");
  EXPECT_FALSE(claim_pending("b"));
}

TEST_F(UrlCache, OneThreadWinsEachClaim) {
  std::atomic<int> wins{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        if (claim_pending("d")) {
          ++wins;
          cache_put("d", std::vector<uint8_t>(16, 1), "");
        }
        std::vector<uint8_t> got;
        std::string type;
        cache_get("d", got, type);
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wins.load(), 1);
  EXPECT_TRUE(is_cached("d"));
}
