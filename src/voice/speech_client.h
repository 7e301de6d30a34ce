// The speech client: the world makes each sentence's audio on request; the
// client asks for it, plays it on sound channel 0 and paces the sentences.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace y3d {

struct SPEECH_TEXT {
  std::string text;
  bool keep = false;
};

// Keeps the world address against which relative speech audio addresses are
// made absolute. A null address counts as empty.
void set_tts_base(const char* address);
// Asks the world once per run what speech it can make.
void request_tts_info();
// Drops the waiting sentences and stops the one being spoken.
void stop_speech();
// True when the world can make speech.
bool tts_available();
// The latest notice about speech, and how many notices were issued so far.
const std::string& speech_notice();
uint32_t speech_notice_count();
// The bytes of text cut into sentences so far: the measure of the reading's
// work, which no frame lets grow by more than a small budget.
uint64_t speech_bytes_cut();

bool tts_speaking();
int tts_preset_count();
std::string tts_preset_id(int i);
std::string tts_preset_name(int i);
std::string tts_preset_voice(int i);
float tts_preset_speed(int i);
int find_tts_preset(const char* id);
void set_tts_choice(const char* voice, float speed, float pause);
void send_tts_user();
void set_speech_volume(float volume);
void say_now(const char* text, bool keep);
void speak(const SPEECH_TEXT& text);
void say_queued(const char* text, bool keep);
std::vector<std::string> split_sentences(const char* text);
void skip_speech();
void stop_current_speech();
void speak_next_pending();
void replay_speech();
void flush_speech_outbox();
bool take_tts_message(std::string& out);
// Back to the state of a fresh start. A run never calls it: what the world
// said of its voice, the user's choice sent and the reading outlast leaving
// a world; tests start each case from it.
void reset_speech();

}  // namespace y3d
