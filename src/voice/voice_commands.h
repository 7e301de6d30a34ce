// Short typed commands for the voice itself.
#pragma once

namespace y3d {

// There is no speech recognition here: the talk key says so.
void explain_no_speech();

}  // namespace y3d
