#include "frame/sample_scene.h"

#include "frame/api.h"
#include "world/frame_driver.h"

// The scene's terrain, house and figures wait for the world view; until
// then the sample is the sky and the UI page over it.
namespace y3d {

void build_sample_scene() { api_set_ui_page(1); }

void step_sample_scene(float t) { run_frame(t, 8); }

}  // namespace y3d
