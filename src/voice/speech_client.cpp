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

// A request holds at most as much as the longest line the player can type
// (the chat and voice lines take 240 characters), which the world takes; a
// longer sentence goes as several, cut between words where it can be.
constexpr size_t max_sentence_chars = 240;
constexpr size_t max_sentence_bytes = 4 * max_sentence_chars;
// Bytes of text cut into sentences per frame: a few sentences ahead need far
// less, and a huge text costs each frame no more.
constexpr uint64_t cut_budget_per_frame = 16384;

// Where the cutting of a text into sentences stands, so that a long text is
// cut a little each frame.
struct CUTTER {
  bool done = true;       // nothing of the text is left to cut
  size_t at = 0;          // the next byte of the text
  std::string piece;      // the sentence being gathered, its white space tidied
  size_t chars = 0;       // its characters
  bool space = false;     // a space is due before its next character
  size_t cut_length = 0;  // the piece up to its last space (0: none yet)
  size_t cut_at = 0;      // where the text goes on after that space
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
  // The sentences cut from the text being read and not yet done; the first
  // is the current one. The rest of the text is cut as the reading moves on.
  std::deque<TTS_ITEM> sentences;
  CUTTER cut;
  uint64_t cut_budget = cut_budget_per_frame;  // bytes left to cut in this frame
  uint64_t bytes_cut = 0;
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

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool has_ascii_alnum(const char* text, size_t length) {
  for (size_t i = 0; i < length; i++)
    if (is_ascii_alnum(text[i])) return true;
  return false;
}

bool is_continuation(char c) { return ((unsigned char)c & 0xC0) == 0x80; }

// Ends the piece; true, with it in out, when it is a sentence: one that holds
// an ASCII letter or digit.
bool end_piece(CUTTER& c, std::string& out) {
  const bool sentence = has_ascii_alnum(c.piece.data(), c.piece.size());
  if (sentence) out = std::move(c.piece);
  c.piece.clear();
  c.chars = 0;
  c.space = false;
  c.cut_length = 0;
  return sentence;
}

// The next sentence of text, looking at no more bytes than the budget holds
// (taken from it); false when the budget ran out or the text did (then
// c.done is set). White space reads as one space; a piece ends after ".",
// "!" or "?" before a space; a piece that grows past what a request holds
// ends at its last space, or where it is full when it has none.
bool cut_sentence(const std::string& text, CUTTER& c, uint64_t& budget, std::string& out) {
  while (budget > 0) {
    if (c.at >= text.size()) {
      if (!c.piece.empty() && end_piece(c, out)) return true;
      c.done = true;
      return false;
    }
    const char ch = text[c.at];
    if (is_space(ch)) {
      c.at++;
      budget--;
      if (c.piece.empty()) continue;
      const char last = c.piece.back();
      if (last == '.' || last == '!' || last == '?') {
        if (end_piece(c, out)) return true;
      } else {
        c.space = true;
      }
      continue;
    }
    // One character: a lead byte and its continuation bytes (a stray
    // continuation byte counts as no character).
    size_t length = 1;
    while (length < 4 && c.at + length < text.size() && is_continuation(text[c.at + length])) length++;
    const size_t chars = is_continuation(ch) ? 0 : 1, space = c.space ? 1 : 0;
    if (c.chars + space + chars > max_sentence_chars || c.piece.size() + space + length > max_sentence_bytes) {
      if (!c.space && c.cut_length > 0) {
        // Back to the start of the piece's last word, which begins the next.
        c.piece.resize(c.cut_length);
        c.at = c.cut_at;
      }
      if (end_piece(c, out)) return true;
      continue;
    }
    if (c.space) {
      c.cut_length = c.piece.size();
      c.cut_at = c.at;
      c.piece += ' ';
      c.chars++;
      c.space = false;
    }
    c.piece.append(text, c.at, length);
    c.chars += chars;
    c.at += length;
    budget -= std::min<uint64_t>(budget, length);
  }
  return false;
}

// Cuts the current sentence and the three after it, as far as this frame's
// budget goes.
void cut_ahead() {
  SPEECH& s = speech();
  const uint64_t before = s.cut_budget;
  std::string sentence;
  while (s.sentences.size() < 4 && !s.cut.done && cut_sentence(s.last_text, s.cut, s.cut_budget, sentence)) {
    TTS_ITEM item;
    item.text = std::move(sentence);
    item.id = s.next_id++;
    s.sentences.push_back(std::move(item));
  }
  s.bytes_cut += before - s.cut_budget;
}

bool reading() {
  const SPEECH& s = speech();
  return !s.sentences.empty() || !s.cut.done;
}

// The next sentence after a pause, or the next pending text.
void advance(double now) {
  SPEECH& s = speech();
  s.sentences.pop_front();
  cut_ahead();
  if (reading()) {
    s.phase = 2;
    s.phase_start = now;
  } else {
    speak_next_pending();
  }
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
bool tts_speaking() { return reading(); }
const std::string& speech_notice() { return speech().notice; }
uint32_t speech_notice_count() { return speech().notice_count; }
uint64_t speech_bytes_cut() { return speech().bytes_cut; }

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
  // The text being read is the last text; its sentences are cut from it as
  // they are needed.
  s.cut = CUTTER{};
  s.cut.done = false;
  cut_ahead();
  for (size_t i = 0; i < s.sentences.size() && i < 3; i++) request_speech(s.sentences[i]);
  s.phase = 0;
  s.phase_start = s.clock;
}

void say_queued(const char* text, bool keep) {
  SPEECH& s = speech();
  // A text gives a sentence exactly when it holds an ASCII letter or digit.
  if (!text || !has_ascii_alnum(text, std::strlen(text))) return;
  if (s.available && reading()) {
    s.pending.push_back(SPEECH_TEXT{text, keep});
    if (s.pending.size() > max_pending) s.pending.pop_front();
    return;
  }
  speak(SPEECH_TEXT{text ? text : "", keep});
}

std::vector<std::string> split_sentences(const char* text) {
  std::vector<std::string> out;
  if (!text) return out;
  const std::string whole = text;
  CUTTER cut;
  cut.done = false;
  uint64_t budget = UINT64_MAX;
  for (std::string sentence; !cut.done;)
    if (cut_sentence(whole, cut, budget, sentence)) out.push_back(std::move(sentence));
  return out;
}

void skip_speech() {
  stop_current_speech();
  speak_next_pending();
}

void stop_current_speech() {
  SPEECH& s = speech();
  if (reading() && s.phase == 1) sound::stop_sound(0);
  s.sentences.clear();
  s.cut = CUTTER{};
  s.phase = 0;
}

void speak_next_pending() {
  SPEECH& s = speech();
  s.sentences.clear();
  s.cut = CUTTER{};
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
  s.cut_budget = cut_budget_per_frame;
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
  s.cut_budget = cut_budget_per_frame;
  flush_speech_outbox();
  for (;;) {
    if (!reading()) return;
    cut_ahead();
    if (s.sentences.empty()) {
      // Cut on in the next frames, or, when the rest held no sentence, on to
      // the next text.
      if (!s.cut.done) return;
      speak_next_pending();
      continue;
    }
    for (size_t i = 0; i < s.sentences.size() && i < 3; i++) request_speech(s.sentences[i]);
    if (s.phase == 2) {
      if (chosen_pause(s) > now - s.phase_start) return;
      s.phase = 0;
      s.phase_start = now;
    }
    TTS_ITEM& item = s.sentences.front();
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
      for (size_t i = 1; i < s.sentences.size() && i <= 3; i++) {
        TTS_ITEM& ahead = s.sentences[i];
        if (ahead.url.empty() || ahead.prefetched) continue;
        ahead.prefetched = true;
        char url[2048];
        if (absolute_speech_url(ahead.url, url, sizeof url)) sound::prefetch_url(url, 0);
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
