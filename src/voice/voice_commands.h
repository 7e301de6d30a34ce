// Short typed commands for the voice itself: yes or no to an open question,
// repeat, stop, skip, the player's condition, the enemies, the skills.
#pragma once

#include <string>

namespace y3d {

// True when voice mode took the line; a line it did not take is the
// caller's to send to the world.
bool voice_command(const char* line);
// list: alternatives each followed by "|".
bool phrase_matches(const std::string& utterance, const char* list);
// There is no speech recognition here: the talk key says so.
void explain_no_speech();
void say_skills();
// The health word of a percentage.
const char* health_word(int percent);

}  // namespace y3d
