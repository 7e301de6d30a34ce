#include "play/views_window.h"

namespace y3d {
namespace {
bool is_open = false;
bool just_closed = false;
}  // namespace

bool open_view_window() { return is_open; }

void set_open_view_window(int open) {
  if (is_open && !open) just_closed = true;
  is_open = open != 0;
}

bool take_views_closed() {
  bool was = just_closed;
  just_closed = false;
  return was;
}

}  // namespace y3d
