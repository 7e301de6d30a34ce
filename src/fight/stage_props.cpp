#include "fight/stage_props.h"

#include <vector>

namespace y3d {
namespace {

struct PROP_RECT {
  std::string id;
  float x0, y0, x1, y1;
};

std::vector<PROP_RECT>& rects() {
  static std::vector<PROP_RECT>* list = new std::vector<PROP_RECT>();
  return *list;
}

}  // namespace

void clear_stage_prop_rects() { rects().clear(); }

bool stage_prop_rect(const std::string& id, float out[4]) {
  for (const PROP_RECT& r : rects()) {
    if (r.id != id) continue;
    out[0] = r.x0;
    out[1] = r.y0;
    out[2] = r.x1 - r.x0;
    out[3] = r.y1 - r.y0;
    return true;
  }
  return false;
}

}  // namespace y3d
