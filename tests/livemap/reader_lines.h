// What the live map's program tests read from their players' output.
#pragma once
#include <string>

#include "../a11y/a11y_session.h"
#include "../support/world_program.h"

// The first line of the file whose "what" is the word, waiting for it in
// frames the program draws.
inline bool wait_line(const std::string& path, const std::string& what, y3d::json::VALUE& out, int seconds) {
  return y3d::test::frames_until(
      [&] {
        for (y3d::json::VALUE& v : a11y_test::json_lines(a11y_test::slurp(path)))
          if (what == v.text("what", "")) {
            out = std::move(v);
            return true;
          }
        return false;
      },
      seconds * 1000);
}
