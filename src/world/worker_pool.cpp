#include "world/worker_pool.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace y3d {
namespace {

struct POOL {
  bool started = false;
  int workers = 0;
  std::mutex mutex;
  std::condition_variable work;
  std::condition_variable done;
  // The caller's job; it outlives the batch because the caller waits.
  const std::function<void(int)>* job = nullptr;
  int count = 0;
  int generation = 0;
  int busy = 0;
  std::atomic<int> next{0};
  bool stop = false;
};

// Detached workers may still be waiting when the process ends, so the pool
// is made once and never destroyed.
POOL* pool = new POOL;

void run_indices(const std::function<void(int)>& job, int count) {
  for (;;) {
    int i = pool->next.fetch_add(1);
    if (i >= count) break;
    job(i);
  }
}

void worker_loop() {
  int served = 0;
  for (;;) {
    std::unique_lock<std::mutex> lock(pool->mutex);
    pool->work.wait(lock, [&] { return pool->stop || pool->generation != served; });
    if (pool->stop) return;
    const std::function<void(int)>* job = pool->job;
    int count = pool->count;
    served = pool->generation;
    lock.unlock();

    // A worker that wakes after the indices are used up runs nothing, but
    // still reports: the batch ends only when every worker has passed it.
    run_indices(*job, count);

    lock.lock();
    pool->busy--;
    lock.unlock();
    pool->done.notify_one();
  }
}

}  // namespace

int mesh_worker_count_for(unsigned hardware_threads) {
  if (hardware_threads < 2) return 0;
  return (int)(hardware_threads < 4 ? hardware_threads : 4) - 1;
}

void start_mesh_workers() {
  if (pool->started) return;
  pool->started = true;
  int wanted = mesh_worker_count_for(std::thread::hardware_concurrency());
  for (int i = 0; i < wanted; i++) {
    std::thread(worker_loop).detach();
    // Counted as each starts, under the lock the workers read it under.
    std::lock_guard<std::mutex> lock(pool->mutex);
    pool->workers++;
  }
}

int mesh_worker_count() {
  start_mesh_workers();
  return pool->workers;
}

void parallel_for(int count, const std::function<void(int)>& job) {
  if (count < 1) return;
  start_mesh_workers();
  // Stopped workers would never report done: the caller does it all.
  if (count == 1 || pool->workers == 0 || pool->stop) {
    for (int i = 0; i < count; i++) job(i);
    return;
  }

  std::unique_lock<std::mutex> lock(pool->mutex);
  pool->job = &job;
  pool->count = count;
  pool->next.exchange(0);
  pool->busy = pool->workers;
  pool->generation++;
  lock.unlock();
  pool->work.notify_all();

  run_indices(job, count);

  lock.lock();
  pool->done.wait(lock, [] { return pool->busy == 0; });
  pool->job = nullptr;
}

void stop_mesh_workers() {
  {
    std::lock_guard<std::mutex> lock(pool->mutex);
    pool->stop = true;
  }
  pool->work.notify_all();
}

}  // namespace y3d
