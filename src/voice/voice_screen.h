// The full-screen Voice screen and the floating talk button. The play screen
// draws the Voice screen alone while full-screen voice is on, and the talk
// button among its parts otherwise.
#pragma once
#include <string>

namespace y3d {

void draw_voice_screen();
void draw_talk_button();
// What is typed in the Voice screen's command line.
std::string& voice_typed_line();

}  // namespace y3d
