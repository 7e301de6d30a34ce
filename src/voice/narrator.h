// The narrator: world messages read aloud, and voice mode's own steps.
#pragma once

#include <string>
#include <vector>

#include "base/json.h"

namespace y3d {

// Sees every dispatched world message, second after the speech client.
int voice_hear_message(const json::VALUE& message);
void voice_tick(double now);
bool full_voice_on();
// Clears what belongs to the world that was left; last said and the typed
// line stay.
void reset_voice();
// Space, tab, line feed and carriage return only: ends dropped, runs made one.
std::string tidy_spaces(const std::string& text);

// What the voice commands and the Voice screen share with the narrator.
bool voice_ask_open();
void close_voice_ask();
const std::string& voice_ask_yes_command();
const std::vector<std::string>& known_abilities();
const std::string& voice_last_said();
// Copies the line into last said, as every line voice mode speaks: its first
// 400 bytes and an ellipsis when it is longer.
void set_voice_last_said(const std::string& line);

}  // namespace y3d
