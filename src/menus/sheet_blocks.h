// The small blocks the character-sheet pages, the profile window and the
// play screen are built from.
#pragma once

namespace y3d {

// A muted note that wraps across its box.
void draw_note(const char* text);

}  // namespace y3d
