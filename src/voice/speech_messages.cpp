#include "voice/speech_messages.h"

// No speech is requested yet.
namespace y3d {

int on_tts_message(const json::VALUE&) { return 0; }
void tts_tick(double) {}

}  // namespace y3d
