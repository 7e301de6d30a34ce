// A small fixed pool of threads that runs the indexed jobs of one meshing
// batch alongside the calling thread. Started on first use and never
// stopped by the program; its threads end with the process.
#pragma once
#include <functional>

namespace y3d {

// How many workers a machine with this many hardware threads gets: one
// fewer than the hardware threads, at most three, none below two.
int mesh_worker_count_for(unsigned hardware_threads);

// Starts the workers once; later calls do nothing.
void start_mesh_workers();
// Starts the pool when needed; the number of workers (0 to 3).
int mesh_worker_count();
// Runs job(i) exactly once for every i below count and returns when all
// have finished. The caller takes jobs too. Jobs must only read shared
// state and write their own output; main thread only.
void parallel_for(int count, const std::function<void(int)>& job);
// Ends the workers; later batches run on the caller alone.
void stop_mesh_workers();

}  // namespace y3d
