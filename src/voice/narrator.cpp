#include "voice/narrator.h"

// Nothing is read aloud yet and voice mode never replaces the play screen.
namespace y3d {

int voice_hear_message(const json::VALUE&) { return 0; }
void voice_tick(double) {}
bool full_voice_on() { return false; }
void reset_voice() {}

}  // namespace y3d
