// Pushing changed sound and narrator settings into the sound channels.
#pragma once

namespace y3d {

// Set once at start-up: from then on changed settings reach the sound.
void set_audio_ready(bool flag);
bool audio_ready();
// Once a frame: applies the sound settings when they changed.
void apply_sound_settings();

}  // namespace y3d
