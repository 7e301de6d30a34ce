// Linked into every test program: the areas are wired as the program wires
// them before any test runs.
#include <gtest/gtest.h>

#include <cstdlib>

#include "frame/hooks.h"

namespace {
[[maybe_unused]] const bool installed = (y3d::install_hooks(), true);

// A program run as one shard of several has picked its tests by now: the
// children its tests start, each naming the one test it runs, must run it
// whatever shard that test would fall in.
struct NO_SHARDS_FOR_CHILDREN : ::testing::Environment {
  void SetUp() override {
    unsetenv("GTEST_TOTAL_SHARDS");
    unsetenv("GTEST_SHARD_INDEX");
  }
};
[[maybe_unused]] ::testing::Environment* const no_shards = ::testing::AddGlobalTestEnvironment(new NO_SHARDS_FOR_CHILDREN);
}  // namespace
