#include "menus/sound_settings.h"

// Nothing plays yet, so there is nothing to apply the settings to.
namespace y3d {
namespace {
bool ready = false;
}  // namespace

void set_audio_ready(bool flag) { ready = flag; }
bool audio_ready() { return ready; }
void apply_sound_settings() {}

}  // namespace y3d
