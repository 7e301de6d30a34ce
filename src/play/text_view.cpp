#include "play/text_view.h"

// The story pane is not built yet: it declares nothing and takes no room.
namespace y3d {

void draw_text_split(UI_ID, bool) {}
void draw_story_line(const std::string&, uint32_t, const std::string&, uint32_t, const SPEAKER&) {}
void close_text_pane_once() {}
void close_text_pane() {}
float text_share_height() { return 0; }
float text_pane_spare_height() { return 0; }

}  // namespace y3d
