#include "render/render_records.h"

#include <cstring>

namespace y3d {

FRAME_SCENE neutral_scene() {
  FRAME_SCENE s;
  std::memset(&s, 0, sizeof s);
  s.sun_way[0] = -0.45f;
  s.sun_way[1] = 0.8f;
  s.sun_way[2] = -0.4f;
  s.board_area[0] = 1;
  s.board_area[1] = 1;
  s.fade_target[1] = -100000.0f;
  s.sky[0] = 0.6f;
  s.sky[1] = 0.75f;
  s.sky[2] = 0.9f;
  s.daylight = 1;
  s.fog_near = 30;
  s.fog_far = 60;
  return s;
}

POST_SETTINGS neutral_post_settings() {
  POST_SETTINGS p;
  std::memset(&p, 0, sizeof p);
  p.render_scale = 1;
  p.adjust[0] = 1;
  p.adjust[1] = 1;
  p.colour_matrix[0] = p.colour_matrix[4] = p.colour_matrix[8] = 1;
  p.blur_reach = 3;
  return p;
}

}  // namespace y3d
