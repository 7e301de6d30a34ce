// Whether the texts of the last laid-out frame are shown whole: every line
// within its own box, every box within the boxes that hold it (across only,
// where a box scrolls: what lies below is scrolled to), and within the view.
// A text that spills out of a box that does not clip is counted too: it
// runs over its neighbours.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "ui/ui_frame.h"

namespace y3d::harness {

inline float line_left(const ELEMENT& e, const TEXT_LINE& line) {
  const float k = e.text_style.align == 1 ? 0.5f : e.text_style.align == 2 ? 1.0f : 0.0f;
  return e.x + (e.w - line.width) * k;
}

// One line per cut text: the text and what cuts it.
inline std::vector<std::string> cut_texts(float view_w, float view_h) {
  constexpr float slack = 0.75f;
  std::vector<std::string> cuts;
  for (int i = 0; i < ui_element_count(); i++) {
    const ELEMENT& e = *ui_element_at(i);
    if (e.kind != 1 || e.text.empty()) continue;
    float left = e.x, right = e.x;
    for (const TEXT_LINE& line : e.lines) {
      if (line.width <= 0) continue;
      left = std::min(left, line_left(e, line));
      right = std::max(right, line_left(e, line) + line.width);
      if (line.width > e.w + slack) cuts.push_back("'" + e.text + "' wider than its box");
    }
    if (right <= left) continue;
    const float top = e.y, bottom = e.y + e.h;
    if (left < -slack || right > view_w + slack) cuts.push_back("'" + e.text + "' out of the view across");
    bool scrolled = false;
    for (int p = e.parent; p >= 0; p = ui_element_at(p)->parent) {
      const ELEMENT& a = *ui_element_at(p);
      const char* what = a.name.empty() ? "a box" : a.name.c_str();
      if (left < a.x - slack || right > a.x + a.w + slack) {
        cuts.push_back("'" + e.text + "' cut across by " + what);
        break;
      }
      scrolled = scrolled || a.style.scroll;
      if (!scrolled && (top < a.y - slack || bottom > a.y + a.h + slack)) {
        cuts.push_back("'" + e.text + "' cut down by " + what);
        break;
      }
      if (a.style.floating) break;  // placed on its own, not within its parent
    }
    if (!scrolled && (top < -slack || bottom > view_h + slack)) cuts.push_back("'" + e.text + "' out of the view");
  }
  return cuts;
}

}  // namespace y3d::harness
