#include "world/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

namespace y3d {
namespace {

TEST(WorkerPool, WorkerCountFollowsHardwareThreads) {
  struct CASE {
    unsigned hardware;
    int workers;
  };
  const CASE cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {16, 3}};
  for (const CASE& c : cases) EXPECT_EQ(mesh_worker_count_for(c.hardware), c.workers) << c.hardware;
  EXPECT_EQ(mesh_worker_count(), mesh_worker_count_for(std::thread::hardware_concurrency()));
  // Asking again starts nothing more.
  start_mesh_workers();
  EXPECT_EQ(mesh_worker_count(), mesh_worker_count_for(std::thread::hardware_concurrency()));
}

TEST(WorkerPool, EveryIndexRunsExactlyOnceOverManyBatches) {
  constexpr int most = 41;
  std::atomic<int> hits[most];
  std::vector<int> slots(most);
  for (int batch = 0; batch < 3000; batch++) {
    int count = batch % most;
    for (auto& h : hits) h.store(0);
    for (int& s : slots) s = -1;
    // Each job writes its own slot; the caller reads them after the batch
    // without a lock, which is only sound when the batch really ended.
    parallel_for(count, [&](int i) {
      hits[i].fetch_add(1);
      slots[i] = i * 7 + batch;
    });
    for (int i = 0; i < most; i++) {
      ASSERT_EQ(hits[i].load(), i < count ? 1 : 0) << "batch " << batch << " index " << i;
      ASSERT_EQ(slots[i], i < count ? i * 7 + batch : -1) << "batch " << batch << " index " << i;
    }
  }
}

TEST(WorkerPool, CallerAndEveryWorkerHoldJobsAtOnce) {
  int workers = mesh_worker_count();
  int count = workers + 1;
  std::atomic<int> arrived{0};
  std::atomic<bool> all_met{true};
  std::mutex ids_lock;
  std::set<std::thread::id> ids;
  // Every job waits until count jobs are running: that can only happen
  // when the caller and each worker hold one at the same time.
  parallel_for(count, [&](int) {
    {
      std::lock_guard<std::mutex> lock(ids_lock);
      ids.insert(std::this_thread::get_id());
    }
    arrived.fetch_add(1);
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (arrived.load() < count) {
      if (std::chrono::steady_clock::now() > limit) {
        all_met = false;
        return;
      }
      std::this_thread::yield();
    }
  });
  EXPECT_TRUE(all_met.load());
  EXPECT_EQ((int)ids.size(), count);
  EXPECT_EQ(ids.count(std::this_thread::get_id()), 1u);
}

TEST(WorkerPool, SmallBatchesRunInlineInOrder) {
  int runs = 0;
  parallel_for(0, [&](int) { runs++; });
  parallel_for(-3, [&](int) { runs++; });
  EXPECT_EQ(runs, 0);

  std::thread::id where;
  parallel_for(1, [&](int i) {
    EXPECT_EQ(i, 0);
    where = std::this_thread::get_id();
    runs++;
  });
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(where, std::this_thread::get_id());
}

TEST(WorkerPoolDeathTest, StoppedPoolStillRunsEveryJob) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Stopping is for good, so it runs in a process of its own.
  EXPECT_EXIT(
      {
        mesh_worker_count();
        stop_mesh_workers();
        std::vector<int> order;
        parallel_for(9, [&](int i) { order.push_back(i); });
        bool in_order = order.size() == 9;
        for (int i = 0; in_order && i < 9; i++) in_order = order[i] == i;
        std::_Exit(in_order ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace y3d
