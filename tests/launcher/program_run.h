// Starting the built program in a child for the tests that meet it as a
// user does: its arguments, the environment changed for it alone, and an
// optional bind mount in a mount namespace of its own.
#pragma once
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace y3d::test {

struct RUN {
  std::vector<std::string> arguments;
  std::map<std::string, std::string> set;
  std::vector<std::string> unset;
  std::string bind_from, bind_to;  // a bind mount made for the program alone
};

// Starts the program in a child; with a bind, in a mount namespace of its
// own (the child ends with 77 when that could not be made: not root).
inline pid_t start_program(const RUN& run) {
  pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (!run.bind_from.empty() &&
        (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
         mount(run.bind_from.c_str(), run.bind_to.c_str(), nullptr, MS_BIND, nullptr) != 0))
      _exit(77);
    for (auto& [name, value] : run.set) setenv(name.c_str(), value.c_str(), 1);
    for (const std::string& name : run.unset) unsetenv(name.c_str());
    std::vector<std::string> all = {std::string(Y3D_BINARY_DIR) + "/yorvane3d"};
    all.insert(all.end(), run.arguments.begin(), run.arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

}  // namespace y3d::test
