// The emoji and picture picker, as far as the session reaches it.
#pragma once

namespace y3d {

// The world address the picker's picture searches are made against.
void set_picker_world(const char* address);
bool picker_is_open();

}  // namespace y3d
