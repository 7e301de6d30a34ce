// Pushing changed sound and narrator settings into the sound channels and
// the speech client, and giving the on-screen keyboard its turn.
#pragma once

namespace y3d {

// Set once at start-up: from then on changed settings reach the sound.
void set_audio_ready(bool flag);
bool audio_ready();
// Once a frame: the on-screen keyboard, then the sound settings when they
// changed since they were last applied.
void apply_sound_settings();
// Forgets what was applied, so the next frame applies everything. For tests.
void reset_applied_sound_settings();

}  // namespace y3d
