// The far land rounds' clock of the tests. Rounds keep the time of the last
// one for the program's run, so the clock never runs back, not even from one
// test to the next; each test moves it on by a thousand seconds first.
#pragma once

inline double& far_land_clock() {
  static double t = 0;
  return t;
}
