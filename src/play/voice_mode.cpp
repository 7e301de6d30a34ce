/*
 * Keeps the voice switch as a stored setting and starts or stops speech along with it.
 */
#include "play/voice_mode.h"

#include "base/settings.h"
#include "voice/speech_client.h"

namespace y3d {

bool voice_mode_on() { return setting_on("voice_mode"); }

void set_voice_mode(bool on) {
  set_setting_number("voice_mode", on ? 1 : 0);
  if (on) {
    request_tts_info();
  } else {
    stop_speech();
  }
}

}  // namespace y3d
