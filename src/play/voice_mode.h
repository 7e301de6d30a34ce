// The voice-mode switch of the play screen.
#pragma once

namespace y3d {

bool voice_mode_on();
// Turning it on asks the world what speech it offers; off stops the speech.
void set_voice_mode(bool on);

}  // namespace y3d
