#include "voice/voice_screen.h"

// The Voice screen is not built yet (full-screen voice never shows it).
namespace y3d {

void draw_voice_screen() {}
void draw_talk_button() {}

}  // namespace y3d
