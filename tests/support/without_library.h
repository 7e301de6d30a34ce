// Runs one disabled test of this test program again in a child that cannot
// use a library: each file of the library is covered by another file in a
// mount namespace of the child's own, so the machine is left as it was.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace y3d::test {

// pattern: an awk pattern for the library's lines in `ldconfig -p` (as
// "libssl[.]so"). cover: /dev/null, or, for a library that the process's
// own libraries need in order to start, another library, which loads but
// holds none of the symbols. The child's exit status, or -1 when it did not exit.
inline int run_child_without(const char* pattern, const char* test_name, const char* cover = "/dev/null") {
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return -1;
  std::string command = std::string("unshare -m sh -c 'for f in $(ldconfig -p | awk \"/") + pattern +
                        "/ {print \\$NF}\"); do mount --bind " + cover + " \"$(readlink -f \"$f\")\" || exit 90; done; "
                        "exec " + self + " --gtest_also_run_disabled_tests --gtest_filter=" + test_name + "'";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace y3d::test
