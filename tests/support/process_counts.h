// What this test process holds, counted from /proc: threads left behind by
// work that was abandoned, and open files (sockets) it should have closed.
#pragma once
#include <dirent.h>

namespace y3d::test {

// Entries of a /proc directory, less "." and "..".
inline int proc_entries(const char* path) {
  int n = 0;
  if (DIR* d = opendir(path)) {
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
  }
  return n;
}

inline int thread_count() { return proc_entries("/proc/self/task"); }

// Less the descriptor the listing itself holds open.
inline int open_file_count() { return proc_entries("/proc/self/fd") - 1; }

}  // namespace y3d::test
