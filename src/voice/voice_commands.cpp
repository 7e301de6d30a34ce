#include "voice/voice_commands.h"

#include "session/text_log.h"
#include "voice/narrator.h"
#include "voice/speech_client.h"

namespace y3d {

void explain_no_speech() {
  const char* line =
      "Speaking commands needs Windows' speech recognition or the Android app. You can still type them.";
  log_line(line);
  set_voice_last_said(line);
  say_now(line, false);
}

}  // namespace y3d
