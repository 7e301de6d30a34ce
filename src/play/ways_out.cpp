#include "play/ways_out.h"

// The ways out and the condition row are not built yet.
namespace y3d {

void set_text_column_shown(bool) {}
bool draw_ways_and_condition(UI_ID, std::string&, const char*) { return false; }

}  // namespace y3d
