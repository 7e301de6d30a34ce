// Y3D_BENCH_BRIEF in the environment runs each case once, and the cases
// that time a while of their own shortly: the test suite runs every
// benchmark program that way, to see that each still builds, runs and
// reports no error. Its figures then mean nothing.
#pragma once
#include <cstdint>
#include <cstdlib>

inline bool bench_brief() {
  static const bool brief = std::getenv("Y3D_BENCH_BRIEF") != nullptr;
  return brief;
}

// A case's fixed number of iterations, or one when brief.
inline int64_t bench_iterations(int64_t n) { return bench_brief() ? 1 : n; }
