/*
 * Turns world messages into spoken lines, with all state in one VOICE object. voice_hear_message
 * sorts each message by its "t" field and passes texts, battle turns and questions to their own
 * handlers, which speak at once or queue the line. The parts of a room description are gathered
 * and spoken as one piece, released by the exits line, by another text or by voice_tick after a
 * short wait. voice_tick also supplies the clock that gathering is measured against, handles the
 * replay and skip keys, and tells the world when a turn announcement has ended.
 */
#include "voice/narrator.h"

#include <cstdio>
#include <cstring>

#include "base/bindings.h"
#include "base/outbox.h"
#include "base/settings.h"
#include "play/picture_modes.h"
#include "session/sheet.h"
#include "session/world_store.h"
#include "ui/ui_input.h"
#include "voice/speech_client.h"
#include "voice/voice_commands.h"

namespace y3d {

namespace {

struct VOICE {
  std::string room_text;
  bool gathering = false;
  double gather_start = 0;
  // Time of the latest voice_tick. Messages carry no time of their own, so gathering starts from
  // this value.
  double clock = 0;
  std::string last_battle_key;
  bool my_turn = false;
  bool turn_heard_due = false;
  bool ask_open = false;
  std::string ask_yes_command;
  std::vector<std::string> abilities;
  std::string last_said;
};

// Covers a room whose exits line never comes: its text is still spoken once this much time has
// passed.
constexpr double gather_seconds = 0.4;
// What the Voice screen shows of a line: its start, so that a huge line costs
// a frame no more to lay out than a long one.
constexpr size_t max_said_bytes = 400;

VOICE& voice() {
  static VOICE* v = new VOICE();
  return *v;
}

// Kept in lower case, because they are compared with a lowered line.
const char* const alert_words[] = {"you",    "your",   "dies",     "died",  "falls", "slain", "killed", "defeated",
                                   "flees",  "fled",   "victory",  "wins",  "won",   "lost",  "over"};

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  return text;
}

// Expects lowered text. The apostrophe counts as part of a word, so "you" is not found in
// "you're".
bool word_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '\''; }

// Tries each occurrence in turn: in "your you" the first "you" fails on the "r" after it, and the
// second passes at the end of the text.
bool has_whole_word(const std::string& text, const char* word) {
  size_t n = std::strlen(word);
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    bool before = at == 0 || !word_char(text[at - 1]);
    bool after = at + n >= text.size() || !word_char(text[at + n]);
    if (before && after) return true;
  }
  return false;
}

// Fights read briefly: only lines that concern the player or end something.
bool battle_line_matters(const std::string& line) {
  std::string l = lower(line);
  std::string name = lower(player_stats().name);
  // An empty name would be found in every line, so it must be ruled out first.
  if (!name.empty() && l.find(name) != std::string::npos) return true;
  for (const char* word : alert_words)
    if (has_whole_word(l, word)) return true;
  return false;
}

void say(const std::string& line, bool keep, bool now) {
  set_voice_last_said(line);
  if (now) {
    say_now(line.c_str(), keep);
  } else {
    say_queued(line.c_str(), keep);
  }
}

// Gathering ends before the text is spoken, and the text is cleared even when nothing was being
// gathered.
void flush_room_text() {
  VOICE& v = voice();
  if (v.gathering) {
    v.gathering = false;
    if (!v.room_text.empty()) say(v.room_text, true, true);
  }
  v.room_text.clear();
}

bool ends_sentence(const std::string& text) {
  char c = text.empty() ? 0 : text.back();
  return c == '.' || c == '!' || c == '?';
}

void hear_text(const json::VALUE& message) {
  VOICE& v = voice();
  const std::string kind = message.text("kind", "");
  const std::string line = message.text("text", "");
  // Returns before any flush, so an echo arriving between two room parts does not split the
  // description.
  if (kind == "echo") return;
  if (kind == "room_title") {
    // A room still being gathered is spoken before its text is replaced by the new title.
    flush_room_text();
    v.room_text = tidy_spaces(line);
    if (!v.room_text.empty() && !ends_sentence(v.room_text)) v.room_text += '.';
    v.gathering = true;
    v.gather_start = v.clock;
    return;
  }
  if (kind == "room" || kind == "room_things" || kind == "room_people" || kind == "room_exits") {
    // Without a title before them, or after the room was already spoken, room parts are dropped.
    if (!v.gathering) return;
    v.room_text += ' ';
    v.room_text += tidy_spaces(line);
    if (kind == "room_exits") flush_room_text();
    return;
  }
  // Any other text closes the room first, so the description is handed to speech before this line
  // is queued.
  flush_room_text();
  if (kind == "battle") {
    if (setting_text("voice_battle") != "whole" && !battle_line_matters(line)) return;
    // A battle line may bring its own wording for speech; when that is empty, the plain text below
    // is used.
    const char* spoken = message.text("speech", "");
    if (*spoken) {
      say(spoken, true, false);
      return;
    }
  }
  if (!line.empty()) say(line, kind == "look" || kind == "story", false);
}

void hear_battle(const json::VALUE& message) {
  VOICE& v = voice();
  // Updated before the early returns, since voice_tick checks it before reporting the turn as
  // heard.
  v.my_turn = message.get("you").get("my_turn").truthy();
  const char* said = message.text("say", "");
  if (!v.my_turn || !*said) return;
  char key[64];
  // Round 3 with current "ann" gives "3:ann". A repeated message for the same turn yields the same
  // key and stays silent.
  std::snprintf(key, sizeof key, "%d:%s", trunc32(message.number("round", 0)), message.text("current", ""));
  if (v.last_battle_key == key) return;
  v.last_battle_key = key;
  // Room text not yet spoken is discarded, so the turn announcement is not followed by a stale
  // description.
  v.gathering = false;
  v.room_text.clear();
  say(said, false, true);
  v.turn_heard_due = true;
}

// Title "Leave", text "You lose your place" and label "Go" become "Leave. You lose your place. Say
// yes to go, or no."
void hear_ask(const json::VALUE& message) {
  VOICE& v = voice();
  v.ask_open = true;
  v.ask_yes_command = message.text("yes", "");
  std::string question = message.text("title", "");
  std::string text = message.text("text", "");
  if (!text.empty()) question += question.empty() ? text : ". " + text;
  question += ". Say yes";
  std::string label = lower(message.text("yes_label", ""));
  if (!label.empty()) question += " to " + label;
  question += ", or no.";
  say(question, false, false);
}

// A typed key of the action, in either case, that no text field used.
bool take_action_key(const char* action) {
  const std::string& key = key_of_action(action);
  // Only one-byte key names can match a typed character; for "r" both "r" and "R" are accepted,
  // while a digit is passed twice unchanged.
  if (key.size() != 1) return false;
  uint32_t c = (unsigned char)key[0];
  uint32_t upper = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
  return ui_take_char_of(c, upper);
}

}  // namespace

std::string tidy_spaces(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
      out += c;
    } else if (!out.empty() && out.back() != ' ') {
      out += ' ';
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

int voice_hear_message(const json::VALUE& message) {
  VOICE& v = voice();
  const std::string kind = message.text("t", "");
  // Abilities and the end of a battle are handled even with voice mode off, so this state is
  // current when it is switched on.
  if (kind == "abilities") {
    v.abilities.clear();
    for (const json::VALUE& a : message.get("list").items) v.abilities.push_back(a.text("name", ""));
    return 0;
  }
  if (kind == "battle_end") {
    v.last_battle_key.clear();
    v.my_turn = false;
    v.turn_heard_due = false;
    return 0;
  }
  if (!voice_mode_on()) return 0;
  if (kind == "text") hear_text(message);
  if (kind == "battle") hear_battle(message);
  if (kind == "ask") hear_ask(message);
  // The message stays for the other readers.
  return 0;
}

void voice_tick(double now) {
  VOICE& v = voice();
  v.clock = now;
  if (!voice_mode_on()) {
    v.gathering = false;
    return;
  }
  if (take_action_key("voice_replay")) replay_speech();
  if (take_action_key("voice_skip")) skip_speech();
  if (ui_take_char_of(0x60, 0x60)) explain_no_speech();
  request_tts_info();
  if (v.gathering && now - v.gather_start > gather_seconds) flush_room_text();
  // Waits until speech has stopped, then answers once; if the turn has passed meanwhile, nothing
  // is sent.
  if (v.turn_heard_due && !tts_speaking()) {
    v.turn_heard_due = false;
    if (v.my_turn) send_text("{\"t\":\"turn_heard\"}");
  }
}

bool full_voice_on() { return voice_mode_on() && voice_full_on(); }

void reset_voice() {
  VOICE& v = voice();
  v.gathering = false;
  v.room_text.clear();
  v.last_battle_key.clear();
  v.turn_heard_due = false;
  v.my_turn = false;
  v.ask_open = false;
  v.ask_yes_command.clear();
  v.abilities.clear();
}

bool voice_ask_open() { return voice().ask_open; }
void close_voice_ask() { voice().ask_open = false; }
const std::string& voice_ask_yes_command() { return voice().ask_yes_command; }
const std::vector<std::string>& known_abilities() { return voice().abilities; }
const std::string& voice_last_said() { return voice().last_said; }
void set_voice_last_said(const std::string& line) {
  std::string& said = voice().last_said;
  if (line.size() <= max_said_bytes) {
    said = line;
    return;
  }
  // Byte 400 is the first one left out. If it continues a UTF-8 character, the cut moves back to
  // that character's first byte, so no partial character remains.
  size_t end = max_said_bytes;
  while (end > 0 && ((unsigned char)line[end] & 0xC0) == 0x80) end--;  // a whole character
  said.assign(line, 0, end);
  said += "\xe2\x80\xa6";  // an ellipsis
}

}  // namespace y3d
