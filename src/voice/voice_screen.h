// The full-screen Voice screen and the floating talk button.
#pragma once

namespace y3d {

void draw_voice_screen();
void draw_talk_button();

}  // namespace y3d
