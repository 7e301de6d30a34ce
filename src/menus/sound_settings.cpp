/*
 * Each frame compares the settings' generation with the one last applied and, on a difference,
 * sets the channel volumes and the narrator again. While audio is not ready nothing is marked as
 * applied, so the first ready frame pushes everything.
 */
#include "menus/sound_settings.h"

#include <cstdint>
#include <string>

#include "base/settings.h"
#include "menus/screen_keyboard.h"
#include "voice/sound_engine.h"
#include "voice/speech_client.h"

namespace y3d {
namespace {
bool ready = false;
// Needed beside the number, since a generation of 0 could otherwise pass for already applied.
bool applied = false;
uint32_t applied_generation = 0;

// Loudness is felt roughly as the square of the gain.
float channel_volume(const char* on, const char* loudness) {
  if (!setting_on(on)) return 0;
  // A loudness of 50 gives 0.5 squared, a gain of 0.25.
  const double share = setting_number(loudness) / 100;
  return (float)(share * share);
}
}  // namespace

void set_audio_ready(bool flag) { ready = flag; }
bool audio_ready() { return ready; }

void reset_applied_sound_settings() {
  applied = false;
  applied_generation = 0;
}

void apply_sound_settings() {
  // Comes before the ready test, so the keyboard works without sound.
  draw_screen_keyboard();
  if (!ready) return;
  const uint32_t generation = settings_generation();
  if (applied && generation == applied_generation) return;
  applied = true;
  applied_generation = generation;
  sound::set_sound_volume(1, channel_volume("music_on", "music_loudness"));
  const float cues = channel_volume("sound_on", "sound_loudness");
  for (int k = 2; k <= 7; k++) sound::set_sound_volume(k, cues);
  const int preset = find_tts_preset(setting_text("voice_narrator").c_str());
  const std::string voice = preset >= 0 ? tts_preset_voice(preset) : std::string();
  set_tts_choice(voice.c_str(), (float)setting_number("voice_speed"), (float)setting_number("voice_pause"));
}

}  // namespace y3d
