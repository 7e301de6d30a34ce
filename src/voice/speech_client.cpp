#include "voice/speech_client.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <unordered_map>

#include "base/outbox.h"
#include "net/connection.h"
#include "net/world_urls.h"
#include "session/world_store.h"
#include "voice/sound_engine.h"
#include "voice/speech_messages.h"

namespace y3d {

namespace {

struct TTS_ITEM {
  std::string text;
  std::string url;
  std::string error;
  int32_t id = 0;
  bool requested = false;
  bool prefetched = false;
};

struct TTS_VOICE {
  std::string id, name, voice;
  float speed = 0.9f;
};

struct SPEECH {
  bool info_requested = false;
  bool info_received = false;
  bool available = false;
  std::string default_voice = "bm_fathom";
  float default_speed = 0.9f;
  float world_pause = 0.25f;
  std::vector<TTS_VOICE> presets;
  std::string user_voice;
  float user_speed = 0;
  float user_pause = -1;
  float volume = 1.0f;
  bool user_choice_sent = false;
  std::string base;
  std::deque<std::string> outbox;
  std::vector<TTS_ITEM> sentences;
  size_t current = 0;
  int phase = 0;  // 0 waiting for the address, 1 playing, 2 pausing
  double phase_start = 0;
  double clock = 0;
  bool current_keep = false;
  std::deque<SPEECH_TEXT> pending;
  std::string last_text;
  bool last_keep = false;
  bool has_spoken = false;
  std::string notice;
  uint32_t notice_count = 0;
  int32_t next_id = 1;
  std::unordered_map<std::string, int> play_counts;
  int pinned = 0;
};

constexpr size_t max_pending = 40;
constexpr int max_pinned = 48;
constexpr double load_limit_seconds = 20.0;

// Lives for the process: no static destructor may run while a thread still
// reads it at exit.
SPEECH& speech() {
  static SPEECH* s = new SPEECH();
  return *s;
}

const std::string& chosen_voice(const SPEECH& s) { return s.user_voice.empty() ? s.default_voice : s.user_voice; }
float chosen_speed(const SPEECH& s) { return s.user_speed > 0 ? s.user_speed : s.default_speed; }
float chosen_pause(const SPEECH& s) { return s.user_pause >= 0 ? s.user_pause : s.world_pause; }

void append_json_string(std::string& out, const std::string& text) {
  out += '"';
  json_escape_into(out, text);
  out += '"';
}

void append_number(std::string& out, double x) {
  char number[32];
  std::snprintf(number, sizeof number, "%.3g", x);
  out += number;
}

void set_notice(const char* text) {
  SPEECH& s = speech();
  if (s.notice == text) return;
  s.notice = text;
  s.notice_count++;
}

void request_speech(TTS_ITEM& item) {
  if (item.requested) return;
  item.requested = true;
  SPEECH& s = speech();
  std::string m = "{\"t\":\"tts\",";
  char id[32];
  std::snprintf(id, sizeof id, "\"id\":%d,\"text\":", item.id);
  m += id;
  append_json_string(m, item.text);
  m += ",\"voice\":";
  append_json_string(m, chosen_voice(s));
  m += ",\"speed\":";
  append_number(m, chosen_speed(s));
  m += s.current_keep ? ",\"keep\":true}" : ",\"keep\":false}";
  s.outbox.push_back(std::move(m));
}

// The absolute address of a sentence's audio. A world reached over TLS may
// not send the player to a plain http:// address.
bool absolute_speech_url(const std::string& url, char* buffer, size_t size) {
  const SPEECH& s = speech();
  if (s.base.rfind("wss://", 0) == 0 && url.rfind("http://", 0) == 0) return false;
  return net::make_world_url(s.base.c_str(), url.c_str(), buffer, size);
}

void count_play(const std::string& url) {
  SPEECH& s = speech();
  if (++s.play_counts[url] == 3 && s.pinned < max_pinned) {
    sound::pin_sound_url(url.c_str(), true);
    s.pinned++;
  }
  if (s.play_counts.size() > 4096) {
    for (auto it = s.play_counts.begin(); it != s.play_counts.end();)
      it = it->second < 3 ? s.play_counts.erase(it) : std::next(it);
  }
}

// The next sentence after a pause, or the next pending text.
void advance(double now) {
  SPEECH& s = speech();
  s.current++;
  if (s.current < s.sentences.size()) {
    s.phase = 2;
    s.phase_start = now;
  } else {
    speak_next_pending();
  }
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool has_ascii_alnum(const std::string& piece) {
  for (char c : piece)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return false;
}

}  // namespace

void set_tts_base(const char* address) { speech().base = address ? address : ""; }

void request_tts_info() {
  SPEECH& s = speech();
  if (s.info_requested) return;
  s.info_requested = true;
  s.outbox.push_back("{\"t\":\"tts_info\"}");
}

int on_tts_message(const json::VALUE& message) {
  SPEECH& s = speech();
  const std::string kind = message.text("t", "");
  if (kind == "tts_info") {
    s.info_received = true;
    s.available = message.get("on").truthy();
    const json::VALUE& d = message.get("default");
    s.default_voice = d.text("voice", "bm_fathom");
    s.default_speed = (float)d.number("speed", 0.9);
    s.world_pause = (float)d.number("pause", 0.25);
    s.presets.clear();
    const json::VALUE& presets = message.get("presets");
    if (presets.kind == 4) {
      for (const json::VALUE& p : presets.items) {
        TTS_VOICE v;
        v.id = p.text("id", "");
        v.name = p.text("name", v.id.c_str());
        v.voice = p.text("voice", s.default_voice.c_str());
        v.speed = (float)p.number("speed", s.default_speed);
        if (!v.id.empty()) s.presets.push_back(std::move(v));
      }
      if (!presets.items.empty()) {
        const json::VALUE& first = presets.items[0];
        s.default_voice = first.text("voice", s.default_voice.c_str());
        s.default_speed = (float)first.number("speed", s.default_speed);
      }
    }
    return 1;
  }
  if (kind == "tts") {
    int32_t id = trunc32(message.number("id", 0));
    for (TTS_ITEM& item : s.sentences) {
      if (item.id != id || !item.url.empty() || !item.error.empty()) continue;
      const char* url = message.text("url", "");
      if (*url) {
        item.url = url;
      } else {
        item.error = message.text("error", "could not be spoken");
      }
    }
    return 1;
  }
  return 0;
}

bool tts_available() { return speech().available; }
bool tts_speaking() { return !speech().sentences.empty(); }
const std::string& speech_notice() { return speech().notice; }
uint32_t speech_notice_count() { return speech().notice_count; }

int tts_preset_count() { return (int)speech().presets.size(); }

namespace {
const TTS_VOICE* preset(int i) {
  const SPEECH& s = speech();
  return i >= 0 && (size_t)i < s.presets.size() ? &s.presets[(size_t)i] : nullptr;
}
}  // namespace

std::string tts_preset_id(int i) { return preset(i) ? preset(i)->id : std::string(); }
std::string tts_preset_name(int i) { return preset(i) ? preset(i)->name : std::string(); }
std::string tts_preset_voice(int i) { return preset(i) ? preset(i)->voice : std::string(); }
float tts_preset_speed(int i) { return preset(i) ? preset(i)->speed : 0.0f; }

int find_tts_preset(const char* id) {
  if (!id) return -1;
  const SPEECH& s = speech();
  for (size_t i = 0; i < s.presets.size(); i++)
    if (s.presets[i].id == id) return (int)i;
  return -1;
}

void set_tts_choice(const char* voice, float speed, float pause) {
  SPEECH& s = speech();
  s.user_voice = voice ? voice : "";
  s.user_speed = speed;
  s.user_pause = pause;
  if (s.user_choice_sent) send_tts_user();
}

void send_tts_user() {
  SPEECH& s = speech();
  std::string m = "{\"t\":\"tts_user\",\"voice\":";
  append_json_string(m, chosen_voice(s));
  m += ",\"speed\":";
  append_number(m, chosen_speed(s));
  m += ",\"mode\":\"hybrid\",\"dwell\":2,\"now\":false}";
  s.outbox.push_back(std::move(m));
}

void set_speech_volume(float volume) {
  speech().volume = volume;
  sound::set_sound_volume(0, volume);
}

void say_now(const char* text, bool keep) {
  speech().pending.clear();
  speak(SPEECH_TEXT{text ? text : "", keep});
}

void speak(const SPEECH_TEXT& text) {
  SPEECH& s = speech();
  stop_current_speech();
  if (!s.available) {
    request_tts_info();
    set_notice(s.info_received ? "The voice is not available in this world right now, so nothing can be read aloud."
                               : "The voice is still starting. Try again in a moment.");
    return;
  }
  if (!s.user_choice_sent) {
    s.user_choice_sent = true;
    send_tts_user();
  }
  s.last_text = text.text;
  s.last_keep = text.keep;
  s.has_spoken = true;
  s.current_keep = text.keep;
  for (std::string& sentence : split_sentences(text.text.c_str())) {
    TTS_ITEM item;
    item.text = std::move(sentence);
    item.id = s.next_id++;
    s.sentences.push_back(std::move(item));
  }
  for (size_t i = 0; i < s.sentences.size() && i < 3; i++) request_speech(s.sentences[i]);
  s.current = 0;
  s.phase = 0;
  s.phase_start = s.clock;
}

void say_queued(const char* text, bool keep) {
  SPEECH& s = speech();
  if (split_sentences(text).empty()) return;
  if (s.available && !s.sentences.empty()) {
    s.pending.push_back(SPEECH_TEXT{text, keep});
    if (s.pending.size() > max_pending) s.pending.pop_front();
    return;
  }
  speak(SPEECH_TEXT{text ? text : "", keep});
}

std::vector<std::string> split_sentences(const char* text) {
  std::vector<std::string> out;
  if (!text) return out;
  std::string tidy;
  for (const char* p = text; *p; p++) {
    if (!is_space(*p)) {
      tidy += *p;
    } else if (!tidy.empty() && tidy.back() != ' ') {
      tidy += ' ';
    }
  }
  if (!tidy.empty() && tidy.back() == ' ') tidy.pop_back();
  std::string piece;
  for (size_t i = 0; i < tidy.size(); i++) {
    char c = tidy[i];
    if (c == ' ' && !piece.empty() && (piece.back() == '.' || piece.back() == '!' || piece.back() == '?')) {
      if (has_ascii_alnum(piece)) out.push_back(piece);
      piece.clear();
      continue;
    }
    piece += c;
  }
  if (has_ascii_alnum(piece)) out.push_back(piece);
  return out;
}

void skip_speech() {
  stop_current_speech();
  speak_next_pending();
}

void stop_current_speech() {
  SPEECH& s = speech();
  if (!s.sentences.empty() && s.phase == 1) sound::stop_sound(0);
  s.sentences.clear();
  s.current = 0;
  s.phase = 0;
}

void speak_next_pending() {
  SPEECH& s = speech();
  s.sentences.clear();
  s.current = 0;
  s.phase = 0;
  if (s.pending.empty()) return;
  SPEECH_TEXT next = std::move(s.pending.front());
  s.pending.pop_front();
  speak(next);
}

void replay_speech() {
  SPEECH& s = speech();
  if (!s.has_spoken) return;
  s.pending.clear();
  speak(SPEECH_TEXT{s.last_text, s.last_keep});
}

void stop_speech() {
  speech().pending.clear();
  stop_current_speech();
}

void reset_speech() {
  stop_speech();
  SPEECH& s = speech();
  s.info_requested = false;
  s.info_received = false;
  s.available = false;
  s.user_choice_sent = false;
  s.outbox.clear();
}

void flush_speech_outbox() {
  SPEECH& s = speech();
  if (s.outbox.empty() || net::line_state() != 2) return;
  for (const std::string& m : s.outbox) net::send_line(m.data(), m.size(), true);
  s.outbox.clear();
}

bool take_tts_message(std::string& out) {
  SPEECH& s = speech();
  if (s.outbox.empty()) return false;
  out = std::move(s.outbox.front());
  s.outbox.pop_front();
  return true;
}

void tts_tick(double now) {
  SPEECH& s = speech();
  s.clock = now;
  flush_speech_outbox();
  for (;;) {
    if (s.sentences.empty()) return;
    for (size_t i = s.current; i < s.sentences.size() && i < s.current + 3; i++) request_speech(s.sentences[i]);
    if (s.phase == 2) {
      if (chosen_pause(s) > now - s.phase_start) return;
      s.phase = 0;
      s.phase_start = now;
    }
    TTS_ITEM& item = s.sentences[s.current];
    if (s.phase == 1) {
      sound::SOUND_STATE state = sound::sound_state(0);
      if (state == 4 || (state == 1 && now - s.phase_start > load_limit_seconds)) {
        sound::stop_sound(0);
        set_notice("The voice's sound could not be played.");
        advance(now);
        continue;
      }
      if (state == 3 || state == 0) {
        s.notice.clear();
        advance(now);
        continue;
      }
      for (size_t i = s.current + 1; i < s.sentences.size() && i <= s.current + 3; i++) {
        TTS_ITEM& ahead = s.sentences[i];
        if (ahead.url.empty() || ahead.prefetched) continue;
        ahead.prefetched = true;
        char url[2048];
        if (absolute_speech_url(ahead.url, url, sizeof url)) sound::prefetch_url(url);
      }
      return;
    }
    if (!item.error.empty()) {
      set_notice(("The voice could not read this: " + item.error).c_str());
      advance(now);
      continue;
    }
    if (item.url.empty()) return;
    char url[2048];
    if (!absolute_speech_url(item.url, url, sizeof url)) {
      set_notice("The voice's sound could not be played.");
      advance(now);
      continue;
    }
    sound::play_sound(0, url, false, s.volume);
    count_play(url);
    s.phase = 1;
    s.phase_start = now;
    return;
  }
}

}  // namespace y3d
