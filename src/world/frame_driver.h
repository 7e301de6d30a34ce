// The one per-frame driver of everything drawn: the screens through the UI
// toolkit, the outbox, then every draw call of the frame in a fixed order,
// and the present.
#pragma once

namespace y3d {

// t: seconds since the loop began; budget: the meshing budget in ms.
// Answers how many chunks still wait to be meshed.
int run_frame(float t, float budget);
// The sample page run_frame shows: 0 the game's screens, 1 and above a
// sample page.
void set_sample_page(int page);
int sample_page();

}  // namespace y3d
