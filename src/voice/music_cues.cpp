#include "voice/music_cues.h"

#include <string>

// No music plays yet; only the base address is kept.
namespace y3d {
namespace {
std::string& sound_base() {
  static std::string* base = new std::string();
  return *base;
}
}  // namespace

int on_music_message(const json::VALUE&) { return 0; }
void sound_tick(double) {}
void reset_sound() {}
void set_sound_base(const char* address) { sound_base() = address ? address : ""; }

}  // namespace y3d
