#include "voice/speech_client.h"

#include <string>

namespace y3d {

namespace {
// Lives for the process: no static destructor may run while a thread still
// reads it at exit.
std::string& tts_base() {
  static std::string* base = new std::string();
  return *base;
}
}  // namespace

void set_tts_base(const char* address) { tts_base() = address ? address : ""; }

}  // namespace y3d
