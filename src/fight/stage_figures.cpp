#include "fight/stage_figures.h"

#include <algorithm>
#include <vector>

#include "fight/fight_stage.h"
#include "session/world_store.h"

namespace y3d {
namespace {

struct PLACED_PROP {
  const FIGHT_OBJECT* object;
  float x, y;
};

std::vector<PLACED_PROP>& placed() {
  static std::vector<PLACED_PROP>* list = new std::vector<PLACED_PROP>();
  return *list;
}

}  // namespace

// The fighters are not drawn yet, so the fight screen tags them over the
// 3D world; the fight's objects stand on their squares, back to front.
void draw_stage_figures(double now) {
  const STAGE_VIEW& s = stage_view();
  std::vector<PLACED_PROP>& list = placed();
  list.clear();
  for (const FIGHT_OBJECT& o : fight_objects()) {
    const int32_t dx = add32(o.x, -s.centre_x), v = add32(s.centre_y, -o.y);
    float p[2], d[2];
    stage_point((float)dx, (float)v, (float)stage_cell_height(dx, v), p);
    stage_to_device(p[0], p[1], d);
    list.push_back({&o, d[0], d[1]});
  }
  std::stable_sort(list.begin(), list.end(), [](const PLACED_PROP& a, const PLACED_PROP& b) { return a.y < b.y; });
  for (const PLACED_PROP& p : list) make_plant_sprite(*p.object, p.x, p.y, nullptr, 0, now);
}

bool stage_fighter_anchor(const FIGHTER&, STAGE_ANCHOR&) { return false; }
bool stage_fighter_anchor_by_name(const std::string&, STAGE_ANCHOR&) { return false; }

}  // namespace y3d
