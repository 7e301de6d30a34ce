// Eight playback channels for sounds named by http(s) address: 0 speech,
// 1 music, 2 to 7 effects. Sounds are fetched and decoded whole by a few
// loader threads shared by all channels; callers poll a channel's state each
// frame.
#pragma once
#include <cstdint>

namespace y3d::sound {

// SOUND_STATE: 0 idle, 1 loading, 2 playing, 3 finished, 4 failed.
using SOUND_STATE = int32_t;
constexpr int channel_count = 8;

// Replaces what the channel plays; the outcome shows in sound_state. A load
// still waiting for a loader is dropped unfetched when a newer play or a
// stop comes first.
void play_sound(int channel, const char* url, bool loop, float volume);
void stop_sound(int channel);
// Turns playing into finished once the channel has drained; 0 for a channel
// outside 0..7.
SOUND_STATE sound_state(int channel);
// Applied at once (limited to 0..1) and kept, as given, for later sounds.
void set_sound_volume(int channel, float volume);
// The volume kept for the channel as last given; 0 outside 0..7.
float sound_volume(int channel);
// Warms the URL cache in the background for a later play on the channel,
// within what that channel's sounds may take. Only the newest few waiting
// are kept.
void prefetch_url(const char* url, int channel);
void pin_sound_url(const char* url, bool pinned);

}  // namespace y3d::sound
