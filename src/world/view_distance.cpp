#include "world/view_distance.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "base/settings.h"
#include "render/renderer.h"
#include "session/world_store.h"

namespace y3d {
namespace {

// Chunks taken off the chosen distance; kept for the program's run, so a
// new session starts at the distance the machine managed before.
int reduction = 0;
// Running average of the frame time in ms.
double average_ms = 16;
// When the distance last had a chance to change, seconds.
double last_adaptation = 0;
// The previous frame took longer than a frame may count for.
bool long_before = false;
double (*clock_source)() = nullptr;

double steady_seconds() {
  using namespace std::chrono;
  return (double)duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() / 1e9;
}

double now_seconds() { return clock_source ? clock_source() : steady_seconds(); }

}  // namespace

int auto_view_distance() { return std::strstr(renderer_name(), "Vulkan") ? 6 : 4; }

int chosen_view_distance() {
  int a = trunc32(setting_number("view_distance"));
  return a < 1 ? auto_view_distance() : a;
}

int view_distance_chunks() {
  int a = chosen_view_distance();
  return std::max(std::min(a, 3), std::min(a, 16) - reduction);
}

float far_view_cells() { return (float)view_distance_chunks() * 32.0f; }

void adapt_view_distance(double frame_ms) {
  // A clock that stood still says nothing about the machine.
  if (!(frame_ms > 0)) return;
  // Nor does a lone long frame, a hitch; but long frames one after another
  // are the machine itself, which must see less to draw faster. They count
  // as 250 ms, so the average still follows the frames that come after.
  if (frame_ms > 250) {
    bool in_a_row = long_before;
    long_before = true;
    if (!in_a_row) return;
    frame_ms = 250;
  } else {
    long_before = false;
  }
  average_ms += (frame_ms - average_ms) * 0.05;
  double now = now_seconds();
  if (now - last_adaptation < 3) return;
  last_adaptation = now;
  int a = chosen_view_distance();
  if (average_ms > 24 && std::min(a, 16) - reduction > 3)
    reduction++;
  else if (average_ms < 15 && reduction > 0)
    reduction--;
}

void view_distance_use_clock(double (*clock)()) { clock_source = clock; }

void reset_view_distance() {
  reduction = 0;
  average_ms = 16;
  last_adaptation = 0;
  long_before = false;
}

}  // namespace y3d
