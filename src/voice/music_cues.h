// Music that follows the zone, the time of day and the fight, and sound cues.
// Music loops on sound channel 1; cues take channels 2 to 7 in turn.
#pragma once
#include <cstddef>
#include <string>

#include "base/json.h"

namespace y3d {

// What was last asked of one channel, kept so that a failed play can be
// retried once in the other file format.
struct SOUND_REQUEST {
  std::string name;  // a built-in name, or "world/" and a world file name
  bool retried = false;
  bool loop = false;
};

// Sees every dispatched world message, fifth in line.
int on_music_message(const json::VALUE& message);
void sound_tick(double now);
// Back to the start: music and cues stopped, the world's choices forgotten.
void reset_sound();
// The world address against which sound and music addresses are made.
void set_sound_base(const char* address);

std::string pick_zone_music(const std::string& zone, const std::string& tune);
// The world's file for this kind of music in the zone at the current phase;
// empty when the world named none.
std::string music_list_lookup(const char* kind, const char* times, const std::string& zone);
void play_music(const std::string& name);
void play_effect(std::string name);
void play_battle_cue(const json::VALUE& fx);
// False when no address could be made.
bool sound_url(const SOUND_REQUEST& request, char* buffer, size_t size);

}  // namespace y3d
