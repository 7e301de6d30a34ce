// Scrolls a window's body until an element it clips away stands in its
// upper part, running frames with the caller's declaration between steps:
// what the body clips has no rectangle until it is scrolled into view.
#pragma once
#include <functional>

#include "../ui/ui_harness.h"
#include "ui/chrome.h"

namespace y3d::test {

inline bool scroll_into_view(UI_ID window, UI_ID id, const std::function<void()>& frames) {
  const UI_ID body = ui_id_part(window);
  if (!harness::element(body)) return harness::shown(id);
  if (!harness::shown(id)) {
    ui_set_scroll(body, 0);
    frames();
  }
  for (int i = 0; i < 30 && !harness::shown(id); i++) {
    ui_set_scroll(body, ui_scroll_of(body) + 150);
    frames();
  }
  if (!harness::shown(id)) return false;
  const harness::RECT b = harness::rect(body), e = harness::rect(id);
  if (e.y < b.y || e.y + e.h > b.y + b.h) {
    ui_set_scroll(body, ui_scroll_of(body) + (e.y - b.y) - 60);
    frames();
  }
  return harness::shown(id);
}

}  // namespace y3d::test
